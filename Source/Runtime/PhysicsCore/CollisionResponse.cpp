/*
 * Stores and compares one response byte per collision channel, and turns those bytes into bit
 * masks for filtering. The writing methods clamp their input first and report whether a byte
 * really changed, so a caller can skip work when nothing did. Merging and masking both rely on the
 * enum's order and on the plain byte layout.
 */
#include "PhysicsCore/CollisionResponse.h"

#include "Core/Math/MathUtility.h"

#include <bit>
#include <cstring>

namespace
{
// A value of ECR_MAX or above becomes Block, the same fallback the container's constructor uses.
uint8 ClampResponse(ECollisionResponse Response)
{
	return static_cast<uint8>(Response < ECR_MAX ? Response : ECR_Block);
}
} // namespace

bool FCollisionResponseContainer::SetResponse(ECollisionChannel Channel, ECollisionResponse NewResponse)
{
	if (!IsValidCollisionChannel(Channel))
	{
		return false;
	}
	const uint8 Value = ClampResponse(NewResponse);
	const bool bChanged = EnumArray[Channel] != Value;
	EnumArray[Channel] = Value;
	return bChanged;
}

bool FCollisionResponseContainer::SetAllChannels(ECollisionResponse NewResponse)
{
	const uint8 Value = ClampResponse(NewResponse);
	bool bChanged = false;
	for (uint8& Response : EnumArray)
	{
		bChanged |= Response != Value;
		Response = Value;
	}
	return bChanged;
}

bool FCollisionResponseContainer::ReplaceChannels(ECollisionResponse OldResponse, ECollisionResponse NewResponse)
{
	const uint8 Value = ClampResponse(NewResponse);
	bool bChanged = false;
	for (uint8& Response : EnumArray)
	{
		// The second test keeps the result honest: replacing Overlap with Overlap matches channels
		// but reports no change.
		if (Response == OldResponse && Response != Value)
		{
			Response = Value;
			bChanged = true;
		}
	}
	return bChanged;
}

uint32 FCollisionResponseContainer::GetChannelMask(ECollisionResponse Response) const
{
	// Every query and every registered body asks for two masks: eight channels at a time, a bit per byte that
	// matches (its low bit once the matching bytes are one and the rest zero, gathered into the top byte).
	static_assert(NumCollisionChannels % 8 == 0);
	static_assert(std::endian::native == std::endian::little, "channel bytes are read eight at a time, lowest first");
	constexpr uint64 Low7 = 0x7F7F7F7F7F7F7F7Full;
	constexpr uint64 Gather = 0x0102040810204080ull;
	// The multiplication copies the response into all eight bytes, so Block (2) gives
	// 0x0202020202020202 and the XOR below leaves zero just where a channel answers Block.
	const uint64 Pattern = 0x0101010101010101ull * static_cast<uint8>(Response);
	uint32 Mask = 0;
	for (int32 Word = 0; Word < NumCollisionChannels / 8; ++Word)
	{
		uint64 Bytes = 0;
		std::memcpy(&Bytes, EnumArray + Word * 8, sizeof(Bytes));
		const uint64 Difference = Bytes ^ Pattern;
		// Sets the high bit of each zero byte and clears the rest. A match gives 0x7F, inverted to
		// 0x80; a stored 1 against 2 differs by 3, and 3 + 0x7F = 0x82 keeps its high bit, so it
		// inverts to 0. No sum exceeds 0xFE, so nothing carries into the next byte.
		const uint64 Zero = ~(((Difference & Low7) + Low7) | Difference | Low7);
		// Byte n ends up as bit n of the group. If channels 0 and 3 match in the second group, the
		// gathered byte is 0x09 and lands in the mask as 0x0900.
		Mask |= static_cast<uint32>(((Zero >> 7) * Gather) >> 56) << (Word * 8);
	}
	return Mask;
}

FCollisionResponseContainer FCollisionResponseContainer::CreateMinContainer(const FCollisionResponseContainer& A, const FCollisionResponseContainer& B)
{
	FCollisionResponseContainer Result;
	for (int32 Channel = 0; Channel < NumCollisionChannels; ++Channel)
	{
		// The numeric minimum is the weaker response because the enum runs from Ignore to Block:
		// Block (2) with Overlap (1) gives Overlap.
		Result.EnumArray[Channel] = FMath::Min(A.EnumArray[Channel], B.EnumArray[Channel]);
	}
	return Result;
}

const FCollisionResponseContainer& FCollisionResponseContainer::GetDefaultResponseContainer()
{
	static const FCollisionResponseContainer Default;
	return Default;
}

bool FCollisionResponseContainer::operator==(const FCollisionResponseContainer& Other) const
{
	// Comparing raw memory is exact here, as the array holds single bytes with no padding between
	// them.
	return std::memcmp(EnumArray, Other.EnumArray, sizeof(EnumArray)) == 0;
}
