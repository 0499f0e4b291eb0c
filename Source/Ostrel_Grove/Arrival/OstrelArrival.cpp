/*
 * Decides whether a placement sent for a pawn is well formed, and whether two placements are the
 * same one. A commit is judged from its identity outwards: validity and equivalence both settle
 * the identity first and look at the pose only if that passes. Validity bounds the numbers, while
 * equivalence allows small tolerances and treats yaw as circular. The functions keep no state; the
 * texts at the end are constants for the code that ends a failed arrival.
 */
#include "Ostrel_Grove/Arrival/OstrelArrival.h"

#include <cmath>

namespace
{
constexpr int32 MaxLevelIdLength = 128;
constexpr double MaxCenterMagnitude = 1e8;
// Leaves room for rounding residue only, so a facing with real pitch or roll is refused.
constexpr double MaxTilt = 1e-8;
constexpr double CenterTolerance = 0.01;
constexpr double AngleTolerance = 0.01;

// The difference of two angles in (-180, 180].
double AngleDifference(double A, double B)
{
	// fmod keeps the sign of its first argument, hence the two corrections. 10 against 350 gives
	// -340, then 20; 350 against -10 gives 360, then 0. A NaN passes through both tests and is
	// returned.
	double Difference = std::fmod(A - B, 360.0);
	if (Difference < 0.0)
	{
		Difference += 360.0;
	}
	if (Difference > 180.0)
	{
		Difference -= 360.0;
	}
	return Difference;
}
} // namespace

bool FOstrelArrivalIdentity::IsValid() const
{
	return Instance.IsValid() && Generation == OstrelArrival::Generation && Level.Len() >= 1 && Level.Len() <= MaxLevelIdLength && Layer >= 0
		   && Revision != 0 && Life >= 0;
}

bool FOstrelArrivalIdentity::Matches(const FOstrelArrivalIdentity& Other) const
{
	// Compares without asking for validity, so two default identities match each other.
	return Instance == Other.Instance && Seed == Other.Seed && Generation == Other.Generation && OstrelArrival::LevelIdsMatch(Level, Other.Level)
		   && Layer == Other.Layer && Revision == Other.Revision && Life == Other.Life;
}

bool FOstrelArrivalCommit::IsValid() const
{
	if (!Identity.IsValid() || Stance > 2)
	{
		return false;
	}
	for (const double Component : {Center.X, Center.Y, Center.Z})
	{
		// The finite test is needed: a NaN compares false with the limit and would otherwise pass.
		if (!std::isfinite(Component) || std::fabs(Component) > MaxCenterMagnitude)
		{
			return false;
		}
	}
	if (!std::isfinite(Facing.Pitch) || !std::isfinite(Facing.Yaw) || !std::isfinite(Facing.Roll))
	{
		return false;
	}
	// Both yaw forms are accepted, so -90 and 270 are each valid for the same facing.
	return std::fabs(Facing.Pitch) <= MaxTilt && std::fabs(Facing.Roll) <= MaxTilt && Facing.Yaw >= -180.0 && Facing.Yaw < 360.0;
}

bool FOstrelArrivalCommit::IsEquivalent(const FOstrelArrivalCommit& Other) const
{
	if (!Identity.Matches(Other.Identity) || GridX != Other.GridX || GridY != Other.GridY || Stance != Other.Stance)
	{
		return false;
	}
	// Written so that a NaN on either side fails every comparison.
	const auto Within = [](double Difference, double Tolerance) { return std::fabs(Difference) <= Tolerance; };
	// Yaw -90 against 270 differs by 0 here. Closeness does not chain: 0 and 0.016 degrees both
	// match 0.008 but not each other.
	return Within(Center.X - Other.Center.X, CenterTolerance) && Within(Center.Y - Other.Center.Y, CenterTolerance)
		   && Within(Center.Z - Other.Center.Z, CenterTolerance) && Within(AngleDifference(Facing.Pitch, Other.Facing.Pitch), AngleTolerance)
		   && Within(AngleDifference(Facing.Yaw, Other.Facing.Yaw), AngleTolerance)
		   && Within(AngleDifference(Facing.Roll, Other.Facing.Roll), AngleTolerance);
}

namespace OstrelArrival
{
bool LevelIdsMatch(const FString& A, const FString& B)
{
	// Equal lengths also keep the index into B in range below.
	if (A.Len() != B.Len())
	{
		return false;
	}
	// Folds A to Z only, so the result depends on no locale and accented letters must match
	// exactly.
	const auto Lower = [](TCHAR Character) { return (Character >= 'A' && Character <= 'Z') ? static_cast<TCHAR>(Character - 'A' + 'a') : Character; };
	for (int32 Index = 0; Index < A.Len(); ++Index)
	{
		if (Lower(A[Index]) != Lower(B[Index]))
		{
			return false;
		}
	}
	return true;
}

// Constants at namespace scope are private to their file by default; the extern declarations in
// the header give these external linkage.
const TCHAR* const UnsupportedCommitText = TEXT("The server sent an unsupported level arrival. Update the game and reconnect.");
const TCHAR* const OtherInstanceText = TEXT("Your level belongs to another server instance. Please reconnect.");
const TCHAR* const ChangedCompletedText = TEXT("The server changed a completed level arrival. Please reconnect.");
const TCHAR* const ConflictingCommitText = TEXT("The server sent conflicting level arrival data. Please reconnect.");
const TCHAR* const WorldMismatchText = TEXT("Your level arrival did not match the server world. Please reconnect.");
const TCHAR* const PrepareFailedText = TEXT("Your player could not prepare its level arrival. Please reconnect.");
const TCHAR* const CollisionMismatchText = TEXT("Your level collision did not match its saved arrival. Please reconnect.");
const TCHAR* const FinishFailedText = TEXT("Your player could not finish its level arrival. Please reconnect.");
const TCHAR* const TimeoutText = TEXT("Your level did not finish loading in time. Please reconnect.");
const TCHAR* const AccountOrLevelChangedText = TEXT("Your account or level changed before arrival completed. Please reconnect.");
const TCHAR* const PlayerChangedText = TEXT("Your player changed before arrival completed. Please reconnect.");
const TCHAR* const NewLifeFailedText = TEXT("A safe new-life arrival could not be prepared. Please reconnect.");
} // namespace OstrelArrival
