// The generator's smaller per-frame duties: stalkers a level forbids, rooms darkened around smilers and their slow
// recovery, the sanity darkness costs, the room lights' distance fade and their choice of shadow casters, the sealer
// plane, water and particle emitters that follow the local pawn, the effects quality and low-end lighting switches, and the
// day and night of outdoor levels.

#include "Ostrel_Grove/Generation/OstrelLevelGenerator.h"

#include "Core/Math/MathUtility.h"
#include "Engine/Assets/MaterialInstanceDynamic.h"
#include "Engine/Components/AudioComponent.h"
#include "Engine/Components/DirectionalLightComponent.h"
#include "Engine/Components/ExponentialHeightFogComponent.h"
#include "Engine/Components/NiagaraComponent.h"
#include "Engine/Components/PointLightComponent.h"
#include "Engine/Components/RectLightComponent.h"
#include "Engine/Components/SkyLightComponent.h"
#include "Engine/Components/StaticMeshComponent.h"
#include "Engine/GameFramework/Engine.h"
#include "Engine/GameFramework/Pawn.h"
#include "Engine/GameFramework/PlayerController.h"
#include "Engine/World/World.h"
#include "Ostrel_Grove/Generation/OstrelGeneratedComponents.h"
#include "Ostrel_Grove/Player/OstrelPlayer.h"
#include "Ostrel_Grove/Stalkers/OstrelStalker.h"

using OstrelGeneratedComponents::IsLive;

namespace
{
const FName EmissiveMultiplier(TEXT("EmissiveMultiplier"));
const FName SpawnRate(TEXT("SpawnRate"));
// Dawn and dusk: the sun's colour at the horizon.
const FLinearColor HorizonSunColor(1.0f, 0.5f, 0.2f, 1.0f);
const FLinearColor NightFogColor(0.02f, 0.03f, 0.06f, 1.0f);
constexpr float NightFogDensity = 0.02f;

// The pawn the machine's first local player controls; none on a dedicated server.
APawn* FindLocalPawn(const UWorld* World)
{
	const APlayerController* Controller = GEngine && World ? GEngine->GetFirstLocalPlayerController(World) : nullptr;
	return Controller ? Controller->GetPawn() : nullptr;
}
} // namespace

// The order matters. Forbidden stalkers go first so they darken nothing this frame, dimming runs
// before the sanity drain that reads its result, and the light pass comes after both so the lights
// show the current dim factors.
void AOstrelLevelGenerator::TickRoomEffects(float DeltaSeconds, bool bCentreChanged)
{
	if (HasAuthority())
	{
		RemoveForbiddenStalkers();
	}
	UpdateLightDimming(DeltaSeconds);
	if (HasAuthority())
	{
		ApplyDarknessDrain();
	}
	// Room lights on a cell change, while darkened rooms recover, and at their interval.
	LightUpdateAccumulator += DeltaSeconds;
	// The 0.02 floor caps the timed passes at 50 per second when the interval is set to zero or
	// less. A pass run for any of the three reasons restarts the timer.
	if (bCentreChanged || bLightRecoveryPending || LightUpdateAccumulator >= FMath::Max(LightFadeUpdateInterval, 0.02f))
	{
		LightUpdateAccumulator = 0.0f;
		UpdateRoomLights(CollectPawnCells());
	}
	UpdateLocalFollowers(DeltaSeconds);
	UpdateLightFlicker(DeltaSeconds, CollectPawnCells());
	if (RoomShadowOutput)
	{
		RoomShadowOutput->Tick(DeltaSeconds);
	}
}

// Stalkers on a layer without a theme are left alone. The loop only destroys; the list is
// compacted afterwards in one step.
void AOstrelLevelGenerator::RemoveForbiddenStalkers()
{
	for (const TWeakObjectPtr<AOstrelStalker>& Weak : SpawnedStalkers)
	{
		AOstrelStalker* Stalker = Weak.Get();
		if (!Stalker || Stalker->IsActorBeingDestroyed())
		{
			continue;
		}
		const UOstrelLevelTheme* Theme = GetLayerTheme(Stalker->EntityLayerIndex);
		const bool bForbidden = Theme && (Theme->ShouldBlockStalkerSpawns() ||
											 (Stalker->EntityType == EStalkerEntityType::Smiler && Theme->ShouldSuppressSmilerSpawns()));
		if (bForbidden)
		{
			Stalker->Destroy();
		}
	}
	// This also drops entries whose stalker was destroyed elsewhere, so later loops over the list
	// stay short.
	SpawnedStalkers.RemoveAll([](const TWeakObjectPtr<AOstrelStalker>& Stalker) { return !Stalker.IsValid() || Stalker->IsActorBeingDestroyed(); });
}

