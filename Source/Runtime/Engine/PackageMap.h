#pragma once

#include "Core/Map.h"
#include "Core/Serialization/BitReader.h"
#include "Core/Serialization/BitWriter.h"
#include "CoreUObject/WeakObjectPtr.h"

class AActor;
class UObject;

// Object references on the wire. Replicated actors travel as the net GUID the server gave them; their components as
// that GUID and the component's name; anything else (assets, classes) as its path, loaded on the receiving side.
// One map per net driver: the server assigns GUIDs, a client learns them as actors arrive.
class UPackageMap
{
public:
	// The server's GUID for a replicated actor, assigned on first use; 0 for anything else.
	uint32 GetOrAssignNetGUID(AActor* Actor);
	// The GUID this side knows for the actor; 0 when none.
	uint32 FindNetGUID(const UObject* Object) const;
	// The live actor of a GUID, or null.
	AActor* GetActorFromNetGUID(uint32 NetGUID) const;
	// A client learnt (or forgets) the actor behind a GUID.
	void RegisterRemoteActor(uint32 NetGUID, AActor* Actor);
	void RemoveNetGUID(uint32 NetGUID);

	void WriteObject(FBitWriter& Writer, UObject* Object);
	// False when the reader failed. An actor this side does not know yet reads as null, with OutUnresolvedGUID set
	// so the caller can fill it in once the actor arrives.
	bool ReadObject(FBitReader& Reader, UObject*& OutObject, uint32& OutUnresolvedGUID) const;

private:
	enum class EObjectRef : uint8
	{
		Null,
		Actor,
		Subobject,
		Path,
	};

	TMap<uint32, TWeakObjectPtr<AActor>> GuidToActor;
	TMap<const UObject*, uint32> ActorToGuid;
	uint32 NextGUID = 1;
};
