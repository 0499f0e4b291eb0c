/*
 * Judges a lease from the caller's clock and the last confirmation time alone; nothing here
 * changes the lease, so the caller carries out the chosen action.
 */
#include "Ostrel_Grove/Persistence/OstrelSessionLease.h"

bool FOstrelSessionLease::IsWellFormedServerSession(const FString& Session)
{
	return Session.Len() == ServerSessionLength;
}

bool FOstrelSessionLease::IsValidatedAt(double NowSeconds) const
{
	return NowSeconds - LastValidatedAtSeconds < RevokeAfterSeconds;
}

EOstrelLeaseAction FOstrelSessionLease::GetWatchdogAction(double NowSeconds) const
{
	const double Elapsed = NowSeconds - LastValidatedAtSeconds;
	// Tested first, so a validation still in flight cannot postpone the revocation.
	if (Elapsed >= RevokeAfterSeconds)
	{
		return EOstrelLeaseAction::Revoke;
	}
	if (!bValidationInFlight && Elapsed >= RevalidateAfterSeconds)
	{
		return EOstrelLeaseAction::Revalidate;
	}
	return EOstrelLeaseAction::Keep;
}
