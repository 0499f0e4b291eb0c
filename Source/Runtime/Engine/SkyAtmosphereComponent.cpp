#include "Engine/SkyAtmosphereComponent.h"

USkyAtmosphereComponent::USkyAtmosphereComponent(const FObjectInitializer& ObjectInitializer) : Super(ObjectInitializer)
{
}
