#pragma once

#include "Core/Math/Box.h"
#include "Core/Math/Vector.h"
#include "Core/Name.h"
#include "CoreUObject/WeakObjectPtr.h"
#include "PhysicsCore/CollisionBody.h"

class UPrimitiveComponent;

// A primitive's collision settings as the engine keeps them: the settings themselves and the profile they came from
// ("Custom" once a setting was changed by hand), and the component whose bodies in the world it describes.
struct FBodyInstance
{
	FCollisionBodySettings Settings;
	FName ProfileName = FName(TEXT("BlockAllDynamic"));
	TWeakObjectPtr<UPrimitiveComponent> OwnerComponent;
	// A simulated body is pushed by impulses. There is no rigid-body solver: the body keeps the velocity the impulses
	// gave it for whatever moves it.
	bool bSimulatePhysics = false;
	float MassInKg = 1.0f;
	FVector LinearVelocity = FVector::ZeroVector;

	FBodyInstance() { FCollisionBodySettings::FromProfile(ProfileName, Settings); }

	ECollisionEnabled::Type GetCollisionEnabled() const { return Settings.CollisionEnabled; }
	ECollisionChannel GetObjectType() const { return Settings.ObjectType; }
	const FCollisionResponseContainer& GetResponseToChannels() const { return Settings.Responses; }
	ECollisionResponse GetResponseToChannel(ECollisionChannel Channel) const { return Settings.Responses.GetResponse(Channel); }

	// Whether the owner has bodies in its world's collision scene.
	bool IsValidBodyInstance() const;
	// The world bounds of all the owner's bodies; an invalid box without any.
	FBox GetBodyBounds() const;
};
