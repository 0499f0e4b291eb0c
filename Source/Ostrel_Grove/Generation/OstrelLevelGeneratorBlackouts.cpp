// Blackouts: the server turns a layer's lights out, or a blackout of a drawn length on, at once or when the
// generator-wide countdown runs out; every machine hears of it and darkens what it shows; and the full-screen
// glitch of a noclip trip between levels, which fades out by itself.

#include "Ostrel_Grove/Generation/OstrelLevelGenerator.h"

#include "Core/Logging.h"
#include "Engine/Assets/MaterialInstanceDynamic.h"
#include "Engine/Assets/SoundBase.h"
#include "Engine/Components/AudioComponent.h"
#include "Engine/Components/ExponentialHeightFogComponent.h"
#include "Engine/Components/PointLightComponent.h"
#include "Engine/Components/PostProcessComponent.h"
#include "Engine/Components/RectLightComponent.h"
#include "Engine/Components/SkyLightComponent.h"
#include "Engine/Components/StaticMeshComponent.h"
#include "Engine/GameFramework/Pawn.h"
#include "Engine/GameFramework/PlayerController.h"
#include "Engine/World/TimerManager.h"
#include "Engine/World/World.h"
#include "Ostrel_Grove/Audio/OstrelAudioSubsystem.h"

#include <cstdlib>

namespace
{
// Returns a pointer into the array itself, so changes reach the stored record; it must not be kept
// across anything that adds or removes layers. Null means the layer has no record.
FLevelLayerInfo* FindLayer(TArray<FLevelLayerInfo>& Layers, int32 LayerIndex)
{
	return Layers.FindByPredicate([LayerIndex](const FLevelLayerInfo& Info) { return Info.LayerIndex == LayerIndex; });
}

// Serves both as the timer's period and as the time each tick counts for, so the two cannot drift
// apart.
constexpr float GlitchFadeStep = 1.0f / 60.0f;
} // namespace

// Gives a fraction from 0 to 1 with both ends possible. The mask keeps 15 bits, so the divisor
// fits even where rand() returns larger numbers.
float AOstrelLevelGenerator::RandFraction()
{
	return static_cast<float>(std::rand() & 0x7fff) / 32767.0f;
}

namespace
{
// A layer's blackout span for a uniform fraction: between its bounds, never below a hundredth of a second, whatever
// the theme says.
float DrawBlackoutSpan(float Minimum, float Maximum, float Fraction)
{
	// The lower bound wins when the two are swapped: a minimum of 20 and a maximum of 10 give 20
	// for every fraction, and 0 with 0 gives 0.01. A span is therefore never zero, which would
	// make a layer switch on every update.
	const float Low = FMath::Max(Minimum, 0.01f);
	const float High = FMath::Max(Low, Maximum);
	return Low + Fraction * (High - Low);
}
} // namespace

// The server's one switch for a layer's blackout. Asking for the state the layer already has does
// nothing, so no sound is repeated and nothing is sent.
void AOstrelLevelGenerator::SetLayerBlackout(int32 LayerIndex, bool bBlackout)
{
	if (!HasAuthority())
	{
		return;
	}
	FLevelLayerInfo* Layer = FindLayer(LevelLayers, LayerIndex);
	if (!Layer || Layer->bInBlackout == bBlackout)
	{
		return;
	}
	Layer->bInBlackout = bBlackout;
	ApplyLayerRoomLights(LayerIndex, bBlackout);
	RefreshLayerLighting();
	ForceNetUpdate();
	// Also runs on the server, where the record, room lights and atmosphere are already up to
	// date; there it adds the announcement entry and, for a host, the sound.
	MulticastLayerBlackout(LayerIndex, bBlackout);
}

// Walks all loaded rooms, as they are kept in one map for every layer. Passing false does not
// simply switch lights on; it leaves the result to ApplyRoomLightEmissive without the forced
// darkness.
void AOstrelLevelGenerator::ApplyLayerRoomLights(int32 LayerIndex, bool bForceOff)
{
	for (TPair<int64, FRoomData>& Entry : LoadedRooms)
	{
		if (Entry.Value.LayerIndex == LayerIndex)
		{
			ApplyRoomLightEmissive(Entry.Value, bForceOff);
		}
	}
}

