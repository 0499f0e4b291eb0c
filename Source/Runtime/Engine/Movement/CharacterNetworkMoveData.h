#pragma once

#include "Core/Math/Rotator.h"
#include "Core/Name.h"
#include "Core/Math/Vector.h"
#include "Engine/Replication/NetSerialization.h"

class FArchive;
class FSavedMove_Character;
class UPrimitiveComponent;
class UCharacterMovementComponent;
class UPackageMap;

// Which of the up to three moves of one packed server move a record is.
enum class ENetworkMoveType : uint8
{
	NewMove,
	PendingMove,
	OldMove,
};

// One move as it travels to the server inside the packed server move. Subclasses add fields: they extend
// ClientFillNetworkMoveData (from their own saved move) and Serialize (after the engine's fields), and install
// records of their type through their own container.
class FCharacterNetworkMoveData
{
public:
	FCharacterNetworkMoveData() = default;
	virtual ~FCharacterNetworkMoveData() = default;

	ENetworkMoveType NetworkMoveType = ENetworkMoveType::NewMove;
	float TimeStamp = 0.0f;
	FVector_NetQuantize10 Acceleration = FVector::ZeroVector;
	// Where the client ended the move: relative to MovementBase when bRelativeToBase, else in the world.
	FVector_NetQuantize100 Location = FVector::ZeroVector;
	// The moving base the client ended the move on, when it can be named over the network. A reader that cannot
	// resolve the reference keeps bRelativeToBase with a null base: the location is then of no use to it.
	UPrimitiveComponent* MovementBase = nullptr;
	FName MovementBaseBoneName;
	bool bRelativeToBase = false;
	FRotator ControlRotation = FRotator::ZeroRotator;
	uint8 CompressedMoveFlags = 0;
	// Where the client ended the move: its movement mode (see FSavedMove_Character::PackMovementMode).
	uint8 MovementMode = 0;

	virtual void ClientFillNetworkMoveData(const FSavedMove_Character& ClientMove, ENetworkMoveType MoveType);
	// A base the package map cannot name (or no map) is not sent: the location goes in the world instead.
	void DropBaseUnlessNamed(UPackageMap* PackageMap);
	// Writes or reads the record; false when reading failed (the record is then not to be used).
	virtual bool Serialize(UCharacterMovementComponent& CharacterMovement, FArchive& Ar, UPackageMap* PackageMap, ENetworkMoveType MoveType);

protected:
	// The base reference goes through the package map (bit archives only); a writer without one sends the world
	// location and no base.
	bool SerializeMovementBase(FArchive& Ar, UPackageMap* PackageMap);
};

// The moves of one packed server move: the new move, and optionally the pending move sent with it and an old
// important move sent again in case it was lost. The records are the container's own by default; a subclass
// container points them at records of its own type (and must outlive its use by the component).
class FCharacterNetworkMoveDataContainer
{
public:
	FCharacterNetworkMoveDataContainer();
	virtual ~FCharacterNetworkMoveDataContainer() = default;
	FCharacterNetworkMoveDataContainer(const FCharacterNetworkMoveDataContainer&) = delete;
	FCharacterNetworkMoveDataContainer& operator=(const FCharacterNetworkMoveDataContainer&) = delete;

	virtual void ClientFillNetworkMoveData(const FSavedMove_Character* ClientNewMove, const FSavedMove_Character* ClientPendingMove,
		const FSavedMove_Character* ClientOldMove);
	// The presence bits and the records; false when reading failed (a reader then has no usable move).
	virtual bool Serialize(UCharacterMovementComponent& CharacterMovement, FArchive& Ar, UPackageMap* PackageMap);

	FCharacterNetworkMoveData* GetNewMoveData() const { return NewMoveData; }
	FCharacterNetworkMoveData* GetPendingMoveData() const { return PendingMoveData; }
	FCharacterNetworkMoveData* GetOldMoveData() const { return OldMoveData; }
	bool HasPendingMove() const { return bHasPendingMove; }
	bool HasOldMove() const { return bHasOldMove; }
	// Whether Data is one of this container's three records.
	bool OwnsMoveData(const FCharacterNetworkMoveData* Data) const;

protected:
	FCharacterNetworkMoveData* NewMoveData = nullptr;
	FCharacterNetworkMoveData* PendingMoveData = nullptr;
	FCharacterNetworkMoveData* OldMoveData = nullptr;
	bool bHasPendingMove = false;
	bool bHasOldMove = false;

private:
	FCharacterNetworkMoveData BaseDefaultMoveData[3];
};
