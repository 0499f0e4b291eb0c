#pragma once

#include "Core/Array.h"
#include "CoreUObject/ObjectPtr.h"
#include "CoreUObject/SubclassOf.h"
#include "Engine/GameFramework/PlayerController.h"

#include "Ostrel_GrovePlayerController.generated.h"

class UInputMappingContext;
class UUserWidget;

// The first-person sample's player controller: it applies the sample's mapping contexts and, for touch play, shows
// the on-screen controls.
UCLASS(Abstract, Config = Game)
class AOstrel_GrovePlayerController : public APlayerController
{
	GENERATED_BODY()

public:
	explicit AOstrel_GrovePlayerController(const FObjectInitializer& ObjectInitializer = FObjectInitializer::Get());

	UPROPERTY(EditAnywhere, Category = "Input")
	TArray<TObjectPtr<UInputMappingContext>> DefaultMappingContexts;
	// Applied only without touch controls (their actions have on-screen buttons instead).
	UPROPERTY(EditAnywhere, Category = "Input")
	TArray<TObjectPtr<UInputMappingContext>> MobileExcludedMappingContexts;
	UPROPERTY(EditAnywhere, Category = "Input")
	TSubclassOf<UUserWidget> MobileControlsWidgetClass;
	UPROPERTY(Transient)
	TObjectPtr<UUserWidget> MobileControlsWidget;
	// Shows the touch controls on any device.
	UPROPERTY(EditAnywhere, Config, Category = "Input")
	bool bForceTouchControls = false;

	bool UsesTouchControls() const;

	void SetupInputComponent() override;

protected:
	void BeginPlay() override;
};
