// What the local player of each machine hears and sees of an entity: the ambient loop's loudness by distance, a
// Partygoer's loop fading with its hunt, and the distortion of gazing at a Smiler.

#include "Ostrel_Grove/Stalkers/OstrelStalker.h"

#include "Core/Logging.h"
#include "Engine/Components/AudioComponent.h"
#include "Engine/Components/CameraComponent.h"
#include "Engine/GameFramework/PlayerController.h"
#include "Engine/World/ActorIterator.h"
#include "Engine/World/World.h"
#include "Ostrel_Grove/Audio/OstrelAudioSubsystem.h"

namespace
{
// Offsets above the actor location that the local gaze test probes in order, from low to high. One
// visible point is enough, so an entity partly hidden by cover can still be gazed at.
constexpr double GazeHeights[] = {20.0, 90.0, 160.0};

// Walks the world's controllers, since a listen server also holds those of remote clients, and
// returns the first local one. Null means there is no world or no local player, as on a dedicated
// server; callers then skip their effects.
APlayerController* FindLocalController(const UWorld* World)
{
	if (!World)
	{
		return nullptr;
	}
	for (FConstPlayerControllerIterator It = World->GetPlayerControllerIterator(); It; ++It)
	{
		if (APlayerController* Controller = It->Get(); Controller && Controller->IsLocalController())
		{
			return Controller;
		}
	}
	return nullptr;
}
} // namespace

// Runs DoesViewWatch against each probe height from the local camera and stops at the first
// success. The controller's pawn is passed as the viewer so that its own body cannot block the
// trace.
bool AOstrelStalker::IsLocalViewGazing(const APlayerController& Controller) const
{
	FVector View;
	FRotator Rotation;
	Controller.GetPlayerViewPoint(View, Rotation);
	for (const double Height : GazeHeights)
	{
		if (DoesViewWatch(View, Rotation, GetActorLocation() + FVector(0.0, 0.0, Height), WeepingAngelDotThreshold, Controller.GetPawn()))
		{
			return true;
		}
	}
	return false;
}

// Sets the ambient loudness for every entity type, then lets only a Smiler with
// bWeepingAngelBehavior go on to gaze time, screen, shake and sound. GazeTime is the state that
// links these steps, so it is updated before all of them.
void AOstrelStalker::TickGazeEffects(float DeltaSeconds)
{
	APlayerController* Controller = FindLocalController(GetWorld());
	const APawn* LocalPawn = Controller ? Controller->GetPawn() : nullptr;
	// Without a local pawn nothing is updated, so GazeTime keeps its value until there is a pawn
	// again.
	if (!LocalPawn)
	{
		return;
	}
	const double Distance = FVector::Dist(LocalPawn->GetActorLocation(), GetActorLocation());
	if (StalkerAudioComponent && StalkerAudioComponent->IsPlaying())
	{
		// Nearness runs from 1 at ProximityMinDistance to 0 at ProximityMaxDistance. With bounds
		// of 200 and 1200, a distance of 700 gives 0.5 and a volume factor of 1.05 * 0.5 + 0.15 =
		// 0.675. The factor stays between 0.15 and 1.2, so distance alone never silences the loop.
		double Nearness = 0.0;
		if (Distance <= ProximityMinDistance)
		{
			Nearness = 1.0;
		}
		else if (Distance < ProximityMaxDistance)
		{
			// Reached only when the distance lies strictly between the two bounds, so the divisor
			// is above zero.
			Nearness = 1.0 - (Distance - ProximityMinDistance) / (ProximityMaxDistance - ProximityMinDistance);
		}
		StalkerAudioComponent->SetVolumeMultiplier(static_cast<float>((1.05 * Nearness + 0.15) * StalkerAudioVolume));
	}
	if (EntityType != EStalkerEntityType::Smiler || !bWeepingAngelBehavior)
	{
		return;
	}
	// The distance is tested first, which spares the line traces for a Smiler out of range.
	const bool bGazing = Distance < WeepingAngelMaxDistance && IsLocalViewGazing(*Controller);
	// Gazing adds real time up to MaxGazeTime; looking away drains a full gauge in GazeDecayTime
	// seconds. With a maximum of 4 and a decay time of 2, it falls by 2 per second.
	GazeTime = bGazing ? FMath::Min(GazeTime + DeltaSeconds, MaxGazeTime)
					   : FMath::Max(GazeTime - (MaxGazeTime / GazeDecayTime) * DeltaSeconds, 0.0f);
	const float Intensity = FMath::Clamp(GazeTime / MaxGazeTime, 0.0f, 1.0f);
	const bool bIdle = Intensity <= 0.01f;
	// Several Smilers share the camera: the one gazed at longest drives it; an idle one always resets it.
	bool bDriving = true;
	if (!bIdle)
	{
		for (TActorIterator<AOstrelStalker> It(GetWorld()); It; ++It)
		{
			// Only a strictly longer gaze takes the camera away, so Smilers with equal gaze times
			// both count as driving.
			if (*It != this && It->EntityType == EStalkerEntityType::Smiler && It->bWeepingAngelBehavior && It->GazeTime > GazeTime)
			{
				bDriving = false;
				break;
			}
		}
	}
	if (bDriving)
	{
		ApplyGazeScreen(LocalPawn->FindComponentByClass<UCameraComponent>(), Intensity, bIdle);
	}
	if (bDriving && !bIdle)
	{
		GazeShakeTimer -= DeltaSeconds;
		// While the gaze decays the distortion lingers, but no new shake starts because bGazing is
		// false.
		if (GazeCameraShake && GazeShakeTimer <= 0.0f && bGazing)
		{
			// Strength grows with the square of intensity while the pause shrinks linearly.
			// Intensity 0.5 gives scale 0.375 and 0.325 seconds to the next shake; full intensity
			// gives 1.5 and 0.15 seconds.
			Controller->ClientStartCameraShake(GazeCameraShake, 1.5f * Intensity * Intensity, ECameraShakePlaySpace::CameraLocal, FRotator::ZeroRotator);
			GazeShakeTimer = 0.5f - 0.35f * Intensity;
		}
	}
	// Called even when this Smiler is not driving, because that call is what fades its sound out.
	UpdateGazeSound(DeltaSeconds, Intensity, bDriving && !bIdle);
}

