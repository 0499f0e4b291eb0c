// The water capture's placement on the server: the viewpoint switches and their refusals, how far the standing place
// may lie from the request, the server check refusing a directory that holds an earlier capture, and, on the
// in-process network with the harness's world of seed 15917, the survivor sent into the Poolrooms, placed once at the
// harness's viewpoint through an ordinary arrival and receipted only after its owner acknowledged it.

#include "Ostrel_Grove/Checks/OstrelNetworkViewportWaterPlacement.h"

#include "Automation/AutomationTestFramework.h"
#include "Core/FileHelper.h"
#include "Core/Json/JsonSerializer.h"
#include "Core/Paths.h"
#include "Engine/Components/CapsuleComponent.h"
#include "Ostrel_Grove/Checks/CheckRecorder.h"
#include "Ostrel_Grove/Checks/OstrelCheckFrame.h"
#include "Ostrel_Grove/Checks/OstrelNetworkViewportAudit.h"
#include "Ostrel_Grove/Checks/OstrelNetworkViewportServerCommand.h"
#include "Ostrel_Grove/Checks/OstrelWaterAudioLane.h"
#include "Ostrel_Grove/Framework/OstrelGameModeJoinFixture.h"
#include "Ostrel_Grove/Generation/LevelGeneratorPlacementFixture.h"
#include "Ostrel_Grove/Generation/OstrelLevelGenerator.h"
#include "Ostrel_Grove/Player/OstrelPlayer.h"

#include <gtest/gtest.h>

#include <fstream>
#include <functional>
#include <memory>
#include <regex>

