// The server's door steps on the in-process network, in the harness's world of seed 15917 with both probes joined in
// Level0: the door the fixture finds takes the second survivor into the Poolrooms and the evidence is written; the
// fixture fails with its text where no door leads to the requested level; a door moved after the fixture found it
// never takes the survivor, so the audit ends at its time limit naming the door step; and with the audio phase the
// water lane behind the door is found, or given up after ten seconds when the water is gone.

#include "Ostrel_Grove/Checks/OstrelNetworkViewportServerCommand.h"

#include "Engine/GameFramework/GameEngine.h"
#include "Engine/World/WorldContext.h"
#include "Ostrel_Grove/Checks/CheckRecorder.h"
#include "Ostrel_Grove/Checks/OstrelCheckFrame.h"
#include "Ostrel_Grove/Checks/OstrelNetworkViewportAudit.h"
#include "Ostrel_Grove/Checks/OstrelNetworkViewportDoorFixture.h"
#include "Ostrel_Grove/Framework/OstrelGameModeJoinFixture.h"
#include "Ostrel_Grove/Generation/OstrelLevelGenerator.h"
#include "Ostrel_Grove/Generation/OstrelLevelTheme.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <memory>

namespace
{
namespace Audit = OstrelNetworkViewportAudit;

// The harness's dedicated server with both probes in Level0, their first receipts written, listed among the engine's
// worlds as the audit looks for it, and the server command of a door run.
class OstrelNetworkViewportServerDoorTest : public FOstrelGameModeJoinTest
{
protected:
	void SetUp() override
	{
		PlatformTest::WriteRawText(Temp.Native() / "ServerState" / "World.json", "{\"version\":1,\"seed\":15917}\n");
		FOstrelGameModeJoinTest::SetUp();
		AnswerJoinsAs(1, TEXT("acct-1"), TEXT("NetworkProbe1"));
		ASSERT_NE(JoinAndRelease(0, true), nullptr);
		AnswerJoinsAs(2, TEXT("acct-2"), TEXT("NetworkProbe2"));
		ASSERT_NE(JoinAndRelease(1, false), nullptr);
		First = ServerController(0)->GetPawn();
		Second = ServerController(1)->GetPawn();
		ASSERT_NE(First, nullptr);
		ASSERT_NE(Second, nullptr);
		ASSERT_TRUE(RunUntil([this] { return !Generator->IsPlayerArrivalBlocking(First) && !Generator->IsPlayerArrivalBlocking(Second); }, 10.0));
		// Both come to rest on the floor, as they have before their clients write the first receipts.
		FVector LastFirst = First->GetActorLocation();
		FVector LastSecond = Second->GetActorLocation();
		int32 StillTicks = 0;
		ASSERT_TRUE(RunUntil(
			[&] {
				const bool bStill = First->GetActorLocation().Equals(LastFirst, 0.01) && Second->GetActorLocation().Equals(LastSecond, 0.01);
				StillTicks = bStill ? StillTicks + 1 : 0;
				LastFirst = First->GetActorLocation();
				LastSecond = Second->GetActorLocation();
				return StillTicks >= 50;
			},
			10.0));

		std::filesystem::create_directories(Temp.Native() / "coord");
		for (const char* Receipt : {"client1.ready.json", "client2.ready.json", "client1.after-join.json", "client2.after-join.json"})
		{
			PlatformTest::WriteRawText(Temp.Native() / "coord" / Receipt, "{\"ready\": true}");
		}
		SavedEngine = GEngine;
		Engine = NewObject<UGameEngine>(GetTransientPackage());
		Engine->AddToRoot();
		GEngine = Engine;
		Engine->CreateNewWorldContext(EWorldType::Game).SetCurrentWorld(World);
	}

	// The server command of a run with these phase switches.
	void StartCommand(const TCHAR* Switches)
	{
		AuditCommandLine = std::make_unique<PlatformTest::FScopedCommandLine>(
			FString::Printf(TEXT("-SavedDir=%s -server -NetworkViewportServer -NetworkViewportTrial=1 -NetworkViewportCoord=%s %s"), *Temp.Path(),
				*Temp.Path("coord"), Switches));
		Command = std::make_unique<FNetworkViewportServerCommand>(Recorder);
	}

	void TearDown() override
	{
		Command.reset();
		AuditCommandLine.reset();
		if (Engine)
		{
			Engine->DestroyWorldContext(World);
			GEngine = SavedEngine;
			Engine->RemoveFromRoot();
		}
		FOstrelGameModeJoinTest::TearDown();
	}

