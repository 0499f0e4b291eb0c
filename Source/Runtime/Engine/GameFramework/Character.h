#pragma once

#include "CoreUObject/WeakObjectPtr.h"
#include "Engine/Movement/CharacterNetworkSerializationPackedBits.h"
#include "Engine/GameFramework/Pawn.h"
#include "Engine/Components/PrimitiveComponent.h"
#include "PhysicsCore/HitResult.h"

#include "Character.generated.h"

class UCapsuleComponent;
class UCharacterMovementComponent;
class USkeletalMeshComponent;
enum EMovementMode : uint8;

// The component a character stands on and where the character was relative to it.
struct FBasedMovementInfo
{
	TWeakObjectPtr<UPrimitiveComponent> MovementBase;
	FName BoneName;
	FVector Location = FVector::ZeroVector;
	FRotator Rotation = FRotator::ZeroRotator;
};

// A walking pawn: a capsule as its root (radius 34, half height 96 by default), a body mesh attached to it and a
// character movement component. Subclasses pick another movement (or mesh) class through the object initializer:
// `Super(ObjectInitializer.SetDefaultSubobjectClass<UMyMovement>(ACharacter::CharacterMovementComponentName))`.
UCLASS(BlueprintType, Blueprintable)
class ACharacter : public APawn
{
	GENERATED_BODY()

public:
	explicit ACharacter(const FObjectInitializer& ObjectInitializer = FObjectInitializer::Get());

	static const FName CapsuleComponentName;
	static const FName MeshComponentName;
	static const FName CharacterMovementComponentName;

	UCapsuleComponent* GetCapsuleComponent() const { return CapsuleComponent; }
	USkeletalMeshComponent* GetMesh() const { return Mesh; }
	UCharacterMovementComponent* GetCharacterMovement() const { return CharacterMovement; }
	UPawnMovementComponent* GetMovementComponent() const override;

	UPROPERTY(EditAnywhere)
	int32 JumpMaxCount = 1;
	UPROPERTY(EditAnywhere)
	float JumpMaxHoldTime = 0.0f;
	UPROPERTY(Transient)
	bool bPressedJump = false;
	UPROPERTY(Transient)
	int32 JumpCurrentCount = 0;
	UPROPERTY(Transient)
	float JumpKeyHoldTime = 0.0f;

	// The jump input was held in the last update (for jump hold time and repeated jumps).
	UPROPERTY(Transient)
	bool bWasJumping = false;
	UPROPERTY(Transient)
	float JumpForceTimeRemaining = 0.0f;

	UPROPERTY(Transient, ReplicatedUsing = OnRep_IsCrouched)
	bool bIsCrouched = false;
	// A proxy takes the server's stance: its capsule (and mesh) follow without collision checks.
	UFUNCTION()
	virtual void OnRep_IsCrouched();
	// Eye height while crouched (BaseEyeHeight standing).
	UPROPERTY(EditAnywhere)
	float CrouchedEyeHeight = 32.0f;

	// A jump is requested; the movement component performs it.
	UFUNCTION(BlueprintCallable)
	virtual void Jump();
	UFUNCTION(BlueprintCallable)
	virtual void StopJumping();
	virtual bool CanJump() const;
	// The jump the input asks for this update, performed by the movement before its physics.
	virtual void CheckJumpInput(float DeltaTime);
	virtual void ClearJumpInput(float DeltaTime);
	virtual void ResetJumpState();
	// A held jump keeps pushing up for up to JumpMaxHoldTime.
	virtual bool IsJumpProvidingForce() const;
	virtual void OnJumped() {}
	// Crouch and UnCrouch set the movement component's wish (bWantsToCrouch); the movement performs it.
	virtual void Crouch(bool bClientSimulation = false);
	virtual void UnCrouch(bool bClientSimulation = false);
	virtual bool CanCrouch() const;
	// The capsule changed to (or from) the crouched height: HalfHeightAdjust is how much shorter the crouched capsule
	// is; the mesh and eye move with the capsule's centre so the body stays on the floor.
	virtual void OnStartCrouch(float HalfHeightAdjust, float ScaledHalfHeightAdjust);
	virtual void OnEndCrouch(float HalfHeightAdjust, float ScaledHalfHeightAdjust);

