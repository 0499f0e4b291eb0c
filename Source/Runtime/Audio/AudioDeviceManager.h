#pragma once

#include "Audio/AudioDevice.h"
#include "Core/Delegate.h"
#include "Engine/World/AudioDeviceHandle.h"
#include "Engine/World/Ticker.h"

#include <memory>

// The process's audio devices: one for every listening game world the engine is told of or plays in (never on a
// dedicated server, which makes no manager), updated once per frame from the core ticker, destroyed with their world. A client makes
// one manager before its engine starts; while it lives, Get finds it. Game thread only.
class FAudioDeviceManager
{
public:
	explicit FAudioDeviceManager(EAudioOutputKind InOutputKind = EAudioOutputKind::Platform);
	~FAudioDeviceManager();
	FAudioDeviceManager(const FAudioDeviceManager&) = delete;
	FAudioDeviceManager& operator=(const FAudioDeviceManager&) = delete;

	// The manager of the process; null where nothing is heard (a dedicated server, a process started with
	// -nosound, most tests).
	static FAudioDeviceManager* Get();

	// Makes the world's device (replacing one it had) and sets it on the world.
	FAudioDeviceHandle CreateAudioDevice(UWorld* World);
	void DestroyAudioDevice(UWorld* World);
	// The device with that id; null once it is gone.
	FAudioDevice* GetAudioDeviceRaw(uint32 DeviceID) const;
	// The first device still alive; empty without one.
	FAudioDeviceHandle GetMainAudioDevice() const;
	int32 GetNumAudioDevices() const { return Devices.Num(); }

	// The player's overall volume, for every device now and later.
	void SetTransientPrimaryVolume(float Volume);
	// Records the mix of every device, now and made later, until StopRecording hands it over as one 16-bit stereo
	// stream at the mixer's rate (a travel's devices one after the other).
	void StartRecording();
	TArray<int16> StopRecording();
	bool IsRecording() const { return bRecording; }

	// Gives the engine's worlds that have none their device, drops devices of worlds that are gone, and lets each
	// device read its world's components (the core ticker calls it every frame).
	void UpdateDevices();

private:
	void OnWorldCreated(UWorld* World);
	void OnWorldTearDown(UWorld* World);
	void KeepRecording(FAudioDevice& Device);

	EAudioOutputKind OutputKind;
	TArray<std::shared_ptr<FAudioDevice>> Devices;
	uint32 LastDeviceID = 0;
	float TransientPrimaryVolume = 1.0f;
	bool bRecording = false;
	// What devices that went recorded before they went.
	TArray<int16> Recorded;
	FDelegateHandle WorldCreatedHandle;
	FDelegateHandle WorldTearDownHandle;
	FTSTicker::FDelegateHandle TickerHandle;
};
