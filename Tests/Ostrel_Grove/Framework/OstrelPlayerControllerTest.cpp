// The player controller's ownership log, its final snapshot when a player leaves, its return to the main menu, and
// the navigation bounds volume.

#include "Core/Logging.h"
#include "Core/Paths.h"
#include "CoreUObject/GarbageCollection.h"
#include "CoreUObject/UObjectGlobals.h"
#include "Engine/Components/BoxComponent.h"
#include "Engine/Movement/CharacterMovementComponent.h"
#include "Engine/GameFramework/GameInstance.h"
#include "Engine/GameFramework/LocalPlayer.h"
#include "Engine/World/World.h"
#include "Http/FakeHttpTransport.h"
#include "Http/HttpModule.h"
#include "Ostrel_Grove/Framework/OstrelGameInstance.h"
#include "Ostrel_Grove/Framework/OstrelGameMode.h"
#include "Ostrel_Grove/Generation/OstrelLevelGenerator.h"
#include "Ostrel_Grove/Generation/OstrelLevelTheme.h"
#include "Ostrel_Grove/Framework/OstrelNavigationBounds.h"
#include "Ostrel_Grove/Player/OstrelPlayer.h"
#include "Ostrel_Grove/Framework/OstrelPlayerController.h"
#include "Ostrel_Grove/Framework/OstrelPlayerState.h"
#include "Ostrel_Grove/Framework/OstrelPlayerNetFixture.h"
#include "Runtime/Core/PlatformTestSupport.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

namespace
{
// A standalone world ready for play, with one Ostrel controller and one Ostrel pawn.
class OstrelPlayerControllerTest : public ::testing::Test
{
protected:
	// Prepares the world for spawning but does not begin play. No net mode is set, so the log
	// lines below report netmode=0, the value of NM_Standalone.
	void SetUp() override
	{
		World = UWorld::CreateWorld(EWorldType::Game, false);
		ASSERT_NE(World, nullptr);
		World->InitializeActorsForPlay(FURL());
		Controller = Cast<AOstrelPlayerController>(World->SpawnActor(AOstrelPlayerController::StaticClass()));
		Pawn = Cast<AOstrelPlayer>(World->SpawnActor(AOstrelPlayer::StaticClass()));
		ASSERT_NE(Controller, nullptr);
		ASSERT_NE(Pawn, nullptr);
	}

	// The objects are only marked when the world is destroyed; the collection frees them before
	// the next test starts. The kick tests also call this between their cases.
	void TearDown() override
	{
		World->DestroyWorld(false);
		CollectGarbage();
	}

	// The ownership lines written while the capture existed, without their common prefix.
	static std::vector<std::string> OwnershipLines(const FLogCapture& Capture)
	{
		const FString Prefix(TEXT("Controller ownership: "));
		std::vector<std::string> Lines;
		for (const FCapturedLogLine& Line : Capture.GetLines())
		{
			// Lines from other code are skipped. A matching line loses its prefix, so "Controller
			// ownership: event=Possessed netmode=0" becomes "event=Possessed netmode=0". Category
			// and verbosity are checked here, on behalf of the callers.
			if (Line.Message.StartsWith(Prefix))
			{
				EXPECT_EQ(Line.Category, FName(TEXT("LogTemp")));
				EXPECT_EQ(Line.Verbosity, ELogVerbosity::Log);
				Lines.push_back(Line.Message.RightChop(Prefix.Len()).ToUtf8());
			}
		}
		return Lines;
	}

