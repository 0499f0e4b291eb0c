#include "Engine/Replication/PackageMap.h"

#include "CoreUObject/Class.h"
#include "CoreUObject/UObjectGlobals.h"
#include "Engine/GameFramework/Actor.h"
#include "Engine/Components/ActorComponent.h"

namespace
{
// Longest path or name a reader accepts; references are short.
constexpr int32 MaxReferenceChars = 1024;
} // namespace

uint32 UPackageMap::GetOrAssignNetGUID(AActor* Actor)
{
	if (!Actor || !Actor->GetIsReplicated())
	{
		return 0;
	}
	if (const uint32 Known = FindNetGUID(Actor))
	{
		return Known;
	}
	// Only the server hands out GUIDs: one made up here means some other actor over there.
	if (Actor->GetNetMode() == NM_Client)
	{
		return 0;
	}
	const uint32 NetGUID = NextGUID++;
	ActorToGuid.Add(Actor, FKnownGuid{NetGUID, TWeakObjectPtr<AActor>(Actor)});
	GuidToActor.Add(NetGUID, TWeakObjectPtr<AActor>(Actor));
	return NetGUID;
}

uint32 UPackageMap::FindNetGUID(const UObject* Object) const
{
	const FKnownGuid* Found = Object ? ActorToGuid.Find(Object) : nullptr;
	return Found && Found->Actor.Get() == Object ? Found->NetGUID : 0;
}

AActor* UPackageMap::GetActorFromNetGUID(uint32 NetGUID) const
{
	const TWeakObjectPtr<AActor>* Found = GuidToActor.Find(NetGUID);
	return Found ? Found->Get() : nullptr;
}

void UPackageMap::RegisterRemoteActor(uint32 NetGUID, AActor* Actor)
{
	// An actor the GUID named before is no longer known by it.
	if (const TWeakObjectPtr<AActor>* Previous = GuidToActor.Find(NetGUID))
	{
		const FKnownGuid* Known = ActorToGuid.Find(Previous->Get());
		if (Previous->Get() != Actor && Known && Known->NetGUID == NetGUID)
		{
			ActorToGuid.Remove(Previous->Get());
		}
	}
	GuidToActor.Add(NetGUID, TWeakObjectPtr<AActor>(Actor));
	ActorToGuid.Add(Actor, FKnownGuid{NetGUID, TWeakObjectPtr<AActor>(Actor)});
}

void UPackageMap::RemoveNetGUID(uint32 NetGUID)
{
	if (const TWeakObjectPtr<AActor>* Found = GuidToActor.Find(NetGUID))
	{
		ActorToGuid.Remove(Found->Get());
		GuidToActor.Remove(NetGUID);
	}
}

bool UPackageMap::IsPathStable(const UObject* Object)
{
	const AActor* Actor = Cast<AActor>(Object);
	if (!Actor)
	{
		Actor = Object->GetTypedOuter<AActor>();
	}
	// Outside a client's world (classes, assets, the server's objects) the path is what names the object. Inside it,
	// the object and its actor must both exist under that name on the server.
	return !Actor || Actor->GetNetMode() != NM_Client || (Object->IsNameStableForNetworking() && Actor->IsNameStableForNetworking());
}

uint32 UPackageMap::ChooseReference(UObject* Object, uint32& OutNetGUID)
{
	OutNetGUID = 0;
	AActor* Actor = Cast<AActor>(Object);
	UActorComponent* Component = Actor ? nullptr : Cast<UActorComponent>(Object);
	AActor* Owner = Actor ? Actor : (Component ? Component->GetOwner() : nullptr);
	if (!Owner)
	{
		return static_cast<uint32>(Object && IsPathStable(Object) ? EObjectRef::Path : EObjectRef::Null);
	}
	const uint32 NetGUID = GetOrAssignNetGUID(Owner);
	const EObjectRef ByGUID = Actor ? EObjectRef::Actor : EObjectRef::Subobject;
	if (Owner->GetNetMode() != NM_Client)
	{
		OutNetGUID = NetGUID;
		return static_cast<uint32>(NetGUID ? ByGUID : EObjectRef::Null);
	}
	// A client's own run-time component may share its name with another component on the server.
	if (NetGUID && (Actor || Component->IsNameStableForNetworking() || Component->GetIsReplicated()))
	{
		OutNetGUID = NetGUID;
		return static_cast<uint32>(ByGUID);
	}
	return static_cast<uint32>(IsPathStable(Object) ? EObjectRef::Path : EObjectRef::Null);
}

