#pragma once

#include "Core/CoreTypes.h"

#include <memory>

class FAudioDevice;

// Names the audio device of a world (the audio module makes devices and owns them). It stops resolving once its
// device is gone, so a handle kept across a travel never reaches a destroyed device.
class FAudioDeviceHandle
{
public:
	FAudioDeviceHandle() = default;
	FAudioDeviceHandle(const std::shared_ptr<FAudioDevice>& InDevice, uint32 InDeviceID) : Device(InDevice), DeviceID(InDeviceID) {}

	bool IsValid() const { return !Device.expired(); }
	// Null once the device is gone. Devices are made and destroyed on the game thread only.
	FAudioDevice* GetAudioDevice() const { return Device.lock().get(); }
	FAudioDevice* operator->() const { return GetAudioDevice(); }
	// 0 for an empty handle.
	uint32 GetDeviceID() const { return DeviceID; }
	void Reset() { *this = FAudioDeviceHandle(); }

	friend bool operator==(const FAudioDeviceHandle& A, const FAudioDeviceHandle& B) { return A.DeviceID == B.DeviceID; }

private:
	std::weak_ptr<FAudioDevice> Device;
	uint32 DeviceID = 0;
};
