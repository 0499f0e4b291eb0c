#pragma once

#include "Audio/AudioMixer.h"
#include "Audio/AudioOutput.h"
#include "Core/Function.h"
#include "Core/Math/Rotator.h"
#include "Core/Math/Vector.h"
#include "CoreUObject/WeakObjectPtr.h"
#include "Engine/Assets/SoundClass.h"

#include <memory>

class AActor;
class UAudioComponent;
class USoundAttenuation;
class USoundBase;
class USoundConcurrency;
class USoundMix;
class UWorld;

// Where a device sends what it mixes.
enum class EAudioOutputKind : uint8
{
	// SDL2 audio where a sound device opens, else a silent device that still mixes.
	Platform,
	// Always the silent device, with its own audio thread.
	Silent,
	// No audio thread: the owner calls Render itself (tests).
	Manual,
};

// The audio device of one world. Every frame (Update, on the game thread) it reads the world's playing audio
// components and the listener, and hands the mixer plain source state; sound classes, mixes and their overrides reach
// the mixer as queued commands. The mixer's state belongs to the device's audio thread: only commands queued with
// RunCommandOnAudioThread (and GetSoundClassCurrentProperties called from them) read it.
class FAudioDevice
{
public:
	FAudioDevice(UWorld* InWorld, uint32 InDeviceID, EAudioOutputKind OutputKind);
	~FAudioDevice();
	FAudioDevice(const FAudioDevice&) = delete;
	FAudioDevice& operator=(const FAudioDevice&) = delete;

	uint32 GetDeviceID() const { return DeviceID; }
	UWorld* GetWorld() const;
	// True when the mix reaches a sound device; false for a silent or manual device.
	bool IsAudible() const { return Output && Output->IsAudible(); }

	// ---- Game thread ----
	// Reads the world's playing components and hands their state to the mixer. The listener is the world's first
	// local player controller's view point when there is one, else the last one set.
	void Update();
	void SetListener(const FVector& Location, const FRotator& Rotation);

	void RegisterSoundClass(USoundClass* SoundClass);
	void UnregisterSoundClass(USoundClass* SoundClass);
	bool IsSoundClassRegistered(const USoundClass* SoundClass) const;
	// The mix's own adjusters, as they are when it is pushed, apply until it is popped as often as it was pushed.
	void PushSoundMixModifier(USoundMix* SoundMix);
	void PopSoundMixModifier(USoundMix* SoundMix);
	void SetSoundMixClassOverride(USoundMix* SoundMix, USoundClass* SoundClass, float Volume, float Pitch, float FadeInTime, bool bApplyToChildren);
	void ClearSoundMixClassOverride(USoundMix* SoundMix, USoundClass* SoundClass, float FadeOutTime);
	// Scales everything this device plays (the player's overall volume); clamped to 0..1, non-finite as 1.
	void SetTransientPrimaryVolume(float Volume);
	float GetTransientPrimaryVolume() const { return TransientPrimaryVolume; }

	// A registered audio component of Owner (of the world's settings without one) for the sound, not yet playing and
	// not starting by itself; null without a sound or world, or when the concurrency settings allow no more sounds.
	UAudioComponent* CreateComponent(USoundBase* Sound, AActor* Owner, USoundAttenuation* AttenuationSettings, USoundConcurrency* ConcurrencySettings);

	// Runs on the audio thread before its next block; what it captures must be safe to use there.
	void RunCommandOnAudioThread(TFunction<void()> Command);

	// Keeps everything mixed from now on until StopRecording writes it as a 16-bit stereo WAV file (48 kHz); room for
	// ExpectedSeconds is made at once.
	void StartRecording(float ExpectedSeconds = 0.0f);
	// False with the reason when nothing is being recorded or the file cannot be written.
	bool StopRecording(const FString& Filename, FString& OutError);
	// Ends the recording and hands over what it holds (nothing when none was running).
	TArray<int16> StopRecording() { return Mixer.StopRecording(); }
	bool IsRecording() const { return Mixer.IsRecording(); }

	// ---- Audio thread ----
	// The class's volume and pitch as the mixer applies them now (with every mix and fade).
	FSoundClassProperties GetSoundClassCurrentProperties(uint32 SoundClassId) const;
	// Mixes the next block (what the audio thread does; a Manual device's owner calls it).
	void Render(float* Out, int32 NumFrames) { Mixer.Render(Out, NumFrames); }
	int64 GetRenderedFrames() const { return Mixer.GetRenderedFrames(); }

private:
	void AddSourceParams(UAudioComponent& Component, FMixerFrame& Frame);
	void AddClassParams(const USoundClass* SoundClass, FMixerFrame& Frame) const;
	void UpdateListener();

	TWeakObjectPtr<UWorld> World;
	uint32 DeviceID = 0;
	FVector ListenerLocation = FVector::ZeroVector;
	FRotator ListenerRotation = FRotator::ZeroRotator;
	TArray<TWeakObjectPtr<USoundClass>> RegisteredClasses;
	float TransientPrimaryVolume = 1.0f;
	// Declared before the output: the output's thread uses the mixer until the output stops.
	FAudioMixer Mixer;
	std::unique_ptr<IAudioOutput> Output;
};
