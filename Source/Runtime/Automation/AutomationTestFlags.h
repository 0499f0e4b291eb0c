#pragma once

#include "Core/CoreTypes.h"

// Where a check may run and which group lists it. Every game check carries one context bit and EngineFilter.
enum class EAutomationTestFlags : uint32
{
	None = 0,
	EditorContext = 0x00000001,
	ClientContext = 0x00000002,
	ServerContext = 0x00000004,
	ApplicationContextMask = EditorContext | ClientContext | ServerContext,
	EngineFilter = 0x02000000,
};

constexpr EAutomationTestFlags operator|(EAutomationTestFlags A, EAutomationTestFlags B)
{
	return static_cast<EAutomationTestFlags>(static_cast<uint32>(A) | static_cast<uint32>(B));
}

constexpr EAutomationTestFlags operator&(EAutomationTestFlags A, EAutomationTestFlags B)
{
	return static_cast<EAutomationTestFlags>(static_cast<uint32>(A) & static_cast<uint32>(B));
}

constexpr EAutomationTestFlags& operator|=(EAutomationTestFlags& A, EAutomationTestFlags B)
{
	return A = A | B;
}

constexpr bool EnumHasAnyFlags(EAutomationTestFlags Flags, EAutomationTestFlags Contains)
{
	return (Flags & Contains) != EAutomationTestFlags::None;
}

inline constexpr EAutomationTestFlags EAutomationTestFlags_ApplicationContextMask = EAutomationTestFlags::ApplicationContextMask;

// A check runs only in a process whose context is among its flags' context bits.
constexpr bool IsAutomationTestAllowedInContext(EAutomationTestFlags TestFlags, EAutomationTestFlags ProcessContext)
{
	return EnumHasAnyFlags(TestFlags & EAutomationTestFlags::ApplicationContextMask, ProcessContext);
}

// How an expected log message is compared with the lines logged during a check (letter case is ignored).
namespace EAutomationExpectedMessageFlags
{
enum MatchType : uint8
{
	Exact,
	Contains,
};
}
namespace EAutomationExpectedErrorFlags = EAutomationExpectedMessageFlags;
