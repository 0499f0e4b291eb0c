#pragma once

#include "Core/Array.h"
#include "Core/Name.h"
#include "PhysicsCore/CollisionChannel.h"
#include "PhysicsCore/CollisionEnabled.h"
#include "PhysicsCore/CollisionResponse.h"

// A named preset of collision settings, applied to a body in one go ("BlockAll", "Pawn", "Trigger"...).
struct FCollisionProfile
{
	FName Name;
	ECollisionEnabled::Type CollisionEnabled = ECollisionEnabled::NoCollision;
	ECollisionChannel ObjectType = ECC_WorldStatic;
	FCollisionResponseContainer ResponseToChannels;
};

// The engine's stock profiles, looked up by name (case does not matter). Channels a profile does not mention keep the
// channel default, which is Block for every channel here as no project channels are configured.
class FCollisionProfiles
{
public:
	// Null for a name that is not a profile (including "Custom", the name of hand-set settings).
	static const FCollisionProfile* Find(FName ProfileName);
	// In table order.
	static const TArray<FCollisionProfile>& GetAll();
	// The name bodies report when their settings were set one by one rather than from a profile.
	static FName CustomName();
};
