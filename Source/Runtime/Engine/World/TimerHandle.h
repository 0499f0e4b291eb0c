#pragma once

#include "Core/String.h"
#include "Core/TypeHash.h"
#include "CoreUObject/ObjectMacros.h"

#include "TimerHandle.generated.h"

// Names one timer of an FTimerManager: a slot and the serial number the slot had when the timer was set, so a handle
// to a cleared timer never reaches a later timer that reuses the slot.
USTRUCT(BlueprintType)
struct FTimerHandle
{
	GENERATED_BODY()

	FTimerHandle() = default;

	bool IsValid() const { return Handle != 0; }
	void Invalidate() { Handle = 0; }

	bool operator==(const FTimerHandle& Other) const { return Handle == Other.Handle; }
	bool operator!=(const FTimerHandle& Other) const { return Handle != Other.Handle; }
	friend uint32 GetTypeHash(const FTimerHandle& InHandle) { return GetTypeHash(InHandle.Handle); }

	FString ToString() const { return FString::Printf(TEXT("%llu"), static_cast<unsigned long long>(Handle)); }

private:
	friend class FTimerManager;

	static constexpr uint32 IndexBits = 24;
	static constexpr uint64 IndexMask = (uint64(1) << IndexBits) - 1;

	void SetIndexAndSerialNumber(int32 Index, uint64 SerialNumber) { Handle = (SerialNumber << IndexBits) | static_cast<uint64>(Index); }
	int32 GetIndex() const { return static_cast<int32>(Handle & IndexMask); }
	uint64 GetSerialNumber() const { return Handle >> IndexBits; }

	uint64 Handle = 0;
};
