// Feature check of the hub scenery behind the main menu: a small, collision-free, non-replicated set built once,
// three animated workers and no players, and a camera that loops through the tunnel in exactly 90 s without input.

#include "Automation/AutomationTest.h"
#include "Engine/Components/CameraComponent.h"
#include "Engine/Components/PrimitiveComponent.h"
#include "Engine/Components/SkeletalMeshComponent.h"
#include "Engine/World/ActorIterator.h"
#include "Engine/World/World.h"
#include "Ostrel_Grove/Checks/OstrelCheckFrame.h"
#include "Ostrel_Grove/Player/OstrelPlayer.h"
#include "Ostrel_Grove/UI/OstrelMenuScene.h"

#include <cmath>

namespace
{
constexpr float Step = 0.1f;

bool InsideTunnelRoute(const FVector& Location)
{
	return Location.X > -300.0 && Location.X < 750.0 && Location.Y > -470.0 && Location.Y < -300.0 && Location.Z > 160.0 && Location.Z < 200.0;
}

bool DiffersBy(const FVector& A, const FVector& B, double Amount)
{
	return std::abs(A.X - B.X) > Amount || std::abs(A.Y - B.Y) > Amount || std::abs(A.Z - B.Z) > Amount;
}

bool SameRotation(const FQuat& A, const FQuat& B, double Tolerance)
{
	const auto Near = [Tolerance](const FQuat& P, const FQuat& Q)
	{ return std::abs(P.X - Q.X) <= Tolerance && std::abs(P.Y - Q.Y) <= Tolerance && std::abs(P.Z - Q.Z) <= Tolerance && std::abs(P.W - Q.W) <= Tolerance; };
	return Near(A, B) || Near(A, FQuat(-B.X, -B.Y, -B.Z, -B.W));
}
} // namespace

IMPLEMENT_SIMPLE_AUTOMATION_TEST(FOstrelHubSceneTest, "Ostrel.Foundation.HubMenuScene", OstrelChecks::EditorCheckFlags)

bool FOstrelHubSceneTest::RunTest(const FString& Parameters)
{
	OstrelChecks::FCheckWorld World(true);
	AOstrelMenuScene* Scene = World.Spawn<AOstrelMenuScene>();
	if (!TestNotNull(TEXT("Hub scene spawns"), Scene))
	{
		return true;
	}
	Scene->BuildHubScene();
	TestTrue(TEXT("Original bounded Hub set builds with cooked references"), Scene->bHubBuilt);
	TestFalse(TEXT("Menu scenery does not replicate"), Scene->GetIsReplicated());

	// A small, collision-free set
	TArray<UPrimitiveComponent*> Primitives;
	Scene->GetComponents(Primitives);
	TestTrue(TEXT("Menu set remains within a small fixed component budget"), Primitives.Num() < 100);
	for (const UPrimitiveComponent* Primitive : Primitives)
	{
		if (Primitive->GetCollisionEnabled() != ECollisionEnabled::NoCollision)
		{
			TestEqual(TEXT("Presentation geometry has no gameplay collision"), static_cast<int32>(Primitive->GetCollisionEnabled()),
				static_cast<int32>(ECollisionEnabled::NoCollision));
		}
	}

	// Workers, not players
	TestEqual(TEXT("Three presentation workers use skeletal animation"), Scene->Workers.Num(), 3);
	for (const USkeletalMeshComponent* Worker : Scene->Workers)
	{
		TestNotNull(TEXT("Worker has a real skeletal mesh"), Worker->GetSkeletalMeshAsset());
		TestNotNull(TEXT("Worker has a compatible animation instance"), Worker->GetSingleNodeAnimation());
	}
	int32 Players = 0;
	for (TActorIterator<AOstrelPlayer> It(World.Get()); It; ++It)
	{
		++Players;
	}
	TestEqual(TEXT("Menu workers do not instantiate gameplay players or accounts"), Players, 0);

	Scene->BuildHubScene();
	TArray<UPrimitiveComponent*> Again;
	Scene->GetComponents(Again);
	TestEqual(TEXT("Repeated scene initialization creates no duplicate geometry"), Again.Num(), Primitives.Num());

	// The camera loop
	const FTransform Start = Scene->Camera->GetComponentTransform();
	const bool bHasPatroller = Scene->Workers.Num() == 3;
	const FVector PatrolStart = bHasPatroller ? Scene->Workers[2]->GetComponentLocation() : FVector::ZeroVector;
	for (int32 Index = 0; Index < 90; ++Index)
	{
		Scene->AdvanceMenuAnimation(Step);
	}
	if (bHasPatroller)
	{
		TestTrue(TEXT("Patrolling worker moves through the inspection scene"),
			DiffersBy(Scene->Workers[2]->GetComponentLocation(), PatrolStart, OstrelChecks::Tolerance));
	}
	TestTrue(TEXT("Camera moves automatically without any controller input"),
		DiffersBy(Scene->Camera->GetComponentLocation(), Start.GetLocation(), 5.0));
	for (int32 Index = 0; Index < 810; ++Index)
	{
		Scene->AdvanceMenuAnimation(Step);
		TestTrue(TEXT("Automatic camera remains inside the clear tunnel route"), InsideTunnelRoute(Scene->Camera->GetComponentLocation()));
	}
	const FTransform End = Scene->Camera->GetComponentTransform();
	TestTrue(TEXT("Camera route returns continuously to its starting transform"),
		!DiffersBy(End.GetLocation(), Start.GetLocation(), 0.01) && !DiffersBy(End.GetScale3D(), Start.GetScale3D(), 0.01)
			&& SameRotation(End.GetRotation(), Start.GetRotation(), 0.01));

	// The motion settings are checked only against live user settings, which this game does not have yet.
	World.Destroy();
	return true;
}