void AOstrelLevelGenerator::MulticastLayerBlackout_Implementation(int32 LayerIndex, bool bBlackout)
{
	// Noted before the layer is looked up, so the announced state is remembered even on a machine
	// that has no record for this layer.
	AnnouncedLayerBlackouts.Add(LayerIndex, bBlackout);
	FLevelLayerInfo* Layer = FindLayer(LevelLayers, LayerIndex);
	if (!Layer)
	{
		return;
	}
	// The server did this work in SetLayerBlackout before calling, so only clients repeat it.
	if (!HasAuthority())
	{
		Layer->bInBlackout = bBlackout;
		ApplyLayerRoomLights(LayerIndex, bBlackout);
		RefreshLayerLighting();
	}
	const UWorld* World = GetWorld();
	const UOstrelLevelTheme* Theme = GetLayerTheme(LayerIndex);
	// A dedicated server has no one to hear the sound. The state changes above are already done at
	// this point, so leaving here loses only the sound.
	if (IsNetMode(NM_DedicatedServer) || !World || !Theme)
	{
		return;
	}
	const TSoftObjectPtr<USoundBase>& SoundRef = bBlackout ? Theme->BlackoutStartSound : Theme->BlackoutEndSound;
	// The sound is loaded on the spot if it is not in memory, so the first blackout of a theme may
	// wait for it.
	USoundBase* Sound = SoundRef.IsNull() ? nullptr : SoundRef.LoadSynchronous();
	if (!Sound)
	{
		return;
	}
	// Only the local players standing in that layer hear it.
	for (FConstPlayerControllerIterator It = World->GetPlayerControllerIterator(); It; ++It)
	{
		const APlayerController* Controller = It->Get();
		const APawn* Pawn = Controller && Controller->IsLocalController() ? Controller->GetPawn() : nullptr;
		const FPlayerThemeState* State = Pawn ? FindPlayerThemeState(Pawn) : nullptr;
		if (State && State->LayerIndex == LayerIndex)
		{
			UOstrelAudioSubsystem::PlayEffectAtLocation(this, Sound, Pawn->GetActorLocation(), 1.0f, 1.0f);
		}
	}
}

// Brings fog and sky light in line with the layer the local viewer stands in. It is called on
// every schedule update, so it remembers the last layer and blackout state and does the costly
// work only when one of them changes.
void AOstrelLevelGenerator::RefreshLayerLighting()
{
	UWorld* World = GetWorld();
	if (IsNetMode(NM_DedicatedServer) || !World)
	{
		return;
	}
	const APawn* Viewer = FindLocalViewerPawn(*World);
	const FPlayerThemeState* State = Viewer ? FindPlayerThemeState(Viewer) : nullptr;
	// Without a viewer or a state for it, the generator's active layer decides.
	const int32 Layer = State ? State->LayerIndex : ActiveLayerIndex;
	const bool bBlackout = IsLayerInBlackout(Layer);
	if (bBlackout == bLastLightingBlackout && Layer == LastLightingLayer)
	{
		return;
	}
	const UOstrelLevelTheme* Theme = GetLayerTheme(Layer);
	// Leaves before the remembered values are updated, so a layer whose theme is not available yet
	// is tried again on the next call.
	if (!Theme)
	{
		return;
	}
	bLastLightingBlackout = bBlackout;
	LastLightingLayer = Layer;
	ApplyAtmosphere(Theme, bBlackout, true);
}

