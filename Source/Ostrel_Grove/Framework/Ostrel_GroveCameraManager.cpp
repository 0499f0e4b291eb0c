/*
 * Sets the pitch limits, in degrees, that the engine clamps the view to.
 */
#include "Ostrel_Grove/Framework/Ostrel_GroveCameraManager.h"

AOstrel_GroveCameraManager::AOstrel_GroveCameraManager(const FObjectInitializer& ObjectInitializer) : Super(ObjectInitializer)
{
	ViewPitchMin = -70.0;
	ViewPitchMax = 80.0;
}
