#pragma once

#include "Core/CoreTypes.h"
#include "Core/Math/MathUtility.h"
#include "Core/Math/Vector.h"
#include "Core/String.h"

#include <type_traits>

// The engine's seeded random stream, bit for bit: every machine that starts from the same seed draws the same
// values, which is what makes generated rooms agree between server and clients. Each draw first advances the state
// as state * 196314165 + 907633515 (32-bit wrap-around). Draws are const, as in the engine, so a stream held in a
// const object can still be drawn from.
class FRandomStream
{
public:
	// Seed 0.
	FRandomStream() = default;
	explicit FRandomStream(int32 InSeed) : InitialSeed(InSeed), Seed(static_cast<uint32>(InSeed)) {}

	// Both the initial and the current seed become InSeed.
	void Initialize(int32 InSeed)
	{
		InitialSeed = InSeed;
		Seed = static_cast<uint32>(InSeed);
	}
	// Back to the initial seed, to replay the same values.
	void Reset() const { Seed = static_cast<uint32>(InitialSeed); }
	int32 GetInitialSeed() const { return InitialSeed; }
	int32 GetCurrentSeed() const { return static_cast<int32>(Seed); }
	// Starts over from a value of the process random source (FMath::Rand).
	void GenerateNewSeed();

	// [0, 1): the float whose bits are 0x3F800000 | (state >> 9), minus 1.
	float GetFraction() const;
	float FRand() const { return GetFraction(); }
	// The whole new state.
	uint32 GetUnsignedInt() const;
	// 0 .. A - 1 as trunc(fraction * A); 0 without drawing when A <= 0.
	int32 RandHelper(int32 A) const;
	// Min .. Max inclusive: Min + RandHelper(Max - Min + 1); Min without drawing when Max < Min.
	int32 RandRange(int32 Min, int32 Max) const;
	// Min + (Max - Min) * fraction, in float for float bounds and double otherwise; rounding can make it reach Max.
	float FRandRange(float Min, float Max) const { return Min + (Max - Min) * GetFraction(); }
	double FRandRange(double Min, double Max) const { return Min + (Max - Min) * static_cast<double>(GetFraction()); }
	template <typename T, typename U>
		requires UE::Math::Private::MixedArithmetic<T, U>
	auto FRandRange(T Min, U Max) const
	{
		using R = UE::Math::Private::TFloatOf<T, U>;
		return FRandRange(static_cast<R>(Min), static_cast<R>(Max));
	}
	// A uniform unit vector, drawn three fractions at a time until the point lies inside the unit sphere.
	FVector GetUnitVector() const;
	FVector VRand() const { return GetUnitVector(); }

	// "FRandomStream(InitialSeed=%i, Seed=%u)".
	FString ToString() const;

private:
	void MutateSeed() const { Seed = Seed * 196314165u + 907633515u; }

	int32 InitialSeed = 0;
	mutable uint32 Seed = 0;
};