void AOstrelLevelGenerator::UpdateLightDimming(float DeltaSeconds)
{
	TArray<const AOstrelStalker*> Smilers;
	for (const TWeakObjectPtr<AOstrelStalker>& Stalker : SpawnedStalkers)
	{
		if (Stalker.IsValid() && !Stalker->IsActorBeingDestroyed() && Stalker->EntityType == EStalkerEntityType::Smiler)
		{
			Smilers.Add(Stalker.Get());
		}
	}
	// Lights away from every smiler recover; those near one are darkened again after the recovery step.
	RestoreDimmedRoomLights(DeltaSeconds, !Smilers.IsEmpty());
	for (const AOstrelStalker* Smiler : Smilers)
	{
		DarkenLightsAround(Smiler->GetActorLocation(), Smiler->SmilerDarkRadius, Smiler->EntityLayerIndex);
	}
}

// Each call closes a share of the gap to full brightness, fast at first and slower near the end.
// At the default rate of 1.5 and a 0.1 s frame, a factor of 0 becomes 0.15, then 0.2775.
void AOstrelLevelGenerator::RestoreDimmedRoomLights(float DeltaSeconds, bool bForce)
{
	if (!bLightRecoveryPending && !bForce)
	{
		return;
	}
	// Cleared first, then raised again by a room still below 0.999, or by DarkenLightsAround later
	// in the frame. While it stays up, the room lights are refreshed every frame.
	bLightRecoveryPending = false;
	for (auto& Pair : LoadedRooms)
	{
		FRoomData& Room = Pair.Value;
		if (Room.LightDimFactor >= 1.0f)
		{
			continue;
		}
		const UOstrelLevelTheme* Theme = GetLayerTheme(Room.LayerIndex);
		const float Rate = Theme ? Theme->LightDimRecoverySpeed : 1.5f;
		const float Missing = 1.0f - Room.LightDimFactor;
		// A rate of zero or less means instant recovery, not none. A gap under 0.0001 is closed at
		// once, since the proportional step alone would only creep towards 1.
		if (Rate <= 0.0f || Missing * Missing < 1e-8f)
		{
			Room.LightDimFactor = 1.0f;
			continue;
		}
		// The clamp limits the step to the whole remaining gap, so a long frame cannot push the
		// factor past 1.
		Room.LightDimFactor += FMath::Clamp(Rate * DeltaSeconds, 0.0f, 1.0f) * Missing;
		if (Room.LightDimFactor < 0.999f)
		{
			bLightRecoveryPending = true;
		}
	}
}

