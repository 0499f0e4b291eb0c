/*
 * Plays a player's death through the game mode, from HandlePlayerDeath to the posted death record
 * and on to the next life, against a fake account service. A test sets the service's replies
 * before the kill, then calls Pump so that requests go out and replies are handled. Outcomes are
 * read from the game mode's maps, the record files on disk, the captured log and the fake's
 * request log. New lives are placed through the PlacePlayerArrival hook, which the fixture fills
 * with a recorder and one test clears to run the generator's travel.
 */
#include "Ostrel_Grove/Framework/OstrelGameModePersistenceTestFixture.h"

#include "Core/Json/JsonSerializer.h"
#include "Engine/Movement/CharacterMovementComponent.h"
#include "Ostrel_Grove/Generation/OstrelLevelGenerator.h"
#include "Ostrel_Grove/Generation/OstrelLevelTheme.h"

#include <fstream>
#include <vector>

namespace
{
// A player whose profile gave it life 7; the generator's travel is replaced by a recorder.
class FGameModeDeathsTest : public FOstrelGameModePersistenceTest
{
protected:
	// The base SetUp runs first because World, GameMode and PC are used right after it. Life 7 and
	// save revision 12 differ from what a new life brings, so a change to 8 and a reset to 0 both
	// show.
	void SetUp() override
	{
		FOstrelGameModePersistenceTest::SetUp();
		ASSERT_NE(World->SpawnActor(AOstrelLevelGenerator::StaticClass()), nullptr);
		GameMode->Level0Theme = NewObject<UOstrelLevelTheme>(GetTransientPackage());
		GameMode->PlayerLifeIds.Add(PC, 7);
		GameMode->PlayerSaveRevisions.Add(PC, 12);
		// Whether a checkpoint was passed is kept as a bool, not the pointer, so nothing depends
		// on the checkpoint outliving the call. bArrivalSucceeds is read at call time, so a test
		// can still make the arrival fail after SetUp.
		GameMode->PlacePlayerArrival = [this](UOstrelLevelTheme* Theme, APawn* Placed, const FOstrelStanceCheckpoint* Checkpoint)
		{
			Arrivals.push_back({Theme, Placed, Checkpoint != nullptr});
			return bArrivalSucceeds;
		};
	}

	// The death record's body as posted.
	TSharedPtr<FJsonObject> LastDeathBody() const
	{
		// Gives null when no death was posted or the body is not JSON, so callers check IsValid
		// before reading fields.
		const FFakeHttpRequestRecord* Post = Fake->FindLastRequest(TEXT("POST"), URL(TEXT("death")));
		TSharedPtr<FJsonObject> Body;
		if (Post)
		{
			FJsonSerializer::Deserialize(TJsonReaderFactory<>::Create(Post->GetContentAsString()), Body);
		}
		return Body;
	}

	// Death is tracked by pawn, while life ids, save revisions and leases are keyed by the
	// controller.
	bool IsDead() const { return GameMode->DeadPlayerPawns.Contains(Pawn); }

