#pragma once

#include "Core/Name.h"
#include "PhysicsCore/CollisionBody.h"

// A primitive's collision settings as the engine keeps them: the settings themselves and the profile they came from
// ("Custom" once a setting was changed by hand).
struct FBodyInstance
{
	FCollisionBodySettings Settings;
	FName ProfileName = FName(TEXT("BlockAllDynamic"));

	FBodyInstance() { FCollisionBodySettings::FromProfile(ProfileName, Settings); }

	ECollisionEnabled::Type GetCollisionEnabled() const { return Settings.CollisionEnabled; }
	ECollisionChannel GetObjectType() const { return Settings.ObjectType; }
	const FCollisionResponseContainer& GetResponseToChannels() const { return Settings.Responses; }
	ECollisionResponse GetResponseToChannel(ECollisionChannel Channel) const { return Settings.Responses.GetResponse(Channel); }
};