// Lowers the dim factor of rooms whose centre lies within the radius, on one layer only. The
// lights themselves change later, when UpdateRoomLights multiplies the factor in.
void AOstrelLevelGenerator::DarkenLightsAround(const FVector& Location, float Radius, int32 LayerIndex)
{
	// A layer index of -1 stands for the active layer.
	const int32 Layer = LayerIndex == -1 ? ActiveLayerIndex : LayerIndex;
	const UOstrelLevelTheme* Theme = GetLayerTheme(Layer);
	// The radius must be finite and positive because it sizes the cell loop and is divided by
	// below.
	if (!Theme || Theme->ShouldSuppressSmilerSpawns() || !FMath::IsFinite(Radius) || Radius <= 0.0f)
	{
		return;
	}
	const double Size = FMath::Max(static_cast<double>(Theme->RoomSize), 1.0);
	// One extra cell on each side covers a location anywhere inside its own cell. With rooms of
	// 500 and a radius of 1200 this gives 3 + 1 = 4, a block of 9 by 9 cells, and the distance
	// test below discards the corners.
	const int32 Reach = FMath::CeilToInt(Radius / Size) + 1;
	const FIntPoint Centre = GetCellOfLocation(Location, Size);
	const FVector Origin = GetRootComponent() ? GetActorLocation() : FVector::ZeroVector;
	for (int32 X = Centre.X - Reach; X <= Centre.X + Reach; ++X)
	{
		for (int32 Y = Centre.Y - Reach; Y <= Centre.Y + Reach; ++Y)
		{
			FRoomData* Room = LoadedRooms.Find(MakeRoomKey(X, Y, Layer));
			// A room with nothing to dim is not darkened here, so being near a smiler in it does
			// not by itself lead to a sanity drain.
			if (!Room || !(Room->Light || Room->RectLight || Room->HumAudio || (Room->LightFixture && Room->LightFixtureMID)))
			{
				continue;
			}
			const double DX = Origin.X + X * Size + Size / 2.0 - Location.X;
			const double DY = Origin.Y + Y * Size + Size / 2.0 - Location.Y;
			const double Distance = FMath::Sqrt(DX * DX + DY * DY);
			if (Distance > Radius)
			{
				continue;
			}
			// Full darkness reaches out to nine tenths of the radius, then fades over the last
			// tenth. With a radius of 1000, a centre at 900 gives 0, one at 950 gives 0.5, squared
			// to 0.25, and one at 1000 gives 1.
			const float K = FMath::Clamp(static_cast<float>(Distance * 10.0 / Radius - 9.0), 0.0f, 1.0f);
			// Taking the minimum lets the darkest of several smilers win and keeps a room that is
			// still recovering from being brightened here.
			Room->LightDimFactor = FMath::Min(K * K, Room->LightDimFactor);
			bLightRecoveryPending = true;
		}
	}
}

void AOstrelLevelGenerator::ApplyDarknessDrain()
{
	for (const TWeakObjectPtr<APawn>& Weak : AllPlayerPawns)
	{
		AOstrelPlayer* Player = Cast<AOstrelPlayer>(Weak.Get());
		if (!Player)
		{
			continue;
		}
		const FPlayerThemeState* State = FindPlayerThemeState(Player);
		// A player without a theme state is treated as standing on layer 0.
		const int32 Layer = State ? State->LayerIndex : 0;
		const UOstrelLevelTheme* Theme = GetLayerTheme(Layer);
		if (!Theme || Theme->ShouldSuppressSmilerSpawns() || Theme->DarknessSanityDrain <= 0.0f)
		{
			continue;
		}
		const FIntPoint Cell = GetCellOfLocation(Player->GetActorLocation(), FMath::Max(static_cast<double>(Theme->RoomSize), 1.0));
		const FRoomData* Room = LoadedRooms.Find(MakeRoomKey(Cell.X, Cell.Y, Layer));
		if (Room && Room->LightDimFactor < 0.5f)
		{
			// The loss starts at zero at a factor of 0.5, so there is no jump at the threshold,
			// and reaches the full drain at 0. A factor of 0.25 with a drain of 4 costs 2.
			Player->AddPendingSanityLoss((1.0f - 2.0f * Room->LightDimFactor) * Theme->DarknessSanityDrain);
		}
	}
}

