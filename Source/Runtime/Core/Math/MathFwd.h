#pragma once

// Forward declarations of the math types, so headers can name them without pulling in their definitions.
namespace UE::Math
{
template <typename T>
struct TVector;
template <typename T>
struct TVector2;
} // namespace UE::Math

using FVector = UE::Math::TVector<double>;
using FVector3d = UE::Math::TVector<double>;
using FVector3f = UE::Math::TVector<float>;
using FVector2D = UE::Math::TVector2<double>;
using FVector2f = UE::Math::TVector2<float>;

struct FVector4;
struct FIntPoint;
struct FIntVector;
struct FRotator;
struct FQuat;
struct FTransform;
struct FBox;
struct FBoxSphereBounds;
struct FColor;
struct FLinearColor;
class FRandomStream;

// Constructor tag asking for zero-filled (rather than default) contents, as in the engine's math types.
enum EForceInit
{
	ForceInit,
	ForceInitToZero,
};