bool UPackageMap::CanReference(UObject* Object)
{
	uint32 NetGUID = 0;
	return ChooseReference(Object, NetGUID) != static_cast<uint32>(EObjectRef::Null);
}

void UPackageMap::WriteObject(FBitWriter& Writer, UObject* Object)
{
	uint32 NetGUID = 0;
	uint32 Kind = ChooseReference(Object, NetGUID);
	Writer.SerializeInt(Kind, 4);
	switch (static_cast<EObjectRef>(Kind))
	{
	case EObjectRef::Actor:
		Writer.SerializeIntPacked(NetGUID);
		break;
	case EObjectRef::Subobject:
	{
		Writer.SerializeIntPacked(NetGUID);
		FString Name = Object->GetName();
		Writer << Name;
		break;
	}
	case EObjectRef::Path:
	{
		FString Path = Object->GetPathName();
		Writer << Path;
		break;
	}
	default:
		break;
	}
}

bool UPackageMap::ReadObject(FBitReader& Reader, UObject*& OutObject, uint32& OutUnresolvedGUID) const
{
	OutObject = nullptr;
	OutUnresolvedGUID = 0;
	uint32 Kind = 0;
	Reader.SerializeInt(Kind, 4);
	switch (static_cast<EObjectRef>(Kind))
	{
	case EObjectRef::Null:
		break;
	case EObjectRef::Actor:
	{
		uint32 NetGUID = 0;
		Reader.SerializeIntPacked(NetGUID);
		OutObject = GetActorFromNetGUID(NetGUID);
		OutUnresolvedGUID = OutObject ? 0 : NetGUID;
		break;
	}
	case EObjectRef::Subobject:
	{
		uint32 NetGUID = 0;
		FString Name;
		Reader.SerializeIntPacked(NetGUID);
		Reader << Name;
		if (Reader.IsError() || Name.Len() > MaxReferenceChars)
		{
			return false;
		}
		if (AActor* Owner = GetActorFromNetGUID(NetGUID))
		{
			for (UActorComponent* Component : Owner->GetComponents())
			{
				if (Component && Component->GetName() == Name)
				{
					OutObject = Component;
					break;
				}
			}
		}
		break;
	}
	case EObjectRef::Path:
	{
		FString Path;
		Reader << Path;
		if (Reader.IsError() || Path.Len() > MaxReferenceChars)
		{
			return false;
		}
		OutObject = StaticFindFirstObject(UObject::StaticClass(), *Path);
		if (!OutObject && Path.StartsWith(TEXT("/")))
		{
			OutObject = StaticLoadObject(UObject::StaticClass(), nullptr, *Path);
		}
		break;
	}
	default:
		Reader.SetError();
		break;
	}
	return !Reader.IsError();
}

bool UPackageMap::SerializeObject(FArchive& Ar, UObject*& Object)
{
	if (Ar.IsSaving())
	{
		FBitWriter* Writer = dynamic_cast<FBitWriter*>(&Ar);
		if (!Writer)
		{
			Ar.SetError();
			return false;
		}
		WriteObject(*Writer, Object);
		return !Ar.IsError();
	}
	FBitReader* Reader = dynamic_cast<FBitReader*>(&Ar);
	uint32 UnresolvedGUID = 0;
	if (!Reader || !ReadObject(*Reader, Object, UnresolvedGUID))
	{
		Object = nullptr;
		Ar.SetError();
		return false;
	}
	return true;
}