void AOstrelLevelGenerator::UpdateRoomLights(const TArray<FOstrelStreamingCell>& PawnCells)
{
	// A dedicated server shows no light, and with every player's rooms loaded the pass would cost it milliseconds.
	if (GetNetMode() == NM_DedicatedServer)
	{
		return;
	}
	TArray<double> Points;
	CollectPawnPoints(Points);
	TArray<FShadowCandidate> Candidates;
	for (auto& Pair : LoadedRooms)
	{
		FRoomData& Room = Pair.Value;
		// Distances are squared throughout. Exact pawn positions are preferred; the streaming
		// cells stand in when there are none.
		const double Distance = Points.IsEmpty() ? MinSquaredDistanceToCells(PawnCells, Room.GridX, Room.GridY, Room.LayerIndex)
												 : MinSquaredDistanceToPoints(Points, Room.GridX, Room.GridY, Room.LayerIndex);
		Room.LightDistanceFade = ComputeLightDistanceFade(Distance, Room.LayerIndex);
		const bool bBlackout = IsLayerInBlackout(Room.LayerIndex);
		// Fade and dimming multiply: a fade of 0.5 and a dim factor of 0.4 give 0.2, so a base
		// intensity of 3000 becomes 600. A blackout overrides both.
		const float Level = bBlackout ? 0.0f : Room.LightDistanceFade * Room.LightDimFactor;
		// The dim factor is left out on purpose of visibility: a room darkened by a smiler keeps
		// its light switched on at zero intensity, while distance or a blackout switches it off.
		const bool bOn = !bBlackout && Room.LightDistanceFade > 0.0f;
		// The level scales the stored base intensity, not the current one, so repeated passes do
		// not compound.
		const TPair<ULocalLightComponent*, float> Lights[] = {{Room.RectLight.Get(), Room.RectLightBaseIntensity}, {Room.Light.Get(), Room.LightBaseIntensity}};
		for (const TPair<ULocalLightComponent*, float>& Light : Lights)
		{
			if (IsLive(Light.Key))
			{
				ApplyLightVisibility(Light.Key, bOn);
				ApplyLightIntensity(Light.Key, Level * Light.Value);
			}
		}
		const UOstrelLevelTheme* Theme = GetLayerTheme(Room.LayerIndex);
		if (Room.LightFixtureMID)
		{
			const float Flicker = Theme && Theme->bLightsFlicker ? Room.FlickerLevel : 1.0f;
			Room.LightFixtureMID->SetScalarParameterValue(EmissiveMultiplier, ComputeFixtureGlow(Room, Level, Flicker * Room.LightDimFactor));
		}
		if (IsLive(Room.HumAudio.Get()))
		{
			// The hum follows the light level, so it falls silent in a blackout and grows quieter
			// in a darkened room.
			const float Volume = FMath::Clamp(Level, 0.0f, 1.0f) * (Theme ? Theme->FluorescentHumVolume : ThemeCache.Lights.FluorescentHumVolume);
			if (Room.HumAudio->VolumeMultiplier != Volume)
			{
				Room.HumAudio->SetVolumeMultiplier(Volume);
			}
		}
		// Must follow the visibility and intensity changes above, because the candidate test reads
		// both back from the lights.
		CollectShadowCandidates(Room, Distance, Candidates);
	}
	PushShadowCandidates(Candidates);
}

// Layers without physical light units return early, leaving their lights' shadow flags untouched.
// Otherwise a light either becomes a candidate or has its shadows switched off here; the choice
// among candidates waits until every room has been visited.
void AOstrelLevelGenerator::CollectShadowCandidates(FRoomData& Room, double SquaredDistance, TArray<FShadowCandidate>& Candidates)
{
	const UOstrelLevelTheme* Theme = GetLayerTheme(Room.LayerIndex);
	if (!Theme || !Theme->bPhysicalLightUnits)
	{
		return;
	}
	RegisterRoomShadowLights(Room);
	// The low-end fill light never casts shadows.
	const TPair<ULocalLightComponent*, bool> Lights[] = {{Room.RectLight.Get(), true}, {Room.Light.Get(), !Room.bLightIsLowSpecFill}};
	for (const TPair<ULocalLightComponent*, bool>& Light : Lights)
	{
		if (!IsLive(Light.Key))
		{
			continue;
		}
		// The limit of 1e10 is a squared distance, equal to 100,000 units. Lights that are hidden
		// or nearly out are excluded so they do not compete for the shadow budget.
		if (Light.Value && Theme->bLightCastsShadows && IsLightVisible(Light.Key) && GetLightIntensity(Light.Key) > 0.01f && SquaredDistance < 1e10)
		{
			Candidates.Add({Light.Key, SquaredDistance});
		}
		else
		{
			Light.Key->SetCastShadows(false);
		}
	}
}

