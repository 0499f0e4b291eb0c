#pragma once

#include "Core/Array.h"
#include "Core/Map.h"
#include "Core/Math/Rotator.h"
#include "Core/Math/Vector.h"
#include "Core/Name.h"
#include "Core/String.h"
#include "CoreUObject/WeakObjectPtr.h"
#include "Engine/GameFramework/EngineTypes.h"

#include <functional>
#include <memory>

class AActor;
class FArchive;
class FBitWriter;
class FRepLayout;
class UObject;
class UActorComponent;
class UPackageMap;
struct FActorUpdate;
struct FRepLayoutCmd;
struct FReplicationFlags;

// What travels on an actor channel, first in every payload.
enum class EActorChannelMessage : uint8
{
	// The actor's state: on a channel's first payload its GUID, class and spawn transform too.
	Update,
	RemoteCall,
};

// One property slot's value as last sent (server) or as received with references still unresolved (client).
struct FRepShadowValue
{
	bool bValid = false;
	TArray<uint8> Bytes;
	int64 NumBits = 0;
	// Sender only, not on the wire: the pass values' stamp of these bits (0 for none). Equal stamps mean equal
	// bits, so a channel that sent a shared value compares it again without reading the bytes.
	uint64 Version = 0;
	// Of the bits, when written here (0 for not known): values whose hashes differ differ, without a look at the
	// bytes, which a channel keeps out of the way of the cache.
	uint64 Hash = 0;
};

// A written value as a shadow value.
FRepShadowValue ToShadow(const FBitWriter& Writer);
bool SameShadow(const FRepShadowValue& A, const FRepShadowValue& B);

// A property slot whose received value names actors not yet arrived: re-read as they arrive. Subobject is
// NAME_None for the actor's own slots, else the name of the component that holds the slot.
struct FRepUnresolvedSlot
{
	FName Subobject;
	int32 Cmd = 0;
	FRepShadowValue Value;
	TArray<uint32> GUIDs;
};

// The changed slots of one object in an update: each slot's handle in its class's FRepLayout and its value's bits.
struct FRepPropertyBlock
{
	TArray<int32> Handles;
	TArray<FRepShadowValue> Values;

	bool IsEmpty() const { return Handles.IsEmpty(); }
};

// Replicated movement as it travels: location in whole centimetres, whole or (bStep) as the change from the location
// the channel last carried; velocity in whole centimetres; rotation in the short compressed form.
struct FRepMovementUpdate
{
	bool bStep = false;
	FVector Location = FVector::ZeroVector;
	FVector Velocity = FVector::ZeroVector;
	FRotator Rotation = FRotator::ZeroRotator;
};

// A replicated component's part of an update.
struct FRepSubobjectUpdate
{
	FName Name;
	// The connection has not had the component yet: its class goes along, so the receiver can make it.
	bool bFirst = false;
	FString ClassPath;
	FRepPropertyBlock Properties;
	// Sender only, not on the wire: the slot count of the component's layout, for its shadow, and the version and
	// conditions its values were compared at (see FActorChannel::MatchedVersion).
	int32 NumSlots = 0;
	uint64 PropertiesVersion = 0;
	uint8 PropertiesConditions = 0;
};

// What a channel last sent of one replicated component.
struct FRepSubobjectShadow
{
	FName Name;
	TArray<FRepShadowValue> Values;
	uint64 MatchedVersion = 0;
	uint8 MatchedConditions = 0;
};

// The bits of each replicated slot of the objects compared in one replication pass, serialized once however many
// connections compare them: a slot's bits do not depend on the receiver (conditions only choose which slots go).
// Good only while nothing changes, so the server starts a new pass each frame. An object's values stay between passes,
// so bits that did not change keep their stamp even for an object not compared every pass.
class FRepFrameValues
{
public:
	// One object's values in the current pass.
	struct FEntry
	{
		// The object these values are of: another object may take the address of one that is gone.
		FWeakObjectPtr Object;
		uint64 Pass = 0;
		// The replication layout of the object's class, taken on the pass's first request.
		const FRepLayout* Layout = nullptr;
		TArray<FRepShadowValue> Slots;
		TArray<uint64> SlotPasses;
		uint64 MovementPass = 0;
		FRepMovementUpdate Movement;
		FRepShadowValue MovementBits;
		// The last update of movement alone written for a channel in this pass: channels that carried the same
		// movement before get the same bytes.
		uint64 MessagePass = 0;
		ENetRole MessageRole = ROLE_None;
		FRepMovementUpdate MessageMovement;
		TArray<uint8> MessageBytes;
		uint64 ComponentsPass = 0;
		TArray<UActorComponent*> ReplicatedComponents;
		// Each replicated component's own values, in the same order; good for this pass.
		TArray<FEntry*> ComponentEntries;
		// Stamped whenever the list of replicated components changes.
		uint64 ComponentsListVersion = 0;
		uint64 ComponentsVersionPass = 0;
		uint64 ComponentsVersion = 0;
		uint64 VersionPass = 0;
		uint64 Version = 0;
	};

