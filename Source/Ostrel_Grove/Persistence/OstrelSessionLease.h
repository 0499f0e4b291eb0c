#pragma once

#include "Core/CoreTypes.h"
#include "Core/Guid.h"
#include "Core/String.h"
#include "Http/IHttpRequest.h"

// What the lease watchdog does with one lease on its tick.
enum class EOstrelLeaseAction : uint8
{
	Keep,
	// Ask the account database to confirm the server session again.
	Revalidate,
	// No confirmation arrived in time: the player is removed.
	Revoke,
};

// An admitted player's right to keep playing: the server session it was admitted with, re-confirmed by the account
// database every 30 s and lapsing 35 s after the last confirmation. A lapsed lease stops counting as validated at once,
// before the watchdog gets round to revoking it.
struct FOstrelSessionLease
{
	static constexpr double RevalidateAfterSeconds = 30.0;
	static constexpr double RevokeAfterSeconds = 35.0;
	// Ends inside the window between re-validation and revocation.
	static constexpr double RequestTimeoutSeconds = 5.0;
	static constexpr int32 MaxReplyBytes = 2048;
	static constexpr int32 ServerSessionLength = 43;

	FString ServerSession;
	// Identity of the newest validation request; replies to older ones are stale.
	FGuid RequestId;
	// Platform-clock seconds when the lease began or was last confirmed.
	double LastValidatedAtSeconds = 0.0;
	bool bValidationInFlight = false;
	// The outstanding validation, kept so that it can be cancelled before its completion runs.
	FHttpRequestPtr PendingRequest;

	static bool IsWellFormedServerSession(const FString& Session);

	// True while less than RevokeAfterSeconds have passed since the last confirmation; also decides whether a
	// confirmation that arrives at NowSeconds still counts.
	bool IsValidatedAt(double NowSeconds) const;
	EOstrelLeaseAction GetWatchdogAction(double NowSeconds) const;
};
