/*
 * Drives one stalker through its public methods and fields, then reads back its state, target,
 * timers and pending movement. A case usually places pawns and layers first, writes whatever
 * fields stand for the past, and then makes a single call such as Tick, SetState or
 * MoveTowardLocation. SetState ties the parts together: perception, voices, ticks and teleports
 * show their effect in CurrentState, and the walking speed follows from it. The fixture puts the
 * stalker at (1000, 0) on layer 0 with navigation off, so distances can be worked out by hand.
 * Since a repeated state is ignored, many cases first move the entity to a different state from
 * the one they expect.
 */
#include "Engine/AI/AIController.h"
#include "Engine/AI/AIPerceptionComponent.h"
#include "Engine/AI/AISenseConfig.h"
#include "Engine/Components/AudioComponent.h"
#include "Engine/Components/CapsuleComponent.h"
#include "Ostrel_Grove/Stalkers/OstrelStalkerTestFixture.h"

TEST_F(OstrelStalkerTest, TheConstructorSetsUpPerceptionAudioAndMovement)
{
	ASSERT_NE(Stalker->SightConfig, nullptr);
	ASSERT_NE(Stalker->HearingConfig, nullptr);
	EXPECT_FLOAT_EQ(Stalker->SightConfig->SightRadius, 2000.0f);
	EXPECT_FLOAT_EQ(Stalker->SightConfig->LoseSightRadius, 2500.0f);
	EXPECT_FLOAT_EQ(Stalker->SightConfig->PeripheralVisionAngleDegrees, 60.0f);
	EXPECT_FLOAT_EQ(Stalker->HearingConfig->HearingRange, 1500.0f);
	EXPECT_EQ(Stalker->AIPerceptionComponent->GetDominantSense().Get(), UAISense_Sight::StaticClass());
	EXPECT_FLOAT_EQ(Stalker->WanderAudioComponent->AttenuationOverrides.FalloffDistance, 2000.0f);
	EXPECT_FLOAT_EQ(Stalker->StalkerAudioComponent->AttenuationOverrides.FalloffDistance, 3000.0f);
	// Ignoring the pawn channel keeps the capsule from blocking, or being blocked by, players and
	// other pawns.
	EXPECT_EQ(Stalker->GetCapsuleComponent()->GetCollisionResponseToChannel(ECC_Pawn), ECR_Ignore);
	EXPECT_TRUE(Stalker->IsReplicatingMovement());
	// Spawned entities get an AI controller of their own.
	EXPECT_NE(Cast<AAIController>(Stalker->GetController()), nullptr);
	EXPECT_EQ(Stalker->CurrentState, EStalkerState::Roaming);
	EXPECT_FLOAT_EQ(Stalker->GetCharacterMovement()->MaxWalkSpeed, 150.0f);
}

TEST_F(OstrelStalkerTest, OnlyPawnsOnTheEntitysLayerAreTargets)
{
	struct FCase
	{
		bool bWithGenerator;
		int32 EntityLayer;
		int32 PawnLayer;
		bool bExpected;
	};
	// Without a generator only the layer index -1 accepts a pawn; with one, the two indices have
	// to be equal. The first and third rows differ in the generator alone and give opposite
	// answers.
	const FCase Cases[] = {
		{false, -1, 0, true},
		{false, 0, 0, false},
		{true, -1, 0, false},
		{true, 0, 0, true},
		{true, 1, 0, false},
		{true, 2, 2, true},
	};
	for (const FCase& Case : Cases)
	{
		// The pawn stays registered with the fixture's generator even in the rows where the
		// stalker has none, so what changes there is the stalker's own reference.
		PutOnLayer(Pawn, Case.PawnLayer);
		Stalker->EntityLayerIndex = Case.EntityLayer;
		Stalker->SetLevelGenerator(Case.bWithGenerator ? Generator : nullptr);
		EXPECT_EQ(Stalker->IsTargetOnEntityLayer(Pawn), Case.bExpected)
			<< Case.bWithGenerator << " " << Case.EntityLayer << " " << Case.PawnLayer;
	}
	Stalker->SetLevelGenerator(Generator);
	Stalker->EntityLayerIndex = 0;
	EXPECT_FALSE(Stalker->IsTargetOnEntityLayer(nullptr));
	// A pawn the generator has no level for is on no layer.
	AOstrelPlayer* Stranger = SpawnPlayer(FVector(500.0, 0.0, 98.0));
	EXPECT_FALSE(Stalker->IsTargetOnEntityLayer(Stranger));
}

