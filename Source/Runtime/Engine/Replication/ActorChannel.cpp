#include "Engine/Replication/ActorChannel.h"

#include "Core/PlatformMisc.h"
#include "Core/Serialization/BitWriter.h"
#include "Core/Serialization/RotatorNetSerialization.h"
#include "CoreUObject/Class.h"
#include "CoreUObject/Property.h"
#include "Engine/Components/ActorComponent.h"
#include "Engine/GameFramework/Actor.h"
#include "Engine/Replication/NetSerialization.h"
#include "Engine/Replication/RepLayout.h"

#include <cmath>
#include <cstring>

namespace
{
// Longer class paths and component names than any the game has: a peer sending one is not followed.
constexpr int32 MaxPathChars = 1024;

// Replicated movement in the engine's quantized forms: location and velocity in whole centimetres as packed vectors
// (FVector_NetQuantize; location with a wider range, as rooms reach far from the origin), rotation in the short
// compressed form, where a zero axis costs one bit.
constexpr int32 MovementLocationBits = 30;
constexpr int32 MovementVelocityBits = 20;

// Loading: a length read from the wire is at most what the archive still holds (the whole bytes of it here; reading
// the bits then checks the rest).
bool CanHoldBits(FArchive& Ar, int64 NumBits)
{
	return Ar.ReserveRead(NumBits / 8);
}

// A value's bits: their count, then the bits.
bool SerializeValueBits(FArchive& Ar, FRepShadowValue& Value)
{
	uint32 NumBits = static_cast<uint32>(Value.NumBits);
	Ar.SerializeIntPacked(NumBits);
	if (Ar.IsLoading())
	{
		if (Ar.IsError() || !CanHoldBits(Ar, NumBits))
		{
			return false;
		}
		Value.NumBits = NumBits;
		Value.Bytes.SetNumZeroed(static_cast<int32>((NumBits + 7) / 8));
	}
	Ar.SerializeBits(Value.Bytes.GetData(), Value.NumBits);
	Value.bValid = !Ar.IsError();
	return Value.bValid;
}

// A string of at most MaxPathChars characters.
bool SerializePath(FArchive& Ar, FString& Text)
{
	Ar << Text;
	if (Ar.IsLoading() && !Ar.IsError() && Text.Len() > MaxPathChars)
	{
		Ar.SetError();
	}
	return !Ar.IsError();
}

bool SerializeName(FArchive& Ar, FName& Name)
{
	FString Text = Ar.IsSaving() ? Name.ToString() : FString();
	if (!SerializePath(Ar, Text))
	{
		return false;
	}
	if (Ar.IsLoading())
	{
		Name = FName(*Text);
	}
	return true;
}

// A count that is sent only when not zero: one bit for the common empty case.
void SerializeOptionalCount(FArchive& Ar, uint32& Count)
{
	bool bAny = Count > 0;
	Ar.SerializeBool(bAny);
	if (bAny)
	{
		Ar.SerializeIntPacked(Count);
	}
	else if (Ar.IsLoading())
	{
		Count = 0;
	}
}

// Loading grows Items as entries arrive rather than trusting the count read.
template <typename T, typename FSerializeItem>
bool SerializeList(FArchive& Ar, TArray<T>& Items, FSerializeItem SerializeItem)
{
	uint32 Count = static_cast<uint32>(Items.Num());
	SerializeOptionalCount(Ar, Count);
	if (Ar.IsLoading())
	{
		Items.Reset();
		for (uint32 Index = 0; Index < Count && !Ar.IsError(); ++Index)
		{
			SerializeItem(Items.AddDefaulted_GetRef());
		}
		return !Ar.IsError();
	}
	for (T& Item : Items)
	{
		SerializeItem(Item);
	}
	return !Ar.IsError();
}

// One bit when nothing changed (the common case of a moving actor); else the count and each slot's handle and bits.
bool SerializeProperties(FArchive& Ar, FRepPropertyBlock& Block)
{
	if (Ar.IsLoading())
	{
		Block.Values.Reset();
	}
	int32 Index = 0;
	return SerializeList(Ar, Block.Handles, [&Ar, &Block, &Index](int32& Handle) {
		uint32 Packed = static_cast<uint32>(Handle);
		Ar.SerializeIntPacked(Packed);
		Handle = static_cast<int32>(Packed);
		FRepShadowValue& Value = Ar.IsLoading() ? Block.Values.AddDefaulted_GetRef() : Block.Values[Index++];
		if (!Ar.IsError())
		{
			SerializeValueBits(Ar, Value);
		}
	});
}

void SerializeMovement(FArchive& Ar, FRepMovementUpdate& Movement)
{
	Ar.SerializeBool(Movement.bStep);
	// A step may be twice as long as a location is far, hence its one more bit.
	VectorNetSerialization::SerializePackedVector(Movement.Location, Ar, 1, Movement.bStep ? MovementLocationBits + 1 : MovementLocationBits);
	VectorNetSerialization::SerializePackedVector(Movement.Velocity, Ar, 1, MovementVelocityBits);
	if (Ar.IsLoading())
	{
		Movement.Rotation = FRotator::ZeroRotator;
	}
	SerializeCompressedShort(Movement.Rotation, Ar);
}

FRepMovementUpdate MakeWholeMovement(const AActor* Actor)
{
	FRepMovementUpdate Whole;
	Whole.Location = QuantizeMovementLocation(Actor->GetActorLocation());
	Whole.Velocity = Actor->GetVelocity();
	Whole.Rotation = Actor->GetActorRotation();
	return Whole;
}

bool SerializeSubobject(FArchive& Ar, FRepSubobjectUpdate& Subobject)
{
	if (!SerializeName(Ar, Subobject.Name))
	{
		return false;
	}
	Ar.SerializeBool(Subobject.bFirst);
	if (Subobject.bFirst && !SerializePath(Ar, Subobject.ClassPath))
	{
		return false;
	}
	return SerializeProperties(Ar, Subobject.Properties);
}

// The writer each compared value goes through: reused, so that comparing every replicated actor each frame does
// not allocate for values that did not change.
FBitWriter& GetCompareWriter()
{
	thread_local FBitWriter Writer(0, true);
	Writer.Reset();
	return Writer;
}

bool IsSameAsShadow(const FBitWriter& Writer, const FRepShadowValue& Shadow)
{
	return Shadow.bValid && Shadow.NumBits == Writer.GetNumBits() &&
		(Writer.GetNumBytes() == 0 || std::memcmp(Shadow.Bytes.GetData(), Writer.GetData(), static_cast<size_t>(Writer.GetNumBytes())) == 0);
}

// A value of the pass against what a channel last sent. A match by bytes takes the pass's stamp into the channel, so
// that the next passes, which keep the stamp while the bits stay, compare without the bytes.
bool IsSentAlready(const FRepShadowValue& Current, FRepShadowValue& Sent)
{
	if (Current.Version != 0 && Current.Version == Sent.Version)
	{
		return true;
	}
	if (!SameShadow(Current, Sent))
	{
		return false;
	}
	Sent.Version = Current.Version;
	return true;
}

// The slots of Object's class whose value differs from what Shadow holds, with their new bits; Entry, when given,
// serves the current bits (it is Object's in FrameValues).
void DiffProperties(UObject* Object, const FReplicationFlags& Flags, TArray<FRepShadowValue>& Shadow, UPackageMap& Map, FRepPropertyBlock& OutBlock,
	FRepFrameValues* FrameValues, FRepFrameValues::FEntry* Entry)
{
	const TArray<FRepLayoutCmd>& Cmds = Entry ? Entry->Layout->GetCmds() : FRepLayout::Get(Object).GetCmds();
	Shadow.SetNum(Cmds.Num());
	for (int32 Index = 0; Index < Cmds.Num(); ++Index)
	{
		const FRepLayoutCmd& Cmd = Cmds[Index];
		if (!FRepLayout::ShouldSend(Cmd.Condition, Flags))
		{
			continue;
		}
		if (Entry)
		{
			const FRepShadowValue& Current = FrameValues->GetSlot(*Entry, Object, Cmd, Index, Map);
			if (!IsSentAlready(Current, Shadow[Index]))
			{
				OutBlock.Handles.Add(Index);
				OutBlock.Values.Add(Current);
			}
			continue;
		}
		FBitWriter& ValueWriter = GetCompareWriter();
		RepSerialization::WriteValue(ValueWriter, Cmd.Property, Cmd.Property->ContainerPtrToValuePtr<void>(Object, Cmd.ArrayIndex), Map);
		if (!IsSameAsShadow(ValueWriter, Shadow[Index]))
		{
			OutBlock.Handles.Add(Index);
			OutBlock.Values.Add(ToShadow(ValueWriter));
		}
	}
}
} // namespace