// Sets fog and sky light from a theme, or to darkness. The theme may be null only during a
// blackout: each read of it stands behind a test that bBlackout is false, and new reads must keep
// to that.
void AOstrelLevelGenerator::ApplyAtmosphere(const UOstrelLevelTheme* Theme, bool bBlackout, bool bWithMist)
{
	TArray<UExponentialHeightFogComponent*> Fogs;
	CollectHeightFogComponents(Fogs);
	// The blackout test has to come first, as it is what keeps a null theme from being read.
	const bool bMist = !bBlackout && Theme->bWaterSurfaceMist && Theme->bSpawnWater;
	for (UExponentialHeightFogComponent* Fog : Fogs)
	{
		// The void's own fog keeps its settings, whatever the theme or blackout says.
		if (Fog == VoidFogComponent)
		{
			continue;
		}
		Fog->SetFogDensity(bBlackout ? 0.0f : Theme->FogDensity);
		if (bWithMist)
		{
			// The mist density is held between 0 and 0.1, so a theme value of 0.5 ends up as 0.1.
			Fog->SetSecondFogDensity(bMist ? FMath::Clamp(Theme->WaterSurfaceMistDensity, 0.0f, 0.1f) : 0.0f);
		}
		Fog->SetVolumetricFog(!bBlackout && Theme->bEnableVolumetricFog);
	}
	SelectVisibleHeightFog();
	TArray<USkyLightComponent*> SkyLights;
	CollectSkyLightComponents(SkyLights);
	for (USkyLightComponent* SkyLight : SkyLights)
	{
		SkyLight->SetIntensity(bBlackout ? 0.0f : Theme->SkyLightIntensity);
		// The captured sky is refreshed after the fog and intensity have changed, so the ambient
		// light does not keep the look of the previous state.
		SkyLight->RecaptureSky();
	}
}

void AOstrelLevelGenerator::PlaySoundAtEveryPawn(USoundBase* Sound)
{
	if (!Sound)
	{
		return;
	}
	// The list holds weak pointers, so pawns that have been destroyed are passed over.
	for (const TWeakObjectPtr<APawn>& Pawn : AllPlayerPawns)
	{
		if (Pawn.IsValid())
		{
			UOstrelAudioSubsystem::PlayEffectAtLocation(this, Sound, Pawn->GetActorLocation(), 1.0f, 1.0f);
		}
	}
}

// Starting a blackout works without a theme, since darkness needs no theme values; ending one
// needs a theme to return to.
void AOstrelLevelGenerator::ApplyGeneratorWideAtmosphere(bool bBlackout)
{
	const UOstrelLevelTheme* Theme = CurrentTheme;
	if (!bBlackout && !Theme)
	{
		return;
	}
	// The generator-wide blackout leaves the water mist as the layer lighting set it.
	ApplyAtmosphere(Theme, bBlackout, false);
}

// Runs on each machine when the generator-wide blackout starts. The duration arrives as a
// parameter because it was drawn at random by the caller and must be the same everywhere.
void AOstrelLevelGenerator::MulticastStartBlackout_Implementation(float Duration)
{
	bGlobalBlackout = true;
	BlackoutDuration = Duration;
	bBlackoutActive = true;
	BlackoutElapsed = 0.0f;
	PlaySoundAtEveryPawn(BlackoutStartSound);
	for (TPair<int64, FRoomData>& Entry : LoadedRooms)
	{
		// The casts give both pointers one type, so they fit in a single list; a room may lack
		// either light.
		for (ULightComponent* Light : {static_cast<ULightComponent*>(Entry.Value.Light.Get()), static_cast<ULightComponent*>(Entry.Value.RectLight.Get())})
		{
			if (Light)
			{
				ApplyLightIntensity(Light, 0.0f);
			}
		}
	}
	ApplyGeneratorWideAtmosphere(true);
}

