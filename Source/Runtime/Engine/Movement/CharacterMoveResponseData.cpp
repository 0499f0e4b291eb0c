/*
 * Fills the server's answer to a client move and reads or writes it through one archive.
 * ServerFillResponseData copies the pending adjustment, Serialize handles the common fields and
 * stops early for an acknowledgement, and SerializeBase appends the movement base to a correction.
 * Reading and writing must keep the same field order, since the stream carries no field names.
 */
#include "Engine/Movement/CharacterMoveResponseData.h"

#include "Core/Serialization/Archive.h"
#include "Core/Serialization/BitReader.h"
#include "Core/Serialization/BitWriter.h"
#include "Engine/Replication/PackageMap.h"
#include "Engine/Components/PrimitiveComponent.h"

void FCharacterMoveResponseDataContainer::ServerFillResponseData(const UCharacterMovementComponent& CharacterMovement,
	const FCharacterMoveResponseData& PendingAdjustment)
{
	ClientAdjustment = PendingAdjustment;
}

bool FCharacterMoveResponseDataContainer::Serialize(UCharacterMovementComponent& CharacterMovement, FArchive& Ar, UPackageMap* PackageMap)
{
	Ar.SerializeBool(ClientAdjustment.bAckGoodMove);
	Ar << ClientAdjustment.TimeStamp;
	// An acknowledgement ends here. When reading, the correction fields keep their earlier
	// contents, so check IsCorrection before using them.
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
	return SerializeBase(Ar, PackageMap);
}

bool FCharacterMoveResponseDataContainer::SerializeBase(FArchive& Ar, UPackageMap* PackageMap)
{
	FCharacterMoveResponseData& Adjustment = ClientAdjustment;
	if (Ar.IsSaving())
	{
		FBitWriter* Writer = dynamic_cast<FBitWriter*>(&Ar);
		// Without a package map no reference can be written: the world location alone is then the answer.
		bool bSendBase = Adjustment.bHasBase && Adjustment.NewBase && PackageMap && Writer;
		// This bit is what the reader receives as bHasBase; when it is false nothing more follows.
		Ar.SerializeBool(bSendBase);
		if (!bSendBase)
		{
			return !Ar.IsError();
		}
		PackageMap->WriteObject(*Writer, Adjustment.NewBase);
		Ar << Adjustment.NewBaseBoneName;
		Ar.SerializeBool(Adjustment.bBaseRelativePosition);
		if (Adjustment.bBaseRelativePosition)
		{
			bool bInRange = true;
			Adjustment.NewBaseRelativeLoc.NetSerialize(Ar, PackageMap, bInRange);
		}
		return !Ar.IsError();
	}
	// Reset before reading, so that a correction without a base does not keep the one from an
	// earlier response.
	Adjustment.NewBase = nullptr;
	Adjustment.NewBaseBoneName = NAME_None;
	Adjustment.bBaseRelativePosition = false;
	Ar.SerializeBool(Adjustment.bHasBase);
	if (!Adjustment.bHasBase || Ar.IsError())
	{
		return !Ar.IsError();
	}
	UObject* Object = nullptr;
	if (!PackageMap || !PackageMap->SerializeObject(Ar, Object))
	{
		Ar.SetError();
		return false;
	}
	// The cast yields null for an object of another type, so NewBase can be null while bHasBase is
	// true. The remaining fields are read either way to stay aligned with the writer.
	Adjustment.NewBase = Cast<UPrimitiveComponent>(Object);
	Ar << Adjustment.NewBaseBoneName;
	Ar.SerializeBool(Adjustment.bBaseRelativePosition);
	if (Adjustment.bBaseRelativePosition)
	{
		bool bInRange = true;
		Adjustment.NewBaseRelativeLoc.NetSerialize(Ar, PackageMap, bInRange);
	}
	return !Ar.IsError();
}
