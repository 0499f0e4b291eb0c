/*
 * Drives the client side of the water capture without a running viewport, by setting up its state
 * object by hand and judging return values, refusal texts and the files left on disk. The tests
 * follow a capture's path: the server's placement receipt is matched against the client's own
 * arrival, view and reflection switches are parsed, the survivor is judged against where and when
 * it was set up, and a screenshot is measured, stored and reported. Writing evidence depends on
 * shared state, so a test that expects a file first gives the state a folder and marks it claimed.
 * Temporary directories keep the cases apart, while the reflection test changes a process-wide
 * console variable and has to put it back.
 */
#include "Ostrel_Grove/Checks/OstrelNetworkViewportWaterCapture.h"

#include "Core/ConsoleManager.h"
#include "Ostrel_Grove/Checks/OstrelAuditConsoleVariables.h"
#include "Runtime/Core/PlatformTestSupport.h"

#include <gtest/gtest.h>
#include <zlib.h>

#include <filesystem>
#include <string>
#include <utility>
#include <vector>

// Knowing a folder is not enough to write into it: the report is written only when the claim flag
// is set too. The return value and the file on disk are checked against the same expectation, so a
// false return that still left a file behind would fail.
TEST(OstrelNetworkViewportWaterCaptureTest, WritesVerificationOnlyIntoAFolderThisCaptureClaimed)
{
	const struct
	{
		const char* Name;
		bool bFolderKnown;
		bool bClaimed;
		bool bWritten;
	} Cases[] = {
		{"no folder yet", false, false, false},
		{"a folder left by an earlier run", true, false, false},
		{"the capture's own folder", true, true, true},
	};
	for (const auto& Case : Cases)
	{
		PlatformTest::FScopedTempDir Temp;
		ASSERT_TRUE(Temp.IsValid());
		// The directory exists in all three cases, so a refusal can only come from the state's two
		// fields and not from a path that could not be opened.
		std::filesystem::create_directories(Temp.Native() / "water-gameplay");
		FNetworkViewportWaterCaptureState State;
		State.CaptureFolder = Case.bFolderKnown ? Temp.Path("water-gameplay") : FString();
		State.bFolderClaimed = Case.bClaimed;
		EXPECT_EQ(State.WriteVerification(false, FString()), Case.bWritten) << Case.Name;
		EXPECT_EQ(std::filesystem::exists(Temp.Native() / "water-gameplay" / "verification.json"), Case.bWritten) << Case.Name;
	}
}

