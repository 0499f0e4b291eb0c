// Feature check of the hub scenery behind the main menu: a small, collision-free, non-replicated set built once,
// three animated workers and no players, a camera that loops through the tunnel in exactly 90 s without input, and
// the player's motion and music settings, which freeze the camera, the workers or the music independently.

#include "Automation/AutomationTest.h"
#include "Engine/Components/AudioComponent.h"
#include "Engine/Components/CameraComponent.h"
#include "Engine/Components/PrimitiveComponent.h"
#include "Engine/Components/SkeletalMeshComponent.h"
#include "Engine/World/ActorIterator.h"
#include "Engine/World/World.h"
#include "Ostrel_Grove/Checks/OstrelCheckFrame.h"
#include "Ostrel_Grove/Player/OstrelPlayer.h"
#include "Ostrel_Grove/UI/OstrelGameUserSettings.h"
#include "Ostrel_Grove/UI/OstrelMenuScene.h"

#include <cmath>

namespace
{
constexpr float Step = 0.1f;

bool InsideTunnelRoute(const FVector& Location)
{
	return Location.X > -300.0 && Location.X < 750.0 && Location.Y > -470.0 && Location.Y < -300.0 && Location.Z > 160.0 && Location.Z < 200.0;
}

// Measured per axis, not as a distance: an offset of (3, 3, 3) does not differ by 5, although it
// is about 5.2 long.
bool DiffersBy(const FVector& A, const FVector& B, double Amount)
{
	return std::abs(A.X - B.X) > Amount || std::abs(A.Y - B.Y) > Amount || std::abs(A.Z - B.Z) > Amount;
}

bool SameRotation(const FQuat& A, const FQuat& B, double Tolerance)
{
	const auto Near = [Tolerance](const FQuat& P, const FQuat& Q)
	{ return std::abs(P.X - Q.X) <= Tolerance && std::abs(P.Y - Q.Y) <= Tolerance && std::abs(P.Z - Q.Z) <= Tolerance && std::abs(P.W - Q.W) <= Tolerance; };
	// A quaternion and its negative describe the same rotation, so either sign is accepted.
	return Near(A, B) || Near(A, FQuat(-B.X, -B.Y, -B.Z, -B.W));
}

bool SameTransform(const FTransform& A, const FTransform& B, double Tolerance)
{
	return !DiffersBy(A.GetLocation(), B.GetLocation(), Tolerance) && !DiffersBy(A.GetScale3D(), B.GetScale3D(), Tolerance)
		&& SameRotation(A.GetRotation(), B.GetRotation(), Tolerance);
}

// The three settings the scene follows.
struct FMenuSettings
{
	// These defaults are used only when there is no settings object, and then nothing is written
	// back.
	bool bAnimatedMenuBackground = true;
	bool bMenuCameraMotion = true;
	float MenuMusicVolume = 0.5f;

	static FMenuSettings Read(const UOstrelGameUserSettings& Settings)
	{
		// Filled by position, so the order must follow the fields above.
		return {Settings.bAnimatedMenuBackground, Settings.bMenuCameraMotion, Settings.MenuMusicVolume};
	}
	void Write(UOstrelGameUserSettings& Settings) const
	{
		Settings.bAnimatedMenuBackground = bAnimatedMenuBackground;
		Settings.bMenuCameraMotion = bMenuCameraMotion;
		Settings.MenuMusicVolume = MenuMusicVolume;
	}
};
} // namespace

// Builds the scene, inspects it at rest, builds it again to compare component counts, and then
// drives it by hand through AdvanceMenuAnimation. The settings are changed on the settings object
// itself while the scene runs, so they are remembered first and restored before the end.
IMPLEMENT_SIMPLE_AUTOMATION_TEST(FOstrelHubSceneTest, "Ostrel.Foundation.HubMenuScene", OstrelChecks::EditorCheckFlags)

