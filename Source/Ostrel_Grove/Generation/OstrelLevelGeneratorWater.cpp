// The water the local player sees and hears: one large plane that follows the player across open water (and snaps
// from room to room in the Poolrooms), the animation of its material and of the pool surfaces of the rooms, the
// water ambience that rises while the player wades or swims, and the ring of mist emitters around the player.

#include "Ostrel_Grove/Generation/OstrelLevelGenerator.h"

#include "Core/Math/MathUtility.h"
#include "Engine/Assets/MaterialInstanceDynamic.h"
#include "Engine/Assets/StaticMesh.h"
#include "Engine/Components/AudioComponent.h"
#include "Engine/Components/NiagaraComponent.h"
#include "Engine/Components/StaticMeshComponent.h"
#include "Engine/GameFramework/Pawn.h"
#include "Engine/World/World.h"
#include "Ostrel_Grove/Generation/OstrelGeneratedComponents.h"
#include "Ostrel_Grove/Player/OstrelPlayer.h"
#include "Ostrel_Grove/UI/OstrelGameUserSettings.h"

#include <initializer_list>

using OstrelGeneratedComponents::IsLive;

namespace
{
const FName PoolWaterSurfaceTag(TEXT("PoolWaterSurface"));

// The surface sits this far above the water height, clear of the pool floors at that height.
constexpr double SurfaceLift = 1.5;
// The widest plane, in rooms from its centre, and the Poolrooms' reach when distant rooms are drawn as a shell.
constexpr int32 MaxWaterRadius = 64;
constexpr int32 PoolroomsShellWaterRadius = 34;
// Mist emitters per atmosphere quality.
constexpr int32 MistEmittersByQuality[] = {1, 2, 4, 6};

void SetScalars(UMaterialInstanceDynamic& Material, std::initializer_list<const TCHAR*> Names, float Value)
{
	for (const TCHAR* Name : Names)
	{
		Material.SetScalarParameterValue(FName(Name), Value);
	}
}

bool DiffersBy(const FVector& A, const FVector& B, double Tolerance)
{
	return FMath::Abs(A.X - B.X) > Tolerance || FMath::Abs(A.Y - B.Y) > Tolerance || FMath::Abs(A.Z - B.Z) > Tolerance;
}

// The centre of the room cell holding a coordinate, cells of Size starting at Origin.
double SnapToCellCentre(double Value, double Origin, double Size)
{
	return (FMath::FloorToDouble((Value - Origin) / Size) + 0.5) * Size + Origin;
}
} // namespace

const UOstrelLevelTheme* AOstrelLevelGenerator::FindPawnWaterTheme(const APawn* Pawn, float& OutZOffset, int32& OutLayer) const
{
	if (const FPlayerThemeState* State = FindPlayerThemeState(Pawn))
	{
		OutZOffset = State->LevelZOffset;
		OutLayer = State->LayerIndex;
		return State->CurrentTheme.Get();
	}
	OutZOffset = CurrentLevelZOffset;
	OutLayer = ActiveLayerIndex;
	return GetNetMode() == NM_Standalone ? CurrentTheme.Get() : nullptr;
}