// Writes the report twice through one state. The second text has to replace the first in the same
// file, and the placement object appears only once the state holds one.
TEST(OstrelNetworkViewportWaterCaptureTest, TheLatestReportReplacesTheLastAndCarriesThePlacementOnlyOnceVerified)
{
	PlatformTest::FScopedTempDir Temp;
	ASSERT_TRUE(Temp.IsValid());
	std::filesystem::create_directories(Temp.Native() / "water-gameplay");
	FNetworkViewportWaterCaptureState State;
	State.CaptureFolder = Temp.Path("water-gameplay");
	State.bFolderClaimed = true;
	const std::filesystem::path File = Temp.Native() / "water-gameplay" / "verification.json";

	ASSERT_TRUE(State.WriteVerification(false, TEXT("Gameplay water placement receipt is stale")));
	std::string Text = PlatformTest::ReadRawText(File);
	EXPECT_NE(Text.find("\"complete\": false"), std::string::npos) << Text;
	EXPECT_NE(Text.find("\"failure\": \"Gameplay water placement receipt is stale\""), std::string::npos) << Text;
	// The setup count follows bSetUp, which is still false here, so a failure before the view was
	// turned is reported with 0 setups.
	EXPECT_NE(Text.find("\"one_time_client_yaw_pitch_setups\": 0"), std::string::npos) << Text;
	EXPECT_EQ(Text.find("server_fixture_placement"), std::string::npos) << "no placement before the check passed: " << Text;

	// From here the state looks like a finished capture: set up, 240 distinct updates, a verified
	// placement and a full set of samples.
	State.bSetUp = true;
	State.DistinctUpdates = 240;
	State.ServerFixturePlacement = MakeShared<FJsonObject>();
	State.ServerFixturePlacement->SetBoolField(TEXT("client_arrival_matches"), true);
	// Filling up to SampleCap ties the constant to the report: the text expected below says 12
	// samples, so changing the cap fails this test until that text is changed as well.
	for (int32 Sample = 0; Sample < FNetworkViewportWaterCaptureState::SampleCap; ++Sample)
	{
		State.Samples.Add(MakeShared<FJsonValueNumber>(Sample));
	}
	ASSERT_TRUE(State.WriteVerification(true, FString()));
	Text = PlatformTest::ReadRawText(File);
	EXPECT_NE(Text.find("\"complete\": true"), std::string::npos) << Text;
	EXPECT_NE(Text.find("\"failure\": \"\""), std::string::npos) << Text;
	EXPECT_NE(Text.find("\"samples\": 12"), std::string::npos) << Text;
	EXPECT_NE(Text.find("\"client_arrival_matches\": true"), std::string::npos) << Text;
	// A reviewer reads the report top down: its keys come in one fixed order.
	const char* Order[] = {"\"complete\"", "\"failure\"", "\"actual_authenticated_network\"", "\"gpu_profile_requested\"",
		"\"warmup_distinct_game_updates\"", "\"samples\"", "\"sample_cap\"", "\"server_fixture_placement\"",
		"\"samples_state_at_screenshot_callback\"", "\"periodic_runtime_states\""};
	// Zero works as the starting offset because the report's opening brace takes that place, so
	// even the first key is found at a greater offset. The closing quote in each search text
	// matters: "samples" does not match inside "samples_state_at_screenshot_callback".
	size_t Previous = 0;
	for (const char* Key : Order)
	{
		const size_t At = Text.find(Key);
		ASSERT_NE(At, std::string::npos) << Key;
		EXPECT_GT(At, Previous) << Key << " out of order";
		Previous = At;
	}
}

namespace
{
using FWaterState = FNetworkViewportWaterCaptureState;

// The client's own arrival that the server's placement receipt below describes.
FWaterState::FClientArrival MakeClientArrival()
{
	FWaterState::FClientArrival Client;
	Client.WorldSeed = 15917;
	// Each of the four parts prints as eight hexadecimal digits, so 0x1234, 0x5678, 0x9abc, 0xdef0
	// becomes 00001234 00005678 00009ABC 0000DEF0, the arrival_instance of the receipt below.
	// Seed, revision, yaw and location have to agree with that receipt in the same way.
	Client.Arrival.Identity.Instance = FGuid(0x1234, 0x5678, 0x9abc, 0xdef0);
	Client.Arrival.Identity.Revision = 7;
	Client.Arrival.Facing = FRotator(0.0, 90.0, 0.0);
	Client.Location = FVector(-274500.0, 352860.0, 118.15);
	return Client;
}

// The receipt as the server writes it for that arrival, with one key replaced by the case's text.
std::string MakeReceiptText(const std::string& Key = std::string(), const std::string& Value = std::string())
{
	// The values are raw JSON text, so strings bring their own quotes. That lets a case change a
	// field's type as well as its value, as the yaw given as "90" in quotes does.
	const std::vector<std::pair<std::string, std::string>> Fields = {
		{"authenticated_private_server", "true"},
		{"ordinary_arrival_commit", "true"},
		{"collision_checked", "true"},
		{"ordinary_checkpoint_clearance", "true"},
		{"physical_walk_acceptance", "false"},
		{"fixture_placements", "1"},
		{"actual_center", "\"X=-274500.000 Y=352860.000 Z=118.150\""},
		{"capsule_radius", "34"},
		{"capsule_half_height", "96"},
		{"world_seed", "15917"},
		{"arrival_revision", "7"},
		{"arrival_instance", "\"000012340000567800009ABC0000DEF0\""},
		{"server_arrival_yaw", "90"},
		{"server_arrival_acknowledged", "true"},
	};
	std::string Text = "{";
	for (const auto& [Name, FieldValue] : Fields)
	{
		// A named key with an empty value is left out altogether, which is how a case asks for a
		// receipt lacking that field. With the default empty key no name matches and the receipt
		// comes out whole.
		if (Name == Key && Value.empty())
		{
			continue;
		}
		// The comma depends on whether anything follows the opening brace yet, not on the field's
		// index, so the text stays valid JSON even when the first field is the one left out.
		Text += (Text.size() > 1 ? ",\"" : "\"") + Name + "\":" + (Name == Key ? Value : FieldValue);
	}
	return Text + "}";
}
} // namespace

