// Starting a server blackout of a drawn length, and the full-screen glitch of a noclip trip between levels.

#include "Ostrel_Grove/Generation/OstrelLevelGenerator.h"

#include "Core/Logging.h"
#include "Engine/Assets/MaterialInstanceDynamic.h"
#include "Engine/Components/PostProcessComponent.h"

#include <cstdlib>

void AOstrelLevelGenerator::StartBlackout()
{
	if (bBlackoutActive)
	{
		return;
	}
	const float U = static_cast<float>(std::rand() & 0x7fff) / 32767.0f;
	const UOstrelLevelTheme* Theme = CurrentTheme;
	const float Duration =
		Theme ? Theme->BlackoutMinDuration + U * (Theme->BlackoutMaxDuration - Theme->BlackoutMinDuration) : 3.0f + 5.0f * U;
	BlackoutDuration = Duration;
	bBlackoutActive = true;
	BlackoutElapsed = 0.0f;
	MulticastStartBlackout(Duration);
	UE_LOG(LogTemp, Log, TEXT("Blackout started. Duration: %.1f seconds"), Duration);
}

void AOstrelLevelGenerator::StartNoclipGlitch()
{
	if (!NoclipPostProcess)
	{
		NoclipPostProcess = NewObject<UPostProcessComponent>(this, FName(TEXT("NoclipPostProcess")));
		if (NoclipPostProcess)
		{
			NoclipPostProcess->SetMobility(EComponentMobility::Movable);
			NoclipPostProcess->bUnbound = true;
			NoclipPostProcess->Priority = 100.0f;
			NoclipPostProcess->SetupAttachment(GetRootComponent());
			NoclipPostProcess->RegisterComponent();
		}
	}
	if (!VHSGlitchMaterial || !NoclipPostProcess)
	{
		return;
	}
	if (!VHSGlitchMID)
	{
		VHSGlitchMID = UMaterialInstanceDynamic::Create(VHSGlitchMaterial, this);
		if (!VHSGlitchMID)
		{
			return;
		}
	}
	GlitchIntensity = 1.0f;
	VHSGlitchMID->SetScalarParameterValue(FName(TEXT("GlitchIntensity")), 1.0f);
	// A glitch that faded out left its volume disabled.
	NoclipPostProcess->bEnabled = true;
	NoclipPostProcess->Settings.WeightedBlendables.Array.Empty();
	NoclipPostProcess->Settings.WeightedBlendables.Array.Add(FWeightedBlendable(1.0f, VHSGlitchMID));
}