void AOstrelStalker::ApplyGazeScreen(UCameraComponent* Camera, float Intensity, bool bIdle) const
{
	if (!Camera)
	{
		return;
	}
	FPostProcessSettings& Settings = Camera->PostProcessSettings;
	// Clearing the override flags hands these settings back to whatever the camera would otherwise
	// blend.
	if (bIdle)
	{
		Settings.bOverride_ColorSaturation = false;
		Settings.bOverride_ColorContrast = false;
		Settings.bOverride_SceneFringeIntensity = false;
		Settings.bOverride_VignetteIntensity = false;
		Settings.bOverride_FilmGrainIntensity = false;
		Settings.SceneFringeIntensity = 0.0f;
		Settings.ColorContrast = FVector4(1.0, 1.0, 1.0, 1.0);
		return;
	}
	const float T = Intensity;
	Settings.bOverride_SceneFringeIntensity = true;
	// The square keeps fringing faint at first: 2 at half intensity, 8 at full.
	Settings.SceneFringeIntensity = 8.0f * T * T;
	Settings.bOverride_VignetteIntensity = true;
	const double Time = GetWorld() ? GetWorld()->GetTimeSeconds() : 0.0;
	// Up to 0.85 the vignette follows intensity, reaching 1.65. Above that it pulses between 1.85
	// and 2.15, one beat about every 1.6 seconds.
	Settings.VignetteIntensity = T > 0.85f ? static_cast<float>(2.0 + 0.15 * FMath::Sin(4.0 * Time)) : T + 0.8f;
	Settings.bOverride_ColorSaturation = true;
	const double Saturation = FMath::Clamp(1.0 - 0.7 * T, 0.3, 1.0);
	Settings.ColorSaturation = FVector4(Saturation, Saturation, Saturation, 1.0);
	Settings.bOverride_FilmGrainIntensity = true;
	Settings.FilmGrainIntensity = 0.7f + 0.6f * T;
	if (T > 0.6f)
	{
		// Contrast starts at exactly 1 at the 0.6 threshold, so it comes in without a jump, and
		// reaches 1.2 at full intensity.
		const double Contrast = 1.0 + 0.5 * (T - 0.6);
		Settings.bOverride_ColorContrast = true;
		Settings.ColorContrast = FVector4(Contrast, Contrast, Contrast, 1.0);
	}
}

