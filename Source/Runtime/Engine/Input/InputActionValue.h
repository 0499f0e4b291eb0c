#pragma once

#include "Core/Math/Vector.h"
#include "Core/Math/Vector2D.h"
#include "CoreUObject/CoreUObject.h"

#include "InputActionValue.generated.h"

// The shape of an input action's value.
UENUM(BlueprintType)
enum class EInputActionValueType : uint8
{
	Boolean,
	Axis1D,
	Axis2D,
	Axis3D,
};

// The value of an input action: up to three axes, read as the shape the handler wants (a button as bool, a stick as
// a 2D vector).
USTRUCT(BlueprintType)
struct FInputActionValue
{
	GENERATED_BODY()

	FInputActionValue() = default;
	explicit FInputActionValue(bool bValue) : Value(bValue ? 1.0 : 0.0, 0.0, 0.0), ValueType(EInputActionValueType::Boolean) {}
	explicit FInputActionValue(float Axis) : Value(Axis, 0.0, 0.0), ValueType(EInputActionValueType::Axis1D) {}
	explicit FInputActionValue(const FVector2D& Axis) : Value(Axis.X, Axis.Y, 0.0), ValueType(EInputActionValueType::Axis2D) {}
	FInputActionValue(EInputActionValueType InType, const FVector& InValue) : Value(InValue), ValueType(InType) { ClampToType(); }

	template <typename T>
	T Get() const;

	EInputActionValueType GetValueType() const { return ValueType; }
	double GetMagnitudeSq() const { return Value.SizeSquared(); }
	bool IsNonZero(double Tolerance = 1e-8) const { return GetMagnitudeSq() >= Tolerance * Tolerance; }
	// The value with the components its type does not carry set to zero.
	void ClampToType();

private:
	FVector Value = FVector::ZeroVector;
	EInputActionValueType ValueType = EInputActionValueType::Boolean;
};

template <>
inline bool FInputActionValue::Get<bool>() const
{
	return IsNonZero();
}
template <>
inline float FInputActionValue::Get<float>() const
{
	return static_cast<float>(Value.X);
}
template <>
inline FVector2D FInputActionValue::Get<FVector2D>() const
{
	return FVector2D(Value.X, Value.Y);
}
template <>
inline FVector FInputActionValue::Get<FVector>() const
{
	return Value;
}
