#pragma once

#include "Core/Math/Rotator.h"
#include "Core/Math/Vector.h"
#include "CoreUObject/Object.h"

#include "CameraShakeBase.generated.h"

// The frame a shake's location offsets are given in.
UENUM(BlueprintType)
enum class ECameraShakePlaySpace : uint8
{
	CameraLocal,
	World,
	UserDefined,
};

// A camera shake: the view swings around its rest with the amplitudes at Frequency, fading out linearly over
// Duration. Subclasses (or Blueprints) set the amplitudes; a player camera manager plays instances of them.
UCLASS(Blueprintable)
class UCameraShakeBase : public UObject
{
	GENERATED_BODY()

public:
	// Seconds the shake lasts.
	UPROPERTY(EditAnywhere, BlueprintReadWrite)
	float Duration = 0.5f;
	// Swings per second.
	UPROPERTY(EditAnywhere, BlueprintReadWrite)
	float Frequency = 12.0f;
	// Largest turn of the view (degrees per axis) and shift of its location (cm per axis) at scale 1.
	UPROPERTY(EditAnywhere, BlueprintReadWrite)
	FRotator RotationAmplitude = FRotator(1.5, 1.5, 0.5);
	UPROPERTY(EditAnywhere, BlueprintReadWrite)
	FVector LocationAmplitude = FVector::ZeroVector;

	void StartShake(float InScale, ECameraShakePlaySpace InPlaySpace, const FRotator& InUserPlaySpaceRotation);
	// Advances the shake and adds its offsets to the view.
	void UpdateAndApply(float DeltaSeconds, FVector& InOutLocation, FRotator& InOutRotation);
	bool IsFinished() const { return Elapsed >= Duration; }
	float GetScale() const { return Scale; }

private:
	float Scale = 1.0f;
	float Elapsed = 0.0f;
	ECameraShakePlaySpace PlaySpace = ECameraShakePlaySpace::CameraLocal;
	FRotator UserPlaySpaceRotation = FRotator::ZeroRotator;
};
