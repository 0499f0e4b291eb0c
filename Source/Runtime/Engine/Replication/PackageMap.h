#pragma once

#include "Core/Map.h"
#include "Core/Serialization/BitReader.h"
#include "Core/Serialization/BitWriter.h"
#include "CoreUObject/WeakObjectPtr.h"

class AActor;
class UObject;

// Object references on the wire. Replicated actors travel as the net GUID the server gave them; their components as
// that GUID and the component's name; anything else (assets, classes) as its path, loaded on the receiving side.
// One map per net driver: the server assigns GUIDs, a client learns them as actors arrive. A client never makes up
// a GUID or sends a name that may mean another object on the server: what the server never named (an actor the
// client spawned alone, its run-time components) goes as no object unless its path is stable for networking.
class UPackageMap
{
public:
	// The server's GUID for a replicated actor, assigned on first use on the server; on a client only a GUID the
	// server gave. 0 for anything else.
	uint32 GetOrAssignNetGUID(AActor* Actor);
	// The GUID this side knows for the actor; 0 when none.
	uint32 FindNetGUID(const UObject* Object) const;
	// The live actor of a GUID, or null.
	AActor* GetActorFromNetGUID(uint32 NetGUID) const;
	// A client learnt (or forgets) the actor behind a GUID.
	void RegisterRemoteActor(uint32 NetGUID, AActor* Actor);
	void RemoveNetGUID(uint32 NetGUID);

	void WriteObject(FBitWriter& Writer, UObject* Object);
	// Whether WriteObject names the object rather than sending no object (on the server this assigns its GUID).
	bool CanReference(UObject* Object);
	// False when the reader failed. An actor this side does not know yet reads as null, with OutUnresolvedGUID set
	// so the caller can fill it in once the actor arrives.
	bool ReadObject(FBitReader& Reader, UObject*& OutObject, uint32& OutUnresolvedGUID) const;
	// Writes or reads a reference in an archive that is a bit stream; a reference that cannot be read (or an
	// archive that is not a bit stream) sets the archive's error and returns false. An unknown actor reads as null.
	bool SerializeObject(FArchive& Ar, UObject*& Object);

private:
	// How the object travels: as its own or its owner's GUID, by path, or not at all.
	uint32 ChooseReference(UObject* Object, uint32& OutNetGUID);
	// Whether the path names the same object on the other machine (a client's run-time objects do not).
	static bool IsPathStable(const UObject* Object);

	enum class EObjectRef : uint8
	{
		Null,
		Actor,
		Subobject,
		Path,
	};

	// An actor's GUID with the actor it was given to, so that a look-up by actor (every reference written, every
	// frame) needs one map: the entry holds only while that actor is the GUID's in GuidToActor.
	struct FKnownGuid
	{
		uint32 NetGUID = 0;
		TWeakObjectPtr<AActor> Actor;
	};

	TMap<uint32, TWeakObjectPtr<AActor>> GuidToActor;
	TMap<const UObject*, FKnownGuid> ActorToGuid;
	uint32 NextGUID = 1;
};
