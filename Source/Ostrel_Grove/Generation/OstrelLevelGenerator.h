#pragma once

#include <initializer_list>

#include "Core/Crc.h"
#include "Core/Function.h"
#include "Core/Guid.h"
#include "Core/Map.h"
#include "Core/Optional.h"
#include "Core/Math/Box.h"
#include "Core/Math/BoxSphereBounds.h"
#include "Core/Math/IntPoint.h"
#include "Core/Math/RandomStream.h"
#include "Core/Math/Transform.h"
#include "Core/Math/Vector.h"
#include "Core/Math/Vector2D.h"
#include "Core/Set.h"
#include "CoreUObject/SoftObjectPtr.h"
#include "CoreUObject/WeakObjectPtr.h"
#include "Engine/GameFramework/Actor.h"
#include "Engine/World/TimerHandle.h"
#include "Ostrel_Grove/Arrival/OstrelArrival.h"
#include "Ostrel_Grove/Generation/OstrelLevelTheme.h"
#include "Ostrel_Grove/Generation/OstrelShadowLightOutput.h"
#include "Ostrel_Grove/Generation/OstrelStreamingPlan.h"
#include "Ostrel_Grove/Generation/OstrelThemeCache.h"

#include "OstrelLevelGenerator.generated.h"

class AOstrelChaseController;
class AOstrelItemPickup;
class AOstrelNavigationBounds;
struct FOstrelStanceCheckpoint;
class AOstrelStalker;
class APawn;
class ULevelStreamingDynamic;
class UBoxComponent;
class UDirectionalLightComponent;
class UExponentialHeightFogComponent;
class UInstancedStaticMeshComponent;
class UMaterialInterface;
class UNiagaraComponent;
class UNiagaraSystem;
class UPhysicalMaterial;
class UPostProcessComponent;
class UProceduralMeshComponent;
class USkyAtmosphereComponent;
class USkyLightComponent;
class USoundBase;
class UStaticMesh;
class UPointLightComponent;
class UPrimitiveComponent;
class URectLightComponent;
class USceneComponent;
class UStaticMeshComponent;
class UAudioComponent;
class UMaterialInstanceDynamic;
class ULocalLightComponent;
class USoundAttenuation;
class UTextureCube;

// One loaded room: the components that make it, its light state and its level exit.
USTRUCT()
struct FRoomData
{
	GENERATED_BODY()

	UPROPERTY()
	TArray<TObjectPtr<UStaticMeshComponent>> MeshComponents;
	UPROPERTY()
	TArray<TObjectPtr<UBoxComponent>> CollisionBoxes;
	// The room's loot pickups.
	UPROPERTY()
	TArray<TWeakObjectPtr<AActor>> GeneratedSupplies;
	UPROPERTY()
	TObjectPtr<UPointLightComponent> Light;
	UPROPERTY()
	TObjectPtr<URectLightComponent> RectLight;
	UPROPERTY()
	TObjectPtr<UAudioComponent> HumAudio;
	UPROPERTY()
	TObjectPtr<UStaticMeshComponent> LightFixture;
	UPROPERTY()
	TObjectPtr<UMaterialInstanceDynamic> LightFixtureMID;
	UPROPERTY()
	TObjectPtr<UMaterialInstanceDynamic> CeilingHandoffMID;
	// Every light the room made, in creation order, so unloading, clearing, blackouts and fades reach each one
	// even where a later light took over Light; RoomLightBaseIntensities holds each one's creation intensity.
	UPROPERTY()
	TArray<TObjectPtr<ULocalLightComponent>> RoomLights;
	TArray<float> RoomLightBaseIntensities;

	TArray<TWeakObjectPtr<UPrimitiveComponent>> StreamingFadeComponents;
	// The wall components of each side, so streaming can show one of two facing walls.
	TArray<TWeakObjectPtr<USceneComponent>> WallComponentsPlusY;
	TArray<TWeakObjectPtr<USceneComponent>> WallComponentsMinusY;
	TArray<TWeakObjectPtr<USceneComponent>> WallComponentsPlusX;
	TArray<TWeakObjectPtr<USceneComponent>> WallComponentsMinusX;
	TArray<TWeakObjectPtr<UPrimitiveComponent>> SurfaceLightingComponents;
	// -1 while no fade runs.
	double StreamingFadeStartTime = -1.0;
	float StreamingFadeDuration = 0.0f;
	int32 GridX = 0;
	int32 GridY = 0;
	int32 LayerIndex = 0;
	bool bBuilt = false;
	float LightBaseIntensity = 4000.0f;
	float RectLightBaseIntensity = 5000.0f;
	float LowSpecFillLumens = 0.0f;
	FVector LowSpecFillOffset = FVector::ZeroVector;
	float LowSpecFillRadius = 0.0f;
	bool bLightIsLowSpecFill = false;
	float FlickerLevel = 1.0f;
	float NextFlickerTime = 0.0f;
	int32 FlickerEventCount = 0;
	float LightDimFactor = 1.0f;
	float LightDistanceFade = 1.0f;
	bool bHasExit = false;
	FVector ExitLocation = FVector::ZeroVector;
	// Index into the theme's PossibleTransitions; -1 = none.
	int32 ExitTransitionIndex = -1;

	UPROPERTY()
	TObjectPtr<UAudioComponent> TransitionAudio;

	// The server's navigation job: the room's colliding geometry as last measured (empty when none counts).
	FBox NavigationBounds;
	bool bNavigationBoundsKnown = false;
};

// One live level layer of the world.
USTRUCT(BlueprintType)
struct FLevelLayerInfo
{
	GENERATED_BODY()

	UPROPERTY()
	TSoftObjectPtr<UOstrelLevelTheme> Theme;
	UPROPERTY()
	float ZOffset = 0.0f;
	UPROPERTY()
	int32 LayerSeed = 0;
	UPROPERTY()
	int32 StartingGridX = 0;
	UPROPERTY()
	int32 StartingGridY = 0;
	// The layer's chase controller; the server makes one for a linear hallway layer.
	UPROPERTY()
	TObjectPtr<AOstrelChaseController> ChaseController;
	UPROPERTY()
	bool bInitialized = false;
	UPROPERTY()
	int32 ActivePlayerCount = 0;
	UPROPERTY()
	int32 LayerIndex = 0;
	UPROPERTY()
	bool bInBlackout = false;

	bool bBlackoutTimerArmed = false;
	float BlackoutTimer = 0.0f;
};

// One registered pawn's level.
USTRUCT(BlueprintType)
struct FPlayerThemeState
{
	GENERATED_BODY()

	UPROPERTY()
	int32 PlayerId = 0;
	UPROPERTY()
	TWeakObjectPtr<APawn> PlayerPawn;
	UPROPERTY()
	TSoftObjectPtr<UOstrelLevelTheme> CurrentTheme;
	UPROPERTY()
	float LevelZOffset = 0.0f;
	UPROPERTY()
	int32 LayerIndex = 0;
	UPROPERTY()
	int32 GridX = 0;
	UPROPERTY()
	int32 GridY = 0;
	UPROPERTY()
	float LevelEntryTime = 0.0f;
	UPROPERTY()
	FOstrelArrivalCommit Arrival;
};

// What every machine needs to show one player's level transition.
USTRUCT(BlueprintType)
struct FThemeTransitionData
{
	GENERATED_BODY()

	UPROPERTY()
	int32 PlayerId = 0;
	UPROPERTY()
	TSoftObjectPtr<UOstrelLevelTheme> DestinationTheme;
	UPROPERTY()
	float DestinationZOffset = 0.0f;
	UPROPERTY()
	FVector NewLocation = FVector::ZeroVector;
	UPROPERTY()
	EOstrelTransitionType TransitionType = EOstrelTransitionType::Door;
};

// An uncollected supply of an unloaded room: enough to put it back exactly as it was left.
struct FOstrelDormantSupply
{
	TSoftObjectPtr<UOstrelItem> ItemData;
	// The pickup's root component in the world; identity when it had none.
	FTransform Transform = FTransform::Identity;
	int32 StackCount = 1;
	float Durability = -1.0f;
	bool bCanPickup = true;
	// Empty when the supply has no loot claim.
	FString ClaimDirectory;
	FString ClaimKey;
};

// Which sides of a cell have a wall (North = +Y, South = -Y, East = +X, West = -X).
struct FOstrelWallFlags
{
	bool bNorth = false;
	bool bSouth = false;
	bool bEast = false;
	bool bWest = false;

	int32 Count() const { return int32(bNorth) + int32(bSouth) + int32(bEast) + int32(bWest); }
	bool operator==(const FOstrelWallFlags& Other) const = default;
};

// The one generator of the world's endless room grid. Every machine builds the same rooms from the world seed, the
// theme, the layer and the cell, so only the seed, theme, layers and players' level states replicate.
// One scaled prototype cube of a furniture piece: its scale and its centre's offset from the piece's floor point.
struct FOstrelCubePart
{
	FVector Scale;
	FVector Offset;
};

UCLASS()
class AOstrelLevelGenerator : public AActor
{
	GENERATED_BODY()

public:
	explicit AOstrelLevelGenerator(const FObjectInitializer& ObjectInitializer = FObjectInitializer::Get());

	void BeginDestroy() override;
	void GetLifetimeReplicatedProps(TArray<FLifetimeProperty>& OutLifetimeProps) const override;
	void BeginPlay() override;
	void EndPlay(const EEndPlayReason::Type EndPlayReason) override;
	void Tick(float DeltaSeconds) override;

	// ---- Grid and geometry (overwritten from the theme) ----
	UPROPERTY(EditAnywhere, BlueprintReadWrite, Category = "Generation")
	float RoomSize = 800.0f;
	UPROPERTY(EditAnywhere, BlueprintReadWrite, Category = "Generation")
	float WallHeight = 350.0f;
	UPROPERTY(EditAnywhere, BlueprintReadWrite, Category = "Generation")
	float WallSpawnChance = 0.55f;
	UPROPERTY(EditAnywhere, BlueprintReadWrite, Category = "Generation")
	float RoomHoleChance = 0.1f;
	UPROPERTY(EditAnywhere, BlueprintReadWrite, Category = "Generation")
	float CorridorBlockingChance = 0.15f;
	UPROPERTY(EditAnywhere, BlueprintReadWrite, Category = "Generation")
	float TileOverlap = 2.0f;
	UPROPERTY(EditAnywhere, BlueprintReadWrite, Category = "Generation")
	float FloorZOffset = -1.0f;
	UPROPERTY(EditAnywhere, BlueprintReadWrite, Category = "Generation")
	float WallZOffset = 0.0f;
	UPROPERTY(EditAnywhere, BlueprintReadWrite, Category = "Generation")
	float CeilingZOffset = 350.0f;

	// ---- Streaming ----
	UPROPERTY(EditAnywhere, Category = "Streaming")
	int32 RenderRadius = 18;
	UPROPERTY(EditAnywhere, Category = "Streaming")
	int32 DedicatedServerRenderRadius = 10;
	UPROPERTY(EditAnywhere, Category = "Streaming")
	float UpdateInterval = 0.1f;
	UPROPERTY(EditAnywhere, Category = "Streaming")
	float VisualFollowerUpdateInterval = 0.033f;
	UPROPERTY(EditAnywhere, Category = "Streaming")
	float LightFadeUpdateInterval = 0.1f;
	UPROPERTY(EditAnywhere, Category = "Streaming")
	int32 MaxRoomsPerFrame = 4;
	UPROPERTY(EditAnywhere, Category = "Streaming")
	int32 DedicatedServerMaxRoomsPerFrame = 16;

	// ---- Stalkers ----
	UPROPERTY(EditAnywhere, Category = "Stalker")
	bool bSpawnStalker = true;
	UPROPERTY(EditAnywhere, Category = "Stalker")
	int32 NumStalkersToSpawn = 3;
	UPROPERTY(EditAnywhere, Category = "Stalker")
	float StalkersPerPlayerRatio = 0.15f;
	UPROPERTY(EditAnywhere, Category = "Stalker")
	float StalkerSpawnDelay = 10.0f;
	UPROPERTY(EditAnywhere, Category = "Stalker")
	float StalkerSpawnInterval = 5.0f;
	// The stalker class used when the theme lists none.
	UPROPERTY(EditAnywhere, Category = "Stalker")
	TSubclassOf<AOstrelStalker> StalkerClass;
	// The stalkers this generator created and that still stand, in creation order.
	UPROPERTY()
	TArray<TWeakObjectPtr<AOstrelStalker>> SpawnedStalkers;

	// ---- Other settings ----
	UPROPERTY(EditAnywhere, Category = "Transitions")
	float TransitionDoorPlayerThreshold = 0.25f;
	UPROPERTY(EditAnywhere, Category = "Effects")
	float GlitchFadeDuration = 1.5f;
	UPROPERTY(EditAnywhere, Category = "Effects")
	TObjectPtr<UMaterialInterface> VHSGlitchMaterial;