	UWorld* World = nullptr;
	AOstrelPlayerController* Controller = nullptr;
	AOstrelPlayer* Pawn = nullptr;
};

TEST_F(OstrelPlayerControllerTest, EachOwnershipChangeIsLoggedBeforeAndAfter)
{
	// The scopes below build on each other: the controller gets its player, then a pawn, then a
	// repeated pawn notification, and finally loses the pawn. Each scope has a fresh capture, so
	// that it compares only the lines of its own step.
	ULocalPlayer* Local = NewObject<ULocalPlayer>(GetTransientPackage());
	{
		FLogCapture Capture;
		// The controller counts as local even before it has a player, so of all the fields only
		// the three about the player change between the two lines.
		Controller->SetPlayer(Local);
		EXPECT_EQ(OwnershipLines(Capture),
			(std::vector<std::string>{
				"event=BeforeSetPlayer netmode=0 local=1 player=0 localPlayer=0 localPlayerMatches=0 pawn=0 pawnMatches=0 viewMatches=0 input=0 cameraManager=1",
				"event=AfterSetPlayer netmode=0 local=1 player=1 localPlayer=1 localPlayerMatches=1 pawn=0 pawnMatches=0 viewMatches=0 input=0 cameraManager=1",
			}));
	}
	{
		FLogCapture Capture;
		// Possession logs a single line, after the fact. The view target must have moved to the
		// pawn by then, as viewMatches=1 shows.
		Controller->Possess(Pawn);
		EXPECT_EQ(OwnershipLines(Capture),
			(std::vector<std::string>{
				"event=Possessed netmode=0 local=1 player=1 localPlayer=1 localPlayerMatches=1 pawn=1 pawnMatches=1 viewMatches=1 input=0 cameraManager=1",
			}));
	}
	{
		FLogCapture Capture;
		// The pawn has not changed since the possession, so both lines carry the same state. The
		// pair is logged even when replication brings nothing new.
		Controller->OnRep_Pawn();
		EXPECT_EQ(OwnershipLines(Capture),
			(std::vector<std::string>{
				"event=BeforePawnReplication netmode=0 local=1 player=1 localPlayer=1 localPlayerMatches=1 pawn=1 pawnMatches=1 viewMatches=1 input=0 cameraManager=1",
				"event=AfterPawnReplication netmode=0 local=1 player=1 localPlayer=1 localPlayerMatches=1 pawn=1 pawnMatches=1 viewMatches=1 input=0 cameraManager=1",
			}));
	}
	{
		FLogCapture Capture;
		// The line before must be written while the pawn is still attached. Afterwards pawn,
		// pawnMatches and viewMatches all drop to 0, while the player stays.
		Controller->UnPossess();
		EXPECT_EQ(OwnershipLines(Capture),
			(std::vector<std::string>{
				"event=BeforeUnpossess netmode=0 local=1 player=1 localPlayer=1 localPlayerMatches=1 pawn=1 pawnMatches=1 viewMatches=1 input=0 cameraManager=1",
				"event=AfterUnpossess netmode=0 local=1 player=1 localPlayer=1 localPlayerMatches=1 pawn=0 pawnMatches=0 viewMatches=0 input=0 cameraManager=1",
			}));
	}
}

TEST_F(OstrelPlayerControllerTest, AClientsConsoleCommandForTheServerDoesNothing)
{
	Controller->Possess(Pawn);
	const FVector Before = Pawn->GetActorLocation();
	FLogCapture Capture;
	// Calls the body that runs on the server, without a network in between. The command would move
	// the pawn far away if it were run, so an unchanged location shows that it was not; its text
	// must not reach the log either.
	Controller->ServerExecRPC_Implementation(TEXT("Teleport 0 0 90000"));
	EXPECT_EQ(Capture.Count(TEXT("Teleport")), 0);
	EXPECT_EQ(Controller->GetPawn(), Pawn);
	EXPECT_EQ(Pawn->GetActorLocation(), Before);
}

// A kick reaches a client whose local pawn is still arriving: the pawn must freeze and the arrival must end.
class OstrelPlayerControllerKickTest : public OstrelPlayerControllerTest
{
protected:
	// Builds an arrival in progress from both sides: the pawn has a pending commit, and the
	// generator holds an unconfirmed arrival with a deadline for that same pawn.
	void SetUp() override
	{
		OstrelPlayerControllerTest::SetUp();
		GameInstance = NewObject<UOstrelGameInstance>(GetTransientPackage());
		World->SetGameInstance(GameInstance);
		Controller->Possess(Pawn);
		Pawn->GetCharacterMovement()->SetMovementMode(MOVE_Walking);
		// A speed other than zero, so that the check for a stopped pawn cannot pass by accident.
		Pawn->GetCharacterMovement()->Velocity = FVector(0.0, 250.0, -40.0);
		Pawn->bHasPendingArrivalCommit = true;

		Generator = Cast<AOstrelLevelGenerator>(World->SpawnActor(AOstrelLevelGenerator::StaticClass()));
		ASSERT_NE(Generator, nullptr);
		// A generator without authority stands for the client's copy. Together with
		// CachedPlayerPawn this is what allows a kick to reject its arrival.
		Generator->SetRole(ROLE_SimulatedProxy);
		Generator->CachedPlayerPawn = Pawn;
		Generator->bClientArrivalUnconfirmed = true;
		Generator->ClientArrivalDeadline = 1030.0;
		Pawn->LevelGenerator = Generator;
	}