namespace
{
namespace Audit = OstrelNetworkViewportAudit;
namespace WaterPlacement = OstrelNetworkViewportWaterPlacement;

// An empty text means the request was read. Coordinates may reach 10000000 either way and the yaw
// 180 either way, both limits included. A coordinate that is not given keeps its default, even
// when the other one is.
TEST(OstrelNetworkViewportWaterRequestTest, ReadsTheViewpointAndYawAndRefusesWhatNoFixtureCouldMean)
{
	const struct
	{
		const TCHAR* CommandLine;
		const char* Error;
		double X;
		double Y;
		// Tells a yaw of 0 that was asked for from no yaw at all, since both leave Yaw at 0.
		bool bExplicitYaw;
		double Yaw;
	} Cases[] = {
		{TEXT("-server"), "", WaterPlacement::DefaultViewX, WaterPlacement::DefaultViewY, false, 0.0},
		{TEXT("-NetworkWaterViewX=-1200.5 -NetworkWaterViewY=3300.25"), "", -1200.5, 3300.25, false, 0.0},
		{TEXT("-NetworkWaterViewX=10000000 -NetworkWaterViewY=-10000000"), "", 10000000.0, -10000000.0, false, 0.0},
		{TEXT("-NetworkWaterViewY=7"), "", WaterPlacement::DefaultViewX, 7.0, false, 0.0},
		{TEXT("-NetworkWaterViewX=10000000.5"), "Water capture coordinates are outside the explicit fixture range", 0, 0, false, 0},
		{TEXT("-NetworkWaterViewY=-10000001"), "Water capture coordinates are outside the explicit fixture range", 0, 0, false, 0},
		{TEXT("-NetworkWaterViewX=inf"), "Water capture coordinates are outside the explicit fixture range", 0, 0, false, 0},
		{TEXT("-NetworkWaterViewY=nan"), "Water capture coordinates are outside the explicit fixture range", 0, 0, false, 0},
		{TEXT("-NetworkWaterViewX=east"), "Water capture coordinates are outside the explicit fixture range", 0, 0, false, 0},
		{TEXT("-NetworkWaterArrivalYaw=180"), "", WaterPlacement::DefaultViewX, WaterPlacement::DefaultViewY, true, 180.0},
		{TEXT("-NetworkWaterArrivalYaw=-180"), "", WaterPlacement::DefaultViewX, WaterPlacement::DefaultViewY, true, -180.0},
		{TEXT("-NetworkWaterArrivalYaw=0"), "", WaterPlacement::DefaultViewX, WaterPlacement::DefaultViewY, true, 0.0},
		{TEXT("-NetworkWaterArrivalYaw=180.5"), "Private arrival regression yaw must be a finite canonical heading", 0, 0, true, 0},
		{TEXT("-NetworkWaterArrivalYaw=-180.5"), "Private arrival regression yaw must be a finite canonical heading", 0, 0, true, 0},
		{TEXT("-NetworkWaterArrivalYaw=nan"), "Private arrival regression yaw must be a finite canonical heading", 0, 0, true, 0},
		{TEXT("-NetworkWaterArrivalYaw=north"), "Private arrival regression yaw must be a finite canonical heading", 0, 0, true, 0},
		// The coordinates are judged first.
		{TEXT("-NetworkWaterViewX=1e9 -NetworkWaterArrivalYaw=400"), "Water capture coordinates are outside the explicit fixture range", 0, 0,
			false, 0},
	};
	for (const auto& Case : Cases)
	{
		SCOPED_TRACE(FString(Case.CommandLine).ToUtf8());
		WaterPlacement::FWaterViewRequest Request;
		const FString Error = WaterPlacement::ParseWaterViewRequest(Case.CommandLine, Request);
		EXPECT_EQ(Error.ToUtf8(), Case.Error);
		if (Error.IsEmpty())
		{
			EXPECT_EQ(Request.X, Case.X);
			EXPECT_EQ(Request.Y, Case.Y);
			EXPECT_EQ(Request.bExplicitYaw, Case.bExplicitYaw);
			EXPECT_EQ(Request.Yaw, Case.Yaw);
		}
		else
		{
			// After a refusal only this flag is compared. It is true when the yaw itself was
			// refused, but false when the coordinates were, because the yaw switch has not been
			// looked at by then.
			EXPECT_EQ(Request.bExplicitYaw, Case.bExplicitYaw);
		}
	}
}

// The limit of 250 cm is included and measured as a straight horizontal distance. An offset of
// (150, -200) is exactly 250 and passes, while (-156, 208) is 260 and fails although neither axis
// reaches 250.
TEST(OstrelNetworkViewportWaterRequestTest, TheStandingPlaceMayLieAtMost250CentimetresAwayHeightsAside)
{
	const FVector Requested(1000.0, -2000.0, 50.0);
	const struct
	{
		FVector Offset;
		bool bNear;
	} Cases[] = {
		{FVector(0.0, 0.0, 0.0), true},
		{FVector(250.0, 0.0, 0.0), true},
		{FVector(150.0, -200.0, 0.0), true},
		{FVector(0.0, 250.5, 0.0), false},
		{FVector(260.0, 0.0, 0.0), false},
		{FVector(-156.0, 208.0, 0.0), false}, // 260 on the diagonal
		{FVector(10.0, 10.0, -900.0), true},  // height is the floor search's business
	};
	for (const auto& Case : Cases)
	{
		SCOPED_TRACE(Case.Offset.ToString().ToUtf8());
		EXPECT_EQ(WaterPlacement::IsNearRequestedView(Requested, Requested + Case.Offset), Case.bNear);
	}
}

// A placement receipt or a finished capture left in the directory makes the check refuse it, since
// either could be mistaken for a result of the new run. A client's ready file does not count as an
// earlier capture.
TEST(OstrelNetworkViewportWaterRefusalTest, TheServerCheckRefusesACoordinationDirectoryHoldingAnEarlierCapture)
{
	const char* const Refusal = "Water capture needs a fresh private coordination directory";
	const struct
	{
		const char* Receipt;
		bool bRefused;
	} Cases[] = {{"server.water-positioned.json", true}, {"client2.water-capture.finished.json", true}, {"client1.ready.json", false}};
	for (const auto& Case : Cases)
	{
		SCOPED_TRACE(Case.Receipt);
		PlatformTest::FScopedTempDir Coord;
		PlatformTest::WriteRawText(Coord.Native() / Case.Receipt, "{\"ready\": true}");
		// Set before the audit is started, because the directory and the water switch reach it
		// only through the command line.
		PlatformTest::FScopedCommandLine CommandLine(FString::Printf(
			TEXT("-server -NetworkViewportServer -NetworkViewportWaterCapture -NetworkViewportTrial=1 -NetworkViewportCoord=%s"), *Coord.Path()));
		FAutomationTestFramework& Framework = FAutomationTestFramework::Get();
		ASSERT_TRUE(Framework.StartTestByName(TEXT("FOstrelNetworkViewportServerAudit")));
		// Latent commands are run until none is left, so that the messages collected below belong
		// to a finished test.
		while (!Framework.ExecuteLatentCommands())
		{
		}
		FAutomationTestExecutionInfo Report;
		// The audit fails in all three cases because there is no server world, so the result says
		// nothing about the directory. Only the presence or absence of the refusal's own text
		// tells the cases apart.
		EXPECT_FALSE(Framework.StopTest(Report)) << "no server world here either way";
		const TArray<FString> Errors = Report.GetMessages(EAutomationEventType::Error);
		EXPECT_EQ(Errors.Contains(FString::FromUtf8(Refusal)), Case.bRefused);
		EXPECT_FALSE(Report.bRunReturnedTrue);
	}
}

// The harness's viewpoint switches, as the harness script writes them.
struct FHarnessViewpoint
{
	// Needed as a separate flag because 0 is a coordinate the harness could really use.
	bool bFound = false;
	double X = 0.0;
	double Y = 0.0;
};

// Takes the viewpoint from the harness script itself, so that a changed viewpoint there is tested
// here without copying numbers.
FHarnessViewpoint ReadHarnessViewpoint()
{
	std::ifstream Script(FPaths::Combine(FPaths::ProjectDir(), TEXT("Tests/Programs/OstrelGrove/RunNetworkViewportAudit.sh")).ToUtf8());
	// A script that cannot be opened gives an empty text. Neither pattern then matches, and the
	// callers stop at bFound instead of testing the point 0, 0.
	const std::string Text((std::istreambuf_iterator<char>(Script)), std::istreambuf_iterator<char>());
	std::smatch X;
	std::smatch Y;
	FHarnessViewpoint Viewpoint;
	// The assignment must fill a line of its own and have a decimal point: water_view_x=12.5 is
	// found, but water_view_x=12 or an indented line is not. Both searches start from the
	// beginning of the text, so the two lines may stand in either order and share the newline
	// between them.
	if (std::regex_search(Text, X, std::regex("\nwater_view_x=(-?[0-9]+\\.[0-9]+)\n")) &&
		std::regex_search(Text, Y, std::regex("\nwater_view_y=(-?[0-9]+\\.[0-9]+)\n")))
	{
		Viewpoint = {true, std::stod(X[1].str()), std::stod(Y[1].str())};
	}
	return Viewpoint;
}

// The harness's dedicated server: its world of seed 15917, the water capture's switches and a fresh coordination
// directory, and the second probe joined and standing in Level0.
class OstrelNetworkViewportWaterPlacementTest : public FOstrelGameModeJoinTest
{
protected:
	// The same number is written out as text in World.json in SetUp, so the two have to be changed
	// together.
	static constexpr int32 HarnessSeed = 15917;

