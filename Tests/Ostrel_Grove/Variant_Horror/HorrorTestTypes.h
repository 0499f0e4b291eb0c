#pragma once

#include "Core/Array.h"

#include <vector>
#include "Ostrel_Grove/Variant_Horror/HorrorCharacter.h"
#include "Ostrel_Grove/Variant_Horror/HorrorPlayerController.h"
#include "Ostrel_Grove/Variant_Horror/HorrorUI.h"

#include "HorrorTestTypes.generated.h"

UCLASS()
class ATestHorrorCharacter : public AHorrorCharacter
{
	GENERATED_BODY()
};

UCLASS()
class ATestHorrorPlayerController : public AHorrorPlayerController
{
	GENERATED_BODY()
};

// The sprint meter widget as a designer would make it, writing down what its two events receive.
UCLASS()
class UTestHorrorUI : public UHorrorUI
{
	GENERATED_BODY()

public:
	UFUNCTION()
	void BP_SprintMeterUpdated(float Percent) { MeterPercents.Add(Percent); }
	UFUNCTION()
	void BP_SprintStateChanged(bool bSprinting) { SprintStates.push_back(bSprinting); }

	TArray<float> MeterPercents;
	std::vector<bool> SprintStates;
};