FRepShadowValue ToShadow(const FBitWriter& Writer)
{
	FRepShadowValue Value;
	Value.bValid = true;
	Value.NumBits = Writer.GetNumBits();
	Value.Bytes = TArray<uint8>(Writer.GetData(), static_cast<int32>(Writer.GetNumBytes()));
	// FNV-1a over the bytes, never 0.
	uint64 Hash = 14695981039346656037ull ^ static_cast<uint64>(Value.NumBits);
	for (const uint8 Byte : Value.Bytes)
	{
		Hash = (Hash ^ Byte) * 1099511628211ull;
	}
	Value.Hash = Hash != 0 ? Hash : 1;
	return Value;
}

bool SameShadow(const FRepShadowValue& A, const FRepShadowValue& B)
{
	const bool bHashesDiffer = A.Hash != 0 && B.Hash != 0 && A.Hash != B.Hash;
	return A.bValid && B.bValid && A.NumBits == B.NumBits && !bHashesDiffer && A.Bytes == B.Bytes;
}

void FRepFrameValues::BeginPass()
{
	// Objects that are gone, or long not asked about, are forgotten, a few times a second rather than every pass: an
	// entry whose object went is only memory until then, as a look-up starts it afresh.
	if (Pass % SweepPasses == 0)
	{
		ForgetStaleEntries();
	}
	++Pass;
}

