/*
 * Construction passes straight to the engine's controller; no behaviour is added.
 */
#include "Ostrel_Grove/OstrelPlayerController.h"

AOstrelPlayerController::AOstrelPlayerController(const FObjectInitializer& ObjectInitializer) : Super(ObjectInitializer)
{
}