void AOstrelLevelGenerator::UpdateWaterSurface(const APawn* Pawn, bool bFollowPawn)
{
	const UWorld* World = GetWorld();
	if (GetNetMode() == NM_DedicatedServer || !Pawn || !World)
	{
		return;
	}
	float ZOffset = 0.0f;
	int32 Layer = 0;
	const UOstrelLevelTheme* Theme = FindPawnWaterTheme(Pawn, ZOffset, Layer);
	if (!Theme)
	{
		return;
	}
	const bool bPoolrooms = IsPoolroomsTheme(Theme);
	const bool bShowWater = Theme->bSpawnWater || bPoolrooms;
	UStaticMeshComponent* Plane = WaterPlaneComponent.Get();
	if (IsLive(Plane))
	{
		Plane->SetVisibility(bShowWater, true);
	}
	if (!bShowWater || !bWaterActive || !IsLive(Plane))
	{
		return;
	}

	const double Time = World->GetTimeSeconds();
	const double Base = SurfaceLift + Theme->WaterHeight + ZOffset + GetActorLocation().Z;
	// Pool water lies still; open water heaves slowly.
	const double Bob = bAnimateWaterSurface && !bPoolrooms ? 0.42 * FMath::Sin(0.55 * Time) : 0.0;
	const double Height = Bob + Base;
	const FVector Current = Plane->GetComponentLocation();
	FVector Wanted(Current.X, Current.Y, Height);
	if (bFollowPawn)
	{
		// Open water reaches as far as rooms are built; the Poolrooms' water reaches at least that far, and further
		// where distant rooms are drawn.
		int32 Radius = Theme->WaterVisibleRadius;
		if (bPoolrooms)
		{
			Radius = FMath::Max(Radius, Theme->bEnableDistantIndoorShell ? PoolroomsShellWaterRadius : RenderRadius);
		}
		else
		{
			Radius = FMath::Min(RenderRadius, Radius);
		}
		Radius = FMath::Min(Radius, MaxWaterRadius);
		if (Radius < 2)
		{
			Radius = 1;
		}
		const double Cell = FMath::Max(static_cast<double>(Theme->RoomSize), 1.0);
		const double HalfSize = (Radius + 1) * Cell;
		const FVector Extent = Plane->GetStaticMesh() ? Plane->GetStaticMesh()->GetBounds().BoxExtent : FVector::OneVector;
		const FVector Scale(HalfSize / FMath::Max(Extent.X, 1.0), HalfSize / FMath::Max(Extent.Y, 1.0), 1.0);
		const bool bRescaled = DiffersBy(Scale, Plane->GetComponentScale(), 0.001);
		if (bRescaled)
		{
			Plane->SetWorldScale3D(Scale);
		}
		const FVector Location = Pawn->GetActorLocation();
		const double Slack = FMath::Max(HalfSize - 2.0 * Theme->RoomSize, static_cast<double>(Theme->RoomSize));
		const bool bOutside = FMath::Abs(Location.X - Current.X) > Slack || FMath::Abs(Location.Y - Current.Y) > Slack;
		if (!bPoolrooms)
		{
			Wanted.X = Location.X;
			Wanted.Y = Location.Y;
		}
		else if (bRescaled || bOutside)
		{
			// Whole rooms at a time, so the plane's edge never shows inside the built rooms.
			const FVector Origin = GetActorLocation();
			Wanted.X = SnapToCellCentre(Location.X, Origin.X, Theme->RoomSize);
			Wanted.Y = SnapToCellCentre(Location.Y, Origin.Y, Theme->RoomSize);
		}
	}
	if ((bFollowPawn || bAnimateWaterSurface) && DiffersBy(Wanted, Current, 0.001))
	{
		Plane->SetWorldLocation(Wanted);
	}
	if (!bAnimateWaterSurface)
	{
		return;
	}

	const float Seconds = static_cast<float>(Time);
	WaterWaveTime = Theme->WaterWaveSpeed * Seconds;
	if (WaterMID)
	{
		UMaterialInstanceDynamic& Material = *WaterMID;
		const float Pan = Theme->WaterNormalPanSpeed * Seconds;
		SetScalars(Material, {TEXT("Time"), TEXT("WaterTime"), TEXT("WaveTime"), TEXT("RippleTime"), TEXT("Motion")}, WaterWaveTime);
		SetScalars(Material, {TEXT("GameTime"), TEXT("TimeSeconds")}, Seconds);
		SetScalars(Material, {TEXT("PanOffset"), TEXT("PanOffsetX"), TEXT("RipplePan"), TEXT("WavePan")}, Pan);
		SetScalars(Material, {TEXT("PanOffsetY")}, 0.7f * Pan);
		SetScalars(Material, {TEXT("Speed"), TEXT("WaveSpeed"), TEXT("WaterWaveSpeed")}, Theme->WaterWaveSpeed);
		SetScalars(Material, {TEXT("PanSpeed"), TEXT("NormalPanSpeed")}, Theme->WaterNormalPanSpeed);
		SetScalars(Material, {TEXT("Scale"), TEXT("WaveScale"), TEXT("WaterWaveScale"), TEXT("RippleScale")}, Theme->WaterWaveScale);
		SetScalars(Material, {TEXT("RippleAmplitude")}, 0.35f * Theme->WaterWaveScale);
		SetScalars(Material, {TEXT("RippleOpacity"), TEXT("SurfaceHighlight")}, bPoolrooms ? 0.12f : 0.18f);
		SetScalars(Material, {TEXT("FoamOpacity")}, bPoolrooms ? 0.04f : 0.06f);
		SetScalars(Material, {TEXT("HighlightOpacity")}, bPoolrooms ? 0.1f : 0.16f);
		SetScalars(Material, {TEXT("CausticIntensity")}, bPoolrooms ? 0.18f : 0.25f);
		Plane->SetCustomPrimitiveDataFloat(0, WaterWaveTime);
		Plane->SetCustomPrimitiveDataFloat(1, Seconds);
	}
	if (bPoolrooms)
	{
		return;
	}
	// The pools of the player's rooms rock gently, each room out of step with its neighbours.
	for (TPair<int64, FRoomData>& Entry : LoadedRooms)
	{
		const FRoomData& Room = Entry.Value;
		if (Room.LayerIndex != Layer)
		{
			continue;
		}
		const double Phase = 0.61 * Room.GridX + 1.9 * Time + 0.47 * Room.GridY;
		const FRotator Tilt(0.05 * FMath::Sin(0.73 * Phase), 0.0, 0.05 * FMath::Cos(0.67 * Phase));
		for (UStaticMeshComponent* Mesh : Room.MeshComponents)
		{
			if (IsLive(Mesh) && Mesh->ComponentHasTag(PoolWaterSurfaceTag))
			{
				const FVector Location = Mesh->GetComponentLocation();
				Mesh->SetWorldLocationAndRotation(FVector(Location.X, Location.Y, 0.9 * FMath::Sin(Phase) + Base), Tilt);
			}
		}
	}
}

