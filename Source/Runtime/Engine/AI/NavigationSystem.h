#pragma once

#include "Core/Array.h"
#include "Core/Math/Box.h"
#include "Core/Math/Vector.h"
#include "CoreUObject/Object.h"
#include "CoreUObject/WeakObjectPtr.h"

#include <memory>

#include "NavigationSystem.generated.h"

class AActor;
class ANavMeshBoundsVolume;
class UWorld;

// A point on the navigation mesh.
struct FNavLocation
{
	FVector Location = FVector::ZeroVector;
	uint64 NodeRef = 0;
};

// A path over the navigation mesh: its corner points from start to end; partial when the end was not reachable
// and the path stops at the nearest reachable point.
UCLASS(BlueprintType)
class UNavigationPath : public UObject
{
	GENERATED_BODY()

public:
	UPROPERTY(BlueprintReadOnly)
	TArray<FVector> PathPoints;
	bool bIsPartial = false;

	bool IsValid() const { return PathPoints.Num() >= 2; }
	bool IsPartial() const { return bIsPartial; }
};

// What the navigation holds and has done: tiles on the meshes, tiles waiting for a build, and the builds swapped in
// and tiles dropped since the system began.
struct FNavigationTileStats
{
	int32 NumTiles = 0;
	int32 NumPending = 0;
	int64 NumTilesBuilt = 0;
	int64 NumTilesRemoved = 0;
	// The time the tile builds swapped in took to build (on the worker, or here for Build), in seconds.
	double TileBuildSeconds = 0.0;
	// The game thread's navigation work in the last Tick, in seconds.
	double LastTickSeconds = 0.0;
};

// The world's navigation: one tiled mesh per navigation bounds volume, on one fixed grid of square columns,
// built with Recast from the blocking collision inside the volume (and, when generation is limited to invokers, only
// in the columns around them) and searched with Detour. Tiles stay while their columns are claimed: an invoker
// claims the columns within its generation radius and keeps those within its removal radius. A column that newly
// enters a claim, or whose static geometry changed, is rebuilt alone; a column no claim keeps is dropped.
// Tick gathers geometry within a small per-frame budget and builds the tiles on a worker thread, swapping finished
// tiles in at the next Tick; Build does all of it at once.
UCLASS(Config = Engine)
class UNavigationSystemV1 : public UObject
{
	GENERATED_BODY()

public:
	// The grid's column size, in centimetres.
	static constexpr double TileSize = 1600.0;

	UNavigationSystemV1();
	~UNavigationSystemV1() override;

	static UNavigationSystemV1* GetCurrent(const UWorld* World);
	template <typename T>
	static T* GetCurrent(const UWorld* World)
	{
		return Cast<T>(GetCurrent(World));
	}
	// Gives the world a navigation system when it has none (game worlds on the server get one as they start).
	static UNavigationSystemV1* CreateForWorld(UWorld& World);

	// Nearest point of the mesh within Extent of Point (half sizes in X, Y and Z).
	bool ProjectPointToNavigation(const FVector& Point, FNavLocation& OutLocation, const FVector& Extent) const;
	// False when either end is off the mesh or they lie on different meshes.
	bool FindPathSync(const FVector& Start, const FVector& End, TArray<FVector>& OutPoints, bool& bOutPartial) const;
	static UNavigationPath* FindPathToLocationSynchronously(UObject* WorldContextObject, const FVector& PathStart, const FVector& PathEnd);

	// ---- Building ----
	// Meshes cover only the parts of the volumes within reach of a registered invoker.
	UPROPERTY(EditAnywhere, Config)
	bool bGenerateNavigationOnlyAroundNavigationInvokers = false;
	// The game thread's share of a Tick's building (swapping finished tiles in, gathering geometry for new ones), in
	// seconds; at least one tile is swapped in and one started.
	double TickBuildBudgetSeconds = 0.001;
	void SetBuildEnabled(bool bEnabled) { bBuildEnabled = bEnabled; }
	bool IsBuildEnabled() const { return bBuildEnabled; }
	void Tick(float DeltaSeconds);
	// Builds now whatever is out of date, whether or not building is enabled, and waits for the worker.
	void Build();
	bool IsNavigationBuildInProgress() const;
	// The volume's box changed (or it appeared or went away).
	void OnNavigationBoundsUpdated(ANavMeshBoundsVolume* Volume);
	void RegisterNavigationInvoker(AActor& Invoker, float TileGenerationRadius, float TileRemovalRadius);
	void UnregisterNavigationInvoker(AActor& Invoker);
	int32 GetNumInvokers() const { return Invokers.Num(); }
	// Geometry changed everywhere: every tile is rebuilt. Static collision that changes is noticed without it.
	void MarkDirty();
	FNavigationTileStats GetTileStats() const;

	UWorld* GetWorld() const override;

	// The tiled meshes and their build state (Recast and Detour types stay inside the implementation).
	struct FMeshSet;

private:
	// The columns of tiles [MinX, MaxX] by [MinY, MaxY]; empty when Max < Min.
	struct FTileRect
	{
		int32 MinX = 0;
		int32 MinY = 0;
		int32 MaxX = -1;
		int32 MaxY = -1;
		bool operator==(const FTileRect& Other) const = default;
		bool Contains(int32 X, int32 Y) const { return X >= MinX && X <= MaxX && Y >= MinY && Y <= MaxY; }
	};
	struct FInvoker
	{
		TWeakObjectPtr<AActor> Actor;
		float GenerationRadius = 0.0f;
		float RemovalRadius = 0.0f;
		FTileRect Generation;
		FTileRect Removal;
	};

	static FTileRect RectAround(const FVector& Location, double Radius);
	// The columns a box overlaps.
	static FTileRect TilesInside(const FBox& Box);
	// Brings volumes, claims and changed geometry up to date, queueing the tiles that need a build.
	void Refresh();
	void RefreshVolumes();
	// Every claim afresh (invokers or volumes came or went).
	void RefreshClaims();
	// The claims of invokers that walked into other columns, column by column.
	void MoveClaims();
	// The invoker's columns within the volumes become tiles (those not yet there are queued).
	void AddClaims(const FInvoker& Entry);
	// Tiles in Released but not in Still go, unless another invoker keeps them.
	void ReleaseClaims(const FTileRect& Released, const FTileRect& Still);
	void MarkChangedGeometry();
	// Swaps in what the worker finished, until the budget is spent (at least one; a negative budget takes all).
	void ApplyFinishedTiles(double BudgetSeconds);
	// Gathers and hands queued tiles to the worker until the budget is spent (a negative budget builds every
	// queued tile here and now).
	void DispatchQueuedTiles(double BudgetSeconds);

	TWeakObjectPtr<UWorld> OwningWorld;
	TArray<FInvoker> Invokers;
	std::unique_ptr<FMeshSet> Meshes;
	bool bBuildEnabled = true;
	bool bVolumesChanged = false;
	bool bClaimsChanged = true;
	bool bBuiltOnlyAroundInvokers = false;
};
