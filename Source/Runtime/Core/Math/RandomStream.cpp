#include "Core/Math/RandomStream.h"

#include "Core/Math/Vector.h"

#include <bit>

void FRandomStream::GenerateNewSeed()
{
	Initialize(FMath::Rand());
}

float FRandomStream::GetFraction() const
{
	MutateSeed();
	return std::bit_cast<float>(0x3F800000u | (Seed >> 9)) - 1.0f;
}

uint32 FRandomStream::GetUnsignedInt() const
{
	MutateSeed();
	return Seed;
}

int32 FRandomStream::RandHelper(int32 A) const
{
	// The float product can round up to A itself for ranges beyond 2^23; the clamp keeps the result in range.
	return A > 0 ? FMath::Min(FMath::TruncToInt(GetFraction() * static_cast<float>(A)), A - 1) : 0;
}

int32 FRandomStream::RandRange(int32 Min, int32 Max) const
{
	// Widened so the full int32 range does not overflow; identical to RandHelper for every smaller range.
	const int64 Range = static_cast<int64>(Max) - static_cast<int64>(Min) + 1;
	if (Range <= 0)
	{
		return Min;
	}
	const int64 Offset = FMath::Min(static_cast<int64>(GetFraction() * static_cast<float>(Range)), Range - 1);
	return static_cast<int32>(Min + Offset);
}

FVector FRandomStream::GetUnitVector() const
{
	float X, Y, Z;
	UE::Math::Private::DrawUnitVector([this] { return GetFraction(); }, X, Y, Z);
	return FVector(X, Y, Z);
}

FString FRandomStream::ToString() const
{
	return FString::Printf(TEXT("FRandomStream(InitialSeed=%i, Seed=%u)"), InitialSeed, Seed);
}