TEST_F(OstrelStalkerTest, TargetChoosersKeepToTheLayerAndBreakTiesByListOrder)
{
	// Equally far from the entity at (1000, 0): the fixture's pawn at the origin and one at (2000, 0).
	AOstrelPlayer* Twin = AddPlayer(FVector(2000.0, 0.0, 98.0), 0);
	// Only 100 units from the entity while the other two are 1000 away, so a chooser that skipped
	// the layer check would pick this one.
	AOstrelPlayer* Elsewhere = AddPlayer(FVector(1100.0, 0.0, 98.0), 1);
	EXPECT_EQ(Stalker->FindNearestTarget(), Pawn);
	// Between the two pawns on the right layer the result is left open here; what counts is that
	// the closer one on layer 1 is not chosen.
	EXPECT_NE(Stalker->FindIsolatedTarget(), Elsewhere);
	Stalker->EntityType = EStalkerEntityType::Smiler;
	EXPECT_NE(Stalker->FindSmilerTarget(), Elsewhere);
	// The entity stays on layer 0, so with both pawns moved off it no candidate remains and the
	// choosers have to return null.
	PutOnLayer(Pawn, 1);
	PutOnLayer(Twin, 1);
	EXPECT_EQ(Stalker->FindNearestTarget(), nullptr);
	EXPECT_EQ(Stalker->FindIsolatedTarget(), nullptr);
	EXPECT_EQ(Stalker->FindSmilerTarget(), nullptr);
}

TEST_F(OstrelStalkerTest, TheIsolatedChooserLooksOnly200MetresAwayUnlessOnePlayerIsLeft)
{
	// The entity stands at X 1000, so this pawn is 29000 units or 290 m away, well beyond the 200
	// m limit.
	Pawn->SetActorLocation(FVector(30000.0, 0.0, 98.0));
	EXPECT_EQ(Stalker->FindIsolatedTarget(), Pawn) << "a lone player is taken by nearness whatever the distance";
	// A second player ends the exception for a lone one. It is 310 m away and the first 290 m, so
	// neither qualifies.
	AOstrelPlayer* Second = AddPlayer(FVector(-30000.0, 0.0, 98.0), 0);
	EXPECT_EQ(Stalker->FindIsolatedTarget(), nullptr);
	// Close together two players are scored by nearness and isolation; the one apart from the group wins.
	Pawn->SetActorLocation(FVector(1500.0, 0.0, 98.0));
	Second->SetActorLocation(FVector(1600.0, 0.0, 98.0));
	AOstrelPlayer* Loner = AddPlayer(FVector(1000.0, 9000.0, 98.0), 0);
	// The weight moves the score between its two parts. At 1 isolation decides: the loner is about
	// 9000 units from the others, who are 100 apart. At 0 nearness decides: the pawn at 500 units
	// beats the second at 600 and the loner at 9000.
	Stalker->IsolatedTargetWeight = 1.0f;
	EXPECT_EQ(Stalker->FindIsolatedTarget(), Loner);
	Stalker->IsolatedTargetWeight = 0.0f;
	EXPECT_EQ(Stalker->FindIsolatedTarget(), Pawn);
}