bool FOstrelHubSceneTest::RunTest(const FString& Parameters)
{
	OstrelChecks::FCheckWorld World(true);
	AOstrelMenuScene* Scene = World.Spawn<AOstrelMenuScene>();
	if (!TestNotNull(TEXT("Hub scene spawns"), Scene))
	{
		// The failed check is already recorded, and nothing after it works without a scene. No
		// setting has been changed yet, so there is nothing to restore.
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
		// Only a component with collision reaches the check, which then fails; the others are
		// passed over silently.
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
	// The first list was gathered before the second build, so equal counts show that the call left
	// the number of primitive components unchanged.
	TestEqual(TEXT("Repeated scene initialization creates no duplicate geometry"), Again.Num(), Primitives.Num());

	// The live motion and music settings, remembered and put back at the end; the loop runs with both motions on.
	UOstrelGameUserSettings* Settings = UOstrelGameUserSettings::GetOstrelGameUserSettings();
	const FMenuSettings Remembered = Settings ? FMenuSettings::Read(*Settings) : FMenuSettings();
	if (Settings)
	{
		// Both motions must be on, because a player's own choice could otherwise hold the camera
		// or the worker still and fail the loop checks.
		Settings->bAnimatedMenuBackground = true;
		Settings->bMenuCameraMotion = true;
	}

	// The camera loop
	const FTransform Start = Scene->Camera->GetComponentTransform();
	// Guards each use of Workers[2]. A wrong count has already been reported above, and the camera
	// loop still runs without the worker.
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
	// Continues from the first 90 steps without a reset: 9 s + 81 s = 90 s. Here the route is
	// tested after each step.
	for (int32 Index = 0; Index < 810; ++Index)
	{
		Scene->AdvanceMenuAnimation(Step);
		TestTrue(TEXT("Automatic camera remains inside the clear tunnel route"), InsideTunnelRoute(Scene->Camera->GetComponentLocation()));
	}
	const FTransform End = Scene->Camera->GetComponentTransform();
	// The tolerance of 0.01 leaves room for the rounding that 900 float steps can add up, since
	// 0.1 has no exact binary form.
	TestTrue(TEXT("Camera route returns continuously to its starting transform"), SameTransform(End, Start, 0.01));

	// Each setting freezes or silences its own part of the scene.
	if (Settings && bHasPatroller)
	{
		Settings->bMenuCameraMotion = false;
		const FTransform Held = Scene->Camera->GetComponentTransform();
		for (int32 Index = 0; Index < 40; ++Index)
		{
			Scene->AdvanceMenuAnimation(Step);
		}
		TestTrue(TEXT("Camera-only motion setting holds the current view"), SameTransform(Scene->Camera->GetComponentTransform(), Held, OstrelChecks::Tolerance));

		// Camera motion is still off from the check above, so the camera test below covers both
		// switches off, not this one alone.
		Settings->bAnimatedMenuBackground = false;
		Settings->MenuMusicVolume = 0.0f;
		const FVector Worker = Scene->Workers[2]->GetComponentLocation();
		const FTransform Frozen = Scene->Camera->GetComponentTransform();
		Scene->AdvanceMenuAnimation(Step);
		TestFalse(TEXT("Reduced-motion option freezes the presentation"), DiffersBy(Scene->Workers[2]->GetComponentLocation(), Worker, OstrelChecks::Tolerance));
		TestTrue(TEXT("Reduced-motion option freezes camera position and heading"),
			SameTransform(Scene->Camera->GetComponentTransform(), Frozen, OstrelChecks::Tolerance));
		// Without a Score component the value is -1, so the check fails instead of passing on a
		// missing sound. The volume set above must reach Score within the one step.
		TestEqual(TEXT("Menu music can be muted independently"), Scene->Score ? Scene->Score->VolumeMultiplier : -1.0f, 0.0f, OstrelChecks::Tolerance);
	}
	if (Settings)
	{
		// Puts back all three values; it has to come after the last step that depends on the
		// test's own settings.
		Remembered.Write(*Settings);
	}
	World.Destroy();
	return true;
}
