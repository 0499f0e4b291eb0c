/*
 * Keeps one process-wide set of version values behind static setters and getters. The version
 * string is guarded by a mutex, while the two protocol numbers are independent atomics, so setting
 * both is two separate steps to a concurrent reader.
 */
#include "Core/NetworkVersion.h"

#include <atomic>
#include <mutex>

namespace
{
struct FNetworkVersionState
{
	std::mutex Lock;
	FString ProjectVersion{TEXT("1.0.0.0")};
	std::atomic<uint32> GameNetworkProtocolVersion{0};
	std::atomic<uint32> GameCompatibleNetworkProtocolVersion{0};
};

FNetworkVersionState& GetState()
{
	// Created on first use, so the defaults are in place even for a call made during static
	// initialisation.
	static FNetworkVersionState State;
	return State;
}
} // namespace

void FNetworkVersion::SetProjectVersion(const TCHAR* InVersion)
{
	FNetworkVersionState& State = GetState();
	std::lock_guard<std::mutex> Guard(State.Lock);
	// A null version is stored as an empty string, not as the default.
	State.ProjectVersion = InVersion ? FString(InVersion) : FString();
}

FString FNetworkVersion::GetProjectVersion()
{
	FNetworkVersionState& State = GetState();
	std::lock_guard<std::mutex> Guard(State.Lock);
	// The copy is made before the guard releases the lock, so a later set cannot change the
	// caller's string.
	return State.ProjectVersion;
}

void FNetworkVersion::SetGameNetworkProtocolVersion(uint32 GameNetworkProtocolVersion)
{
	GetState().GameNetworkProtocolVersion = GameNetworkProtocolVersion;
}

uint32 FNetworkVersion::GetGameNetworkProtocolVersion()
{
	return GetState().GameNetworkProtocolVersion;
}

void FNetworkVersion::SetGameCompatibleNetworkProtocolVersion(uint32 GameCompatibleNetworkProtocolVersion)
{
	GetState().GameCompatibleNetworkProtocolVersion = GameCompatibleNetworkProtocolVersion;
}

uint32 FNetworkVersion::GetGameCompatibleNetworkProtocolVersion()
{
	return GetState().GameCompatibleNetworkProtocolVersion;
}

bool FNetworkVersion::IsNetworkCompatible(uint32 LocalNetworkVersion, uint32 RemoteNetworkVersion)
{
	return LocalNetworkVersion == RemoteNetworkVersion;
}
