#pragma once

#include "Core/Math/Quat.h"
#include "Core/Math/Rotator.h"
#include "Engine/Movement/FindFloorResult.h"
// Network prediction
#include "Engine/Movement/CharacterMoveResponseData.h"
#include "Engine/Movement/CharacterNetworkMoveData.h"
#include "Engine/Movement/NetworkPredictionData_Client_Character.h"
#include "Engine/Movement/NetworkPredictionData_Server_Character.h"
#include "Engine/Movement/PawnMovementComponent.h"
#include "PhysicsCore/CollisionChannel.h"
#include "PhysicsCore/CollisionQueryParams.h"

#include <memory>

#include "CharacterMovementComponent.generated.h"

class ACharacter;
class UPrimitiveComponent;
struct FCharacterMoveResponsePackedBits;
struct FCharacterServerMovePackedBits;

// The movement modes of a character.
UENUM()
enum EMovementMode : uint8
{
	MOVE_None,
	MOVE_Walking,
	MOVE_NavWalking,
	MOVE_Falling,
	MOVE_Swimming,
	MOVE_Flying,
	MOVE_Custom,
	MOVE_MAX,
};

// What the floor check after stepping up found, so the walking update does not search again.
struct FStepDownResult
{
	bool bComputedFloor = false;
	FFindFloorResult FloorResult;
};

// Moves a character's capsule: walking on floors (stepping up ledges up to MaxStepHeight, sliding along walls,
// walking off ledges), falling and landing, jumping, crouching, flying, swimming and custom modes, riding on a
// movement base. The owner's role picks who moves it each tick: the authority of a locally controlled (or
// uncontrolled) pawn moves it directly, the owning client predicts and sends its moves (ReplicateMoveToServer), and
// other clients follow the server (SimulatedTick).
UCLASS(BlueprintType)
class UCharacterMovementComponent : public UPawnMovementComponent
{
	GENERATED_BODY()

public:
	explicit UCharacterMovementComponent(const FObjectInitializer& ObjectInitializer = FObjectInitializer::Get());

	// The capsule hovers between these distances above its floor, so sliding along the floor never touches it.
	static constexpr float MIN_FLOOR_DIST = 1.9f;
	static constexpr float MAX_FLOOR_DIST = 2.4f;
	// Floor hits this close to the capsule's rim are treated as edges and confirmed with a narrower sweep.
	static constexpr float SWEEP_EDGE_REJECT_DISTANCE = 0.15f;
	// Braking stops the character below this speed.
	static constexpr float BRAKE_TO_STOP_VELOCITY = 10.0f;
	static constexpr float MIN_TICK_TIME = 1e-6f;