	// ---- Assets (walls, floor, ceiling and fixture follow the theme; sealer and physics keep the designer's) ----
	UPROPERTY(EditAnywhere, Category = "Assets")
	TObjectPtr<UStaticMesh> WallMesh;
	UPROPERTY(EditAnywhere, Category = "Assets")
	TObjectPtr<UStaticMesh> FloorMesh;
	UPROPERTY(EditAnywhere, Category = "Assets")
	TObjectPtr<UStaticMesh> CeilingMesh;
	UPROPERTY(EditAnywhere, Category = "Assets")
	TObjectPtr<UStaticMesh> LightFixtureMesh;
	UPROPERTY(EditAnywhere, Category = "Assets")
	TObjectPtr<UStaticMesh> SealerPlaneMesh;
	UPROPERTY(EditAnywhere, Category = "Assets")
	TObjectPtr<UStaticMesh> WaterMesh;
	UPROPERTY(EditAnywhere, Category = "Assets")
	TObjectPtr<UMaterialInterface> WallMaterial;
	UPROPERTY(EditAnywhere, Category = "Assets")
	TObjectPtr<UMaterialInterface> FloorMaterial;
	UPROPERTY(EditAnywhere, Category = "Assets")
	TObjectPtr<UMaterialInterface> CeilingMaterial;
	UPROPERTY(EditAnywhere, Category = "Assets")
	TObjectPtr<UMaterialInterface> LightFixtureMaterial;
	UPROPERTY(EditAnywhere, Category = "Assets")
	TObjectPtr<UMaterialInterface> SealerPlaneMaterial;
	UPROPERTY(EditAnywhere, Category = "Assets")
	TObjectPtr<UMaterialInterface> WaterMaterial;
	UPROPERTY(EditAnywhere, Category = "Assets")
	TObjectPtr<UPhysicalMaterial> WallPhysicsMaterial;
	UPROPERTY(EditAnywhere, Category = "Assets")
	TObjectPtr<USoundBase> FluorescentHumSound;
	UPROPERTY(EditAnywhere, Category = "Assets")
	TObjectPtr<USoundAttenuation> HumAttenuation;

	// ---- Replicated world state ----
	UPROPERTY(ReplicatedUsing = OnRep_WorldSeed)
	int32 WorldSeed = 0;
	UPROPERTY(ReplicatedUsing = OnRep_WorldSeed)
	FGuid ArrivalInstanceId;
	UPROPERTY(ReplicatedUsing = OnRep_WorldSeed)
	bool bWorldSeedReady = false;
	UPROPERTY(Replicated)
	int32 LevelSwitchCounter = 0;
	// The level designer's starting theme.
	UPROPERTY(EditAnywhere, ReplicatedUsing = OnRep_CurrentTheme, Category = "Theme")
	TObjectPtr<UOstrelLevelTheme> CurrentTheme;
	UPROPERTY(ReplicatedUsing = OnRep_PlayerThemeStates)
	TArray<FPlayerThemeState> PlayerThemeStates;
	UPROPERTY(ReplicatedUsing = OnRep_LevelLayers)
	TArray<FLevelLayerInfo> LevelLayers;
	UPROPERTY(Replicated)
	float TimeOfDay = 0.35f;
	UPROPERTY(Replicated)
	bool bHordeStarted = false;
	UPROPERTY(Replicated)
	bool bFinishLineReached = false;

	// ---- Active level ----
	UPROPERTY(VisibleAnywhere, BlueprintReadOnly, Category = "Level")
	float CurrentLevelZOffset = 0.0f;
	UPROPERTY(VisibleAnywhere, BlueprintReadOnly, Category = "Level")
	float CurrentWaterHeight = 0.0f;
	UPROPERTY(VisibleAnywhere, BlueprintReadOnly, Category = "Level")
	bool bWaterActive = false;
	// Whether the water surface moves; calm pool water keeps still unless its theme animates it.
	UPROPERTY(VisibleAnywhere, BlueprintReadOnly, Category = "Level")
	bool bAnimateWaterSurface = false;

	// ---- Per-theme assets, resolved when a theme is applied ----
	UPROPERTY()
	TObjectPtr<UStaticMesh> PillarMesh;
	UPROPERTY()
	TObjectPtr<UMaterialInterface> PillarMaterial;
	UPROPERTY()
	TObjectPtr<UStaticMesh> ColumnMesh;
	UPROPERTY()
	TObjectPtr<UMaterialInterface> ColumnMaterial;
	UPROPERTY()
	TObjectPtr<UMaterialInterface> DeepPoolFloorMaterial;
	UPROPERTY()
	TObjectPtr<UStaticMesh> LadderMesh;
	UPROPERTY()
	TObjectPtr<UMaterialInterface> LadderMaterial;
	UPROPERTY()
	TObjectPtr<UStaticMesh> RailingMesh;
	UPROPERTY()
	TObjectPtr<UMaterialInterface> RailingMaterial;
	UPROPERTY()
	TObjectPtr<UStaticMesh> PipeMesh;
	UPROPERTY()
	TObjectPtr<UMaterialInterface> PipeMaterial;
	UPROPERTY()
	TObjectPtr<UStaticMesh> StaircaseMesh;
	UPROPERTY()
	TObjectPtr<UMaterialInterface> StaircaseMaterial;
	UPROPERTY()
	TObjectPtr<UStaticMesh> SlideMesh;
	UPROPERTY()
	TObjectPtr<UMaterialInterface> SlideMaterial;
	UPROPERTY()
	TObjectPtr<UStaticMesh> DivingBoardMesh;
	UPROPERTY()
	TObjectPtr<UMaterialInterface> DivingBoardMaterial;
	UPROPERTY()
	TObjectPtr<UStaticMesh> DrainMesh;
	UPROPERTY()
	TObjectPtr<UMaterialInterface> DrainMaterial;
	UPROPERTY()
	TObjectPtr<UStaticMesh> WallTrimMesh;
	UPROPERTY()
	TObjectPtr<UMaterialInterface> WallTrimMaterial;
	UPROPERTY()
	TObjectPtr<UMaterialInterface> CeilingConnectorMaterial;
	UPROPERTY()
	TObjectPtr<UStaticMesh> ChairMesh;
	UPROPERTY()
	TObjectPtr<UMaterialInterface> ChairMaterial;
	UPROPERTY()
	TObjectPtr<UStaticMesh> TableMesh;
	UPROPERTY()
	TObjectPtr<UMaterialInterface> TableMaterial;
	UPROPERTY()
	TObjectPtr<UStaticMesh> OutletMesh;
	UPROPERTY()
	TObjectPtr<UMaterialInterface> OutletMaterial;
	UPROPERTY()
	TObjectPtr<UStaticMesh> FilingCabinetMesh;
	UPROPERTY()
	TObjectPtr<UMaterialInterface> FilingCabinetMaterial;
	UPROPERTY()
	TObjectPtr<UNiagaraSystem> DustNiagaraSystem;
	UPROPERTY()
	TObjectPtr<UNiagaraSystem> MistNiagaraSystem;
	UPROPERTY()
	TObjectPtr<UNiagaraSystem> AmbientFXNiagaraSystem;
	UPROPERTY(Transient)
	TArray<TObjectPtr<USoundBase>> ResolvedAmbientSounds;
	UPROPERTY()
	TObjectPtr<USoundBase> BackgroundMusicSound;
	UPROPERTY()
	TObjectPtr<USoundBase> WaterAmbienceSound;
	UPROPERTY()
	TObjectPtr<USoundBase> WaterFootstepSound;
	UPROPERTY()
	TObjectPtr<USoundBase> WaterSplashSound;
	UPROPERTY()
	TObjectPtr<USoundBase> FloorFootstepSound;
	UPROPERTY()
	TObjectPtr<USoundBase> HordeSound;
	UPROPERTY()
	TObjectPtr<USoundBase> BlackoutStartSound;
	UPROPERTY()
	TObjectPtr<USoundBase> BlackoutEndSound;
	UPROPERTY()
	TObjectPtr<UStaticMesh> HallwayDoorMesh;
	UPROPERTY()
	TObjectPtr<UMaterialInterface> HallwayDoorMaterial;
	UPROPERTY()
	TObjectPtr<UMaterialInterface> HallwayLockedDoorMaterial;
	UPROPERTY()
	TObjectPtr<UStaticMesh> HallwayExitSignMesh;
	UPROPERTY()
	TObjectPtr<UMaterialInterface> HallwayExitSignMaterial;
	UPROPERTY()
	TObjectPtr<UStaticMesh> HallwayObstacleMesh;
	UPROPERTY()
	TArray<TObjectPtr<UStaticMesh>> HallwayObstacleMeshList;
	UPROPERTY()
	TObjectPtr<UMaterialInterface> HallwayObstacleMaterial;
	UPROPERTY()
	TObjectPtr<UOstrelLevelTheme> FinishDoorDestination;
	UPROPERTY()
	TObjectPtr<UOstrelLevelTheme> ShortcutDoorDestination;
	UPROPERTY()
	TObjectPtr<UOstrelLevelTheme> EmergencyExitDestination;
	UPROPERTY(Transient)
	TArray<TObjectPtr<UStaticMesh>> VisualDecorationMeshes;
	UPROPERTY(Transient)
	TArray<TObjectPtr<UMaterialInterface>> VisualDecorationMaterials;
	UPROPERTY()
	TObjectPtr<UMaterialInterface> TerrainMaterial;
	UPROPERTY()
	TObjectPtr<UMaterialInterface> TerrainMaterialSecondary;
	UPROPERTY()
	TObjectPtr<UStaticMesh> GrassMeshAsset;
	UPROPERTY()
	TObjectPtr<UMaterialInterface> GrassMaterialAsset;
	UPROPERTY()
	TObjectPtr<UStaticMesh> TreeMeshAsset;
	UPROPERTY()
	TObjectPtr<UMaterialInterface> TreeMaterialAsset;
	UPROPERTY()
	TArray<TObjectPtr<UStaticMesh>> StructureMeshList;
	UPROPERTY()
	TObjectPtr<UMaterialInterface> StructureMaterialAsset;
	UPROPERTY()
	TObjectPtr<UStaticMesh> CastleMeshAsset;
	UPROPERTY()
	TObjectPtr<UMaterialInterface> CastleMaterialAsset;
	UPROPERTY()
	TObjectPtr<UOstrelLevelTheme> CastleExitDestination;

	// ---- Components made at run time ----
	UPROPERTY(VisibleAnywhere, Instanced)
	TObjectPtr<UStaticMeshComponent> SealerPlaneComponent;
	UPROPERTY(VisibleAnywhere, Instanced)
	TObjectPtr<UStaticMeshComponent> WaterPlaneComponent;
	UPROPERTY(VisibleAnywhere, Instanced)
	TObjectPtr<UMaterialInstanceDynamic> WaterMID;
	UPROPERTY(VisibleAnywhere, Instanced)
	TObjectPtr<UExponentialHeightFogComponent> VoidFogComponent;
	UPROPERTY(VisibleAnywhere, Instanced)
	TObjectPtr<UExponentialHeightFogComponent> AtmosphericFogComponent;
	UPROPERTY(VisibleAnywhere, Instanced)
	TObjectPtr<USkyLightComponent> SkyLightComponent;
	UPROPERTY(VisibleAnywhere, Instanced)
	TObjectPtr<UDirectionalLightComponent> SunLightComponent;
	UPROPERTY(VisibleAnywhere, Instanced)
	TObjectPtr<USkyAtmosphereComponent> OutdoorSkyComponent;
	UPROPERTY(VisibleAnywhere, Instanced)
	TObjectPtr<UPostProcessComponent> LevelPostProcess;
	UPROPERTY(VisibleAnywhere, Instanced)
	TObjectPtr<UPostProcessComponent> NoclipPostProcess;
	UPROPERTY(VisibleAnywhere, Instanced)
	TObjectPtr<UMaterialInstanceDynamic> VHSGlitchMID;
	UPROPERTY(VisibleAnywhere, Instanced)
	TArray<TObjectPtr<UNiagaraComponent>> DustParticleComponents;
	UPROPERTY(VisibleAnywhere, Instanced)
	TArray<TObjectPtr<UNiagaraComponent>> MistParticleComponents;
	UPROPERTY(VisibleAnywhere, Instanced)
	TArray<TObjectPtr<UNiagaraComponent>> AmbientFXComponents;
	UPROPERTY(VisibleAnywhere, Instanced)
	TObjectPtr<UAudioComponent> BackgroundMusicComponent;
	UPROPERTY(VisibleAnywhere, Instanced)
	TObjectPtr<UAudioComponent> WaterAmbienceComponent;
	// The theme the water ambience was started for.
	UPROPERTY()
	TWeakObjectPtr<const UOstrelLevelTheme> WaterAmbienceTheme;
	UPROPERTY(VisibleAnywhere, Instanced)
	TObjectPtr<UAudioComponent> HordeAudioComponent;
	UPROPERTY(VisibleAnywhere, Instanced)
	TObjectPtr<UStaticMeshComponent> HordeWallMesh;
	UPROPERTY(VisibleAnywhere, Instanced)
	TObjectPtr<UStaticMeshComponent> CastleMeshComponent;
	UPROPERTY(VisibleAnywhere, Instanced)
	TObjectPtr<UInstancedStaticMeshComponent> DistantPoolCeilings;
	UPROPERTY(VisibleAnywhere, Instanced)
	TObjectPtr<UInstancedStaticMeshComponent> DistantPoolRisers;
	UPROPERTY(VisibleAnywhere, Instanced)
	TObjectPtr<UInstancedStaticMeshComponent> DistantPoolEndWalls;
	UPROPERTY(VisibleAnywhere, Instanced)
	TObjectPtr<UInstancedStaticMeshComponent> DistantMazeWalls;
	UPROPERTY(VisibleAnywhere, Instanced)
	TObjectPtr<UInstancedStaticMeshComponent> DistantMazeFixtures;
	UPROPERTY(VisibleAnywhere, Instanced)
	TArray<TObjectPtr<UStaticMeshComponent>> DistantIndoorShell;
	UPROPERTY(VisibleAnywhere, Instanced)
	TMap<int64, TObjectPtr<UProceduralMeshComponent>> TerrainChunks;
	// Server only: one navigation bounds volume per layer that has loaded rooms.
	UPROPERTY(VisibleAnywhere)
	TMap<int32, TObjectPtr<AOstrelNavigationBounds>> RuntimeNavigationBounds;
	// The player pawns and stalkers registered as navigation invokers by the last navigation job.
	TArray<TWeakObjectPtr<AActor>> NavigationInvokers;

