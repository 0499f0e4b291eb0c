#pragma once

#include "UMG/Blueprint/UserWidget.h"

#include "ShooterUI.generated.h"

// The shooter sample's score board; designers draw it from its event.
UCLASS(Abstract)
class UShooterUI : public UUserWidget
{
	GENERATED_BODY()

public:
	UShooterUI() = default;

	UFUNCTION(BlueprintImplementableEvent)
	void BP_UpdateScore(uint8 TeamByte, int32 Score);
};