void FRepFrameValues::ForgetStaleEntries()
{
	TArray<const UObject*> Stale;
	for (const auto& Pair : Entries)
	{
		if (Pass - Pair.Value->Pass > MaxIdlePasses || Pair.Value->Object.Get(true) != Pair.Key)
		{
			Stale.Add(Pair.Key);
		}
	}
	for (const UObject* Object : Stale)
	{
		Entries.Remove(Object);
	}
}

FRepFrameValues::FEntry& FRepFrameValues::FindEntry(const UObject* Object)
{
	std::unique_ptr<FEntry>& Found = Entries.FindOrAdd(Object);
	if (!Found)
	{
		Found = std::make_unique<FEntry>();
	}
	FEntry& Entry = *Found;
	if (Entry.Pass != Pass)
	{
		// The values of an object gone since the last pass are not this one's, whose class may differ.
		if (Entry.Object.Get(true) != Object)
		{
			Entry = FEntry();
			Entry.Object = Object;
		}
		Entry.Pass = Pass;
		Entry.Layout = &FRepLayout::Get(Object);
		const int32 NumSlots = Entry.Layout->GetCmds().Num();
		Entry.Slots.SetNum(NumSlots);
		Entry.SlotPasses.SetNumZeroed(NumSlots);
	}
	return Entry;
}

FRepFrameValues::FEntry& FRepFrameValues::FindEntry(const UObject* Object, int32 Slot)
{
	if (Slot < 0)
	{
		return FindEntry(Object);
	}
	if (Slot >= EntriesBySlot.Num())
	{
		EntriesBySlot.SetNum(Slot + 1);
	}
	// Entries are only forgotten as a pass begins, so one found in this pass stays good through it.
	FSlotEntry& Found = EntriesBySlot[Slot];
	if (Found.Pass != Pass || Found.Object != Object)
	{
		Found = FSlotEntry{Object, &FindEntry(Object), Pass};
	}
	return *Found.Entry;
}

namespace
{
void FindReplicatedComponents(const AActor* Actor, TArray<UActorComponent*>& OutComponents)
{
	OutComponents.Reset();
	for (UActorComponent* Component : Actor->GetComponents())
	{
		if (Component && Component->GetIsReplicated() && !Component->IsBeingDestroyed())
		{
			OutComponents.Add(Component);
		}
	}
}
} // namespace

