/*
 * Creates voice objects and hands them out only once their Init has succeeded, so callers get
 * either a usable object or null. The configuration switch gates captures alone; encoders and
 * decoders are made regardless.
 */
#include "Audio/VoiceModule.h"

#include "Audio/SDLVoiceCapture.h"
#include "Core/ConfigCacheIni.h"

IMPLEMENT_MODULE(FVoiceModule, Voice)

FVoiceModule& FVoiceModule::Get()
{
	return FModuleManager::LoadModuleChecked<FVoiceModule>(FName(TEXT("Voice")));
}

bool FVoiceModule::IsVoiceEnabled() const
{
	// With no configuration loaded, voice counts as enabled.
	return !GConfig || GConfig->GetBoolOrDefault(TEXT("Voice"), TEXT("bEnabled"), true, GEngineIni);
}

TSharedPtr<IVoiceCapture> FVoiceModule::CreateVoiceCapture(const FString& DeviceName, int32 SampleRate, int32 NumChannels)
{
	if (!IsVoiceEnabled())
	{
		return nullptr;
	}
	// An installed factory may return null, which is handled like a refused format.
	TSharedPtr<IVoiceCapture> Capture = CaptureFactory ? CaptureFactory() : TSharedPtr<IVoiceCapture>(MakeShared<FSDLVoiceCapture>());
	if (!Capture || !Capture->Init(DeviceName, SampleRate, NumChannels))
	{
		return nullptr;
	}
	return Capture;
}

TSharedPtr<IVoiceEncoder> FVoiceModule::CreateVoiceEncoder(int32 SampleRate, int32 NumChannels, EAudioEncodeHint EncodeHint)
{
	TSharedPtr<IVoiceEncoder> Encoder(MakeShared<FOpusVoiceEncoder>());
	// On failure the local pointer is the last owner, so the encoder is destroyed on return.
	return Encoder->Init(SampleRate, NumChannels, EncodeHint) ? Encoder : nullptr;
}

TSharedPtr<IVoiceDecoder> FVoiceModule::CreateVoiceDecoder(int32 SampleRate, int32 NumChannels)
{
	TSharedPtr<IVoiceDecoder> Decoder(MakeShared<FOpusVoiceDecoder>());
	return Decoder->Init(SampleRate, NumChannels) ? Decoder : nullptr;
}
