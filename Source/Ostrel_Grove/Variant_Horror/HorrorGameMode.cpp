/*
 * Defines the constructor, which only passes its initializer on to the engine's game mode.
 */
#include "Ostrel_Grove/Variant_Horror/HorrorGameMode.h"

AHorrorGameMode::AHorrorGameMode(const FObjectInitializer& ObjectInitializer) : Super(ObjectInitializer) {}
