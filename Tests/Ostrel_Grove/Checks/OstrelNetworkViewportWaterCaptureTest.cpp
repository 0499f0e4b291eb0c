#include "Ostrel_Grove/Checks/OstrelNetworkViewportWaterCapture.h"

#include "Runtime/Core/PlatformTestSupport.h"

#include <gtest/gtest.h>

#include <filesystem>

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
		std::filesystem::create_directories(Temp.Native() / "water-gameplay");
		FNetworkViewportWaterCaptureState State;
		State.CaptureFolder = Case.bFolderKnown ? Temp.Path("water-gameplay") : FString();
		State.bFolderClaimed = Case.bClaimed;
		EXPECT_EQ(State.WriteVerification(false, FString()), Case.bWritten) << Case.Name;
		EXPECT_EQ(std::filesystem::exists(Temp.Native() / "water-gameplay" / "verification.json"), Case.bWritten) << Case.Name;
	}
}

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
	EXPECT_NE(Text.find("\"one_time_client_yaw_pitch_setups\": 0"), std::string::npos) << Text;
	EXPECT_EQ(Text.find("server_fixture_placement"), std::string::npos) << "no placement before the check passed: " << Text;

	State.bSetUp = true;
	State.DistinctUpdates = 240;
	State.ServerFixturePlacement = MakeShared<FJsonObject>();
	State.ServerFixturePlacement->SetBoolField(TEXT("client_arrival_matches"), true);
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
	size_t Previous = 0;
	for (const char* Key : Order)
	{
		const size_t At = Text.find(Key);
		ASSERT_NE(At, std::string::npos) << Key;
		EXPECT_GT(At, Previous) << Key << " out of order";
		Previous = At;
	}
}
