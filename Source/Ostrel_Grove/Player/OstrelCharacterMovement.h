#pragma once

#include "Core/Guid.h"
#include "Engine/Movement/CharacterMovementComponent.h"
#include "Engine/Movement/SavedMove_Character.h"

#include "OstrelCharacterMovement.generated.h"

class AOstrelPlayer;

// The identity of the level arrival a move or an answer belongs to. An all-zero instance or a zero revision is
// no fence at all.
struct FOstrelArrivalFence
{
	FGuid ArrivalInstance;
	uint32 ArrivalRevision = 0;

	bool IsSet() const { return ArrivalInstance.IsValid() && ArrivalRevision != 0; }
	bool operator==(const FOstrelArrivalFence& Other) const = default;
	// The instance's four words, then the revision.
	bool Serialize(FArchive& Ar);
};

// One move record with the arrival fence the client made it under.
class FOstrelCharacterNetworkMoveData : public FCharacterNetworkMoveData
{
public:
	FOstrelArrivalFence ArrivalFence;

	void ClientFillNetworkMoveData(const FSavedMove_Character& ClientMove, ENetworkMoveType MoveType) override;
	bool Serialize(UCharacterMovementComponent& CharacterMovement, FArchive& Ar, UPackageMap* PackageMap, ENetworkMoveType MoveType) override;
};

class FOstrelCharacterNetworkMoveDataContainer : public FCharacterNetworkMoveDataContainer
{
public:
	FOstrelCharacterNetworkMoveDataContainer();

	FOstrelCharacterNetworkMoveData MoveData[3];
};

// The server's answer with the fence of the moves it accepted.
class FOstrelCharacterMoveResponseDataContainer : public FCharacterMoveResponseDataContainer
{
public:
	void ServerFillResponseData(const UCharacterMovementComponent& CharacterMovement, const FCharacterMoveResponseData& PendingAdjustment) override;
	bool Serialize(UCharacterMovementComponent& CharacterMovement, FArchive& Ar, UPackageMap* PackageMap) override;

	FOstrelArrivalFence ArrivalFence;
};

// The survivor's movement: the engine's predicted character movement, plus the game's input states (dive, swim
// up, prone wish) in every move, the arrival fence on every move and answer, the freezes of a pending arrival, a
// closed input gate or an unvalidated login, the prone stance, and swimming buoyancy.
UCLASS()
class UOstrelCharacterMovement : public UCharacterMovementComponent
{
	GENERATED_BODY()

public:
	explicit UOstrelCharacterMovement(const FObjectInitializer& ObjectInitializer = FObjectInitializer::Get());

	// Custom move flags of the game.
	static constexpr uint8 FLAG_Diving = FSavedMove_Character::FLAG_Custom_0;
	static constexpr uint8 FLAG_SwimUp = FSavedMove_Character::FLAG_Custom_1;
	static constexpr uint8 FLAG_WantsProne = FSavedMove_Character::FLAG_Custom_2;
	static constexpr float StandingHalfHeight = 96.0f;
	static constexpr float CrouchedHalfHeightDefault = 65.0f;
	static constexpr float ProneHalfHeight = 34.0f;
	static constexpr float CapsuleRadius = 34.0f;

	FNetworkPredictionData_Client* GetPredictionData_Client() const override;
	// Only packed moves carry the fence, so they are always used.
	bool ShouldUsePackedMovementRPCs() const override { return true; }
	void ServerMove_Implementation(float TimeStamp, const FVector& InAccel, const FVector& ClientLoc, uint8 CompressedMoveFlags,
		const FRotator& ControlRotation, UPrimitiveComponent* ClientMovementBase, FName ClientBaseBoneName, uint8 ClientMovementMode) override;
	void ServerMoveDual_Implementation(float TimeStamp0, const FVector& InAccel0, const FVector& ClientLoc0, uint8 PendingFlags, float TimeStamp,
		const FVector& InAccel, const FVector& ClientLoc, uint8 NewFlags, const FRotator& ControlRotation, UPrimitiveComponent* ClientMovementBase,
		FName ClientBaseBoneName, uint8 ClientMovementMode) override;
	void ServerMoveOld_Implementation(float OldTimeStamp, const FVector& OldAccel, uint8 OldMoveFlags) override;
	void ServerMove_PerformMovement(const FCharacterNetworkMoveData& MoveData) override;
	void ClientHandleMoveResponse(const FCharacterMoveResponseDataContainer& MoveResponse) override;
	bool ClientUpdatePositionAfterServerUpdate() override;
	void UpdateFromCompressedFlags(uint8 Flags) override;
	void UpdateCharacterStateBeforeMovement(float DeltaSeconds) override;
	void PhysFlying(float DeltaTime, int32 Iterations) override;
	// Level geometry the generator spawned on each machine cannot be named over the network: no base.
	void SetBase(UPrimitiveComponent* NewBase, FName BoneName = NAME_None, bool bNotifyActor = true) override;