	UOstrelGameInstance* GameInstance = nullptr;
	AOstrelLevelGenerator* Generator = nullptr;
};

TEST_F(OstrelPlayerControllerKickTest, AKickFreezesTheLocalPawnAndRejectsItsArrival)
{
	// The pawn walks, but its pending arrival already keeps the gate closed.
	ASSERT_EQ(Pawn->GetCharacterMovement()->MovementMode, MOVE_Walking);
	ASSERT_FALSE(Pawn->CanAcceptGameplayInput());
	// One call has to pass the reason to the game instance, freeze the pawn and end the arrival.
	// The same text is stored twice, as a connection failure and as the reason for the return to
	// the menu.
	Controller->ClientReturnToMainMenuWithTextReason_Implementation(FText::FromString(TEXT("Your session was revoked. Please sign in again.")));

	EXPECT_EQ(GameInstance->LastConnectionFailure, FString(TEXT("Your session was revoked. Please sign in again.")));
	EXPECT_EQ(GameInstance->ReturnToMainMenuReason.ToString(), FString(TEXT("Your session was revoked. Please sign in again.")));
	const UCharacterMovementComponent* Movement = Pawn->GetCharacterMovement();
	EXPECT_EQ(Movement->Velocity, FVector::ZeroVector);
	// Stopping the velocity alone would not hold the pawn; without gravity and with no movement
	// mode, nothing sets it moving again.
	EXPECT_EQ(Movement->GravityScale, 0.0f);
	EXPECT_EQ(Movement->MovementMode, MOVE_None);
	// The pending arrival that kept the gate closed is cleared as well, so the freeze itself must
	// now keep input out.
	EXPECT_FALSE(Pawn->CanAcceptGameplayInput());
	EXPECT_FALSE(Pawn->bHasPendingArrivalCommit);
	// A rejected arrival is settled: it is no longer unconfirmed, leaves no dirty level behind and
	// has no deadline still running.
	EXPECT_TRUE(Generator->bClientArrivalRejected);
	EXPECT_FALSE(Generator->bClientArrivalUnconfirmed);
	EXPECT_FALSE(Generator->IsLocalLevelDirty());
	EXPECT_EQ(Generator->ClientArrivalDeadline, 0.0);
}

// Only the client's own generator, tracking this very pawn, has an arrival to reject; the pawn freezes regardless.
TEST_F(OstrelPlayerControllerKickTest, OnlyTheClientGeneratorOfThisPawnRejectsItsArrival)
{
	struct FCase
	{
		const char* Name;
		bool bGeneratorHasAuthority;
		bool bGeneratorTracksPawn;
		bool bRejected;
	};
	// Rejection needs both conditions at once, a generator without authority and one that tracks
	// this pawn. The second and third rows each break one of them.
	const FCase Cases[] = {
		{"client generator of this pawn", false, true, true},
		{"server's own generator", true, true, false},
		{"generator tracking another pawn", false, false, false},
	};
	for (const FCase& Case : Cases)
	{
		// A kick changes the pawn, the generator and the game instance for good, so each case
		// starts from a rebuilt world. The old one is torn down first, because SetUp overwrites
		// the pointers to it.
		TearDown();
		SetUp();
		Generator->SetRole(Case.bGeneratorHasAuthority ? ROLE_Authority : ROLE_SimulatedProxy);
		if (!Case.bGeneratorTracksPawn)
		{
			// A second live pawn and not null, so the generator does track somebody and must
			// compare the two.
			Generator->CachedPlayerPawn = Cast<AOstrelPlayer>(World->SpawnActor(AOstrelPlayer::StaticClass()));
		}
		Controller->ClientReturnToMainMenuWithTextReason_Implementation(FText::FromString(TEXT("Kicked.")));
		EXPECT_EQ(Generator->bClientArrivalRejected, Case.bRejected) << Case.Name;
		// A generator that does not reject must keep its arrival exactly as it was, still waiting
		// for confirmation.
		EXPECT_EQ(Generator->bClientArrivalUnconfirmed, !Case.bRejected) << Case.Name;
		// These two hold in all three cases, because clearing and freezing the pawn does not
		// depend on the generator's answer.
		EXPECT_FALSE(Pawn->bHasPendingArrivalCommit) << Case.Name;
		EXPECT_EQ(Pawn->GetCharacterMovement()->MovementMode, MOVE_None) << Case.Name;
	}
}

// The server ends a client's connection with a reason; the client's game instance keeps it for the front end.
class OstrelPlayerControllerNetTest : public FOstrelPlayerNetFixture
{
protected:
	void SetUp() override
	{
		GameInstance = NewObject<UOstrelGameInstance>(GetTransientPackage());
		// Handed over before the base set-up runs, so that the client side can be built with this
		// instance. The tests then read the outcome from GameInstance.
		ClientGameInstance = GameInstance;
		FOstrelPlayerNetFixture::SetUp();
	}

