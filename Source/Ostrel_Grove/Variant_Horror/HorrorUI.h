#pragma once

#include "UMG/Blueprint/UserWidget.h"

#include "HorrorUI.generated.h"

class AHorrorCharacter;

// The horror sample's sprint meter. Its look is a designer asset: the two events below draw it.
UCLASS(Abstract)
class UHorrorUI : public UUserWidget
{
	GENERATED_BODY()

public:
	UHorrorUI() = default;

	// Follows the character's meter and sprint state (bound once however often it is called).
	void BindToCharacter(AHorrorCharacter* Character);

	UFUNCTION()
	void OnSprintMeterUpdated(float Percent);
	UFUNCTION()
	void OnSprintStateChanged(bool bSprinting);

	UFUNCTION(BlueprintImplementableEvent)
	void BP_SprintMeterUpdated(float Percent);
	UFUNCTION(BlueprintImplementableEvent)
	void BP_SprintStateChanged(bool bSprinting);
};
