/*
 * Ties audio devices to the lifetime of game worlds. World delegates create and destroy devices as
 * worlds come and go, and a core ticker callback makes up for what the delegates did not report
 * before it updates the devices. A world holds a handle to its device, so both the list here and
 * the handle on the world change together. Volume and the recording flag are kept here as well as
 * passed to the devices, so that a device made later starts in the same state. Samples of a device
 * that goes during a recording are collected here first.
 */
#include "Audio/AudioDeviceManager.h"

#include "Audio/AudioLog.h"
#include "Engine/GameFramework/Engine.h"
#include "Engine/World/WorldContext.h"
#include "Engine/World/World.h"
#include "Engine/World/WorldDelegates.h"

namespace
{
FAudioDeviceManager* GAudioDeviceManager = nullptr;
} // namespace

FAudioDeviceManager::FAudioDeviceManager(EAudioOutputKind InOutputKind) : OutputKind(InOutputKind)
{
	// A second manager while one lives is a programming error, since Get can return just one.
	check(!GAudioDeviceManager);
	GAudioDeviceManager = this;
	// The delegates and the ticker hold a raw pointer to this manager, so the destructor has to
	// take back all three handles.
	WorldCreatedHandle = FWorldDelegates::OnPostWorldCreation.AddRaw(this, &FAudioDeviceManager::OnWorldCreated);
	WorldTearDownHandle = FWorldDelegates::OnWorldBeginTearDown.AddRaw(this, &FAudioDeviceManager::OnWorldTearDown);
	TickerHandle = FTSTicker::GetCoreTicker().AddTicker(TEXT("AudioDevices"), 0.0f, [this](float) {
		UpdateDevices();
		return true;
	});
}

FAudioDeviceManager::~FAudioDeviceManager()
{
	FTSTicker::RemoveTicker(TickerHandle);
	FWorldDelegates::OnPostWorldCreation.Remove(WorldCreatedHandle);
	FWorldDelegates::OnWorldBeginTearDown.Remove(WorldTearDownHandle);
	for (const std::shared_ptr<FAudioDevice>& Device : Devices)
	{
		if (UWorld* World = Device->GetWorld())
		{
			// The world may outlive the manager, so it is left with an empty handle.
			World->SetAudioDevice(FAudioDeviceHandle());
		}
	}
	Devices.Reset();
	GAudioDeviceManager = nullptr;
}

FAudioDeviceManager* FAudioDeviceManager::Get()
{
	return GAudioDeviceManager;
}

FAudioDeviceHandle FAudioDeviceManager::CreateAudioDevice(UWorld* World)
{
	if (!World)
	{
		return FAudioDeviceHandle();
	}
	// The old device goes first, which saves what it recorded and keeps the list at one device per
	// world.
	DestroyAudioDevice(World);
	auto Device = std::make_shared<FAudioDevice>(World, ++LastDeviceID, OutputKind);
	Device->SetTransientPrimaryVolume(TransientPrimaryVolume);
	if (bRecording)
	{
		// A device made in the middle of a recording joins it at once; otherwise the sound after a
		// travel would be missing.
		Device->StartRecording();
	}
	Devices.Add(Device);
	const FAudioDeviceHandle Handle(Device, Device->GetDeviceID());
	World->SetAudioDevice(Handle);
	UE_LOG(LogAudio, Log, TEXT("Audio device %u for %s plays %s."), Device->GetDeviceID(), *World->GetName(),
		Device->IsAudible() ? TEXT("through the sound output") : TEXT("silently"));
	return Handle;
}

void FAudioDeviceManager::DestroyAudioDevice(UWorld* World)
{
	const int32 Index = Devices.IndexOfByPredicate([World](const std::shared_ptr<FAudioDevice>& Device) { return Device->GetWorld() == World; });
	if (Index == INDEX_NONE)
	{
		return;
	}
	World->SetAudioDevice(FAudioDeviceHandle());
	// The samples have to be taken while the device still exists.
	KeepRecording(*Devices[Index]);
	// The device's destructor stops its audio thread before the mixer goes.
	Devices.RemoveAt(Index);
}

void FAudioDeviceManager::KeepRecording(FAudioDevice& Device)
{
	// Appends rather than mixes: devices that played at the same time end up one behind the other
	// in the result.
	if (bRecording)
	{
		Recorded.Append(Device.StopRecording());
	}
}

void FAudioDeviceManager::StartRecording()
{
	bRecording = true;
	Recorded.Reset();
	for (const std::shared_ptr<FAudioDevice>& Device : Devices)
	{
		Device->StartRecording();
	}
}

TArray<int16> FAudioDeviceManager::StopRecording()
{
	// KeepRecording does nothing once the flag is down, so the flag is cleared after this loop.
	for (const std::shared_ptr<FAudioDevice>& Device : Devices)
	{
		KeepRecording(*Device);
	}
	bRecording = false;
	TArray<int16> Result = std::move(Recorded);
	Recorded.Reset();
	return Result;
}

FAudioDevice* FAudioDeviceManager::GetAudioDeviceRaw(uint32 DeviceID) const
{
	const std::shared_ptr<FAudioDevice>* Found =
		Devices.FindByPredicate([DeviceID](const std::shared_ptr<FAudioDevice>& Device) { return Device->GetDeviceID() == DeviceID; });
	return Found ? Found->get() : nullptr;
}

FAudioDeviceHandle FAudioDeviceManager::GetMainAudioDevice() const
{
	return Devices.Num() > 0 ? FAudioDeviceHandle(Devices[0], Devices[0]->GetDeviceID()) : FAudioDeviceHandle();
}

void FAudioDeviceManager::SetTransientPrimaryVolume(float Volume)
{
	TransientPrimaryVolume = Volume;
	for (const std::shared_ptr<FAudioDevice>& Device : Devices)
	{
		Device->SetTransientPrimaryVolume(Volume);
	}
}

void FAudioDeviceManager::UpdateDevices()
{
	// A world the engine plays in may have been made without telling it (a game instance's first world, before any
	// map); it gets its device here. A device whose world has gone goes too.
	Devices.RemoveAll([this](const std::shared_ptr<FAudioDevice>& Device) {
		if (Device->GetWorld())
		{
			return false;
		}
		// There is no world left whose handle could be cleared, so this does not go through
		// DestroyAudioDevice; just the recording is saved.
		KeepRecording(*Device);
		return true;
	});
	if (GEngine)
	{
		for (const std::unique_ptr<FWorldContext>& Context : GEngine->GetWorldContexts())
		{
			UWorld* World = Context ? Context->World() : nullptr;
			// The handle check keeps a world from getting a new device every frame. A world that
			// OnWorldCreated turns down is simply asked about again next frame.
			if (World && !World->IsTearingDown() && !World->GetAudioDevice().IsValid())
			{
				OnWorldCreated(World);
			}
		}
	}
	for (const std::shared_ptr<FAudioDevice>& Device : Devices)
	{
		Device->Update();
	}
}

void FAudioDeviceManager::OnWorldCreated(UWorld* World)
{
	if (World && World->IsGameWorld() && World->GetNetMode() != NM_DedicatedServer && !World->IsTearingDown())
	{
		CreateAudioDevice(World);
	}
}

void FAudioDeviceManager::OnWorldTearDown(UWorld* World)
{
	DestroyAudioDevice(World);
}