	// ---- Bookkeeping ----
	// Keyed by MakeRoomKey; reflected, so garbage collection sees every component a room holds.
	UPROPERTY()
	TMap<int64, FRoomData> LoadedRooms;
	// The special rooms streamed in, in load order.
	UPROPERTY()
	TArray<TObjectPtr<ULevelStreamingDynamic>> LoadedSpecialRooms;

	UPROPERTY()
	TWeakObjectPtr<APawn> CachedPlayerPawn;
	UPROPERTY()
	TArray<TWeakObjectPtr<APawn>> AllPlayerPawns;

	UFUNCTION()
	void OnRep_WorldSeed();
	UFUNCTION()
	void OnRep_CurrentTheme();
	UFUNCTION()
	void OnRep_PlayerThemeStates();
	UFUNCTION()
	void OnRep_LevelLayers();

	UFUNCTION(BlueprintPure, Category = "Theme")
	UOstrelLevelTheme* GetCurrentTheme() const { return CurrentTheme; }
	UFUNCTION(BlueprintPure, Category = "Hallway")
	bool IsLinearHallway() const { return bLinearHallway; }

	bool IsNight() const { return TimeOfDay < 0.2f || TimeOfDay > 0.8f; }
	bool IsAnyPlayerAtZOffset(float ZOffset) const;

	// ---- Remote calls (their visible effects belong to the lighting, sound and transition code) ----
	UFUNCTION(NetMulticast, Unreliable)
	void MulticastPlayTransitionSound(USoundBase* Sound, FVector Location, float Volume);
	virtual void MulticastPlayTransitionSound_Implementation(USoundBase* Sound, FVector Location, float Volume);
	UFUNCTION(NetMulticast, Reliable)
	void MulticastEndBlackout();
	virtual void MulticastEndBlackout_Implementation();
	UFUNCTION(NetMulticast, Reliable)
	void MulticastStartBlackout(float Duration);
	virtual void MulticastStartBlackout_Implementation(float Duration);
	UFUNCTION(NetMulticast, Reliable)
	void MulticastLayerBlackout(int32 LayerIndex, bool bBlackout);
	virtual void MulticastLayerBlackout_Implementation(int32 LayerIndex, bool bBlackout);
	UFUNCTION(NetMulticast, Reliable)
	void MulticastOnPlayerTransition(const FThemeTransitionData& TransitionData);
	virtual void MulticastOnPlayerTransition_Implementation(const FThemeTransitionData& TransitionData);
	// A player's request to move its own pawn to another level; the server admits the theme, makes the travel and
	// announces it.
	UFUNCTION(Server, Reliable, WithValidation)
	void ServerRequestLevelTransition(APawn* Player, UOstrelLevelTheme* DestinationTheme, EOstrelTransitionType TransitionType);
	virtual bool ServerRequestLevelTransition_Validate(APawn* Player, UOstrelLevelTheme* DestinationTheme, EOstrelTransitionType TransitionType);
	virtual void ServerRequestLevelTransition_Implementation(
		APawn* Player, UOstrelLevelTheme* DestinationTheme, EOstrelTransitionType TransitionType);
	// Server: turns a layer's lights out or back on and tells every machine; nothing when the layer already is so.
	void SetLayerBlackout(int32 LayerIndex, bool bBlackout);
	// The atmosphere (fogs, sky lights) of the local viewer's layer for its blackout state; not on a dedicated server.
	void RefreshLayerLighting();
	// Re-applies the light state of every loaded room of a layer, all lights off when forced.
	void ApplyLayerRoomLights(int32 LayerIndex, bool bForceOff);
	// Server, every frame: a player at a room's exit travels to the exit's level.
	void TriggerExitTravel();
	// Server, every frame on an outdoor level with its castle: the first player within reach of the castle travels to
	// the castle's destination (the level's first exit destination when it names none); one player a frame.
	void CheckCastleEntry();

	// Shows the level card of a theme to the local player after a local level change.
	UFUNCTION(BlueprintCallable, Category = "Transitions")
	void ShowLevelTransitionPopup(UOstrelLevelTheme* Theme);
	// The theme whose card this machine showed last; none on a machine without a local player.
	const UOstrelLevelTheme* GetLastShownTransitionTheme() const { return LastShownTransitionTheme.Get(); }
	// Transitions seen through MulticastOnPlayerTransition, newest last; the transition card reads them.
	const TArray<FThemeTransitionData>& GetReceivedTransitions() const { return ReceivedTransitions; }
	// Layer blackouts announced by the server: layer index -> in blackout.
	const TMap<int32, bool>& GetAnnouncedLayerBlackouts() const { return AnnouncedLayerBlackouts; }

	// ---- Players and layers ----
	// Registers a pawn once: appended to AllPlayerPawns, cached when no pawn is, and on the server given a theme
	// state on the current theme unless it has one.
	void RegisterPlayerPawn(APawn* Pawn);
	// Forgets a pawn that leaves: its travel mark, its layer's player count and theme state, its registration.
	void UnregisterPlayerPawn(APawn* Pawn);
	// The owning client's pawn became usable: it is bound to the client's arrival and the local level is prepared for
	// it, unless it already stands in its completed arrival.
	void OnLocalPawnReady(APawn* Pawn);
	// The pawn's level is ready around it: seed known, its theme and initialised layer present, the pawn within one
	// cell of its recorded cell and near its layer's floor. The state and layer are copied out.
	bool IsPawnOnReadyLayer(const APawn* Pawn, FPlayerThemeState& OutState, FLevelLayerInfo& OutLayer) const;

	// ---- Level arrival ----
	// Whether the pawn's arrival holds back its input and moves. Server: while its record awaits the owner's
	// acknowledgement or was rejected. Client, for its own pawn: while the local level is not checked, the arrival is
	// unconfirmed or it was rejected.
	bool IsPlayerArrivalBlocking(const APawn* Pawn) const;
	// The server commits the pawn's current placement as its next arrival revision, kept in its theme state; a
	// remote owner is frozen and sent the commit to prepare. False (nothing changed) when the arrival cannot be
	// made; true also for a standalone pawn nobody controls.
	bool BeginPlayerArrival(APawn* Pawn);
	// The fence (instance and revision) moves must carry: the pawn's committed arrival, when it belongs to this
	// world, the pawn's current level and layer and (on a dedicated server) its current life; on a client, only once
	// the arrival is completed.
	bool GetPlayerArrivalFence(const APawn* Pawn, FGuid& OutInstance, uint32& OutRevision) const;
	// The owner acknowledged an arrival: checked against the record, its controller, level state and life, the
	// deadline and the stance, then released into walking and confirmed.
	void HandleArrivalAcknowledgement(APawn* Pawn, const FOstrelArrivalIdentity& Identity);
	// Per tick on both sides: arrivals whose other side never answered in time are rejected; the server forgets
	// records of pawns that are gone.
	void ExpirePendingArrivals();
	// Ends the pawn's arrival for good: frozen, and its player sent back to the main menu with the message, once.
	void RejectPlayerArrival(APawn* Pawn, const FString& Message);
	// Client: binds the locally controlled pawn to the arrival records, fresh ones for a new pawn.
	bool BeginClientArrival(APawn* Pawn);
	// Client: sorts a received commit (new, repeated, stale or conflicting); false when it must be offered again.
	bool HandleArrivalCommit(APawn* Pawn, const FOstrelArrivalCommit& Commit);
	// Client: once the replicated state shows the pending arrival, installs its pose; true when the level may be
	// built around it.
	bool PrepareClientArrival(APawn* Pawn, const FPlayerThemeState& State);
	// Client: checks the built level at the committed pose and acknowledges; true when acknowledged (or nothing was
	// pending).
	bool FinishClientArrivalPreparation(APawn* Pawn);
	// Client: the server confirmed; the pawn walks, the camera fades in and the level card shows.
	void HandleArrivalConfirmation(APawn* Pawn, const FOstrelArrivalIdentity& Identity);
	// The client gives up its arrival (it is leaving the server): rejected, nothing pending any more.
	void AbandonClientArrival();

	// Server: each pawn's latest arrival.
	TMap<TWeakObjectPtr<APawn>, FOstrelPendingArrival> PendingArrivals;
	// Client: the local pawn's arrival records.
	TWeakObjectPtr<APawn> ClientArrivalOwner;
	FOstrelArrivalCommit ClientPendingArrival;
	FOstrelArrivalCommit ClientCompletedArrival;
	uint32 ClientPreparedRevision = 0;
	uint32 ClientAcknowledgedRevision = 0;
	// Platform seconds; 0 when none runs.
	double ClientArrivalDeadline = 0.0;
	// The local level for the pending arrival is not built and checked yet.
	bool bClientArrivalGeometryPending = false;
	// A revision was accepted and is not confirmed yet.
	bool bClientArrivalUnconfirmed = false;
	// Terminal until another local pawn is bound.
	bool bClientArrivalRejected = false;

	// Writes the pawn's theme state for a theme and the location it was placed at, moving it between layers, and
	// begins its arrival there.
	void UpdatePlayerThemeState(APawn* Pawn, UOstrelLevelTheme* Theme, const FVector& Location);
	// UpdatePlayerThemeState without beginning the arrival.
	void WritePlayerThemeState(APawn* Pawn, UOstrelLevelTheme* Theme, const FVector& Location);

	// ---- Void recovery (OstrelLevelGeneratorVoid.cpp) ----
	// Far enough below a theme's lowest floor that nothing of the level is there any more.
	static constexpr double VoidDepth = 500.0;
	// A live pawn that fell into the void under its level is put back on a floor of its own layer near where it fell,
	// in its stance, and its arrival begins again; true when it was.
	bool RecoverPawnFromVoid(APawn* Pawn);
	// The server's watch over every registered pawn.
	void RecoverPawnsFromVoid();
	// Whether Z lies in the void under a theme.
	bool IsInVoid(const UOstrelLevelTheme* Theme, double Z) const;

