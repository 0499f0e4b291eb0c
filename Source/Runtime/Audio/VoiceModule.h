#pragma once

#include "Audio/OpusVoiceCodec.h"
#include "Audio/VoiceCapture.h"
#include "Core/CoreTypes.h"
#include "Core/Function.h"
#include "Core/ModuleManager.h"
#include "Core/SharedPointer.h"
#include "Core/String.h"

// The "Voice" module: makes microphone captures and the Opus voice encoder and decoder. Captures open the platform
// microphone unless a capture factory is installed in its place (a test's fake device, for instance).
class FVoiceModule : public IModuleInterface
{
public:
	using FCaptureFactory = TFunction<TSharedPtr<IVoiceCapture>()>;

	// Loads the module on first use.
	static FVoiceModule& Get();

	// Voice can be used at all in this process ("Voice" "bEnabled" in the engine configuration, on by default).
	bool IsVoiceEnabled() const;

	// A capture initialised on DeviceName (empty for the default device); null when voice is off or the format is
	// refused. It does not open the device before Start.
	TSharedPtr<IVoiceCapture> CreateVoiceCapture(const FString& DeviceName, int32 SampleRate, int32 NumChannels);
	TSharedPtr<IVoiceEncoder> CreateVoiceEncoder(int32 SampleRate, int32 NumChannels, EAudioEncodeHint EncodeHint);
	TSharedPtr<IVoiceDecoder> CreateVoiceDecoder(int32 SampleRate, int32 NumChannels);

	// Replaces the platform microphone for every later capture; an empty factory restores it.
	void SetCaptureFactory(FCaptureFactory Factory) { CaptureFactory = std::move(Factory); }

private:
	FCaptureFactory CaptureFactory;
};
