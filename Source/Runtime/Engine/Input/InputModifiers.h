#pragma once

#include "CoreUObject/Object.h"
#include "Engine/Input/InputActionValue.h"

#include "InputModifiers.generated.h"

// Changes a mapped key's raw value before the action sees it (negate, swap axes, dead zone, scale). Mappings own
// their modifiers.
UCLASS(Abstract, EditInlineNew)
class UInputModifier : public UObject
{
	GENERATED_BODY()

public:
	UInputModifier() = default;

	virtual FInputActionValue ModifyRaw(const FInputActionValue& CurrentValue, float DeltaTime) const { return CurrentValue; }
};

// Negates the chosen axes.
UCLASS()
class UInputModifierNegate : public UInputModifier
{
	GENERATED_BODY()

public:
	UInputModifierNegate() = default;

	UPROPERTY(EditAnywhere)
	bool bX = true;
	UPROPERTY(EditAnywhere)
	bool bY = true;
	UPROPERTY(EditAnywhere)
	bool bZ = true;

	FInputActionValue ModifyRaw(const FInputActionValue& CurrentValue, float DeltaTime) const override;
};

// Which axis order a swizzle produces from (X, Y, Z).
UENUM(BlueprintType)
enum class EInputAxisSwizzle : uint8
{
	YXZ,
	ZYX,
	XZY,
	YZX,
	ZXY,
};

// Reorders the axes, so that a one-axis key can drive the Y axis of a 2D action.
UCLASS()
class UInputModifierSwizzleAxis : public UInputModifier
{
	GENERATED_BODY()

public:
	UInputModifierSwizzleAxis() = default;

	UPROPERTY(EditAnywhere)
	EInputAxisSwizzle Order = EInputAxisSwizzle::YXZ;

	FInputActionValue ModifyRaw(const FInputActionValue& CurrentValue, float DeltaTime) const override;
};

// How a dead zone measures the value: each axis alone, or the length of the whole vector.
UENUM(BlueprintType)
enum class EDeadZoneType : uint8
{
	Axial,
	Radial,
};

// Values below LowerThreshold count as zero; the rest is rescaled so that it starts from zero at the threshold and
// reaches one at UpperThreshold.
UCLASS()
class UInputModifierDeadZone : public UInputModifier
{
	GENERATED_BODY()

public:
	UInputModifierDeadZone() = default;

	UPROPERTY(EditAnywhere)
	float LowerThreshold = 0.2f;
	UPROPERTY(EditAnywhere)
	float UpperThreshold = 1.0f;
	UPROPERTY(EditAnywhere)
	EDeadZoneType Type = EDeadZoneType::Radial;

	FInputActionValue ModifyRaw(const FInputActionValue& CurrentValue, float DeltaTime) const override;
};

// Multiplies each axis by a factor.
UCLASS()
class UInputModifierScalar : public UInputModifier
{
	GENERATED_BODY()

public:
	UInputModifierScalar() = default;

	UPROPERTY(EditAnywhere)
	FVector Scalar = FVector::OneVector;

	FInputActionValue ModifyRaw(const FInputActionValue& CurrentValue, float DeltaTime) const override;
};