TEST(OstrelNetworkViewportWaterCaptureTest, TakesOnlyAPlacementReceiptOfExactlyThisSurvivorsArrival)
{
	const struct
	{
		const char* Name;
		std::string Text;
		bool bAccepted;
	} Cases[] = {
		{"the server's receipt", MakeReceiptText(), true},
		{"4.9 cm off", MakeReceiptText("actual_center", "\"X=-274504.900 Y=352860.000 Z=118.150\""), true},
		{"5.1 cm off", MakeReceiptText("actual_center", "\"X=-274505.100 Y=352860.000 Z=118.150\""), false},
		{"a centre without Z", MakeReceiptText("actual_center", "\"X=-274500.000 Y=352860.000\""), false},
		{"a crouched capsule", MakeReceiptText("capsule_half_height", "96.02"), false},
		{"a thin capsule", MakeReceiptText("capsule_radius", "33.98"), false},
		{"not yet acknowledged", MakeReceiptText("server_arrival_acknowledged", ""), false},
		{"acknowledgement false", MakeReceiptText("server_arrival_acknowledged", "false"), false},
		{"two placements", MakeReceiptText("fixture_placements", "2"), false},
		{"another world", MakeReceiptText("world_seed", "15918"), false},
		{"an older arrival", MakeReceiptText("arrival_revision", "6"), false},
		{"another instance", MakeReceiptText("arrival_instance", "\"000012340000567800009ABC0000DEF1\""), false},
		{"the instance in lower case", MakeReceiptText("arrival_instance", "\"000012340000567800009abc0000def0\""), true},
		{"yaw 0.009 off", MakeReceiptText("server_arrival_yaw", "90.009"), true},
		{"yaw 0.02 off", MakeReceiptText("server_arrival_yaw", "90.02"), false},
		{"yaw as text", MakeReceiptText("server_arrival_yaw", "\"90\""), false},
		{"not JSON", "{\"authenticated_private_server\": tru", false},
		{"empty", "", false},
		{"too large", MakeReceiptText() + std::string(16384, ' '), false},
	};
	// The oversized case adds 16384 spaces after a complete receipt. Trailing blanks are legal
	// JSON, so its size and not its syntax has to be what refuses it.
	for (const auto& Case : Cases)
	{
		PlatformTest::FScopedTempDir Temp;
		ASSERT_TRUE(Temp.IsValid());
		PlatformTest::WriteRawText(Temp.Native() / "server.water-positioned.json", Case.Text);
		FString Mismatch;
		const TSharedPtr<FJsonObject> Placement =
			FWaterState::ReadPlacementReceipt(Temp.Path("server.water-positioned.json"), MakeClientArrival(), Mismatch);
		EXPECT_EQ(Placement.IsValid(), Case.bAccepted) << Case.Name;
		// The reader's two results must agree: an accepted receipt leaves the mismatch text empty
		// and a refused one says why.
		EXPECT_EQ(Mismatch.IsEmpty(), Case.bAccepted) << Case.Name << ": " << Mismatch.ToUtf8();
		if (Placement)
		{
			// The receipt text has no client_received fields, so the reader must add them to the
			// object it returns, taking the yaw from the client's arrival. For the validity field
			// only its presence is checked.
			EXPECT_EQ(Placement->GetNumberField(TEXT("client_received_arrival_yaw")), 90.0) << Case.Name;
			EXPECT_TRUE(Placement->HasField(TEXT("client_received_arrival_valid"))) << Case.Name;
		}
	}
}