	UOstrelGameInstance* GameInstance = nullptr;
};

TEST_F(OstrelPlayerControllerNetTest, TheClientKeepsTheReasonTheServerGave)
{
	const FString Reason(TEXT("Server storage is unavailable. Progress cannot safely continue."));
	// Called on the server's controller, so the text has to cross the connection before the client
	// can store it. That takes several steps, hence the wait.
	ServerController->ClientReturnToMainMenuWithTextReason(FText::FromString(Reason));
	ASSERT_TRUE(RunUntil([this] { return !GameInstance->LastConnectionFailure.IsEmpty(); }));
	EXPECT_EQ(GameInstance->LastConnectionFailure, Reason);
	// The client must also drop its connection after reading the reason; the server's list of
	// clients empties only once that has happened.
	EXPECT_TRUE(RunUntil([this] { return ServerDriver->ClientConnections.IsEmpty(); })) << "the client leaves the server";
}

TEST_F(OstrelPlayerControllerNetTest, AKickWithoutAReasonLeavesTheGenericOne)
{
	// An empty text must not be stored as it is: an empty LastConnectionFailure is how these tests
	// recognise that nothing has ended yet.
	ServerController->ClientReturnToMainMenuWithTextReason(FText());
	ASSERT_TRUE(RunUntil([this] { return !GameInstance->LastConnectionFailure.IsEmpty(); }));
	EXPECT_EQ(GameInstance->LastConnectionFailure, FString(TEXT("The server ended the connection. Please try again.")));
}

// The server stops (or the connection is lost) without sending the player back: the menu still learns why, and the
// account service is checked again rather than shown as it was before the game.
TEST_F(OstrelPlayerControllerNetTest, AConnectionEndedWithoutTheServersWordKeepsItsReasonAndChecksTheServiceAgain)
{
	const TSharedRef<FFakeHttpTransport> Fake = MakeShared<FFakeHttpTransport>();
	FHttpModule::Get().SetTransport(Fake.ToSharedPtr());
	// The health request stays unanswered, so it can still be seen in flight at the end of the
	// test.
	Fake->SetDefaultReply(FFakeHttpReply::NeverAnswer());
	GameInstance->LoginApiBaseURL = TEXT("https://accounts.test/ostrel");
	FString Error;
	ASSERT_NE(GameInstance->CreateLocalPlayer(0, Error, false), nullptr) << Error.ToUtf8();
	const FString HealthURL = TEXT("https://accounts.test/ostrel/health");

	// Ends the connection from the server's driver without the call used in the tests above, so
	// the reason has to come from the closing of the connection.
	ServerDriver->Shutdown();
	ASSERT_TRUE(RunUntil([this] { return !GameInstance->LastConnectionFailure.IsEmpty(); })) << "waited for the client to see the end";
	EXPECT_EQ(GameInstance->LastConnectionFailure, FString(TEXT("The server is shutting down.")));
	// Exactly one check. A second would mean that more than one step of the return to the menu
	// asks the service.
	EXPECT_EQ(Fake->CountRequests(TEXT("GET"), HealthURL), 1);
	EXPECT_TRUE(GameInstance->bLoginServiceStatusRequestInFlight);
	// The HTTP module outlives this test and must not keep using its transport in the next one.
	FHttpModule::Get().SetTransport(nullptr);
}

// A server game mode with one admitted, living player whose save body can be built: leaving takes a snapshot only
// while the player has a life and is not dead.
class OstrelPlayerControllerLeavingTest : public ::testing::Test
{
protected:
	void SetUp() override
	{
		// The quotes keep a temporary path with spaces in one piece. The override comes before the
		// world and game mode exist, so that their files go to the temporary folder.
		CommandLine = std::make_unique<PlatformTest::FScopedCommandLine>(FString(TEXT("-SavedDir=\"")) + Temp.Path() + TEXT("\""));
		World = UWorld::CreateWorld(EWorldType::Game, false);
		ASSERT_NE(World, nullptr);
		GameMode = Cast<AOstrelGameMode>(UGameInstance::SpawnGameMode(AOstrelGameMode::StaticClass(), World));
		ASSERT_NE(GameMode, nullptr);
		// The world needs its game mode before actors are initialised and controllers are spawned,
		// because the game mode supplies the class of their player state.
		World->AuthorityGameMode = GameMode;
		// An http address is never sent the server key, so the snapshot stays in the outbox and nothing leaves the process.
		GameMode->LoginDatabaseURL = TEXT("http://127.0.0.1:9");
		World->InitializeActorsForPlay(FURL());

		Theme = NewObject<UOstrelLevelTheme>(GetTransientPackage(),
			MakeUniqueObjectName(GetTransientPackage(), UOstrelLevelTheme::StaticClass(), FName(TEXT("LeavingTheme"))));
		Theme->LevelId = EOstrelLevelId::Level0;
		Generator = Cast<AOstrelLevelGenerator>(World->SpawnActor(AOstrelLevelGenerator::StaticClass()));
		ASSERT_NE(Generator, nullptr);
		// This fixture never begins play, so the seed is set by hand and marked as ready.
		Generator->WorldSeed = 42;
		Generator->bWorldSeedReady = true;
	}