	void SetUp() override
	{
		// The saved world has to be on disk before the base fixture starts the session. The seed
		// check right after it catches a generator that did not pick the file up.
		PlatformTest::WriteRawText(Temp.Native() / "ServerState" / "World.json", "{\"version\":1,\"seed\":15917}\n");
		FOstrelGameModeJoinTest::SetUp();
		ASSERT_EQ(Generator->WorldSeed, HarnessSeed);
		AnswerJoinsAs(1, TEXT("acct-2"), TEXT("NetworkProbe2"));
		Controller = JoinAndRelease(0, true);
		ASSERT_NE(Controller, nullptr);
		ServerPC = ServerController(0);
		ASSERT_NE(ServerPC, nullptr);
		Survivor = Cast<AOstrelPlayer>(ServerPC->GetPawn());
		ASSERT_NE(Survivor, nullptr);
		// The tests send the survivor on to another level, so its first arrival must be over.
		// Otherwise they could not tell that arrival's blocking from the one they wait for.
		ASSERT_TRUE(RunUntil([this] { return !Generator->IsPlayerArrivalBlocking(Survivor); }, 10.0)) << "the Level0 arrival completes";
		Poolrooms = GameInstance->FindRegisteredThemeByStableId(TEXT("Poolrooms"));
		ASSERT_NE(Poolrooms, nullptr);
		std::filesystem::create_directories(Temp.Native() / "coord");
	}

	void TearDown() override
	{
		// Taken down in the reverse of the order in which they were set up: the command, then the
		// command line it was started under, and the session last.
		Command.reset();
		AuditCommandLine.reset();
		FOstrelGameModeJoinTest::TearDown();
	}

	// The server command of a run with these extra switches.
	void StartCommand(const FString& Switches)
	{
		// Assigning alone would construct the new command line while the old one is still in force
		// and destroy the old one afterwards. Letting go of the old one first keeps the two from
		// overlapping.
		AuditCommandLine.reset();
		AuditCommandLine = std::make_unique<PlatformTest::FScopedCommandLine>(FString::Printf(
			TEXT("-SavedDir=%s -server -NetworkViewportServer -NetworkViewportTrial=1 -NetworkViewportCoord=%s -NetworkViewportWaterCapture %s"),
			*Temp.Path(), *Temp.Path("coord"), *Switches));
		// A new command starts without a placement of its own, but it reports into the same
		// recorder, so messages from earlier commands in a test remain there.
		Command = std::make_unique<FNetworkViewportServerCommand>(Recorder);
	}

