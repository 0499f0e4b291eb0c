/*
 * Gives collision tests a world plus helpers that spawn an actor around one primitive root and
 * compare vectors. SpawnBox builds on SpawnWithRoot, and tests resize or reconfigure the returned
 * component afterwards.
 */
#pragma once

#include "Runtime/Engine/EngineTestFixture.h"
#include "Engine/Components/BoxComponent.h"
#include "Engine/Components/PrimitiveComponent.h"

#include <gtest/gtest.h>

// A private world with helpers that build actors whose root is a primitive placed at a world transform.
class FCollisionWorldTest : public FEngineWorldTest
{
protected:
	template <typename TComponent, typename TActor = AActor>
	TComponent* SpawnWithRoot(const FTransform& Transform, TActor** OutActor = nullptr)
	{
		TActor* Actor = Spawn<TActor>();
		TComponent* Root = NewObject<TComponent>(Actor);
		// The transform is written directly before registration, so the component enters the world
		// at its final place and no move is made from the origin.
		Root->SetRelativeLocation_Direct(Transform.GetLocation());
		Root->SetRelativeRotation_Direct(Transform.Rotator());
		Root->SetRelativeScale3D_Direct(Transform.GetScale3D());
		Actor->SetRootComponent(Root);
		Root->RegisterComponent();
		if (OutActor)
		{
			*OutActor = Actor;
		}
		return Root;
	}

	// Extent is the half-size on each axis: a centre z of 0 with extent 10 puts the top at 10.
	UBoxComponent* SpawnBox(const FVector& Center, const FVector& Extent, const FRotator& Rotation = FRotator::ZeroRotator)
	{
		UBoxComponent* Box = SpawnWithRoot<UBoxComponent>(FTransform(Rotation, Center));
		Box->SetBoxExtent(Extent);
		return Box;
	}

	// The tolerance is absolute and applies to each axis separately, so one call can report up to
	// three failures.
	static void ExpectNear(const FVector& Actual, const FVector& Expected, double Tolerance = 0.01)
	{
		EXPECT_NEAR(Actual.X, Expected.X, Tolerance) << "X of " << Actual.ToString().ToUtf8();
		EXPECT_NEAR(Actual.Y, Expected.Y, Tolerance) << "Y of " << Actual.ToString().ToUtf8();
		EXPECT_NEAR(Actual.Z, Expected.Z, Tolerance) << "Z of " << Actual.ToString().ToUtf8();
	}
};