const TArray<UActorComponent*>& FRepFrameValues::GetReplicatedComponents(FEntry& Entry, const AActor* Actor)
{
	if (Entry.ComponentsPass != Pass)
	{
		Entry.ComponentsPass = Pass;
		FindReplicatedComponents(Actor, ScratchComponents);
		if (ScratchComponents != Entry.ReplicatedComponents)
		{
			std::swap(ScratchComponents, Entry.ReplicatedComponents);
			Stamp(Entry.ComponentsListVersion);
		}
		Entry.ComponentEntries.Reset();
		for (const UActorComponent* Component : Entry.ReplicatedComponents)
		{
			Entry.ComponentEntries.Add(&FindEntry(Component));
		}
	}
	return Entry.ReplicatedComponents;
}

const FRepShadowValue& FRepFrameValues::GetMovement(FEntry& Entry, const AActor* Actor, FRepMovementUpdate& OutWhole)
{
	if (Entry.MovementPass != Pass)
	{
		Entry.MovementPass = Pass;
		Entry.Movement = MakeWholeMovement(Actor);
		FBitWriter& Writer = GetCompareWriter();
		SerializeMovement(Writer, Entry.Movement);
		if (!IsSameAsShadow(Writer, Entry.MovementBits))
		{
			Entry.MovementBits = ToShadow(Writer);
			Stamp(Entry.MovementBits);
		}
	}
	OutWhole = Entry.Movement;
	return Entry.MovementBits;
}

const FRepShadowValue& FRepFrameValues::GetSlot(FEntry& Entry, UObject* Object, const FRepLayoutCmd& Cmd, int32 Index, UPackageMap& Map)
{
	FRepShadowValue& Slot = Entry.Slots[Index];
	if (Entry.SlotPasses[Index] != Pass)
	{
		Entry.SlotPasses[Index] = Pass;
		FBitWriter& Writer = GetCompareWriter();
		RepSerialization::WriteValue(Writer, Cmd.Property, Cmd.Property->ContainerPtrToValuePtr<void>(Object, Cmd.ArrayIndex), Map);
		if (!IsSameAsShadow(Writer, Slot))
		{
			Slot = ToShadow(Writer);
			Stamp(Slot);
		}
	}
	return Slot;
}

uint64 FRepFrameValues::GetComponentsVersion(FEntry& Entry, const AActor* Actor, UPackageMap& Map)
{
	const TArray<UActorComponent*>& Components = GetReplicatedComponents(Entry, Actor);
	if (Entry.ComponentsVersionPass != Pass)
	{
		Entry.ComponentsVersionPass = Pass;
		Entry.ComponentsVersion = Entry.ComponentsListVersion;
		for (int32 Index = 0; Index < Components.Num(); ++Index)
		{
			Entry.ComponentsVersion = std::max(Entry.ComponentsVersion, GetObjectVersion(*Entry.ComponentEntries[Index], Components[Index], Map));
		}
	}
	return Entry.ComponentsVersion;
}

uint64 FRepFrameValues::GetObjectVersion(FEntry& Entry, UObject* Object, UPackageMap& Map)
{
	if (Entry.VersionPass != Pass)
	{
		Entry.VersionPass = Pass;
		Entry.Version = 0;
		const TArray<FRepLayoutCmd>& Cmds = Entry.Layout->GetCmds();
		for (int32 Index = 0; Index < Cmds.Num(); ++Index)
		{
			Entry.Version = std::max(Entry.Version, GetSlot(Entry, Object, Cmds[Index], Index, Map).Version);
		}
	}
	return Entry.Version;
}