float AOstrelLevelGenerator::GetWaterAmbienceVolume(const APawn* Pawn) const
{
	const AOstrelPlayer* Player = Cast<AOstrelPlayer>(Pawn);
	const FPlayerThemeState* State = Player ? FindPlayerThemeState(Player) : nullptr;
	const UOstrelLevelTheme* Theme = State ? State->CurrentTheme.Get() : nullptr;
	if (!Theme || !Theme->bSpawnWater || Theme != WaterAmbienceTheme.Get() || !FMath::IsFinite(Theme->WaterAmbienceVolume))
	{
		return 0.0f;
	}
	const bool bInWater = Player->bIsWading || Player->bIsSwimming;
	if (Theme->bWaterAmbienceRequiresMovement && !(bInWater && Player->GetVelocity().SizeSquared() > 100.0))
	{
		return 0.0f;
	}
	return FMath::Clamp(Theme->WaterAmbienceVolume, 0.0f, 2.0f);
}

void AOstrelLevelGenerator::UpdateWaterAmbience(const APawn* Pawn, float DeltaSeconds)
{
	UAudioComponent* Ambience = WaterAmbienceComponent.Get();
	if (GetNetMode() == NM_DedicatedServer || !IsLive(Ambience))
	{
		return;
	}
	const float Target = GetWaterAmbienceVolume(Pawn);
	const float Current = Ambience->VolumeMultiplier;
	const float Difference = Target - Current;
	float Volume = Difference * Difference < 1e-8f ? Target : Current + FMath::Clamp(DeltaSeconds * 5.0f, 0.0f, 1.0f) * Difference;
	if (Volume < 0.001f)
	{
		Volume = 0.0f;
	}
	Ambience->SetVolumeMultiplier(Volume);
	if (Target > 0.0f && !Ambience->IsPlaying())
	{
		Ambience->Play(0.0f);
	}
}

void AOstrelLevelGenerator::UpdateMistParticles(const APawn* Pawn)
{
	if (GetNetMode() == NM_DedicatedServer || !Pawn)
	{
		return;
	}
	float ZOffset = 0.0f;
	int32 Layer = 0;
	const UOstrelLevelTheme* Theme = FindPawnWaterTheme(Pawn, ZOffset, Layer);
	const UOstrelGameUserSettings* Settings = UOstrelGameUserSettings::GetOstrelGameUserSettings();
	const int32 Quality = Settings ? FMath::Clamp(Settings->AtmosphereQuality, 0, 3) : 1;
	int32 Count = FMath::Min(MistEmittersByQuality[Quality], MistParticleComponents.Num());
	if (!Theme || !Theme->bSpawnMistParticles || IsLayerInBlackout(Layer))
	{
		Count = 0;
	}
	const FVector Location = Pawn->GetActorLocation();
	double Height = Location.Z + (Theme ? Theme->MistHeightOffset : 0.0f);
	if (Theme && Theme->bWaterSurfaceMist && (Theme->bSpawnWater || Theme->MatchesLevelArchetype(EOstrelLevelArchetype::Poolrooms)))
	{
		// Mist over water hangs just above the surface, wherever the player's head is.
		Height = FMath::Clamp(Theme->WaterSurfaceMistHeightOffset, 0.0f, 200.0f) + Theme->WaterHeight + ZOffset + GetActorLocation().Z;
	}
	const double Radius = Theme ? Theme->MistSpawnRadius / 2.0 : 0.0;
	for (int32 Index = 0; Index < MistParticleComponents.Num(); ++Index)
	{
		UNiagaraComponent* Emitter = MistParticleComponents[Index].Get();
		if (!IsLive(Emitter))
		{
			continue;
		}
		if (Index >= Count)
		{
			Emitter->SetVisibility(false);
			Emitter->Deactivate();
			continue;
		}
		Emitter->SetVisibility(true);
		if (!Emitter->IsActive())
		{
			Emitter->Activate();
		}
		const double Angle = 2.0 * UE_DOUBLE_PI * Index / Count;
		Emitter->SetWorldLocation(FVector(Location.X + FMath::Cos(Angle) * Radius, Location.Y + FMath::Sin(Angle) * Radius, Height));
	}
}