	// ---- Level travel (OstrelLevelGeneratorTravel.cpp) ----
	// The server moves one pawn (none: the cached pawn, else the first player's) into a theme's level: to Destination
	// in a stance (0..2) facing Yaw, or without one as a fresh, standing arrival near the layer's start and away
	// from the other players there. It builds the rooms around the arrival, places the pawn on their floor, writes
	// its theme state and begins its arrival; the theme becomes the generator's active level. False, with nothing
	// changed, when no safe place was found; a refused arrival sends the player back to the menu.
	bool TravelPlayerToTheme(UOstrelLevelTheme* Theme, APawn* Pawn, const TOptional<FVector>& Destination, float Yaw, uint8 Stance);
	// Begins the pawn's arrival after a placement (recording the player's level); a refusal freezes the pawn and
	// sends its player back to the menu with Reason.
	bool BeginArrivalOrReturnToMenu(APawn* Pawn, const UOstrelLevelTheme& Theme, const TCHAR* Reason);
	// Restores a saved checkpoint of this world into a theme's level through the travel.
	bool RestorePlayerCheckpoint(UOstrelLevelTheme* Theme, APawn* Pawn, const FOstrelStanceCheckpoint& Checkpoint);
	// Development travels: a fresh arrival of the default pawn, or of the given one (none: the default).
	UFUNCTION(BlueprintCallable, Category = "Travel")
	void SwitchLevel(UOstrelLevelTheme* NewTheme);
	UFUNCTION(BlueprintCallable, Category = "Travel")
	void NoclipToLevel(UOstrelLevelTheme* NewTheme, APawn* Player);
	const FPlayerThemeState* FindPlayerThemeState(const APawn* Pawn) const;
	// The pawn's layer and theme from its theme state (the layer's theme when the state names none); layer 0 and
	// no theme for a pawn without a state.
	const UOstrelLevelTheme* FindPawnLayerTheme(const APawn* Pawn, int32& OutLayer) const;
	FPlayerThemeState* GetPlayerThemeState(const APawn* Pawn);
	UFUNCTION(BlueprintCallable, Category = "Players")
	bool GetPlayerThemeStateByRef(APawn* Player, FPlayerThemeState& OutState) const;
	FLevelLayerInfo* FindLayerInfo(const UOstrelLevelTheme* Theme);
	// The theme's layer, created at the end of LevelLayers on first use; none only for a null theme.
	FLevelLayerInfo* GetOrCreateLayerForTheme(UOstrelLevelTheme* Theme);
	// The layer's theme: its record's theme, else the current theme on the active layer.
	UOstrelLevelTheme* GetLayerTheme(int32 LayerIndex) const;
	// The floor height of a layer: its theme's level offset (the active one without a theme) above the generator.
	float GetLayerFloorZ(int32 LayerIndex) const;
	// Sets up the active linear hallway: its layer and start, extent, safe zone, shortcut door and emergency exits.
	void RebuildLayerBookkeeping();
	double GetHallwayStartY() const { return HallwayStartY; }
	double GetHallwayEndY() const { return HallwayEndY; }
	float GetSafeZoneEndY() const { return SafeZoneEndY; }
	bool IsSafeZoneDisabled() const { return bSafeZoneDisabled; }
	bool HasShortcutDoors() const { return bShortcutDoors; }
	int32 GetShortcutGridY() const { return ShortcutGridY; }
	// Hallway row -> the emergency exit there is unlocked.
	const TMap<int32, bool>& GetEmergencyExits() const { return EmergencyExits; }
	// Makes a layer the one rooms are built on, saving the current context; every call is paired with one
	// RestoreActiveLayer. A layer without a theme record only changes the index.
	void SetActiveLayer(int32 LayerIndex);
	void RestoreActiveLayer();
	// The chase controller of the pawn's layer; none without a theme state or a controller there.
	AOstrelChaseController* GetChaseControllerForPawn(const APawn* Pawn) const;
	// Metres the cached pawn has come along its hallway; 0 outside a hallway chase.
	UFUNCTION(BlueprintPure, Category = "Hallway")
	float GetPlayerDistanceMeters() const;
	// Metres the cached pawn is ahead of the horde; 99999 outside a hallway chase.
	UFUNCTION(BlueprintPure, Category = "Hallway")
	float GetHordeDistanceBehind() const;
	// The cached pawn's hallway length in metres; 0 outside a hallway chase.
	UFUNCTION(BlueprintPure, Category = "Hallway")
	float GetHallwayLengthMeters() const;
	// The pawn stands in the safe start zone of its layer's hallway chase.
	bool IsPawnInHallwaySafeZone(const APawn* Pawn) const;
	bool IsCachedPawnChaseParticipant() const;
	// Whether the location still lies in the active layer's hallway start zone; false without a chase there.
	bool IsLocationInActiveLayerSafeZone(const FVector& Location) const;
	// The active layer's chase holds the hallway plan: the generator's hallway cache takes it over.
	void ResetCurrentLayerChase();
	// Server: the hallway layer's chase controller, started from the active hallway plan.
	void SpawnLayerChase(FLevelLayerInfo& Layer);
	// Gives the world its arrival instance once; it then stays for the generator's lifetime.
	void EnsureArrivalInstanceId();
	// ---- Grounding (OstrelLevelGeneratorGrounding.cpp) ----
	// The lowest walkable height the theme can produce: its layer floor, less the deepest pool or flooded court, less
	// the lowest terrain of a procedural outdoor level. The lowest finite double for no theme.
	double GetThemeFloorZ(const UOstrelLevelTheme* Theme) const;
	// Whether the pawn could stand with its capsule centre at Point in a stance (0 standing, 1 crouched, 2 prone):
	// the stance's capsule there is clear and a walkable floor of this generator's rooms lies under it. Level only:
	// other pawns do not count, for a client whose copies of them may still stand where they were.
	bool TraceCheckpointFloor(APawn* Pawn, const FVector& Point, uint8 Stance, bool bLevelOnly = false) const;
	// TraceCheckpointFloor in the stance the pawn's capsule is in now; false for a pawn without the game's movement.
	bool IsCheckpointValidForPawn(APawn* Pawn, const FVector& Point) const;
	// A standing place for a fresh arrival around Target (the arrival cell's centre) on the theme's layer: the first
	// of a small grid of points over a walkable generated floor, not in deep water, at least MinDistance (horizontally)
	// from every other player of the layer, where a standing capsule fits.
	bool FindFreshArrivalLocation(const UOstrelLevelTheme* Theme, APawn* Pawn, int32 LayerIndex, const FVector& Target, double MinDistance,
		FVector& OutLocation) const;
	// Whether a pawn of the layer other than Pawn stands closer than Distance (horizontally) to Location.
	bool IsOtherPlayerWithin(const APawn* Pawn, int32 LayerIndex, const FVector& Location, double Distance) const;
	// The saved centre when the pose still fits there; else, on maze and pool levels, the nearest point of the saved
	// cell where the stance fits on the cell's own floor.
	bool FindCheckpointRecoveryLocation(const UOstrelLevelTheme* Theme, APawn* Pawn, const FVector& SavedCentre, FVector& OutLocation,
		uint8 Stance) const;
	// The location with its height set to stand on the floor at FloorZ (or on a pool gallery or walkway above it).
	FVector ResolveGroundedPawnLocation(APawn* Pawn, const FVector& Location, float FloorZ) const;
	// Pawns placed by a travel; they may not take an exit until they have once stood away from every exit.
	TSet<TWeakObjectPtr<APawn>> TravelledPawns;

	// ---- Room grid ----
	static int64 MakeRoomKey(int32 GridX, int32 GridY, int32 LayerIndex);
	int64 GetRoomKey(int32 GridX, int32 GridY) const { return MakeRoomKey(GridX, GridY, ActiveLayerIndex); }
	FRandomStream MakeCellSeed(int32 GridX, int32 GridY) const;
	FVector GetCellWorldLocation(int32 GridX, int32 GridY) const;
	FOstrelStreamingCell GetPawnStreamingCell(const APawn* Pawn) const;
	bool IsNearSpawnCell(int32 GridX, int32 GridY) const;
	bool IsCellInsideLevel(int32 GridX, int32 GridY, int32 LayerIndex) const;
	// A layer whose level has no fixed layout: every cell lies inside it.
	bool IsLayerEndless(int32 LayerIndex) const;
	bool IsCellInsideHallway(int32 GridX, int32 GridY) const;
	FOstrelWallFlags GetUnsharedWallFlags(int32 GridX, int32 GridY) const;
	FOstrelWallFlags GetWallFlags(int32 GridX, int32 GridY) const;
	bool IsUpperGalleryCell(int32 GridX, int32 GridY) const;
	bool IsDeepPoolCell(int32 GridX, int32 GridY) const;
	bool IsDryCourtCell(int32 GridX, int32 GridY) const;
	// The floor drop of a flooded cell (cm, 0 or negative).
	float GetFloodedFloorOffset(int32 GridX, int32 GridY) const;
	float GetDeepPoolDepth(int32 GridX, int32 GridY) const;
	// (min, max) ceiling height of a theme; (0, 0) without one.
	static TPair<double, double> GetThemeCeilingHeightRange(const UOstrelLevelTheme* Theme);
	float GetCellCeilingHeight(int32 GridX, int32 GridY) const;
	bool IsExitCell(int32 GridX, int32 GridY) const;
	// The cell's own case for an exit: outside the spawn area, far enough, its roll below the theme's chance and a
	// wall to hold the door (exactly three on dead-end-only levels). Needs a theme.
	bool IsExitCandidate(int32 GridX, int32 GridY) const;
	bool IsRoomLoaded(int32 GridX, int32 GridY) const { return LoadedRooms.Contains(GetRoomKey(GridX, GridY)); }
	UFUNCTION(BlueprintCallable, Category = "Generation")
	bool IsWorldLocationInLoadedRoom(FVector WorldLocation, int32 LayerIndex) const;
	static bool IsPoolroomsTheme(const UOstrelLevelTheme* Theme);
	// Streams the theme's special room in at the cell when its roll claims the cell; true when it did.
	bool TrySpawnSpecialRoom(int32 GridX, int32 GridY);
	bool IsSpecialRoomCell(int32 GridX, int32 GridY) const { return SpecialRoomCells.Contains(GetRoomKey(GridX, GridY)); }
	// Whether the theme's special room would claim the cell (the first draw of the cell stream).
	bool RollsSpecialRoom(int32 GridX, int32 GridY) const;
	// A loaded room of the layer around the pawn whose exit is within 2 m and leads somewhere; none otherwise.
	const FRoomData* FindExitRoomNearPawn(const APawn* Pawn, const UOstrelLevelTheme* Theme, int32 LayerIndex) const;
	// The same, but a pawn that arrived by travel gets none until it has stood away from every exit once.
	const FRoomData* FindExitRoomForTravel(APawn* Pawn, const UOstrelLevelTheme* Theme, int32 LayerIndex);
	// An element (a door) standing against wall WallIndex at Anchor, centred along it, 2 cm proud of its face.
	static FTransform MakeWallTransform(const FBoxSphereBounds& MeshBounds, const FVector& Scale, const FVector& Anchor, int32 WallIndex,
		float WallHalfThickness);
	// A wall outlet at distance Along from the room corner on wall WallIndex; needs OutletMesh and WallMesh.
	FTransform GetOutletTransform(const FVector& RoomCorner, int32 WallIndex, float Along) const;
	// The highest free walkable surface of the room under Location, for resting loot on furniture or floor.
	bool FindSupplySurface(const FRoomData& Room, const FVector& Location, FVector& OutSurfacePoint) const;
	bool IsPawnNearCastle(const APawn* Pawn) const;
	// The engine's prototyping cube, which room construction treats as a placeholder.
	static bool IsStockCubeMesh(const UStaticMesh* Mesh);
	// Smooth 2-D value noise (the classic integer hash, smoothstep-blended corners).
	static float ValueNoise2D(float X, float Y);

	// Removes everything of the current level build (rooms, special rooms, water, particles, music, the hallway
	// state of the active layer) and starts a new generation; seed, layers, theme states and the theme stay.
	UFUNCTION(BlueprintCallable, Category = "Generation")
	void ClearLevel();
	int32 GetLevelGeneration() const { return LevelGeneration; }