const TArray<uint8>* FRepFrameValues::GetMovementMessage(const FActorUpdate& Update, const std::function<void(FBitWriter&)>& Write)
{
	const bool bMovementAlone = !Update.bInitial && Update.bHasMovement && Update.Properties.IsEmpty() && Update.Subobjects.IsEmpty() &&
		Update.RemovedSubobjects.IsEmpty();
	FEntry* Entry = bMovementAlone ? Update.PassEntry : nullptr;
	if (!Entry || Entry->MovementPass != Pass)
	{
		return nullptr;
	}
	const FRepMovementUpdate& Movement = Update.Movement;
	const FRepMovementUpdate& Cached = Entry->MessageMovement;
	const bool bSame = Entry->MessagePass == Pass && Entry->MessageRole == Update.Role && Cached.bStep == Movement.bStep &&
		Cached.Location == Movement.Location && Cached.Velocity == Movement.Velocity && Cached.Rotation == Movement.Rotation;
	if (!bSame)
	{
		Entry->MessagePass = Pass;
		Entry->MessageRole = Update.Role;
		Entry->MessageMovement = Movement;
		FBitWriter& Writer = GetCompareWriter();
		Write(Writer);
		Entry->MessageBytes.Reset();
		Entry->MessageBytes.Append(Writer.GetData(), static_cast<int32>(Writer.GetNumBytes()));
	}
	return &Entry->MessageBytes;
}

FVector QuantizeMovementLocation(const FVector& Location)
{
	constexpr double Limit = static_cast<double>((int64(1) << (MovementLocationBits - 1)) - 1);
	auto Quantize = [](double Value) { return std::isfinite(Value) ? FMath::Clamp(std::round(Value), -Limit, Limit) : 0.0; };
	return FVector(Quantize(Location.X), Quantize(Location.Y), Quantize(Location.Z));
}

bool FActorUpdate::Serialize(FArchive& Ar)
{
	Ar.SerializeBool(bInitial);
	if (bInitial)
	{
		Ar.SerializeIntPacked(NetGUID);
		if (!SerializePath(Ar, ClassPath))
		{
			return false;
		}
		Ar << SpawnLocation;
		Ar << SpawnRotation;
	}
	uint32 RoleValue = static_cast<uint32>(Role);
	Ar.SerializeInt(RoleValue, ROLE_MAX);
	Role = static_cast<ENetRole>(RoleValue);
	Ar.SerializeBool(bHasMovement);
	if (bHasMovement)
	{
		SerializeMovement(Ar, Movement);
	}
	if (Ar.IsError() || !SerializeProperties(Ar, Properties))
	{
		return false;
	}
	if (!SerializeList(Ar, Subobjects, [&Ar](FRepSubobjectUpdate& Subobject) { SerializeSubobject(Ar, Subobject); }))
	{
		return false;
	}
	return SerializeList(Ar, RemovedSubobjects, [&Ar](FName& Name) { SerializeName(Ar, Name); });
}

