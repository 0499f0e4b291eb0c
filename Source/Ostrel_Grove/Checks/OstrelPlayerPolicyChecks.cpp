// What one player's pawn feels and may do comes from its own level: threat, sanity, stamina, sprint and water are
// never another player's or the generator's, and swimming holds under prediction, replication, move compression and
// disabled movement.

#include "Core/String.h"
#include "CoreUObject/UObjectGlobals.h"
#include "Engine/Components/CapsuleComponent.h"
#include "Engine/World/World.h"
#include "Ostrel_Grove/Checks/OstrelCheckFrame.h"
#include "Ostrel_Grove/Checks/OstrelFoundationChecks.h"
#include "Ostrel_Grove/Generation/OstrelLevelGenerator.h"
#include "Ostrel_Grove/Generation/OstrelLevelTheme.h"
#include "Ostrel_Grove/Player/OstrelCharacterMovement.h"
#include "Ostrel_Grove/Player/OstrelPlayer.h"
#include "Ostrel_Grove/Stalkers/OstrelChaseController.h"

#include <cmath>

namespace
{
constexpr float MoveSeconds = 1.0f / 60.0f;
// The chase player, the controller and the layer entry must all use this one index, or the player
// is not matched with the running chase.
constexpr int32 ChaseLayer = 7;
// The pool theme's LevelZOffset of 10000 plus its WaterHeight of 600. Change either there and this
// must follow.
constexpr double PoolSurface = 10600.0;

// The expected walking speed, built from the player's own three factors at the moment of the call.
// Call it after the update under test, because sprint, exhaustion and sanity may change the
// factors.
float AuthoritySpeed(const AOstrelPlayer& Player)
{
	return Player.GetBaseMovementSpeed() * Player.GetSanitySpeedMultiplier() * Player.GetThreatClassSpeedMultiplier();
}

// Z is the height of the capsule's centre, not of the feet, which lie one capsule half height
// lower.
void PlaceCentre(AOstrelPlayer& Player, double Z)
{
	Player.SetActorLocation(FVector(0.0, 0.0, Z));
}
} // namespace

// The sections share the same three players and one movement component, and state carries over
// between them: role, stamina, held input and theme. Moving a section means setting up again what
// the earlier ones left behind.
IMPLEMENT_SIMPLE_AUTOMATION_TEST(FOstrelPlayerPolicyTest, "Ostrel.Foundation.PlayerPolicy", OstrelChecks::EditorCheckFlags)

