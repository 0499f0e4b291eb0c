/*
 * Holds the classes and mapping contexts set in the editor beside the widgets created from them at
 * run time. The engine's overridden hooks fill the runtime part: BeginPlay the touch widget,
 * OnPossess the sprint meter.
 */
#pragma once

#include "Core/Array.h"
#include "CoreUObject/ObjectPtr.h"
#include "CoreUObject/SubclassOf.h"
#include "Engine/GameFramework/PlayerController.h"

#include "HorrorPlayerController.generated.h"

class UHorrorUI;
class UInputMappingContext;
class UUserWidget;

// The horror sample's player controller: the sample's mapping contexts and touch controls, and the sprint meter of
// the horror character it possesses.
UCLASS(Abstract, Config = Game)
class AHorrorPlayerController : public APlayerController
{
	GENERATED_BODY()

public:
	explicit AHorrorPlayerController(const FObjectInitializer& ObjectInitializer = FObjectInitializer::Get());

	UPROPERTY(EditAnywhere, Category = "UI")
	TSubclassOf<UHorrorUI> HorrorUIClass;
	// Null until a local controller possesses its first horror character. The UPROPERTY reference
	// keeps the widget from being garbage collected.
	UPROPERTY(Transient)
	TObjectPtr<UHorrorUI> HorrorUI;

	UPROPERTY(EditAnywhere, Category = "Input")
	TArray<TObjectPtr<UInputMappingContext>> DefaultMappingContexts;
	UPROPERTY(EditAnywhere, Category = "Input")
	TArray<TObjectPtr<UInputMappingContext>> MobileExcludedMappingContexts;
	UPROPERTY(EditAnywhere, Category = "Input")
	TSubclassOf<UUserWidget> MobileControlsWidgetClass;
	// Stays null when SpawnMobileControls returns no widget.
	UPROPERTY(Transient)
	TObjectPtr<UUserWidget> MobileControlsWidget;
	// Config lets the project's Game ini supply this value as well as the editor.
	UPROPERTY(EditAnywhere, Config, Category = "Input")
	bool bForceTouchControls = false;

	bool UsesTouchControls() const;

	void SetupInputComponent() override;

protected:
	void BeginPlay() override;
	void OnPossess(APawn* InPawn) override;
};
