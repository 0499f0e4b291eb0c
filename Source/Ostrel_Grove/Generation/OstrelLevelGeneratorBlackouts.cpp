// Server blackouts of a drawn length, started at once or when the generator-wide countdown runs out, and the
// full-screen glitch of a noclip trip between levels, which fades out by itself.

#include "Ostrel_Grove/Generation/OstrelLevelGenerator.h"

#include "Core/Logging.h"
#include "Engine/Assets/MaterialInstanceDynamic.h"
#include "Engine/Components/PostProcessComponent.h"
#include "Engine/World/TimerManager.h"
#include "Engine/World/World.h"

#include <cstdlib>

namespace
{
constexpr float GlitchFadeStep = 1.0f / 60.0f;

// A uniform fraction from the C library's generator, as every blackout draw takes it.
float RandFraction()
{
	return static_cast<float>(std::rand() & 0x7fff) / 32767.0f;
}
} // namespace

void AOstrelLevelGenerator::StartBlackout()
{
	if (bBlackoutActive)
	{
		return;
	}
	const float U = RandFraction();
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
	StartGlitchFade();
}

void AOstrelLevelGenerator::ResetBlackoutSchedule(const UOstrelLevelTheme& Theme)
{
	// A blackout cut short by the new theme still ends on every machine.
	if (bBlackoutActive && HasAuthority())
	{
		MulticastEndBlackout();
	}
	bBlackoutActive = false;
	BlackoutDuration = 0.0f;
	BlackoutElapsed = 0.0f;
	if (Theme.bBlackoutsEnabled)
	{
		NextBlackoutDelay = Theme.BlackoutMinInterval + RandFraction() * (Theme.BlackoutMaxInterval - Theme.BlackoutMinInterval);
	}
}

void AOstrelLevelGenerator::UpdateBlackoutSchedule(float DeltaSeconds)
{
	// The generator-wide countdown serves a server without layer records; layers keep their own.
	const UOstrelLevelTheme* Theme = CurrentTheme;
	if (!HasAuthority() || !LevelLayers.IsEmpty() || !Theme || !ThemeCache.Behaviour.bThemeBlackoutsEnabled)
	{
		return;
	}
	if (bBlackoutActive)
	{
		BlackoutElapsed += DeltaSeconds;
		if (BlackoutElapsed >= BlackoutDuration)
		{
			bBlackoutActive = false;
			BlackoutElapsed = 0.0f;
			NextBlackoutDelay = Theme->BlackoutMinInterval + RandFraction() * (Theme->BlackoutMaxInterval - Theme->BlackoutMinInterval);
			MulticastEndBlackout();
			UE_LOG(LogTemp, Log, TEXT("Blackout ended. Next blackout in: %.1f seconds"), NextBlackoutDelay);
		}
		return;
	}
	NextBlackoutDelay -= DeltaSeconds;
	if (NextBlackoutDelay <= 0.0f)
	{
		StartBlackout();
	}
}

void AOstrelLevelGenerator::StartGlitchFade()
{
	UWorld* World = GetWorld();
	if (!World)
	{
		return;
	}
	FTimerManager& Timers = World->GetTimerManager();
	Timers.ClearTimer(GlitchFadeTimer);
	TargetGlitchIntensity = 0.0f;
	Timers.SetTimer(
		GlitchFadeTimer,
		[Self = TWeakObjectPtr<AOstrelLevelGenerator>(this)]()
		{
			if (Self.IsValid())
			{
				Self->UpdateGlitchFade();
			}
		},
		GlitchFadeStep, true);
}

void AOstrelLevelGenerator::UpdateGlitchFade()
{
	UWorld* World = GetWorld();
	if (!VHSGlitchMID)
	{
		if (World)
		{
			World->GetTimerManager().ClearTimer(GlitchFadeTimer);
		}
		return;
	}
	const float Step = GlitchFadeStep / FMath::Max(GlitchFadeDuration, 0.01f);
	const float Remaining = TargetGlitchIntensity - GlitchIntensity;
	GlitchIntensity += FMath::Clamp(Remaining, -Step, Step);
	// Within a thousandth the fade is done; it lands on its target exactly, so a faded glitch is really off.
	const bool bDone = FMath::Abs(TargetGlitchIntensity - GlitchIntensity) <= 0.001f;
	if (bDone)
	{
		GlitchIntensity = TargetGlitchIntensity;
	}
	VHSGlitchMID->SetScalarParameterValue(FName(TEXT("GlitchIntensity")), GlitchIntensity);
	if (!bDone)
	{
		return;
	}
	if (World)
	{
		World->GetTimerManager().ClearTimer(GlitchFadeTimer);
	}
	if (GlitchIntensity <= 0.0f && NoclipPostProcess)
	{
		NoclipPostProcess->Settings.WeightedBlendables.Array.Empty();
		NoclipPostProcess->bEnabled = false;
	}
}

bool AOstrelLevelGenerator::IsGlitchFading() const
{
	const UWorld* World = GetWorld();
	return World && World->GetTimerManager().IsTimerActive(GlitchFadeTimer);
}
