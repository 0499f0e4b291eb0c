#pragma once

#include "Core/Math/Rotator.h"
#include "Core/Serialization/Archive.h"

class UPackageMap;

// The engine's compact rotator forms. An axis is an angle in turns: the short form keeps 65536 steps a turn, the
// byte form 256, so any winding is masked off and a decoded angle always lies in [0, 360): a yaw of -90 arrives as
// 270.
namespace RotatorNetSerialization
{
uint16 CompressAxisToShort(double Angle);
double DecompressAxisFromShort(uint16 Angle);
uint8 CompressAxisToByte(double Angle);
double DecompressAxisFromByte(uint8 Angle);
} // namespace RotatorNetSerialization

// Per axis one bit "non-zero", then 16 bits only when the compressed axis is not zero (so a zero rotator costs three
// bits). Non-finite angles travel as zero. The rotator being saved is left as it is.
void SerializeCompressedShort(FRotator& Rotator, FArchive& Ar);
// The same with 8 bits per axis.
void SerializeCompressed(FRotator& Rotator, FArchive& Ar);
// FRotator's network form: the short form. Always succeeds unless the archive is in error.
bool NetSerialize(FRotator& Rotator, FArchive& Ar, UPackageMap* Map, bool& bOutSuccess);