	// Updates the command once per tick of the session, as the automation framework does, until it is done or Until
	// holds; whether it is done. A command that is done is not updated again.
	bool RunCommand(double MaxSeconds, const std::function<bool()>& Until = [] { return false; })
	{
		bool bDone = false;
		// The order matters: bDone stops further updates, and Until is asked only after an update
		// that did not finish the command. A false result therefore means that Until held or that
		// the time ran out, so callers check afterwards for what they were waiting for.
		RunUntil([&] { return bDone || (bDone = Command->UpdateWaterPlacement(*World, *Generator, ServerPC)) || Until(); }, MaxSeconds);
		return bDone;
	}

	// Builds the rooms of the cells from First to Last (both included) on a layer, as the server's streaming would.
	void BuildRooms(int32 Layer, const FIntPoint& First, const FIntPoint& Last) const
	{
		// GenerateRoom is given only a cell, so the layer has to be made active around the loop
		// and the previous one restored after it. Leaving it active would send later generator
		// calls to the wrong layer.
		Generator->SetActiveLayer(Layer);
		for (int32 GridY = First.Y; GridY <= Last.Y; ++GridY)
		{
			for (int32 GridX = First.X; GridX <= Last.X; ++GridX)
			{
				Generator->GenerateRoom(GridX, GridY);
			}
		}
		Generator->RestoreActiveLayer();
	}

	TArray<FString> Errors() const { return Recorder.Errors(); }
	// The errors one to a line, for comparing and printing.
	std::string ErrorLines() const
	{
		std::string Lines;
		for (const FString& Error : Errors())
		{
			Lines += Error.ToUtf8() + "\n";
		}
		return Lines;
	}
	TArray<FString> Infos() const { return Recorder.Infos(); }

	std::filesystem::path ReceiptPath() const { return Temp.Native() / "coord" / "server.water-positioned.json"; }

	TSharedPtr<FJsonObject> ReadReceipt() const
	{
		// Stays null when the file cannot be read, which the caller checks before looking at any
		// field.
		TSharedPtr<FJsonObject> Receipt;
		FString Text;
		if (FFileHelper::LoadFileToString(Text, *FString::FromUtf8(ReceiptPath().string())))
		{
			FJsonSerializer::Deserialize(TJsonReaderFactory<>::Create(Text), Receipt);
		}
		return Receipt;
	}