	// A simulated proxy's crouched capsule follows the replicated prone flag.
	void RefreshProneCrouchHeight();
	// 0 standing, 1 crouched, 2 prone, read from the capsule; false for a capsule that is none of the three.
	bool GetStanceFromCapsule(uint8& OutStance) const;
	// The capsule half height of a stance: 96 standing, 65 crouched, 34 prone; 0 for any other value.
	static float GetStanceCapsuleHalfHeight(uint8 Stance);
	// Puts the pawn at a point in a stance, its capsule sized for that stance before the clear-space test of the
	// move, so a low ceiling that fits the stance does not refuse it; the pawn keeps its stance when it fails.
	bool ServerPlaceWithStance(uint8 Stance, const FVector& Point, const FRotator& Rotation);
	// A new placement: everything predicted or accepted under the previous one is forgotten.
	void ResetArrivalFence();
	// The owning client takes the pose of its arrival commit: capsule and crouch state of the stance, the centre and
	// the facing, teleported without a sweep. The pawn stays frozen. False for a pose or pawn that cannot take it.
	bool ApplyArrivalPose(uint8 Stance, const FVector& Center, const FRotator& Facing);

	// The fence of the pawn's committed arrival; unset when there is none.
	FOstrelArrivalFence GetCurrentArrivalFence() const;
	FOstrelArrivalFence GetAcceptedArrivalFence() const { return {AcceptedArrivalInstance, AcceptedArrivalRevision}; }
	AOstrelPlayer* GetOstrelOwner() const;

	UPROPERTY(Transient)
	bool bWantsToProne = false;

private:
	// The server may act on moves from this pawn's owner: a live pawn with the gate open and a generator.
	bool CanAcceptOwnerMoves() const;
	// The freezes run before anything else; true when they stopped this update.
	bool ApplyMovementFreezes();
	void ApplyStanceWishes();
	void ClearStanceWishes();
	// Sizes the capsule, the crouch state and the wishes for a stance, keeping the capsule centre.
	void ApplyStance(uint8 Stance);

	FOstrelCharacterNetworkMoveDataContainer OstrelMoveDataContainer;
	FOstrelCharacterMoveResponseDataContainer OstrelMoveResponseContainer;
	// The fence of the last move the server performed; zero at start.
	FGuid AcceptedArrivalInstance;
	uint32 AcceptedArrivalRevision = 0;
};

// A predicted move with the game's input states and the fence it was made under.
class FSavedMove_OstrelCharacter : public FSavedMove_Character
{
public:
	bool bDiving = false;
	bool bSwimUp = false;
	bool bWantsProne = false;
	FOstrelArrivalFence ArrivalFence;

	void Clear() override;
	void SetMoveFor(ACharacter* Character, float InDeltaTime, const FVector& NewAccel, FNetworkPredictionData_Client_Character& ClientData) override;
	bool CanCombineWith(const FSavedMovePtr& NewMove, ACharacter* InCharacter, float MaxDelta) const override;
	void PrepMoveFor(ACharacter* Character) override;
	uint8 GetCompressedFlags() const override;
};

class FNetworkPredictionData_Client_OstrelCharacter : public FNetworkPredictionData_Client_Character
{
public:
	using FNetworkPredictionData_Client_Character::FNetworkPredictionData_Client_Character;
	FSavedMovePtr AllocateNewMove() override;
};