	// ---- Room construction ----
	// Poolrooms dressing of a cell: pillars, corner columns, drains, ladder, handrail, pipe, staircase, slide and
	// diving board, or the raised gallery or narrow walkway that takes the cell's place.
	void SpawnPoolroomsDecorations(int32 GridX, int32 GridY, const FVector& Corner, float CeilingHeight, FRoomData& Room);
	void SpawnPoolGallery(int32 GridX, int32 GridY, const FVector& Corner, FRoomData& Room);
	void SpawnPoolWalkway(int32 GridX, int32 GridY, const FVector& Corner, FRoomData& Room);
	// Vertical faces closing the step where a flooded court meets a higher neighbouring floor; not on a dedicated server.
	void SpawnCourtStepFaces(int32 GridX, int32 GridY, const FVector& Corner, FRoomData& Room);
	// A mesh standing against wall Side (0 North .. 3 West) facing into the room, centred along it, its back 2 cm in
	// front of the wall's inner face and its bounds bottom at FloorZ; identity without a mesh.
	FTransform GetWallMountTransform(const UStaticMesh* Mesh, const FVector& Corner, int32 Side, double FloorZ) const;
	// Office furniture of a cell: chair, table, outlet and filing cabinet, solid on every machine.
	void SpawnRoomFurniture(int32 GridX, int32 GridY, const FVector& Corner, float CeilingHeight, TArray<TObjectPtr<UStaticMeshComponent>>& MeshComponents);
	// The theme's purely visual decorations of a cell, batched per mesh and material; none on a dedicated server.
	void SpawnVisualDecorations(int32 GridX, int32 GridY, const FVector& Corner, float CeilingHeight, FRoomData& Room);
	// A blocking furniture piece whose scaled, rotated bounds centre lands on Centre; appended to the meshes.
	UStaticMeshComponent* AddFurniturePiece(UStaticMesh* Mesh, UMaterialInterface* Material, const FVector& Centre, const FRotator& Rotation,
		const FVector& Scale, TArray<TObjectPtr<UStaticMeshComponent>>& MeshComponents);
	// The height-field chunk of an outdoor cell with its collision, then its grass and tree.
	void GenerateTerrainChunk(int32 GridX, int32 GridY, FRoomData& Room);
	void SpawnTerrainVegetation(int32 GridX, int32 GridY, TArray<TObjectPtr<UStaticMeshComponent>>& MeshComponents);
	// At most one of the theme's structures on an outdoor cell: drawn by the structure density, never next to the
	// start cell and only on flat enough ground; it lives and unloads with the room.
	void SpawnOutdoorStructures(int32 GridX, int32 GridY, FRoomData& Room);
	// Octave value noise in -1..1 over the cached terrain octaves.
	float FractalNoise(float X, float Y) const;
	// The ground height at a world position, above the layer's base.
	float GetTerrainHeight(double WorldX, double WorldY) const;
	// Seats the gateway landmark on the highest terrain point; a landmark a player is near (three interaction radii)
	// stays where it is.
	void UpdateCastle();
	// The highest terrain point built so far (world position); false before any chunk.
	bool GetHighestTerrainPoint(FVector& OutLocation) const;
	// Authority: puts a room's dormant supplies back, or else rolls the cell's fresh supplies once per level
	// generation (with durable claims on a dedicated server). Corner is the cell's minimum corner; LiftZ raises the
	// probe above the floor.
	void SpawnRoomSupplies(int32 GridX, int32 GridY, const FVector& Corner, float LiftZ, FRoomData& Room);
	// Authority: turns a room's uncollected supplies into dormant records and destroys their actors.
	void StashRoomSupplies(FRoomData& Room);
	// Every supply pickup made by room generation that may still live.
	UPROPERTY()
	TArray<TWeakObjectPtr<AOstrelItemPickup>> SpawnedItemPickups;
	// Cells whose fresh roll was taken in this level generation.
	TSet<FOstrelStreamingCell> RolledSupplyCells;
	// Uncollected supplies of unloaded rooms, per cell and layer.
	TMap<FOstrelStreamingCell, TArray<FOstrelDormantSupply>> DormantSupplies;
	// Server: creates one stalker dressed for the current theme (its class, kind, layer, number and speeds).
	void SpawnStalker();
	// Where a new stalker is placed around the cached player: a cell behind the view, else one hidden from it, else
	// straight behind; moved clear of obstacles and onto navigation.
	FVector PickStalkerSpawnLocation();
	// The spawn search's steps, tests drive them one by one.
	struct FStalkerSpawnView
	{
		const APawn* Pawn = nullptr;
		FVector Location = FVector::ZeroVector;
		FVector Eye = FVector::ZeroVector;
		// The view's horizontal direction.
		FVector Forward = FVector(1.0, 0.0, 0.0);
		// The search's reach in cells, and the pawn's cell it is counted from.
		int32 Reach = 8;
		FIntPoint BaseCell = FIntPoint(0, 0);
	};
	FStalkerSpawnView MakeStalkerSpawnView(const APawn& Pawn) const;
	// The centre, at eye height, of the cell Cells away from the base cell along Direction.
	FVector GetStalkerSpawnCellCentre(const FStalkerSpawnView& View, const FVector& Direction, double Cells) const;
	static double DrawStalkerSpawnCells(const FStalkerSpawnView& View, const FRandomStream& Stream);
	bool FindStalkerSpawnBehind(const FStalkerSpawnView& View, const FRandomStream& Stream, FVector& OutSpot) const;
	// A cell whose line of sight from the eye is blocked by anything but the generator's own rooms.
	bool FindStalkerSpawnOutOfSight(const FStalkerSpawnView& View, const FRandomStream& Stream, FVector& OutSpot) const;
	// Spot, or the first of its eight neighbours 2 m away where a stalker's capsule overlaps nothing.
	FVector ClearStalkerSpawnPoint(const FVector& Spot) const;
	// Spot on the navigation mesh at the active floor's standing height; unchanged off navigation.
	FVector ProjectStalkerSpawnPoint(const FVector& Spot) const;
	// The darkest loaded room of the layer within 7 rooms of Near (then the nearest), its centre on the layer's floor
	// + 90; false without a layer theme or such a room. Smilers roam to it.
	bool FindStalkerSpawnLocation(int32 LayerIndex, const FVector& Near, FVector& OutLocation) const;
	// Adds a live entity once to SpawnedStalkers and gives it this generator.
	void RegisterStalker(AOstrelStalker* Stalker);
	// Server: destroys every entity whose own layer's theme forbids it (no entities there, or a Smiler where Smilers
	// are suppressed) and drops the entries that are gone, keeping the others' order.
	void EnforceStalkerLayers();
	int32 GetSpawnedStalkerCount() const { return SpawnedStalkerCount; }
	// Seconds the level has run, against which the stalker spawn grace counts: the stalker cadence advances it,
	// clearing the level and a travel into a level of a longer grace restart it.
	float LevelElapsedTime = 0.0f;
	// Server: starts a blackout of a drawn length at once, unless one runs.
	void StartBlackout();
	bool IsBlackoutActive() const { return bBlackoutActive; }
	float GetBlackoutDuration() const { return BlackoutDuration; }
	// Each frame. With layer records the server runs every layer's own countdown and every machine refreshes the
	// lighting of its viewer's layer; without them the server counts a running generator-wide blackout to its end, and
	// the wait to the next one down to a start. The theme's blackout permission decides.
	void UpdateBlackoutSchedule(float DeltaSeconds);
	// Server: the countdown of every layer someone stands in flips its blackout when it runs out; a layer that is
	// empty or whose theme has no blackouts has its lights back at once.
	void UpdateLayerBlackouts(float DeltaSeconds);
	// Theme application: no blackout runs, and the first one waits a drawn interval when the theme has blackouts.
	void ResetBlackoutSchedule(const UOstrelLevelTheme& Theme);
	float GetNextBlackoutDelay() const { return NextBlackoutDelay; }
	// The full-screen glitch of a noclip trip, at full strength; it then fades out over GlitchFadeDuration.
	void StartNoclipGlitch();
	// (Re)starts the fade of the glitch to nothing, one step every sixtieth of a second.
	void StartGlitchFade();
	// One step of the fade; at its end the timer stops and a glitch faded to nothing leaves the view.
	void UpdateGlitchFade();
	bool IsGlitchFading() const;
	float GetGlitchIntensity() const { return CurrentGlitchIntensity; }
	// Server, every frame: the stalker cadence (held while a hallway's start lies in its chase's safe zone; then the
	// level's grace, the first delay, the interval; faster at night).
	void UpdateStalkerSchedule(float DeltaSeconds);
	UPostProcessComponent* GetNoclipPostProcess() const { return NoclipPostProcess; }
	// Builds the room of a cell on the active layer (floor, ceiling, walls, exit, hallway fittings, light) unless
	// the cell is outside the level, loaded or given to a special room.
	void GenerateRoom(int32 GridX, int32 GridY);
	// A floor slab at Location (its top at Location.Z + ZAdjust + the mesh top) and its walkable box, whose top
	// face is at Location.Z; the box joins the room's collision. Null without a mesh.
	UStaticMeshComponent* SpawnFloor(UStaticMesh* Mesh, const FVector& Location, const FVector& Scale, float HalfThickness, FRoomData* Room,
		float ZAdjust, UMaterialInterface* Material);
	// A wall panel, its reverse-culled back face and a blocking box at least max(Thickness, 50) thick.
	UStaticMeshComponent* SpawnWallWithThinCollision(UStaticMesh* Mesh, const FVector& Location, const FRotator& Rotation, const FVector& Scale,
		float Thickness, UBoxComponent*& OutBox, UStaticMeshComponent*& OutBackface);
	// A visual mesh without collision.
	UStaticMeshComponent* SpawnMeshComponent(UStaticMesh* Mesh, const FVector& Location, const FRotator& Rotation, const FVector& Scale);
	// Applies a room's light state (fade, dimming, blackout when forced off) to its lights, fixture and hum.
	void ApplyRoomLightEmissive(FRoomData& Room, bool bForceOff);
	bool IsLayerInBlackout(int32 LayerIndex) const;
	// Feeds the room's surfaces the distant-lighting blend (custom data 28 to 30); the light value is 0 when forced
	// off or in a blackout.
	void ApplyRoomSurfaceLighting(FRoomData& Room, bool bForceOff);
	// The distance fade of a light SquaredCellDistance cells (squared) from the nearest pawn.
	float ComputeLightDistanceFade(double SquaredCellDistance, int32 LayerIndex) const;
	float ComputeRoomLightFade(int32 GridX, int32 GridY) const;
	// The smallest squared cell distance from a cell to the pawn points (x, y, layer triples) or pawn cells on its
	// layer; the largest double when none is on it.
	static double MinSquaredDistanceToPoints(const TArray<double>& Points, int32 GridX, int32 GridY, int32 LayerIndex);
	static double MinSquaredDistanceToCells(const TArray<FOstrelStreamingCell>& Cells, int32 GridX, int32 GridY, int32 LayerIndex);
	// The fixture's emissive for a light level and a glow: none in a blackout, the glow where the theme keeps it,
	// else the level, blended toward the glow in near rooms of levels with a distant indoor shell.
	float ComputeFixtureGlow(const FRoomData& Room, float Level, float Glow) const;
	// Every loaded room's distance fade from the pawns, and its lights, fixture and hum at that fade, its dimming
	// and its layer's blackout. Nothing on a dedicated server.
	void UpdateRoomLights(const TArray<FOstrelStreamingCell>& PawnCells);
	// A room light that may get a shadow twin, with its squared cell distance from the nearest pawn.
	struct FShadowCandidate
	{
		ULocalLightComponent* Light = nullptr;
		double SquaredDistance = 0.0;
	};
	// The room's lights that may cast shadows join the candidates; every other room light stops casting them.
	void CollectShadowCandidates(FRoomData& Room, double SquaredDistance, TArray<FShadowCandidate>& Candidates);
	// Hands the candidates, nearest first, to the shadow output with the shadow quality's budget.
	void PushShadowCandidates(TArray<FShadowCandidate>& Candidates);
	// Darkened rooms brighten again at their theme's speed; forced, the pass runs even when none is known to be dark.
	void RestoreDimmedRoomLights(float DeltaSeconds, bool bForce);
	// Darkens the rooms of a layer (-1: the active one) around a location: fully within 90% of the radius.
	void DarkenLightsAround(const FVector& Location, float Radius, int32 LayerIndex);
	// Adds or removes the rooms' fill lights when the engine's indirect lighting is switched off or on.
	void RefreshLowSpecLighting();
	// The room lights' shadow twins; null until a room light is registered on a machine that renders.
	FOstrelShadowLightOutput* GetRoomShadowOutput() const { return RoomShadowOutput.get(); }
	// Gives the room's point and rect light to the shadow output (created on the first call) under the room's keys.
	void RegisterRoomShadowLights(FRoomData& Room);
	// Drops a light from the shadow output; its twin goes at once.
	void ForgetRoomLight(ULightComponent* Light);
	// A changed shadow quality releases every twin and sets the new twin budget.
	void RefreshShadowLightBudget();
	// Room light reads and writes, through the shadow output when it exists so that a twin follows its light.
	float GetLightIntensity(const ULightComponent* Light) const;
	bool IsLightVisible(const ULightComponent* Light) const;
	void ApplyLightIntensity(ULightComponent* Light, float Intensity);
	void ApplyLightVisibility(ULightComponent* Light, bool bVisible);
	// "sg.ShadowQuality" clamped to 0..4; 2 when the variable does not exist.
	static int32 GetShadowQualityIndex();
	// How many shadow twins a shadow quality level allows.
	static int32 GetShadowBudgetForQuality(int32 QualityIndex);
	// The dust emitters' spawn rate follows the effects quality.
	void RefreshDustForEffectsQuality();
	// Spreads the dust emitters on a circle around a location.
	void PlaceDustEmitters(const FVector& Location);
	// The sun's angle and colour and the fogs follow the time of day; the server advances it.
	void UpdateDayNightCycle(float DeltaSeconds);
	bool IsLightRecoveryPending() const { return bLightRecoveryPending; }
	// "r.Lumen.DiffuseIndirect.Allow" exists and is 0.
	static bool NeedsLowSpecLighting();
	int32 GetGeneratedComponentSerial() const { return GeneratedComponentSerial; }
	// Builds, nearest first in one frame, every room within the render radius plus two of the start cell.
	void GenerateFirstRooms();
	// Grows each layer's navigation box by the loaded rooms' colliding components.
	TMap<int32, FBox> CollectLayerNavigationBounds() const;
	// The box of one room's colliding components (and its ground chunk); empty when none counts.
	FBox MeasureRoomNavigationBounds(int64 Key, const FRoomData& Room) const;
	// Server: sizes one navigation bounds volume per layer to its loaded rooms and removes those of empty layers.
	void UpdateRuntimeNavigation();
	// The periodic run of the job: each room's box as the sweep last measured it, a room not yet measured now.
	void RunRuntimeNavigationJob();
	// Measures the next share of the rooms again, so that each is measured once a job period and the job itself
	// only gathers the rooms' boxes.
	void SweepRoomNavigationBounds(int32 FramesLeft);
	// Sizes the layers' volumes to the boxes given and registers the invokers of those layers.
	void ApplyRuntimeNavigation(const TMap<int32, FBox>& LayerBounds);
	// Registers the pawns and stalkers of layers with rooms as navigation invokers and drops the others.
	void UpdateNavigationInvokers(const TMap<int32, FBox>& LayerBounds);
	void ClearRuntimeNavigation();
	// The cells a start-up build gathers: within radius B of the cell, on a hallway only its strip; nearest first.
	TArray<FIntPoint> GatherCellsAround(int32 CenterX, int32 CenterY, int32 Radius) const;
	// Rooms built since the level was last cleared.
	int32 GetRoomsBuiltCount() const { return RoomsBuiltCount; }
	// A hallway theme's length in cells: at least 10, halves rounded upward.
	static int32 GetHallwayLengthInCells(const UOstrelLevelTheme& Theme);