	// ---- Settings ----
	UPROPERTY(EditAnywhere)
	float MaxWalkSpeed = 600.0f;
	UPROPERTY(EditAnywhere)
	float MaxWalkSpeedCrouched = 300.0f;
	UPROPERTY(EditAnywhere)
	float MaxSwimSpeed = 300.0f;
	UPROPERTY(EditAnywhere)
	float MaxFlySpeed = 600.0f;
	UPROPERTY(EditAnywhere)
	float MaxCustomMovementSpeed = 600.0f;
	UPROPERTY(EditAnywhere)
	float MaxAcceleration = 2048.0f;
	UPROPERTY(EditAnywhere)
	float BrakingDecelerationWalking = 2048.0f;
	UPROPERTY(EditAnywhere)
	float BrakingDecelerationFalling = 0.0f;
	UPROPERTY(EditAnywhere)
	float BrakingDecelerationSwimming = 0.0f;
	UPROPERTY(EditAnywhere)
	float BrakingDecelerationFlying = 0.0f;
	// Friction while walking: how fast the velocity turns toward the acceleration's direction (and brakes without
	// input unless a separate braking friction is used).
	UPROPERTY(EditAnywhere)
	float GroundFriction = 8.0f;
	UPROPERTY(EditAnywhere)
	float BrakingFrictionFactor = 2.0f;
	UPROPERTY(EditAnywhere)
	float BrakingFriction = 0.0f;
	UPROPERTY(EditAnywhere)
	bool bUseSeparateBrakingFriction = false;
	UPROPERTY(EditAnywhere)
	float JumpZVelocity = 420.0f;
	UPROPERTY(EditAnywhere)
	float AirControl = 0.05f;
	UPROPERTY(EditAnywhere)
	float FallingLateralFriction = 0.0f;
	UPROPERTY(EditAnywhere)
	float GravityScale = 1.0f;
	UPROPERTY(EditAnywhere)
	float MaxStepHeight = 45.0f;
	UPROPERTY(EditAnywhere)
	bool bCanWalkOffLedges = true;
	UPROPERTY(EditAnywhere)
	bool bCanWalkOffLedgesWhenCrouching = false;
	UPROPERTY(EditAnywhere)
	bool bConstrainToPlane = false;
	UPROPERTY(EditAnywhere)
	bool bSnapToPlaneAtStart = false;
	// Turn the character toward its acceleration at RotationRate (degrees per second per axis).
	UPROPERTY(EditAnywhere)
	bool bOrientRotationToMovement = false;
	UPROPERTY(EditAnywhere)
	bool bUseControllerDesiredRotation = false;
	UPROPERTY(EditAnywhere)
	FRotator RotationRate = FRotator(0.0, 360.0, 0.0);
	// Keep the crouched capsule's bottom where the standing one's was (off: keep the centre; used while falling).
	UPROPERTY(EditAnywhere)
	bool bCrouchMaintainsBaseLocation = true;
	// Move a pawn without a controller on the authority (a controller-less pawn otherwise stands still).
	UPROPERTY(EditAnywhere)
	bool bRunPhysicsWithNoController = false;
	// Speed along a slope stays the horizontal speed (walking up a slope does not slow the character).
	UPROPERTY(EditAnywhere)
	bool bMaintainHorizontalGroundVelocity = true;
	// Take the movement base's velocity into the character's when it jumps or falls off the base.
	UPROPERTY(EditAnywhere)
	bool bImpartBaseVelocityX = true;
	UPROPERTY(EditAnywhere)
	bool bImpartBaseVelocityY = true;
	UPROPERTY(EditAnywhere)
	bool bImpartBaseVelocityZ = true;
	// Longest physics sub-step and most sub-steps of one movement update.
	UPROPERTY(EditAnywhere)
	float MaxSimulationTimeStep = 0.05f;
	UPROPERTY(EditAnywhere)
	int32 MaxSimulationIterations = 8;
	UPROPERTY(EditAnywhere)
	float Mass = 100.0f;

	// Walkable floors are those whose normal Z is at least this (0.71 is about 45 degrees).
	void SetWalkableFloorZ(float InWalkableFloorZ);
	float GetWalkableFloorZ() const { return WalkableFloorZ; }
	void SetWalkableFloorAngle(float InWalkableFloorAngle);
	float GetWalkableFloorAngle() const { return WalkableFloorAngle; }
	void SetCrouchedHalfHeight(float NewValue) { CrouchedHalfHeight = NewValue; }
	float GetCrouchedHalfHeight() const { return CrouchedHalfHeight; }

	// ---- State ----
	UPROPERTY(Transient)
	TEnumAsByte<EMovementMode> MovementMode = MOVE_None;
	UPROPERTY(Transient)
	uint8 CustomMovementMode = 0;
	// The mode a character starts in on the authority (and standalone).
	UPROPERTY(EditAnywhere)
	TEnumAsByte<EMovementMode> DefaultLandMovementMode = MOVE_Walking;
	UPROPERTY(EditAnywhere)
	TEnumAsByte<EMovementMode> DefaultWaterMovementMode = MOVE_Swimming;