TEST_F(OstrelStalkerTest, TheSmilerSearchesWithinItsClampedRange)
{
	Stalker->EntityType = EStalkerEntityType::Smiler;
	struct FCase
	{
		float MaxDistance;
		double PlayerDistance;
		bool bFound;
	};
	// The pairs close in on both ends of the clamp. A setting of 5000 finds a player at 3900 but
	// not at 4100, and a setting of 500 still finds one at 900 but not at 1100.
	const FCase Cases[] = {{5000.0f, 3900.0, true}, {5000.0f, 4100.0, false}, {500.0f, 900.0, true}, {500.0f, 1100.0, false}};
	for (const FCase& Case : Cases)
	{
		Stalker->WeepingAngelMaxDistance = Case.MaxDistance;
		// Z matches the entity's spawn height of 96, so the full distance equals the X offset.
		Pawn->SetActorLocation(FVector(1000.0 + Case.PlayerDistance, 0.0, 96.0));
		EXPECT_EQ(Stalker->FindSmilerTarget() == Pawn, Case.bFound) << Case.MaxDistance << " " << Case.PlayerDistance;
	}
}

TEST_F(OstrelStalkerTest, VoicesAttractByAccumulatedAttraction)
{
	struct FCase
	{
		EStalkerEntityType Type;
		float Gap;
		bool bAttractedFirst;
		bool bAttractedSecond;
	};
	// The fade takes 0.25 off during the half-second gap and 0.5 off during the full second, which
	// is enough for the second voice to fail. A Partygoer turns at the first voice.
	const FCase Cases[] = {
		{EStalkerEntityType::Default, 0.5f, false, true},
		{EStalkerEntityType::Default, 1.0f, false, false},
		{EStalkerEntityType::Partygoer, 0.5f, true, true},
	};
	AOstrelPlayer* Speaker = AddPlayer(FVector(3000.0, 0.0, 98.0), 0);
	for (const FCase& Case : Cases)
	{
		Stalker->EntityType = Case.Type;
		Stalker->VoiceAttraction = 0.0f;
		Stalker->SetState(EStalkerState::Roaming);
		// Starting with another target makes a switch to the speaker visible, and the reset above
		// keeps attraction from leaking between cases.
		Stalker->TargetPlayer = Pawn;
		Stalker->OnVoiceDetected(Speaker, 0.7f);
		EXPECT_EQ(Stalker->TargetPlayer.Get() == Speaker, Case.bAttractedFirst) << static_cast<int32>(Case.Type);
		if (Case.bAttractedFirst)
		{
			// The entity has already turned to the speaker, so a second voice could show nothing
			// new and the row's last value is not read.
			continue;
		}
		// The server's tick lets the attraction fade by half a unit per second.
		Stalker->Tick(Case.Gap);
		Stalker->OnVoiceDetected(Speaker, 0.7f);
		EXPECT_EQ(Stalker->TargetPlayer.Get() == Speaker, Case.bAttractedSecond) << Case.Gap;
		EXPECT_EQ(Stalker->CurrentState == EStalkerState::Chasing, Case.bAttractedSecond);
	}
	// A chasing or searching entity is not redirected, and a voice from another layer counts for nothing.
	for (const EStalkerState State : {EStalkerState::Chasing, EStalkerState::Searching})
	{
		// The table ends with a Partygoer, which turns at the first voice, so the type has to be
		// put back before these checks.
		Stalker->EntityType = EStalkerEntityType::Default;
		Stalker->TargetPlayer = Pawn;
		Stalker->SetState(State);
		// Attraction starts far above what a single voice brings, so the state is what holds the
		// entity to its old target.
		Stalker->VoiceAttraction = 2.0f;
		Stalker->OnVoiceDetected(Speaker, 0.7f);
		EXPECT_EQ(Stalker->TargetPlayer.Get(), Pawn);
	}
	PutOnLayer(Speaker, 1);
	Stalker->VoiceAttraction = 0.0f;
	Stalker->OnVoiceDetected(Speaker, 0.7f);
	// The value stays at exactly zero: a voice on another layer adds nothing at all, rather than
	// too little to matter.
	EXPECT_FLOAT_EQ(Stalker->VoiceAttraction, 0.0f);
}

