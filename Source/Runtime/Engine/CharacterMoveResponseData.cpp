#include "Engine/CharacterMoveResponseData.h"

#include "Core/Serialization/Archive.h"
#include "Engine/NetQuantizedVector.h"

void FCharacterMoveResponseDataContainer::ServerFillResponseData(const UCharacterMovementComponent& CharacterMovement,
	const FCharacterMoveResponseData& PendingAdjustment)
{
	ClientAdjustment = PendingAdjustment;
}

bool FCharacterMoveResponseDataContainer::Serialize(UCharacterMovementComponent& CharacterMovement, FArchive& Ar, UPackageMap* PackageMap)
{
	Ar.SerializeBool(ClientAdjustment.bAckGoodMove);
	Ar << ClientAdjustment.TimeStamp;
	if (ClientAdjustment.bAckGoodMove)
	{
		return !Ar.IsError();
	}
	Ar << ClientAdjustment.DeltaTime;
	NetQuantizedVector::Serialize(Ar, ClientAdjustment.NewLoc, NetQuantizedVector::LocationScale);
	NetQuantizedVector::Serialize(Ar, ClientAdjustment.NewVel, NetQuantizedVector::VelocityScale);
	Ar << ClientAdjustment.MovementMode;
	return !Ar.IsError();
}