// Undoes MulticastStartBlackout: flags first, then the atmosphere, then each room's lights,
// fixture and hum.
void AOstrelLevelGenerator::MulticastEndBlackout_Implementation()
{
	bGlobalBlackout = false;
	bBlackoutActive = false;
	BlackoutElapsed = 0.0f;
	PlaySoundAtEveryPawn(BlackoutEndSound);
	ApplyGeneratorWideAtmosphere(false);
	// Every room comes back at its distance fade.
	for (TPair<int64, FRoomData>& Entry : LoadedRooms)
	{
		FRoomData& Room = Entry.Value;
		// Lights return to the strength their distance calls for, not to full: a fade of 0.25 on a
		// base intensity of 4000 gives 1000, and a fade of 0 hides the light.
		const float Fade = Room.LightDistanceFade;
		const TPair<ULightComponent*, float> Lights[] = {{Room.Light.Get(), Room.LightBaseIntensity}, {Room.RectLight.Get(), Room.RectLightBaseIntensity}};
		for (const TPair<ULightComponent*, float>& Light : Lights)
		{
			if (Light.Key)
			{
				ApplyLightIntensity(Light.Key, Fade * Light.Value);
				ApplyLightVisibility(Light.Key, Fade > 0.0f);
			}
		}
		if (Room.LightFixture && Room.LightFixtureMID)
		{
			// The dynamic material goes back into slot 0 before its glow is set, since a parameter
			// on a material the mesh does not wear would not show.
			Room.LightFixture->SetMaterial(0, Room.LightFixtureMID);
			Room.LightFixtureMID->SetScalarParameterValue(FName(TEXT("EmissiveMultiplier")), ComputeFixtureGlow(Room, Fade, Room.LightDimFactor));
		}
		// The fade is held to 1 here, so a larger value brightens the light but never raises the
		// hum above the theme's volume.
		const float Hum = FMath::Clamp(Fade, 0.0f, 1.0f) * ThemeCache.Lights.FluorescentHumVolume;
		// An exact comparison is enough, as it only saves setting the same volume again.
		if (Room.HumAudio && Room.HumAudio->VolumeMultiplier != Hum)
		{
			Room.HumAudio->SetVolumeMultiplier(Hum);
		}
		Room.FlickerLevel = 1.0f;
	}
}

// Draws a length and starts the generator-wide blackout; a second call during a running one is
// ignored. Without a theme the length lies between 3 and 8 seconds, so a fraction of 0.5 gives
// 5.5.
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

// Ends a running blackout early and draws the wait for the next one, so the countdown resumes from
// a fresh value. Without a theme that wait is 60 to 180 seconds.
void AOstrelLevelGenerator::ForceEndBlackout()
{
	if (!HasAuthority() || !bBlackoutActive)
	{
		return;
	}
	bBlackoutActive = false;
	BlackoutElapsed = 0.0f;
	const UOstrelLevelTheme* Theme = CurrentTheme;
	const float U = RandFraction();
	NextBlackoutDelay = Theme ? Theme->BlackoutMinInterval + U * (Theme->BlackoutMaxInterval - Theme->BlackoutMinInterval) : 60.0f + 120.0f * U;
	MulticastEndBlackout();
	UE_LOG(LogTemp, Log, TEXT("Blackout ended. Next blackout in: %.1f seconds"), NextBlackoutDelay);
}

// Shows the glitch at full strength and starts its fade. The volume and the material instance are
// made on first use and reused afterwards; a call during a fade jumps back to full strength and
// starts over.
void AOstrelLevelGenerator::StartNoclipGlitch()
{
	if (!NoclipPostProcess)
	{
		NoclipPostProcess = NewObject<UPostProcessComponent>(this, FName(TEXT("NoclipPostProcess")));
		if (NoclipPostProcess)
		{
			NoclipPostProcess->SetMobility(EComponentMobility::Movable);
			// An unbound volume affects the whole view, wherever the camera is.
			NoclipPostProcess->bUnbound = true;
			NoclipPostProcess->Priority = 100.0f;
			NoclipPostProcess->SetupAttachment(GetRootComponent());
			NoclipPostProcess->RegisterComponent();
		}
	}
	// Checked after the volume is made, so the component may exist even when there is no glitch
	// material to show.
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
	CurrentGlitchIntensity = 1.0f;
	VHSGlitchMID->SetScalarParameterValue(FName(TEXT("GlitchIntensity")), 1.0f);
	// A glitch that faded out left its volume disabled.
	NoclipPostProcess->bEnabled = true;
	// Emptied first, so repeated glitches do not stack several copies of the same material.
	NoclipPostProcess->Settings.WeightedBlendables.Array.Empty();
	NoclipPostProcess->Settings.WeightedBlendables.Array.Add(FWeightedBlendable(1.0f, VHSGlitchMID));
	StartGlitchFade();
}

