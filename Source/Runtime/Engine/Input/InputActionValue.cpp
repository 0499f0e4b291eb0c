/*
 * Reduces a value to the axes its type carries, leaving the others at zero.
 */
#include "Engine/Input/InputActionValue.h"

void FInputActionValue::ClampToType()
{
	switch (ValueType)
	{
	case EInputActionValueType::Boolean:
		// Any non-zero vector counts as pressed: (0, 0.5, 0) becomes (1, 0, 0).
		Value = FVector(Value.SizeSquared() > 0.0 ? 1.0 : 0.0, 0.0, 0.0);
		break;
	case EInputActionValueType::Axis1D:
		Value.Y = 0.0;
		Value.Z = 0.0;
		break;
	case EInputActionValueType::Axis2D:
		Value.Z = 0.0;
		break;
	case EInputActionValueType::Axis3D:
		break;
	}
}
