#pragma once

#include "PhysicsCore/CollisionChannel.h"

#include <cstring>

// Ordered weakest to strongest: where a body and a query disagree, the weaker of their two responses wins.
enum ECollisionResponse : uint8
{
	ECR_Ignore = 0,
	ECR_Overlap = 1,
	ECR_Block = 2,
	ECR_MAX = 3,
};

// One response per channel. A fresh container blocks everything, the engine's default.
struct FCollisionResponseContainer
{
	uint8 EnumArray[NumCollisionChannels];

	// Every body description starts with one: filled at once, without tracking what changed.
	FCollisionResponseContainer() { std::memset(EnumArray, ECR_Block, sizeof(EnumArray)); }
	explicit FCollisionResponseContainer(ECollisionResponse DefaultResponse)
	{
		std::memset(EnumArray, DefaultResponse < ECR_MAX ? DefaultResponse : ECR_Block, sizeof(EnumArray));
	}

	// True when the response changed. Channels outside the response range are refused and change nothing.
	bool SetResponse(ECollisionChannel Channel, ECollisionResponse NewResponse);
	// True when any response changed.
	bool SetAllChannels(ECollisionResponse NewResponse);
	// Every channel answering OldResponse answers NewResponse instead; true when any changed.
	bool ReplaceChannels(ECollisionResponse OldResponse, ECollisionResponse NewResponse);
	// Ignore for channels outside the response range.
	ECollisionResponse GetResponse(ECollisionChannel Channel) const
	{
		return IsValidCollisionChannel(Channel) ? static_cast<ECollisionResponse>(EnumArray[Channel]) : ECR_Ignore;
	}
	// Channels whose response is exactly Response, one bit per channel.
	uint32 GetChannelMask(ECollisionResponse Response) const;

	// The weaker response of A and B on every channel.
	static FCollisionResponseContainer CreateMinContainer(const FCollisionResponseContainer& A, const FCollisionResponseContainer& B);
	static const FCollisionResponseContainer& GetDefaultResponseContainer();

	bool operator==(const FCollisionResponseContainer& Other) const;
	bool operator!=(const FCollisionResponseContainer& Other) const { return !(*this == Other); }
};