void AOstrelStalker::UpdateGazeSound(float DeltaSeconds, float Intensity, bool bDriving)
{
	// The component is built on the first call that has a sound to play, then kept.
	// Auto-activation is turned off and the volume set to zero before registering, so it stays
	// silent until a gaze drives it.
	if (!GazeAudioComponent && GazeDistortionSound)
	{
		GazeAudioComponent = NewObject<UAudioComponent>(this, TEXT("GazeAudioComponent"));
		GazeAudioComponent->SetupAttachment(GetRootComponent());
		GazeAudioComponent->SetSound(GazeDistortionSound);
		UOstrelAudioSubsystem::RouteAudioComponent(GazeAudioComponent, true);
		GazeAudioComponent->SetUISound(true);
		GazeAudioComponent->bAutoActivate = false;
		GazeAudioComponent->SetVolumeMultiplier(0.0f);
		GazeAudioComponent->RegisterComponent();
	}
	// The flag limits the warning to one per entity, as this runs every tick.
	if (!GazeDistortionSound && !bWarnedMissingGazeSound)
	{
		bWarnedMissingGazeSound = true;
		UE_LOG(LogTemp, Warning, TEXT("Smiler '%s': GazeDistortionSound is null - gaze audio will not play."), *GetName());
	}
	if (!GazeAudioComponent)
	{
		return;
	}
	if (bDriving)
	{
		if (!GazeAudioComponent->IsPlaying())
		{
			GazeAudioComponent->Play();
		}
		// Volume follows intensity to the power 1.5, so it lags behind pitch early on: intensity
		// 0.25 gives volume 0.125 and pitch 1.075.
		GazeAudioComponent->SetVolumeMultiplier(Intensity * FMath::Sqrt(Intensity));
		GazeAudioComponent->SetPitchMultiplier(1.0f + 0.3f * Intensity);
		return;
	}
	if (!GazeAudioComponent->IsPlaying())
	{
		return;
	}
	// The share of the remaining way covered this frame. A frame of 0.02 seconds gives 0.1, so
	// volume 0.5 drops to 0.45; the clamp keeps a long frame from overshooting.
	const float Step = FMath::Clamp(5.0f * DeltaSeconds, 0.0f, 1.0f);
	float Volume = GazeAudioComponent->VolumeMultiplier * (1.0f - Step);
	Volume = Volume * Volume < 1e-8f ? 0.0f : Volume;
	float Pitch = GazeAudioComponent->PitchMultiplier + (1.0f - GazeAudioComponent->PitchMultiplier) * Step;
	Pitch = (1.0f - Pitch) * (1.0f - Pitch) < 1e-8f ? 1.0f : Pitch;
	GazeAudioComponent->SetVolumeMultiplier(Volume);
	GazeAudioComponent->SetPitchMultiplier(Pitch);
	// Easing only creeps towards zero, so the sound is stopped once it is practically inaudible.
	// From full volume that takes about a second.
	if (Volume < 0.01f)
	{
		GazeAudioComponent->Stop();
	}
}

// Unlike the idle branch of ApplyGazeScreen, this leaves the vignette, saturation and grain
// override flags as they are and writes resting values instead. Vignette 0.8 and grain 0.7 are
// where the gaze ramps begin at zero intensity.
void AOstrelStalker::ResetGazeCamera() const
{
	const APlayerController* Controller = FindLocalController(GetWorld());
	const APawn* LocalPawn = Controller ? Controller->GetPawn() : nullptr;
	UCameraComponent* Camera = LocalPawn ? LocalPawn->FindComponentByClass<UCameraComponent>() : nullptr;
	if (!Camera)
	{
		return;
	}
	FPostProcessSettings& Settings = Camera->PostProcessSettings;
	Settings.bOverride_SceneFringeIntensity = false;
	Settings.bOverride_ColorContrast = false;
	Settings.SceneFringeIntensity = 0.0f;
	Settings.ColorContrast = FVector4(1.0, 1.0, 1.0, 1.0);
	Settings.VignetteIntensity = 0.8f;
	Settings.ColorSaturation = FVector4(1.0, 0.95, 0.8, 1.0);
	Settings.FilmGrainIntensity = 0.7f;
}

void AOstrelStalker::ApplyAmbientFade()
{
	if (EntityType != EStalkerEntityType::Partygoer || !StalkerAudioComponent)
	{
		return;
	}
	if (CurrentState != EStalkerState::Chasing && CurrentState != EStalkerState::Flanking)
	{
		// The playing test lets this be called repeatedly without restarting a running loop. Once
		// playing, the loop has its loudness set by TickGazeEffects.
		if (!StalkerAudioComponent->IsPlaying() && StalkerAmbientSound)
		{
			StalkerAudioComponent->SetSound(StalkerAmbientSound);
			StalkerAudioComponent->FadeIn(1.0f, StalkerAudioVolume, 0.0f);
		}
		return;
	}
	if (StalkerAudioComponent->IsPlaying())
	{
		StalkerAudioComponent->FadeOut(0.5f, 0.0f);
	}
	if (LureAudioComponent && LureAudioComponent->IsPlaying())
	{
		LureAudioComponent->FadeOut(0.3f, 0.0f);
	}
}
