#include "PhysicsCore/CollisionResponse.h"

#include "Core/Math/MathUtility.h"

#include <cstring>

namespace
{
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
	uint32 Mask = 0;
	for (int32 Channel = 0; Channel < NumCollisionChannels; ++Channel)
	{
		if (EnumArray[Channel] == Response)
		{
			Mask |= 1u << Channel;
		}
	}
	return Mask;
}

FCollisionResponseContainer FCollisionResponseContainer::CreateMinContainer(const FCollisionResponseContainer& A, const FCollisionResponseContainer& B)
{
	FCollisionResponseContainer Result;
	for (int32 Channel = 0; Channel < NumCollisionChannels; ++Channel)
	{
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
	return std::memcmp(EnumArray, Other.EnumArray, sizeof(EnumArray)) == 0;
}