	// The acceleration of this update, from the pawn's movement input scaled by the maximum acceleration.
	FVector Acceleration = FVector::ZeroVector;
	// How much of the full input the last input vector was (0..1): a half-tilted stick walks at half speed.
	float AnalogInputModifier = 0.0f;
	// The floor under the character, found while walking (and on landing).
	FFindFloorResult CurrentFloor;
	// The next walking update searches for the floor even where it would reuse the last one.
	bool bForceNextFloorCheck = true;
	// The character was placed without moving (teleport or base change): velocity is not derived from this move.
	bool bJustTeleported = true;
	// Where the last update left the character, to notice moves made from outside the movement.
	FVector LastUpdateLocation = FVector::ZeroVector;
	// A velocity to set at the start of the next update (LaunchCharacter), instead of a movement of its own.
	FVector PendingLaunchVelocity = FVector::ZeroVector;

	FVector GetCurrentAcceleration() const { return Acceleration; }
	float GetAnalogInputModifier() const { return AnalogInputModifier; }

	// ---- Movement modes ----
	virtual void SetMovementMode(EMovementMode NewMovementMode, uint8 NewCustomMode = 0);
	// Mode none: nothing moves until a mode is set again.
	virtual void DisableMovement() { SetMovementMode(MOVE_None); }
	bool IsMovingOnGround() const { return MovementMode == MOVE_Walking || MovementMode == MOVE_NavWalking; }
	bool IsWalking() const { return IsMovingOnGround(); }
	bool IsFalling() const { return MovementMode == MOVE_Falling; }
	bool IsSwimming() const { return MovementMode == MOVE_Swimming; }
	bool IsFlying() const { return MovementMode == MOVE_Flying; }
	bool IsCustomMovementMode(uint8 CustomMode) const { return MovementMode == MOVE_Custom && CustomMovementMode == CustomMode; }

	// ---- Per-frame update ----
	void TickComponent(float DeltaTime, ELevelTick TickType, FActorComponentTickFunction* ThisTickFunction) override;
	// One movement update of DeltaTime with the current Acceleration: character state before, physics in the current
	// mode (in sub-steps), rotation, character state after, OnMovementUpdated.
	virtual void PerformMovement(float DeltaTime);
	// The locally controlled step: jump input, acceleration from the input vector, then the move itself (performed
	// on the authority, predicted and sent from the owning client).
	virtual void ControlledCharacterMove(const FVector& InputVector, float DeltaSeconds);
	// The owning client's tick: predicts the move locally and sends it. Defined with the network prediction.
	virtual void ReplicateMoveToServer(float DeltaTime, const FVector& NewAcceleration);
	// A simulated proxy's tick: follows the replicated state of the server.
	virtual void SimulatedTick(float DeltaSeconds);
	// Runs the physics of the current mode for what is left of the update; a mode change within a step continues in
	// the new mode with the time that is left (Iterations counts the sub-steps used).
	virtual void StartNewPhysics(float DeltaTime, int32 Iterations);

	// ---- Character state around each update ----
	// Before the physics: crouches or uncrouches according to bWantsToCrouch (subclasses add further stances).
	virtual void UpdateCharacterStateBeforeMovement(float DeltaSeconds);
	// Set by a subclass's UpdateCharacterStateBeforeMovement to skip the physics of this one update (the character
	// is held where it is); PerformMovement clears it.
	bool bSkipMovementUpdate = false;
	virtual void UpdateCharacterStateAfterMovement(float DeltaSeconds);
	virtual void OnMovementUpdated(float DeltaSeconds, const FVector& OldLocation, const FVector& OldVelocity) {}
	// Sets the character's wishes from the flags byte a saved move carries (jump 0x01, crouch 0x02; the custom bits
	// 0x10 upward are left to subclasses).
	virtual void UpdateFromCompressedFlags(uint8 Flags);

	// ---- Crouching ----
	// The character asked to crouch (ACharacter::Crouch); the movement crouches it when there is room.
	UPROPERTY(Transient)
	bool bWantsToCrouch = false;
	bool IsCrouching() const;
	virtual bool CanCrouchInCurrentState() const;
	// Shrinks the capsule to the crouched half height (feet kept in place on the ground). bClientSimulation: a
	// simulated proxy matching the server's replicated crouch (no collision checks, no move).
	virtual void Crouch(bool bClientSimulation = false);
	// Back to the standing capsule, unless it would not fit where the character stands.
	virtual void UnCrouch(bool bClientSimulation = false);