TEST_F(OstrelStalkerTest, AStimulusOfAPlayerOnTheLayerStartsTheChase)
{
	Stalker->SetState(EStalkerState::Roaming);
	FAIStimulus Heard;
	Heard.Type = UAISense_Hearing::StaticClass();
	// Differs from the pawn's own position, so the check below can tell that the remembered place
	// comes from the stimulus.
	Heard.StimulusLocation = FVector(10.0, 20.0, 30.0);
	Heard.bSuccessfullySensed = true;
	// A noise the entity hears reaches it through its perception's event.
	Stalker->AIPerceptionComponent->OnTargetPerceptionUpdated.Broadcast(Pawn, Heard);
	EXPECT_EQ(Stalker->CurrentState, EStalkerState::Chasing);
	EXPECT_EQ(Stalker->TargetPlayer.Get(), Pawn);
	EXPECT_EQ(Stalker->LastKnownTargetLocation, FVector(10.0, 20.0, 30.0));

	// Lost stimuli, pawns of other layers and pawns without a player state change nothing.
	Stalker->SetState(EStalkerState::Roaming);
	Heard.bSuccessfullySensed = false;
	Stalker->AIPerceptionComponent->OnTargetPerceptionUpdated.Broadcast(Pawn, Heard);
	// The flag goes back to true so that the next two broadcasts can be turned down only for the
	// pawn's missing player state and for its layer.
	Heard.bSuccessfullySensed = true;
	// This pawn is on the entity's layer and nearby; having no player state is what rules it out.
	AOstrelPlayer* Unowned = AddPlayer(FVector(1200.0, 0.0, 98.0), 0);
	Stalker->AIPerceptionComponent->OnTargetPerceptionUpdated.Broadcast(Unowned, Heard);
	PutOnLayer(Pawn, 1);
	Stalker->AIPerceptionComponent->OnTargetPerceptionUpdated.Broadcast(Pawn, Heard);
	// One check covers the three broadcasts, because nothing in between would bring the entity
	// back from a chase.
	EXPECT_EQ(Stalker->CurrentState, EStalkerState::Roaming);
}

TEST_F(OstrelStalkerTest, EachStateSetsItsSpeedAndTheSameStateChangesNothing)
{
	struct FCase
	{
		EStalkerState State;
		float Speed;
	};
	// Roaming comes last because the entity starts out roaming. Placed first, the call would be
	// ignored and the speed would merely be the one left by the constructor.
	const FCase Cases[] = {{EStalkerState::Idle, 0.0f}, {EStalkerState::Chasing, 400.0f}, {EStalkerState::Searching, 225.0f},
		{EStalkerState::Flanking, 440.0f}, {EStalkerState::Ambushing, 320.0f}, {EStalkerState::Roaming, 150.0f}};
	for (const FCase& Case : Cases)
	{
		Stalker->SetState(Case.State);
		EXPECT_EQ(Stalker->CurrentState, Case.State);
		EXPECT_FLOAT_EQ(Stalker->GetCharacterMovement()->MaxWalkSpeed, Case.Speed) << static_cast<int32>(Case.State);
	}
	Stalker->EntityType = EStalkerEntityType::Smiler;
	Stalker->SetState(EStalkerState::Chasing);
	EXPECT_FLOAT_EQ(Stalker->SmilerTeleportTimer, 20.0f);
	// An odd value marks the timer: if entering the same state ran the entry code again, it would
	// return to 20.
	Stalker->SmilerTeleportTimer = 3.0f;
	Stalker->SetState(EStalkerState::Chasing);
	EXPECT_FLOAT_EQ(Stalker->SmilerTeleportTimer, 3.0f);
}

