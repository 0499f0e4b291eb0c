/*
 * Holds the table of built-in collision profiles and finds entries in it by name. The table is
 * built on the first call to GetAll and stays constant afterwards, so Find can hand out pointers
 * straight into it. FCollisionBodySettings::FromProfile copies its settings from such an entry.
 */
#include "PhysicsCore/CollisionProfiles.h"

#include <initializer_list>
#include <utility>

namespace
{
using FChannelResponse = std::pair<ECollisionChannel, ECollisionResponse>;

// The default response goes to all channels first and the exceptions are laid over it; in the
// other order the default would wipe them out. Trigger, for example, starts as overlap everywhere
// and then has Visibility set to ignore.
FCollisionProfile MakeProfile(const TCHAR* Name, ECollisionEnabled::Type Enabled, ECollisionChannel ObjectType,
							  ECollisionResponse AllChannels, std::initializer_list<FChannelResponse> Exceptions = {})
{
	FCollisionProfile Profile;
	Profile.Name = FName(Name);
	Profile.CollisionEnabled = Enabled;
	Profile.ObjectType = ObjectType;
	Profile.ResponseToChannels.SetAllChannels(AllChannels);
	for (const FChannelResponse& Exception : Exceptions)
	{
		Profile.ResponseToChannels.SetResponse(Exception.first, Exception.second);
	}
	return Profile;
}

TArray<FCollisionProfile> BuildStockProfiles()
{
	using namespace ECollisionEnabled;
	TArray<FCollisionProfile> Profiles;
	Profiles.Add(MakeProfile(TEXT("NoCollision"), NoCollision, ECC_WorldStatic, ECR_Ignore));
	Profiles.Add(MakeProfile(TEXT("BlockAll"), QueryAndPhysics, ECC_WorldStatic, ECR_Block));
	Profiles.Add(MakeProfile(TEXT("OverlapAll"), QueryOnly, ECC_WorldStatic, ECR_Overlap));
	Profiles.Add(MakeProfile(TEXT("BlockAllDynamic"), QueryAndPhysics, ECC_WorldDynamic, ECR_Block));
	Profiles.Add(MakeProfile(TEXT("OverlapAllDynamic"), QueryOnly, ECC_WorldDynamic, ECR_Overlap));
	Profiles.Add(MakeProfile(TEXT("IgnoreOnlyPawn"), QueryOnly, ECC_WorldDynamic, ECR_Block,
							 {{ECC_Pawn, ECR_Ignore}, {ECC_Vehicle, ECR_Ignore}}));
	// The default here is block, and the list changes three channels: Pawn, Camera and Vehicle
	// overlap while the rest still block.
	Profiles.Add(MakeProfile(TEXT("OverlapOnlyPawn"), QueryOnly, ECC_WorldDynamic, ECR_Block,
							 {{ECC_Pawn, ECR_Overlap}, {ECC_Camera, ECR_Overlap}, {ECC_Vehicle, ECR_Overlap}}));
	Profiles.Add(MakeProfile(TEXT("Pawn"), QueryAndPhysics, ECC_Pawn, ECR_Block, {{ECC_Visibility, ECR_Ignore}}));
	// Works the other way round from most entries: everything is ignored except WorldStatic, which
	// blocks.
	Profiles.Add(MakeProfile(TEXT("Spectator"), QueryOnly, ECC_Pawn, ECR_Ignore, {{ECC_WorldStatic, ECR_Block}}));
	Profiles.Add(MakeProfile(TEXT("CharacterMesh"), QueryOnly, ECC_Pawn, ECR_Block,
							 {{ECC_Pawn, ECR_Ignore}, {ECC_Vehicle, ECR_Ignore}, {ECC_Visibility, ECR_Ignore}}));
	Profiles.Add(MakeProfile(TEXT("PhysicsActor"), QueryAndPhysics, ECC_PhysicsBody, ECR_Block));
	Profiles.Add(MakeProfile(TEXT("Destructible"), QueryAndPhysics, ECC_Destructible, ECR_Block));
	Profiles.Add(MakeProfile(TEXT("InvisibleWall"), QueryAndPhysics, ECC_WorldStatic, ECR_Block, {{ECC_Visibility, ECR_Ignore}}));
	Profiles.Add(
		MakeProfile(TEXT("InvisibleWallDynamic"), QueryAndPhysics, ECC_WorldDynamic, ECR_Block, {{ECC_Visibility, ECR_Ignore}}));
	Profiles.Add(MakeProfile(TEXT("Trigger"), QueryOnly, ECC_WorldDynamic, ECR_Overlap, {{ECC_Visibility, ECR_Ignore}}));
	Profiles.Add(MakeProfile(TEXT("Ragdoll"), QueryAndPhysics, ECC_PhysicsBody, ECR_Block,
							 {{ECC_Pawn, ECR_Ignore}, {ECC_Visibility, ECR_Ignore}}));
	Profiles.Add(MakeProfile(TEXT("Vehicle"), QueryAndPhysics, ECC_Vehicle, ECR_Block));
	Profiles.Add(MakeProfile(TEXT("UI"), QueryOnly, ECC_WorldDynamic, ECR_Overlap, {{ECC_Visibility, ECR_Block}}));
	return Profiles;
}
} // namespace

const TArray<FCollisionProfile>& FCollisionProfiles::GetAll()
{
	// A function-local static is initialised once, even when several threads make the first call
	// together, and does not depend on the initialisation order of other source files.
	static const TArray<FCollisionProfile> Profiles = BuildStockProfiles();
	return Profiles;
}

const FCollisionProfile* FCollisionProfiles::Find(FName ProfileName)
{
	if (ProfileName.IsNone())
	{
		return nullptr;
	}
	// A linear scan that gives the first entry with a matching name, or null when there is none.
	// Names should therefore stay unique, as a second entry of the same name would never be found.
	return GetAll().FindByPredicate([&ProfileName](const FCollisionProfile& Profile) { return Profile.Name == ProfileName; });
}

// No entry in the table carries this name, so Find returns null for it and FromProfile returns
// false.
FName FCollisionProfiles::CustomName()
{
	static const FName Custom(TEXT("Custom"));
	return Custom;
}
