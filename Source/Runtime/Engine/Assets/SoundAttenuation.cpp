/*
 * Defines the attenuation asset's constructor, which only forwards the initializer to its base.
 */
#include "Engine/Assets/SoundAttenuation.h"

USoundAttenuation::USoundAttenuation(const FObjectInitializer& ObjectInitializer) : Super(ObjectInitializer) {}