// Facings are compared around the circle. Server yaw 179.995 and client yaw -179.999 differ by
// 359.994 as plain numbers but by only 0.006 degrees across the wrap, so the receipt is taken.
TEST(OstrelNetworkViewportWaterCaptureTest, ReadsTheServerYawAcrossTheWrap)
{
	PlatformTest::FScopedTempDir Temp;
	ASSERT_TRUE(Temp.IsValid());
	PlatformTest::WriteRawText(Temp.Native() / "server.water-positioned.json", MakeReceiptText("server_arrival_yaw", "179.995"));
	FWaterState::FClientArrival Client = MakeClientArrival();
	Client.Arrival.Facing.Yaw = -179.999;
	FString Mismatch;
	EXPECT_TRUE(FWaterState::ReadPlacementReceipt(Temp.Path("server.water-positioned.json"), Client, Mismatch).IsValid()) << Mismatch.ToUtf8();
	// Now 0.015 degrees lie between the two on the same side of the wrap, which is too much. The
	// refusal names the client's yaw with three decimals.
	Client.Arrival.Facing.Yaw = 179.98;
	EXPECT_FALSE(FWaterState::ReadPlacementReceipt(Temp.Path("server.water-positioned.json"), Client, Mismatch).IsValid());
	EXPECT_EQ(Mismatch.ToUtf8(), "another facing than the client's yaw 179.980");
}

// Without switches the view is pitch -8 and yaw 0. The limits themselves are accepted, as pitch
// -85 and yaw -360 show, while half a degree past them, nan, inf and plain words are refused. The
// angles listed for refused cases are fillers that nothing compares.
TEST(OstrelNetworkViewportWaterCaptureTest, TurnsTheViewOnlyWithinTheFixtureRange)
{
	const struct
	{
		const TCHAR* CommandLine;
		bool bAccepted;
		double Pitch;
		double Yaw;
	} Cases[] = {
		{TEXT("-game"), true, -8.0, 0.0},
		{TEXT("-game -NetworkWaterViewPitch=-85"), true, -85.0, 0.0},
		{TEXT("-game -NetworkWaterViewPitch=-85.5"), false, 0.0, 0.0},
		{TEXT("-game -NetworkWaterViewYaw=-360 -NetworkWaterViewPitch=12.5"), true, 12.5, -360.0},
		{TEXT("-game -NetworkWaterViewYaw=360.5"), false, 0.0, 0.0},
		{TEXT("-game -NetworkWaterViewYaw=nan"), false, 0.0, 0.0},
		{TEXT("-game -NetworkWaterViewPitch=inf"), false, 0.0, 0.0},
		{TEXT("-game -NetworkWaterViewYaw=east"), false, 0.0, 0.0},
	};
	for (const auto& Case : Cases)
	{
		// Starting from 1, 2, 3 shows that the parser writes all three angles. A roll it left
		// alone would still read 3 instead of 0.
		FRotator Rotation(1.0, 2.0, 3.0);
		EXPECT_EQ(FWaterState::ParseViewRotation(Case.CommandLine, Rotation), Case.bAccepted) << FString(Case.CommandLine).ToUtf8();
		if (Case.bAccepted)
		{
			EXPECT_EQ(Rotation.Pitch, Case.Pitch) << FString(Case.CommandLine).ToUtf8();
			EXPECT_EQ(Rotation.Yaw, Case.Yaw) << FString(Case.CommandLine).ToUtf8();
			EXPECT_EQ(Rotation.Roll, 0.0) << FString(Case.CommandLine).ToUtf8();
		}
	}
}