	// Updates the command once per tick until it is done or Until holds; whether it is done.
	bool RunCommand(double MaxSeconds, const std::function<bool()>& Until)
	{
		bool bDone = false;
		RunUntil([&] { return bDone || (bDone = Command->Update()) || Until(); }, MaxSeconds);
		return bDone;
	}

	// The loaded room of the survivor's own level whose door it was stood outside of; null when there is none near it.
	FRoomData* FindDoorBeside(const APawn& Pawn) const
	{
		const FPlayerThemeState* State = Generator->FindPlayerThemeState(&Pawn);
		const UOstrelLevelTheme* Theme = State ? State->CurrentTheme.Get() : nullptr;
		if (!Theme)
		{
			return nullptr;
		}
		const FIntPoint Cell = Generator->GetCellOfLocation(Pawn.GetActorLocation(), Theme->RoomSize);
		for (int32 X = Cell.X - 1; X <= Cell.X + 1; ++X)
		{
			for (int32 Y = Cell.Y - 1; Y <= Cell.Y + 1; ++Y)
			{
				FRoomData* Room = Generator->FindLoadedRoom(AOstrelLevelGenerator::MakeRoomKey(X, Y, State->LayerIndex));
				if (Room && Room->bHasExit &&
					FVector::Dist2D(Room->ExitLocation, Pawn.GetActorLocation()) < OstrelNetworkViewportDoorFixture::ApproachDistance + 1.0)
				{
					return Room;
				}
			}
		}
		return nullptr;
	}

	bool ReceiptExists(const char* Name) const { return std::filesystem::exists(Temp.Native() / "coord" / Name); }

	std::string ErrorLines() const
	{
		std::string Lines;
		for (const FString& Error : Recorder.Errors())
		{
			Lines += Error.ToUtf8() + "\n";
		}
		return Lines;
	}

	APawn* First = nullptr;
	APawn* Second = nullptr;
	UEngine* SavedEngine = nullptr;
	UGameEngine* Engine = nullptr;
	FCheckRecorder Recorder{TEXT("FServerDoorRecorder"), OstrelChecks::ServerCheckFlags};
	std::unique_ptr<PlatformTest::FScopedCommandLine> AuditCommandLine;
	std::unique_ptr<FNetworkViewportServerCommand> Command;
};

TEST_F(OstrelNetworkViewportServerDoorTest, TheFoundDoorTakesTheSecondSurvivorIntoThePoolroomsAndTheEvidenceIsWritten)
{
	StartCommand(TEXT("-NetworkViewportDoor"));
	ASSERT_FALSE(RunCommand(30.0, [this] { return Command->GetStep() == 3; })) << ErrorLines();
	ASSERT_EQ(Command->GetStep(), 3) << ErrorLines();
	EXPECT_EQ(ErrorLines(), "");
	EXPECT_EQ(Audit::GetPlayerLevel(*Generator, Second).ToUtf8(), "Poolrooms");
	EXPECT_EQ(Audit::GetPlayerLevel(*Generator, First).ToUtf8(), "Level0");
	EXPECT_TRUE(ReceiptExists("server.door-trigger.json"));
	EXPECT_TRUE(ReceiptExists("server.peer-transition.json"));
}

TEST_F(OstrelNetworkViewportServerDoorTest, TheDoorFixtureFailsWithItsTextWhereNoGeneratedDoorLeadsToTheRequestedLevel)
{
	UOstrelLevelTheme* Level0 = GameInstance->FindRegisteredThemeByStableId(TEXT("Level0"));
	ASSERT_NE(Level0, nullptr);
	for (const FOstrelThemeTransition& Transition : Level0->PossibleTransitions)
	{
		ASSERT_NE(Transition.DestinationTheme.LoadSynchronous(), Level0) << "no door of Level0 leads back into it";
	}
	const FVector Before = Second->GetActorLocation();
	FVector Trigger = FVector::ZeroVector;
	EXPECT_FALSE(OstrelNetworkViewportDoorFixture::PlaceOutsideDoor(Recorder, *Generator, *Second, *Level0, Trigger));
	EXPECT_EQ(ErrorLines(), "No actual generated requested door found within bounded search\n");
	EXPECT_EQ(Second->GetActorLocation(), Before) << "not moved";
}

struct FMovedDoorCase
{
	const char* Name;
	const TCHAR* Switches;
	// The step that waits outside the door, and the level the survivor stands in there.
	int32 OutsideStep;
	const char* SourceLevel;
};

class OstrelNetworkViewportMovedDoorTest : public OstrelNetworkViewportServerDoorTest, public ::testing::WithParamInterface<FMovedDoorCase>
{
};

TEST_P(OstrelNetworkViewportMovedDoorTest, ADoorMovedAfterTheFixtureFoundItNeverFiresAndTheAuditTimesOutAtTheDoorStep)
{
	const FMovedDoorCase& Case = GetParam();
	StartCommand(Case.Switches);
	ASSERT_FALSE(RunCommand(30.0, [&] { return Command->GetStep() == Case.OutsideStep; })) << ErrorLines();
	ASSERT_EQ(Command->GetStep(), Case.OutsideStep) << ErrorLines();
	ASSERT_EQ(Audit::GetPlayerLevel(*Generator, Second).ToUtf8(), Case.SourceLevel);
	FRoomData* Door = FindDoorBeside(*Second);
	ASSERT_NE(Door, nullptr) << "the survivor waits outside a generated door";
	// The door now stands two rooms away from where the fixture found it.
	Door->ExitLocation += FVector(2.0 * Generator->RoomSize, 0.0, 0.0);

	ASSERT_FALSE(RunCommand(5.0, [] { return false; })) << ErrorLines();
	EXPECT_EQ(Command->GetStep(), 21) << "stepped onto the old trigger point and waits for the door";
	EXPECT_EQ(Audit::GetPlayerLevel(*Generator, Second).ToUtf8(), Case.SourceLevel);
	EXPECT_EQ(ErrorLines(), "");

	Clock.Advance(Audit::TimeLimitSeconds);
	EXPECT_TRUE(Command->Update());
	EXPECT_EQ(ErrorLines(), "Network server fixture timed out at step 21\n");
	EXPECT_FALSE(ReceiptExists("server.door-trigger.json"));
}

INSTANTIATE_TEST_SUITE_P(Doors, OstrelNetworkViewportMovedDoorTest,
	::testing::Values(FMovedDoorCase{"the first door", TEXT("-NetworkViewportDoor"), 20, "Level0"},
		FMovedDoorCase{"the repeated doors' second", TEXT("-NetworkViewportDoor -NetworkViewportDoorRepeat"), 22, "LevelFun"}),
	[](const ::testing::TestParamInfo<FMovedDoorCase>& Info) { return Info.param.OutsideStep == 20 ? "FirstDoor" : "RepeatDoor"; });

// The audio phase's water lane after the door into the Poolrooms: found in the generated water, and given up after
// ten seconds when the water is gone (its surface lowered below every floor).
class OstrelNetworkViewportDoorWaterLaneTest : public OstrelNetworkViewportServerDoorTest, public ::testing::WithParamInterface<bool>
{
protected:
	void TearDown() override
	{
		if (Poolrooms)
		{
			Poolrooms->WaterHeight = WaterHeight;
		}
		OstrelNetworkViewportServerDoorTest::TearDown();
	}

