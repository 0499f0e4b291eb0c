/*
 * Pins the time limits of a session lease by passing it seconds as plain numbers, so no test waits
 * or reads a real clock. MakeLease builds a lease last confirmed at a chosen second, and the tests
 * then ask about later ones. Validity and the watchdog share the edge at 35 seconds; the watchdog
 * has an earlier one at 30, where a request in flight holds back another.
 */
#include "Ostrel_Grove/Persistence/OstrelSessionLease.h"

#include <gtest/gtest.h>

namespace
{
FOstrelSessionLease MakeLease(double LastValidatedAtSeconds, bool bInFlight = false)
{
	FOstrelSessionLease Lease;
	Lease.ServerSession = FString::ChrN(FOstrelSessionLease::ServerSessionLength, u's');
	Lease.RequestId = FGuid::NewGuid();
	Lease.LastValidatedAtSeconds = LastValidatedAtSeconds;
	Lease.bValidationInFlight = bInFlight;
	return Lease;
}

TEST(SessionLeaseTest, LeaseLapsesThirtyFiveSecondsAfterItsLastConfirmation)
{
	const FOstrelSessionLease Lease = MakeLease(1000.0);
	EXPECT_TRUE(Lease.IsValidatedAt(1000.0));
	EXPECT_TRUE(Lease.IsValidatedAt(1034.9));
	// The end is exclusive: 1035.0 - 1000.0 is exactly 35, and the lease has already lapsed.
	EXPECT_FALSE(Lease.IsValidatedAt(1035.0));
	EXPECT_FALSE(Lease.IsValidatedAt(1100.0));
}

TEST(SessionLeaseTest, WatchdogRevalidatesFromThirtySecondsAndRevokesAtThirtyFive)
{
	struct FCase
	{
		double Elapsed;
		bool bInFlight;
		EOstrelLeaseAction Action;
	};
	const FCase Cases[] = {
		{0.0, false, EOstrelLeaseAction::Keep},
		{29.9, false, EOstrelLeaseAction::Keep},
		{30.0, false, EOstrelLeaseAction::Revalidate},
		{30.0, true, EOstrelLeaseAction::Keep},
		{34.9, false, EOstrelLeaseAction::Revalidate},
		{34.9, true, EOstrelLeaseAction::Keep},
		// A request that is still outstanding does not hold the lease open.
		{35.0, true, EOstrelLeaseAction::Revoke},
		{35.0, false, EOstrelLeaseAction::Revoke},
	};
	for (const FCase& Case : Cases)
	{
		// 1030.0 and 1035.0 are exact in a double, so these rows test equality with the
		// thresholds, not a rounded neighbour.
		EXPECT_EQ(MakeLease(1000.0, Case.bInFlight).GetWatchdogAction(1000.0 + Case.Elapsed), Case.Action)
			<< Case.Elapsed << (Case.bInFlight ? " in flight" : "");
	}
}

TEST(SessionLeaseTest, ServerSessionsHaveExactlyFortyThreeCharacters)
{
	EXPECT_TRUE(FOstrelSessionLease::IsWellFormedServerSession(FString::ChrN(43, u'a')));
	EXPECT_FALSE(FOstrelSessionLease::IsWellFormedServerSession(FString::ChrN(42, u'a')));
	EXPECT_FALSE(FOstrelSessionLease::IsWellFormedServerSession(FString::ChrN(44, u'a')));
	EXPECT_FALSE(FOstrelSessionLease::IsWellFormedServerSession(FString()));
}
} // namespace
