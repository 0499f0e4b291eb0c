#pragma once

#include "CoreUObject/ScriptDelegates.h"
#include "Engine/World/TimerHandle.h"
#include "Ostrel_Grove/Framework/Ostrel_GroveCharacter.h"

#include "HorrorCharacter.generated.h"

class USpotLightComponent;

DECLARE_DYNAMIC_MULTICAST_DELEGATE_OneParam(FUpdateSprintMeterDelegate, float, Percent);
DECLARE_DYNAMIC_MULTICAST_DELEGATE_OneParam(FSprintStateChangedDelegate, bool, bSprinting);

// The horror sample's character: a head lamp, and a sprint that drains a meter. An empty meter leaves the character
// slow until the meter has refilled completely.
UCLASS(Abstract)
class AHorrorCharacter : public AOstrel_GroveCharacter
{
	GENERATED_BODY()

public:
	explicit AHorrorCharacter(const FObjectInitializer& ObjectInitializer = FObjectInitializer::Get());

	USpotLightComponent* GetSpotLight() const { return SpotLight; }

	UFUNCTION(BlueprintCallable)
	virtual void DoStartSprint();
	UFUNCTION(BlueprintCallable)
	virtual void DoEndSprint();

	// One fixed step of the meter: drains while sprinting faster than walking, refills otherwise.
	void UpdateSprintMeter();

	UPROPERTY(EditAnywhere, Category = "Input")
	TObjectPtr<UInputAction> SprintAction;
	// cm/s.
	UPROPERTY(EditAnywhere, Category = "Walk")
	float WalkSpeed = 250.0f;
	// The meter's update period (s).
	UPROPERTY(EditAnywhere, Category = "Sprint")
	float SprintFixedTickTime = 0.03333f;
	// A full meter lasts this long of sprinting (s).
	UPROPERTY(EditAnywhere, Category = "Sprint")
	float SprintTime = 3.0f;
	UPROPERTY(EditAnywhere, Category = "Sprint")
	float SprintSpeed = 600.0f;
	// The speed while an emptied meter refills.
	UPROPERTY(EditAnywhere, Category = "Sprint")
	float RecoveringWalkSpeed = 150.0f;
	UPROPERTY(EditAnywhere, Category = "Sprint")
	float RecoveryTime = 0.0f;

	UPROPERTY(BlueprintAssignable)
	FUpdateSprintMeterDelegate OnSprintMeterUpdated;
	UPROPERTY(BlueprintAssignable)
	FSprintStateChangedDelegate OnSprintStateChanged;

	bool IsSprintHeld() const { return bSprintHeld; }
	bool IsSprintExhausted() const { return bSprintExhausted; }
	float GetSprintMeterSeconds() const { return SprintMeterSeconds; }

	void SetupPlayerInputComponent(UInputComponent* PlayerInputComponent) override;

protected:
	void BeginPlay() override;
	void EndPlay(const EEndPlayReason::Type EndPlayReason) override;

private:
	void SetMaxWalkSpeed(float Speed);

	UPROPERTY(VisibleAnywhere, Category = "Components")
	TObjectPtr<USpotLightComponent> SpotLight;

	bool bSprintHeld = false;
	bool bSprintExhausted = false;
	float SprintMeterSeconds = 0.0f;
	FTimerHandle SprintTimer;
};