TEST_F(OstrelStalkerTest, TheFirstFlankUsesTheSideRolledBefore)
{
	// The target at the origin faces +X and stands still: the flank point lies to its right side (−Y) first.
	Stalker->TargetPlayer = Pawn;
	// With no velocity there is no movement to lead, so the flank point depends only on the
	// target's place, facing and side.
	Stalker->SmoothedTargetVelocity = FVector::ZeroVector;
	Stalker->SetState(EStalkerState::Flanking);
	EXPECT_NEAR(Stalker->FlankTarget.X, 300.0, 1.0);
	EXPECT_NEAR(Stalker->FlankTarget.Y, -800.0, 1.0);
	// Entering the state has already rolled the side for the next flank, so this value predicts
	// the second flank and does not describe the first. A roll of 1 gives Y -800 again, a roll of
	// -1 gives 800.
	const int32 Rolled = Stalker->FlankSide;
	// Leaving the state is necessary, since setting Flanking twice in a row would not compute a
	// new point.
	Stalker->SetState(EStalkerState::Chasing);
	Stalker->SetState(EStalkerState::Flanking);
	EXPECT_NEAR(Stalker->FlankTarget.Y, -800.0 * Rolled, 1.0);
}

TEST_F(OstrelStalkerTest, ProximityIntensityFallsFromMinToMaxDistance)
{
	Stalker->TargetPlayer = nullptr;
	EXPECT_FLOAT_EQ(Stalker->GetProximityIntensity(), 0.0f) << "no target";
	Stalker->TargetPlayer = Pawn;
	struct FCase
	{
		double Distance;
		float Expected;
	};
	// Intensity falls in a straight line from 1 at 200 units to 0 at 2000 and is held at those
	// values outside. At 1100 it is (2000 - 1100) / 1800 = 0.5.
	for (const FCase& Case : {FCase{200.0, 1.0f}, FCase{100.0, 1.0f}, FCase{1100.0, 0.5f}, FCase{2000.0, 0.0f}, FCase{2500.0, 0.0f}})
	{
		Pawn->SetActorLocation(Stalker->GetActorLocation() + FVector(Case.Distance, 0.0, 0.0));
		EXPECT_NEAR(Stalker->GetProximityIntensity(), Case.Expected, 1e-4) << Case.Distance;
	}
}

TEST_F(OstrelStalkerTest, AStepArrivesWithinFiftyCentimetres)
{
	const FVector Location = Stalker->GetActorLocation();
	// Clears input left from before, so the pending vector shows only what the calls below add.
	Stalker->ConsumeMovementInputVector();
	// The limit is inclusive: at exactly 50 units no input is added, while at 51 a nearly full
	// unit of input along X follows.
	Stalker->MoveTowardLocation(Location + FVector(50.0, 0.0, 0.0), 0.016f);
	EXPECT_TRUE(Stalker->GetPendingMovementInputVector().IsZero());
	Stalker->MoveTowardLocation(Location + FVector(51.0, 0.0, 0.0), 0.016f);
	EXPECT_GT(Stalker->GetPendingMovementInputVector().X, 0.9);
}