	APlayerController* Controller = nullptr;
	APlayerController* ServerPC = nullptr;
	AOstrelPlayer* Survivor = nullptr;
	UOstrelLevelTheme* Poolrooms = nullptr;
	// Declared ahead of the command that is constructed with it. Members are destroyed in reverse
	// order, so the recorder outlives the command, and the command line does too.
	FCheckRecorder Recorder{TEXT("FWaterPlacementRecorder"), OstrelChecks::ServerCheckFlags};
	std::unique_ptr<PlatformTest::FScopedCommandLine> AuditCommandLine;
	std::unique_ptr<FNetworkViewportServerCommand> Command;
};

// Links the harness's viewpoint to the audio phase: the point where the survivor is placed for
// pictures must also be one where a shallow-water lane can begin. A changed viewpoint, seed or
// room layout that breaks this shows up here.
TEST_F(OstrelNetworkViewportWaterPlacementTest, TheHarnessViewpointStartsAShallowWaterLaneInTheSeedsPoolrooms)
{
	const FHarnessViewpoint Harness = ReadHarnessViewpoint();
	ASSERT_TRUE(Harness.bFound) << "the harness names its viewpoint in water_view_x= and water_view_y= lines";
	Generator->NoclipToLevel(Poolrooms, Survivor);
	const FPlayerThemeState* State = Generator->FindPlayerThemeState(Survivor);
	ASSERT_NE(State, nullptr);
	ASSERT_EQ(State->CurrentTheme.Get(), Poolrooms);
	// The rooms the lane runs through: from the cell before the viewpoint's to two past it along +X.
	const FIntPoint Cell = Generator->GetCellOfLocation(FVector(Harness.X, Harness.Y, 0.0), Poolrooms->RoomSize);
	BuildRooms(State->LayerIndex, Cell - FIntPoint(1, 1), Cell + FIntPoint(3, 1));
	// The audio phase's lane search, asked about the viewpoint alone, starts its lane right there.
	const double SurfaceZ = Generator->GetActorLocation().Z + State->LevelZOffset + Poolrooms->WaterHeight;
	const UCapsuleComponent* Capsule = Survivor->GetCapsuleComponent();
	FVector LaneStart;
	ASSERT_TRUE(OstrelWaterAudioLane::FindShallowWaterLane(*World, Survivor, Harness.X, Harness.Y, SurfaceZ, Poolrooms->RoomSize,
		Capsule->GetScaledCapsuleHalfHeight(), Capsule->GetScaledCapsuleRadius(), 0, LaneStart))
		<< "no 12 m shallow-water lane starts at the harness's viewpoint in the world of seed " << HarnessSeed;
	// Compared exactly, because the search has to begin the lane at the point asked about and not
	// at a neighbouring one.
	EXPECT_EQ(LaneStart.X, Harness.X);
	EXPECT_EQ(LaneStart.Y, Harness.Y);
}

// The harness's own switches for the viewpoint, with an arrival yaw at the edge of the accepted range.
FString HarnessViewSwitches(const FHarnessViewpoint& Harness, const TCHAR* Yaw)
{
	// Three decimals are passed on, so a viewpoint written more finely in the script would reach
	// the server rounded.
	return FString::Printf(TEXT("-NetworkWaterViewX=%.3f -NetworkWaterViewY=%.3f -NetworkWaterArrivalYaw=%s"), Harness.X, Harness.Y, Yaw);
}

// Follows one placement from the switches to the end of the capture: the survivor's state, the
// receipt describing it, then the wait during which nothing may be placed or written again.
TEST_F(OstrelNetworkViewportWaterPlacementTest, PlacesTheSurvivorOnceAtTheHarnessViewpointAndReceiptsTheAcknowledgedArrival)
{
	const FHarnessViewpoint Harness = ReadHarnessViewpoint();
	ASSERT_TRUE(Harness.bFound);
	StartCommand(HarnessViewSwitches(Harness, TEXT("180")));
	// The run stops as soon as the receipt exists. The command must not be done at that moment,
	// because it still waits for the client's capture; if it is done already, it ended early and
	// its errors are printed.
	ASSERT_FALSE(RunCommand(20.0, [this] { return std::filesystem::exists(ReceiptPath()); })) << ErrorLines();
	ASSERT_TRUE(std::filesystem::exists(ReceiptPath()));
	EXPECT_TRUE(Errors().IsEmpty());
	EXPECT_TRUE(Infos().Contains(TEXT("One-time supported water placement receipted after exact owner arrival acknowledgment")));

	// The survivor stands in its own Poolrooms state at the point, in the cell it stands in, its arrival acknowledged.
	const FPlayerThemeState* State = Generator->FindPlayerThemeState(Survivor);
	ASSERT_NE(State, nullptr);
	ASSERT_EQ(State->CurrentTheme.Get(), Poolrooms);
	const UCapsuleComponent* Capsule = Survivor->GetCapsuleComponent();
	// Over the flooded cell's own floor, below the layer's.
	const FIntPoint Cell = Generator->GetCellOfLocation(FVector(Harness.X, Harness.Y, 0.0), Poolrooms->RoomSize);
	// The centre asked for is a standing one: the flooded cell's floor plus the capsule's half
	// height plus 2.15. With a half height of 96 that is 98.15 above the floor. The nearness check
	// ignores Z, but the receipt's requested_center must match all three numbers.
	const FVector Requested(Harness.X, Harness.Y,
		Generator->GetLayerFloorZ(State->LayerIndex) + Generator->GetFloodedFloorOffset(Cell.X, Cell.Y) + Capsule->GetScaledCapsuleHalfHeight() + 2.15);
	const FVector Placed = State->Arrival.Center;
	EXPECT_TRUE(WaterPlacement::IsNearRequestedView(Requested, Placed)) << Placed.ToString().ToUtf8();
	// It stays there: the client takes the placement only within 5 cm of where its survivor stands.
	EXPECT_LT(FVector::Dist(Survivor->GetActorLocation(), Placed), 5.0) << Survivor->GetActorLocation().ToString().ToUtf8();
	EXPECT_EQ(FIntPoint(State->GridX, State->GridY), Generator->GetCellOfLocation(Placed, Poolrooms->RoomSize));
	EXPECT_FALSE(Generator->IsPlayerArrivalBlocking(Survivor));
	FGuid FenceInstance;
	uint32 FenceRevision = 0;
	// The fence gives the instance and revision of the arrival now in force. The receipt has to
	// carry exactly these, since the client compares them with the arrival it received.
	ASSERT_TRUE(Generator->GetPlayerArrivalFence(Survivor, FenceInstance, FenceRevision));

	// The receipt tells of that one placement and arrival.
	const TSharedPtr<FJsonObject> Receipt = ReadReceipt();
	ASSERT_TRUE(Receipt.IsValid());
	for (const TCHAR* Key : {TEXT("authenticated_private_server"), TEXT("ordinary_arrival_commit"), TEXT("collision_checked"),
			 TEXT("ordinary_checkpoint_clearance"), TEXT("normal_private_profile_persistence_active"),
			 TEXT("ordinary_generation_used_for_fixture_preload"), TEXT("explicit_arrival_yaw_regression"), TEXT("server_arrival_acknowledged")})
	{
		// A missing key fails here as well, because the lookup itself has to succeed. The same
		// holds for the false flags below: they must be written out as false and not simply left
		// out.
		bool bValue = false;
		EXPECT_TRUE(Receipt->TryGetBoolField(Key, bValue) && bValue) << FString(Key).ToUtf8();
	}
	for (const TCHAR* Key : {TEXT("physical_walk_acceptance"), TEXT("direct_database_writes")})
	{
		bool bValue = true;
		EXPECT_TRUE(Receipt->TryGetBoolField(Key, bValue) && !bValue) << FString(Key).ToUtf8();
	}
	const double Preloaded = Receipt->GetNumberField(TEXT("new_fixture_preloaded_cells"));
	// How many cells were newly built is only bounded, from 0 to 9, while the cap that the receipt
	// states must read exactly 9.
	EXPECT_GE(Preloaded, 0.0);
	EXPECT_LE(Preloaded, 9.0);
	EXPECT_EQ(Receipt->GetNumberField(TEXT("fixture_preload_cell_cap")), 9.0);
	EXPECT_EQ(Receipt->GetNumberField(TEXT("fixture_placements")), 1.0);
	EXPECT_EQ(Receipt->GetStringField(TEXT("requested_center")).ToUtf8(),
		FString::Printf(TEXT("X=%.3f Y=%.3f Z=%.3f"), Requested.X, Requested.Y, Requested.Z).ToUtf8());
	EXPECT_EQ(Receipt->GetStringField(TEXT("actual_center")).ToUtf8(), Placed.ToString().ToUtf8());
	FVector Previous;
	// The text must parse back into a vector, as the centres are stored as X=, Y=, Z= strings and
	// not as numbers.
	ASSERT_TRUE(Previous.InitFromString(Receipt->GetStringField(TEXT("previous_center"))));
	EXPECT_GT(FVector::Dist2D(Previous, Placed), 1.0) << "the survivor came from its Poolrooms arrival";
	EXPECT_NEAR(Previous.Z, Placed.Z, 100.0) << "on the same layer";
	EXPECT_EQ(Receipt->GetNumberField(TEXT("capsule_radius")), Capsule->GetScaledCapsuleRadius());
	EXPECT_EQ(Receipt->GetNumberField(TEXT("capsule_half_height")), Capsule->GetScaledCapsuleHalfHeight());
	EXPECT_EQ(Receipt->GetNumberField(TEXT("world_seed")), static_cast<double>(HarnessSeed));
	EXPECT_EQ(Receipt->GetStringField(TEXT("theme")).ToUtf8(), Poolrooms->GetPathName().ToUtf8());
	EXPECT_EQ(Receipt->GetNumberField(TEXT("arrival_revision")), static_cast<double>(FenceRevision));
	EXPECT_EQ(Receipt->GetNumberField(TEXT("arrival_revision")), static_cast<double>(State->Arrival.Identity.Revision));
	const FString Instance = Receipt->GetStringField(TEXT("arrival_instance"));
	// Thirty-two digits without separators, the same form as the arrival_instance that the
	// client's receipt reader accepts.
	EXPECT_EQ(Instance.Len(), 32);
	EXPECT_EQ(Instance.ToUtf8(), FenceInstance.ToString(EGuidFormats::Digits).ToUtf8());
	// The yaw is kept as it was given. Turned into the equal heading -180, it would fail both here
	// and in the arrival.
	EXPECT_EQ(Receipt->GetNumberField(TEXT("server_arrival_yaw")), 180.0);
	EXPECT_EQ(State->Arrival.Facing.Yaw, 180.0);
	EXPECT_DOUBLE_EQ(Receipt->GetNumberField(TEXT("water_surface_z")),
		Generator->GetActorLocation().Z + State->LevelZOffset + Poolrooms->WaterHeight + 1.5);

	// Written once: the placement waits for the capture, and ends when the client reports it finished.
	std::filesystem::remove(ReceiptPath());
	for (int32 Update = 0; Update < 20; ++Update)
	{
		TickOnce(0.01);
		ASSERT_FALSE(Command->UpdateWaterPlacement(*World, *Generator, ServerPC));
	}
	EXPECT_FALSE(std::filesystem::exists(ReceiptPath()));
	// A second placement would need a new arrival and so a new revision. The same revision after
	// twenty updates shows that none was begun.
	EXPECT_EQ(Generator->FindPlayerThemeState(Survivor)->Arrival.Identity.Revision, FenceRevision) << "placed once";
	// The client's finished file is what ends the wait; until it appears, each update above
	// returns false.
	PlatformTest::WriteRawText(Temp.Native() / "coord" / "client2.water-capture.finished.json", "{\"complete\": true, \"samples\": 12}");
	// The controller may be null by now, so the finished file has to be enough without a survivor
	// to look at. Asking again with the controller present gives the same answer.
	EXPECT_TRUE(Command->UpdateWaterPlacement(*World, *Generator, nullptr)) << "ends also once the client has left for the menu";
	EXPECT_TRUE(Command->UpdateWaterPlacement(*World, *Generator, ServerPC));
	EXPECT_TRUE(Errors().IsEmpty());
}

// The receipt must describe the arrival that the placement made. If another one replaces it before
// the owner answers, an acknowledgement would belong to the wrong arrival, so the command ends
// with an error and writes nothing.
TEST_F(OstrelNetworkViewportWaterPlacementTest, AnArrivalThatChangedBeforeTheOwnersAcknowledgementIsNotReceipted)
{
	const FHarnessViewpoint Harness = ReadHarnessViewpoint();
	ASSERT_TRUE(Harness.bFound);
	StartCommand(HarnessViewSwitches(Harness, TEXT("0")));
	// Up to the placement's own arrival, which is still waiting for the owner.
	const FVector Requested(Harness.X, Harness.Y, 0.0);
	// Stops in the short time between the placement and the owner's answer. The blocking check
	// that follows makes sure that the answer has not come in yet, as otherwise the test would
	// prove nothing.
	ASSERT_FALSE(RunCommand(20.0, [&] { return WaterPlacement::IsNearRequestedView(Requested, Survivor->GetActorLocation()); })) << ErrorLines();
	ASSERT_TRUE(Generator->IsPlayerArrivalBlocking(Survivor));
	// Another arrival of the same survivor takes its place.
	ASSERT_TRUE(Generator->BeginPlayerArrival(Survivor));
	// Here the command must finish by itself, unlike in the successful run, where it goes on
	// waiting for the capture.
	EXPECT_TRUE(RunCommand(20.0));
	EXPECT_EQ(ErrorLines(), "One-time water fixture arrival changed before the owner acknowledged it\n");
	EXPECT_FALSE(std::filesystem::exists(ReceiptPath()));
}

// The switches are judged only after the survivor has been sent into the Poolrooms, so a refusal
// leaves it standing there at its ordinary arrival. The first case has a valid viewpoint, so its
// yaw alone is at fault.
TEST_F(OstrelNetworkViewportWaterPlacementTest, AViewpointOrYawOutsideItsRangeEndsTheCheckInThePoolroomsWithoutAPlacement)
{
	const struct
	{
		const TCHAR* Switches;
		const TCHAR* Error;
	} Cases[] = {
		{TEXT("-NetworkWaterViewX=-104700 -NetworkWaterViewY=-114300 -NetworkWaterArrivalYaw=180.5"),
			TEXT("Private arrival regression yaw must be a finite canonical heading")},
		{TEXT("-NetworkWaterViewX=-10000000.5 -NetworkWaterViewY=-114300"), TEXT("Water capture coordinates are outside the explicit fixture range")},
	};
	// Grows from case to case, because both commands report into one recorder. Comparing all the
	// lines also shows that each command added exactly one error.
	std::string Expected;
	for (const auto& Case : Cases)
	{
		SCOPED_TRACE(FString(Case.Switches).ToUtf8());
		StartCommand(Case.Switches);
		EXPECT_TRUE(RunCommand(20.0));
		Expected += FString(Case.Error).ToUtf8() + "\n";
		EXPECT_EQ(ErrorLines(), Expected);
		EXPECT_EQ(Audit::GetPlayerLevel(*Generator, Survivor).ToUtf8(), "Poolrooms");
		EXPECT_FALSE(WaterPlacement::IsNearRequestedView(FVector(-104700.0, -114300.0, 0.0), Survivor->GetActorLocation())) << "not placed";
		EXPECT_FALSE(std::filesystem::exists(ReceiptPath()));
	}
}
// A place where the survivor could stand exists but is 10 cm beyond the limit, so the command must
// refuse it and not settle for the nearest place it can find.
TEST_F(OstrelNetworkViewportWaterPlacementTest, ARequestedPointWhoseNearestStandingPlaceLies260CentimetresAwayIsRefused)
{
	const FHarnessViewpoint Harness = ReadHarnessViewpoint();
	ASSERT_TRUE(Harness.bFound);
	Generator->NoclipToLevel(Poolrooms, Survivor);
	// The survivor is already in the Poolrooms with its arrival over, so the layer used to lay out
	// the block is known before the command starts.
	ASSERT_TRUE(RunUntil([this] { return !Generator->IsPlayerArrivalBlocking(Survivor); }, 10.0)) << "the Poolrooms arrival completes";
	const FPlayerThemeState* State = Generator->FindPlayerThemeState(Survivor);
	ASSERT_NE(State, nullptr);
	// The viewpoint's cell, whose standing search tries a grid 160 cm apart from 80 cm inside its corner. The point is
	// asked for 100 cm off a grid point; a block of another actor fills every standing place within 250 cm of it and
	// leaves the grid point 260 cm away free.
	const double Size = Poolrooms->RoomSize;
	const FIntPoint Cell = Generator->GetCellOfLocation(FVector(Harness.X, Harness.Y, 0.0), Size);
	// Cells are counted from the generator's own position, so the corner is that position plus the
	// cell's indices times the room size.
	const FVector Corner = Generator->GetActorLocation() + FVector(Cell.X * Size, Cell.Y * Size, 0.0);
	const double FloorZ = Generator->GetLayerFloorZ(State->LayerIndex);
	const FVector Requested(Corner.X + 400.0, Corner.Y + 500.0, FloorZ + Survivor->GetCapsuleComponent()->GetScaledCapsuleHalfHeight() + 2.15);
	// Measured from the corner, the block covers X 180 to 620 and Y 290 to 800. A capsule of
	// radius 34 is therefore kept out between Y 256 and 834. The grid points at X 400 with Y 400,
	// 560 and 720 are blocked, and the one at Y 240 is free, 260 from the requested Y 500.
	SpawnForeignBox(*World, FVector(Corner.X + 400.0, Corner.Y + 545.0, FloorZ + 150.0), FVector(220.0, 255.0, 150.0));
	BuildRooms(State->LayerIndex, Cell - FIntPoint(1, 1), Cell + FIntPoint(1, 1));
	FVector Standing;
	// Runs the standing search directly first, to prove the setup: the nearest place is 260 cm
	// away and valid for this survivor. The command's refusal can then only be about the distance.
	ASSERT_TRUE(Generator->FindCheckpointRecoveryLocation(Poolrooms, Survivor, Requested, Standing, 0));
	ASSERT_NEAR(FVector::Dist2D(Standing, Requested), 260.0, 0.01) << Standing.ToString().ToUtf8();
	ASSERT_TRUE(Generator->IsCheckpointValidForPawn(Survivor, Standing)) << "a real standing place, only too far";

	StartCommand(FString::Printf(TEXT("-NetworkWaterViewX=%.3f -NetworkWaterViewY=%.3f"), Requested.X, Requested.Y));
	EXPECT_TRUE(RunCommand(20.0));
	EXPECT_EQ(ErrorLines(), "Requested water viewpoint has no ordinary supported standing capsule within 250cm; choose explicit nearby coordinates\n");
	// The survivor must still be farther away than the limit, which shows that it was not put on
	// the 260 cm place or moved closer before the refusal.
	EXPECT_GT(FVector::Dist2D(Survivor->GetActorLocation(), Requested), 250.0) << "not placed";
	EXPECT_FALSE(std::filesystem::exists(ReceiptPath()));
}
} // namespace
