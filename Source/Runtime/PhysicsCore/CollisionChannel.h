#pragma once

#include "Core/CoreTypes.h"

// What a body is (its object type) and what a query asks about (its trace channel) share one numbering, as in the
// engine: the first eight are the built-in object and trace types, then reserved engine channels, then the game's.
enum ECollisionChannel : uint8
{
	ECC_WorldStatic = 0,
	ECC_WorldDynamic,
	ECC_Pawn,
	ECC_Visibility,
	ECC_Camera,
	ECC_PhysicsBody,
	ECC_Vehicle,
	ECC_Destructible,
	ECC_EngineTraceChannel1,
	ECC_EngineTraceChannel2,
	ECC_EngineTraceChannel3,
	ECC_EngineTraceChannel4,
	ECC_EngineTraceChannel5,
	ECC_EngineTraceChannel6,
	ECC_GameTraceChannel1,
	ECC_GameTraceChannel2,
	ECC_GameTraceChannel3,
	ECC_GameTraceChannel4,
	ECC_GameTraceChannel5,
	ECC_GameTraceChannel6,
	ECC_GameTraceChannel7,
	ECC_GameTraceChannel8,
	ECC_GameTraceChannel9,
	ECC_GameTraceChannel10,
	ECC_GameTraceChannel11,
	ECC_GameTraceChannel12,
	ECC_GameTraceChannel13,
	ECC_GameTraceChannel14,
	ECC_GameTraceChannel15,
	ECC_GameTraceChannel16,
	ECC_GameTraceChannel17,
	ECC_GameTraceChannel18,
	ECC_OverlapAll_Deprecated,
	ECC_MAX,
};

// Channels that a response container holds one response for (everything below ECC_OverlapAll_Deprecated).
inline constexpr int32 NumCollisionChannels = 32;

// The bit of a channel in an object-type or response mask.
constexpr uint32 ECC_TO_BITFIELD(ECollisionChannel Channel)
{
	return Channel < NumCollisionChannels ? (1u << Channel) : 0u;
}

constexpr bool IsValidCollisionChannel(int32 Channel)
{
	return Channel >= 0 && Channel < NumCollisionChannels;
}

// "WorldStatic", "Pawn", "GameTraceChannel3"...; "None" outside the response range.
const TCHAR* GetCollisionChannelName(ECollisionChannel Channel);