TEST_F(OstrelStalkerTest, StuckChecksCountProgressAndTheThirdTeleportsNearTheTarget)
{
	Stalker->TargetPlayer = Pawn;
	const FVector Goal = Stalker->GetActorLocation() + FVector(5000.0, 0.0, 0.0);
	struct FCase
	{
		double Progress;
		int32 CountBefore;
		int32 CountAfter;
	};
	// Progress of 40 units since the last check clears the count, while 39 adds one to it. The
	// last row leaves the count at 2, which the teleport check after the loop relies on.
	for (const FCase& Case : {FCase{40.0, 1, 0}, FCase{39.0, 0, 1}, FCase{0.0, 1, 2}})
	{
		Stalker->StuckCount = Case.CountBefore;
		Stalker->StuckCheckLocation = Stalker->GetActorLocation() - FVector(Case.Progress, 0.0, 0.0);
		// A hundredth of a second short of the two-second interval, so the 0.01 step below
		// triggers exactly one check.
		Stalker->StuckCheckTimer = 1.99f;
		Stalker->MoveTowardLocation(Goal, 0.01f);
		EXPECT_EQ(Stalker->StuckCount, Case.CountAfter) << Case.Progress;
		EXPECT_EQ(Stalker->StuckCheckTimer, 0.0f);
		// A check restarts the timer and measures the next interval from the present place,
		// whether or not the progress was enough.
		EXPECT_EQ(Stalker->StuckCheckLocation, Stalker->GetActorLocation());
	}
	Stalker->SetState(EStalkerState::Chasing);
	// The entity has not moved since the loop's last check, so this one raises the count from 2 to
	// 3, which teleports it and clears the count.
	Stalker->StuckCheckTimer = 1.99f;
	Stalker->MoveTowardLocation(Goal, 0.01f);
	EXPECT_EQ(Stalker->CurrentState, EStalkerState::Roaming);
	EXPECT_EQ(Stalker->StuckCount, 0);
	EXPECT_GE(FVector::Dist2D(Stalker->GetActorLocation(), Pawn->GetActorLocation()), 4.0 * Stalker->GetEntityRoomSize() - 1.0);
}

TEST_F(OstrelStalkerTest, TeleportsLandFourRoomsOrMoreFromTheTargetOnTheLayerFloor)
{
	Stalker->TargetPlayer = Pawn;
	const double Room = Stalker->GetEntityRoomSize();
	// The setting can ask for more than four rooms but not for fewer: with 2 the landing is still
	// at least four rooms away.
	for (const int32 MinRooms : {5, 2})
	{
		Stalker->TeleportMinDistance = MinRooms;
		// The teleport ends in Roaming, so the chase is restored on each pass to make that change
		// visible.
		Stalker->SetState(EStalkerState::Chasing);
		Stalker->TeleportToNearPlayer();
		const FVector Location = Stalker->GetActorLocation();
		EXPECT_GE(FVector::Dist2D(Location, Pawn->GetActorLocation()), 4.0 * Room - 1.0) << MinRooms;
		EXPECT_NEAR(Location.Z, Generator->GetLayerFloorZ(0) + 90.0, 1.0);
		EXPECT_EQ(Stalker->CurrentState, EStalkerState::Roaming);
	}
	// No target on the layer, or no generator: the entity stays where it is.
	const FVector Before = Stalker->GetActorLocation();
	// The target is still set; the teleport itself looks at the layer before it moves anything.
	PutOnLayer(Pawn, 1);
	Stalker->TeleportToNearPlayer();
	EXPECT_EQ(Stalker->GetActorLocation(), Before);
}

TEST_F(OstrelStalkerTest, RoamDestinationsAreWholeRoomsAwayAndNeverHere)
{
	const FVector Location = Stalker->GetActorLocation();
	const double Room = Stalker->GetEntityRoomSize();
	for (int32 Draw = 0; Draw < 300; ++Draw)
	{
		// Asking for a destination does not move the entity, so the location read once before the
		// loop stays the reference for the 300 draws.
		const FVector Offset = Stalker->GetRoamDestination() - Location;
		EXPECT_FALSE(Offset.IsNearlyZero());
		EXPECT_NEAR(FMath::Fmod(FMath::Abs(Offset.X), Room), 0.0, 1e-3);
		EXPECT_LE(FMath::Abs(Offset.X), 7.0 * Room + 1e-3);
		EXPECT_EQ(Offset.Z, 0.0);
	}
	// Without a generator there is no room grid to follow, and the destination lies 20 to 50 m
	// away in the plane instead.
	Stalker->SetLevelGenerator(nullptr);
	for (int32 Draw = 0; Draw < 100; ++Draw)
	{
		const double Distance = FVector::Dist2D(Stalker->GetRoamDestination(), Location);
		EXPECT_GE(Distance, 2000.0 - 1e-3);
		EXPECT_LE(Distance, 5000.0 + 1e-3);
	}
}

