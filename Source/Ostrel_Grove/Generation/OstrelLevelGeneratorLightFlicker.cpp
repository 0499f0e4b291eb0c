// The frame-by-frame life of the room lights near the players: alarm levels pulse, fluorescent levels flicker with
// seeded events (dips, blinks, outages and short surges), steady levels ease back to their light after a darkening,
// and a layer in blackout stays dark whatever would raise its lights. The fixture's glow, its lit or unlit material
// and the tube's hum follow the light.

#include "Ostrel_Grove/Generation/OstrelLevelGenerator.h"

#include "Core/Math/MathUtility.h"
#include "Engine/Assets/MaterialInstanceDynamic.h"
#include "Engine/Components/AudioComponent.h"
#include "Engine/Components/PointLightComponent.h"
#include "Engine/Components/RectLightComponent.h"
#include "Engine/Components/StaticMeshComponent.h"
#include "Engine/World/World.h"

namespace
{
const FName EmissiveMultiplier(TEXT("EmissiveMultiplier"));

// The glow below which a fixture shows its unlit material, per kind of animation.
constexpr float AlarmSwapThreshold = 0.2f;
constexpr float FlickerSwapThreshold = 0.15f;
constexpr float SteadySwapThreshold = 0.05f;
// Cells from the nearest pawn within which lights are animated.
constexpr int32 AnimatedRange = 5;
constexpr int32 SteadyRange = 8;

// One flicker event: the brightness it holds and for how long.
struct FFlickerEvent
{
	float Level = 1.0f;
	float Duration = 0.0f;
};

// The room's n-th event, the same on every machine.
FFlickerEvent DrawFlickerEvent(int32 GridX, int32 GridY, int32 EventIndex, float MinInterval, float MaxInterval)
{
	const uint32 Seed = (static_cast<uint32>(GridX) * 73856093u) ^ (static_cast<uint32>(GridY) * 19349669u) ^
						(static_cast<uint32>(EventIndex) * 83492791u);
	const FRandomStream Stream(static_cast<int32>(Seed));
	const float R1 = Stream.GetFraction();
	const float R2 = Stream.GetFraction();
	const float R3 = Stream.GetFraction();
	if (R1 < 0.06f)
	{
		return {0.0f, 0.3f + 1.2f * R2}; // out
	}
	if (R1 < 0.16f)
	{
		return {0.1f + 0.2f * R2, 0.4f + 1.6f * R3}; // deep dip
	}
	if (R1 < 0.36f)
	{
		return {0.4f + 0.25f * R2, 0.2f + 0.8f * R3}; // dip
	}
	if (R1 < 0.48f)
	{
		return {0.15f * R2, 0.04f + 0.08f * R3}; // blink
	}
	if (R1 < 0.56f)
	{
		return {1.6f + 0.9f * R2, 0.03f + 0.12f * R3}; // surge above full
	}
	return {1.0f, MinInterval + (MaxInterval - MinInterval) * R2};
}

float EaseToward(float Current, float Target, float Rate)
{
	const float Difference = Target - Current;
	return Difference * Difference < 1e-8f ? Target : Current + Rate * Difference;
}

bool HasAnyLight(const FRoomData& Room)
{
	return Room.Light || Room.RectLight;
}

bool HasGlowingFixture(const FRoomData& Room)
{
	return Room.LightFixture && Room.LightFixtureMID;
}

float GetHumVolume(const AOstrelLevelGenerator& Generator, const UOstrelLevelTheme* Theme)
{
	return Theme ? Theme->FluorescentHumVolume : Generator.ThemeCache.Lights.FluorescentHumVolume;
}

// How a room's lights move: the layer theme's settings, or the generator's copies of the current theme's when the
// room's layer has no theme.
struct FLightAnimation
{
	bool bAlarmLightMode = false;
	bool bLightsFlicker = false;
	float AlarmPulseSpeed = 0.0f;
	float AlarmPulseMinBrightness = 0.0f;
	float FlickerMinInterval = 0.0f;
	float FlickerMaxInterval = 0.0f;
	float HumVolume = 0.0f;
};

FLightAnimation GetLightAnimation(const AOstrelLevelGenerator& Generator, const UOstrelLevelTheme* Theme)
{
	if (Theme)
	{
		return {Theme->bAlarmLightMode, Theme->bLightsFlicker, Theme->AlarmPulseSpeed, Theme->AlarmPulseMinBrightness, Theme->FlickerMinInterval,
			Theme->FlickerMaxInterval, Theme->FluorescentHumVolume};
	}
	const FOstrelLightBehaviourCache& Copies = Generator.ThemeCache.Behaviour;
	return {Copies.bAlarmLightMode, Copies.bLightsFlicker, Copies.AlarmPulseSpeed, Copies.AlarmPulseMinBrightness, Copies.FlickerMinInterval,
		Copies.FlickerMaxInterval, Generator.ThemeCache.Lights.FluorescentHumVolume};
}

void SetHumVolume(FRoomData& Room, float Volume)
{
	if (Room.HumAudio && !Room.HumAudio->IsBeingDestroyed() && Room.HumAudio->VolumeMultiplier != Volume)
	{
		Room.HumAudio->SetVolumeMultiplier(Volume);
	}
}

// The material an unlit fixture shows: the theme's ceiling material, else the generator's. Only a material already
// in memory counts, so a missing asset is not looked for on disk every frame.
UMaterialInterface* GetUnlitFixtureMaterial(const AOstrelLevelGenerator& Generator, const UOstrelLevelTheme* Theme)
{
	UMaterialInterface* Material = Theme ? Theme->CeilingMaterial.Get() : nullptr;
	return Material ? Material : Generator.CeilingMaterial.Get();
}

void ShowFixtureGlow(const AOstrelLevelGenerator& Generator, FRoomData& Room, const UOstrelLevelTheme* Theme, float Glow, float Threshold)
{
	if (!Room.LightFixtureMID)
	{
		return;
	}
	Room.LightFixtureMID->SetScalarParameterValue(EmissiveMultiplier, Glow);
	if (!Room.LightFixture)
	{
		return;
	}
	const bool bShowsGlow = Room.LightFixture->GetMaterial(0) == Room.LightFixtureMID;
	if (Glow >= Threshold && !bShowsGlow)
	{
		Room.LightFixture->SetMaterial(0, Room.LightFixtureMID);
	}
	else if (Glow < Threshold && bShowsGlow)
	{
		if (UMaterialInterface* Unlit = GetUnlitFixtureMaterial(Generator, Theme))
		{
			Room.LightFixture->SetMaterial(0, Unlit);
		}
	}
}

// Moves both lights toward Level times their full intensity; with bSetVisibility a light shows only while it gives
// more than one unit. Returns the room's relative light level after the step (Level without lights).
float EaseRoomLights(AOstrelLevelGenerator& Generator, FRoomData& Room, float Level, float Rate, bool bSetVisibility)
{
	const TPair<ULightComponent*, float> Lights[] = {{Room.Light.Get(), Room.LightBaseIntensity}, {Room.RectLight.Get(), Room.RectLightBaseIntensity}};
	for (const TPair<ULightComponent*, float>& Light : Lights)
	{
		if (!Light.Key)
		{
			continue;
		}
		const float Intensity = EaseToward(Generator.GetLightIntensity(Light.Key), Level * Light.Value, Rate);
		Generator.ApplyLightIntensity(Light.Key, Intensity);
		if (bSetVisibility)
		{
			Generator.ApplyLightVisibility(Light.Key, Intensity > 1.0f);
		}
	}
	if (Room.RectLight && Room.RectLightBaseIntensity > 0.0f)
	{
		return Generator.GetLightIntensity(Room.RectLight) / Room.RectLightBaseIntensity;
	}
	if (Room.Light && Room.LightBaseIntensity > 0.0f)
	{
		return Generator.GetLightIntensity(Room.Light) / Room.LightBaseIntensity;
	}
	return Level;
}

// Whether a fully lit steady room already shows its target everywhere.
bool IsSteadyRoomSettled(const AOstrelLevelGenerator& Generator, const FRoomData& Room, float Target, float HumVolume)
{
	if (Room.Light && FMath::Abs(Generator.GetLightIntensity(Room.Light) - Target * Room.LightBaseIntensity) > 1.0f)
	{
		return false;
	}
	if (Room.RectLight && FMath::Abs(Generator.GetLightIntensity(Room.RectLight) - Target * Room.RectLightBaseIntensity) > 0.1f)
	{
		return false;
	}
	if (!HasAnyLight(Room) && !(Target <= 0.05f || (Room.LightFixture && Room.LightFixture->GetMaterial(0) == Room.LightFixtureMID)))
	{
		return false;
	}
	return !Room.HumAudio || FMath::Abs(Room.HumAudio->VolumeMultiplier - FMath::Clamp(Target, 0.0f, 1.0f) * HumVolume) <= 0.01f;
}

void HoldRoomDark(AOstrelLevelGenerator& Generator, FRoomData& Room, const UOstrelLevelTheme* Theme)
{
	for (ULightComponent* Light : {static_cast<ULightComponent*>(Room.Light.Get()), static_cast<ULightComponent*>(Room.RectLight.Get())})
	{
		if (Light)
		{
			Generator.ApplyLightIntensity(Light, 0.0f);
			Generator.ApplyLightVisibility(Light, false);
		}
	}
	if (Room.LightFixtureMID)
	{
		Room.LightFixtureMID->SetScalarParameterValue(EmissiveMultiplier, 0.0f);
		UMaterialInterface* Unlit = Room.LightFixture ? GetUnlitFixtureMaterial(Generator, Theme) : nullptr;
		if (Unlit && Room.LightFixture->GetMaterial(0) != Unlit)
		{
			Room.LightFixture->SetMaterial(0, Unlit);
		}
	}
	SetHumVolume(Room, 0.0f);
}

void PulseAlarmRoom(
	AOstrelLevelGenerator& Generator, FRoomData& Room, const UOstrelLevelTheme* Theme, const FLightAnimation& Animation, float Time)
{
	// Neighbouring rooms pulse out of step.
	const float Phase = Room.GridX * 0.35f + Room.GridY * 0.65f + Time * Animation.AlarmPulseSpeed * 2.0f * UE_PI;
	const float Pulse =
		(FMath::Sin(Phase) + 1.0f) * 0.5f * (1.0f - Animation.AlarmPulseMinBrightness) + Animation.AlarmPulseMinBrightness;
	const float Level = Pulse * Room.LightDimFactor * Room.LightDistanceFade;
	if (Room.Light)
	{
		Generator.ApplyLightIntensity(Room.Light, Level * Room.LightBaseIntensity);
	}
	if (Room.RectLight)
	{
		Generator.ApplyLightIntensity(Room.RectLight, Level * Room.RectLightBaseIntensity);
	}
	ShowFixtureGlow(Generator, Room, Theme, Generator.ComputeFixtureGlow(Room, Level, Pulse * Room.LightDimFactor), AlarmSwapThreshold);
	SetHumVolume(Room, FMath::Clamp(Level, 0.0f, 1.0f) * Animation.HumVolume);
}

void FlickerRoom(AOstrelLevelGenerator& Generator, FRoomData& Room, const UOstrelLevelTheme* Theme, const FLightAnimation& Animation, float Time,
	float DeltaSeconds)
{
	if (Room.NextFlickerTime <= 0.0f)
	{
		// The first event waits a seeded moment, so the rooms of a level do not start together.
		Room.FlickerLevel = 1.0f;
		Room.FlickerEventCount = 0;
		Room.NextFlickerTime = Time + 0.2f + 2.8f * AOstrelLevelGenerator::DrawFraction(Generator.MakeCellSeed(Room.GridX, Room.GridY), 4);
	}
	if (Room.NextFlickerTime <= Time)
	{
		const FFlickerEvent Event = DrawFlickerEvent(Room.GridX, Room.GridY, Room.FlickerEventCount++, Animation.FlickerMinInterval, Animation.FlickerMaxInterval);
		Room.FlickerLevel = Event.Level;
		Room.NextFlickerTime = Time + Event.Duration;
	}
	const float Level = Room.LightDimFactor * Room.FlickerLevel * Room.LightDistanceFade;
	const float Rate = FMath::Clamp((Level >= 0.5f ? 15.0f : 30.0f) * DeltaSeconds, 0.0f, 1.0f);
	const float Relative = EaseRoomLights(Generator, Room, Level, Rate, true);
	ShowFixtureGlow(
		Generator, Room, Theme, Generator.ComputeFixtureGlow(Room, Relative, Room.LightDimFactor * Room.FlickerLevel), FlickerSwapThreshold);
	SetHumVolume(Room, FMath::Clamp(Relative, 0.0f, 1.0f) * Animation.HumVolume);
}

void SettleSteadyRoom(AOstrelLevelGenerator& Generator, FRoomData& Room, const UOstrelLevelTheme* Theme, float DeltaSeconds)
{
	const float HumVolume = GetHumVolume(Generator, Theme);
	const float Target = Room.LightDimFactor * Room.LightDistanceFade;
	if (Room.LightDimFactor >= 1.0f && IsSteadyRoomSettled(Generator, Room, Target, HumVolume))
	{
		return;
	}
	// A darkened room comes back quickly; other changes are eased in gently.
	const float Rate = FMath::Clamp((Room.LightDimFactor < 1.0f ? 20.0f : 3.0f) * DeltaSeconds, 0.0f, 1.0f);
	const float Relative = EaseRoomLights(Generator, Room, Target, Rate, false);
	ShowFixtureGlow(Generator, Room, Theme, Generator.ComputeFixtureGlow(Room, Relative, Room.LightDimFactor), SteadySwapThreshold);
	SetHumVolume(Room, FMath::Clamp(Relative, 0.0f, 1.0f) * HumVolume);
}
} // namespace