	// ---- Jumping and landing ----
	virtual bool CanAttemptJump() const;
	virtual bool DoJump(bool bReplayingMoves);
	bool IsJumpAllowed() const { return bJumpAllowed; }
	void SetJumpAllowed(bool bAllowed) { bJumpAllowed = bAllowed; }
	// Sets the velocity on the next update (falling from there).
	virtual void Launch(const FVector& LaunchVel);
	virtual bool HandlePendingLaunch();

	// ---- Physics per mode ----
	virtual void PhysWalking(float DeltaTime, int32 Iterations);
	virtual void PhysFalling(float DeltaTime, int32 Iterations);
	virtual void PhysFlying(float DeltaTime, int32 Iterations);
	virtual void PhysSwimming(float DeltaTime, int32 Iterations);
	virtual void PhysCustom(float DeltaTime, int32 Iterations) {}

	// ---- Floors ----
	// Searches for the floor below CapsuleLocation (sweep, then a line trace on edges).
	virtual void FindFloor(const FVector& CapsuleLocation, FFindFloorResult& OutFloorResult, bool bCanUseCachedLocation,
		const FHitResult* DownwardSweepResult = nullptr) const;
	virtual void ComputeFloorDist(const FVector& CapsuleLocation, float LineDistance, float SweepDistance,
		FFindFloorResult& OutFloorResult, float SweepRadius, const FHitResult* DownwardSweepResult = nullptr) const;
	virtual bool IsWalkable(const FHitResult& Hit) const;
	virtual bool IsValidLandingSpot(const FVector& CapsuleLocation, const FHitResult& Hit) const;
	virtual bool CanStepUp(const FHitResult& Hit) const;
	// Tries to climb the obstacle that blocked a move of Delta; on failure nothing has moved.
	virtual bool StepUp(const FVector& GravDir, const FVector& Delta, const FHitResult& Hit, FStepDownResult* OutStepDownResult = nullptr);
	bool CanWalkOffLedges() const;
	// The impact point lies within the capsule's footprint, not on its rim.
	bool IsWithinEdgeTolerance(const FVector& CapsuleLocation, const FVector& TestImpactPoint, float CapsuleRadius) const;

	// ---- Movement bases ----
	// The component the character stands on, which carries it along as it moves.
	virtual void SetBase(UPrimitiveComponent* NewBase, FName BoneName = NAME_None, bool bNotifyActor = true);
	virtual void SetBaseFromFloor(const FFindFloorResult& FloorResult);
	UPrimitiveComponent* GetMovementBase() const;
	// Moves the character by how far its base moved (and turned) since the last update.
	virtual void UpdateBasedMovement(float DeltaSeconds);
	virtual void SaveBaseLocation();
	FVector GetImpartedMovementBaseVelocity() const;

	// ---- Teleport ----
	virtual void OnTeleported();

	// ---- Speeds and accelerations ----
	float GetMaxSpeed() const override;
	virtual float GetMaxAcceleration() const;
	virtual float GetMaxBrakingDeceleration() const;
	float GetGravityZ() const;
	FVector GetGravityDirection() const { return FVector(0.0, 0.0, -1.0); }
	ACharacter* GetCharacterOwner() const { return CharacterOwner; }

	void StopMovementImmediately() override;
	void SetUpdatedComponent(USceneComponent* NewUpdatedComponent) override;
	void BeginPlay() override;

	// ---- Moving the capsule ----
	float SlideAlongSurface(const FVector& Delta, float Time, const FVector& Normal, FHitResult& Hit, bool bHandleImpact = false) override;
	FVector ComputeSlideVector(const FVector& Delta, float Time, const FVector& Normal, const FHitResult& Hit) const override;
	void TwoWallAdjust(FVector& Delta, const FHitResult& Hit, const FVector& OldHitNormal) const override;

	// ======== Network prediction (defined in CharacterMovementNetworking.cpp) ========
	// The owning client predicts each move, keeps it until the server answers and sends it packed with the move it
	// held back and an old important move; the server checks the move's time, performs it and acknowledges or
	// corrects it; a correction makes the client replay its unacknowledged moves. Simulated proxies smooth the
	// visible mesh toward each replicated position.

