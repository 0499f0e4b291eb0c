/*
 * Checks that camera shakes move the view within their amplitude, end by themselves and push in
 * the right direction. The fixture points a camera manager at a still actor and, after an update
 * of zero length, stores the undisturbed view. One test runs a shake through the manager over
 * time; the other drives shakes by hand.
 */
#include "EngineTestFixture.h"

#include "Engine/Camera/CameraShakeBase.h"
#include "Engine/GameFramework/PlayerCameraManager.h"

class CameraShakeTest : public FEngineWorldTest
{
protected:
	void SetUp() override
	{
		FEngineWorldTest::SetUp();
		StartPlay();
		Target = Spawn<AActor>(FVector(100.0, 200.0, 300.0), FRotator(0.0, 90.0, 0.0));
		Camera = Spawn<APlayerCameraManager>();
		Camera->SetViewTarget(Target);
		Camera->UpdateCamera(0.0f);
		RestLocation = Camera->GetCameraLocation();
		RestRotation = Camera->GetCameraRotation();
	}

	AActor* Target = nullptr;
	APlayerCameraManager* Camera = nullptr;
	FVector RestLocation;
	FRotator RestRotation;
};

TEST_F(CameraShakeTest, AShakeSwingsTheViewFadesAndEndsAfterItsDuration)
{
	EXPECT_EQ(Camera->StartCameraShake(nullptr), nullptr);
	UCameraShakeBase* Shake = Camera->StartCameraShake(UCameraShakeBase::StaticClass(), 2.0f);
	ASSERT_NE(Shake, nullptr);
	Shake->RotationAmplitude = FRotator(3.0, 3.0, 0.0);
	double Largest = 0.0;
	for (int32 Frame = 0; Frame < 15; ++Frame)
	{
		// Fifteen frames of 0.02 cover the first 0.3 seconds. Pitch amplitude 3 at scale 2 allows
		// a swing of at most 6 degrees.
		Camera->UpdateCamera(0.02f);
		Largest = FMath::Max(Largest, FMath::Abs(Camera->GetCameraRotation().Pitch - RestRotation.Pitch));
	}
	// Never beyond amplitude times scale, and clearly moving.
	EXPECT_GT(Largest, 0.5);
	EXPECT_LE(Largest, 6.0 + 1e-6);
	for (int32 Frame = 0; Frame < 15; ++Frame)
	{
		// These frames bring the total to 0.6 seconds, by which time the shake must be over and
		// removed.
		Camera->UpdateCamera(0.02f);
	}
	EXPECT_TRUE(Camera->GetActiveShakes().IsEmpty());
	// The tight tolerance shows that offsets don't build up in the view from frame to frame.
	EXPECT_TRUE(Camera->GetCameraRotation().Equals(RestRotation, 1e-9));
	EXPECT_EQ(Camera->GetCameraLocation(), RestLocation);
}

TEST_F(CameraShakeTest, LocationOffsetsFollowThePlaySpace)
{
	struct FCase
	{
		ECameraShakePlaySpace Space;
		FRotator UserRotation;
		// The direction a forward (X) shift ends up in.
		FVector Axis;
	};
	const FCase Cases[] = {
		{ECameraShakePlaySpace::World, FRotator::ZeroRotator, FVector(1.0, 0.0, 0.0)},
		{ECameraShakePlaySpace::CameraLocal, FRotator::ZeroRotator, FVector(0.0, 1.0, 0.0)},
		{ECameraShakePlaySpace::UserDefined, FRotator(0.0, 180.0, 0.0), FVector(-1.0, 0.0, 0.0)},
	};
	// The view looks along +Y.
	for (const FCase& Case : Cases)
	{
		FVector Location = RestLocation;
		FRotator Rotation(0.0, 90.0, 0.0);
		UCameraShakeBase* Shake = NewObject<UCameraShakeBase>(Camera);
		// Without rotation, only the location shift along X is left to measure.
		Shake->RotationAmplitude = FRotator::ZeroRotator;
		Shake->LocationAmplitude = FVector(10.0, 0.0, 0.0);
		Shake->StartShake(1.0f, Case.Space, Case.UserRotation);
		Shake->UpdateAndApply(0.01f, Location, Rotation);
		const FVector Offset = Location - RestLocation;
		// A shift near zero has no usable direction, so its length is checked before it is
		// normalised.
		ASSERT_GT(Offset.Size(), 1e-3);
		// The dot product of two unit vectors is 1 only when they point the same way; a reversed
		// shift would give -1.
		EXPECT_NEAR(FVector::DotProduct(Offset.GetSafeNormal(), Case.Axis), 1.0, 1e-6) << static_cast<int32>(Case.Space);
	}
}
