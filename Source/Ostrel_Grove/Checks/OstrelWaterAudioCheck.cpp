// Foundation check of who owns water sound and water visuals when players stand on different levels at once: a
// player's water steps, splashes, movement loop, water surface, mist and room ambience follow that player's own
// level, never the one the generator happens to display for someone else. It also pins the splash gate, the
// detection of entering the water (armed crossing, hysteresis, teleports, move replays), shallow landings and the
// water surface follower. The private world is not ticked, so its time stays 0, until the follower's animation.

#include "Ostrel_Grove/Checks/OstrelCheckFrame.h"

#include "Engine/Assets/SoundWave.h"
#include "Engine/Assets/StaticMesh.h"
#include "Engine/Components/AudioComponent.h"
#include "Engine/Components/CapsuleComponent.h"
#include "Engine/Components/NiagaraComponent.h"
#include "Engine/Components/StaticMeshComponent.h"
#include "Engine/GameFramework/PlayerController.h"
#include "Engine/GameFramework/LocalPlayer.h"
#include "Engine/Movement/CharacterMovementComponent.h"
#include "Engine/World/World.h"
#include "Ostrel_Grove/Generation/OstrelLevelGenerator.h"
#include "Ostrel_Grove/Generation/OstrelLevelTheme.h"
#include "Ostrel_Grove/Player/OstrelPlayer.h"

#include <type_traits>

using namespace OstrelChecks;

namespace
{
constexpr const TCHAR* PlanePath = TEXT("/Engine/BasicShapes/Plane.Plane");
constexpr float Frame = 1.0f / 60.0f;
constexpr float HighRateFrame = 1.0f / 240.0f;
// The level offset of -10000 and the water height of -15 given to the pool further down add up to
// -10015; the surface expected in the next line lies 1.5 above that sum.
constexpr float PoolLevelOffset = -10000.0f;
constexpr double PoolSurfaceHeight = -10013.5;

// The wave gets no samples, just a duration, because the checks compare sounds by pointer. Each
// name has to differ: a second object of the same name and class in the transient package would
// take the place of the first.
USoundBase* NewSound(const TCHAR* Name, float Duration)
{
	USoundWave* Sound = NewObject<USoundWave>(GetTransientPackage(), FName(Name));
	Sound->Duration = Duration;
	return Sound;
}

// A component of the generator, registered, with the mesh (if any) at a world place.
template <typename ComponentType>
ComponentType* AddComponent(AOstrelLevelGenerator& Generator, UStaticMesh* Mesh = nullptr)
{
	ComponentType* Component = NewObject<ComponentType>(&Generator);
	// The branch is resolved at compile time, so audio and particle components, which have no
	// SetStaticMesh, still compile; for them Mesh is ignored.
	if constexpr (std::is_base_of_v<UStaticMeshComponent, ComponentType>)
	{
		Component->SetStaticMesh(Mesh);
	}
	// Attachment is set up before registration, as SetupAttachment is meant for components that
	// are not registered yet.
	Component->SetupAttachment(Generator.GetRootComponent());
	Component->RegisterComponent();
	return Component;
}

// Whether the plane's horizontal bounds hold the pawn.
bool PlaneHolds(const UStaticMeshComponent& Plane, const FVector& Location)
{
	// The bounds are computed afresh from the present transform instead of read from a cached
	// value. Height is left out and the edges count as inside.
	const FBox Box = Plane.CalcBounds(Plane.GetComponentTransform()).GetBox();
	return Location.X >= Box.Min.X && Location.X <= Box.Max.X && Location.Y >= Box.Min.Y && Location.Y <= Box.Max.Y;
}

double PlaneHalfWidth(const UStaticMeshComponent& Plane)
{
	// The mesh's own half extent times its scale: the engine plane is 100 cm wide, so a scale of
	// 180 gives 50 * 180 = 9000. The plane must have a mesh, and only X is measured.
	return Plane.GetStaticMesh()->GetBounds().BoxExtent.X * Plane.GetComponentScale().X;
}

bool SameXY(const FVector& A, const FVector& B)
{
	// Height is left out on purpose, since the elevation of the water has its own checks.
	return FMath::Abs(A.X - B.X) <= Tolerance && FMath::Abs(A.Y - B.Y) <= Tolerance;
}
} // namespace

