#pragma once

#include "CoreUObject/SubclassOf.h"
#include "Engine/GameFramework/Actor.h"

#include "Pawn.generated.h"

class AController;
class APlayerController;
class APlayerState;
class UPawnMovementComponent;
class UInputComponent;

// An actor a controller can possess: it takes movement input and has a view point and a control rotation.
UCLASS(BlueprintType, Blueprintable)
class APawn : public AActor
{
	GENERATED_BODY()

public:
	explicit APawn(const FObjectInitializer& ObjectInitializer = FObjectInitializer::Get());

	// Which local player possesses the pawn by itself when it is made (disabled: the game mode decides).
	UPROPERTY(EditAnywhere)
	TEnumAsByte<EAutoReceiveInput::Type> AutoPossessPlayer = EAutoReceiveInput::Disabled;
	UPROPERTY(EditAnywhere)
	EAutoPossessAI AutoPossessAI = EAutoPossessAI::PlacedInWorld;
	UPROPERTY(EditAnywhere)
	TSubclassOf<AController> AIControllerClass;
	// On the authority, spawns an AIControllerClass controller that possesses the pawn (nothing while it has one).
	virtual void SpawnDefaultController();

	UPROPERTY(EditAnywhere)
	float BaseEyeHeight = 64.0f;
	UPROPERTY(EditAnywhere)
	bool bUseControllerRotationPitch = false;
	UPROPERTY(EditAnywhere)
	bool bUseControllerRotationYaw = true;
	UPROPERTY(EditAnywhere)
	bool bUseControllerRotationRoll = false;

	// ---- Controller ----
	AController* GetController() const { return Controller; }
	template <typename T>
	T* GetController() const
	{
		return Cast<T>(Controller);
	}
	APlayerState* GetPlayerState() const { return PlayerState; }
	template <typename T>
	T* GetPlayerState() const
	{
		return Cast<T>(PlayerState);
	}
	void SetPlayerState(APlayerState* NewPlayerState);
	// Called by the controller as it possesses and releases the pawn.
	virtual void PossessedBy(AController* NewController);
	virtual void UnPossessed();
	// Runs on the owning machine when the pawn is possessed or restarted: the place to set up its view and input.
	virtual void PawnClientRestart();
	virtual void Restart();
	virtual void NotifyControllerChanged() {}
	bool IsLocallyControlled() const;
	bool IsPlayerControlled() const;
	bool IsBotControlled() const;
	// The controller is detached (it keeps no pawn) before the pawn is destroyed.
	void DetachFromControllerPendingDestroy();
	// The input component the pawn binds its input in: made (of the input settings' class) by PawnClientRestart when
	// a local player controller possesses the pawn, and dropped when the pawn is released.
	virtual void SetupPlayerInputComponent(UInputComponent* PlayerInputComponent) {}
	virtual UInputComponent* CreatePlayerInputComponent();
	virtual void DestroyPlayerInputComponent();

	// ---- Rotation and view ----
	FRotator GetControlRotation() const;
	virtual FRotator GetBaseAimRotation() const;
	virtual FVector GetPawnViewLocation() const;
	virtual FRotator GetViewRotation() const;
	void GetActorEyesViewPoint(FVector& OutLocation, FRotator& OutRotation) const override;
	// Turns the pawn with the controller on the axes bUseControllerRotation* asks for.
	void FaceRotation(FRotator NewControlRotation, float DeltaTime = 0.0f);

	// ---- Movement ----
	virtual UPawnMovementComponent* GetMovementComponent() const;
	// Input accumulates until the movement component consumes it; ignored without force while the controller
	// ignores move input.
	virtual void AddMovementInput(FVector WorldDirection, float ScaleValue = 1.0f, bool bForce = false);
	// Where the input accumulates (the movement component adds through it).
	void Internal_AddMovementInput(FVector WorldAccel, bool bForce = false);
	FVector GetPendingMovementInputVector() const { return ControlInputVector; }
	FVector GetLastMovementInputVector() const { return LastControlInputVector; }
	FVector ConsumeMovementInputVector();
	virtual void AddControllerPitchInput(float Val);
	virtual void AddControllerYawInput(float Val);
	virtual void AddControllerRollInput(float Val);
	FVector GetVelocity() const override;

	void PostInitializeComponents() override;
	void Destroyed() override;
	void GetLifetimeReplicatedProps(TArray<FLifetimeProperty>& OutLifetimeProps) const override;

	UFUNCTION()
	virtual void OnRep_Controller() {}
	UFUNCTION()
	virtual void OnRep_PlayerState() {}

	// The possessing controller (set by possession; on clients by replication and ClientRestart).
	UPROPERTY(ReplicatedUsing = OnRep_Controller)
	TObjectPtr<AController> Controller;

protected:
	void EndPlay(const EEndPlayReason::Type EndPlayReason) override;

	UPROPERTY(ReplicatedUsing = OnRep_PlayerState)
	TObjectPtr<APlayerState> PlayerState;

private:
	friend class AController;

	FVector ControlInputVector = FVector::ZeroVector;
	FVector LastControlInputVector = FVector::ZeroVector;
};