	void BeginPass();
	// Object's values; valid until the next pass, however many other objects are looked up meanwhile.
	FEntry& FindEntry(const UObject* Object);
	// The same through a slot that names Object alone while it holds it (the driver's actor slots): a plain index
	// after the pass's first look-up.
	FEntry& FindEntry(const UObject* Object, int32 Slot);
	// The current bits of the slot Cmd (slot Index of Object's layout), serialized on the pass's first request.
	const FRepShadowValue& GetSlot(FEntry& Entry, UObject* Object, const FRepLayoutCmd& Cmd, int32 Index, UPackageMap& Map);
	// The actor's components that replicate (the actor's entry is Entry), found with their entries on the pass's
	// first request: an actor such as the level's generator owns every room's pieces, and is compared for every
	// connection.
	const TArray<UActorComponent*>& GetReplicatedComponents(FEntry& Entry, const AActor* Actor);
	// The actor's replicated movement in its whole form, and its bits, taken on the pass's first request.
	const FRepShadowValue& GetMovement(FEntry& Entry, const AActor* Actor, FRepMovementUpdate& OutWhole);
	// The message bytes of an update of the actor's movement alone, written by Write on the pass's first request for
	// that role and movement; null for any other update, which each channel writes itself, and for one not compared
	// against this pass's values.
	const TArray<uint8>* GetMovementMessage(const FActorUpdate& Update, const std::function<void(FBitWriter&)>& Write);

	// The newest stamp among all of Object's slots in this pass, which changes whenever any of its values does:
	// a channel that had every slot at this version has nothing to compare.
	uint64 GetObjectVersion(FEntry& Entry, UObject* Object, UPackageMap& Map);
	// The same over the actor's replicated components and their list (the actor's entry is Entry): a channel that
	// found nothing new in them at this version has nothing to compare.
	uint64 GetComponentsVersion(FEntry& Entry, const AActor* Actor, UPackageMap& Map);

private:
	// Stamps new bits: never reused, so a stamp names one value even across objects and passes.
	uint64 Stamp(FRepShadowValue& Value) { return Stamp(Value.Version); }
	uint64 Stamp(uint64& Version) { return Version = ++LastVersion; }
	void ForgetStaleEntries();

	// An object not compared for this many passes is forgotten.
	static constexpr uint64 MaxIdlePasses = 1024;
	// Passes between two looks for such objects.
	static constexpr uint64 SweepPasses = 16;

	TMap<const UObject*, std::unique_ptr<FEntry>> Entries;
	struct FSlotEntry
	{
		const UObject* Object = nullptr;
		FEntry* Entry = nullptr;
		uint64 Pass = 0;
	};
	TArray<FSlotEntry> EntriesBySlot;
	TArray<UActorComponent*> ScratchComponents;
	uint64 Pass = 0;
	uint64 LastVersion = 0;
};

// One Update message of an actor channel. Serialize is its only wire form, for the sender and the receiver alike.
struct FActorUpdate
{
	// The channel's first update: it names the actor and where to spawn it.
	bool bInitial = false;
	uint32 NetGUID = 0;
	FString ClassPath;
	FVector SpawnLocation = FVector::ZeroVector;
	FRotator SpawnRotation = FRotator::ZeroRotator;
	// The role the receiver's copy takes.
	ENetRole Role = ROLE_SimulatedProxy;
	bool bHasMovement = false;
	FRepMovementUpdate Movement;
	FRepPropertyBlock Properties;
	TArray<FRepSubobjectUpdate> Subobjects;
	// Components the sender no longer replicates.
	TArray<FName> RemovedSubobjects;
	// Sender only, not on the wire: the movement in its whole form, as the channel compares it; or, when the pass's
	// values served it, where they hold it (good for the pass).
	FRepShadowValue MovementShadow;
	const FRepShadowValue* PassMovementShadow = nullptr;
	// Sender only: the actor's entry in the pass's values that served the comparison, if any.
	FRepFrameValues::FEntry* PassEntry = nullptr;
	// Sender only: the version of the actor's values this update brings the channel up to (0 for none), under the
	// conditions it was compared with.
	uint64 PropertiesVersion = 0;
	uint8 PropertiesConditions = 0;

