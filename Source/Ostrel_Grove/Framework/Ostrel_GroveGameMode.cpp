/*
 * Passes construction to the engine's game mode and changes no defaults.
 */
#include "Ostrel_Grove/Framework/Ostrel_GroveGameMode.h"

AOstrel_GroveGameMode::AOstrel_GroveGameMode(const FObjectInitializer& ObjectInitializer) : Super(ObjectInitializer) {}
