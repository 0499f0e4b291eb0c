#pragma once

#include "UMG/Blueprint/UserWidget.h"

#include "ShooterBulletCounterUI.generated.h"

// The shooter sample's heads-up display of ammunition and health; designers draw it from its events.
UCLASS(Abstract)
class UShooterBulletCounterUI : public UUserWidget
{
	GENERATED_BODY()

public:
	UShooterBulletCounterUI() = default;

	UFUNCTION(BlueprintImplementableEvent)
	void BP_UpdateBulletCounter(int32 MagazineSize, int32 BulletCount);
	UFUNCTION(BlueprintImplementableEvent)
	void BP_Damaged(float LifePercent);
};