void AOstrelLevelGenerator::PushShadowCandidates(TArray<FShadowCandidate>& Candidates)
{
	if (!RoomShadowOutput)
	{
		return;
	}
	// Nearest first; equal distances by name, so every frame gives the same order.
	Candidates.Sort([](const FShadowCandidate& A, const FShadowCandidate& B)
		{ return A.SquaredDistance != B.SquaredDistance ? A.SquaredDistance < B.SquaredDistance : A.Light->GetFName().LexicalLess(B.Light->GetFName()); });
	TArray<ULightComponent*> Ordered;
	Ordered.Reserve(Candidates.Num());
	for (const FShadowCandidate& Candidate : Candidates)
	{
		Ordered.Add(Candidate.Light);
	}
	// The distances are not passed on, so the order of the list is all that tells the output which
	// lights are nearer.
	RoomShadowOutput->SetShadowTwinBudget(Ordered, GetShadowBudgetForQuality(GetShadowQualityIndex()));
}

void AOstrelLevelGenerator::UpdateLocalFollowers(float DeltaSeconds)
{
	const APawn* Pawn = FindLocalPawn(GetWorld());
	// Called before the null check, so the ambience is also updated when there is no local pawn.
	UpdateWaterAmbience(Pawn, DeltaSeconds);
	if (!Pawn)
	{
		return;
	}
	const FVector Location = Pawn->GetActorLocation();
	VisualFollowerAccumulator += DeltaSeconds;
	// Measured in the plane from the last placement, not the last frame, so slow walking adds up
	// while a change of height alone does not count. Moving 30 by 40 units gives 2500, just enough
	// for a step.
	const double Moved = FVector2D(Location.X - LastFollowerLocation.X, Location.Y - LastFollowerLocation.Y).SizeSquared();
	if (bFollowerPlaced && Moved < 2500.0 && VisualFollowerAccumulator < FMath::Max(VisualFollowerUpdateInterval, 0.0f))
	{
		// Between follower steps the water still bobs and animates where it is.
		UpdateWaterSurface(Pawn, false);
		return;
	}
	LastFollowerLocation = Location;
	bFollowerPlaced = true;
	VisualFollowerAccumulator = 0.0f;
	UpdateWaterSurface(Pawn, true);
	if (IsLive(SealerPlaneComponent.Get()))
	{
		const double Depth = ThemeCache.Pool.bSpawnDeepPools ? ThemeCache.Pool.DeepPoolDepth : 0.0;
		// The height comes from the level, not the pawn, so jumping does not move the plane. With
		// the other offsets at 0 and deep pools of 300, it lies at -500.
		const double Z = GetActorLocation().Z + CurrentLevelZOffset + FloorZOffset - Depth - 200.0;
		SealerPlaneComponent->SetWorldLocation(FVector(Location.X, Location.Y, Z));
	}
	PlaceDustEmitters(Location);
	if (bMistActive)
	{
		UpdateMistParticles(Pawn);
	}
	const int32 Count = AmbientFXComponents.Num();
	const double Radius = ThemeCache.Particles.AmbientFXSpawnRadius / 2.0;
	for (int32 Index = 0; Index < Count; ++Index)
	{
		if (IsLive(AmbientFXComponents[Index].Get()))
		{
			// Emitters stand evenly on a ring of half the spawn radius: four sit at 0, 90, 180 and
			// 270 degrees. A dead one keeps its slot, so the others do not shift.
			const double Angle = Index * 2.0 * UE_DOUBLE_PI / Count;
			AmbientFXComponents[Index]->SetWorldLocation(FVector(Location.X + FMath::Cos(Angle) * Radius, Location.Y + FMath::Sin(Angle) * Radius,
				Location.Z + ThemeCache.Particles.AmbientFXHeightOffset));
		}
	}
}

void AOstrelLevelGenerator::PlaceDustEmitters(const FVector& Location)
{
	const int32 Count = DustParticleComponents.Num();
	const double Radius = ThemeCache.Particles.DustSpawnRadius / 2.0;
	for (int32 Index = 0; Index < Count; ++Index)
	{
		if (IsLive(DustParticleComponents[Index].Get()))
		{
			// Spread over a 2 m band of heights so the emitters do not sit in one plane.
			const double Angle = Index * 2.0 * UE_DOUBLE_PI / Count;
			// The index fixes each height, so emitters keep their offsets as the pawn moves.
			// Indices 0 to 3 give -20, 47, 114 and -19.
			DustParticleComponents[Index]->SetWorldLocation(FVector(Location.X + FMath::Cos(Angle) * Radius, Location.Y + FMath::Sin(Angle) * Radius,
				Location.Z + FMath::Fmod(67.0f * Index, 200.0f) - 20.0));
		}
	}
}