	// The cell under a world position for a cell size (floor in double precision).
	FIntPoint GetCellOfLocation(const FVector& Location, double CellSize) const;

	// ---- Connected maze ----
	FIntPoint MazeParentCellLambda(int32 GridX, int32 GridY) const;
	bool AreCellsConnectedLambda(int32 AX, int32 AY, int32 BX, int32 BY) const;

	// ---- Cell rules ----
	void CollectPawnCellsLambda(TArray<FOstrelStreamingCell>& OutCells, const APawn* Pawn) const;
	bool IsRoomNearPlayersLambda(const TArray<FOstrelStreamingCell>& PlayerCells, const FRoomData& Room) const;
	// Appends the pawn's position in cell units (whole numbers on cell centres) and its layer; duplicates stay.
	void CollectPawnPointsLambda(TArray<double>& OutPoints, const APawn* Pawn) const;
	void CollectPawnPoints(TArray<double>& OutPoints) const;
	// Travel budget: a loaded cell may always be tried, a new one only while fewer than 20 rooms were built since
	// the travel began.
	bool IsArrivalCellAffordableLambda(int32 DestinationLayer, int32 RoomCountAtTravelStart, int32 GridX, int32 GridY) const;
	// Builds the rooms within Radius of an arrival cell, nearest first, within the travel budget.
	void PregenerateArrivalRoomsLambda(int32 DestinationLayer, int32 RoomCountAtTravelStart, int32 GridX, int32 GridY, int32 Radius);
	// The height of the distant wall between a cell and its neighbour at (OffsetX, OffsetY).
	float GetSharedWallHeightLambda(int32 GridX, int32 GridY, bool bUseCellHeights, float DefaultHeight, int32 OffsetX, int32 OffsetY) const;
	// A new mesh component of the distant indoor shell: no collision, no shadows, registered.
	UInstancedStaticMeshComponent* NewMeshComponentLambda(UMaterialInterface* Material, bool bVisible, UStaticMesh* Mesh);
	static void UpdateNavigationBoundsLambda(TMap<int32, FBox>& LayerBounds, int32 LayerIndex, const USceneComponent* Component);
	// The component's bounds when it is colliding geometry that shapes navigation, else an empty box.
	static FBox GetNavigationRelevantBounds(const USceneComponent* Component);
	// The cells the distant scenery shows around a viewer cell: the disc of the near radius (clamped to 3..8) and
	// every cell 128 sightlines from the viewer's position in its cell (fractions) reach through open sides, up to
	// 32 cells away; a sightline stops at a wall, whose owner (the neighbour across a -X or -Y wall) is kept. The
	// wall query gives a cell's wall bits (+Y 1, -Y 2, +X 4, -X 8) and is asked once per cell; near cells come first,
	// then the walls the sightlines met, at most 625 in all, in a fixed order.
	static TArray<FIntPoint> CollectDistantWallSegments(const FIntPoint& ViewerCell, int32 Radius, TFunctionRef<int32(int32, int32)> WallQuery,
		const FVector2D& ViewerFraction);
	static bool SightlineCellOrderLambda(int32 CenterX, int32 CenterY, int32 Radius, const TSet<FIntPoint>& RayEndCells,
		const FIntPoint& A, const FIntPoint& B);

	// ---- Distant indoor scenery (OstrelLevelGeneratorDistantScenery.cpp) ----
	// Every frame on machines that render: the far floor, ceiling and walls around the viewer's cell, the instanced
	// walls, lamps and pool ceilings of the unloaded cells it can see, shown or hidden with its layer's blackout and
	// rebuilt only when the viewer's theme, cell, layer, render radius or the loaded rooms change. A dedicated
	// server clears it.
	void UpdateDistantIndoorShell();
	// Loads the theme's distant meshes and materials the first time the theme is asked for (another theme's scenery
	// is cleared first); true once they are in memory. Content loads synchronously, so that is on the first call;
	// the builds then only use what is in memory and never load again.
	bool PrepareDistantIndoorAssets(const UOstrelLevelTheme& Theme);
	// The instanced walls and lamps of the cells the viewer can see that no settled room covers; Centre is the
	// viewer cell's centre at its floor height, ViewerPosition where the viewer stands.
	void BuildDistantMazeWalls(UOstrelLevelTheme* Theme, const FVector& Centre, int32 LayerIndex, bool bVisible, const FVector2D& ViewerPosition);
	// The instanced ceilings, height risers and end walls of unloaded cells of a pool level with varying ceilings.
	void UpdateDistantPoolProxies(UOstrelLevelTheme* Theme, const FVector& Centre, int32 LayerIndex, bool bVisible);
	// Walls of streamed-in rooms fade in (custom data 31 from 0 to 1); a finished fade lets its room's walls replace
	// the distant ones.
	void UpdateWallStreamingFades();
	void ClearDistantIndoorShell();
	void ClearDistantMazeWalls();
	void ClearDistantPoolProxies();
	FRoomData* FindLoadedRoom(int64 RoomKey) { return LoadedRooms.Find(RoomKey); }
	// The pawn of the world's first locally controlled player controller.
	static APawn* FindLocalViewerPawn(const UWorld& World);
	// The pawn this machine views the level through: the local controller's, or on a standalone game without one
	// the cached local pawn.
	APawn* GetLocalViewerPawn() const;
	// Distant scenery is only ever seen: it neither collides nor takes part in shadows or the indirect lighting.
	static void MakeDistantSceneryOnly(UPrimitiveComponent& Component);

	// The theme whose distant assets were prepared.
	TWeakObjectPtr<const UOstrelLevelTheme> DistantAssetsTheme;
	// The shell's last placement.
	TWeakObjectPtr<const UOstrelLevelTheme> DistantShellTheme;
	FVector DistantShellCentre = FVector::ZeroVector;
	double DistantShellExtent = 0.0;
	// The last distant wall build; a room count of -1 forces the next build.
	TWeakObjectPtr<const UOstrelLevelTheme> DistantWallsTheme;
	FVector DistantWallsCentre = FVector::ZeroVector;
	FVector2D DistantWallsViewer = FVector2D::ZeroVector;
	int32 DistantWallsRenderRadius = -1;
	int32 DistantWallsLayer = -1;
	int32 DistantWallsRoomCount = -1;
	int32 DistantWallsBuiltRooms = -1;
	TArray<FIntPoint> DistantWallCells;
	// The last distant pool ceiling build.
	TWeakObjectPtr<const UOstrelLevelTheme> DistantPoolTheme;
	FVector DistantPoolCentre = FVector::ZeroVector;
	FVector2D DistantPoolViewer = FVector2D::ZeroVector;
	int32 DistantPoolRenderRadius = -1;
	int32 DistantPoolLayer = -1;
	int32 DistantPoolRoomCount = -1;
	int32 DistantPoolBuiltRooms = -1;

private:
	// Shell steps: the six planes of a first build, and their placement around the viewer's cell.
	bool CreateDistantShellPlanes(const UOstrelLevelTheme& Theme, bool bVisible);
	void PlaceDistantShell(const UOstrelLevelTheme& Theme, const FVector& Centre, int32 LayerIndex, double Extent, bool bVisible);
	// The shell's half extent around the viewer's cell.
	double GetDistantShellExtent(const UOstrelLevelTheme& Theme) const;
	// Makes the layer and theme the active ones, so wall and ceiling queries answer for them; paired with
	// RestoreActiveLayer.
	void EnterDistantLayer(UOstrelLevelTheme* Theme, int32 LayerIndex);
	// The viewer cell under a centre in the active theme's cells.
	FIntPoint GetDistantViewerCell(const FVector& Centre) const;
	// Whether a settled room (no fade running) keeps a live wall on one of its sides.
	static bool HasSettledWall(const FRoomData* Room, const TArray<TWeakObjectPtr<USceneComponent>> FRoomData::*Side);

public:

	// ---- Streaming ----
	// Keeps RenderRadius in step with the player's setting (capped at 12, at least 3, 6 outdoors, never above the
	// designer's maximum); on a change, lists the rooms to unload and queues the missing ones.
	void RefreshRenderRadiusFromSettings();
	// The radius a setting gives: the setting capped at 12, raised to the floor, capped by the maximum.
	static int32 ComputeRenderRadius(int32 Setting, int32 MaxRadius, bool bOutdoor);
	int32 GetMaxRenderRadius() const { return MaxRenderRadius; }
	// Start-up takes the designer's cap from RenderRadius; checks and tools may set it directly.
	void SetMaxRenderRadius(int32 Radius) { MaxRenderRadius = Radius; }
	// Rebuilds the queue of wanted, unbuilt cells around every pawn, nearest (and in view) last.
	void UpdateRoomStreaming();
	// Lists the loaded rooms no pawn keeps (beyond the render radius plus one); unless deferred, unloads them now.
	void UpdateRoomUnloadSet(bool bDeferred);
	// Builds queued rooms, at most MaxRoomsPerFrame and within the generation budget, at least one entry a call.
	int32 ProcessRoomGenerationQueue();
	// Unloads queued rooms no pawn wants back, within the frame budget unless unbounded.
	int32 ProcessRoomUnloadQueue(bool bUnbounded);
	bool HasStreamingSetChanged() const;
	TMap<TWeakObjectPtr<APawn>, FOstrelStreamingCell> CollectPawnStreamingCells() const;
	TArray<FOstrelStreamingCell> CollectPawnCells() const;
	bool ShouldReorderStreamingQueue() const;
	// Decides for a cell and its loaded neighbours which of two facing walls shows.
	void RefreshNeighbourRooms(int32 GridX, int32 GridY, int32 LayerIndex);
	// Destroys every component and light of a room and forgets them; the record itself stays.
	void DestroyRoomContents(FRoomData& Room);
	const TArray<FOstrelStreamingCell>& GetGenerationQueue() const { return GenerationQueue; }
	TArray<FOstrelStreamingCell>& GetGenerationQueue() { return GenerationQueue; }
	const TArray<int64>& GetUnloadQueue() const { return UnloadQueue; }
	TArray<int64>& GetUnloadQueue() { return UnloadQueue; }
	// The next streaming pass plans from scratch rather than from the last pass's plan.
	void ForgetStreamingPlan() { StreamingPlan.Forget(); }
	// The streaming centre; the frame sets it to the cached pawn's cell, travel and level preparation move it.
	void SetStreamingCentre(int32 GridX, int32 GridY)
	{
		StreamingCentreGridX = GridX;
		StreamingCentreGridY = GridY;
	}
	// The centre a streaming pass planned for, so the next frame can tell whether the centre moved.
	void CopyStreamingCentreToPlanned()
	{
		PlannedCentreGridX = StreamingCentreGridX;
		PlannedCentreGridY = StreamingCentreGridY;
	}
	int32 GetActiveExitCount() const { return ActiveExitCount; }
	// The player's per-frame generation budget (milliseconds); 2 without the game's settings.
	static double GetGenerationBudgetMilliseconds();

