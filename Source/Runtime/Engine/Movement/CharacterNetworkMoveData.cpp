/*
 * Turns a client's saved moves into records and carries them through an archive in either
 * direction. The container writes two presence bits and then the records, new move first; each
 * record goes through one Serialize for saving and loading, so both ends agree on the field order.
 * A location relative to a moving base travels only when that base can be referenced, and
 * otherwise in world space.
 */
#include "Engine/Movement/CharacterNetworkMoveData.h"

#include "Core/Serialization/Archive.h"
#include "Core/Serialization/RotatorNetSerialization.h"
#include "Core/Serialization/BitReader.h"
#include "Core/Serialization/BitWriter.h"
#include "Engine/Movement/CharacterMovementComponent.h"
#include "Engine/Replication/PackageMap.h"
#include "Engine/Components/PrimitiveComponent.h"
#include "Engine/Movement/SavedMove_Character.h"

void FCharacterNetworkMoveData::ClientFillNetworkMoveData(const FSavedMove_Character& ClientMove, ENetworkMoveType MoveType)
{
	NetworkMoveType = MoveType;
	TimeStamp = ClientMove.TimeStamp;
	Acceleration = ClientMove.Acceleration;
	UPrimitiveComponent* Base = ClientMove.EndBase.Get();
	// This one flag selects base, bone and location together, so a relative location is not paired
	// with a missing base here.
	bRelativeToBase = UCharacterMovementComponent::UsesRelativeLocation(Base) && UCharacterMovementComponent::CanSendMovementBase(Base);
	MovementBase = bRelativeToBase ? Base : nullptr;
	MovementBaseBoneName = bRelativeToBase ? ClientMove.EndBoneName : NAME_None;
	Location = bRelativeToBase ? ClientMove.SavedRelativeLocation : ClientMove.SavedLocation;
	ControlRotation = ClientMove.SavedControlRotation;
	CompressedMoveFlags = ClientMove.GetCompressedFlags();
	MovementMode = ClientMove.EndPackedMovementMode;
}

void FCharacterNetworkMoveData::DropBaseUnlessNamed(UPackageMap* PackageMap)
{
	if (bRelativeToBase && (!MovementBase || !PackageMap || !PackageMap->CanReference(MovementBase)))
	{
		// Has to come before the base is cleared, since the conversion to world space needs it.
		Location = MovementBase ? UCharacterMovementComponent::BaseRelativeToWorld(MovementBase, Location) : Location;
		bRelativeToBase = false;
		MovementBase = nullptr;
		MovementBaseBoneName = NAME_None;
	}
}

// The order of the fields is the wire format: a change here has to reach both ends at once.
// bInRange is collected but does not affect the result.
bool FCharacterNetworkMoveData::Serialize(UCharacterMovementComponent& CharacterMovement, FArchive& Ar, UPackageMap* PackageMap,
	ENetworkMoveType MoveType)
{
	NetworkMoveType = MoveType;
	Ar << TimeStamp;
	// A component past the wire's range travels clamped; only a failed archive makes the record unusable.
	bool bInRange = true;
	Acceleration.NetSerialize(Ar, PackageMap, bInRange);
	if (!SerializeMovementBase(Ar, PackageMap))
	{
		return false;
	}
	Location.NetSerialize(Ar, PackageMap, bInRange);
	SerializeCompressedShort(ControlRotation, Ar);
	Ar << CompressedMoveFlags;
	Ar << MovementMode;
	return !Ar.IsError();
}

bool FCharacterNetworkMoveData::SerializeMovementBase(FArchive& Ar, UPackageMap* PackageMap)
{
	if (Ar.IsSaving())
	{
		FBitWriter* Writer = dynamic_cast<FBitWriter*>(&Ar);
		// Passing no map for an archive that is not a bit writer forces the base to be dropped. If
		// bRelativeToBase is still set afterwards, both Writer and PackageMap are therefore
		// non-null in the branch below. Saving can thus change the record itself.
		DropBaseUnlessNamed(Writer ? PackageMap : nullptr);
		Ar.SerializeBool(bRelativeToBase);
		if (bRelativeToBase)
		{
			PackageMap->WriteObject(*Writer, MovementBase);
			Ar << MovementBaseBoneName;
		}
		return !Ar.IsError();
	}
	// Cleared first because a record can be loaded again and must not keep the base of an earlier
	// move.
	MovementBase = nullptr;
	MovementBaseBoneName = NAME_None;
	Ar.SerializeBool(bRelativeToBase);
	if (!bRelativeToBase || Ar.IsError())
	{
		return !Ar.IsError();
	}
	UObject* Object = nullptr;
	if (!PackageMap || !PackageMap->SerializeObject(Ar, Object))
	{
		Ar.SetError();
		return false;
	}
	// An object of another type becomes a null base without failing the record. The bone name is
	// still read, to keep the stream aligned for the fields that follow.
	MovementBase = Cast<UPrimitiveComponent>(Object);
	Ar << MovementBaseBoneName;
	return !Ar.IsError();
}

// Only the addresses of the array elements are taken here, as the array is constructed after the
// pointers.
FCharacterNetworkMoveDataContainer::FCharacterNetworkMoveDataContainer()
	: NewMoveData(&BaseDefaultMoveData[0]), PendingMoveData(&BaseDefaultMoveData[1]), OldMoveData(&BaseDefaultMoveData[2])
{
}

// A record whose move is null keeps its earlier contents, so the presence flags must be checked
// before the pending or old record is used.
void FCharacterNetworkMoveDataContainer::ClientFillNetworkMoveData(const FSavedMove_Character* ClientNewMove,
	const FSavedMove_Character* ClientPendingMove, const FSavedMove_Character* ClientOldMove)
{
	bHasPendingMove = ClientPendingMove != nullptr;
	bHasOldMove = ClientOldMove != nullptr;
	if (ClientNewMove)
	{
		NewMoveData->ClientFillNetworkMoveData(*ClientNewMove, ENetworkMoveType::NewMove);
	}
	if (ClientPendingMove)
	{
		PendingMoveData->ClientFillNetworkMoveData(*ClientPendingMove, ENetworkMoveType::PendingMove);
	}
	if (ClientOldMove)
	{
		OldMoveData->ClientFillNetworkMoveData(*ClientOldMove, ENetworkMoveType::OldMove);
	}
}

bool FCharacterNetworkMoveDataContainer::Serialize(UCharacterMovementComponent& CharacterMovement, FArchive& Ar, UPackageMap* PackageMap)
{
	// The bits come first because a reader needs them to know which records follow.
	Ar.SerializeBool(bHasPendingMove);
	Ar.SerializeBool(bHasOldMove);
	if (Ar.IsError() || !NewMoveData->Serialize(CharacterMovement, Ar, PackageMap, ENetworkMoveType::NewMove))
	{
		return false;
	}
	if (bHasPendingMove && !PendingMoveData->Serialize(CharacterMovement, Ar, PackageMap, ENetworkMoveType::PendingMove))
	{
		return false;
	}
	if (bHasOldMove && !OldMoveData->Serialize(CharacterMovement, Ar, PackageMap, ENetworkMoveType::OldMove))
	{
		return false;
	}
	return !Ar.IsError();
}

// Compares addresses against the current pointers, so records installed by a subclass count as
// well; null gives false.
bool FCharacterNetworkMoveDataContainer::OwnsMoveData(const FCharacterNetworkMoveData* Data) const
{
	return Data && (Data == NewMoveData || Data == PendingMoveData || Data == OldMoveData);
}