IMPLEMENT_SIMPLE_AUTOMATION_TEST(FOstrelWaterAudioTest, "Ostrel.Foundation.WaterAudioOwnership", OstrelChecks::EditorCheckFlags)

bool FOstrelWaterAudioTest::RunTest(const FString& Parameters)
{
	// The sections below share one player, one generator and two themes, and each starts from what
	// the last one left. The splash count, for instance, runs on from 1 to 3 across them, so
	// moving or removing a section changes the numbers expected later.
	FCheckWorld World(true);
	if (!TestNotNull(TEXT("Water audio fixture world"), World.Get()))
	{
		return false;
	}
	UOstrelLevelTheme* A = NewTransientTheme(TEXT("WaterAudioOwn"));
	UOstrelLevelTheme* B = NewTransientTheme(TEXT("WaterAudioRemote"));
	AOstrelLevelGenerator* Generator = World.Spawn<AOstrelLevelGenerator>();
	AOstrelPlayer* Player = World.Spawn<AOstrelPlayer>();
	UStaticMesh* Cube = LoadCubeMesh();
	UStaticMesh* PlaneMesh = LoadAsset<UStaticMesh>(PlanePath);
	if (!TestNotNull(TEXT("Water audio fixture generator"), Generator) || !TestNotNull(TEXT("Water audio fixture player"), Player) ||
		!TestNotNull(TEXT("Engine cube"), Cube) || !TestNotNull(TEXT("Engine plane"), PlaneMesh))
	{
		return false;
	}
	UCharacterMovementComponent* Movement = Player->GetCharacterMovement();
	Player->LevelGenerator = Generator;

	// The player's own water level, another player's dry level, and the sounds of both.
	USoundBase* Step = NewSound(TEXT("WaterAudioStep"), 0.4f);
	USoundBase* EntrySplash = NewSound(TEXT("WaterAudioEntry"), 1.2f);
	USoundBase* ShallowSplash = NewSound(TEXT("WaterAudioShallow"), 0.6f);
	USoundBase* FourthSound = NewSound(TEXT("WaterAudioFourth"), 0.4f);
	A->bSpawnWater = true;
	A->WaterFootstepSound = Step;
	A->WaterSplashSound = EntrySplash;
	A->ShallowWaterSplashSound = ShallowSplash;
	A->ShallowWaterSplashVolume = 0.2f;
	A->WaterFootstepVolume = 0.45f;
	A->WaterSplashVolume = 0.35f;
	// The dry level gets volumes of 2.0, far from the pool's 0.45 and 0.35, so a volume read from
	// the wrong level's theme cannot pass by chance.
	B->bSpawnWater = false;
	B->WaterFootstepVolume = 2.0f;
	B->WaterSplashVolume = 2.0f;
	// The player's fallbacks are separate objects from the theme's sounds, so a pointer comparison
	// shows which of the two was picked.
	Player->WaterSplashSound = NewSound(TEXT("WaterAudioWadingFallback"), 0.4f);
	Player->DeepWaterSplashSound = NewSound(TEXT("WaterAudioEntryFallback"), 1.0f);
	FPlayerThemeState OwnState;
	OwnState.PlayerPawn = Player;
	OwnState.CurrentTheme = A;
	// The array holds a copy of OwnState, so later changes have to go through the array's element;
	// editing OwnState from here on would have no effect.
	Generator->PlayerThemeStates = {OwnState};
	// The generator displays another player's lobby.
	Generator->CurrentTheme = B;
	FPlayerThemeState& Entry = Generator->PlayerThemeStates[0];

	// Volumes, the splash gate and the sound choice.
	TestEqual(TEXT("Water steps use the player's own mix"), Player->GetWaterSoundVolume(false, false), 0.45f, Tolerance);
	TestEqual(TEXT("Water entry uses its separate quieter mix"), Player->GetWaterSoundVolume(true, false), 0.35f, Tolerance);
	// The gate is driven with explicit times. The splash accepted at 0.0 lasts 2.0 seconds, so 0.1
	// and 1.9 are refused and 2.01 passes. That last one also shows that a refused try does not
	// extend the wait.
	TestTrue(TEXT("First water entry can emit a splash"), Player->TryBeginWaterSplash(0.0, 2.0f));
	TestFalse(TEXT("A correction or repeated stair crossing cannot stack entry splashes"), Player->TryBeginWaterSplash(0.1, 2.0f));
	TestFalse(TEXT("Splash remains gated through its audible duration"), Player->TryBeginWaterSplash(1.9, 2.0f));
	TestTrue(TEXT("A later entry can play after the prior splash finishes"), Player->TryBeginWaterSplash(2.01, 2.0f));
	// The first argument asks for the entry splash instead of a wading step, the second for its
	// shallow form.
	TestTrue(TEXT("Pool wading uses own theme even while generator displays another player's lobby"), Player->SelectWaterSound(false, false) == Step);
	TestTrue(TEXT("Pool entry has its separate authored splash"), Player->SelectWaterSound(true, false) == EntrySplash);
	TestTrue(TEXT("Shallow landing selects a distinct light splash"), Player->SelectWaterSound(true, true) == ShallowSplash);
	TestEqual(TEXT("Shallow landing uses its own quieter mix"), Player->GetWaterSoundVolume(true, true), 0.2f, Tolerance);
	A->ShallowWaterSplashSound = nullptr;
	TestTrue(TEXT("Missing shallow cue falls back to a step rather than a deep plunge"), Player->SelectWaterSound(true, true) == Step);
	A->ShallowWaterSplashSound = ShallowSplash;

	// Step variants alternate and never stand in for the entry splash.
	A->WaterFootstepVariants = {Step, FourthSound};
	// With two variants, no immediate repeat means strict alternation. A plain random pick would
	// get through the twenty draws below only about once in a million runs, so the loop catches it
	// reliably.
	USoundBase* Previous = Player->SelectWaterSound(false, false);
	for (int32 Choice = 0; Choice < 20; ++Choice)
	{
		USoundBase* Next = Player->SelectWaterSound(false, false);
		TestTrue(TEXT("Water movement alternates authored one-shots without immediate repeats"),
			(Next == Step || Next == FourthSound) && Next != Previous);
		Previous = Next;
	}
	TestTrue(TEXT("Step variants cannot replace the separate entry splash"), Player->SelectWaterSound(true, false) == EntrySplash);

	// Shallow landings on a pool 50 cm deep.
	A->WaterHeight = 50.0f;
	// With no level offset the surface lies at a height of 50, which the landing and entry
	// sections both count on.
	A->LevelZOffset = 0.0f;
	Movement->SetMovementMode(MOVE_Falling);
	Movement->Velocity = FVector(0.0, 0.0, -500.0);
	// The gate checks above left the next allowed time beyond 2 seconds while the world's clock
	// stands at 0, so without this reset no landing could splash.
	Player->NextSplashTime = 0.0;
	FHitResult Landing;
	Landing.ImpactPoint = FVector::ZeroVector;
	Player->Landed(Landing);
	TestEqual(TEXT("Jumping into a shallow pool emits one entry splash"), Player->NumWaterSplashes, 1);
	Player->Landed(Landing);
	TestEqual(TEXT("Surface crossing and landing cannot stack splashes in one cooldown"), Player->NumWaterSplashes, 1);
	// Reopening the gate makes the next refusals meaningful: with the cooldown still running, the
	// count would stay at 1 whatever the height or speed of the landing.
	Player->NextSplashTime = 0.0;
	Landing.ImpactPoint.Z = 100.0;
	Player->Landed(Landing);
	TestEqual(TEXT("Landing on dry deck above water produces no splash"), Player->NumWaterSplashes, 1);
	Landing.ImpactPoint.Z = 0.0;
	// The impact point is back under water and the gate is still open, so the fall speed of 30
	// instead of 500 is all that keeps this landing quiet.
	Movement->Velocity = FVector(0.0, 0.0, -30.0);
	Player->Landed(Landing);
	TestEqual(TEXT("Ordinary shallow steps do not trigger landing impacts"), Player->NumWaterSplashes, 1);
	Movement->Velocity = FVector(0.0, 0.0, -500.0);
	// bClientUpdating is set while a client replays saved moves after a correction. Speed, height
	// and gate would all allow a splash here, so the flag alone has to stop it.
	Movement->bClientUpdating = true;
	Player->Landed(Landing);
	Movement->bClientUpdating = false;
	TestEqual(TEXT("Movement correction replay cannot duplicate shallow landing audio"), Player->NumWaterSplashes, 1);

	// Entering the water as the owning autonomous pawn of a local player.
	APlayerController* Controller = Cast<APlayerController>(World->SpawnActor(APlayerController::StaticClass()));
	ULocalPlayer* LocalPlayer = NewObject<ULocalPlayer>(GetTransientPackage());
	if (!TestNotNull(TEXT("Water entry controller"), Controller))
	{
		return false;
	}
	// Rooting keeps the garbage collector away from the local player until RemoveFromRoot releases
	// it at the end of the entry checks.
	LocalPlayer->AddToRoot();
	// The bare survivor class has no input actions, so possessing it reports the missing jump binding.
	AddExpectedError(TEXT("JumpAction is NULL - cannot bind jump!"), EAutomationExpectedMessageFlags::Contains, 1);
	// The order matters: the controller needs its player before it counts as local, and possession
	// needs authority, so both roles drop to autonomous proxy only afterwards.
	Controller->SetPlayer(LocalPlayer);
	Controller->Possess(Player);
	Controller->SetRole(ROLE_AutonomousProxy);
	Player->SetRole(ROLE_AutonomousProxy);
	TestTrue(TEXT("Water entry regression exercises the owning autonomous pawn"), Player->IsLocallyControlled());
	// An actor's location is the middle of its capsule, so adding the half height lets the heights
	// below be read as feet heights: J + 60 puts the feet at 60, ten above the surface.
	const double J = Player->GetCapsuleComponent()->GetScaledCapsuleHalfHeight();
	// Clearing the flag drops the stored sample, so the next update is a first observation with
	// nothing to compare against.
	Player->bSplashSampleValid = false;
	Player->NextSplashTime = 0.0;
	Player->SetActorLocation(FVector(0.0, 0.0, J + 60.0));
	Movement->Velocity = FVector(0.0, 0.0, -500.0);
	TestFalse(TEXT("Initial dry observation does not invent an entry"), Player->UpdateWaterSplash(Frame));
	// Both wet flags are set before the feet go under, as when the server's state arrives early.
	// The entry must come from the feet moving from 60 to 45 past the surface at 50, not from a
	// change in these flags.
	Player->bIsSwimming = true;
	Player->bIsWading = true;
	Player->SetActorLocation(FVector(0.0, 0.0, J + 45.0));
	TestTrue(TEXT("Early replicated swimming cannot suppress the local plunge"), Player->UpdateWaterSplash(Frame));
	TestEqual(TEXT("Observed plunge emits one request despite already-wet flags"), Player->NumWaterSplashes, 2);
	TestFalse(TEXT("Standing below the waterline cannot repeat the entry"), Player->UpdateWaterSplash(Frame));

	// A high frame rate samples inside the band just above the surface.
	Player->bSplashSampleValid = false;
	Player->NextSplashTime = 0.0;
	Player->SetActorLocation(FVector(0.0, 0.0, J + 53.0));
	Player->UpdateWaterSplash(HighRateFrame);
	// At 500 cm/s a frame of 1/240 second covers about 2 cm, hence feet at 53, 51 and 49. The
	// sample at 51 is neither clearly dry nor under water; it must not splash, but it must not
	// disarm the crossing that 49 completes either.
	Player->SetActorLocation(FVector(0.0, 0.0, J + 51.0));
	TestFalse(TEXT("High frame rate may sample inside the surface hysteresis band"), Player->UpdateWaterSplash(HighRateFrame));
	Player->SetActorLocation(FVector(0.0, 0.0, J + 49.0));
	TestTrue(TEXT("High frame rate retains the armed crossing until contact"), Player->UpdateWaterSplash(HighRateFrame));
	TestEqual(TEXT("High frame rate produces one additional impact"), Player->NumWaterSplashes, 3);

	// Arriving under water and teleporting across the surface are quiet.
	Player->bSplashSampleValid = false;
	Player->NextSplashTime = 0.0;
	Movement->Velocity = FVector::ZeroVector;
	// The feet are still at 49 from the step before, so this first observation already finds them
	// below the surface.
	TestFalse(TEXT("Arrival already submerged starts quietly"), Player->UpdateWaterSplash(Frame));
	Player->SetActorLocation(FVector(1000.0, 0.0, J + 40.0));
	TestFalse(TEXT("A teleport across the surface cannot manufacture an impact"), Player->UpdateWaterSplash(Frame));
	TestEqual(TEXT("Quiet arrival and teleport preserve splash count"), Player->NumWaterSplashes, 3);
	Movement->bClientUpdating = true;
	TestFalse(TEXT("Correction replay does not observe audible entries"), Player->UpdateWaterSplash(Frame));
	Movement->bClientUpdating = false;
	TestFalse(TEXT("First observation after replay is quiet"), Player->UpdateWaterSplash(Frame));

	// The depth under the pawn decides between the light impact and the plunge.
	UStaticMeshComponent* Basin = AddComponent<UStaticMeshComponent>(*Generator, Cube);
	// The cube is 100 cm high and stands where the pawn was moved, at X = 1000. Centred at -50 its
	// top is at 0, which makes the water 50 deep; centred at -250 its top is at -200 and the water
	// is 250 deep.
	Basin->SetWorldLocation(FVector(1000.0, 0.0, -50.0));
	TestTrue(TEXT("Real shallow basin collision selects the light impact"), Player->ProbeWaterDepth(50.0));
	Basin->SetWorldLocation(FVector(1000.0, 0.0, -250.0));
	TestFalse(TEXT("Real deep basin collision selects the plunge"), Player->ProbeWaterDepth(50.0));
	Basin->DestroyComponent();
	// Authority comes back before the pawn is released, and the controller's link to the local
	// player is cleared before that object loses its root.
	Player->SetRole(ROLE_Authority);
	Controller->SetRole(ROLE_Authority);
	Controller->UnPossess();
	Controller->Player = nullptr;
	LocalPlayer->RemoveFromRoot();
	// The entry section left both wet flags set; the movement loop checks further down need to
	// start from a dry player.
	Player->bIsSwimming = false;
	Player->bIsWading = false;

	// A water theme without sounds keeps the player's own; leaving the water level leaves its sounds too.
	A->WaterFootstepVariants.Empty();
	A->WaterFootstepSound = nullptr;
	A->WaterSplashSound = nullptr;
	// Despite its name, the player's WaterSplashSound is the fallback for wading steps; the entry
	// falls back to DeepWaterSplashSound.
	TestTrue(TEXT("Water theme without audio retains authored player wading fallback"), Player->SelectWaterSound(false, false) == Player->WaterSplashSound.Get());
	TestTrue(TEXT("Water theme without entry audio retains player entry fallback"), Player->SelectWaterSound(true, false) == Player->DeepWaterSplashSound.Get());
	// The roles are swapped: the player now stands on the dry level while the generator displays
	// the pool. The result has to be null and not a fallback, though the player still has both
	// fallback sounds.
	Entry.CurrentTheme = B;
	Generator->CurrentTheme = A;
	TestNull(TEXT("Leaving water prevents stale pool wading audio"), Player->SelectWaterSound(false, false));
	TestNull(TEXT("Leaving water prevents stale pool entry audio"), Player->SelectWaterSound(true, false));

	// The movement loop of the player's own water.
	A->bWaterAmbienceRequiresMovement = true;
	A->WaterAmbienceVolume = 0.3f;
	// The loop stays tied to the pool's theme for the whole section, so the changes of
	// Entry.CurrentTheme below decide whether the player is on the level the loop belongs to.
	Generator->WaterAmbienceTheme = A;
	Entry.CurrentTheme = A;
	Player->bIsWading = true;
	Movement->Velocity = FVector(180.0, 0.0, 0.0);
	TestEqual(TEXT("Own moving wading player receives configured loop volume"), Generator->GetWaterAmbienceVolume(Player), 0.3f, Tolerance);
	Movement->Velocity = FVector::ZeroVector;
	TestEqual(TEXT("Standing in water silences movement loop"), Generator->GetWaterAmbienceVolume(Player), 0.0f, Tolerance);
	Player->bIsWading = false;
	Movement->Velocity = FVector(180.0, 0.0, 0.0);
	TestEqual(TEXT("Moving on dry deck silences movement loop"), Generator->GetWaterAmbienceVolume(Player), 0.0f, Tolerance);
	Player->bIsSwimming = true;
	// The velocity is purely vertical, so a speed taken from X and Y alone would read as standing
	// still and silence the loop.
	Movement->Velocity = FVector(0.0, 0.0, 80.0);
	TestEqual(TEXT("Vertical swimming also drives water movement loop"), Generator->GetWaterAmbienceVolume(Player), 0.3f, Tolerance);
	Generator->CurrentTheme = B;
	TestEqual(TEXT("Another player's generation theme cannot silence owned water movement"), Generator->GetWaterAmbienceVolume(Player), 0.3f, Tolerance);
	Entry.CurrentTheme = B;
	Generator->CurrentTheme = A;
	TestEqual(TEXT("Leaving the owned water level silences stale pool loop"), Generator->GetWaterAmbienceVolume(Player), 0.0f, Tolerance);
	TestEqual(TEXT("Unpossessed viewer cannot retain water loop"), Generator->GetWaterAmbienceVolume(nullptr), 0.0f, Tolerance);
	UAudioComponent* Loop = AddComponent<UAudioComponent>(*Generator);
	// The player is on the dry level, so the target volume is 0. One step of 0.1 seconds from 0.3
	// has to end strictly between the two: a jump to 0 fails, and so does no change.
	Loop->SetVolumeMultiplier(0.3f);
	Generator->WaterAmbienceComponent = Loop;
	Generator->UpdateWaterAmbience(Player, 0.1f);
	TestTrue(TEXT("Leaving water fades volume toward silence instead of switching abruptly"), Loop->VolumeMultiplier > 0.0f && Loop->VolumeMultiplier < 0.3f);
	Loop->DestroyComponent();
	Generator->WaterAmbienceComponent = nullptr;
	Player->bIsSwimming = false;

	// The pool surface under a viewer far from the origin, on a level 10,000 cm down.
	UStaticMeshComponent* Plane = AddComponent<UStaticMeshComponent>(*Generator, PlaneMesh);
	Generator->WaterPlaneComponent = Plane;
	Generator->bWaterActive = true;
	// The animation stays off until the tick loop below, so placement is first checked on a still
	// surface.
	Generator->bAnimateWaterSurface = false;
	A->RoomSize = 1500.0f;
	A->WaterHeight = -15.0f;
	A->WaterVisibleRadius = 5;
	A->LevelArchetype = EOstrelLevelArchetype::Poolrooms;
	Entry.CurrentTheme = A;
	// The elevation is held per player, in this entry, as well as in the generator. The two agree
	// for now; they part once the other level's theme is resolved.
	Entry.LevelZOffset = PoolLevelOffset;
	Generator->CurrentLevelZOffset = PoolLevelOffset;
	Generator->CurrentWaterHeight = -15.0f;
	Generator->RoomSize = 1500.0f;
	Generator->RenderRadius = 3;
	Player->SetActorLocation(FVector(-323200.0, 433470.0, -9910.0));
	Generator->UpdateWaterSurface(Player, true);
	TestTrue(TEXT("Water follower contains the distant-coordinate viewer"), PlaneHolds(*Plane, Player->GetActorLocation()));
	TestEqual(TEXT("Water follower uses the real level elevation"), Plane->GetComponentLocation().Z, PoolSurfaceHeight, 0.01);
	const FVector Placed = Plane->GetComponentLocation();
	// 18000 is twelve rooms of 1500 and twice the plane's half width of 9000, so the plane has to
	// move to keep holding the viewer.
	Player->SetActorLocation(Player->GetActorLocation() + FVector(18000.0, 0.0, 0.0));
	// Without the forcing flag the update is throttled, and the world's clock does not advance
	// here, so the plane stays until the forced call that follows.
	Generator->UpdateWaterSurface(Player, false);
	TestTrue(TEXT("Throttled water update retains its horizontal position"), SameXY(Plane->GetComponentLocation(), Placed));
	Generator->UpdateWaterSurface(Player, true);
	TestTrue(TEXT("Water follower stays available after a twelve-cell movement"), PlaneHolds(*Plane, Player->GetActorLocation()));
	const FVector Followed = Plane->GetComponentLocation();
	Generator->UpdateWaterSurface(nullptr, true);
	TestTrue(TEXT("Missing viewer does not move the water surface to the world origin"), SameXY(Plane->GetComponentLocation(), Followed));

	// Another level's generation parameters stay active while the local pool is drawn.
	B->RoomSize = 450.0f;
	B->LevelZOffset = 0.0f;
	Generator->CurrentTheme = B;
	// Resolving copies the current theme's values into the generator, so its RoomSize becomes 450
	// although the viewer still stands in the pool.
	Generator->ResolveThemeAssets();
	TestEqual(TEXT("Fixture leaves another level's generation parameters active"), Generator->RoomSize, 450.0f, Tolerance);
	Generator->UpdateWaterSurface(Player, true);
	TestEqual(TEXT("Remote generation cannot lift local pool water into Level 0"), Plane->GetComponentLocation().Z, PoolSurfaceHeight, 0.01);
	// 9000 is six rooms of the pool's 1500; six of the other level's 450 would reach only 2700 and
	// leave the viewer near open edges.
	TestEqual(TEXT("Remote room size cannot shrink local water coverage"), PlaneHalfWidth(*Plane), 9000.0, 0.01);
	const FVector Settled = Plane->GetComponentLocation();
	// The step in Y goes from 433470 to 433520 and so passes a room border at 433500, which is 289
	// * 1500. Even a forced update must not shift the plane for that.
	Player->SetActorLocation(Player->GetActorLocation() + FVector(100.0, 50.0, 0.0));
	Generator->UpdateWaterSurface(Player, true);
	TestTrue(TEXT("Small player movements do not drag the whole water mesh"), SameXY(Plane->GetComponentLocation(), Settled));
	A->bEnableDistantIndoorShell = true;
	Generator->UpdateWaterSurface(Player, true);
	// With the distant shell enabled the half width grows from 9000 to 52500, or 35 rooms of 1500.
	TestEqual(TEXT("Pool surface covers the entire visual enclosure without a rectangular cutoff"), PlaneHalfWidth(*Plane), 52500.0, 0.01);

	// The animated pool keeps one waterline while the world's time runs.
	Generator->bAnimateWaterSurface = true;
	bool bStableWaterline = true;
	for (int32 Tick = 0; Tick < 60; ++Tick)
	{
		// Time runs for the first time here: sixty frames make one second, which lets the surface
		// animate and the unforced updates get past their throttle.
		World->Tick(LEVELTICK_All, Frame);
		Generator->UpdateWaterSurface(Player, false);
		// One frame off the height is remembered to the end, so the loop gives a single result
		// instead of sixty.
		bStableWaterline = bStableWaterline && FMath::Abs(Plane->GetComponentLocation().Z - PoolSurfaceHeight) <= 0.01;
	}
	TestTrue(TEXT("Pool animation retains one stable waterline at tiled edges"), bStableWaterline);
	// The surface is drawn from the player's own theme, and doing so must not switch the theme the
	// generator works with.
	TestTrue(TEXT("Water visuals preserve the remote generation theme"), Generator->CurrentTheme.Get() == B);

	// Mist over the player's own water, and the surface hidden off it.
	UNiagaraComponent* Mist = AddComponent<UNiagaraComponent>(*Generator);
	Generator->MistParticleComponents = {Mist};
	A->bSpawnMistParticles = true;
	A->bWaterSurfaceMist = true;
	A->WaterSurfaceMistHeightOffset = 25.0f;
	Generator->UpdateMistParticles(Player);
	// -10000 - 15 + 25 = -9990: the mist is offset from the configured water height, not from the
	// drawn surface, which lies 1.5 higher.
	TestEqual(TEXT("Pool mist follows owned water elevation despite remote Level 0 generation"), Mist->GetComponentLocation().Z, -9990.0, 0.01);
	Entry.CurrentTheme = B;
	Generator->UpdateMistParticles(Player);
	TestFalse(TEXT("Leaving the mist level hides its previous particles"), Mist->GetVisibleFlag());
	Mist->DestroyComponent();
	// The list is emptied together with the component, so the water update that follows runs
	// without a destroyed particle system in it.
	Generator->MistParticleComponents.Empty();
	Generator->UpdateWaterSurface(Player, true);
	TestFalse(TEXT("Leaving water hides the previous level's surface"), Plane->GetVisibleFlag());
	Plane->DestroyComponent();
	Generator->WaterPlaneComponent = nullptr;

	// The room ambience follows the current theme.
	A->AmbientSoundVariants = {Step, FourthSound};
	Generator->CurrentTheme = A;
	Generator->ResolveThemeAssets();
	TestEqual(TEXT("Theme resolves and retains all room ambience variants"), Generator->ResolvedAmbientSounds.Num(), 2);
	Generator->CurrentTheme = B;
	Generator->ResolveThemeAssets();
	// The other theme was given no ambience variants, so resolving it has to clear the two cached
	// sounds and not just leave them in place.
	TestEqual(TEXT("Leaving a soundscape releases its cached room beds"), Generator->ResolvedAmbientSounds.Num(), 0);
	World.Destroy();
	return true;
}
