#pragma once

#include "Core/Math/Vector.h"
#include "Core/Serialization/Archive.h"
#include "CoreUObject/ObjectMacros.h"

#include "NetSerialization.generated.h"

class UPackageMap;

// Compact vector forms for the wire. A packed vector is scaled to whole numbers (1 for whole centimetres, 10 for
// millimetres, 100 for a tenth of one), then sent as a 5-bit count N of magnitude bits followed by each component
// in N + 1 bits, so small vectors cost little. Components past MaxBitsPerComponent are clamped; a clamped or
// non-finite vector still travels (non-finite components as zero) and reports false.
namespace VectorNetSerialization
{
bool WritePackedVector(const FVector& Vector, FArchive& Ar, int32 ScaleFactor, int32 MaxBitsPerComponent);
// False when the stream is malformed or claims more bits than MaxBitsPerComponent allows; Vector is then zero.
bool ReadPackedVector(FVector& Vector, FArchive& Ar, int32 ScaleFactor, int32 MaxBitsPerComponent);
bool SerializePackedVector(FVector& Vector, FArchive& Ar, int32 ScaleFactor, int32 MaxBitsPerComponent);
// What ReadPackedVector delivers for a packed Vector, so a sender can go on with exactly the value its peer gets.
FVector QuantizePackedVector(const FVector& Vector, int32 ScaleFactor, int32 MaxBitsPerComponent);
// Each component clamped to [-1, 1] in 16 bits; 0 and +-1 arrive exactly.
bool SerializeFixedNormal(FVector& Vector, FArchive& Ar);
} // namespace VectorNetSerialization

// Whole centimetres, up to 2^19 cm per component.
USTRUCT()
struct FVector_NetQuantize : public FVector
{
	GENERATED_BODY()

	FVector_NetQuantize() : FVector(0.0, 0.0, 0.0) {}
	FVector_NetQuantize(const FVector& Vector) : FVector(Vector) {}
	FVector_NetQuantize(double InX, double InY, double InZ) : FVector(InX, InY, InZ) {}

	bool NetSerialize(FArchive& Ar, UPackageMap* Map, bool& bOutSuccess);
};

// Millimetres, up to 2^23 mm per component.
USTRUCT()
struct FVector_NetQuantize10 : public FVector
{
	GENERATED_BODY()

	FVector_NetQuantize10() : FVector(0.0, 0.0, 0.0) {}
	FVector_NetQuantize10(const FVector& Vector) : FVector(Vector) {}
	FVector_NetQuantize10(double InX, double InY, double InZ) : FVector(InX, InY, InZ) {}

	bool NetSerialize(FArchive& Ar, UPackageMap* Map, bool& bOutSuccess);
	// Vector as NetSerialize delivers it to the other end.
	static FVector Quantize(const FVector& Vector);
};

// Tenths of a millimetre, up to 2^29 of them per component.
USTRUCT()
struct FVector_NetQuantize100 : public FVector
{
	GENERATED_BODY()

	FVector_NetQuantize100() : FVector(0.0, 0.0, 0.0) {}
	FVector_NetQuantize100(const FVector& Vector) : FVector(Vector) {}
	FVector_NetQuantize100(double InX, double InY, double InZ) : FVector(InX, InY, InZ) {}

	bool NetSerialize(FArchive& Ar, UPackageMap* Map, bool& bOutSuccess);
	// Vector as NetSerialize delivers it to the other end.
	static FVector Quantize(const FVector& Vector);
};

// A direction: components in [-1, 1], 16 bits each.
USTRUCT()
struct FVector_NetQuantizeNormal : public FVector
{
	GENERATED_BODY()

	FVector_NetQuantizeNormal() : FVector(0.0, 0.0, 0.0) {}
	FVector_NetQuantizeNormal(const FVector& Vector) : FVector(Vector) {}
	FVector_NetQuantizeNormal(double InX, double InY, double InZ) : FVector(InX, InY, InZ) {}

	bool NetSerialize(FArchive& Ar, UPackageMap* Map, bool& bOutSuccess);
};
