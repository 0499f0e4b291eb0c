#pragma once

#include "Core/Math/Vector.h"
#include "Core/Name.h"
#include "Engine/Replication/NetSerialization.h"

class FArchive;
class UCharacterMovementComponent;
class UPrimitiveComponent;
class UPackageMap;

// The server's answer to a client's move: either an acknowledgement of the move with TimeStamp, or a correction
// with where the server has the character after it.
struct FCharacterMoveResponseData
{
	float TimeStamp = 0.0f;
	// The move the correction is for took this long on the server.
	float DeltaTime = 0.0f;
	FVector_NetQuantize100 NewLoc = FVector::ZeroVector;
	FVector_NetQuantize10 NewVel = FVector::ZeroVector;
	bool bAckGoodMove = false;
	// Packed as FSavedMove_Character::PackMovementMode.
	uint8 MovementMode = 0;
	// The base the server has the character on, when the client can name it; with bBaseRelativePosition (a moving
	// base) NewBaseRelativeLoc is where on it, which the client prefers to NewLoc while it can resolve the base.
	UPrimitiveComponent* NewBase = nullptr;
	FName NewBaseBoneName;
	bool bHasBase = false;
	bool bBaseRelativePosition = false;
	FVector_NetQuantize100 NewBaseRelativeLoc = FVector::ZeroVector;
};

// What the move response carries. Subclasses add fields: they extend ServerFillResponseData (from their
// component) and Serialize (after the engine's fields), and install their container on the component.
class FCharacterMoveResponseDataContainer
{
public:
	FCharacterMoveResponseDataContainer() = default;
	virtual ~FCharacterMoveResponseDataContainer() = default;
	FCharacterMoveResponseDataContainer(const FCharacterMoveResponseDataContainer&) = delete;
	FCharacterMoveResponseDataContainer& operator=(const FCharacterMoveResponseDataContainer&) = delete;

	virtual void ServerFillResponseData(const UCharacterMovementComponent& CharacterMovement, const FCharacterMoveResponseData& PendingAdjustment);
	// False when reading failed (the response is then not to be used).
	virtual bool Serialize(UCharacterMovementComponent& CharacterMovement, FArchive& Ar, UPackageMap* PackageMap);

	bool IsCorrection() const { return !ClientAdjustment.bAckGoodMove; }

	FCharacterMoveResponseData ClientAdjustment;

protected:
	// The server's base (through the package map, bit archives only) after the correction's other fields.
	bool SerializeBase(FArchive& Ar, UPackageMap* PackageMap);
};
