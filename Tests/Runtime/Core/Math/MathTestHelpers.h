/*
 * Comparison helpers and value printers shared by the math tests. The comparisons return an
 * AssertionResult for use inside EXPECT_TRUE, so a failure shows both values instead of just
 * "false".
 */
#pragma once

#include "Core/Math/Math.h"

#include <gtest/gtest.h>

// Near-equality assertions that print the values in the engine's text form when they fail.
inline ::testing::AssertionResult VectorsNear(const FVector& Actual, const FVector& Expected, double Tolerance = 1e-9)
{
	if (Actual.Equals(Expected, Tolerance))
	{
		return ::testing::AssertionSuccess();
	}
	// The text form can round away a miss as small as 1e-9, so the raw components are printed too.
	return ::testing::AssertionFailure() << "got " << Actual.ToString().ToUtf8() << ", expected " << Expected.ToString().ToUtf8()
										 << " (full: " << Actual.X << ", " << Actual.Y << ", " << Actual.Z << ")";
}

inline ::testing::AssertionResult RotatorsNear(const FRotator& Actual, const FRotator& Expected, double Tolerance = 1e-9)
{
	if (Actual.Equals(Expected, Tolerance))
	{
		return ::testing::AssertionSuccess();
	}
	return ::testing::AssertionFailure() << "got " << Actual.ToString().ToUtf8() << ", expected " << Expected.ToString().ToUtf8();
}

// Asks for case sensitivity explicitly, so "ff8000FF" does not pass for "FF8000FF".
inline ::testing::AssertionResult TextIs(const FString& Actual, const char* Expected)
{
	if (Actual.Equals(FString(Expected), ESearchCase::CaseSensitive))
	{
		return ::testing::AssertionSuccess();
	}
	return ::testing::AssertionFailure() << "got \"" << Actual.ToUtf8() << "\", expected \"" << Expected << "\"";
}

// Readable names for parameterised cases and failed EXPECT_EQ.
inline void PrintTo(const FRotator& Rotator, std::ostream* Stream)
{
	*Stream << Rotator.ToString().ToUtf8();
}

namespace UE::Math
{
// gtest finds PrintTo by argument-dependent lookup, so this overload sits in the namespace of
// TVector.
template <typename T>
void PrintTo(const TVector<T>& Vector, std::ostream* Stream)
{
	*Stream << Vector.ToString().ToUtf8();
}
} // namespace UE::Math