	// Whether moves travel in the packed form (console variable "p.NetUsePackedMovementRPCs", on by default).
	virtual bool ShouldUsePackedMovementRPCs() const;
	// Created on first use; subclasses create their own types (into ClientPredictionData / ServerPredictionData).
	virtual FNetworkPredictionData_Client* GetPredictionData_Client() const;
	virtual FNetworkPredictionData_Server* GetPredictionData_Server() const;
	FNetworkPredictionData_Client_Character* GetPredictionData_Client_Character() const;
	FNetworkPredictionData_Server_Character* GetPredictionData_Server_Character() const;
	bool HasPredictionData_Client() const { return ClientPredictionData != nullptr; }
	bool HasPredictionData_Server() const { return ServerPredictionData != nullptr; }
	virtual void ResetPredictionData_Client();
	virtual void ResetPredictionData_Server();

	// The move records and the response a subclass extends: it installs containers of its own (which must live as
	// long as the component, usually as its members).
	void SetNetworkMoveDataContainer(FCharacterNetworkMoveDataContainer& PersistentDataStorage) { NetworkMoveDataContainerPtr = &PersistentDataStorage; }
	FCharacterNetworkMoveDataContainer& GetNetworkMoveDataContainer() const;
	void SetMoveResponseDataContainer(FCharacterMoveResponseDataContainer& PersistentDataStorage) { MoveResponseDataContainerPtr = &PersistentDataStorage; }
	FCharacterMoveResponseDataContainer& GetMoveResponseDataContainer() const;
	// The record the server is performing (null outside the handling of a received packed move).
	FCharacterNetworkMoveData* GetCurrentNetworkMoveData() const { return CurrentNetworkMoveData; }

	// ---- Owning client ----
	// Fills the move container from the saved moves and sends it (ACharacter::ServerMovePacked).
	virtual void CallServerMovePacked(const FSavedMove_Character* NewMove, const FSavedMove_Character* PendingMove, const FSavedMove_Character* OldMove);
	// The moves without packing (when the console variable turns packing off).
	virtual void CallServerMove(const FSavedMove_Character* NewMove, const FSavedMove_Character* PendingMove, const FSavedMove_Character* OldMove);
	// One move record as the unpacked single-move call.
	void CallServerMoveUnpacked(const FCharacterNetworkMoveData& MoveData);
	virtual void MoveResponsePacked_ClientReceive(const FCharacterMoveResponsePackedBits& PackedBits);
	// An acknowledgement or a correction, from this component's response container.
	virtual void ClientHandleMoveResponse(const FCharacterMoveResponseDataContainer& MoveResponse);
	virtual void ClientAckGoodMove(float TimeStamp);
	// The server had the character at NewLocation after the move with TimeStamp, standing on NewBase: put it there and
	// replay the moves made since (before the next move). With bBaseRelativePosition and a NewBase NewLocation is
	// relative to it, which lands the character on the platform wherever this machine has it now.
	virtual void ClientAdjustPosition(float TimeStamp, const FVector& NewLocation, const FVector& NewVelocity, UPrimitiveComponent* NewBase,
		FName NewBaseBoneName, bool bHasBase, bool bBaseRelativePosition, uint8 ServerMovementMode);
	// Replays every unacknowledged move after a correction (bClientUpdating is set meanwhile) and puts the current
	// input back; true when moves were replayed.
	virtual bool ClientUpdatePositionAfterServerUpdate();