bool FOstrelPlayerPolicyTest::RunTest(const FString& Parameters)
{
	OstrelChecks::FCheckWorld World(false);
	AOstrelLevelGenerator* Generator = World ? World.Spawn<AOstrelLevelGenerator>() : nullptr;
	if (!TestNotNull(TEXT("Policy fixture generator exists"), Generator))
	{
		return false;
	}

	// Three levels: a maze, a pool hall a long way up, and a running horde chase.
	UOstrelLevelTheme* Maze = OstrelChecks::NewTransientTheme(TEXT("PolicyMaze"));
	Maze->ThreatClass = 1;
	// With no recovery, one second takes exactly 20, so a sanity of 50 must end at 30 in the check
	// below.
	Maze->BaseSanityDrainRate = 20.0f;
	Maze->SanityRecoveryMultiplier = 0.0f;
	Maze->bSpawnWater = false;
	UOstrelLevelTheme* Pool = OstrelChecks::NewTransientTheme(TEXT("PolicyPool"));
	Pool->ThreatClass = 3;
	Pool->LevelZOffset = 10000.0f;
	Pool->WaterHeight = 600.0f;
	Pool->bSpawnWater = true;
	// A drain of 30 would pull the pool player from 40 down to 10 in one second. Expecting the
	// maximum instead separates the pool's exemption from an ordinary update.
	Pool->BaseSanityDrainRate = 30.0f;
	Pool->SanityRecoveryMultiplier = 0.0f;
	UOstrelLevelTheme* Chase = OstrelChecks::NewTransientTheme(TEXT("PolicyChase"));
	Chase->bLinearHallway = true;
	Chase->bHordeChase = true;
	Chase->ThreatClass = 5;
	// The generator's own state deliberately names the chase, of threat class 5. A player that
	// read it instead of its own level would report 5 rather than 1 or 3.
	Generator->CurrentTheme = Chase;
	Generator->bLinearHallway = true;
	Generator->bHordeStarted = true;
	Generator->bFinishLineReached = false;

	const OstrelFoundationChecks::SpawnPolicyPlayer SpawnPlayer(*World.Get(), *Generator);
	AOstrelPlayer* MazePlayer = SpawnPlayer(Maze, 1);
	AOstrelPlayer* PoolPlayer = SpawnPlayer(Pool, 2);
	AOstrelPlayer* ChasePlayer = SpawnPlayer(Chase, ChaseLayer);
	if (!TestTrue(TEXT("Policy players exist"), MazePlayer && PoolPlayer && ChasePlayer))
	{
		return false;
	}
	Chase->HallwaySafeZoneTiles = 0;
	Chase->HordeStartDelay = 0.0f;
	AOstrelChaseController* Controller = World.Spawn<AOstrelChaseController>();
	if (!TestNotNull(TEXT("Policy chase controller exists"), Controller))
	{
		return false;
	}
	Controller->InitializeChase(Generator, Chase, ChaseLayer, FVector::ZeroVector, 1000, 1, 0.0f, false, 0, {});
	FLevelLayerInfo ChaseLayerInfo;
	ChaseLayerInfo.Theme = Chase;
	ChaseLayerInfo.ChaseController = Controller;
	ChaseLayerInfo.LayerIndex = ChaseLayer;
	// Add copies the struct, so the theme, controller and index have to be filled in beforehand.
	Generator->LevelLayers.Add(ChaseLayerInfo);
	// Without a start delay or a safe zone the horde starts with the chase's first advance.
	Controller->bStarted = true;

	// Threat, sprint and sanity.
	TestEqual(TEXT("Maze player's threat ignores active chase"), MazePlayer->GetCurrentThreatClass(), 1.0f, OstrelChecks::Tolerance);
	TestEqual(TEXT("Pool player's threat is authored independently"), PoolPlayer->GetCurrentThreatClass(), 3.0f, OstrelChecks::Tolerance);
	TestFalse(TEXT("Another player's chase cannot force maze sprint"), MazePlayer->IsChaseSprintForced());
	TestTrue(TEXT("Active chase player retains forced sprint"), ChasePlayer->IsChaseSprintForced());
	MazePlayer->CurrentSanity = 50.0f;
	MazePlayer->UpdateSanity(1.0f);
	TestEqual(TEXT("Maze sanity uses own drain rather than chase immunity"), MazePlayer->CurrentSanity, 30.0f, OstrelChecks::Tolerance);
	PoolPlayer->CurrentSanity = 40.0f;
	PoolPlayer->UpdateSanity(1.0f);
	TestEqual(TEXT("Poolrooms restore unlimited sanity for their own player"), PoolPlayer->CurrentSanity, PoolPlayer->MaxSanity, OstrelChecks::Tolerance);
	// No stamina and exhausted is the worst state to arrive in. Elsewhere exhaustion blocks the
	// sprint boost, so acceptance here has to come from the pool level.
	PoolPlayer->CurrentStamina = 0.0f;
	PoolPlayer->bIsExhausted = true;
	// The implementation is called directly, so the server's decision is tested without any
	// network routing.
	PoolPlayer->ServerStartSprint_Implementation();
	TestTrue(TEXT("Poolrooms accept sprint immediately after exhausted arrival"), PoolPlayer->bIsSprinting && !PoolPlayer->bIsExhausted);
	PoolPlayer->AddPendingSanityLoss(1000.0f);
	PoolPlayer->UpdateSanity(1.0f);
	TestEqual(TEXT("Poolrooms ignore queued sanity damage"), PoolPlayer->CurrentSanity, PoolPlayer->MaxSanity, OstrelChecks::Tolerance);

	UCharacterMovementComponent* MazeMovement = MazePlayer->GetCharacterMovement();
	// These lines build a client whose local prediction still sprints at full speed while the
	// replicated values already say exhausted. The notification has to resolve that conflict by
	// itself.
	MazeMovement->MaxWalkSpeed = MazePlayer->SprintSpeed;
	MazePlayer->bIsSprinting = true;
	MazePlayer->bIsExhausted = true;
	MazePlayer->CurrentSanity = 50.0f;
	MazePlayer->OnRep_MovementVitals();
	TestFalse(TEXT("Replicated exhaustion stops local sprint prediction"), MazePlayer->bIsSprinting);
	// A sanity of 50 reads as 0.5: despite its name the getter returns a fraction from 0 to 1.
	TestEqual(TEXT("Replicated sanity refreshes movement penalty"), MazePlayer->GetSanityPercent(), 0.5f, OstrelChecks::Tolerance);
	TestEqual(TEXT("Replicated exhaustion applies authority movement speed"), MazeMovement->MaxWalkSpeed, AuthoritySpeed(*MazePlayer),
		OstrelChecks::Tolerance);
	// Cleared so that the exhaustion set up above does not carry into the later checks on this
	// player.
	MazePlayer->bIsExhausted = false;
	ChasePlayer->CurrentSanity = 40.0f;
	ChasePlayer->UpdateSanity(1.0f);
	TestEqual(TEXT("Own chase exemption retains full sanity"), ChasePlayer->CurrentSanity, ChasePlayer->MaxSanity, OstrelChecks::Tolerance);
	// Written directly without a sanity update, so the speed multiplier is tested against a chosen
	// low fraction.
	MazePlayer->SanityFraction = 0.1f;
	TestTrue(TEXT("Maze low-sanity speed is not exempted by another chase"), MazePlayer->GetSanitySpeedMultiplier() < 1.0f);

	// Water belongs to each player's own level.
	Generator->CurrentTheme = Pool;
	Generator->bWaterActive = true;
	// A decoy height: a pool player that took its surface from the generator would report 9999
	// instead of 10600.
	Generator->CurrentWaterHeight = 9999.0f;
	PlaceCentre(*MazePlayer, 91.0);
	PlaceCentre(*PoolPlayer, 11000.0);
	MazePlayer->UpdateSwimmingState();
	PoolPlayer->UpdateSwimmingState();
	TestFalse(TEXT("Global pool state cannot make the maze player wade"), MazePlayer->bInWaterLevel);
	TestTrue(TEXT("Pool player still has authored water"), PoolPlayer->bInWaterLevel);
	TestEqual(TEXT("Pool height ignores another runtime water value"), PoolPlayer->WaterSurfaceHeight, static_cast<float>(PoolSurface),
		OstrelChecks::Tolerance);
	// The reverse case: the generator now says dry, and the pool player must keep its water.
	Generator->CurrentTheme = Maze;
	Generator->bWaterActive = false;
	PoolPlayer->UpdateSwimmingState();
	TestTrue(TEXT("Global dry theme cannot remove another player's pool"), PoolPlayer->bInWaterLevel);

	// Swimming in and out of the pool, on the server, the predicting owner and a proxy.
	UOstrelCharacterMovement* Movement = PoolPlayer->GetOstrelMovement();
	if (!TestNotNull(TEXT("Player uses predicted swimming movement"), Movement))
	{
		return false;
	}
	const double HalfHeight = PoolPlayer->GetCapsuleComponent()->GetScaledCapsuleHalfHeight();
	// The centre height at which the capsule's bottom just touches the surface. Floating - 120
	// thus puts the feet 120 cm under water, and Floating + 30 puts them 30 cm above it.
	const double Floating = PoolSurface + HalfHeight;
	// Runs one movement step without an actor tick, so a change of swimming state seen afterwards
	// comes from the movement simulation.
	const auto MoveStep = [Movement] { Movement->PerformMovement(MoveSeconds); };
	PoolPlayer->bIsSwimming = false;
	PlaceCentre(*PoolPlayer, Floating - 120.0);
	Movement->SetMovementMode(MOVE_Falling);
	// The dive is held before the player is swimming. Entering the water must keep it, or a diver
	// would have to press again after falling in.
	Movement->UpdateFromCompressedFlags(UOstrelCharacterMovement::FLAG_Diving);
	MoveStep();
	// Swimming runs in the flying movement mode, so the flag and the mode have to change together.
	TestTrue(TEXT("Movement simulation enters water before physics"), PoolPlayer->bIsSwimming && Movement->MovementMode == MOVE_Flying);
	TestTrue(TEXT("Held dive survives walking/falling to swimming transition"), PoolPlayer->bIsDiving);
	PlaceCentre(*PoolPlayer, Floating + 30.0);
	MoveStep();
	TestFalse(TEXT("Movement simulation exits above water"), PoolPlayer->bIsSwimming);
	TestEqual(TEXT("Water exit resumes falling without actor tick"), static_cast<int32>(Movement->MovementMode), static_cast<int32>(MOVE_Falling));

	// Nothing sends this player a replicated swimming flag, so entering and leaving the water must
	// come from its own prediction.
	PoolPlayer->SetRole(ROLE_AutonomousProxy);
	PlaceCentre(*PoolPlayer, Floating - 120.0);
	Movement->UpdateFromCompressedFlags(UOstrelCharacterMovement::FLAG_SwimUp);
	MoveStep();
	TestTrue(TEXT("Owning client predicts water entry without replicated swimming flag"), PoolPlayer->bIsSwimming);
	TestTrue(TEXT("Held ascent survives predicted water entry"), PoolPlayer->bSwimUpHeld);
	PlaceCentre(*PoolPlayer, Floating + 30.0);
	MoveStep();
	TestFalse(TEXT("Owning client predicts water exit"), PoolPlayer->bIsSwimming);
	PoolPlayer->SetRole(ROLE_SimulatedProxy);
	PlaceCentre(*PoolPlayer, Floating - 120.0);
	// The same depth made the server and the owner swim. A simulated proxy must keep the false
	// left by the previous step, because its state comes from replication.
	MoveStep();
	TestFalse(TEXT("Remote proxy retains replicated swim state"), PoolPlayer->bIsSwimming);

	// Buoyancy and the swimmer's stamina.
	PoolPlayer->SetRole(ROLE_Authority);
	// Set by hand because the proxy step above left the player out of swimming.
	PoolPlayer->bIsSwimming = true;
	Movement->SetMovementMode(MOVE_Flying);
	// No dive or ascent is held, so the vertical speed measured below comes from buoyancy and not
	// from input.
	Movement->UpdateFromCompressedFlags(0);
	// Calls the physics directly and so skips the water update that a full movement step performs.
	// The buoyancy steps below therefore call UpdateSwimmingState first.
	const auto PhysicsStep = [Movement](float Seconds) { Movement->StartNewPhysics(Seconds, 0); };
	// This puts the capsule's centre a tenth of its half height below the surface. 120 steps of
	// 1/60 s then give it two seconds to settle.
	PlaceCentre(*PoolPlayer, Floating - 1.1 * HalfHeight);
	Movement->Velocity = FVector::ZeroVector;
	for (int32 Step = 0; Step < 120; ++Step)
	{
		PoolPlayer->UpdateSwimmingState();
		PhysicsStep(MoveSeconds);
	}
	TestTrue(TEXT("Surface buoyancy has a stable equilibrium without an upward launch"), std::fabs(Movement->Velocity.Z) < 0.1);
	// The velocity is not reset, since the check above has just shown it to be almost zero.
	PlaceCentre(*PoolPlayer, Floating - 150.0);
	PoolPlayer->UpdateSwimmingState();
	PhysicsStep(0.1f);
	TestTrue(TEXT("Deeper swimming receives gentle upward buoyancy"), Movement->Velocity.Z > 0.0 && Movement->Velocity.Z < 20.0);
	AddInfo(FString::Printf(TEXT("Swim physics owner=%d input=%d mode=%d speed=%.1f velocityZ=%.3f"), Movement->GetOwner() != nullptr ? 1 : 0,
		PoolPlayer->CanAcceptGameplayInput() ? 1 : 0, static_cast<int32>(Movement->MovementMode), Movement->MaxFlySpeed, Movement->Velocity.Z));
	// Here the feet are only 90 cm under, higher than the resting depth, so buoyancy has to give
	// way and let the player sink.
	PlaceCentre(*PoolPlayer, Floating - 90.0);
	Movement->Velocity = FVector::ZeroVector;
	PoolPlayer->UpdateSwimmingState();
	PhysicsStep(0.1f);
	TestTrue(TEXT("Shallow floating returns toward equilibrium"), Movement->Velocity.Z < 0.0);
	// Both flags are cleared first so that SwimBase is the plain swimming speed. The exhaustion
	// and release checks further down compare against it.
	PoolPlayer->bIsSprinting = false;
	PoolPlayer->bIsExhausted = false;
	const float SwimBase = PoolPlayer->GetBaseMovementSpeed();
	PoolPlayer->ServerStartSprint_Implementation();
	TestTrue(TEXT("Sprint increases deep-water movement speed"), PoolPlayer->GetBaseMovementSpeed() > SwimBase);
	// The player needs to be moving, because a held sprint at rest recovers stamina and would
	// prove nothing about the exemption.
	Movement->Velocity = FVector(100.0, 0.0, 0.0);
	PoolPlayer->UpdateStamina(0.1f);
	TestEqual(TEXT("Poolrooms swimming retains unlimited stamina"), PoolPlayer->CurrentStamina, PoolPlayer->MaxStamina, OstrelChecks::Tolerance);

	// Water without the pool halls' exemption.
	FPlayerThemeState* PoolState = Generator->GetPlayerThemeState(PoolPlayer);
	if (!TestNotNull(TEXT("Pool player's registered theme exists"), PoolState))
	{
		return false;
	}
	// A copy is changed, because the disabled movement section below needs the original pool theme
	// intact. The maze archetype removes the unlimited stamina while the water stays.
	UOstrelLevelTheme* PlainWater = OstrelChecks::DuplicateTheme(*Pool);
	PlainWater->LevelArchetype = EOstrelLevelArchetype::Maze;
	PoolState->CurrentTheme = PlainWater;
	bool bDrainsBothWays = true;
	for (const double Vertical : {-100.0, 100.0})
	{
		Movement->Velocity = FVector(0.0, 0.0, Vertical);
		const float Before = PoolPlayer->CurrentStamina;
		PoolPlayer->UpdateStamina(0.1f);
		// The &= keeps a failure from either direction, so a drain on the way up cannot hide a
		// missing one on the way down.
		bDrainsBothWays &= PoolPlayer->CurrentStamina < Before;
	}
	TestTrue(TEXT("Pure vertical swim sprint consumes stamina in both directions"), bDrainsBothWays);
	// Sprint is still held. Only the speed is gone, so the recovery shows that the cost depends on
	// actual movement.
	Movement->Velocity = FVector::ZeroVector;
	float Before = PoolPlayer->CurrentStamina;
	PoolPlayer->UpdateStamina(0.1f);
	TestTrue(TEXT("Stationary held swim sprint recovers stamina"), PoolPlayer->CurrentStamina > Before);
	// The same downward speed that cost stamina in the water must cost nothing in the air, so only
	// the swimming flag changes here.
	PoolPlayer->bIsSwimming = false;
	Movement->Velocity = FVector(0.0, 0.0, -100.0);
	Before = PoolPlayer->CurrentStamina;
	PoolPlayer->UpdateStamina(0.1f);
	TestTrue(TEXT("Falling alone permits stamina recovery"), PoolPlayer->CurrentStamina > Before);
	PoolPlayer->bIsSwimming = true;
	PoolPlayer->bIsExhausted = true;
	TestEqual(TEXT("Exhaustion removes the swim sprint boost"), PoolPlayer->GetBaseMovementSpeed(), SwimBase, OstrelChecks::Tolerance);
	// Starting from zero, the short step of 0.1 s regains something but stays under the threshold,
	// so exhaustion must hold. This prevents sprint from flickering on and off around zero.
	PoolPlayer->CurrentStamina = 0.0f;
	Movement->Velocity = FVector(100.0, 0.0, 0.0);
	PoolPlayer->UpdateStamina(0.1f);
	TestTrue(TEXT("Exhausted held sprint permits recovery while moving at normal swim speed"), PoolPlayer->CurrentStamina > 0.0f);
	TestTrue(TEXT("Recovery below threshold retains exhaustion"), PoolPlayer->bIsExhausted);
	// One step of 100 s gives far more recovery than is needed, which tests both the clamp at the
	// maximum and the end of exhaustion.
	PoolPlayer->UpdateStamina(100.0f);
	TestEqual(TEXT("Rest recovery stops at authored maximum"), PoolPlayer->CurrentStamina, PoolPlayer->MaxStamina, OstrelChecks::Tolerance);
	TestFalse(TEXT("Rest recovery clears exhaustion at threshold"), PoolPlayer->bIsExhausted);
	PoolPlayer->ServerStopSprint_Implementation();
	TestEqual(TEXT("Releasing sprint restores normal swim speed"), PoolPlayer->GetBaseMovementSpeed(), SwimBase, OstrelChecks::Tolerance);

	// Predicted vertical input and its compression.
	const auto InputStep = [&](uint8 Flags) {
		Movement->UpdateFromCompressedFlags(Flags);
		Movement->Velocity = FVector::ZeroVector;
		const double From = PoolPlayer->GetActorLocation().Z;
		PhysicsStep(0.1f);
		return PoolPlayer->GetActorLocation().Z - From;
	};
	PlaceCentre(*PoolPlayer, Floating - 150.0);
	TestTrue(TEXT("Predicted dive input actually moves downward without looking down"), InputStep(UOstrelCharacterMovement::FLAG_Diving) < 0.0);
	TestTrue(TEXT("Predicted ascend input actually moves upward"), InputStep(UOstrelCharacterMovement::FLAG_SwimUp) > 0.0);
	// The ascent is still held from the InputStep just above, so this has something to release.
	PoolPlayer->StopJumping();
	TestFalse(TEXT("Releasing jump stops held swim ascent"), PoolPlayer->bSwimUpHeld);
	FNetworkPredictionData_Client_OstrelCharacter ClientData(*Movement);
	FSavedMove_OstrelCharacter Compressed;
	Compressed.bDiving = true;
	TestTrue(TEXT("Dive survives network move compression"), (Compressed.GetCompressedFlags() & UOstrelCharacterMovement::FLAG_Diving) != 0);
	Compressed.bDiving = false;
	Compressed.bSwimUp = true;
	TestTrue(TEXT("Ascend survives network move compression"), (Compressed.GetCompressedFlags() & UOstrelCharacterMovement::FLAG_SwimUp) != 0);
	Movement->UpdateFromCompressedFlags(UOstrelCharacterMovement::FLAG_Diving);
	const FSavedMovePtr DiveMove = ClientData.AllocateNewMove();
	// The move records the dive while it is held. The input is then cleared, so the dive seen
	// after PrepMoveFor can only have come from the saved move.
	DiveMove->SetMoveFor(PoolPlayer, MoveSeconds, FVector::ZeroVector, ClientData);
	Movement->UpdateFromCompressedFlags(0);
	DiveMove->PrepMoveFor(PoolPlayer);
	TestTrue(TEXT("Network correction replay restores held dive"), PoolPlayer->bIsDiving);
	const FSavedMovePtr Released = ClientData.AllocateNewMove();
	Released->Clear();
	// Merging the two would lose the moment of release, and the server would simulate the dive for
	// too long or not at all.
	TestFalse(TEXT("Dive and release moves cannot be merged"), DiveMove->CanCombineWith(Released, PoolPlayer, 0.1f));

	// A destination that loses the pool.
	for (UOstrelLevelTheme* Destination : {Maze, static_cast<UOstrelLevelTheme*>(nullptr)})
	{
		PoolState->CurrentTheme = Destination;
		// Everything is set back to a swimmer's state on each pass, with speeds of 1 that no real
		// update would leave. A value the update forgets to write therefore shows up below.
		PoolPlayer->bIsSwimming = true;
		PoolPlayer->bIsDiving = true;
		PoolPlayer->bSwimUpHeld = true;
		PoolPlayer->bInWaterLevel = true;
		PoolPlayer->bIsWading = false;
		PoolPlayer->WaterSurfaceHeight = static_cast<float>(PoolSurface);
		Movement->SetMovementMode(MOVE_Flying);
		Movement->MaxWalkSpeed = 1.0f;
		Movement->MaxFlySpeed = 1.0f;
		PoolPlayer->UpdateSwimmingState();
		TestFalse(TEXT("Dry or unresolved destination clears swimming"), PoolPlayer->bIsSwimming);
		// Wading was already false, so this checks that leaving deep water does not switch it on
		// along the way.
		TestFalse(TEXT("Dry or unresolved destination clears wading"), PoolPlayer->bIsWading);
		TestFalse(TEXT("Dry or unresolved destination clears water flag"), PoolPlayer->bInWaterLevel);
		TestFalse(TEXT("Dry or unresolved destination releases dive"), PoolPlayer->bIsDiving);
		TestFalse(TEXT("Dry or unresolved destination releases ascent"), PoolPlayer->bSwimUpHeld);
		TestEqual(TEXT("Dry destination clears old surface height"), PoolPlayer->WaterSurfaceHeight, 0.0f, OstrelChecks::Tolerance);
		TestEqual(TEXT("Airborne destination resumes falling"), static_cast<int32>(Movement->MovementMode), static_cast<int32>(MOVE_Falling));
		TestEqual(TEXT("Destination restores walking speed immediately"), Movement->MaxWalkSpeed, AuthoritySpeed(*PoolPlayer), OstrelChecks::Tolerance);
		TestEqual(TEXT("Destination restores default fly speed"), Movement->MaxFlySpeed, PoolPlayer->SwimSpeed, OstrelChecks::Tolerance);
	}

	// Disabled movement.
	PoolState->CurrentTheme = Pool;
	PoolPlayer->bIsSwimming = true;
	Movement->DisableMovement();
	Movement->UpdateFromCompressedFlags(UOstrelCharacterMovement::FLAG_Diving | UOstrelCharacterMovement::FLAG_SwimUp);
	TestFalse(TEXT("Compressed dive cannot unfreeze disabled player"), PoolPlayer->bIsDiving);
	TestFalse(TEXT("Compressed ascend cannot unfreeze disabled player"), PoolPlayer->bSwimUpHeld);
	// In the pool an active update would fill both to their maximum, so values that stay at 40
	// show that the updates were skipped.
	PoolPlayer->CurrentStamina = 40.0f;
	PoolPlayer->CurrentSanity = 40.0f;
	PoolPlayer->UpdateSwimmingState();
	PoolPlayer->UpdateStamina(1.0f);
	PoolPlayer->UpdateSanity(1.0f);
	TestEqual(TEXT("Water simulation cannot unfreeze disabled movement"), static_cast<int32>(Movement->MovementMode), static_cast<int32>(MOVE_None));
	TestEqual(TEXT("Disabled movement does not advance stamina"), PoolPlayer->CurrentStamina, 40.0f, OstrelChecks::Tolerance);
	TestEqual(TEXT("Disabled movement does not advance sanity"), PoolPlayer->CurrentSanity, 40.0f, OstrelChecks::Tolerance);
	World.Destroy();
	return true;
}
