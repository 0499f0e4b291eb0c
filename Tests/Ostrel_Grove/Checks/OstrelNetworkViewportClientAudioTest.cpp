// The audio phase's judgements: a level's recording read back, where a muted mix, a file cut short or one the device
// did not write as 16-bit PCM fails and an audible one passes; and the held walk through the Poolrooms water, which
// gives up on floor that never splashes.

#include "Ostrel_Grove/Checks/OstrelNetworkViewportClientCommand.h"

#include "Audio/WavFile.h"
#include "Runtime/Core/PlatformTestSupport.h"

#include <gtest/gtest.h>

#include <functional>
#include <vector>

namespace
{
using FClientCommand = FNetworkViewportClientCommand;

// A mono 48 kHz recording of Count samples, each made by Sample from its index.
std::vector<uint8> MakeWav(int32 Count, const std::function<int16(int32)>& Sample)
{
	TArray<int16> Samples;
	for (int32 Index = 0; Index < Count; ++Index)
	{
		Samples.Add(Sample(Index));
	}
	const TArray<uint8> Bytes = FWavFile::Encode(48000, 1, Samples);
	return std::vector<uint8>(Bytes.GetData(), Bytes.GetData() + Bytes.Num());
}

// The header's bits per sample, after "RIFF", the size, "WAVE", the format chunk's header and its first 14 bytes.
constexpr size_t BitsPerSampleOffset = 34;

TEST(OstrelNetworkViewportClientAudioTest, AMutedOrBrokenRecordingFailsWithItsTextAndAnAudibleOnePasses)
{
	const char* Invalid = "Client mixer recording did not export valid PCM";
	const char* Silent = "Online game-world mixer exports audible non-silent ambience";
	std::vector<uint8> EightBit = MakeWav(2000, [](int32 Index) { return static_cast<int16>(Index % 2 ? 3000 : -3000); });
	EightBit[BitsPerSampleOffset] = 8;
	std::vector<uint8> Truncated = MakeWav(2000, [](int32 Index) { return static_cast<int16>(Index % 2 ? 3000 : -3000); });
	Truncated.resize(Truncated.size() - 100);
	const struct
	{
		const char* Name;
		std::vector<uint8> Bytes;
		const char* Failure;
	} Cases[] = {
		{"silent", MakeWav(2000, [](int32) { return int16(0); }), Silent},
		// Four samples of 20 in 2000: an RMS of 1.4e-5 of full scale, under the 5e-5 bound.
		{"a few quiet samples", MakeWav(2000, [](int32 Index) { return static_cast<int16>(Index % 500 == 0 ? 20 : 0); }), Silent},
		// A steady 1 of 32768 is 3.1e-5, under the bound; a steady 2 is 6.1e-5, over it.
		{"a faint hum under the bound", MakeWav(2000, [](int32) { return int16(1); }), Silent},
		{"a faint hum over the bound", MakeWav(2000, [](int32) { return int16(2); }), ""},
		{"audible", MakeWav(2000, [](int32 Index) { return static_cast<int16>(Index % 2 ? 3000 : -3000); }), ""},
		// 1000 bytes of samples are the least a recording may hold.
		{"shortest accepted", MakeWav(500, [](int32 Index) { return static_cast<int16>(Index % 2 ? 3000 : -3000); }), ""},
		{"one sample too short", MakeWav(499, [](int32 Index) { return static_cast<int16>(Index % 2 ? 3000 : -3000); }), Invalid},
		{"cut off before its samples end", Truncated, Invalid},
		{"8-bit", EightBit, Invalid},
		{"not a WAV file", std::vector<uint8>{'O', 'g', 'g', 'S', 0, 0, 0, 0, 0, 0, 0, 0}, Invalid},
	};
	PlatformTest::FScopedTempDir Temp;
	for (const auto& Case : Cases)
	{
		PlatformTest::WriteRawBytes(Temp.Native() / "client2-Level0.wav", Case.Bytes);
		const FClientCommand::FLevelRecording Recording = FClientCommand::MeasureLevelRecording(Temp.Path("client2-Level0.wav"));
		EXPECT_EQ(FClientCommand::JudgeLevelRecording(Recording).ToUtf8(), Case.Failure) << Case.Name << ": rms " << Recording.Rms;
	}
	EXPECT_EQ(FClientCommand::JudgeLevelRecording(FClientCommand::MeasureLevelRecording(Temp.Path("missing.wav"))).ToUtf8(), Invalid);
}

TEST(OstrelNetworkViewportClientAudioTest, MeasuresTheRecordingsLoudnessAndFormat)
{
	PlatformTest::FScopedTempDir Temp;
	TArray<int16> Samples;
	for (int32 Frame = 0; Frame < 1000; ++Frame)
	{
		// Left a square wave of half scale, right silent: an RMS over both channels of a half times the root of a half.
		Samples.Add(Frame % 2 ? 16384 : -16384);
		Samples.Add(0);
	}
	FString Error;
	ASSERT_TRUE(FWavFile::Write(Temp.Path("stereo.wav"), 44100, 2, Samples, Error)) << Error.ToUtf8();
	const FClientCommand::FLevelRecording Recording = FClientCommand::MeasureLevelRecording(Temp.Path("stereo.wav"));
	ASSERT_TRUE(Recording.bValidPcm);
	EXPECT_NEAR(Recording.Rms, 0.5 * FMath::Sqrt(0.5), 1e-9);
	EXPECT_DOUBLE_EQ(Recording.Peak, 0.5);
	EXPECT_EQ(Recording.NumChannels, 2);
	EXPECT_EQ(Recording.SampleRate, 44100);
}

TEST(OstrelNetworkViewportClientAudioTest, AWalkThatNeverSplashesGivesUpOnlyAfterTwentySecondsAndSixtyFrames)
{
	using EWalk = FClientCommand::EWaterMovement;
	const struct
	{
		const char* Name;
		double Seconds;
		int32 Frames;
		double Speed;
		int32 WaterSteps;
		EWalk Expected;
	} Cases[] = {
		{"splashing along", 2.0, 30, 300.0, 2, EWalk::Splashing},
		{"one splash so far", 2.0, 30, 300.0, 1, EWalk::Moving},
		{"splashes but standing", 2.0, 30, 10.0, 4, EWalk::Moving},
		// Dry floor: walking without a water step until both limits are passed.
		{"dry at 20 s", 20.0, 600, 300.0, 0, EWalk::Moving},
		{"dry after 20 s but only 59 frames", 25.0, 59, 300.0, 0, EWalk::Moving},
		{"dry after 20 s and 60 frames", 20.5, 60, 300.0, 0, EWalk::NoWaterAudio},
		{"splashing too late", 20.5, 60, 300.0, 3, EWalk::NoWaterAudio},
	};
	for (const auto& Case : Cases)
	{
		EXPECT_EQ(FClientCommand::JudgeWaterMovement(Case.Seconds, Case.Frames, Case.Speed, Case.WaterSteps), Case.Expected) << Case.Name;
	}
}
} // namespace
