/*
 * Reads and writes a voice block through one function, NetSerialize, whose archive decides the
 * direction, and orders blocks across the wrap of their counter.
 */
#include "Ostrel_Grove/Social/OstrelVoiceFrame.h"

#include "Core/Serialization/Archive.h"

#include <algorithm>

namespace
{
constexpr int64 SequenceBits = 16;
constexpr int64 LengthBits = 11;
constexpr uint32 LargestLengthField = (1u << LengthBits) - 1;

bool IsTravellingLength(uint32 Length)
{
	return Length >= 1 && Length <= static_cast<uint32>(FOstrelVoiceFrame::MaxPayloadBytes);
}
} // namespace

bool FOstrelVoiceFrame::NetSerialize(FArchive& Ar, UPackageMap* Map, bool& bOutSuccess)
{
	uint16 WireSequence = Sequence;
	Ar.SerializeBits(&WireSequence, SequenceBits);
	// Capped rather than cut to 11 bits: a 2,049-byte payload would otherwise travel as length 1,
	// while 2,047 fails the range check at both ends.
	uint32 Length = Ar.IsLoading() ? 0u : std::min(static_cast<uint32>(Payload.Num()), LargestLengthField);
	Ar.SerializeBits(&Length, LengthBits);
	if (Ar.IsLoading())
	{
		Sequence = WireSequence;
		Payload.Reset();
	}
	// A reader refuses a bad length before it sizes anything, so a hostile length costs no memory.
	if (Ar.IsError() || !IsTravellingLength(Length))
	{
		Ar.SetError();
		bOutSuccess = false;
		return true;
	}
	if (Ar.IsLoading())
	{
		Payload.SetNum(static_cast<int32>(Length));
	}
	Ar.Serialize(Payload.GetData(), Length);
	if (Ar.IsLoading() && Ar.IsError())
	{
		Payload.Reset();
	}
	bOutSuccess = !Ar.IsError();
	return true;
}

bool FOstrelVoiceFrame::IsNewerSequence(uint16 Sequence, uint16 Last)
{
	// Last 65,535 and Sequence 0 differ by 1, so 0 is newer; a repeat differs by 0 and is not.
	return static_cast<int16>(static_cast<uint16>(Sequence - Last)) > 0;
}