	struct FArrival
	{
		UOstrelLevelTheme* Theme;
		APawn* Pawn;
		bool bFromCheckpoint;
	};
	std::vector<FArrival> Arrivals;
	bool bArrivalSucceeds = true;
};

TEST_F(FGameModeDeathsTest, APawnKilledTwiceWritesOneDeathRecordWithItsLife)
{
	// With no answer the death stays unresolved. A good reply would revive the pawn and delete the
	// record file before the checks below.
	Fake->SetRouteReply(TEXT("POST"), URL(TEXT("death")), FFakeHttpReply::NeverAnswer());
	// Walking is set first, so that MOVE_None afterwards can only come from the death.
	Pawn->GetCharacterMovement()->SetMovementMode(MOVE_Walking);
	GameMode->HandlePlayerDeath(Pawn);
	GameMode->HandlePlayerDeath(Pawn);
	Pump(0.1);

	EXPECT_TRUE(IsDead());
	EXPECT_TRUE(Pawn->GetCharacterMovement()->MovementMode == MOVE_None) << "a dead pawn is stopped";
	EXPECT_EQ(CountRecordFiles(), 1u);
	ASSERT_EQ(Posts(TEXT("death")), 1);
	const TSharedPtr<FJsonObject> Body = LastDeathBody();
	ASSERT_TRUE(Body.IsValid());
	EXPECT_EQ(Body->GetStringField(TEXT("account_id")).ToUtf8(), "acc-1");
	EXPECT_EQ(Body->GetNumberField(TEXT("life_id")), 7.0);
	const FString EventId = Body->GetStringField(TEXT("event_id"));
	FGuid Parsed;
	EXPECT_TRUE(FGuid::Parse(EventId, Parsed));
	// A successful parse does not prove the layout, as Unreal's parser takes several guid formats;
	// formatting the parsed value again and comparing does.
	EXPECT_EQ(EventId, Parsed.ToString(EGuidFormats::DigitsWithHyphens));
	// Compared as UTF-8 because Unreal's FString equality ignores case.
	EXPECT_EQ(EventId.ToUtf8(), EventId.ToUpper().ToUtf8()) << "uppercase 8-4-4-4-12";
	EXPECT_TRUE(std::filesystem::exists(RecordFile(EventId))) << "the event id names the record";
	EXPECT_EQ(Fake->FindLastRequest(TEXT("POST"), URL(TEXT("death")))->GetHeader(TEXT("X-Server-Key")), FString(ServerKey));
}

TEST_F(FGameModeDeathsTest, DeathsThatCannotBeRecordedAreIgnored)
{
	GameMode->PlayerLifeIds.Remove(PC);
	GameMode->HandlePlayerDeath(Pawn);
	EXPECT_FALSE(IsDead()) << "a pawn whose profile was never applied cannot die on record";

	// Nobody controls this pawn, so there is no controller to look a life up by.
	AOstrelPlayer* Unpossessed = Cast<AOstrelPlayer>(World->SpawnActor(AOstrelPlayer::StaticClass()));
	GameMode->HandlePlayerDeath(Unpossessed);
	GameMode->HandlePlayerDeath(nullptr);
	EXPECT_TRUE(GameMode->DeadPlayerPawns.IsEmpty());
	Pump(0.1);
	EXPECT_TRUE(Fake->GetRequestLog().IsEmpty());
	EXPECT_EQ(CountRecordFiles(), 0u);
}

TEST_F(FGameModeDeathsTest, LifeIdIsReadOnlyForALivingValidatedPlayer)
{
	int64 LifeId = 0;
	EXPECT_TRUE(GameMode->GetPlayerLifeId(PC, LifeId));
	EXPECT_EQ(LifeId, 7);
	EXPECT_FALSE(GameMode->GetPlayerLifeId(nullptr, LifeId));

	GameMode->PlayerLifeIds.Add(PC, -1);
	// Cleared so that the -1 below proves the call wrote the value even though it returned false.
	LifeId = 0;
	EXPECT_FALSE(GameMode->GetPlayerLifeId(PC, LifeId)) << "below 0 is no life";
	EXPECT_EQ(LifeId, -1) << "the stored value is still written out";

	GameMode->PlayerLifeIds.Add(PC, 7);
	// The life is a valid 7 again, so the refusal comes from the session flag alone.
	GameMode->AuthenticatedSessions.FindChecked(PC).bLoginDatabaseValidated = false;
	EXPECT_FALSE(GameMode->GetPlayerLifeId(PC, LifeId));
	GameMode->AuthenticatedSessions.FindChecked(PC).bLoginDatabaseValidated = true;

	FOstrelSessionLease Lease;
	// A lease validated 34.9 seconds ago still gives a life and one of 35.0 seconds does not,
	// which pins the limit to within a tenth of a second.
	Lease.LastValidatedAtSeconds = FPlatformTime::Seconds() - 34.9;
	GameMode->SessionLeases.Add(PC, Lease);
	EXPECT_TRUE(GameMode->GetPlayerLifeId(PC, LifeId));
	GameMode->SessionLeases.FindChecked(PC).LastValidatedAtSeconds = FPlatformTime::Seconds() - 35.0;
	EXPECT_FALSE(GameMode->GetPlayerLifeId(PC, LifeId)) << "a lapsed lease has no life, alive or not";
	// Taken out so that the lapsed lease cannot be what fails the last check.
	GameMode->SessionLeases.Remove(PC);

	Fake->SetRouteReply(TEXT("POST"), URL(TEXT("death")), FFakeHttpReply::NeverAnswer());
	GameMode->HandlePlayerDeath(Pawn);
	EXPECT_FALSE(GameMode->GetPlayerLifeId(PC, LifeId)) << "no life while the death is unresolved";
}

TEST_F(FGameModeDeathsTest, AcknowledgedDeathStartsTheNextLifeInTheFirstLevel)
{
	// Low values, so that matching the maximums later proves a refill.
	Pawn->CurrentStamina = 3.0f;
	Pawn->CurrentSanity = 4.0f;
	Fake->AddReply(TEXT("POST"), URL(TEXT("death")), FFakeHttpReply::Respond(200, TEXT("{\"life_id\":8}")));
	GameMode->HandlePlayerDeath(Pawn);
	Pump(0.1);

	EXPECT_FALSE(IsDead());
	EXPECT_EQ(GameMode->PlayerLifeIds.FindRef(PC), 8);
	EXPECT_EQ(GameMode->PlayerSaveRevisions.FindRef(PC), 0) << "a new life counts its saves from 0";
	int64 LifeId = 0;
	EXPECT_TRUE(GameMode->GetPlayerLifeId(PC, LifeId));
	EXPECT_EQ(LifeId, 8);
	ASSERT_EQ(Arrivals.size(), 1u);
	EXPECT_EQ(Arrivals[0].Theme, GameMode->Level0Theme.Get());
	EXPECT_EQ(Arrivals[0].Pawn, Pawn);
	EXPECT_FALSE(Arrivals[0].bFromCheckpoint) << "a fresh arrival, not a saved position";
	EXPECT_EQ(Pawn->CurrentStamina, Pawn->MaxStamina);
	EXPECT_EQ(Pawn->CurrentSanity, Pawn->MaxSanity);
	EXPECT_EQ(CountRecordFiles(), 0u);
}

TEST_F(FGameModeDeathsTest, DeathWithoutAValidNewLifeIsRetriedAndTheDeadStayDead)
{
	// Status 200 alone does not acknowledge a death: zero, a fraction, a missing field and an
	// unreadable body are all refused. The added replies are used up one per post, and the route
	// reply set after them answers the fifth.
	for (const TCHAR* Reply : {TEXT("{\"life_id\":0}"), TEXT("{\"life_id\":2.5}"), TEXT("{}"), TEXT("not json")})
	{
		Fake->AddReply(TEXT("POST"), URL(TEXT("death")), FFakeHttpReply::Respond(200, Reply));
	}
	Fake->SetRouteReply(TEXT("POST"), URL(TEXT("death")), FFakeHttpReply::Respond(200, TEXT("{\"life_id\":9}")));
	GameMode->HandlePlayerDeath(Pawn);
	Pump(0.1);
	// The first Pump sends post 1, and each 2.05 seconds is enough for one retry. The pass for
	// attempt 4 checks four posts, then its Pump sends the fifth, which brings life 9.
	for (int32 Attempt = 1; Attempt <= 4; ++Attempt)
	{
		EXPECT_TRUE(IsDead()) << Attempt;
		EXPECT_EQ(Posts(TEXT("death")), Attempt);
		EXPECT_EQ(CountRecordFiles(), 1u);
		Pump(2.05);
	}
	EXPECT_FALSE(IsDead());
	EXPECT_EQ(GameMode->PlayerLifeIds.FindRef(PC), 9);
}

TEST_F(FGameModeDeathsTest, ConflictEndsTheConnectionAndTheDeadStayDead)
{
	// The capture has to exist before the kill to catch what it logs.
	const FLogCapture Log;
	// The body holds a usable life id, so only the status can keep it from being applied.
	Fake->AddReply(TEXT("POST"), URL(TEXT("death")), FFakeHttpReply::Respond(409, TEXT("{\"life_id\":8}")));
	GameMode->HandlePlayerDeath(Pawn);
	Pump(0.1);
	EXPECT_TRUE(Log.Contains(TEXT("Your progress was reset. Reconnect to begin a new life.")));
	EXPECT_TRUE(IsDead());
	EXPECT_EQ(GameMode->PlayerLifeIds.FindRef(PC), 7) << "a 409 is never a new life";
	EXPECT_EQ(CountRecordFiles(), 0u) << "the service has settled the death";
	EXPECT_TRUE(Arrivals.empty());
}

TEST_F(FGameModeDeathsTest, NewLifeWithoutASafeArrivalSendsThePlayerBackAndSavesNothingOfIt)
{
	// The pawn's level is on record, so a living player's logout would save where it stands: beside the death.
	AOstrelLevelGenerator* Generator = GameMode->GetLevelGenerator();
	ASSERT_NE(Generator, nullptr);
	Generator->bWorldSeedReady = true;
	Generator->WritePlayerThemeState(Pawn, GameMode->Level0Theme, Pawn->GetActorLocation());
	bArrivalSucceeds = false;
	const FLogCapture Log;
	Fake->AddReply(TEXT("POST"), URL(TEXT("death")), FFakeHttpReply::Respond(200, TEXT("{\"life_id\":8}")));
	GameMode->HandlePlayerDeath(Pawn);
	Pump(0.1);
	EXPECT_TRUE(Log.Contains(TEXT("Acknowledged death has no safe standing respawn; reconnect required."), ELogVerbosity::Error));
	EXPECT_TRUE(Log.Contains(TEXT("Ostrel connection ended: A safe new-life arrival could not be prepared. Please reconnect."),
		ELogVerbosity::Warning));
	EXPECT_FALSE(GameMode->PlayerLifeIds.Contains(PC)) << "the new life was never placed";
	// By now the controller has no life entry, so logout has no life to save under. The Pump after
	// it would let a wrongly queued save reach the request log.
	GameMode->Logout(PC);
	Pump(0.1);
	EXPECT_EQ(Posts(TEXT("save")), 0) << "no save of the new life at the old position";
}

// Counterpart of the failed arrival: the same recorded level, but the arrival succeeds, so the
// life entry stays and logout posts a save. The recorder saves nothing itself, so the one post is
// the logout's.
TEST_F(FGameModeDeathsTest, ANewLifeThatArrivedIsSavedWhenThePlayerLeaves)
{
	AOstrelLevelGenerator* Generator = GameMode->GetLevelGenerator();
	ASSERT_NE(Generator, nullptr);
	Generator->bWorldSeedReady = true;
	Generator->WritePlayerThemeState(Pawn, GameMode->Level0Theme, Pawn->GetActorLocation());
	Fake->AddReply(TEXT("POST"), URL(TEXT("death")), FFakeHttpReply::Respond(200, TEXT("{\"life_id\":8}")));
	Fake->SetRouteReply(TEXT("POST"), URL(TEXT("save")), FFakeHttpReply::NeverAnswer());
	GameMode->HandlePlayerDeath(Pawn);
	Pump(0.1);
	ASSERT_EQ(Arrivals.size(), 1u);
	EXPECT_EQ(GameMode->PlayerLifeIds.FindRef(PC), 8);
	GameMode->Logout(PC);
	Pump(0.1);
	EXPECT_EQ(Posts(TEXT("save")), 1);
}

TEST_F(FGameModeDeathsTest, ThroughTheRealTravelANewLifeIsPlacedAndSavedAwayFromTheDeath)
{
	// The generator's own travel, into a level of collision floors.
	GameMode->PlacePlayerArrival = nullptr;
	AOstrelLevelGenerator* Generator = GameMode->GetLevelGenerator();
	ASSERT_NE(Generator, nullptr);
	UOstrelLevelTheme* Level0 = GameMode->Level0Theme;
	Level0->LevelId = EOstrelLevelId::Level0;
	Generator->CurrentTheme = Level0;
	Generator->ApplyTheme();
	Generator->SeedWorld(4242);
	Generator->bWorldSeedReady = true;
	// The service confirms the arrival's save, so the new life's save is not left waiting behind it.
	Fake->SetRouteReply(TEXT("POST"), URL(TEXT("save")), FFakeHttpReply::Respond(200, TEXT("{\"success\":true}")));
	// Puts the pawn in the level through the same travel, so the death happens at a real arrival
	// point.
	ASSERT_TRUE(Generator->TravelPlayerToTheme(Level0, Pawn, TOptional<FVector>(), 0.0f, 0));
	Pump(0.1);
	const FVector DeathSpot = Pawn->GetActorLocation();
	// The first arrival may have saved already, so the new life's save is counted from here.
	const int32 SavesBefore = Posts(TEXT("save"));

	Fake->AddReply(TEXT("POST"), URL(TEXT("death")), FFakeHttpReply::Respond(200, TEXT("{\"life_id\":8}")));
	GameMode->HandlePlayerDeath(Pawn);
	Pump(0.1);
	EXPECT_EQ(GameMode->PlayerLifeIds.FindRef(PC), 8);
	const FVector NewLife = Pawn->GetActorLocation();
	// Only horizontal distance counts here; height is checked against the layer's floor next.
	EXPECT_GT(FVector2D(NewLife.X - DeathSpot.X, NewLife.Y - DeathSpot.Y).Size(), 2.0 * Level0->RoomSize) << "not beside the death";
	EXPECT_NEAR(NewLife.Z, Generator->GetLayerFloorZ(0) + 98.0, 1e-3);
	EXPECT_TRUE(Pawn->GetCharacterMovement()->MovementMode == MOVE_Walking) << "the new life walks";
	// The arrival records the new life's level, saved where it now stands.
	ASSERT_EQ(Posts(TEXT("save")), SavesBefore + 1);
	const FFakeHttpRequestRecord* Save = Fake->FindLastRequest(TEXT("POST"), URL(TEXT("save")));
	ASSERT_NE(Save, nullptr);
	TSharedPtr<FJsonObject> Body;
	ASSERT_TRUE(FJsonSerializer::Deserialize(TJsonReaderFactory<>::Create(Save->GetContentAsString()), Body) && Body.IsValid());
	const TSharedPtr<FJsonObject>* Checkpoint = nullptr;
	ASSERT_TRUE(Body->TryGetObjectField(TEXT("checkpoint"), Checkpoint));
	EXPECT_DOUBLE_EQ((*Checkpoint)->GetNumberField(TEXT("x")), NewLife.X);
	EXPECT_DOUBLE_EQ((*Checkpoint)->GetNumberField(TEXT("y")), NewLife.Y);
	// The new life id must be in force before the arrival's save is built, or the save would carry
	// 7.
	EXPECT_EQ(Body->GetNumberField(TEXT("life_id")), 8.0);
}

TEST_F(FGameModeDeathsTest, DeathThatCannotBeStoredBlocksAndEndsTheConnection)
{
	// A plain file at this path keeps the folder from being created, so storing the record fails.
	// The temporary stream closes at the end of the statement, before the kill.
	std::ofstream(Temp.Native() / "ServerPersistence") << "a file where the folder should be";
	const FLogCapture Log;
	GameMode->HandlePlayerDeath(Pawn);
	EXPECT_TRUE(IsDead()) << "the pawn stays dead";
	EXPECT_TRUE(GameMode->bPersistenceBlocked);
	// Checked before any Pump: the failure is reported within HandlePlayerDeath itself.
	EXPECT_TRUE(Log.Contains(TEXT("Server storage is unavailable. Your death is pending recovery.")));
	Pump(0.1);
	// A death is posted only once its record is stored, so a failed write sends nothing.
	EXPECT_TRUE(Fake->GetRequestLog().IsEmpty());
}
} // namespace