	// The command line is restored last, so that anything saved while the world goes down still
	// lands in the temporary folder.
	void TearDown() override
	{
		World->DestroyWorld(false);
		CollectGarbage();
		CommandLine.reset();
	}

	// A controller with a validated session, a pawn the generator knows, and (when asked) a life.
	AOstrelPlayerController* AdmitPlayer(bool bWithLife)
	{
		AOstrelPlayerController* PC = Cast<AOstrelPlayerController>(World->SpawnActor(AOstrelPlayerController::StaticClass()));
		AOstrelPlayer* Pawn = Cast<AOstrelPlayer>(World->SpawnActor(AOstrelPlayer::StaticClass()));
		EXPECT_TRUE(PC && Pawn);
		// The expectation above only reports a failure, and a function that returns a value cannot
		// use ASSERT. Callers therefore get null and must check it.
		if (!PC || !Pawn)
		{
			return nullptr;
		}
		PC->Possess(Pawn);
		FOstrelAuthenticatedPlayerSession Session;
		Session.PlayerAddress = TEXT("127.0.0.1");
		Session.AccountId = TEXT("acc-1");
		Session.DisplayName = TEXT("Wanderer");
		Session.bLoginDatabaseValidated = true;
		// The session is entered directly, without login or lease, because these tests are only
		// about what happens on leaving.
		GameMode->AuthenticatedSessions.Add(PC, Session);
		// Starts at 0, so one snapshot brings the revision to 1 and no snapshot leaves it at 0.
		GameMode->PlayerSaveRevisions.Add(PC, 0);
		if (bWithLife)
		{
			GameMode->PlayerLifeIds.Add(PC, 3);
		}
		// Ties the pawn to the Level0 theme in the generator's own list, as the player's place in
		// the level.
		FPlayerThemeState ThemeState;
		ThemeState.PlayerPawn = Pawn;
		ThemeState.CurrentTheme = Theme;
		Generator->PlayerThemeStates.Add(ThemeState);
		return PC;
	}