TEST(OstrelNetworkViewportWaterCaptureTest, SetsOnlyTheReflectionControlsGivenWithinTheirRangesThatTheRendererHas)
{
	// This is the process-wide variable, so a value left changed would leak into later cases and
	// tests. That is why each case compares it again after the restore.
	IConsoleVariable* Reflection = IConsoleManager::Get().FindConsoleVariable(TEXT("r.Water.SingleLayer.Reflection"));
	ASSERT_NE(Reflection, nullptr);
	const struct
	{
		const TCHAR* CommandLine;
		bool bAccepted;
		// What the reflection method reads while the audit holds its changes; null for unchanged.
		const TCHAR* Expected;
	} Cases[] = {
		{TEXT("-game"), true, nullptr},
		{TEXT("-game -NetworkWaterReflectionMode=3"), true, TEXT("3")},
		{TEXT("-game -NetworkWaterReflectionMode=0"), true, TEXT("0")},
		{TEXT("-game -NetworkWaterReflectionMode=4"), false, nullptr},
		{TEXT("-game -NetworkWaterReflectionMode=-1"), false, nullptr},
		{TEXT("-game -NetworkWaterReflectionMode=two"), false, nullptr},
		{TEXT("-game -NetworkWaterSSRTemporal=2"), false, nullptr},
		// The renderer has no screen-space reflections to filter: the switches are refused, not quietly ignored.
		{TEXT("-game -NetworkWaterSSRTemporal=1"), false, nullptr},
		{TEXT("-game -NetworkWaterSSRTAA=0"), false, nullptr},
	};
	for (const auto& Case : Cases)
	{
		// Read afresh for each case. Modes 3 and 0 are both tried, so at least one of them differs
		// from whatever value was set before, and a control that did nothing would be noticed.
		const FString Before = Reflection->GetString();
		FOstrelAuditConsoleVariables ConsoleVariables;
		EXPECT_EQ(FWaterState::ApplyReflectionControls(Case.CommandLine, ConsoleVariables), Case.bAccepted) << FString(Case.CommandLine).ToUtf8();
		// Checked while the changes are still held. For a refused switch the old value must
		// already be in place here, before anything has been restored.
		EXPECT_EQ(Reflection->GetString().ToUtf8(), (Case.Expected ? FString(Case.Expected) : Before).ToUtf8()) << FString(Case.CommandLine).ToUtf8();
		ConsoleVariables.RestoreAll();
		EXPECT_EQ(Reflection->GetString().ToUtf8(), Before.ToUtf8()) << FString(Case.CommandLine).ToUtf8();
	}
}

// An empty text means the capture may go on. Speed and distance from the setup point both pass at
// 1.9 and fail at 2.1, and either one alone is enough to fail. World time equal to the setup time
// still passes, but 41.9 after 42.0 does not.
TEST(OstrelNetworkViewportWaterCaptureTest, FailsOnceTheSurvivorMovesOrTheWorldStopsAfterTheSetup)
{
	const char* Moved = "Stationary gameplay water capture moved after setup; no camera or movement freezing was applied";
	const char* Lost = "Gameplay water capture lost advancing world state or its physical water surface";
	FWaterState State;
	State.SetupLocation = FVector(100.0, 200.0, 300.0);
	State.SetupWorldTime = 42.0;
	// The slow drift of (1.5, 2.0, 0) is 2.5 cm long although neither axis exceeds 2, so the
	// distance as a whole has to be judged. The sinking case shows that height counts too.
	const struct
	{
		const char* Name;
		double Speed;
		FVector Offset;
		double WorldTime;
		bool bWater;
		const char* Failure;
	} Cases[] = {
		{"standing", 0.0, FVector::ZeroVector, 42.0, true, ""},
		{"settling within both bounds", 1.9, FVector(1.9, 0.0, 0.0), 50.0, true, ""},
		{"drifted 2.5 cm slowly", 1.0, FVector(1.5, 2.0, 0.0), 50.0, true, Moved},
		{"sinking 2.1 cm", 0.5, FVector(0.0, 0.0, -2.1), 50.0, true, Moved},
		{"moving off", 2.1, FVector::ZeroVector, 50.0, true, Moved},
		{"the world's time went back", 0.0, FVector::ZeroVector, 41.9, true, Lost},
		{"the water surface is gone", 0.0, FVector::ZeroVector, 50.0, false, Lost},
	};
	for (const auto& Case : Cases)
	{
		EXPECT_EQ(State.JudgeSinceSetup(Case.Speed, State.SetupLocation + Case.Offset, Case.WorldTime, Case.bWater).ToUtf8(), Case.Failure)
			<< Case.Name;
	}
}