	// The character came down on a walkable floor after falling.
	virtual void Landed(const FHitResult& Hit);
	virtual void OnLanded(const FHitResult& Hit) {}
	virtual void OnMovementModeChanged(EMovementMode PrevMovementMode, uint8 PreviousCustomMode = 0);
	bool TeleportTo(const FVector& DestLocation, const FRotator& DestRotation, bool bIsATest = false, bool bNoCheck = false) override;

	// ---- Movement base ----
	void SetBase(UPrimitiveComponent* NewBase, FName BoneName = NAME_None, bool bNotifyActor = true);
	UPrimitiveComponent* GetMovementBase() const { return BasedMovement.MovementBase.Get(); }
	const FBasedMovementInfo& GetBasedMovement() const { return BasedMovement; }
	virtual void BaseChange() {}
	// Where the character stands relative to its base, kept by the movement after every update.
	void SaveRelativeBasedMovement(const FVector& NewRelativeLocation, const FRotator& NewRotation);

	void GetLifetimeReplicatedProps(TArray<FLifetimeProperty>& OutLifetimeProps) const override;

	// ======== Network prediction (defined in CharacterNetworking.cpp) ========
	// The owning client's moves, packed by its movement component.
	UFUNCTION(Server, Unreliable)
	void ServerMovePacked(const FCharacterServerMovePackedBits& PackedBits);
	// The server's acknowledgement or correction of the owning client's moves.
	UFUNCTION(Client, Unreliable)
	void ClientMoveResponsePacked(const FCharacterMoveResponsePackedBits& PackedBits);
	// The moves without packing (console variable "p.NetUsePackedMovementRPCs" off): one move, a held-back move with
	// the new one, and an old important move sent again. With a movement base the locations are relative to it.
	UFUNCTION(Server, Unreliable)
	void ServerMove(float TimeStamp, FVector InAccel, FVector ClientLoc, uint8 CompressedMoveFlags, FRotator ControlRotation,
		UPrimitiveComponent* ClientMovementBase, FName ClientBaseBoneName, uint8 ClientMovementMode);
	UFUNCTION(Server, Unreliable)
	void ServerMoveDual(float TimeStamp0, FVector InAccel0, FVector ClientLoc0, uint8 PendingFlags, float TimeStamp, FVector InAccel, FVector ClientLoc,
		uint8 NewFlags, FRotator ControlRotation, UPrimitiveComponent* ClientMovementBase, FName ClientBaseBoneName, uint8 ClientMovementMode);
	UFUNCTION(Server, Unreliable)
	void ServerMoveOld(float OldTimeStamp, FVector OldAccel, uint8 OldMoveFlags);
	// The owning client moves by its own prediction and the server's corrections, so replicated movement only
	// reaches simulated proxies, which smooth toward it.
	void PostNetReceiveLocationAndRotation(const FVector& NewLocation, const FRotator& NewRotation, const FVector& NewVelocity) override;
	// Smooths a simulated proxy's mesh each frame.
	void Tick(float DeltaSeconds) override;
	// ======== End of network prediction ========


protected:
	// The mesh's height on the capsule as the class builds it, and setting it (crouching moves it).
	double GetDefaultMeshHeight() const;
	void ApplyMeshHeight(double MeshZ);

	FBasedMovementInfo BasedMovement;
	// The mesh's relative location as built, restored when the character stands up.
	FVector BaseTranslationOffset = FVector::ZeroVector;

private:
	UPROPERTY(VisibleAnywhere)
	TObjectPtr<UCapsuleComponent> CapsuleComponent;
	UPROPERTY(VisibleAnywhere)
	TObjectPtr<USkeletalMeshComponent> Mesh;
	UPROPERTY(VisibleAnywhere)
	TObjectPtr<UCharacterMovementComponent> CharacterMovement;
};