	// ---- Server ----
	virtual void ServerMovePacked_ServerReceive(const FCharacterServerMovePackedBits& PackedBits);
	// Performs the old, pending and new move of a packed move in that order, then answers the client.
	virtual void ServerMove_HandleMoveData(const FCharacterNetworkMoveDataContainer& MoveDataContainer);
	// One received move: time checks, the move itself and the comparison with where the client ended it. A subclass
	// refuses a move by not calling this.
	virtual void ServerMove_PerformMovement(const FCharacterNetworkMoveData& MoveData);
	// The moves sent without packing; each ends by answering the client except the old move, which a newer one follows.
	// With a base, the client locations are relative to it (both moves of the dual form).
	virtual void ServerMove_Implementation(float TimeStamp, const FVector& InAccel, const FVector& ClientLoc, uint8 CompressedMoveFlags,
		const FRotator& ControlRotation, UPrimitiveComponent* ClientMovementBase, FName ClientBaseBoneName, uint8 ClientMovementMode);
	virtual void ServerMoveDual_Implementation(float TimeStamp0, const FVector& InAccel0, const FVector& ClientLoc0, uint8 PendingFlags,
		float TimeStamp, const FVector& InAccel, const FVector& ClientLoc, uint8 NewFlags, const FRotator& ControlRotation,
		UPrimitiveComponent* ClientMovementBase, FName ClientBaseBoneName, uint8 ClientMovementMode);
	virtual void ServerMoveOld_Implementation(float OldTimeStamp, const FVector& OldAccel, uint8 OldMoveFlags);
	// Performs one move of a client (on the server, and on the client when replaying).
	virtual void MoveAutonomous(float ClientTimeStamp, float DeltaTime, uint8 CompressedFlags, const FVector& NewAccel);
	// A move is performed only when its timestamp is newer than the last accepted one (or the client's clock was
	// restarted); duplicates, moves overtaken by newer ones and non-finite timestamps are refused.
	virtual bool VerifyClientTimeStamp(float TimeStamp, FNetworkPredictionData_Server_Character& ServerData, bool& bOutTimeStampResetDetected);
	// RelativeClientLocation is relative to ClientMovementBase when the client stood on one it could name (see
	// CanSendMovementBase), else in the world; the base's transform here turns it into a world location.
	virtual void ServerMoveHandleClientError(float ClientTimeStamp, float DeltaTime, const FVector& Accel, const FVector& RelativeClientLocation,
		UPrimitiveComponent* ClientMovementBase, FName ClientBaseBoneName, uint8 ClientMovementMode);
	// Where the client ended the move is too far from the server's result, or in another movement mode.
	virtual bool ServerCheckClientError(float ClientTimeStamp, float DeltaTime, const FVector& Accel, const FVector& ClientLocation,
		uint8 ClientMovementMode) const;
	// Sends the answer owed for the moves received (ACharacter::ClientMoveResponsePacked).
	virtual void SendClientAdjustment();

	// ---- Movement bases over the network ----
	// A base that moves: positions on it travel relative to it, since each machine has it somewhere else at a time.
	static bool UsesRelativeLocation(const UPrimitiveComponent* Base);
	// A reference to the base means the same component on the other machine: its name is stable (loaded or built
	// in) or it replicates, and its owner is a replicated actor the reference goes through. Others are not sent.
	static bool CanSendMovementBase(const UPrimitiveComponent* Base);
	// Between world locations and locations relative to a base's position and rotation (its scale is ignored).
	static FVector BaseRelativeToWorld(const UPrimitiveComponent* Base, const FVector& RelativeLocation);
	static FVector WorldToBaseRelative(const UPrimitiveComponent* Base, const FVector& WorldLocation);

	// ---- Simulated proxies ----
	// The capsule jumped from OldLocation to NewLocation (a replicated update): the mesh stays where it was and
	// catches up in SmoothClientPosition. Jumps beyond NetworkNoSmoothUpdateDistance are not smoothed.
	virtual void SmoothCorrection(const FVector& OldLocation, const FQuat& OldRotation, const FVector& NewLocation, const FQuat& NewRotation);
	// Moves the mesh toward the capsule, no faster than the character itself may move.
	virtual void SmoothClientPosition(float DeltaSeconds);

