// Clearing the current level build: every component, room, special room and effect of the build goes, and the next
// build gets a new generation number so its component names never meet the old ones. Seed, layers, players' states
// and the theme stay.

#include "Ostrel_Grove/Generation/OstrelLevelGenerator.h"

#include "Core/Logging.h"
#include "Engine/Components/AudioComponent.h"
#include "Engine/Components/BoxComponent.h"
#include "Engine/Components/DirectionalLightComponent.h"
#include "Engine/World/LevelStreamingDynamic.h"
#include "Engine/Components/NiagaraComponent.h"
#include "Engine/Components/PointLightComponent.h"
#include "Engine/Components/PostProcessComponent.h"
#include "Engine/Components/ProceduralMeshComponent.h"
#include "Engine/Components/RectLightComponent.h"
#include "Engine/Components/SkyAtmosphereComponent.h"
#include "Engine/Components/StaticMeshComponent.h"
#include "Engine/World/World.h"
#include "Ostrel_Grove/Generation/OstrelGeneratedComponents.h"
#include "Ostrel_Grove/Items/OstrelItemPickup.h"

using OstrelGeneratedComponents::DestroyAll;
using OstrelGeneratedComponents::DestroyAndForget;
using OstrelGeneratedComponents::IsLive;

namespace
{
// Destroys the actor's live components of one class that Keep does not spare; returns how many were found and how
// many went.
template <typename T, typename KeepFn>
TPair<int32, int32> DestroyComponentsOfClass(const AActor& Actor, KeepFn Keep)
{
	TArray<T*> Components;
	Actor.GetComponents(Components);
	int32 Destroyed = 0;
	for (T* Component : Components)
	{
		if (IsLive(Component) && !Keep(Component))
		{
			Component->DestroyComponent();
			++Destroyed;
		}
	}
	return {Components.Num(), Destroyed};
}


void StopAndForget(TObjectPtr<UAudioComponent>& Component)
{
	if (IsLive(Component.Get()))
	{
		Component->Stop();
	}
	DestroyAndForget(Component);
}
} // namespace