TEST_F(OstrelStalkerTest, ATargetThatLeavesTheLayerIsDroppedOnTheNextTick)
{
	Stalker->TargetPlayer = Pawn;
	Stalker->SetState(EStalkerState::Chasing);
	PutOnLayer(Pawn, 1);
	Stalker->Tick(0.016f);
	EXPECT_EQ(Stalker->TargetPlayer.Get(), nullptr);
	EXPECT_EQ(Stalker->CurrentState, EStalkerState::Roaming);
}

TEST_F(OstrelStalkerTest, ChasingOutOfSightTurnsToSearchingAndASearchTimesOutToRoaming)
{
	Stalker->TargetPlayer = Pawn;
	Stalker->SetState(EStalkerState::Chasing);
	// 2500 units from the entity, which is too far to keep in sight; the 800 used further down is
	// near enough.
	Pawn->SetActorLocation(FVector(1000.0, 2500.0, 98.0));
	Stalker->Tick(0.016f);
	EXPECT_EQ(Stalker->CurrentState, EStalkerState::Searching);
	// Back in sight: the search ends in a chase.
	Pawn->SetActorLocation(FVector(1000.0, 800.0, 98.0));
	Stalker->Tick(0.016f);
	EXPECT_EQ(Stalker->CurrentState, EStalkerState::Chasing);
	// Standing at the last known place with a far destination, the search ends after its duration.
	Stalker->SetState(EStalkerState::Searching);
	Pawn->SetActorLocation(FVector(1000.0, 2500.0, 98.0));
	// These fields are written after SetState, so nothing that entering the state may set can
	// replace them. The destination is 1500 units off, which keeps the entity from arriving during
	// the long ticks.
	Stalker->LastKnownTargetLocation = Stalker->GetActorLocation();
	Stalker->Destination = Stalker->GetActorLocation() + FVector(0.0, -1500.0, 0.0);
	Stalker->bHasDestination = true;
	// Seven seconds are still within the search, and the further 1.5 bring it to 8.5, past its
	// duration.
	Stalker->Tick(7.0f);
	EXPECT_EQ(Stalker->CurrentState, EStalkerState::Searching);
	Stalker->LastKnownTargetLocation = Stalker->GetActorLocation();
	Stalker->Tick(1.5f);
	EXPECT_EQ(Stalker->CurrentState, EStalkerState::Roaming);
	// The search's destination is dropped with it, so roaming does not walk on to the old place.
	EXPECT_FALSE(Stalker->bHasDestination);
}

TEST_F(OstrelStalkerTest, SeeingAPlayerInFrontStartsTheChase)
{
	// A pawn without a player state is ignored by perception, so without this the test could not
	// reach its last checks.
	ASSERT_NE(Pawn->GetPlayerState(), nullptr);
	Stalker->TargetPlayer = nullptr;
	// Idle has a walking speed of zero, so the entity stays where it is.
	Stalker->SetState(EStalkerState::Idle);
	// Facing away, the player stays unseen.
	Tick();
	EXPECT_EQ(Stalker->CurrentState, EStalkerState::Idle);
	// The entity at X 1000 first faces +X with the player behind it at the origin. A yaw of 180
	// turns it to face the player, 1000 units away and inside the sight radius of 2000.
	Stalker->SetActorRotation(FRotator(0.0, 180.0, 0.0));
	Tick();
	EXPECT_EQ(Stalker->CurrentState, EStalkerState::Chasing);
	EXPECT_EQ(Stalker->TargetPlayer.Get(), Pawn);
}
