#pragma once

#include "Engine/Movement/CharacterMoveResponseData.h"

class UCharacterMovementComponent;

// What a movement component keeps on the server about its owning client: created on first use.
class FNetworkPredictionData_Server
{
public:
	FNetworkPredictionData_Server() = default;
	virtual ~FNetworkPredictionData_Server() = default;
	FNetworkPredictionData_Server(const FNetworkPredictionData_Server&) = delete;
	FNetworkPredictionData_Server& operator=(const FNetworkPredictionData_Server&) = delete;
};

// A character's server prediction: the client's move clock as the server last accepted it, the answer owed to the
// client for the moves of this frame, and the timing check that keeps a client from claiming more time than has
// passed (moving faster by sending time stamps that run ahead).
class FNetworkPredictionData_Server_Character : public FNetworkPredictionData_Server
{
public:
	explicit FNetworkPredictionData_Server_Character(const UCharacterMovementComponent& ServerMovement);

	// The time a move with this client timestamp covers: since the last accepted move (across a reset of the
	// client's clock when one was detected), limited to MaxMoveDeltaTime. 0 for a move that is not newer.
	float GetServerMoveDeltaTime(float ClientTimeStamp, bool bTimeStampResetDetected) const;
	// Adds a move's claimed time against the server's own time since the previous move; returns the part of
	// ClientDelta the server grants (less than ClientDelta only when the client has run ahead beyond the margin).
	float ProcessTimeDiscrepancy(float ClientDelta, double ServerNow, float MaxTimeMargin);
	// Forgets the client's clock and any owed answer (after a teleport or a new placement).
	void ResetTiming();

	// The answer for the newest move of this frame: an acknowledgement or a correction; TimeStamp 0 when none is owed.
	FCharacterMoveResponseData PendingAdjustment;
	// The client timestamp of the last accepted move.
	float CurrentClientTimeStamp = 0.0f;
	// Server world time when the last move was accepted (negative before the first).
	double ServerTimeStampLastServerMove = -1.0;
	// Seconds the client has claimed beyond the server's own time (negative: behind).
	float TimeDiscrepancy = 0.0f;
	// Moves whose time was cut by the timing check.
	int32 NumTimeDiscrepancyViolations = 0;
	// The next answer is a correction whatever the client's position.
	bool bForceClientUpdate = false;
	float MaxMoveDeltaTime = 0.125f;
	float MinTimeBetweenTimeStampResets = 240.0f;
};
