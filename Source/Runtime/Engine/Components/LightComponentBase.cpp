/*
 * Makes lights stationary by default; a derived constructor may change it.
 */
#include "Engine/Components/LightComponentBase.h"

ULightComponentBase::ULightComponentBase(const FObjectInitializer& ObjectInitializer) : Super(ObjectInitializer)
{
	Mobility = EComponentMobility::Stationary;
}