	// ---- Settings ----
	UPROPERTY(EditAnywhere)
	bool bNetworkSmoothingEnabled = true;
	// Seconds over which a proxy's mesh closes most of a correction.
	UPROPERTY(EditAnywhere)
	float NetworkSimulatedSmoothLocationTime = 0.1f;
	UPROPERTY(EditAnywhere)
	float NetworkMaxSmoothUpdateDistance = 256.0f;
	UPROPERTY(EditAnywhere)
	float NetworkNoSmoothUpdateDistance = 384.0f;
	// A client position further than this (squared cm) from the server's after a move is corrected. Both ends run the
	// same simulation on the same rounded input, so anything beyond the wire's rounding (under 0.01 cm) is a real
	// divergence; half a square centimetre keeps the two within a centimetre.
	UPROPERTY(EditAnywhere)
	float MaxPositionErrorSquared = 0.5f;
	// The owning client sends at most one packed move per this many seconds (moves in between wait and merge).
	UPROPERTY(EditAnywhere)
	float ClientNetSendMoveDeltaTime = 0.0166f;
	UPROPERTY(EditAnywhere)
	bool bMovementTimeDiscrepancyDetection = true;
	// Seconds of move time a client may claim beyond the server's own time before its moves are cut.
	UPROPERTY(EditAnywhere)
	float MovementTimeDiscrepancyMaxTimeMargin = 0.25f;
	float MinTimeBetweenTimeStampResets = 240.0f;

	// Replaying moves after a correction.
	bool bClientUpdating = false;
	// A proxy's mesh has caught up with its capsule.
	bool bNetworkSmoothingComplete = true;

protected:
	// Acceleration and analog modifier from a move's (wire-rounded) acceleration, as the server derives them.
	void ApplyNetworkAcceleration(const FVector& NewAccel);
	// The mesh of the owner offset by the smoothing (relative to its own unsmoothed place).
	void ApplyMeshTranslationOffset();
	// The server's base for a correction, as the client can name it.
	void FillAdjustmentBase(FCharacterMoveResponseData& Adjustment) const;
	// Performs one move that arrived without packing, as the packed form's record of that type would be.
	void PerformUnpackedMove(ENetworkMoveType MoveType, float TimeStamp, const FVector& InAccel, const FVector& ClientLoc, uint8 CompressedMoveFlags,
		const FRotator& ControlRotation, UPrimitiveComponent* ClientMovementBase, FName ClientBaseBoneName, uint8 ClientMovementMode);

	mutable std::unique_ptr<FNetworkPredictionData_Client_Character> ClientPredictionData;
	mutable std::unique_ptr<FNetworkPredictionData_Server_Character> ServerPredictionData;

private:
	FCharacterNetworkMoveDataContainer DefaultNetworkMoveDataContainer;
	FCharacterMoveResponseDataContainer DefaultMoveResponseDataContainer;
	FCharacterNetworkMoveDataContainer* NetworkMoveDataContainerPtr = nullptr;
	FCharacterMoveResponseDataContainer* MoveResponseDataContainerPtr = nullptr;
	FCharacterNetworkMoveData* CurrentNetworkMoveData = nullptr;
	// ======== End of network prediction ========

protected:
	virtual void OnMovementModeChanged(EMovementMode PreviousMovementMode, uint8 PreviousCustomMode);

	// ---- Velocity ----
	virtual void CalcVelocity(float DeltaTime, float Friction, bool bFluid, float BrakingDeceleration);
	virtual void ApplyVelocityBraking(float DeltaTime, float Friction, float BrakingDeceleration);
	virtual FVector NewFallVelocity(const FVector& InitialVelocity, const FVector& Gravity, float DeltaTime) const;
	virtual FVector GetFallingLateralAcceleration(float DeltaTime) const;
	virtual FVector GetAirControl(float DeltaTime, float TickAirControl, const FVector& FallAcceleration) const;
	bool IsExceedingMaxSpeed(float MaxSpeed) const;
	void MaintainHorizontalGroundVelocity();
	virtual float GetSimulationTimeStep(float RemainingTime, int32 Iterations) const;
	FVector ScaleInputAcceleration(const FVector& InputAcceleration) const;
	FVector ConstrainInputAcceleration(const FVector& InputAcceleration) const;
	float ComputeAnalogInputModifier() const;

