#pragma once

#include "Core/Array.h"
#include "Core/CoreTypes.h"
#include "CoreUObject/ObjectMacros.h"

#include "OstrelVoiceFrame.generated.h"

class FArchive;
class UPackageMap;

// One encoded 40 ms voice block on its way from a speaker through the server to the listeners.
// Wire form: the sequence in 16 bits, the payload length in 11 bits, then the payload bytes. Only payloads of 1 to
// MaxPayloadBytes bytes travel; anything else puts the archive in error before a payload byte is written or read.
USTRUCT()
struct FOstrelVoiceFrame
{
	GENERATED_BODY()

	static constexpr int32 MaxPayloadBytes = 1024;

	// The speaker's block counter: 1 for its first block, wrapping from 65,535 to 0.
	uint16 Sequence = 0;
	TArray<uint8> Payload;

	bool NetSerialize(FArchive& Ar, UPackageMap* Map, bool& bOutSuccess);

	// Whether Sequence comes after Last on the wrapping 16-bit counter (their signed difference is 1 or more).
	static bool IsNewerSequence(uint16 Sequence, uint16 Last);
};
