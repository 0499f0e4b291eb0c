#pragma once

#include "Core/Math/Vector.h"
#include "CoreUObject/EnumAsByte.h"
#include "CoreUObject/Object.h"

#include "SoundAttenuation.generated.h"

// The shape inside which a sound is heard at full volume; falloff starts at its edge.
UENUM()
namespace EAttenuationShape
{
enum Type : uint8
{
	// AttenuationShapeExtents.X is the radius.
	Sphere,
	Capsule,
	Box,
	Cone,
};
} // namespace EAttenuationShape

UENUM()
enum class EAttenuationDistanceModel : uint8
{
	Linear,
	Logarithmic,
	Inverse,
	LogReverse,
	NaturalSound,
	Custom,
};

// How a spatial sound fades and pans with distance from the listener.
USTRUCT(BlueprintType)
struct FSoundAttenuationSettings
{
	GENERATED_BODY()

	UPROPERTY(EditAnywhere)
	bool bAttenuate = true;
	UPROPERTY(EditAnywhere)
	bool bSpatialize = true;
	UPROPERTY(EditAnywhere)
	EAttenuationDistanceModel DistanceAlgorithm = EAttenuationDistanceModel::Linear;
	UPROPERTY(EditAnywhere)
	TEnumAsByte<EAttenuationShape::Type> AttenuationShape = EAttenuationShape::Sphere;
	UPROPERTY(EditAnywhere)
	FVector AttenuationShapeExtents = FVector(400.0, 0.0, 0.0);
	// Distance beyond the shape over which the volume falls to nothing.
	UPROPERTY(EditAnywhere)
	float FalloffDistance = 3600.0f;
	UPROPERTY(EditAnywhere)
	float ConeOffset = 0.0f;
};

// A shared attenuation asset: sounds and audio components that name it are heard by its settings.
UCLASS(BlueprintType)
class USoundAttenuation : public UObject
{
	GENERATED_BODY()

public:
	explicit USoundAttenuation(const FObjectInitializer& ObjectInitializer = FObjectInitializer::Get());

	UPROPERTY(EditAnywhere)
	FSoundAttenuationSettings Attenuation;
};