// The state that would go past the cap is refused and not stored, and the ones already kept stay
// as they were.
TEST(OstrelNetworkViewportWaterCaptureTest, KeepsPeriodicStatesUpToItsBound)
{
	FWaterState State;
	for (int32 Index = 0; Index < FWaterState::PeriodicCap; ++Index)
	{
		ASSERT_TRUE(State.AddPeriodicState(MakeShared<FJsonObject>())) << Index;
	}
	EXPECT_FALSE(State.AddPeriodicState(MakeShared<FJsonObject>()));
	EXPECT_EQ(State.PeriodicStates.Num(), FWaterState::PeriodicCap);
}

TEST(OstrelNetworkViewportWaterCaptureTest, MeasuresLumaLitAndClippedPixelsAndThePixelChecksum)
{
	// Just black (R+G+B 30), just lit (31), just below clipping (249) and clipped in one channel (250).
	const TArray<FColor> Pixels = {FColor(10, 10, 10, 255), FColor(11, 10, 10, 255), FColor(249, 249, 249, 255), FColor(0, 250, 0, 255)};
	// A pixel counts as lit when R+G+B is above 30, and as clipped when a single channel reaches
	// 250. That gives three lit pixels of four, 0.75, and one clipped, 0.25.
	const FWaterState::FImageMeasure Measure = FWaterState::MeasureImage(Pixels);
	EXPECT_EQ(Measure.NonblackPixels, 3);
	EXPECT_DOUBLE_EQ(Measure.NonblackFraction, 0.75);
	EXPECT_DOUBLE_EQ(Measure.ClippedFraction, 0.25);
	// The three weights add up to 1, so a grey pixel's luma is its own value. The four lumas are
	// 10, 10.2126, 249 and 178.8, which average to about 112.003.
	const double Luma = (10.0 + (0.2126 * 11 + 0.7152 * 10 + 0.0722 * 10) + 249.0 + 0.7152 * 250) / 4.0;
	EXPECT_NEAR(Measure.MeanLuma, Luma, 1e-9);
	// The bytes as they lie in memory, four per pixel.
	EXPECT_EQ(Measure.PixelCrc, crc32(0, reinterpret_cast<const Bytef*>(Pixels.GetData()), Pixels.Num() * sizeof(FColor)));
}

namespace
{
// A capture that claimed its folder and asked for its first screenshot.
struct FPendingCapture
{
	PlatformTest::FScopedTempDir Temp;
	FWaterState State;

	// Leaves the state as it is between asking for a screenshot and receiving its pixels: folder
	// claimed, view set up, file name pending, request made at frame 500. The PNG itself does not
	// exist yet.
	FPendingCapture()
	{
		std::filesystem::create_directories(Temp.Native() / "water-gameplay");
		State.CaptureFolder = Temp.Path("water-gameplay");
		State.bFolderClaimed = true;
		State.bSetUp = true;
		State.PendingScreenshot = Temp.Path("water-gameplay/gameplay-water-00.png");
		State.RequestFrame = 500;
	}
	std::filesystem::path File(const char* Name) const { return Temp.Native() / "water-gameplay" / Name; }
};

TSharedRef<FJsonObject> MakeSampleRecord(bool bViewAvailable)
{
	// The part of a sample known before the pixels are measured. StoreScreenshot adds the image's
	// name and measurements, and the view flag decides whether a lit picture is accepted.
	TSharedRef<FJsonObject> Record = MakeShared<FJsonObject>();
	Record->SetNumberField(TEXT("engine_frame"), 510);
	Record->SetBoolField(TEXT("final_local_player_view_available"), bViewAvailable);
	return Record;
}

// A lit, varied 1080p frame that compresses to more than a kilobyte.
TArray<FColor> MakeLitFrame()
{
	TArray<FColor> Pixels;
	Pixels.SetNum(1920 * 1080);
	for (int32 Index = 0; Index < Pixels.Num(); ++Index)
	{
		// The channels run over 40 to 136, 60 to 148 and 90 to 172, so each pixel is well above
		// black and below clipping. The periods 97, 89 and 83 share no factor, so the pattern
		// repeats only after 716539 pixels, which keeps the PNG from shrinking to almost nothing.
		Pixels[Index] = FColor(uint8(40 + Index % 97), uint8(60 + Index % 89), uint8(90 + Index % 83), 255);
	}
	return Pixels;
}
} // namespace

