#pragma once

#include "Core/CoreTypes.h"
#include "Core/String.h"

// The version values that clients and servers must share. The game module sets them once at start-up, before any
// connection is made; networking reads them for its version check.
class FNetworkVersion
{
public:
	// The release string ("2026.10.22.35"); "1.0.0.0" until the game sets it.
	static void SetProjectVersion(const TCHAR* InVersion);
	static FString GetProjectVersion();

	static void SetGameNetworkProtocolVersion(uint32 GameNetworkProtocolVersion);
	static uint32 GetGameNetworkProtocolVersion();
	static void SetGameCompatibleNetworkProtocolVersion(uint32 GameCompatibleNetworkProtocolVersion);
	static uint32 GetGameCompatibleNetworkProtocolVersion();

	// The engine's default rule: a remote build is compatible only when its version equals ours.
	static bool IsNetworkCompatible(uint32 LocalNetworkVersion, uint32 RemoteNetworkVersion);
};
