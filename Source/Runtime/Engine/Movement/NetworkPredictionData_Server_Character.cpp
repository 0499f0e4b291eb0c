/*
 * Turns client time stamps into the time the server grants a move. GetServerMoveDeltaTime measures
 * the step from the last accepted stamp, and ProcessTimeDiscrepancy weighs a claimed step against
 * the server's clock through a running balance.
 */
#include "Engine/Movement/NetworkPredictionData_Server_Character.h"

#include "Engine/Movement/CharacterMovementComponent.h"

FNetworkPredictionData_Server_Character::FNetworkPredictionData_Server_Character(const UCharacterMovementComponent& ServerMovement)
	: MinTimeBetweenTimeStampResets(ServerMovement.MinTimeBetweenTimeStampResets)
{
}

float FNetworkPredictionData_Server_Character::GetServerMoveDeltaTime(float ClientTimeStamp, bool bTimeStampResetDetected) const
{
	const float PreviousTimeStamp = bTimeStampResetDetected ? CurrentClientTimeStamp - MinTimeBetweenTimeStampResets : CurrentClientTimeStamp;
	const float DeltaTime = ClientTimeStamp - PreviousTimeStamp;
	// Written negated so that a NaN step gives 0, as an old or repeated stamp does.
	if (!(DeltaTime > 0.0f))
	{
		return 0.0f;
	}
	return DeltaTime < MaxMoveDeltaTime ? DeltaTime : MaxMoveDeltaTime;
}

float FNetworkPredictionData_Server_Character::ProcessTimeDiscrepancy(float ClientDelta, double ServerNow, float MaxTimeMargin)
{
	// The first move has no earlier server time to compare with, so it only starts the clock.
	if (ServerTimeStampLastServerMove < 0.0)
	{
		ServerTimeStampLastServerMove = ServerNow;
		return ClientDelta;
	}
	const double ServerDelta = ServerNow - ServerTimeStampLastServerMove;
	ServerTimeStampLastServerMove = ServerNow;
	TimeDiscrepancy += static_cast<float>(ClientDelta - ServerDelta);
	// A client that fell behind (a stall, lost packets) may not bank that time for a burst later.
	if (TimeDiscrepancy < -MaxTimeMargin)
	{
		TimeDiscrepancy = -MaxTimeMargin;
	}
	if (TimeDiscrepancy <= MaxTimeMargin)
	{
		return ClientDelta;
	}
	// With a margin of 0.25 and a balance of 0.24, a claim of 0.05 over 0.02 s of server time
	// gives 0.27: 0.02 is cut, 0.03 granted.
	const float Excess = TimeDiscrepancy - MaxTimeMargin;
	TimeDiscrepancy = MaxTimeMargin;
	++NumTimeDiscrepancyViolations;
	bForceClientUpdate = true;
	return Excess < ClientDelta ? ClientDelta - Excess : 0.0f;
}

void FNetworkPredictionData_Server_Character::ResetTiming()
{
	PendingAdjustment = FCharacterMoveResponseData();
	CurrentClientTimeStamp = 0.0f;
	ServerTimeStampLastServerMove = -1.0;
	TimeDiscrepancy = 0.0f;
	bForceClientUpdate = false;
}
