/*
 * Packs vectors into few bits for the network and unpacks them again, with one path for scaled
 * positions and another for directions. The quantised structs' NetSerialize methods pass
 * themselves and a fixed scale and bit limit to the shared functions, which write or read
 * depending on the archive's mode. Neither the scale nor the limit travels in the stream, so both
 * ends must use the same pair. Quantize applies the same rounding and clamping without an archive.
 */
#include "Engine/Replication/NetSerialization.h"

#include "Core/Math/MathUtility.h"

#include <cmath>
#include <cstdlib>

namespace
{
// The component count field holds up to 31 bits of magnitude.
constexpr uint32 CountFieldMax = 32;

// Only ever clears bOutFits, so one flag, set to true by the caller, can gather the result of
// several components. Halves round away from zero: 2.5 becomes 3 and -2.5 becomes -3.
int64 ScaledComponent(double Value, int32 ScaleFactor, int64 Limit, bool& bOutFits)
{
	if (!std::isfinite(Value))
	{
		bOutFits = false;
		return 0;
	}
	const double Scaled = std::round(Value * ScaleFactor);
	// Must come before the cast, since converting a double outside int64's range is undefined.
	if (Scaled > static_cast<double>(Limit) || Scaled < -static_cast<double>(Limit))
	{
		bOutFits = false;
		return Scaled > 0.0 ? Limit : -Limit;
	}
	return static_cast<int64>(Scaled);
}

// Zero needs 0 bits, 5 needs 3 and 8 needs 4. Magnitude must stay below 2^63, or the shift would
// reach the full width of the type.
uint32 BitsFor(uint64 Magnitude)
{
	uint32 Bits = 0;
	while (Magnitude >> Bits)
	{
		++Bits;
	}
	return Bits;
}

// At 32 the largest magnitude is 2^31 - 1, whose 31 bits are the highest count the field can
// carry. Below 2 the limit would be 0 and no component could be anything but zero.
bool ValidMaxBits(int32 MaxBitsPerComponent)
{
	return MaxBitsPerComponent >= 2 && MaxBitsPerComponent <= static_cast<int32>(CountFieldMax);
}

// A component takes Bits magnitude bits and one for the sign, so Bits stays below MaxBitsPerComponent.
int64 ComponentLimit(int32 MaxBitsPerComponent)
{
	return (int64(1) << (MaxBitsPerComponent - 1)) - 1;
}

// The packed forms of the quantised vector structs.
struct FPackedForm
{
	int32 ScaleFactor;
	int32 MaxBitsPerComponent;
};
constexpr FPackedForm Centimetres{1, 20};
constexpr FPackedForm Millimetres{10, 24};
constexpr FPackedForm TenthsOfMillimetres{100, 30};
} // namespace