	// ---- Walking ----
	virtual void MoveAlongFloor(const FVector& InVelocity, float DeltaSeconds, FStepDownResult* OutStepDownResult = nullptr);
	FVector ComputeGroundMovementDelta(const FVector& Delta, const FHitResult& RampHit, bool bHitFromLineTrace) const;
	// Keeps the capsule hovering a small distance above the floor it stands on.
	virtual void AdjustFloorHeight();
	// Leaves the floor when the character may (or must) walk off it; true when it now falls.
	virtual bool CheckFall(const FFindFloorResult& OldFloor, const FHitResult& Hit, const FVector& Delta, const FVector& OldLocation,
		float RemainingTime, float TimeTick, int32 Iterations, bool bMustJump);
	virtual void StartFalling(int32 Iterations, float RemainingTime, float TimeTick, const FVector& Delta, const FVector& SubLoc);
	// A subclass's reaction to walking off a ledge, just before the fall starts.
	virtual void HandleWalkingOffLedge(const FVector& PreviousFloorImpactNormal, const FVector& PreviousFloorContactNormal,
		const FVector& PreviousLocation, float TimeDelta) {}
	virtual bool CheckLedgeDirection(const FVector& OldLocation, const FVector& SideStep, const FVector& GravDir) const;
	virtual FVector GetLedgeMove(const FVector& OldLocation, const FVector& Delta, const FVector& GravDir) const;

	// ---- Landing ----
	virtual void ProcessLanded(const FHitResult& Hit, float RemainingTime, int32 Iterations);
	virtual void SetPostLandedPhysics(const FHitResult& Hit);

	// ---- Rotation ----
	virtual void PhysicsRotation(float DeltaTime);
	virtual FRotator GetDeltaRotation(float DeltaTime) const;
	virtual FRotator ComputeOrientToMovementRotation(const FRotator& CurrentRotation, float DeltaTime, FRotator& DeltaRotation) const;

	// ---- Crouch helpers ----
	// True when the capsule fits at Location with the given half height (the character's own bodies ignored).
	bool IsCapsuleFreeAt(const FVector& Location, float HalfHeight) const;
	// Where a capsule growing by HeightGain (at each end) from PawnLocation stands when its lower end would reach
	// into the ground: on the ground, found by sweeping the current capsule down.
	FVector FindStandingLocationBelow(const FVector& PawnLocation, float CurrentHalfHeight, float HeightGain, float StandingHalfHeight) const;
	// Parameters of the character's own queries: its own bodies are never in its way.
	FCollisionQueryParams MakeSweepParams(FName TraceTag) const;
	ECollisionChannel GetCapsuleChannel() const;
	FCollisionResponseParams GetCapsuleResponseParams() const;

	UPROPERTY(Transient)
	TObjectPtr<ACharacter> CharacterOwner;

	// Where the base was at the last update, to carry the character by the base's own motion.
	FVector OldBaseLocation = FVector::ZeroVector;
	FQuat OldBaseQuat = FQuat::Identity;
	// How fast the base moved over the last update (for bases that are placed rather than given a velocity).
	FVector MeasuredBaseVelocity = FVector::ZeroVector;

	bool HasValidData() const;

private:
	bool ShouldRunMovementLocally() const;
	// Puts the character back where a walking sub-step began (a ledge it may not walk off).
	void RevertMove(const FVector& OldLocation, UPrimitiveComponent* OldBase, const FFindFloorResult& OldFloor);
	// Moves the rest of a blocked move along a surface, used by flying and swimming.
	void MoveAndSlide(const FVector& Adjusted, float DeltaTime, FVector OldLocation);
	// The standing half height of this character class (its class default capsule).
	float GetStandingHalfHeight() const;

	UPROPERTY(EditAnywhere)
	float WalkableFloorZ = 0.71f;
	UPROPERTY(EditAnywhere)
	float WalkableFloorAngle = 44.765083f;
	// The world bodies the character fits in are tested with this much less than its capsule, so resting on a floor
	// is not counted as being stuck in it.
	static constexpr float EncroachmentShrink = 0.1f;
	UPROPERTY(EditAnywhere)
	float CrouchedHalfHeight = 40.0f;
	bool bJumpAllowed = true;
};
