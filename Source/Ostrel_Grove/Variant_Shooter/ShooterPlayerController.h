#pragma once

#include "Core/Array.h"
#include "CoreUObject/ObjectPtr.h"
#include "CoreUObject/SubclassOf.h"
#include "Engine/GameFramework/PlayerController.h"

#include "ShooterPlayerController.generated.h"

class AShooterCharacter;
class UInputMappingContext;
class UShooterBulletCounterUI;
class UUserWidget;

// The shooter sample's player controller: the sample's mapping contexts and touch controls, the heads-up display of
// its character's ammunition and health, and a new character at a random player start whenever the old one goes.
UCLASS(Abstract, Config = Game)
class AShooterPlayerController : public APlayerController
{
	GENERATED_BODY()

public:
	explicit AShooterPlayerController(const FObjectInitializer& ObjectInitializer = FObjectInitializer::Get());

	UFUNCTION()
	void OnBulletCountUpdated(int32 MagazineSize, int32 Bullets);
	UFUNCTION()
	void OnPawnDamaged(float LifePercent);
	UFUNCTION()
	void OnPawnDestroyed(AActor* DestroyedActor);

	bool UsesTouchControls() const;

	UPROPERTY(EditAnywhere, Category = "Input")
	TArray<TObjectPtr<UInputMappingContext>> DefaultMappingContexts;
	UPROPERTY(EditAnywhere, Category = "Input")
	TArray<TObjectPtr<UInputMappingContext>> MobileExcludedMappingContexts;
	UPROPERTY(EditAnywhere, Category = "Input")
	TSubclassOf<UUserWidget> MobileControlsWidgetClass;
	UPROPERTY(Transient)
	TObjectPtr<UUserWidget> MobileControlsWidget;
	UPROPERTY(EditAnywhere, Config, Category = "Input")
	bool bForceTouchControls = false;
	// The character made after the possessed one is gone.
	UPROPERTY(EditAnywhere, Category = "Respawn")
	TSubclassOf<AShooterCharacter> CharacterClass;
	UPROPERTY(EditAnywhere, Category = "UI")
	TSubclassOf<UShooterBulletCounterUI> BulletCounterUIClass;
	UPROPERTY(EditAnywhere, Category = "Player")
	FName PlayerPawnTag;
	UPROPERTY(Transient)
	TObjectPtr<UShooterBulletCounterUI> BulletCounterUI;

	void SetupInputComponent() override;

protected:
	void BeginPlay() override;
	void OnPossess(APawn* InPawn) override;
};