namespace VectorNetSerialization
{
bool WritePackedVector(const FVector& Vector, FArchive& Ar, int32 ScaleFactor, int32 MaxBitsPerComponent)
{
	if (!ValidMaxBits(MaxBitsPerComponent) || ScaleFactor <= 0)
	{
		Ar.SetError();
		return false;
	}
	const int64 Limit = ComponentLimit(MaxBitsPerComponent);
	bool bFits = true;
	const int64 Components[3] = {ScaledComponent(Vector.X, ScaleFactor, Limit, bFits), ScaledComponent(Vector.Y, ScaleFactor, Limit, bFits),
		ScaledComponent(Vector.Z, ScaleFactor, Limit, bFits)};
	uint64 Largest = 0;
	for (int64 Component : Components)
	{
		Largest = std::max<uint64>(Largest, static_cast<uint64>(std::llabs(Component)));
	}
	// The largest component sets the width for all three, so one long axis makes the short ones
	// cost as much.
	uint32 Bits = BitsFor(Largest);
	Ar.SerializeInt(Bits, CountFieldMax);
	// The bias makes every component positive, so no separate sign is needed. For (100, -3, 0) at
	// scale 1, Bits is 7 and Bias 128: 228, 125 and 128 go out in 8 bits each, 29 bits with the
	// count.
	const int64 Bias = int64(1) << Bits;
	for (int64 Component : Components)
	{
		uint64 Biased = static_cast<uint64>(Component + Bias);
		Ar.SerializeBits(&Biased, Bits + 1);
	}
	return bFits && !Ar.IsError();
}

bool ReadPackedVector(FVector& Vector, FArchive& Ar, int32 ScaleFactor, int32 MaxBitsPerComponent)
{
	Vector = FVector(0.0, 0.0, 0.0);
	if (!ValidMaxBits(MaxBitsPerComponent) || ScaleFactor <= 0)
	{
		Ar.SetError();
		return false;
	}
	uint32 Bits = 0;
	Ar.SerializeInt(Bits, CountFieldMax);
	// The count comes from the peer, so it is checked before it sets the shift and the read
	// lengths below.
	if (Ar.IsError() || Bits >= static_cast<uint32>(MaxBitsPerComponent))
	{
		Ar.SetError();
		return false;
	}
	const int64 Bias = int64(1) << Bits;
	double Components[3] = {};
	for (double& Component : Components)
	{
		uint64 Biased = 0;
		Ar.SerializeBits(&Biased, Bits + 1);
		Component = static_cast<double>(static_cast<int64>(Biased) - Bias) / ScaleFactor;
	}
	// Vector is assigned only after this check, so a stream that ends midway leaves it zero rather
	// than partly filled.
	if (Ar.IsError())
	{
		return false;
	}
	Vector = FVector(Components[0], Components[1], Components[2]);
	return true;
}

bool SerializePackedVector(FVector& Vector, FArchive& Ar, int32 ScaleFactor, int32 MaxBitsPerComponent)
{
	return Ar.IsLoading() ? ReadPackedVector(Vector, Ar, ScaleFactor, MaxBitsPerComponent)
						  : WritePackedVector(Vector, Ar, ScaleFactor, MaxBitsPerComponent);
}

// Shares ScaledComponent with the writer, so the two cannot round differently: 1.26 at scale 10
// becomes 13, then 1.3. Clamping is not reported here.
FVector QuantizePackedVector(const FVector& Vector, int32 ScaleFactor, int32 MaxBitsPerComponent)
{
	if (!ValidMaxBits(MaxBitsPerComponent) || ScaleFactor <= 0)
	{
		return FVector(0.0, 0.0, 0.0);
	}
	const int64 Limit = ComponentLimit(MaxBitsPerComponent);
	bool bFits = true;
	const auto Quantized = [&](double Component)
	{ return static_cast<double>(ScaledComponent(Component, ScaleFactor, Limit, bFits)) / ScaleFactor; };
	return FVector(Quantized(Vector.X), Quantized(Vector.Y), Quantized(Vector.Z));
}

// Writing leaves Vector as it was, so the sender keeps its unrounded value. Length is neither
// checked nor restored.
bool SerializeFixedNormal(FVector& Vector, FArchive& Ar)
{
	constexpr double Steps = 32767.0;
	bool bFits = true;
	double* Components[3] = {&Vector.X, &Vector.Y, &Vector.Z};
	for (double* Component : Components)
	{
		uint16 Word = 0;
		if (!Ar.IsLoading())
		{
			const double Value = std::isfinite(*Component) ? *Component : 0.0;
			bFits = bFits && std::isfinite(*Component) && Value >= -1.0 && Value <= 1.0;
			// -1, 0 and 1 become 1, 32768 and 65535. 0.5 becomes 49152 and reads back as about
			// 0.500015.
			Word = static_cast<uint16>(std::lround(FMath::Clamp(Value, -1.0, 1.0) * Steps) + 32768);
		}
		Ar.SerializeBits(&Word, 16);
		if (Ar.IsLoading())
		{
			// 0 is never written; it reads as -1 like its neighbour.
			*Component = FMath::Clamp((static_cast<double>(Word) - 32768.0) / Steps, -1.0, 1.0);
		}
	}
	return bFits && !Ar.IsError();
}
} // namespace VectorNetSerialization

bool FVector_NetQuantize::NetSerialize(FArchive& Ar, UPackageMap* Map, bool& bOutSuccess)
{
	bOutSuccess = VectorNetSerialization::SerializePackedVector(*this, Ar, Centimetres.ScaleFactor, Centimetres.MaxBitsPerComponent);
	// A clamped vector clears bOutSuccess but still returns true, because the stream stays
	// readable; false means the archive itself failed.
	return !Ar.IsError();
}

bool FVector_NetQuantize10::NetSerialize(FArchive& Ar, UPackageMap* Map, bool& bOutSuccess)
{
	bOutSuccess = VectorNetSerialization::SerializePackedVector(*this, Ar, Millimetres.ScaleFactor, Millimetres.MaxBitsPerComponent);
	return !Ar.IsError();
}

FVector FVector_NetQuantize10::Quantize(const FVector& Vector)
{
	return VectorNetSerialization::QuantizePackedVector(Vector, Millimetres.ScaleFactor, Millimetres.MaxBitsPerComponent);
}

bool FVector_NetQuantize100::NetSerialize(FArchive& Ar, UPackageMap* Map, bool& bOutSuccess)
{
	bOutSuccess = VectorNetSerialization::SerializePackedVector(*this, Ar, TenthsOfMillimetres.ScaleFactor, TenthsOfMillimetres.MaxBitsPerComponent);
	return !Ar.IsError();
}

FVector FVector_NetQuantize100::Quantize(const FVector& Vector)
{
	return VectorNetSerialization::QuantizePackedVector(Vector, TenthsOfMillimetres.ScaleFactor, TenthsOfMillimetres.MaxBitsPerComponent);
}

bool FVector_NetQuantizeNormal::NetSerialize(FArchive& Ar, UPackageMap* Map, bool& bOutSuccess)
{
	bOutSuccess = VectorNetSerialization::SerializeFixedNormal(*this, Ar);
	return !Ar.IsError();
}
