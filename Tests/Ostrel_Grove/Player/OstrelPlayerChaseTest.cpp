// The hallway chase as the survivor lives it: who must sprint, and the safe start zone sparing sanity.

#include "Ostrel_Grove/Generation/OstrelLevelTheme.h"
#include "Ostrel_Grove/Player/OstrelPlayerTestFixture.h"
#include "Ostrel_Grove/Stalkers/OstrelChaseController.h"

namespace
{
// Places the survivor in a hallway theme with a chase controller on its layer, then changes one
// condition at a time to see when sprinting is forced and when sanity drains. SetUp commits the
// placement before looking up the layer, then links controller, theme and layer to each other. The
// tests call the pawn's stamina and sanity updates directly with a full second, so rates can be
// read as amounts.
class OstrelPlayerChaseTest : public FOstrelPlayerTest
{
public:
	void SetUp() override
	{
		FOstrelPlayerTest::SetUp();
		Theme = NewObject<UOstrelLevelTheme>(GetTransientPackage());
		Theme->LevelName = FText::FromString(TEXT("Run"));
		Theme->bHordeChase = true;
		Theme->bLinearHallway = true;
		Theme->RoomSize = 400.0f;
		Theme->HallwaySafeZoneTiles = 2;
		Theme->BaseSanityDrainRate = 0.0f;
		Generator->CurrentTheme = Theme;
		Generator->UpdatePlayerThemeState(Pawn, Theme, Pawn->GetActorLocation());
		FLevelLayerInfo* Layer = Generator->FindLayerInfo(Theme);
		ASSERT_NE(Layer, nullptr);
		Chase = World->SpawnActor<AOstrelChaseController>(AOstrelChaseController::StaticClass());
		ASSERT_NE(Chase, nullptr);
		Chase->Generator = Generator;
		Chase->Theme = Theme;
		Chase->LayerIndex = Layer->LayerIndex;
		// The safe zone is measured from here: two tiles of 400 past Y = -100 end at Y = 700.
		Chase->Start = FVector(0.0, -100.0, 0.0);
		Layer->ChaseController = Chase;
	}

	UOstrelLevelTheme* Theme = nullptr;
	AOstrelChaseController* Chase = nullptr;
};

TEST_F(OstrelPlayerChaseTest, OnlyAnActiveRunnerIsForcedToSprint)
{
	EXPECT_FALSE(Pawn->IsChaseSprintForced()) << "the horde has not started";
	Chase->bStarted = true;
	ASSERT_TRUE(Pawn->IsChaseSprintForced());

	// A forced runner never tires and outruns any sprint cap.
	Pawn->bIsExhausted = true;
	Pawn->CurrentStamina = 0.0f;
	// Empty stamina, exhaustion and a running speed would normally rule out a sprint, so the
	// results below come from the chase.
	Pawn->GetCharacterMovement()->Velocity = FVector(400.0, 0.0, 0.0);
	Pawn->UpdateStamina(1.0f);
	EXPECT_TRUE(Pawn->bIsSprinting);
	EXPECT_FALSE(Pawn->bIsExhausted);
	EXPECT_FLOAT_EQ(Pawn->CurrentStamina, Pawn->MaxStamina);
	EXPECT_FLOAT_EQ(Pawn->GetCharacterMovement()->MaxWalkSpeed, Pawn->SprintSpeed);

	Chase->Finishers.Add(Pawn);
	EXPECT_FALSE(Pawn->IsChaseSprintForced()) << "a finisher walks again";
	Chase->Finishers.Empty();
	Chase->bComplete = true;
	EXPECT_FALSE(Pawn->IsChaseSprintForced()) << "the run is over";
	Chase->bComplete = false;
	// The controller stays linked to the layer; the differing index alone is enough to release the
	// runner.
	Chase->LayerIndex += 1;
	EXPECT_FALSE(Pawn->IsChaseSprintForced()) << "a chase of another layer";
	Chase->LayerIndex -= 1;
	Theme->bHordeChase = false;
	EXPECT_FALSE(Pawn->IsChaseSprintForced()) << "no horde, no chase";

	// Without a generator there is no chase to ask.
	Theme->bHordeChase = true;
	Pawn->LevelGenerator = nullptr;
	EXPECT_FALSE(Pawn->IsChaseSprintForced());
}

TEST_F(OstrelPlayerChaseTest, TheSafeStartZoneStopsTheDrainButNotTheRecovery)
{
	// A hallway without a horde drains sanity; its safe zone is the first two tiles past the start line (Y < 700).
	Theme->bHordeChase = false;
	Theme->BaseSanityDrainRate = 10.0f;
	Theme->SanityRecoveryMultiplier = 1.0f;
	Pawn->SanityRegenRate = 2.0f;
	Pawn->CurrentSanity = 50.0f;
	Pawn->SetActorLocation(FVector(0.0, 600.0, 98.0));
	ASSERT_TRUE(Generator->IsPawnInHallwaySafeZone(Pawn));
	Pawn->UpdateSanity(1.0f);
	// One second of recovery at 2 lifts 50 to 52; the drain of 10 is left out.
	EXPECT_FLOAT_EQ(Pawn->CurrentSanity, 52.0f) << "recovery only";

	// The zone's end is exclusive, so exactly 700 is outside. Recovery and drain now both apply:
	// 52 + 2 - 10 = 44.
	Pawn->SetActorLocation(FVector(0.0, 700.0, 98.0));
	EXPECT_FALSE(Generator->IsPawnInHallwaySafeZone(Pawn));
	Pawn->UpdateSanity(1.0f);
	EXPECT_FLOAT_EQ(Pawn->CurrentSanity, 44.0f);

	Pawn->SetActorLocation(FVector(0.0, 0.0, 98.0));
	// Y = 0 lies inside the zone, so the expired grace is what brings the drain back: 44 + 2 - 10
	// = 36.
	Chase->bSafeExpired = true;
	EXPECT_FALSE(Generator->IsPawnInHallwaySafeZone(Pawn)) << "the grace is over";
	Pawn->UpdateSanity(1.0f);
	EXPECT_FLOAT_EQ(Pawn->CurrentSanity, 36.0f);
}
} // namespace
