#pragma once

#include "Core/Guid.h"
#include "Core/Map.h"
#include "Core/Math/IntPoint.h"
#include "Core/Math/RandomStream.h"
#include "Core/Math/Vector.h"
#include "Core/Set.h"
#include "CoreUObject/SoftObjectPtr.h"
#include "CoreUObject/WeakObjectPtr.h"
#include "Engine/Actor.h"
#include "Ostrel_Grove/OstrelArrival.h"
#include "Ostrel_Grove/OstrelLevelTheme.h"

#include "OstrelLevelGenerator.generated.h"

class APawn;
class UBoxComponent;
class UPointLightComponent;
class UPrimitiveComponent;
class URectLightComponent;
class USceneComponent;
class UStaticMeshComponent;
class UAudioComponent;
class UMaterialInstanceDynamic;

// One loaded room: the components that make it, its light state and its level exit.
USTRUCT()
struct FRoomData
{
	GENERATED_BODY()

	UPROPERTY()
	TArray<TObjectPtr<UBoxComponent>> CollisionBoxes;
	UPROPERTY()
	TObjectPtr<UPointLightComponent> Light;
	UPROPERTY()
	TObjectPtr<URectLightComponent> RectLight;

	// Filled by the room builder once mesh, audio and material-instance components exist.
	TArray<TObjectPtr<UStaticMeshComponent>> MeshComponents;
	TArray<TWeakObjectPtr<AActor>> GeneratedSupplies;
	TObjectPtr<UAudioComponent> HumAudio;
	TObjectPtr<UStaticMeshComponent> LightFixture;
	TObjectPtr<UMaterialInstanceDynamic> LightFixtureMID;
	TObjectPtr<UMaterialInstanceDynamic> CeilingHandoffMID;

	TArray<TWeakObjectPtr<UPrimitiveComponent>> StreamingFadeComponents;
	// The wall components of each side, so streaming can show one of two facing walls.
	TArray<TWeakObjectPtr<USceneComponent>> NorthWallComponents;
	TArray<TWeakObjectPtr<USceneComponent>> SouthWallComponents;
	TArray<TWeakObjectPtr<USceneComponent>> EastWallComponents;
	TArray<TWeakObjectPtr<USceneComponent>> WestWallComponents;
	TArray<TWeakObjectPtr<UPrimitiveComponent>> SurfaceLightingComponents;
	// -1 while no fade runs.
	double StreamingFadeStartTime = -1.0;
	float StreamingFadeDuration = 0.0f;
	int32 GridX = 0;
	int32 GridY = 0;
	int32 LayerIndex = 0;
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

	TObjectPtr<UAudioComponent> TransitionAudio;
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
	// The layer's chase controller, null until a hallway chase creates it.
	UPROPERTY()
	TObjectPtr<AActor> ChaseController;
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

// A pawn's cell and layer for streaming.
struct FOstrelStreamingCell
{
	int32 X = 0;
	int32 Y = 0;
	int32 Layer = 0;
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
UCLASS()
class AOstrelLevelGenerator : public AActor
{
	GENERATED_BODY()

public:
	explicit AOstrelLevelGenerator(const FObjectInitializer& ObjectInitializer = FObjectInitializer::Get());

	void BeginDestroy() override;
	void GetLifetimeReplicatedProps(TArray<FLifetimeProperty>& OutLifetimeProps) const override;
	void BeginPlay() override;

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

	// ---- Other settings ----
	UPROPERTY(EditAnywhere, Category = "Transitions")
	float TransitionDoorPlayerThreshold = 0.25f;
	UPROPERTY(EditAnywhere, Category = "Effects")
	float GlitchFadeDuration = 1.5f;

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

	// ---- Bookkeeping ----
	// Keyed by MakeRoomKey.
	TMap<int64, FRoomData> LoadedRooms;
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

	// ---- Players ----
	// Adds the pawn once to AllPlayerPawns and PlayerThemeStates (on the active layer and theme).
	void RegisterPlayerPawn(APawn* Pawn);
	const FPlayerThemeState* FindPlayerThemeState(const APawn* Pawn) const;
	// The layer's theme: its record's theme, else the current theme on the active layer.
	UOstrelLevelTheme* GetLayerTheme(int32 LayerIndex) const;

	// ---- Room grid ----
	static int64 MakeRoomKey(int32 GridX, int32 GridY, int32 LayerIndex);
	int64 GetRoomKey(int32 GridX, int32 GridY) const { return MakeRoomKey(GridX, GridY, ActiveLayerIndex); }
	FRandomStream MakeCellSeed(int32 GridX, int32 GridY) const;
	FVector GetCellWorldLocation(int32 GridX, int32 GridY) const;
	FOstrelStreamingCell GetPawnStreamingCell(const APawn* Pawn) const;
	bool IsNearSpawnCell(int32 GridX, int32 GridY) const;
	bool IsCellInsideLevel(int32 GridX, int32 GridY, int32 LayerIndex) const;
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
	static bool SightlineCellOrderLambda(int32 CenterX, int32 CenterY, int32 Radius, const TSet<FIntPoint>& RayEndCells,
		const FIntPoint& A, const FIntPoint& B);

	// ---- Start-up state ----
	bool IsGeneratorInitialized() const { return bGeneratorInitialized; }
	int32 GetActiveLayerIndex() const { return ActiveLayerIndex; }
	int32 GetActiveStartGridX() const { return ActiveStartGridX; }
	int32 GetActiveStartGridY() const { return ActiveStartGridY; }
	int32 GetGenerationSeed() const { return GenerationStream.GetInitialSeed(); }
	bool IsLocalLevelDirty() const { return bLocalLevelDirty; }
	// The streaming centre cell.
	FIntPoint GetCenterCell() const { return CenterCell; }

	// Sets the generation seed and the start cell it implies, as the authority's start-up does.
	void SeedWorld(int32 Seed);
	// Caches the theme values the grid reads (grid settings, hallway shape, water and Poolrooms flags).
	void ApplyTheme();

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

private:
	// Start-up steps 10 to 12; false when the world store failed.
	bool ChooseWorldSeed();
	// The start cell of a seed: two draws of a stream seeded with it, each in -50..50.
	static FIntPoint StartCellFromSeed(int32 Seed);
	bool IsInsideHallwayBand(int32 GridX, int32 GridY, int32 Width, int32 Length, int32 StartX, int32 StartY) const;
	FOstrelWallFlags GetSeededMazeWallFlags(int32 GridX, int32 GridY) const;
	uint32 GetThemeHash() const;

	int32 MaxRenderRadius = 18;
	bool bGeneratorInitialized = false;
	FRandomStream GenerationStream;
	int32 LevelGeneration = 0;
	int32 ActiveLayerIndex = 0;
	int32 ActiveStartGridX = 0;
	int32 ActiveStartGridY = 0;
	bool bLocalLevelDirty = false;
	FIntPoint CenterCell = FIntPoint(0, 0);
};