// Starts the countdown anew for a theme. The first blackout comes after a drawn wait, never at
// once.
void AOstrelLevelGenerator::ResetBlackoutSchedule(const UOstrelLevelTheme& Theme)
{
	// A blackout cut short by the new theme still ends on every machine.
	if (bBlackoutActive && HasAuthority())
	{
		// Has to happen before the flag is cleared below, because the flag is what tells that a
		// blackout needs ending.
		MulticastEndBlackout();
	}
	bBlackoutActive = false;
	BlackoutDuration = 0.0f;
	BlackoutElapsed = 0.0f;
	if (Theme.bBlackoutsEnabled)
	{
		NextBlackoutDelay = Theme.BlackoutMinInterval + RandFraction() * (Theme.BlackoutMaxInterval - Theme.BlackoutMinInterval);
		UE_LOG(LogTemp, Verbose, TEXT("Blackouts enabled. First blackout in %.1f seconds"), NextBlackoutDelay);
	}
	if (Theme.bLightsFlicker)
	{
		UE_LOG(LogTemp, Verbose, TEXT("Light flickering enabled for this level. Interval %.1f-%.1f s"), Theme.FlickerMinInterval,
			Theme.FlickerMaxInterval);
	}
}

// Advances blackouts by one of two schemes. As soon as any layer record exists the per-layer one
// is used and the generator-wide countdown below stands still.
void AOstrelLevelGenerator::UpdateBlackoutSchedule(float DeltaSeconds)
{
	// Layers keep their own countdowns; every machine then shows its viewer's layer as it stands.
	if (!LevelLayers.IsEmpty())
	{
		if (HasAuthority())
		{
			UpdateLayerBlackouts(DeltaSeconds);
		}
		RefreshLayerLighting();
		return;
	}
	// The generator-wide countdown serves a server without layer records.
	const UOstrelLevelTheme* Theme = CurrentTheme;
	// Clients stop here: they learn of this blackout's start and end through the multicasts and do
	// not count by themselves.
	if (!HasAuthority() || !Theme || !ThemeCache.Behaviour.bThemeBlackoutsEnabled)
	{
		return;
	}
	if (bBlackoutActive)
	{
		BlackoutElapsed += DeltaSeconds;
		// The running blackout and the wait never advance in the same update, so the next wait
		// begins with the following one.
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
	// Time past zero is not carried over: with 0.02 seconds left and a frame of 0.03 the blackout
	// starts now, and the next wait is drawn afresh when it ends.
	NextBlackoutDelay -= DeltaSeconds;
	if (NextBlackoutDelay <= 0.0f)
	{
		StartBlackout();
	}
}

// Uses one timer per layer for both the wait and the blackout itself; bInBlackout tells which of
// the two is running.
void AOstrelLevelGenerator::UpdateLayerBlackouts(float DeltaSeconds)
{
	// Indexed: turning a layer's lights changes its record, never the list.
	for (int32 Index = 0; Index < LevelLayers.Num(); ++Index)
	{
		FLevelLayerInfo& Layer = LevelLayers[Index];
		const UOstrelLevelTheme* Theme = GetLayerTheme(Layer.LayerIndex);
		if (!Theme || !Theme->bBlackoutsEnabled || Layer.ActivePlayerCount <= 0)
		{
			// A layer nobody stands in, or whose theme has no blackouts, leaves its blackout at once.
			Layer.bBlackoutTimerArmed = false;
			// With the timer disarmed above, a returning player meets a newly drawn wait instead
			// of the rest of an old one.
			if (Layer.bInBlackout)
			{
				SetLayerBlackout(Layer.LayerIndex, false);
			}
			continue;
		}
		if (!Layer.bBlackoutTimerArmed)
		{
			Layer.BlackoutTimer = DrawBlackoutSpan(Theme->BlackoutMinInterval, Theme->BlackoutMaxInterval, RandFraction());
			Layer.bBlackoutTimerArmed = true;
		}
		// A negative frame time counts as zero, so it cannot lengthen the wait.
		Layer.BlackoutTimer -= FMath::Max(DeltaSeconds, 0.0f);
		if (Layer.BlackoutTimer > 0.0f)
		{
			continue;
		}
		// In blackout the next span is the wait for the next one; out of it, the length of the one that starts.
		Layer.BlackoutTimer = Layer.bInBlackout ? DrawBlackoutSpan(Theme->BlackoutMinInterval, Theme->BlackoutMaxInterval, RandFraction())
												: DrawBlackoutSpan(Theme->BlackoutMinDuration, Theme->BlackoutMaxDuration, RandFraction());
		// The switch comes last because the choice of span above reads bInBlackout as it was
		// before. A lit layer whose timer ends thus gets a blackout length and then goes dark.
		SetLayerBlackout(Layer.LayerIndex, !Layer.bInBlackout);
	}
}

// Runs UpdateGlitchFade repeatedly towards zero intensity until the fade clears its own timer.
void AOstrelLevelGenerator::StartGlitchFade()
{
	UWorld* World = GetWorld();
	if (!World)
	{
		return;
	}
	FTimerManager& Timers = World->GetTimerManager();
	// Any fade still running is stopped first, so two never step the same intensity.
	Timers.ClearTimer(GlitchFadeTimer);
	TargetGlitchIntensity = 0.0f;
	Timers.SetTimer(
		GlitchFadeTimer,
		[Self = TWeakObjectPtr<AOstrelLevelGenerator>(this)]()
		{
			// The timer holds only a weak pointer, so a generator destroyed during the fade is not
			// touched.
			if (Self.IsValid())
			{
				Self->UpdateGlitchFade();
			}
		},
		GlitchFadeStep, true);
}

// Moves the intensity one step towards its target and, when it arrives, stops the timer and
// switches the volume off.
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
	// A duration of 0.5 seconds gives a step of one thirtieth, about 30 ticks from full to zero.
	// The lower bound of 0.01 prevents a division by zero; the step is then larger than 1 and the
	// fade ends in one tick.
	const float Step = GlitchFadeStep / FMath::Max(GlitchFadeDuration, 0.01f);
	const float Remaining = TargetGlitchIntensity - CurrentGlitchIntensity;
	// The clamp keeps the last step from passing the target, in either direction.
	CurrentGlitchIntensity += FMath::Clamp(Remaining, -Step, Step);
	// Within a thousandth the fade is done; it lands on its target exactly, so a faded glitch is really off.
	const bool bDone = FMath::Abs(TargetGlitchIntensity - CurrentGlitchIntensity) <= 0.001f;
	if (bDone)
	{
		CurrentGlitchIntensity = TargetGlitchIntensity;
	}
	VHSGlitchMID->SetScalarParameterValue(FName(TEXT("GlitchIntensity")), CurrentGlitchIntensity);
	if (!bDone)
	{
		return;
	}
	if (World)
	{
		World->GetTimerManager().ClearTimer(GlitchFadeTimer);
	}
	// The effect is removed only when the fade ended at zero; a fade to a higher target would
	// leave it showing.
	if (CurrentGlitchIntensity <= 0.0f && NoclipPostProcess)
	{
		NoclipPostProcess->Settings.WeightedBlendables.Array.Empty();
		NoclipPostProcess->bEnabled = false;
	}
}

// The repeating timer itself is the record of a running fade, so no separate flag has to be kept
// in step with it.
bool AOstrelLevelGenerator::IsGlitchFading() const
{
	const UWorld* World = GetWorld();
	return World && World->GetTimerManager().IsTimerActive(GlitchFadeTimer);
}
