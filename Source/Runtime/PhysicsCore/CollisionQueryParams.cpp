/*
 * Builds and tests the settings that scene queries carry: which actors and components to skip,
 * which object types to look for, and how the querying shape responds. The ignore lists hold
 * unique, non-null keys, and IsIgnored checks a body against both. Object types are kept as a
 * bitfield, with one bit per channel.
 */
#include "PhysicsCore/CollisionQueryParams.h"

// The scene's query methods bind these shared objects as their default arguments. The default
// object query has no bits set, so its IsValid is false until types are added to a copy.
const FCollisionQueryParams FCollisionQueryParams::DefaultQueryParam{};
const FCollisionObjectQueryParams FCollisionObjectQueryParams::DefaultObjectQueryParam{};
const FCollisionResponseParams FCollisionResponseParams::DefaultResponseParam{};

FCollisionQueryParams::FCollisionQueryParams(FName InTraceTag, bool bInTraceComplex, FCollisionKey InIgnoreActor)
	: TraceTag(InTraceTag), bTraceComplex(bInTraceComplex)
{
	AddIgnoredActor(InIgnoreActor);
}

void FCollisionQueryParams::AddIgnoredActor(FCollisionKey ActorKey)
{
	// Null is dropped here, so the constructor can pass on its default null actor without a check
	// of its own.
	if (ActorKey != nullptr)
	{
		IgnoredActors.AddUnique(ActorKey);
	}
}

void FCollisionQueryParams::AddIgnoredComponent(FCollisionKey ComponentKey)
{
	if (ComponentKey != nullptr)
	{
		IgnoredComponents.AddUnique(ComponentKey);
	}
}

bool FCollisionQueryParams::IsIgnored(FCollisionKey ActorKey, FCollisionKey ComponentKey) const
{
	// Either match is enough. A body without an actor or component key skips that list and can
	// still be left out by its other key.
	return (ActorKey != nullptr && IgnoredActors.Contains(ActorKey)) ||
		   (ComponentKey != nullptr && IgnoredComponents.Contains(ComponentKey));
}

FString FCollisionQueryParams::ToString() const
{
	return FString::Printf(TEXT("[%s:%s] TraceComplex(%d) IgnoredActors(%d) IgnoredComponents(%d)"), *OwnerTag.ToString(),
						   *TraceTag.ToString(), bTraceComplex ? 1 : 0, IgnoredActors.Num(), IgnoredComponents.Num());
}

// AllObjects is the union of the two lists below, so an object type in neither list is not found
// by it and has to be added by channel.
FCollisionObjectQueryParams::FCollisionObjectQueryParams(InitType QueryType)
{
	const uint32 Static = ECC_TO_BITFIELD(ECC_WorldStatic);
	const uint32 Dynamic = ECC_TO_BITFIELD(ECC_WorldDynamic) | ECC_TO_BITFIELD(ECC_Pawn) | ECC_TO_BITFIELD(ECC_PhysicsBody) |
						   ECC_TO_BITFIELD(ECC_Vehicle) | ECC_TO_BITFIELD(ECC_Destructible);
	switch (QueryType)
	{
	case AllStaticObjects:
		ObjectTypesToQuery = static_cast<int32>(Static);
		break;
	case AllDynamicObjects:
		ObjectTypesToQuery = static_cast<int32>(Dynamic);
		break;
	case AllObjects:
	default:
		ObjectTypesToQuery = static_cast<int32>(Static | Dynamic);
		break;
	}
}

void FCollisionObjectQueryParams::AddObjectTypesToQuery(ECollisionChannel QueryChannel)
{
	// A refused channel leaves the bits as they were, with no sign to the caller.
	if (IsValidObjectQuery(QueryChannel))
	{
		ObjectTypesToQuery = static_cast<int32>(static_cast<uint32>(ObjectTypesToQuery) | ECC_TO_BITFIELD(QueryChannel));
	}
}

void FCollisionObjectQueryParams::RemoveObjectTypesToQuery(ECollisionChannel QueryChannel)
{
	ObjectTypesToQuery = static_cast<int32>(static_cast<uint32>(ObjectTypesToQuery) & ~ECC_TO_BITFIELD(QueryChannel));
}

bool FCollisionObjectQueryParams::IsValidObjectQuery(ECollisionChannel QueryChannel)
{
	return IsValidCollisionChannel(QueryChannel) && QueryChannel != ECC_Visibility && QueryChannel != ECC_Camera;
}