bool FActorChannel::CompareState(AActor* InActor, const FReplicationFlags& Flags, ENetRole ClientRole, UPackageMap& Map, FActorUpdate& OutUpdate,
	FRepFrameValues* FrameValues, int32 Slot)
{
	OutUpdate.bInitial = Flags.bNetInitial;
	if (OutUpdate.bInitial)
	{
		OutUpdate.NetGUID = NetGUID;
		OutUpdate.ClassPath = InActor->GetClass()->GetPathName();
		OutUpdate.SpawnLocation = InActor->GetActorLocation();
		OutUpdate.SpawnRotation = InActor->GetActorRotation();
	}
	OutUpdate.Role = ClientRole;
	// Most actors change few values between passes: a channel whose every slot is at the actor's current version,
	// under the same conditions, has nothing to compare.
	const uint8 Conditions = static_cast<uint8>(1 | (Flags.bNetInitial ? 2 : 0) | (Flags.bNetOwner ? 4 : 0) | (Flags.bAutonomous ? 8 : 0));
	FRepFrameValues::FEntry* Entry = FrameValues ? &FrameValues->FindEntry(InActor, Slot) : nullptr;
	OutUpdate.PassEntry = Entry;
	const uint64 Version = Entry ? FrameValues->GetObjectVersion(*Entry, InActor, Map) : 0;
	if (Version == 0 || Version != MatchedVersion || Conditions != MatchedConditions)
	{
		DiffProperties(InActor, Flags, Shadow, Map, OutUpdate.Properties, FrameValues, Entry);
		OutUpdate.PropertiesVersion = Version;
		OutUpdate.PropertiesConditions = Conditions;
		if (OutUpdate.Properties.IsEmpty())
		{
			// Nothing differed: the shadow holds this version already.
			MatchedVersion = Version;
			MatchedConditions = Conditions;
		}
	}

	// As the actor's own values: components all at the version a comparison last found nothing new in.
	const uint64 ComponentsVersion = Entry ? FrameValues->GetComponentsVersion(*Entry, InActor, Map) : 0;
	if (ComponentsVersion == 0 || ComponentsVersion != MatchedComponentsVersion || Conditions != MatchedComponentsConditions)
	{
		CompareComponents(InActor, Flags, Conditions, Map, OutUpdate, FrameValues, Entry);
		if (OutUpdate.Subobjects.IsEmpty() && OutUpdate.RemovedSubobjects.IsEmpty())
		{
			MatchedComponentsVersion = ComponentsVersion;
			MatchedComponentsConditions = Conditions;
		}
	}

	// As the engine's replicated movement (simulated or physics only): an autonomous proxy moves itself and takes
	// corrections from its own movement's calls instead.
	if (InActor->IsReplicatingMovement() && InActor->GetRootComponent() && !Flags.bAutonomous)
	{
		// Compared in its whole form: the step form differs with its base.
		FRepMovementUpdate Whole;
		FRepShadowValue Local;
		const FRepShadowValue* Compared = Entry ? &FrameValues->GetMovement(*Entry, InActor, Whole) : nullptr;
		if (!Compared)
		{
			Whole = MakeWholeMovement(InActor);
			FBitWriter& MovementWriter = GetCompareWriter();
			SerializeMovement(MovementWriter, Whole);
			Local = ToShadow(MovementWriter);
			Compared = &Local;
		}
		if (!IsSentAlready(*Compared, MovementShadow))
		{
			OutUpdate.bHasMovement = true;
			if (Compared == &Local)
			{
				OutUpdate.MovementShadow = std::move(Local);
			}
			else
			{
				OutUpdate.PassMovementShadow = Compared;
			}
			OutUpdate.Movement = Whole;
			if (bHasMovementBase)
			{
				OutUpdate.Movement.bStep = true;
				OutUpdate.Movement.Location = Whole.Location - MovementBase;
			}
		}
	}
	return !bInitialSent || !OutUpdate.Properties.IsEmpty() || !OutUpdate.Subobjects.IsEmpty() || !OutUpdate.RemovedSubobjects.IsEmpty() ||
		OutUpdate.bHasMovement || SentRole != ClientRole;
}

void FActorChannel::CompareComponents(AActor* InActor, const FReplicationFlags& Flags, uint8 Conditions, UPackageMap& Map, FActorUpdate& OutUpdate,
	FRepFrameValues* FrameValues, FRepFrameValues::FEntry* Entry)
{
	// Replicated components follow their actor's conditions: a component of an owned actor is owned too.
	TArray<UActorComponent*> Found;
	if (!FrameValues)
	{
		FindReplicatedComponents(InActor, Found);
	}
	const TArray<UActorComponent*>& Replicated = Entry ? FrameValues->GetReplicatedComponents(*Entry, InActor) : Found;
	int32 NumStillSent = 0;
	for (int32 ComponentIndex = 0; ComponentIndex < Replicated.Num(); ++ComponentIndex)
	{
		UActorComponent* Component = Replicated[ComponentIndex];
		FRepSubobjectUpdate Subobject;
		Subobject.Name = Component->GetFName();
		FRepSubobjectShadow* Sent = FindSubobjectShadow(Subobject.Name, ComponentIndex);
		Subobject.bFirst = Sent == nullptr;
		NumStillSent += Sent ? 1 : 0;
		// As the actor's own values: a component whose values are all at the version last matched has nothing new.
		FRepFrameValues::FEntry* ComponentEntry = Entry ? Entry->ComponentEntries[ComponentIndex] : nullptr;
		const uint64 ComponentVersion = ComponentEntry ? FrameValues->GetObjectVersion(*ComponentEntry, Component, Map) : 0;
		if (Sent && ComponentVersion != 0 && ComponentVersion == Sent->MatchedVersion && Conditions == Sent->MatchedConditions)
		{
			continue;
		}
		TArray<FRepShadowValue> Empty;
		DiffProperties(Component, Flags, Sent ? Sent->Values : Empty, Map, Subobject.Properties, FrameValues, ComponentEntry);
		Subobject.PropertiesVersion = ComponentVersion;
		Subobject.PropertiesConditions = Conditions;
		if (Sent && Subobject.Properties.IsEmpty())
		{
			Sent->MatchedVersion = ComponentVersion;
			Sent->MatchedConditions = Conditions;
		}
		if (Subobject.bFirst || !Subobject.Properties.IsEmpty())
		{
			if (Subobject.bFirst)
			{
				// A component the actor made at run time has no counterpart on the client until this makes one.
				Subobject.ClassPath = Component->GetClass()->GetPathName();
			}
			Subobject.NumSlots = ComponentEntry ? ComponentEntry->Layout->GetCmds().Num() : FRepLayout::Get(Component).GetCmds().Num();
			OutUpdate.Subobjects.Add(std::move(Subobject));
		}
	}
	// Components the channel sent that the actor no longer replicates (the names of an actor's components are
	// unique, so only a shortfall needs the search).
	if (NumStillSent < SubobjectShadows.Num())
	{
		for (const FRepSubobjectShadow& Sent : SubobjectShadows)
		{
			const FName Name = Sent.Name;
			const bool bStillReplicated =
				Replicated.ContainsByPredicate([Name](const UActorComponent* Component) { return Component->GetFName() == Name; });
			if (!bStillReplicated)
			{
				OutUpdate.RemovedSubobjects.Add(Name);
			}
		}
	}
}