void AOstrelLevelGenerator::RefreshDustForEffectsQuality()
{
	// Returning before the quality is stored means a change made while dust is inactive is still
	// picked up once dust is active.
	if (GetNetMode() == NM_DedicatedServer || !bDustActive)
	{
		return;
	}
	const int32 Quality = GetEffectsQuality();
	if (Quality == LastEffectsQuality)
	{
		return;
	}
	LastEffectsQuality = Quality;
	const float Rate = GetDustSpawnRate(Quality);
	for (UNiagaraComponent* Emitter : DustParticleComponents)
	{
		if (!IsLive(Emitter))
		{
			continue;
		}
		Emitter->SetVariableFloat(SpawnRate, Rate);
		// A running emitter is restarted with the new rate; an inactive one gets the rate but is
		// not started.
		if (Emitter->IsActive())
		{
			Emitter->ReinitializeSystem();
		}
	}
}

void AOstrelLevelGenerator::RefreshLowSpecLighting()
{
	const bool bLowSpec = NeedsLowSpecLighting();
	// Loaded rooms are visited only when the answer changes, so an unchanged setting costs just
	// the comparison.
	if (bLowSpec == bLowSpecLighting)
	{
		return;
	}
	bLowSpecLighting = bLowSpec;
	for (auto& Pair : LoadedRooms)
	{
		UpdateLowSpecFillLight(Pair.Value, bLowSpec);
	}
}

// TimeOfDay runs from 0 to 1 with noon at 0.5. Only the authority advances it; other machines
// light the scene from the value they hold.
void AOstrelLevelGenerator::UpdateDayNightCycle(float DeltaSeconds)
{
	if (!ThemeCache.Outdoor.bDayNightCycle)
	{
		return;
	}
	if (HasAuthority())
	{
		TimeOfDay += DeltaSeconds * ThemeCache.Outdoor.DayNightCycleSpeed;
		if (TimeOfDay >= 1.0f)
		{
			// Subtracting keeps the overshoot, so 1.02 continues at 0.02 and the cycle loses no
			// time at midnight.
			TimeOfDay -= 1.0f;
		}
	}
	const bool bNight = TimeOfDay <= 0.2f || TimeOfDay >= 0.8f;
	if (IsLive(SunLightComponent.Get()))
	{
		// At noon the pitch is 90 - 180 = -90, which points the light straight down.
		SunLightComponent->SetRelativeRotation(FRotator(90.0 - TimeOfDay * 360.0, 0.0, 0.0));
		if (bNight)
		{
			SunLightComponent->SetLightColor(ThemeCache.Outdoor.MoonColor);
			SunLightComponent->SetIntensity(ThemeCache.Outdoor.MoonIntensity);
		}
		else
		{
			// 0 at dawn and dusk, 1 at noon.
			const float Daylight = 1.0f - 2.0f * FMath::Abs((TimeOfDay - 0.2f) * 1.6666666f - 0.5f);
			// At a time of 0.35 Daylight is 0.5, giving a colour halfway between horizon and sun
			// and an intensity of 0.6 times the sun's.
			SunLightComponent->SetLightColor(HorizonSunColor + (ThemeCache.Outdoor.SunColor - HorizonSunColor) * Daylight);
			SunLightComponent->SetIntensity(FMath::Clamp(0.2f + 0.8f * Daylight, 0.1f, 1.0f) * ThemeCache.Outdoor.SunIntensity);
		}
	}
	TArray<UExponentialHeightFogComponent*> Fogs;
	CollectHeightFogComponents(Fogs);
	for (UExponentialHeightFogComponent* Fog : Fogs)
	{
		// The void fog keeps its own colour and density through day and night.
		if (Fog == VoidFogComponent)
		{
			continue;
		}
		if (bNight)
		{
			Fog->SetFogInscatteringColor(NightFogColor);
			Fog->SetFogDensity(NightFogDensity);
		}
		else if (CurrentTheme)
		{
			Fog->SetFogInscatteringColor(CurrentTheme->FogColor);
			Fog->SetFogDensity(CurrentTheme->FogDensity);
		}
	}
	SelectVisibleHeightFog();
}
