#pragma once

#include "CoreUObject/Object.h"

#include "FirstPersonPrimitiveType.generated.h"

// How a primitive takes part in a first-person view.
UENUM()
enum class EFirstPersonPrimitiveType : uint8
{
	None,
	// Drawn with the camera's first-person field of view and scale (arms, held items).
	FirstPerson,
	// The full body others see; the owner's first-person view leaves it out.
	WorldSpaceRepresentation,
};