void FActorChannel::Prefetch() const
{
	FPlatformMisc::Prefetch(this);
	FPlatformMisc::Prefetch(&MovementShadow);
	FPlatformMisc::Prefetch(&SubobjectShadows);
}

FRepSubobjectShadow* FActorChannel::FindSubobjectShadow(FName Name, int32 Hint)
{
	if (SubobjectShadows.IsValidIndex(Hint) && SubobjectShadows[Hint].Name == Name)
	{
		return &SubobjectShadows[Hint];
	}
	return SubobjectShadows.FindByPredicate([Name](const FRepSubobjectShadow& Sent) { return Sent.Name == Name; });
}

void FActorChannel::CommitState(FActorUpdate& Update)
{
	if (Update.PropertiesVersion != 0)
	{
		MatchedVersion = Update.PropertiesVersion;
		MatchedConditions = Update.PropertiesConditions;
	}
	for (int32 Index = 0; Index < Update.Properties.Handles.Num(); ++Index)
	{
		Shadow[Update.Properties.Handles[Index]] = std::move(Update.Properties.Values[Index]);
	}
	for (const FName& Name : Update.RemovedSubobjects)
	{
		SubobjectShadows.RemoveAll([Name](const FRepSubobjectShadow& Sent) { return Sent.Name == Name; });
	}
	for (int32 SubobjectIndex = 0; SubobjectIndex < Update.Subobjects.Num(); ++SubobjectIndex)
	{
		FRepSubobjectUpdate& Subobject = Update.Subobjects[SubobjectIndex];
		FRepSubobjectShadow* Found = FindSubobjectShadow(Subobject.Name, SubobjectIndex);
		if (!Found)
		{
			Found = &SubobjectShadows.AddDefaulted_GetRef();
			Found->Name = Subobject.Name;
		}
		FRepSubobjectShadow& Sent = *Found;
		Sent.Values.SetNum(Subobject.NumSlots);
		for (int32 Index = 0; Index < Subobject.Properties.Handles.Num(); ++Index)
		{
			Sent.Values[Subobject.Properties.Handles[Index]] = std::move(Subobject.Properties.Values[Index]);
		}
		if (Subobject.PropertiesVersion != 0)
		{
			Sent.MatchedVersion = Subobject.PropertiesVersion;
			Sent.MatchedConditions = Subobject.PropertiesConditions;
		}
	}
	if (Update.bHasMovement)
	{
		// Copied into the channel's own bytes, which keep their room from update to update.
		if (Update.PassMovementShadow)
		{
			MovementShadow = *Update.PassMovementShadow;
		}
		else
		{
			MovementShadow = std::move(Update.MovementShadow);
		}
		MovementBase = Update.Movement.bStep ? MovementBase + Update.Movement.Location : Update.Movement.Location;
		bHasMovementBase = true;
	}
	bInitialSent = true;
	SentRole = Update.Role;
}
