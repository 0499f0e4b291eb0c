// The chase controller's questions about runners and the safe start zone.

#include "Ostrel_Grove/Generation/OstrelLevelTheme.h"
#include "Ostrel_Grove/Player/OstrelPlayerTestFixture.h"
#include "Ostrel_Grove/Stalkers/OstrelChaseController.h"

namespace
{
class OstrelChaseControllerTest : public FOstrelPlayerTest
{
public:
	void SetUp() override
	{
		FOstrelPlayerTest::SetUp();
		Theme = NewObject<UOstrelLevelTheme>(GetTransientPackage());
		Theme->bHordeChase = true;
		Theme->RoomSize = 400.0f;
		// With Start at Y 1000, three tiles of 400 put the end of the safe zone at Y 2200. The
		// fields are set directly and InitializeChase is not called, so a test can change one
		// condition at a time.
		Theme->HallwaySafeZoneTiles = 3;
		Chase = World->SpawnActor<AOstrelChaseController>(AOstrelChaseController::StaticClass());
		ASSERT_NE(Chase, nullptr);
		Chase->Theme = Theme;
		Chase->Start = FVector(0.0, 1000.0, 0.0);
	}

	UOstrelLevelTheme* Theme = nullptr;
	AOstrelChaseController* Chase = nullptr;
};

TEST_F(OstrelChaseControllerTest, TheControllerReplicatesToEveryone)
{
	EXPECT_TRUE(Chase->GetIsReplicated());
	EXPECT_EQ(Chase->LayerIndex, -1) << "no layer until a hallway sets it up";
}

TEST_F(OstrelChaseControllerTest, TheSafeZoneEndsAtItsLastTileAndWithItsGrace)
{
	// The end is exclusive: 1000 + 3 * 400 = 2200, so 2199 is still inside and 2200 is already
	// out.
	EXPECT_TRUE(Chase->IsInSafeZone(FVector(0.0, 2199.0, 0.0)));
	EXPECT_FALSE(Chase->IsInSafeZone(FVector(0.0, 2200.0, 0.0))) << "three tiles of 400 past the start line";
	EXPECT_TRUE(Chase->IsInSafeZone(FVector(0.0, -5000.0, 0.0))) << "behind the start line too";
	Theme->HallwaySafeZoneTiles = 0;
	EXPECT_FALSE(Chase->IsInSafeZone(FVector(0.0, 1000.0, 0.0))) << "a hallway without a safe zone";
	Theme->HallwaySafeZoneTiles = 3;
	// The zone is back to three tiles here, so the expired grace alone makes the start line
	// unsafe.
	Chase->bSafeExpired = true;
	EXPECT_FALSE(Chase->IsInSafeZone(FVector(0.0, 1000.0, 0.0)));
	Chase->Theme = nullptr;
	// Clearing the flag again leaves the missing theme as the only reason for the refusal.
	Chase->bSafeExpired = false;
	EXPECT_FALSE(Chase->IsInSafeZone(FVector(0.0, 1000.0, 0.0)));
}

TEST_F(OstrelChaseControllerTest, NoGeneratorOrPawnOrThemeStateMeansNoRunner)
{
	// InitializeChase has not run, so the started flag and the layer are set by hand; neither may
	// be what turns the pawn away below.
	Chase->bStarted = true;
	Chase->LayerIndex = 0;
	EXPECT_FALSE(Chase->IsActiveChaseParticipant(Pawn)) << "without its generator";
	Chase->Generator = Generator;
	EXPECT_FALSE(Chase->IsActiveChaseParticipant(nullptr));
	EXPECT_FALSE(Chase->IsActiveChaseParticipant(Pawn)) << "a pawn the generator has no level for";
	Generator->UpdatePlayerThemeState(Pawn, Theme, Pawn->GetActorLocation());
	// The layer is copied from the state the generator has just made, so the match holds whichever
	// layer it picked.
	Chase->LayerIndex = Generator->FindPlayerThemeState(Pawn)->LayerIndex;
	EXPECT_TRUE(Chase->IsActiveChaseParticipant(Pawn));
}
} // namespace

namespace
{
TEST_F(OstrelChaseControllerTest, AChaseIsSetUpOnceAndAnAbandonedHallwayHasNoSideDoors)
{
	AOstrelChaseController* Fresh = World->SpawnActor<AOstrelChaseController>(AOstrelChaseController::StaticClass());
	ASSERT_NE(Fresh, nullptr);
	// The value tells whether the door in that row is open: three rows have doors, but only 4 and
	// 13 are unlocked, hence the counts 3 and 2 below.
	const TMap<int32, bool> Doors = {{4, true}, {9, false}, {13, true}};
	// A refused call must leave the controller untouched, because the same actor is set up
	// successfully right after.
	Fresh->InitializeChase(nullptr, Theme, 2, FVector::ZeroVector, 40, 1, 0.0f, true, 7, Doors);
	EXPECT_FALSE(Fresh->IsChaseInitialized()) << "no chase without its generator";
	Fresh->InitializeChase(Generator, Theme, 2, FVector(0.0, 50.0, 0.0), 40, 3, 12.0f, true, 7, Doors);
	ASSERT_TRUE(Fresh->IsChaseInitialized());
	EXPECT_EQ(Fresh->LayerIndex, 2);
	EXPECT_EQ(Fresh->LengthTiles, 40);
	EXPECT_EQ(Fresh->WidthTiles, 3);
	EXPECT_TRUE(Fresh->bShortcut);
	EXPECT_EQ(Fresh->DoorGridYs.Num(), 3);
	EXPECT_EQ(Fresh->UnlockedGridYs.Num(), 2);
	EXPECT_FALSE(Fresh->bSafeExpired) << "three tiles of safe zone";
	// Each argument differs from the accepted call, so a second setup that got through would show
	// as layer 5.
	Fresh->InitializeChase(Generator, Theme, 5, FVector::ZeroVector, 10, 1, 0.0f, false, 0, {});
	EXPECT_EQ(Fresh->LayerIndex, 2) << "only once";

	Theme->bAbandonedHallway = true;
	Theme->HallwaySafeZoneTiles = 0;
	AOstrelChaseController* Abandoned = World->SpawnActor<AOstrelChaseController>(AOstrelChaseController::StaticClass());
	// The doors and the shortcut flag are the same as for the first controller; the theme's
	// abandoned flag is what drops them.
	Abandoned->InitializeChase(Generator, Theme, 2, FVector::ZeroVector, 40, 1, 0.0f, true, 7, Doors);
	EXPECT_FALSE(Abandoned->bShortcut);
	EXPECT_TRUE(Abandoned->DoorGridYs.IsEmpty());
	EXPECT_TRUE(Abandoned->bSafeExpired) << "no safe zone, no grace";
}
} // namespace