// A blank picture is refused only after it has been stored: the PNG is written, the sample
// recorded, the pending name cleared and the report renewed, and the error is returned on top of
// that.
TEST(OstrelNetworkViewportWaterCaptureTest, ABlackScreenshotIsKeptAsEvidenceAndRefused)
{
	FPendingCapture Capture;
	TArray<FColor> Black;
	Black.Init(FColor(0, 0, 0, 255), 1920 * 1080);
	const FString Error = Capture.State.StoreScreenshot(1920, 1080, Black, MakeSampleRecord(true), 510);
	EXPECT_EQ(Error.ToUtf8(), "Actual gameplay viewport is effectively blank; retained PNG is rendering failure evidence, not successful water acceptance");
	EXPECT_TRUE(std::filesystem::exists(Capture.File("gameplay-water-00.png")));
	ASSERT_EQ(Capture.State.Samples.Num(), 1);
	const TSharedPtr<FJsonObject> Sample = Capture.State.Samples[0]->AsObject();
	EXPECT_EQ(Sample->GetNumberField(TEXT("nonblack_fraction")), 0.0);
	EXPECT_EQ(Sample->GetStringField(TEXT("image")).ToUtf8(), "gameplay-water-00.png");
	EXPECT_EQ(Sample->GetNumberField(TEXT("screenshot_request_frame")), 500.0);
	EXPECT_TRUE(Capture.State.PendingScreenshot.IsEmpty());
	// The next sample is due ten frames after the 510 passed in as the frame of this screenshot.
	EXPECT_EQ(Capture.State.NextSampleFrame, 520u);
	// The test never calls WriteVerification, so this report comes from StoreScreenshot itself.
	// One stored sample does not make it complete.
	const std::string Report = PlatformTest::ReadRawText(Capture.File("verification.json"));
	EXPECT_NE(Report.find("\"samples\": 1"), std::string::npos) << Report;
	EXPECT_NE(Report.find("\"complete\": false"), std::string::npos) << Report;
}

// The two halves differ only in the record's view flag. Each has its own capture, because a second
// picture under the same name would be refused for another reason.
TEST(OstrelNetworkViewportWaterCaptureTest, ALitScreenshotIsAcceptedOnlyWithTheLocalPlayersView)
{
	{
		FPendingCapture Capture;
		EXPECT_EQ(Capture.State.StoreScreenshot(1920, 1080, MakeLitFrame(), MakeSampleRecord(true), 510).ToUtf8(), "");
		EXPECT_EQ(Capture.State.Samples.Num(), 1);
		EXPECT_GT(std::filesystem::file_size(Capture.File("gameplay-water-00.png")), 1024u);
	}
	{
		FPendingCapture Capture;
		EXPECT_EQ(Capture.State.StoreScreenshot(1920, 1080, MakeLitFrame(), MakeSampleRecord(false), 510).ToUtf8(),
			"Local-player PP snapshot could not be calculated for the retained gameplay screenshot");
		EXPECT_TRUE(std::filesystem::exists(Capture.File("gameplay-water-00.png")));
	}
}

// Here the failure comes before anything is recorded. The earlier bytes stay, no sample is added
// and the name remains pending, unlike the blank picture, which counts as a stored sample.
TEST(OstrelNetworkViewportWaterCaptureTest, NeverWritesAScreenshotOverEarlierEvidence)
{
	FPendingCapture Capture;
	PlatformTest::WriteRawText(Capture.File("gameplay-water-00.png"), "earlier");
	EXPECT_EQ(Capture.State.StoreScreenshot(1920, 1080, MakeLitFrame(), MakeSampleRecord(true), 510).ToUtf8(),
		"Actual gameplay viewport PNG export failed or would overwrite evidence");
	EXPECT_EQ(PlatformTest::ReadRawText(Capture.File("gameplay-water-00.png")), "earlier");
	EXPECT_TRUE(Capture.State.Samples.IsEmpty());
	EXPECT_FALSE(Capture.State.PendingScreenshot.IsEmpty());
}