void AOstrelLevelGenerator::UpdateLightFlicker(float DeltaSeconds, const TArray<FOstrelStreamingCell>& PawnCells)
{
	const UWorld* World = GetWorld();
	if (GetNetMode() == NM_DedicatedServer || !World)
	{
		return;
	}
	const float Time = static_cast<float>(World->GetTimeSeconds());
	const double Animated = FMath::Min(RenderRadius, AnimatedRange);
	const double Steady = FMath::Min(RenderRadius, SteadyRange);
	for (TPair<int64, FRoomData>& Entry : LoadedRooms)
	{
		FRoomData& Room = Entry.Value;
		ApplyDistantBlendParameters(Room);
		const UOstrelLevelTheme* Theme = GetLayerTheme(Room.LayerIndex);
		if (IsLayerInBlackout(Room.LayerIndex))
		{
			HoldRoomDark(*this, Room, Theme);
			continue;
		}
		const double Distance = MinSquaredDistanceToCells(PawnCells, Room.GridX, Room.GridY, Room.LayerIndex);
		const FLightAnimation Animation = GetLightAnimation(*this, Theme);
		if (Animation.bAlarmLightMode || Animation.bLightsFlicker)
		{
			if (!(HasAnyLight(Room) || HasGlowingFixture(Room)) || Room.LightDistanceFade <= 0.0f || Distance > Animated * Animated)
			{
				continue;
			}
			if (Animation.bAlarmLightMode)
			{
				PulseAlarmRoom(*this, Room, Theme, Animation, Time);
			}
			else
			{
				FlickerRoom(*this, Room, Theme, Animation, Time, DeltaSeconds);
			}
			continue;
		}
		if (Distance > Steady * Steady || !(HasAnyLight(Room) || Room.HumAudio || HasGlowingFixture(Room)) || Room.LightDistanceFade <= 0.0f)
		{
			continue;
		}
		SettleSteadyRoom(*this, Room, Theme, DeltaSeconds);
	}
}
