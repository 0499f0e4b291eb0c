#pragma once

#include "Engine/Components/PostProcessSettings.h"
#include "Engine/Components/SceneComponent.h"

#include "PostProcessComponent.generated.h"

// Post-process settings placed in the world. Unbound, they apply everywhere; bound, within the owner's shape and
// BlendRadius around it. Higher Priority is applied later, over lower ones.
UCLASS(BlueprintType)
class UPostProcessComponent : public USceneComponent
{
	GENERATED_BODY()

public:
	explicit UPostProcessComponent(const FObjectInitializer& ObjectInitializer = FObjectInitializer::Get());

	UPROPERTY(EditAnywhere, BlueprintReadWrite)
	FPostProcessSettings Settings;
	UPROPERTY(EditAnywhere, BlueprintReadWrite)
	float Priority = 0.0f;
	// Distance (cm) over which a bound volume fades in.
	UPROPERTY(EditAnywhere, BlueprintReadWrite)
	float BlendRadius = 100.0f;
	UPROPERTY(EditAnywhere, BlueprintReadWrite)
	float BlendWeight = 1.0f;
	UPROPERTY(EditAnywhere, BlueprintReadWrite)
	bool bEnabled = true;
	UPROPERTY(EditAnywhere, BlueprintReadWrite)
	bool bUnbound = true;

	void AddOrUpdateBlendable(UObject* InBlendableObject, float InWeight = 1.0f) { Settings.AddBlendable(InBlendableObject, InWeight); }
	void SetPriority(float NewPriority) { Priority = NewPriority; }
	void SetBlendWeight(float NewWeight) { BlendWeight = NewWeight; }
	void SetUnbound(bool bNewUnbound) { bUnbound = bNewUnbound; }
	void SetEnabled(bool bNewEnabled) { bEnabled = bNewEnabled; }

	// Whether it contributes at all: enabled, with a positive weight, and unbound (bound volumes need the owner's
	// shape, which the renderer tests).
	bool AppliesEverywhere() const { return bEnabled && BlendWeight > 0.0f && bUnbound; }
};