	// ---- Start-up state ----
	bool IsGeneratorInitialized() const { return bGeneratorInitialized; }
	// Start-up sets it once play has begun; checks and tools that drive the generator by hand may set it directly.
	void SetGeneratorInitialized(bool bInitialized) { bGeneratorInitialized = bInitialized; }
	int32 GetActiveLayerIndex() const { return ActiveLayerIndex; }
	int32 GetActiveStartGridX() const { return ActiveStartGridX; }
	int32 GetActiveStartGridY() const { return ActiveStartGridY; }
	// Moves the active layer's start cell, around which walls are cleared (checks and tools place it by hand).
	void SetStartCell(int32 GridX, int32 GridY)
	{
		ActiveStartGridX = GridX;
		ActiveStartGridY = GridY;
	}
	// Makes a layer the active one without saving a context (checks and tools that stage a level by hand).
	void SetActiveLayerIndex(int32 LayerIndex) { ActiveLayerIndex = LayerIndex; }
	// How many saved layer contexts wait to be restored; 0 whenever no layer switch is in progress.
	int32 GetLayerContextDepth() const { return ActiveLayerStack.Num(); }
	int32 GetGenerationSeed() const { return GenerationStream.GetInitialSeed(); }
	// One draw of the generator's stream; cell heights, depths and flags must not depend on how far it has run.
	void AdvanceGenerationStream() { GenerationStream.GetFraction(); }
	bool IsLocalLevelDirty() const { return bLocalLevelDirty; }
	// A client's local pawn waits for its level to be built (or rebuilt) before it may play on.
	bool IsClientEntryWaiting() const { return !HasAuthority() && (bLocalLevelDirty || !bGeneratorInitialized); }
	// The theme whose look (fog, light, post-processing) this machine applied for its own pawn's level.
	const UOstrelLevelTheme* GetLocalVisualTheme() const { return PreparedTheme.Get(); }
	int32 GetStreamingCentreGridX() const { return StreamingCentreGridX; }
	int32 GetStreamingCentreGridY() const { return StreamingCentreGridY; }
	// The centre cell of the last streaming pass.
	int32 GetPlannedCentreGridX() const { return PlannedCentreGridX; }
	int32 GetPlannedCentreGridY() const { return PlannedCentreGridY; }

	// Sets the generation seed and the start cell it implies, as the authority's start-up does.
	void SeedWorld(int32 Seed);

	// ---- Theme application ----
	// Re-caches the current theme and makes or updates what belongs to the level as a whole: the sealer plane,
	// fogs, sky lights, sun and sky, the water plane and the sounds of the floor. Nothing without a theme.
	UFUNCTION(BlueprintCallable, Category = "Theme")
	void ApplyTheme();
	// The theme's flashlight mode, intensity and flicker on a player pawn (others are left alone).
	void ApplyThemeFlashlightSettings(APawn* Pawn, const UOstrelLevelTheme* Theme);
	// The theme's floor friction, braking, walk speed, camera bob and step interval on a player pawn.
	void ApplyFloorCameraBob(APawn* Pawn, const UOstrelLevelTheme* Theme);
	// Copies the current theme's values and loads its assets into the generator (the theme cache).
	void ResolveThemeAssets();
	// The sky light and the two height fogs; once per actor, at start-up.
	void EnsureAtmosphereComponents();
	// Destroys the terrain chunks, the castle, the sun and the sky atmosphere, and resets the outdoor state.
	void ClearTerrainChunks();
	// Shows exactly one height fog of the world: the level's own while it is dense enough, else the last dense
	// one, else the void fog.
	void SelectVisibleHeightFog();
	void CollectHeightFogComponents(TArray<UExponentialHeightFogComponent*>& OutFogs) const;
	void CollectSkyLightComponents(TArray<USkyLightComponent*>& OutSkyLights) const;
	// "sg.EffectsQuality" clamped to 0..4; 3 when the variable does not exist.
	static int32 GetEffectsQuality();
	float GetDustSpawnRate(int32 Quality) const;
	// Tells the game instance which level the local player is in.
	void PublishLevelStateToGameInstance(const UOstrelLevelTheme* Theme);
	// The theme's values as last cached.
	FOstrelThemeCache ThemeCache;
	float DustSpawnRateMultiplier = 6.0f;
	// The dust emitters follow the local pawn while the theme has dust.
	bool bDustActive = false;
	// The mist and ambient-effect emitters exist for the theme.
	bool bMistActive = false;
	bool bAmbientFXActive = false;
	int32 LastEffectsQuality = -1;
	// Drain dressing of pool themes; kept from the last pool theme while a theme has none.
	float DrainScale = 1.5f;
	float DrainZOffset = 0.5f;
	int32 MaxDrainsPerTile = 2;
	float CastleInteractionRadius = 500.0f;
	// Where the castle stands next: the highest terrain point seen so far (world position).
	FVector HighestTerrainLocation = FVector::ZeroVector;

	// The hallway cache; theme application writes it, tests may set it directly.
	bool bLinearHallway = false;
	int32 HallwayLengthTiles = 0;
	int32 HallwayWidthTiles = 1;
	// Poolrooms cache.
	bool bLevelHasWater = false;
	bool bPoolroomsDecorations = false;

	// Draw n of a stream: the n-th fraction of a fresh copy.
	static float DrawFraction(const FRandomStream& Stream, int32 N);
	// The remainder of Value by N in 0..N-1.
	static int32 PosMod(int32 Value, int32 N);

	// ---- Water surface, water sound and mist around the local pawn (OstrelLevelGeneratorWater.cpp) ----
	// The water plane under the pawn's level: shown when the level has water, its height bobbing, and, when
	// following, sized to the water's reach and moved under the pawn; also animates the water material and the pool
	// surfaces of the pawn's rooms. Nothing on a dedicated server.
	void UpdateWaterSurface(const APawn* Pawn, bool bFollowPawn);
	// The water ambience eases toward the volume the player's level gives it (while wading or swimming where it
	// needs movement) and starts when it becomes audible.
	void UpdateWaterAmbience(const APawn* Pawn, float DeltaSeconds);
	// The loop volume the pawn's own water level gives it: 0 off that level's shown water, and standing still
	// where the loop needs movement.
	float GetWaterAmbienceVolume(const APawn* Pawn) const;
	// Rings the pawn with as many mist emitters as the atmosphere quality allows; the others are hidden and stopped.
	void UpdateMistParticles(const APawn* Pawn);
	// The pawn's level for its water: its theme state's theme and level offset and layer, or the generator's own
	// in a standalone game; null for a pawn without a state elsewhere.
	const UOstrelLevelTheme* FindPawnWaterTheme(const APawn* Pawn, float& OutZOffset, int32& OutLayer) const;
	// The wave time last written to the water material.
	float WaterWaveTime = 0.0f;

	// ---- Room light animation (OstrelLevelGeneratorLightFlicker.cpp) ----
	// Per frame on machines that render: rooms near pawns pulse (alarm levels), flicker (fluorescent levels) or
	// ease to their steady level as they recover from darkening; rooms in a blackout stay dark. Every room's
	// distant-lighting blend is refreshed.
	void UpdateLightFlicker(float DeltaSeconds, const TArray<FOstrelStreamingCell>& PawnCells);
	// The room's surfaces and its ceiling hand-off material get the distant-lighting blend.
	void ApplyDistantBlendParameters(FRoomData& Room);
	// Where the distant-lighting blend ends (world units from the viewer), and the light it blends to for a room:
	// none when forced off or in a blackout.
	float GetDistantBlendEnd(const UOstrelLevelTheme& Theme) const;
	float GetDistantLightLevel(const FRoomData& Room, const UOstrelLevelTheme& Theme, bool bForceOff) const;
	// Server: a running generator-wide blackout ends at once and the next one is scheduled.
	void ForceEndBlackout();
	// On a low-end machine a room lit by a rect light gets a point fill light beneath it (unless it has a point
	// light already); otherwise the fill light it got goes.
	void UpdateLowSpecFillLight(FRoomData& Room, bool bLowSpec);
	// The generator-wide blackout's sound at every registered pawn, and its fogs and sky lights (out, or back to the
	// current theme's).
	void PlaySoundAtEveryPawn(USoundBase* Sound);
	void ApplyGeneratorWideAtmosphere(bool bBlackout);
	// The fogs (but the void fog) and sky lights out in a blackout, else at the theme's values (Theme may be null
	// only in a blackout); with bWithMist the water mist's second fog density too.
	void ApplyAtmosphere(const UOstrelLevelTheme* Theme, bool bBlackout, bool bWithMist);

private:
	// A travel's arrival: the cells a fresh arrival may use (in order), the cell and point of a destination, and the
	// distance kept from the other players.
	struct FOstrelTravelPlan
	{
		TArray<FIntPoint> Cells;
		FIntPoint Cell = FIntPoint(0, 0);
		FVector Point = FVector::ZeroVector;
		double Separation = 0.0;
	};
	// The pawn a travel without one moves: the cached pawn, else the first player's.
	APawn* GetDefaultTravelPawn() const;
	bool PlanTravelArrival(const UOstrelLevelTheme& Theme, const FLevelLayerInfo& Layer, const APawn* Pawn, const TOptional<FVector>& Destination,
		FOstrelTravelPlan& OutPlan) const;
	bool DrawFreshArrivalCells(const UOstrelLevelTheme& Theme, const FLevelLayerInfo& Layer, const APawn* Pawn, FOstrelTravelPlan& OutPlan) const;
	// With the destination layer active: the arrival cell lies in the level, and the layer is set up and initialised.
	bool PrepareTravelLayer(const UOstrelLevelTheme& Theme, int32 LayerIndex, const FIntPoint& Cell, bool bDestination);
	// With the destination layer active: builds the arrival's rooms and finds the point and facing to place at.
	bool GroundTravelArrival(const UOstrelLevelTheme& Theme, APawn* Pawn, int32 LayerIndex, const TOptional<FVector>& Destination, float Yaw,
		uint8 Stance, FOstrelTravelPlan& Plan, FRotator& OutFacing);
	// Places the pawn at the grounded point and dresses it for the level; false when the placement was refused.
	bool PlaceTravellingPawn(UOstrelLevelTheme& Theme, APawn* Pawn, const FVector& Point, const FRotator& Facing, uint8 Stance, bool bSetControlRotation);
	// With the pawn's layer active: the places a fallen pawn may come back to, its own X/Y first.
	TArray<FVector2D> GatherVoidRecoveryPoints(const APawn* Pawn) const;
	// With the pawn's layer active: puts the pawn back on the first recovery point with a floor where its stance fits.
	bool PlaceRecoveredPawn(APawn* Pawn, const UOstrelLevelTheme& Theme, int32 LayerIndex, uint8 Stance);
	// The theme becomes the generator's active level, centred on the arrival cell.
	void ActivateTravelTheme(UOstrelLevelTheme& Theme, int32 LayerIndex, const FIntPoint& ArrivalCell, bool bLocalPlayer);