	// Writes the update or, on a loading archive, reads it; false when what was read is malformed.
	bool Serialize(FArchive& Ar);
};

// Replicated movement's location as both ends hold it: whole centimetres, clamped to the wire's range.
FVector QuantizeMovementLocation(const FVector& Location);

// One replicated actor on one connection: the channel that carries it and what the other side already has. The
// transport owns the channel itself; this is found by the channel's index.
struct FActorChannel
{
	uint32 ChIndex = 0;
	TWeakObjectPtr<AActor> Actor;
	// The actor's address when the connection indexed the channel: its key there, even once the actor is gone.
	const AActor* IndexedActor = nullptr;
	// Server: the connection's look-up slot that points here, if any.
	int32 LookupSlot = INDEX_NONE;
	uint32 NetGUID = 0;
	bool bInitialSent = false;
	// Server: when the driver last considered the actor for this connection (its replication priority grows with
	// the wait). Set through UNetConnection::SetLastReplicationTime, which keeps the connection's copy.
	double LastReplicationTime = 0.0;
	ENetRole SentRole = ROLE_None;
	// Server: per slot of the class's FRepLayout, the value last sent.
	TArray<FRepShadowValue> Shadow;
	FRepShadowValue MovementShadow;
	// Server: the actor's values were all in the shadow at this version under these conditions (see
	// FRepFrameValues::GetObjectVersion); 0 for not known.
	uint64 MatchedVersion = 0;
	uint8 MatchedConditions = 0;
	// The same for its replicated components (see FRepFrameValues::GetComponentsVersion).
	uint64 MatchedComponentsVersion = 0;
	uint8 MatchedComponentsConditions = 0;
	// Replicated movement's location travels as the change from the last one this channel carried (server: sent,
	// client: received), which both ends hold in whole centimetres.
	bool bHasMovementBase = false;
	FVector MovementBase = FVector::ZeroVector;
	// Server: per replicated component (by name), the value last sent of each slot of its class's FRepLayout; a
	// component without an entry has not been sent yet, so its class goes along on its first update.
	// A few per actor, in the order its components were first sent, which is the order they are compared in.
	TArray<FRepSubobjectShadow> SubobjectShadows;
	// Client: slots whose value names actors not yet arrived.
	TArray<FRepUnresolvedSlot> Unresolved;

	// Server: compares the actor, its movement and its replicated components with what this channel last sent and
	// fills OutUpdate with the differences; false when the receiver already has everything.
	// FrameValues, when given, serves the current bits of the slots.
	// Slot, when not INDEX_NONE, names the actor in FrameValues alone (see FRepFrameValues::FindEntry).
	bool CompareState(AActor* InActor, const FReplicationFlags& Flags, ENetRole ClientRole, UPackageMap& Map, FActorUpdate& OutUpdate,
		FRepFrameValues* FrameValues = nullptr, int32 Slot = INDEX_NONE);
	// Server: the update is queued on the reliable channel, so the receiver will have its values.
	void CommitState(FActorUpdate& Update);
	// Server: brings what a comparison reads first into the cache.
	void Prefetch() const;

private:
	// Fills OutUpdate's parts for the replicated components: what changed in each, those new to the receiver and
	// those no longer replicated. Entry, when given, is the actor's in FrameValues.
	void CompareComponents(AActor* InActor, const FReplicationFlags& Flags, uint8 Conditions, UPackageMap& Map, FActorUpdate& OutUpdate,
		FRepFrameValues* FrameValues, FRepFrameValues::FEntry* Entry);
	// The shadow of the component of that name, looked for at Hint first; null when none was sent.
	FRepSubobjectShadow* FindSubobjectShadow(FName Name, int32 Hint);
};
