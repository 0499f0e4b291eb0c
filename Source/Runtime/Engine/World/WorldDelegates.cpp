/*
 * Defines the static event objects that listeners across the process share.
 */
#include "Engine/World/WorldDelegates.h"

FWorldDelegates::FWorldEvent FWorldDelegates::OnPostWorldCreation;
FWorldDelegates::FWorldEvent FWorldDelegates::OnWorldBeginTearDown;
