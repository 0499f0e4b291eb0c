// WAV files: what is written reads back the same, and malformed files are refused with a reason.

#include "Audio/WavFile.h"
#include "Runtime/Core/PlatformTestSupport.h"

#include <gtest/gtest.h>

#include <functional>

namespace
{
TEST(WavFileTest, WrittenSamplesReadBackUnchanged)
{
	PlatformTest::FScopedTempDir Dir;
	// Holds both ends of the 16-bit range and small values of either sign, where a mistake in sign
	// or byte order would show. Eight samples divide evenly into mono and stereo frames.
	const TArray<int16> Samples = {0, 1, -1, 32767, -32768, 1234, -4321, 7};
	const struct
	{
		int32 Channels;
		int32 Rate;
	} Cases[] = {{1, 16000}, {2, 48000}};
	for (const auto& Case : Cases)
	{
		// Both cases use the same name, so the second write also has to replace the first file
		// completely.
		const FString Filename = Dir.Path("round.wav");
		FString Error;
		ASSERT_TRUE(FWavFile::Write(Filename, Case.Rate, Case.Channels, Samples, Error)) << Error.ToUtf8();
		FWavFile Wav;
		ASSERT_TRUE(FWavFile::Read(Filename, Wav, Error)) << Error.ToUtf8();
		EXPECT_EQ(Wav.SampleRate, Case.Rate);
		EXPECT_EQ(Wav.NumChannels, Case.Channels);
		EXPECT_EQ(Wav.Samples, Samples);
	}
	FString Error;
	// Three samples over two channels make one and a half frames.
	EXPECT_FALSE(FWavFile::Write(Dir.Path("odd.wav"), 48000, 2, {1, 2, 3}, Error)) << "half a stereo frame";
	EXPECT_FALSE(Error.IsEmpty());
}

TEST(WavFileTest, MalformedFilesAreRefusedWithAReason)
{
	const TArray<uint8> Good = FWavFile::Encode(8000, 1, {10, 20, 30});
	// The offsets rely on the 44-byte header that Encode writes: format chunk at 12, format tag at
	// 20, channels at 22, bits per sample at 34 and data size at 40. The size edit claims 65535
	// bytes where 6 follow. Cutting to 36 bytes drops the data chunk with its header, and renaming
	// the chunk at 12 leaves the data with no format before it.
	const struct
	{
		const char* Name;
		std::function<void(TArray<uint8>&)> Damage;
	} Cases[] = {
		{"empty", [](TArray<uint8>& Bytes) { Bytes.Reset(); }},
		{"not RIFF", [](TArray<uint8>& Bytes) { Bytes[0] = 'X'; }},
		{"8-bit samples", [](TArray<uint8>& Bytes) { Bytes[34] = 8; }},
		{"compressed", [](TArray<uint8>& Bytes) { Bytes[20] = 3; }},
		{"no channels", [](TArray<uint8>& Bytes) { Bytes[22] = 0; }},
		{"data chunk longer than the file", [](TArray<uint8>& Bytes) { Bytes[40] = 0xFF; Bytes[41] = 0xFF; }},
		{"cut before the data", [](TArray<uint8>& Bytes) { Bytes.SetNum(36); }},
		{"data before the format", [](TArray<uint8>& Bytes) { Bytes[12] = 'x'; }},
	};
	for (const auto& Case : Cases)
	{
		TArray<uint8> Bytes = Good;
		Case.Damage(Bytes);
		FWavFile Wav;
		// Declared anew for each case, so a reason left by an earlier one can't satisfy the check.
		FString Error;
		EXPECT_FALSE(FWavFile::Decode(Bytes, Wav, Error)) << Case.Name;
		EXPECT_FALSE(Error.IsEmpty()) << Case.Name;
	}
	FWavFile Wav;
	FString Error;
	// The undamaged bytes must decode, which shows that the refusals above came from the damage
	// alone.
	ASSERT_TRUE(FWavFile::Decode(Good, Wav, Error)) << Error.ToUtf8();
	EXPECT_EQ(Wav.Samples, (TArray<int16>{10, 20, 30}));
	EXPECT_FALSE(FWavFile::Read(TEXT("/nonexistent/none.wav"), Wav, Error));
}
} // namespace
