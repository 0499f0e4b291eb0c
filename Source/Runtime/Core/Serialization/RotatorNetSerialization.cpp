/*
 * Packs rotator axes into whole steps of a turn and sends them through an archive. AngleToSteps
 * does the rounding, the compress functions mask the result to one turn, and
 * SerializeCompressedAxis adds the non-zero bit. The same code saves and loads, with the archive's
 * direction deciding whether the axis is written back.
 */
#include "Core/Serialization/RotatorNetSerialization.h"

#include "Core/Math/MathUtility.h"

#include <cmath>

namespace
{
// Steps of the angle, rounded half up, for any finite angle: past a billion degrees only the position within the
// turn is kept first, so the integer conversion cannot overflow.
int64 AngleToSteps(double Angle, double StepsPerTurn)
{
	if (!std::isfinite(Angle))
	{
		return 0;
	}
	if (std::abs(Angle) > 1e9)
	{
		Angle = std::fmod(Angle, 360.0);
	}
	return static_cast<int64>(FMath::FloorToDouble(Angle * StepsPerTurn / 360.0 + 0.5));
}
} // namespace

namespace RotatorNetSerialization
{
uint16 CompressAxisToShort(double Angle)
{
	// The mask wraps negative and full turns: -90 gives -16384 steps, which becomes 49152 and
	// decodes to 270. An angle such as 359.999 rounds up to 65536 steps and so becomes 0.
	return static_cast<uint16>(AngleToSteps(Angle, 65536.0) & 0xFFFF);
}

double DecompressAxisFromShort(uint16 Angle)
{
	return static_cast<double>(Angle) * 360.0 / 65536.0;
}

uint8 CompressAxisToByte(double Angle)
{
	return static_cast<uint8>(AngleToSteps(Angle, 256.0) & 0xFF);
}

double DecompressAxisFromByte(uint8 Angle)
{
	return static_cast<double>(Angle) * 360.0 / 256.0;
}
} // namespace RotatorNetSerialization

namespace
{
template <typename WordType, int32 WordBits>
void SerializeCompressedAxis(double& Axis, FArchive& Ar, WordType (*Compress)(double), double (*Decompress)(WordType))
{
	// When loading, this value comes from the old Axis and only serves as a placeholder: the
	// archive overwrites the flag, and then the word if the flag is set.
	WordType Word = Compress(Axis);
	uint8 bNonZero = Word != 0 ? 1 : 0;
	Ar.SerializeBits(&bNonZero, 1);
	if (bNonZero)
	{
		Ar.SerializeBits(&Word, WordBits);
	}
	else
	{
		// Needed when loading, where Word still holds the old axis.
		Word = 0;
	}
	if (Ar.IsLoading())
	{
		Axis = Decompress(Word);
	}
}
} // namespace

void SerializeCompressedShort(FRotator& Rotator, FArchive& Ar)
{
	using namespace RotatorNetSerialization;
	// The order pitch, yaw, roll is part of the format, so saving and loading share it.
	SerializeCompressedAxis<uint16, 16>(Rotator.Pitch, Ar, &CompressAxisToShort, &DecompressAxisFromShort);
	SerializeCompressedAxis<uint16, 16>(Rotator.Yaw, Ar, &CompressAxisToShort, &DecompressAxisFromShort);
	SerializeCompressedAxis<uint16, 16>(Rotator.Roll, Ar, &CompressAxisToShort, &DecompressAxisFromShort);
}

void SerializeCompressed(FRotator& Rotator, FArchive& Ar)
{
	using namespace RotatorNetSerialization;
	SerializeCompressedAxis<uint8, 8>(Rotator.Pitch, Ar, &CompressAxisToByte, &DecompressAxisFromByte);
	SerializeCompressedAxis<uint8, 8>(Rotator.Yaw, Ar, &CompressAxisToByte, &DecompressAxisFromByte);
	SerializeCompressedAxis<uint8, 8>(Rotator.Roll, Ar, &CompressAxisToByte, &DecompressAxisFromByte);
}

bool NetSerialize(FRotator& Rotator, FArchive& Ar, UPackageMap* Map, bool& bOutSuccess)
{
	SerializeCompressedShort(Rotator, Ar);
	// Failure is reported here; the return value is true either way.
	bOutSuccess = !Ar.IsError();
	return true;
}

bool FRotator::NetSerialize(FArchive& Ar, UPackageMap* Map, bool& bOutSuccess)
{
	// The leading :: is needed because the plain name would find this member function instead.
	return ::NetSerialize(*this, Ar, Map, bOutSuccess);
}
