// Opening sound through SDL's ALSA driver on a machine without a sound card: the ALSA library's own error lines
// must not reach standard error (the client's log); the audio layer says itself that sound is silent.

#include "Audio/AudioMixer.h"
#include "Audio/AudioOutput.h"
#include "Audio/SDLVoiceCapture.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <unistd.h>

namespace
{
// What the process writes to standard error while Run runs.
template <typename FunctionType>
std::string CaptureStandardError(FunctionType&& Run)
{
	char Path[] = "/tmp/ostrel-stderr-XXXXXX";
	const int File = mkstemp(Path);
	EXPECT_GE(File, 0);
	std::fflush(stderr);
	const int Saved = dup(STDERR_FILENO);
	dup2(File, STDERR_FILENO);
	Run();
	std::fflush(stderr);
	dup2(Saved, STDERR_FILENO);
	close(Saved);
	close(File);
	std::ifstream Stream(Path);
	std::stringstream Text;
	Text << Stream.rdbuf();
	std::remove(Path);
	return Text.str();
}

TEST(AlsaErrorSilencerTest, OpeningSoundAndTheMicrophoneThroughAlsaPrintsNoLibraryErrors)
{
	setenv("SDL_AUDIODRIVER", "alsa", 1);
	const std::string Printed = CaptureStandardError(
		[]
		{
			FAudioMixer Mixer;
			FSdlAudioOutput Output;
			Output.Start(Mixer);
			Output.Stop();
			FSDLVoiceCapture Capture;
			Capture.Init(FString(), 16000, 1);
			Capture.Start();
			Capture.Stop();
		});
	unsetenv("SDL_AUDIODRIVER");
	EXPECT_EQ(Printed.find("ALSA lib"), std::string::npos) << Printed;
}
} // namespace