	// FindRef also gives 0 for a player without an entry, so a 0 means "no snapshot" only because
	// AdmitPlayer has added the entry.
	int64 RevisionOf(AOstrelPlayerController* PC) const { return GameMode->PlayerSaveRevisions.FindRef(PC); }

	// The text of every outbox record on disk.
	std::vector<std::string> OutboxRecords() const
	{
		std::vector<std::string> Records;
		std::error_code Error;
		for (const auto& Entry : std::filesystem::recursive_directory_iterator(Temp.Native(), Error))
		{
			// The search goes through the whole temporary folder and picks files by the name of
			// the folder directly above them, so it does not depend on where in the tree the
			// outbox lies. If nothing has been written, the result is empty.
			if (Entry.is_regular_file() && Entry.path().parent_path().filename() == "ServerPersistence")
			{
				std::ifstream Stream(Entry.path(), std::ios::binary);
				Records.emplace_back(std::istreambuf_iterator<char>(Stream), std::istreambuf_iterator<char>());
			}
		}
		return Records;
	}

	PlatformTest::FScopedTempDir Temp;
	std::unique_ptr<PlatformTest::FScopedCommandLine> CommandLine;
	UWorld* World = nullptr;
	AOstrelGameMode* GameMode = nullptr;
	AOstrelLevelGenerator* Generator = nullptr;
	UOstrelLevelTheme* Theme = nullptr;
};

TEST_F(OstrelPlayerControllerLeavingTest, ALivingPlayerLeavesWithASnapshotOfItsLastKnownLevel)
{
	AOstrelPlayerController* PC = AdmitPlayer(true);
	ASSERT_NE(PC, nullptr);
	AOstrelPlayerState* State = PC->GetPlayerState<AOstrelPlayerState>();
	ASSERT_NE(State, nullptr);
	// Differs on purpose from the Level0 theme that the generator holds for this pawn, so the
	// record shows which of the two the snapshot uses.
	State->SetLastKnownLevelId(TEXT("Poolrooms"));
	// Fetched before the player leaves, because the controller has lost its pawn afterwards. The
	// pointer can still be read below, as no garbage collection runs in between.
	APawn* Pawn = PC->GetPawn();

	PC->PawnLeavingGame();

	// The revision rises by one and there is one record, so leaving takes a single snapshot.
	EXPECT_EQ(RevisionOf(PC), 1);
	const std::vector<std::string> Records = OutboxRecords();
	ASSERT_EQ(Records.size(), 1u);
	EXPECT_NE(Records[0].find("Poolrooms"), std::string::npos) << Records[0];
	EXPECT_EQ(PC->GetPawn(), nullptr);
	EXPECT_TRUE(Pawn->IsActorBeingDestroyed());
}

TEST_F(OstrelPlayerControllerLeavingTest, ALeaverWithoutAnOstrelPlayerStateIsRecordedInLevel0)
{
	// Has to change before AdmitPlayer, since the controller receives its player state when it is
	// spawned.
	GameMode->PlayerStateClass = APlayerState::StaticClass();
	AOstrelPlayerController* PC = AdmitPlayer(true);
	ASSERT_NE(PC, nullptr);
	ASSERT_EQ(PC->GetPlayerState<AOstrelPlayerState>(), nullptr);

	// Without an AOstrelPlayerState there is no last known level to read, and the snapshot must
	// still be written.
	PC->PawnLeavingGame();

	EXPECT_EQ(RevisionOf(PC), 1);
	const std::vector<std::string> Records = OutboxRecords();
	ASSERT_EQ(Records.size(), 1u);
	EXPECT_NE(Records[0].find("Level0"), std::string::npos) << Records[0];
}

TEST_F(OstrelPlayerControllerLeavingTest, ADeadOrLifelessLeaverGetsNoSnapshotButStillLosesItsPawn)
{
	AOstrelPlayerController* Dead = AdmitPlayer(true);
	AOstrelPlayerController* Lifeless = AdmitPlayer(false);
	ASSERT_TRUE(Dead && Lifeless);
	APawn* DeadPawn = Dead->GetPawn();
	APawn* LifelessPawn = Lifeless->GetPawn();
	// The dead player does have a life, so only this mark stops its snapshot. The other one is not
	// marked and is stopped by the missing life.
	GameMode->DeadPlayerPawns.Add(DeadPawn);

	Dead->PawnLeavingGame();
	Lifeless->PawnLeavingGame();

	// A revision must not be used up when no snapshot is taken, so both counters stay at 0 and the
	// outbox stays empty.
	EXPECT_EQ(RevisionOf(Dead), 0);
	EXPECT_EQ(RevisionOf(Lifeless), 0);
	EXPECT_TRUE(OutboxRecords().empty());
	// Removing the pawn does not depend on the snapshot; otherwise skipped leavers would leave
	// their bodies in the world.
	EXPECT_TRUE(DeadPawn->IsActorBeingDestroyed());
	EXPECT_TRUE(LifelessPawn->IsActorBeingDestroyed());
	EXPECT_EQ(Dead->GetPawn(), nullptr);
	EXPECT_EQ(Lifeless->GetPawn(), nullptr);
}

TEST(OstrelNavigationBoundsTest, ReportsOnlyItsStoredBoxWhateverItsComponents)
{
	UWorld* World = UWorld::CreateWorld(EWorldType::Game, false);
	ASSERT_NE(World, nullptr);
	World->InitializeActorsForPlay(FURL());
	AOstrelNavigationBounds* Bounds = Cast<AOstrelNavigationBounds>(World->SpawnActor(AOstrelNavigationBounds::StaticClass()));
	ASSERT_NE(Bounds, nullptr);
	EXPECT_FALSE(Bounds->PrimaryActorTick.bCanEverTick);
	EXPECT_FALSE(Bounds->GetIsReplicated());

	UBoxComponent* Box = NewObject<UBoxComponent>(Bounds, FName(TEXT("Shape")));
	Box->SetBoxExtent(FVector(500.0, 500.0, 200.0));
	Bounds->SetRootComponent(Box);
	Box->RegisterComponent();
	// The qualified call goes past the override to the base class and proves that the component
	// has real bounds. Without that, the empty results below would say nothing about the override.
	ASSERT_TRUE(Bounds->AActor::GetComponentsBoundingBox(true).IsValid) << "the box component does have bounds";

	// As long as no box has been stored, the answer is an invalid one, and the bounds of the
	// component are not used in its place.
	EXPECT_FALSE(Bounds->GetComponentsBoundingBox().IsValid);
	EXPECT_FALSE(Bounds->GetComponentsBoundingBox(true, true).IsValid);

	// Unlike the 500 by 500 by 200 extent of the component and not centred on the origin, so
	// neither the component nor a mix of both could produce these corners.
	const FBox Area(FVector(-4000.0, -2500.0, -100.0), FVector(6000.0, 3500.0, 900.0));
	Bounds->NavigationBox = Area;
	// Goes through all four combinations of the two flags, which choose among components in the
	// base class and must make no difference here.
	for (const bool bNonColliding : {false, true})
	{
		for (const bool bChildActors : {false, true})
		{
			const FBox Reported = Bounds->GetComponentsBoundingBox(bNonColliding, bChildActors);
			EXPECT_TRUE(Reported.IsValid);
			EXPECT_EQ(Reported.Min, Area.Min);
			EXPECT_EQ(Reported.Max, Area.Max);
		}
	}
	World->DestroyWorld(false);
	CollectGarbage();
}
} // namespace
