// The voice module's captures: the platform microphone fails cleanly where there is none, an installed factory
// stands in for it, and voice switched off in the configuration gives no capture at all.

#include "Audio/SDLVoiceCapture.h"
#include "Audio/VoiceModule.h"
#include "Support/ScopedEngineConfig.h"

#include <gtest/gtest.h>

#include <SDL2/SDL_timer.h>

#include <cstdlib>

namespace
{
// Picks SDL's audio driver for one test.
class FScopedAudioDriver
{
public:
	// SDL reads this variable when its audio subsystem starts, so the guard must exist before a
	// capture starts. Declared first in a test, it is also destroyed after the capture.
	explicit FScopedAudioDriver(const char* Driver) { setenv("SDL_AUDIODRIVER", Driver, 1); }
	~FScopedAudioDriver() { unsetenv("SDL_AUDIODRIVER"); }
};

TEST(SDLVoiceCaptureTest, WithoutAnAudioSystemStartFailsAndNothingIsCaptured)
{
	const FScopedAudioDriver Driver("no-such-driver");
	FSDLVoiceCapture Capture;
	// Init accepts the format even though no audio driver can be loaded; the failure shows only in
	// Start.
	ASSERT_TRUE(Capture.Init(FString(), 16000, 1));
	EXPECT_FALSE(Capture.Start());
	EXPECT_FALSE(Capture.IsCapturing());
	// Starts at a value other than 0 so that a call which leaves the output untouched is caught.
	// Read below does the same.
	uint32 Available = 7;
	EXPECT_EQ(Capture.GetCaptureState(Available), EVoiceCaptureState::NotCapturing);
	EXPECT_EQ(Available, 0u);
	uint8 Buffer[64];
	uint32 Read = 7;
	EXPECT_EQ(Capture.GetVoiceData(Buffer, sizeof(Buffer), Read), EVoiceCaptureState::NotCapturing);
	EXPECT_EQ(Read, 0u);
	// Stop and Shutdown are called on a capture that never started, and neither may leave a state
	// in which the next Start succeeds.
	Capture.Stop();
	Capture.Shutdown();
	EXPECT_FALSE(Capture.Start()) << "a second attempt fails the same way";
}

// SDL's dummy driver captures silence at the pace of a real device.
TEST(SDLVoiceCaptureTest, ARunningCaptureDeliversWholeSamples)
{
	const FScopedAudioDriver Driver("dummy");
	FSDLVoiceCapture Capture;
	ASSERT_TRUE(Capture.Init(FString(), 16000, 1));
	ASSERT_TRUE(Capture.Start());
	EXPECT_TRUE(Capture.IsCapturing());
	uint32 Available = 0;
	EVoiceCaptureState::Type State = EVoiceCaptureState::NoData;
	// Samples arrive in real time, so the test polls every 10 ms and gives up after 200 tries,
	// about two seconds.
	for (int32 Attempt = 0; Attempt < 200 && State != EVoiceCaptureState::Ok; ++Attempt)
	{
		SDL_Delay(10);
		State = Capture.GetCaptureState(Available);
	}
	ASSERT_EQ(State, EVoiceCaptureState::Ok);
	ASSERT_GT(Available, 0u);

	// 1281 is one byte more than 640 samples of 16 bits. Reading must round down to 1280, as half
	// a sample would shift the bytes of all that follows.
	uint8 Buffer[1281];
	uint32 Read = 0;
	EXPECT_EQ(Capture.GetVoiceData(Buffer, sizeof(Buffer), Read), EVoiceCaptureState::Ok);
	EXPECT_GT(Read, 0u);
	EXPECT_LE(Read, 1280u) << "an odd capacity never splits a sample";
	EXPECT_EQ(Read % 2, 0u);
	// One byte can't hold a 16-bit sample, and this is told apart from having no data.
	EXPECT_EQ(Capture.GetVoiceData(Buffer, 1, Read), EVoiceCaptureState::BufferTooSmall);

	Capture.Shutdown();
	EXPECT_FALSE(Capture.IsCapturing());
	EXPECT_EQ(Capture.GetCaptureState(Available), EVoiceCaptureState::NotCapturing);
}

TEST(SDLVoiceCaptureTest, AFormatWithoutSamplesIsRefused)
{
	FSDLVoiceCapture Capture;
	EXPECT_FALSE(Capture.Init(FString(), 0, 1));
	EXPECT_FALSE(Capture.Init(FString(), 16000, 0));
	// A refused Init leaves the capture without a format, so Start has nothing to open.
	EXPECT_FALSE(Capture.Start()) << "never initialised";
}

// Stands in for a microphone without touching any device. It records the rate it was given and
// refuses rates of zero or less, which lets the test see how the module calls Init and treats its
// answer.
class FCountingCapture : public IVoiceCapture
{
public:
	bool Init(const FString& DeviceName, int32 SampleRate, int32 NumChannels) override
	{
		InitRate = SampleRate;
		return SampleRate > 0;
	}
	void Shutdown() override {}
	bool Start() override { return true; }
	void Stop() override {}
	bool IsCapturing() override { return true; }
	EVoiceCaptureState::Type GetCaptureState(uint32& OutAvailableVoiceData) const override
	{
		OutAvailableVoiceData = 0;
		return EVoiceCaptureState::NoData;
	}
	EVoiceCaptureState::Type GetVoiceData(uint8*, uint32, uint32& OutAvailableVoiceData) override
	{
		OutAvailableVoiceData = 0;
		return EVoiceCaptureState::NoData;
	}
	int32 InitRate = 0;
};

TEST(VoiceModuleTest, AnInstalledFactoryReplacesTheMicrophoneUntilRemoved)
{
	FVoiceModule& Voice = FVoiceModule::Get();
	int32 Made = 0;
	// The lambda refers to the local Made, while the module is shared through Get, so the factory
	// is taken out again further down, before Made goes out of scope.
	Voice.SetCaptureFactory([&Made] {
		++Made;
		return TSharedPtr<IVoiceCapture>(MakeShared<FCountingCapture>());
	});
	const TSharedPtr<IVoiceCapture> Capture = Voice.CreateVoiceCapture(FString(), 16000, 1);
	ASSERT_TRUE(Capture);
	EXPECT_EQ(Made, 1);
	// The cast holds because the installed factory makes nothing but FCountingCapture. The
	// recorded rate shows that the module, not the factory, calls Init.
	EXPECT_EQ(static_cast<FCountingCapture*>(Capture.Get())->InitRate, 16000);
	// The factory does run here and Made becomes 2, but Init returns false for a rate of 0 and the
	// caller gets null.
	EXPECT_FALSE(Voice.CreateVoiceCapture(FString(), 0, 1)) << "a capture that refuses its format is not handed out";

	Voice.SetCaptureFactory(nullptr);
	const TSharedPtr<IVoiceCapture> Platform = Voice.CreateVoiceCapture(FString(), 16000, 1);
	EXPECT_TRUE(Platform);
	// Still 2 after the refused attempt, so the platform capture was made without asking the
	// removed factory.
	EXPECT_EQ(Made, 2);
	EXPECT_NE(dynamic_cast<FSDLVoiceCapture*>(Platform.Get()), nullptr);
}

TEST(VoiceModuleTest, VoiceSwitchedOffInTheConfigurationGivesNoCapture)
{
	// Set up before the module is asked anything, so both calls below see voice switched off.
	const FScopedEngineConfig Config(TEXT("[Voice]\nbEnabled=False\n"));
	EXPECT_FALSE(FVoiceModule::Get().IsVoiceEnabled());
	EXPECT_FALSE(FVoiceModule::Get().CreateVoiceCapture(FString(), 16000, 1));
	EXPECT_TRUE(FVoiceModule::Get().CreateVoiceEncoder(16000, 1, EAudioEncodeHint::VoiceEncode_Voice)) << "the codec works without a microphone";
}
} // namespace
