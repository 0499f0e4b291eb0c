#pragma once

#include "CoreUObject/SubclassOf.h"
#include "Engine/GameFramework/DamageType.h"

// The description of one hit of damage that goes with the amount: its kind.
struct FDamageEvent
{
	FDamageEvent() = default;
	explicit FDamageEvent(TSubclassOf<UDamageType> InDamageTypeClass) : DamageTypeClass(InDamageTypeClass) {}
	virtual ~FDamageEvent() = default;

	// The basic damage type when none is given.
	TSubclassOf<UDamageType> DamageTypeClass;
};
