/*
 * Copies a client's saved moves into network records and passes up to three of them through an
 * archive: the new move, then a pending and an old one when present. The client fills the
 * container before serializing it; the same Serialize code writes and reads, so both ends must
 * agree on the order of the fields. A failed archive makes the result false.
 */
#include "Engine/CharacterNetworkMoveData.h"

#include "Core/Serialization/Archive.h"
#include "Core/Serialization/RotatorNetSerialization.h"
#include "Engine/SavedMove_Character.h"

void FCharacterNetworkMoveData::ClientFillNetworkMoveData(const FSavedMove_Character& ClientMove, ENetworkMoveType MoveType)
{
	NetworkMoveType = MoveType;
	TimeStamp = ClientMove.TimeStamp;
	Acceleration = ClientMove.Acceleration;
	Location = ClientMove.SavedLocation;
	ControlRotation = ClientMove.SavedControlRotation;
	CompressedMoveFlags = ClientMove.GetCompressedFlags();
	MovementMode = ClientMove.EndPackedMovementMode;
}

bool FCharacterNetworkMoveData::Serialize(UCharacterMovementComponent& CharacterMovement, FArchive& Ar, UPackageMap* PackageMap,
	ENetworkMoveType MoveType)
{
	// The type is not sent: the reader gets it from the record's position in the container.
	NetworkMoveType = MoveType;
	Ar << TimeStamp;
	// A component past the wire's range travels clamped; only a failed archive makes the record unusable.
	bool bInRange = true;
	Acceleration.NetSerialize(Ar, PackageMap, bInRange);
	Location.NetSerialize(Ar, PackageMap, bInRange);
	SerializeCompressedShort(ControlRotation, Ar);
	Ar << CompressedMoveFlags;
	Ar << MovementMode;
	return !Ar.IsError();
}

FCharacterNetworkMoveDataContainer::FCharacterNetworkMoveDataContainer()
	: NewMoveData(&BaseDefaultMoveData[0]), PendingMoveData(&BaseDefaultMoveData[1]), OldMoveData(&BaseDefaultMoveData[2])
{
}

void FCharacterNetworkMoveDataContainer::ClientFillNetworkMoveData(const FSavedMove_Character* ClientNewMove,
	const FSavedMove_Character* ClientPendingMove, const FSavedMove_Character* ClientOldMove)
{
	// Both flags are set anew on each fill, so a record left from an earlier one is not sent
	// again.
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
	// The flags go first so that the reader knows which optional records follow. With false and
	// true, the new move is followed directly by the old one.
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

// Compares addresses, not contents: an equal copy held elsewhere is not owned, and null never is.
bool FCharacterNetworkMoveDataContainer::OwnsMoveData(const FCharacterNetworkMoveData* Data) const
{
	return Data && (Data == NewMoveData || Data == PendingMoveData || Data == OldMoveData);
}