	UOstrelLevelTheme* Poolrooms = nullptr;
	float WaterHeight = 0.0f;
};

TEST_P(OstrelNetworkViewportDoorWaterLaneTest, TheAudioPhaseFindsAShallowWaterLaneBehindTheDoorOrFailsWhenTheWaterIsGone)
{
	const bool bDried = GetParam();
	Poolrooms = GameInstance->FindRegisteredThemeByStableId(TEXT("Poolrooms"));
	ASSERT_NE(Poolrooms, nullptr);
	WaterHeight = Poolrooms->WaterHeight;
	if (bDried)
	{
		Poolrooms->WaterHeight = -100000.0f;
	}
	StartCommand(TEXT("-NetworkViewportDoor -NetworkViewportAudio"));
	const bool bDone = RunCommand(30.0, [this] { return Command->GetStep() == 3; });
	EXPECT_EQ(Audit::GetPlayerLevel(*Generator, Second).ToUtf8(), "Poolrooms");
	if (bDried)
	{
		EXPECT_TRUE(bDone);
		EXPECT_EQ(ErrorLines(), "Generated arrival region did not provide a clear 12m shallow-water lane within ten seconds\n");
		EXPECT_FALSE(ReceiptExists("server.door-trigger.json"));
		return;
	}
	ASSERT_FALSE(bDone) << ErrorLines();
	EXPECT_EQ(Command->GetStep(), 3);
	EXPECT_EQ(ErrorLines(), "");
	EXPECT_TRUE(Recorder.Infos().ContainsByPredicate([](const FString& Info) { return Info.StartsWith(TEXT("Real 12m shallow-water lane ready after ")); }));
	EXPECT_TRUE(ReceiptExists("server.door-trigger.json"));
}

INSTANTIATE_TEST_SUITE_P(Water, OstrelNetworkViewportDoorWaterLaneTest, ::testing::Bool(),
	[](const ::testing::TestParamInfo<bool>& Info) { return Info.param ? "Dried" : "Flooded"; });
} // namespace
