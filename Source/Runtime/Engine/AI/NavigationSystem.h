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

// The world's navigation: one mesh per navigation bounds volume, built with Recast from the blocking collision
// inside the volume (and, when generation is limited to invokers, only around them) and searched with Detour.
// Building runs from Tick while building is enabled, whenever a volume, the invokers or the geometry asked for it.
UCLASS(Config = Engine)
class UNavigationSystemV1 : public UObject
{
	GENERATED_BODY()

public:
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
	void SetBuildEnabled(bool bEnabled) { bBuildEnabled = bEnabled; }
	bool IsBuildEnabled() const { return bBuildEnabled; }
	void Tick(float DeltaSeconds);
	// Builds now whatever is out of date, whether or not building is enabled.
	void Build();
	bool IsNavigationBuildInProgress() const { return bDirty; }
	// The volume's box changed (or it appeared or went away).
	void OnNavigationBoundsUpdated(ANavMeshBoundsVolume* Volume);
	void RegisterNavigationInvoker(AActor& Invoker, float TileGenerationRadius, float TileRemovalRadius);
	void UnregisterNavigationInvoker(AActor& Invoker);
	int32 GetNumInvokers() const { return Invokers.Num(); }
	// Room geometry changed: rebuild at the next tick.
	void MarkDirty() { bDirty = true; }
	int32 GetNumMeshes() const;

	UWorld* GetWorld() const override;

	// The built meshes (Recast and Detour types stay inside the implementation).
	struct FMeshSet;

private:
	struct FInvoker
	{
		TWeakObjectPtr<AActor> Actor;
		float GenerationRadius = 0.0f;
		float RemovalRadius = 0.0f;
		FVector BuiltLocation = FVector::ZeroVector;
	};

	void Rebuild();
	bool InvokersMovedFar() const;

	TWeakObjectPtr<UWorld> OwningWorld;
	TArray<TWeakObjectPtr<ANavMeshBoundsVolume>> Volumes;
	TArray<FInvoker> Invokers;
	std::unique_ptr<FMeshSet> Meshes;
	bool bBuildEnabled = true;
	bool bDirty = false;
};
