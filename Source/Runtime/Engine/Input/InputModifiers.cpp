/*
 * Implements the modifiers that EvaluateMapping chains, each taking the previous one's result and
 * returning a new value. They keep no state between calls and ignore DeltaTime. Negate, dead zone
 * and scalar preserve the value's type, while the swizzle widens it to three axes, so the order of
 * modifiers in a mapping matters.
 */
#include "Engine/Input/InputModifiers.h"

#include "Core/Math/MathUtility.h"

#include <cmath>

FInputActionValue UInputModifierNegate::ModifyRaw(const FInputActionValue& CurrentValue, float DeltaTime) const
{
	const FVector Value = CurrentValue.Get<FVector>();
	return FInputActionValue(CurrentValue.GetValueType(),
		FVector(bX ? -Value.X : Value.X, bY ? -Value.Y : Value.Y, bZ ? -Value.Z : Value.Z));
}

FInputActionValue UInputModifierSwizzleAxis::ModifyRaw(const FInputActionValue& CurrentValue, float DeltaTime) const
{
	const FVector V = CurrentValue.Get<FVector>();
	// An Order outside the listed cases leaves the axes as they were.
	FVector Swizzled = V;
	switch (Order)
	{
	case EInputAxisSwizzle::YXZ:
		// A key at (1, 0, 0) becomes (0, 1, 0).
		Swizzled = FVector(V.Y, V.X, V.Z);
		break;
	case EInputAxisSwizzle::ZYX:
		Swizzled = FVector(V.Z, V.Y, V.X);
		break;
	case EInputAxisSwizzle::XZY:
		Swizzled = FVector(V.X, V.Z, V.Y);
		break;
	case EInputAxisSwizzle::YZX:
		Swizzled = FVector(V.Y, V.Z, V.X);
		break;
	case EInputAxisSwizzle::ZXY:
		Swizzled = FVector(V.Z, V.X, V.Y);
		break;
	}
	// The action the mapping feeds decides how many of the axes it keeps.
	return FInputActionValue(EInputActionValueType::Axis3D, Swizzled);
}

namespace
{
double RescaleOutsideDeadZone(double Magnitude, double Lower, double Upper)
{
	if (Magnitude <= Lower)
	{
		return 0.0;
	}
	const double Span = Upper - Lower;
	// With thresholds 0.2 and 1.0, a magnitude of 0.6 gives 0.4 / 0.8 = 0.5. If the upper
	// threshold is not above the lower, the result jumps straight to 1, which avoids dividing by
	// zero.
	return Span > 0.0 ? FMath::Clamp((Magnitude - Lower) / Span, 0.0, 1.0) : 1.0;
}
} // namespace

FInputActionValue UInputModifierDeadZone::ModifyRaw(const FInputActionValue& CurrentValue, float DeltaTime) const
{
	const FVector Value = CurrentValue.Get<FVector>();
	if (Type == EDeadZoneType::Axial)
	{
		auto Axis = [this](double Component) {
			// The rescale expects a magnitude, so the sign is taken off and put back: -0.6 becomes
			// -0.5 with the default thresholds.
			return std::copysign(RescaleOutsideDeadZone(std::fabs(Component), LowerThreshold, UpperThreshold), Component);
		};
		return FInputActionValue(CurrentValue.GetValueType(), FVector(Axis(Value.X), Axis(Value.Y), Axis(Value.Z)));
	}
	const double Length = Value.Size();
	// A zero vector has no direction and would divide by zero below.
	if (Length <= 0.0)
	{
		return CurrentValue;
	}
	const double Scaled = RescaleOutsideDeadZone(Length, LowerThreshold, UpperThreshold);
	// Scaling the whole vector keeps its direction: (0.36, 0.48, 0) has length 0.6, which rescales
	// to 0.5, giving about (0.3, 0.4, 0).
	return FInputActionValue(CurrentValue.GetValueType(), Value * (Scaled / Length));
}

FInputActionValue UInputModifierScalar::ModifyRaw(const FInputActionValue& CurrentValue, float DeltaTime) const
{
	const FVector Value = CurrentValue.Get<FVector>();
	return FInputActionValue(CurrentValue.GetValueType(), FVector(Value.X * Scalar.X, Value.Y * Scalar.Y, Value.Z * Scalar.Z));
}