void AOstrelLevelGenerator::ClearLevel()
{
	// The shadow twins go before the light sweeps, then navigation and the distant scenery, then say what is being
	// cleared.
	if (RoomShadowOutput)
	{
		RoomShadowOutput->Clear(EOstrelShadowReleaseReason::LevelCleared);
	}
	ClearRuntimeNavigation();
	ClearDistantIndoorShell();
	UE_LOG(LogTemp, Verbose, TEXT("ClearLevel: Starting cleanup. bGeneratorInitialized=%d, LoadedRooms=%d, HasAuthority=%d"),
		bGeneratorInitialized ? 1 : 0, LoadedRooms.Num(), HasAuthority() ? 1 : 0);
	if (!bGeneratorInitialized)
	{
		UE_LOG(LogTemp, Warning, TEXT("ClearLevel: called before generator finished initializing."));
	}

	// The component sweeps; the sealer plane and the music survive them.
	const auto KeepNone = [](const UActorComponent*) { return false; };
	const TPair<int32, int32> Boxes = DestroyComponentsOfClass<UBoxComponent>(*this, KeepNone);
	UE_LOG(LogTemp, Verbose, TEXT("ClearLevel: Destroyed %d box collision components"), Boxes.Key);
	const TPair<int32, int32> Meshes =
		DestroyComponentsOfClass<UStaticMeshComponent>(*this, [this](const UActorComponent* Component) { return Component == SealerPlaneComponent; });
	UE_LOG(LogTemp, Verbose, TEXT("ClearLevel: Destroyed %d static mesh components"), Meshes.Value);
	HordeWallMesh = nullptr;
	ClearTerrainChunks();
	const TPair<int32, int32> Procedural = DestroyComponentsOfClass<UProceduralMeshComponent>(*this, KeepNone);
	if (Procedural.Key > 0)
	{
		UE_LOG(LogTemp, Verbose, TEXT("ClearLevel: Destroyed %d procedural mesh components"), Procedural.Key);
	}
	const TPair<int32, int32> PointLights = DestroyComponentsOfClass<UPointLightComponent>(*this, KeepNone);
	UE_LOG(LogTemp, Verbose, TEXT("ClearLevel: Destroyed %d point light components"), PointLights.Key);
	const TPair<int32, int32> RectLights = DestroyComponentsOfClass<URectLightComponent>(*this, KeepNone);
	UE_LOG(LogTemp, Verbose, TEXT("ClearLevel: Destroyed %d rect light components"), RectLights.Key);
	TArray<UAudioComponent*> AudioComponents;
	GetComponents(AudioComponents);
	for (UAudioComponent* Component : AudioComponents)
	{
		if (IsLive(Component) && Component != BackgroundMusicComponent && Component != WaterAmbienceComponent)
		{
			Component->Stop();
			Component->DestroyComponent();
		}
	}
	UE_LOG(LogTemp, Verbose, TEXT("ClearLevel: Destroyed %d audio components (excluding bg music)"), AudioComponents.Num());

	// Whatever the sweeps left of the rooms, and the streaming work queued for them.
	for (auto& Pair : LoadedRooms)
	{
		DestroyRoomContents(Pair.Value);
	}
	LoadedRooms.Empty();
	ActiveExitCount = 0;
	GenerationQueue.Empty();
	UnloadQueue.Empty();

	// Special rooms leave the world.
	for (const TObjectPtr<ULevelStreamingDynamic>& Level : LoadedSpecialRooms)
	{
		if (Level)
		{
			Level->SetShouldBeLoaded(false);
			Level->SetIsRequestingUnloadAndRemoval(true);
		}
	}
	LoadedSpecialRooms.Empty();
	SpecialRoomCells.Empty();

	// The level's supplies and their bookkeeping; the claims on disk stay, so a later roll leaves taken slots empty.
	for (const TWeakObjectPtr<AOstrelItemPickup>& Pickup : SpawnedItemPickups)
	{
		if (Pickup.IsValid())
		{
			Pickup->Destroy();
		}
	}
	SpawnedItemPickups.Empty();
	RolledSupplyCells.Empty();
	DormantSupplies.Empty();

	// Water and particles.
	DestroyAndForget(WaterPlaneComponent);
	bWaterActive = false;
	bAnimateWaterSurface = false;
	WaterMID = nullptr;
	CurrentWaterHeight = 0.0f;
	DestroyAll(DustParticleComponents);
	DestroyAll(MistParticleComponents);
	DestroyAll(AmbientFXComponents);
	DustNiagaraSystem = nullptr;
	MistNiagaraSystem = nullptr;
	AmbientFXNiagaraSystem = nullptr;
	bDustActive = false;

	// The pool values return to their reset values.
	ThemeCache.Pool = FOstrelPoolCache();

	// The hallway belongs to the active layer; while another layer's context is pushed it stays.
	if (ActiveLayerStack.IsEmpty())
	{
		StopAndForget(HordeAudioComponent);
		bLinearHallway = false;
		bHordeStarted = false;
		bFinishLineReached = false;
		EmergencyExits.Empty();
		bShortcutDoors = false;
		ShortcutGridY = 0;
		SafeZoneTiles = 0;
		SafeZoneEndY = 0.0f;
		bSafeZoneDisabled = false;
	}

	// Glitch and music.
	DestroyAndForget(NoclipPostProcess);
	VHSGlitchMID = nullptr;
	StopAndForget(BackgroundMusicComponent);
	StopAndForget(WaterAmbienceComponent);
	BackgroundMusicSound = nullptr;
	WaterAmbienceSound = nullptr;
	WaterFootstepSound = nullptr;
	WaterSplashSound = nullptr;
	FloorFootstepSound = nullptr;

	// A new generation: component names made from now on never meet the old ones.
	++LevelGeneration;
	GeneratedComponentSerial = 0;
	SpawnedStalkerCount = 0;
	StalkerSpawnTimer = 0.0f;
	LevelElapsedTime = 0.0f;
	RoomsBuiltCount = 0;
	UE_LOG(LogTemp, Verbose, TEXT("ClearLevel: Complete. New generation: %d"), LevelGeneration);
}

void AOstrelLevelGenerator::ClearTerrainChunks()
{
	for (auto& Pair : TerrainChunks)
	{
		DestroyAndForget(Pair.Value);
	}
	TerrainChunks.Empty();
	DestroyAndForget(CastleMeshComponent);
	bHasHighestTerrainPoint = false;
	DestroyAndForget(SunLightComponent);
	DestroyAndForget(OutdoorSkyComponent);
	UE_LOG(LogTemp, Verbose, TEXT("CleanupTerrainChunks: All terrain, castle, and sun components destroyed."));
}
