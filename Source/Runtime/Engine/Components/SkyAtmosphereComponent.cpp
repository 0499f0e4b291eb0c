/*
 * Passes construction to the base class; the defaults are the header's initialisers.
 */
#include "Engine/Components/SkyAtmosphereComponent.h"

USkyAtmosphereComponent::USkyAtmosphereComponent(const FObjectInitializer& ObjectInitializer) : Super(ObjectInitializer)
{
}