	// Start-up steps 10 to 12; false when the world store failed.
	bool ChooseWorldSeed();
	// The start cell of a seed: two draws of a stream seeded with it, each in -50..50.
	static FIntPoint StartCellFromSeed(int32 Seed);
	bool IsInsideHallwayBand(int32 GridX, int32 GridY, int32 Width, int32 Length, int32 StartX, int32 StartY) const;
	FOstrelWallFlags GetSeededMazeWallFlags(int32 GridX, int32 GridY) const;
	uint32 GetThemeHash() const;
	// Start-up step 15: the players present at start-up stand on the floor of the start cell.
	void PlaceStartupPlayers();
	FVector GetStartCellCentre(float Z) const;
	// The least room a cell needs: its floor collision and the collision of its built walls.
	void BuildRoomCollision(FRoomData& Room, int32 GridX, int32 GridY);
	UBoxComponent* AddRoomBox(FRoomData& Room, const FString& Name, const FVector& Centre, const FVector& Extent, bool bWalkable);
	// What one room build knows of its cell (local frame from the corner).
	struct FOstrelRoomBuild
	{
		int32 X = 0;
		int32 Y = 0;
		FVector Corner = FVector::ZeroVector;
		FOstrelWallFlags Walls;
		float Flood = 0.0f;
		float Ceiling = 0.0f;
		FRoomData* Room = nullptr;
	};
	void BuildRoomFloor(FOstrelRoomBuild& Build);
	void BuildDeepPool(FOstrelRoomBuild& Build);
	void BuildPoolRails(FOstrelRoomBuild& Build, double Inset, double GapHalfWidth, int32 AccessSide);
	// The prototype-cube parts of one furniture piece around Base, turned by Yaw.
	void AddCubeFurniture(UStaticMesh* Mesh, UMaterialInterface* Material, const FVector& Base, double Yaw, const TArray<FOstrelCubePart>& Parts,
		TArray<TObjectPtr<UStaticMeshComponent>>& MeshComponents);
	void ReloadVisualDecorationAssets(const UOstrelLevelTheme& Theme, int32 Count);
	// An instanced floor-mesh batch of a pool structure; none on a dedicated server or without a floor mesh.
	UInstancedStaticMeshComponent* NewPoolBatch(FRoomData& Room, UMaterialInterface* Material, const TCHAR* Tag);
	// One block of a pool structure: its instance in the batch (when there is one) and always its box.
	UBoxComponent* AddPoolBlock(FRoomData& Room, UInstancedStaticMeshComponent* Batch, const FVector& Centre, const FVector& Size,
		const FRotator& Rotation, std::initializer_list<const TCHAR*> Tags);
	void SpawnPoolWallRail(int32 GridX, int32 GridY, const FVector& Corner, const FOstrelWallFlags& Walls, double FloorTop, FRoomData& Room);
	bool IsRuinedPitRow(int32 GridY) const;
	void BuildRuinedHallwayPit(FOstrelRoomBuild& Build);
	void BuildWaterTile(FOstrelRoomBuild& Build);
	void BuildFallbackFloor(FOstrelRoomBuild& Build);
	void BuildCeiling(FOstrelRoomBuild& Build);
	void BuildCeilingRisers(FOstrelRoomBuild& Build);
	void BuildWalls(FOstrelRoomBuild& Build);
	void BuildHallwayCorners(FOstrelRoomBuild& Build, double WallBottom, double BaseZScale);
	void BuildHallwaySideWalls(FOstrelRoomBuild& Build);
	void BuildWallTrim(FOstrelRoomBuild& Build);
	void BuildWallExit(FOstrelRoomBuild& Build);
	void BuildHallwayFittings(FOstrelRoomBuild& Build);
	void BuildHallwayDoors(FOstrelRoomBuild& Build);
	void BuildExitSigns(FOstrelRoomBuild& Build);
	void BuildHallwayObstacle(FOstrelRoomBuild& Build);
	void BuildRoomLight(FOstrelRoomBuild& Build);
	// A room light of any kind, recorded in the room's light list with its intensity.
	template <typename T>
	T* AddRoomLight(FRoomData& Room, const FString& Name, const FVector& Location);
	void EnrolSurfaceLighting(FRoomData& Room);
	void StartWallFadeIn(FRoomData& Room);
	FString MakePieceName(const TCHAR* Kind, int32 Serial) const;
	int32 TakeComponentSerial();
	static void SetMaterialOnAllSlots(UStaticMeshComponent* Mesh, UMaterialInterface* Material);
	UStaticMeshComponent* NewPieceMesh(UStaticMesh* Mesh, const FString& Name, const FTransform& Transform);
	// A mesh of the room: made, added to the room's meshes and given a material on every slot.
	UStaticMeshComponent* AddRoomMesh(FRoomData& Room, UStaticMesh* Mesh, const FVector& Location, const FRotator& Rotation, const FVector& Scale,
		UMaterialInterface* Material);
	// The centres of a streaming pass: every valid pawn's, then the generator's own unless a pawn stands on it.
	void CollectStreamingCentres(TArray<FOstrelStreamingCentre>& OutCentres) const;
	FVector2D GetPawnViewDirection(const APawn* Pawn) const;
	bool IsRoomKeptByCells(const FRoomData& Room, const TArray<FOstrelStreamingCell>& Cells) const;
	void UnloadRoom(int64 Key);
	void DestroyGeneratedComponents();
	// Theme application steps.
	void ResolvePoolDecorations(const UOstrelLevelTheme& Theme);
	void ResolveHallway(const UOstrelLevelTheme& Theme);
	void ResolveOutdoor(const UOstrelLevelTheme& Theme);
	void UpdateSealerPlane(const UOstrelLevelTheme& Theme);
	void ApplyThemePostProcess(const UOstrelLevelTheme& Theme);
	void ApplyThemeFogs(const UOstrelLevelTheme& Theme);
	void ApplyThemeSkyLights(const UOstrelLevelTheme& Theme);
	void ApplyThemeSun(const UOstrelLevelTheme& Theme);
	void UpdateWaterPlane(const UOstrelLevelTheme& Theme);
	// Sets the water plane's dynamic material from the cached water values and writes back what it clamped.
	void SetWaterSurfaceParameters(const UOstrelLevelTheme& Theme);
	// Replaces the level's music and water ambience with the theme's, routed as the player's own ambience.
	void StartThemeSounds(const UOstrelLevelTheme& Theme);
	// A uniform fraction from the C library's generator, as the blackout draws and the music pick take it.
	static float RandFraction();
	UAudioComponent* StartLevelSound(const TCHAR* Name, USoundBase* Sound, float Volume);
	void SpawnDustEmitters(const UOstrelLevelTheme& Theme);
	void SpawnMistEmitters(const UOstrelLevelTheme& Theme);
	void SpawnAmbientFXEmitters(const UOstrelLevelTheme& Theme);
	// A particle emitter of the generator with the shared user parameters; not yet registered.
	UNiagaraComponent* AddParticleEmitter(const FString& Name, UNiagaraSystem* System, const FLinearColor& Color, float Rate, float Radius, float Size);
	// Supply steps: the dormant records of a cell, one fresh slot (false once the claim store failed), the water
	// rule of a surface, and the stop of a server whose claim store cannot be trusted.
	void RestoreDormantSupplies(const FOstrelStreamingCell& Key, FRoomData& Room);
	bool SpawnFreshSupply(int32 GridX, int32 GridY, const FVector& Corner, float LiftZ, FRoomData& Room, const FRandomStream& Stream,
		float TotalWeight, int32 CellSeed, int32 Index);
	AOstrelItemPickup* BeginSupplySpawn(const FTransform& Transform, ESpawnActorCollisionHandlingMethod Collision);
	void FinishSupplySpawn(AOstrelItemPickup& Pickup, const FTransform& Transform, FRoomData& Room);
	bool IsSupplySurfaceAllowed(const FVector& Surface) const;
	void FailLootStorage(const FString& Error, const TCHAR* Consequence);

	int32 MaxRenderRadius = 18;
	bool bGeneratorInitialized = false;
	// Stalkers created in this level generation; numbers them and salts their class choice.
	int32 SpawnedStalkerCount = 0;
	// Blackout and glitch state.
	bool bBlackoutActive = false;
	float BlackoutDuration = 0.0f;
	float BlackoutElapsed = 0.0f;
	float NextBlackoutDelay = 0.0f;
	float CurrentGlitchIntensity = 0.0f;
	float TargetGlitchIntensity = 0.0f;
	FTimerHandle GlitchFadeTimer;
	// The stalker cadence: seconds since the last stalker (or the grace's end).
	float StalkerSpawnTimer = 0.0f;
	// The theme the visual decoration assets were loaded for.
	TWeakObjectPtr<const UOstrelLevelTheme> VisualDecorationTheme;
	// The highest terrain point seen: height, world position and cell.
	bool bHasHighestTerrainPoint = false;
	double HighestTerrainZ = 0.0;
	FIntPoint HighestTerrainCell = FIntPoint(0, 0);
	FRandomStream GenerationStream;
	int32 LevelGeneration = 0;
	int32 ActiveLayerIndex = 0;
	int32 ActiveStartGridX = 0;
	int32 ActiveStartGridY = 0;
	bool bLocalLevelDirty = false;
	int32 StreamingCentreGridX = 0;
	int32 StreamingCentreGridY = 0;
	int32 NextLayerIndex = 0;
	// A layer context saved by SetActiveLayer.
	struct FActiveLayerContext
	{
		TObjectPtr<UOstrelLevelTheme> Theme;
		int32 LayerIndex = 0;
		float LevelZOffset = 0.0f;
		int32 StartGridX = 0;
		int32 StartGridY = 0;
	};
	TArray<FActiveLayerContext> ActiveLayerStack;
	// The active hallway's plan.
	double HallwayStartY = 0.0;
	double HallwayEndY = 0.0;
	int32 SafeZoneTiles = 0;
	float SafeZoneEndY = 0.0f;
	bool bSafeZoneDisabled = false;
	bool bShortcutDoors = false;
	int32 ShortcutGridY = 0;
	TMap<int32, bool> EmergencyExits;
	int32 RoomsBuiltCount = 0;
	// Serial of the generated components' names; ClearLevel resets it with each new generation.
	int32 GeneratedComponentSerial = 0;
	int32 ActiveExitCount = 0;
	// Streaming state.
	int32 PlannedCentreGridX = 0;
	int32 PlannedCentreGridY = 0;
	FVector2D PlannedViewDirection = FVector2D::ZeroVector;
	TMap<TWeakObjectPtr<APawn>, FOstrelStreamingCell> LastStreamingCells;
	// Cells to build, the next one last.
	TArray<FOstrelStreamingCell> GenerationQueue;
	FOstrelStreamingPlan StreamingPlan;
	TArray<FOstrelStreamingCentre> StreamingCentres;
	// Room keys to unload, processed from the back.
	TArray<int64> UnloadQueue;
	float StreamingAccumulator = 0.0f;
	float ServerJobAccumulator = 0.0f;
	// The rooms the navigation sweep measures again before the next job run, and the next of them.
	TArray<int64> NavigationSweepKeys;
	int32 NavigationSweepNext = 0;
	// The client's level for its pawn: the pawn's theme and layer made current, stale rooms gone, the entry rooms
	// around its cell built, nearest first.
	// Switches to the pawn's level and builds its entry rooms; true when the level's theme changed.
	bool PrepareLocalLevelFor(APawn* Subject, const FPlayerThemeState& State, const FLevelLayerInfo& Layer);
	// A hallway layer's chase, replicated with its generator, theme and length.
	bool IsHallwayChaseReady(const AOstrelChaseController* Chase) const;
	// Lets a pawn that no arrival handshake holds walk on its new floor.
	static void SettleLocalPawn(APawn& Subject);
	// The cut, the fade from black and the level card of a level entered without an arrival handshake.
	void AnnounceLocalLevel(APawn& Subject, UOstrelLevelTheme* Theme);
	void GenerateEntryRooms(int32 CentreX, int32 CentreY);
	// Holds a pawn still through an arrival: its actions cancelled, no velocity, no gravity, movement off.
	static void FreezeArrivalPawn(APawn* Pawn);
	// The life the arrival of the pawn's player belongs to: the game mode's on a dedicated server (false when it
	// knows none), 0 elsewhere.
	bool GetArrivalLife(const APawn* Pawn, int64& OutLife) const;
	// The seed, theme and arrival the local level was prepared for.
	int32 PreparedSeed = 0;
	TWeakObjectPtr<UOstrelLevelTheme> PreparedTheme;
	FOstrelArrivalIdentity PreparedArrivalIdentity;
	// Room keys covered by loaded special rooms.
	TSet<int64> SpecialRoomCells;
	TWeakObjectPtr<UOstrelLevelTheme> LastShownTransitionTheme;
	TArray<FThemeTransitionData> ReceivedTransitions;
	TMap<int32, bool> AnnouncedLayerBlackouts;
	// Frame effects.
	bool bLightRecoveryPending = false;
	bool bLowSpecLighting = false;
	float LightUpdateAccumulator = 0.0f;
	std::unique_ptr<FOstrelShadowLightOutput> RoomShadowOutput;
	// The last shadow quality pushed to the output; -1 until the first push.
	int32 ShadowQualityIndex = -1;
	float VisualFollowerAccumulator = 0.0f;
	FVector LastFollowerLocation = FVector::ZeroVector;
	bool bFollowerPlaced = false;
	// The frame's duties between the streaming centre and room building: stalkers the level forbids, light dimming,
	// darkness drain, room lights and what follows the local pawn.
	void TickRoomEffects(float DeltaSeconds, bool bCentreChanged);
	void RemoveForbiddenStalkers();
	void UpdateLightDimming(float DeltaSeconds);
	void ApplyDarknessDrain();
	void UpdateLocalFollowers(float DeltaSeconds);
	// Last announced by MulticastStart/EndBlackout.
	bool bGlobalBlackout = false;
	// What RefreshLayerLighting applied last; theme application forgets the layer so the next refresh applies fully.
	bool bLastLightingBlackout = false;
	int32 LastLightingLayer = -1;

public:
	bool IsInGlobalBlackout() const { return bGlobalBlackout; }
};
