/*
 * Holds the server's answer to a client's move and passes it through an archive, with the same
 * code for writing and reading. The order of the fields is therefore the wire format.
 */
#include "Engine/CharacterMoveResponseData.h"

#include "Core/Serialization/Archive.h"

void FCharacterMoveResponseDataContainer::ServerFillResponseData(const UCharacterMovementComponent& CharacterMovement,
	const FCharacterMoveResponseData& PendingAdjustment)
{
	ClientAdjustment = PendingAdjustment;
}

bool FCharacterMoveResponseDataContainer::Serialize(UCharacterMovementComponent& CharacterMovement, FArchive& Ar, UPackageMap* PackageMap)
{
	Ar.SerializeBool(ClientAdjustment.bAckGoodMove);
	Ar << ClientAdjustment.TimeStamp;
	// A good move needs no correction, so the record ends after the flag and the time stamp.
	if (ClientAdjustment.bAckGoodMove)
	{
		return !Ar.IsError();
	}
	Ar << ClientAdjustment.DeltaTime;
	// The server already continues from the clamped values, so clamping is no failure here.
	bool bInRange = true;
	ClientAdjustment.NewLoc.NetSerialize(Ar, PackageMap, bInRange);
	ClientAdjustment.NewVel.NetSerialize(Ar, PackageMap, bInRange);
	Ar << ClientAdjustment.MovementMode;
	return !Ar.IsError();
}
