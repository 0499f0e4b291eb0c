#pragma once

#include "Engine/GameFramework/Actor.h"

#include "Controller.generated.h"

class APawn;
class APlayerState;

// Possesses a pawn and holds the control rotation; a player controller for a human, an AI controller otherwise.
UCLASS(Abstract, NotPlaceable)
class AController : public AActor
{
	GENERATED_BODY()

public:
	explicit AController(const FObjectInitializer& ObjectInitializer = FObjectInitializer::Get());

	// Possessing releases the current pawn first and takes the new pawn from its controller; on the server (or
	// standalone) only, as possession is the authority's decision.
	void Possess(APawn* InPawn);
	void UnPossess();
	APawn* GetPawn() const { return Pawn; }
	template <typename T>
	T* GetPawn() const
	{
		return Cast<T>(Pawn);
	}
	// Sets the pawn reference without possession logic (replication and restart bookkeeping).
	virtual void SetPawn(APawn* InPawn);
	// The pawn is about to be destroyed.
	virtual void PawnPendingDestroy(APawn* InPawn);

	virtual FRotator GetControlRotation() const { return ControlRotation; }
	virtual void SetControlRotation(const FRotator& NewRotation);
	// Places the controller (and its control rotation) at a start spot before its pawn exists.
	virtual void SetInitialLocationAndRotation(const FVector& NewLocation, const FRotator& NewRotation);
	virtual void GetPlayerViewPoint(FVector& OutLocation, FRotator& OutRotation) const;

	// The controller's player state; replicated to its owner.
	UPROPERTY(ReplicatedUsing = OnRep_PlayerState)
	TObjectPtr<APlayerState> PlayerState;
	APlayerState* GetPlayerState() const { return PlayerState; }
	template <typename T>
	T* GetPlayerState() const
	{
		return Cast<T>(PlayerState);
	}
	// Spawns the player state of the game mode's class (servers; clients get theirs by replication).
	virtual void InitPlayerState();
	virtual void CleanupPlayerState();

	virtual bool IsLocalController() const;
	bool IsLocalPlayerController() const;
	bool IsPlayerController() const;

	// The spot the game mode chose for this controller's pawn.
	UPROPERTY(Transient)
	TWeakObjectPtr<AActor> StartSpot;

	void PostInitializeComponents() override;
	void Destroyed() override;
	void GetLifetimeReplicatedProps(TArray<FLifetimeProperty>& OutLifetimeProps) const override;

	UFUNCTION()
	virtual void OnRep_Pawn();
	UFUNCTION()
	virtual void OnRep_PlayerState() {}

protected:
	virtual void OnPossess(APawn* InPawn);
	virtual void OnUnPossess();

	// Whether this controller gets a player state (players and, when asked, AI).
	bool bWantsPlayerState = false;

	UPROPERTY(ReplicatedUsing = OnRep_Pawn)
	TObjectPtr<APawn> Pawn;
	UPROPERTY()
	FRotator ControlRotation = FRotator::ZeroRotator;
};
