// Feature check that the shipped Poolrooms hold the shallow-water lane the network viewport audit walks to record
// water sound, and of the lane rules themselves, in two trials built from the production theme and the packaged
// survivor. The first shows that looking only one cell around an arrival misses the lane that the broad four-cell
// search finds; the second that a lane sample is never supported where the floor under its footprint is missing or is
// a dry, raised seam, even once the neighbouring rooms have loaded.
//
// The trials' seeds are those of two audit runs that once failed to find a lane, but their points were recorded on
// designer rooms we do not have. The points below were derived from our own generator under the same rules: trial 50's
// arrival is the centre of the layer's start cell, whose dry spawn courts fill the whole one-cell search; trial 55's
// point lies on the -X seam of the flooded court (-472, -319), whose -X neighbour is a dry court.

#include "Ostrel_Grove/Checks/OstrelCheckFrame.h"
#include "Ostrel_Grove/Checks/OstrelWaterAudioLane.h"

#include "Engine/Components/CapsuleComponent.h"
#include "Engine/World/World.h"
#include "Ostrel_Grove/Generation/OstrelLevelGenerator.h"
#include "Ostrel_Grove/Generation/OstrelLevelTheme.h"
#include "Ostrel_Grove/Player/OstrelPlayer.h"
#include "PhysicsCore/HitResult.h"

using namespace OstrelChecks;

namespace
{
constexpr const TCHAR* PoolroomsPath = TEXT("/Game/Ostrel/Themes/DA_Poolrooms.DA_Poolrooms");
constexpr const TCHAR* SurvivorPath = TEXT("/Game/Blueprints/BP_OstrelPlayer.BP_OstrelPlayer_C");
constexpr int32 OldSearchReach = 1;
constexpr int32 BroadSearchReach = 4;
constexpr int32 Trial50Seed = 1361756980;
constexpr double Trial50X = -22800.0;
constexpr double Trial50Y = 118800.0;
constexpr int32 Trial55Seed = 1970168788;
constexpr double Trial55X = -377600.0;
constexpr double Trial55Y = -254800.0;
constexpr int32 Trial55CellX = -472;
constexpr int32 Trial55CellY = -319;
// The neighbourhood trial 55 loads around its court: four cells out on each side.
constexpr int32 Trial55Reach = 4;

FString DescribeLane(const FVector& Start)
{
	return FString::Printf(TEXT("X=%3.3f Y=%3.3f Z=%3.3f"), Start.X, Start.Y, Start.Z);
}

// One trial's world: the bare generator on the trial's seed with the production theme, its layer origin placed as
// the layer's seeded stream gives it, and the packaged survivor's capsule.
struct FLaneTrial
{
	FCheckWorld World{true};
	AOstrelLevelGenerator* Generator = nullptr;
	FIntPoint LayerOrigin;
	double SurfaceZ = 0.0;

	FLaneTrial(UOstrelLevelTheme& Theme, int32 Seed)
	{
		Generator = SpawnGenerator(World, &Theme);
		if (!Generator)
		{
			return;
		}
		SeedGenerator(*Generator, Seed, 0, 0);
		Generator->ResolveThemeAssets();
		const FLevelLayerInfo* Layer = Generator->GetOrCreateLayerForTheme(&Theme);
		LayerOrigin = FIntPoint(Layer->StartingGridX, Layer->StartingGridY);
		Generator->SetStartCell(LayerOrigin.X, LayerOrigin.Y);
		SurfaceZ = Generator->GetActorLocation().Z + Theme.LevelZOffset + Theme.WaterHeight;
	}

	// The survivor standing at (X, Y) with its feet 2 cm over FloorZ, as a placed pawn stands.
	AOstrelPlayer* SpawnSurvivor(UClass& Class, double X, double Y, double FloorZ) const
	{
		FActorSpawnParameters Spawn;
		Spawn.SpawnCollisionHandlingOverride = ESpawnActorCollisionHandlingMethod::AlwaysSpawn;
		AOstrelPlayer* Survivor = World->SpawnActor<AOstrelPlayer>(&Class, FVector(X, Y, FloorZ), FRotator::ZeroRotator, Spawn);
		if (Survivor)
		{
			Survivor->SetActorLocation(FVector(X, Y, FloorZ + 2.0 + Survivor->GetCapsuleComponent()->GetScaledCapsuleHalfHeight()));
		}
		return Survivor;
	}

	void Generate(int32 X, int32 Y) const
	{
		if (!Generator->IsRoomLoaded(X, Y))
		{
			Generator->GenerateRoom(X, Y);
		}
	}

	bool Search(const AOstrelPlayer& Survivor, double X, double Y, int32 Reach, FVector& OutStart) const
	{
		const UCapsuleComponent& Capsule = *Survivor.GetCapsuleComponent();
		return OstrelWaterAudioLane::FindShallowWaterLane(*World.Get(), &Survivor, X, Y, SurfaceZ, Generator->RoomSize,
			Capsule.GetScaledCapsuleHalfHeight(), Capsule.GetScaledCapsuleRadius(), Reach, OutStart);
	}

	bool Supported(const AOstrelPlayer& Survivor, double X, double Y, double FloorZ) const
	{
		return OstrelWaterAudioLane::HasWalkableSupport(
			*World.Get(), &Survivor, X, Y, SurfaceZ, FloorZ, Survivor.GetCapsuleComponent()->GetScaledCapsuleRadius());
	}
};
} // namespace

IMPLEMENT_SIMPLE_AUTOMATION_TEST(FOstrelWaterAudioLaneTest, "Ostrel.Foundation.WaterAudioLaneReadiness", OstrelChecks::EditorCheckFlags)

bool FOstrelWaterAudioLaneTest::RunTest(const FString& Parameters)
{
	UOstrelLevelTheme* Theme = LoadTheme(PoolroomsPath);
	if (!TestNotNull(TEXT("Production Poolrooms geometry"), Theme))
	{
		return false;
	}

	// Trial 50: the survivor arrives in the layer's start room.
	FLaneTrial Arrival(*Theme, Trial50Seed);
	if (!TestNotNull(TEXT("Trial generator"), Arrival.Generator))
	{
		return false;
	}
	const FIntPoint ArrivalCell = Arrival.Generator->GetCellOfLocation(FVector(Trial50X, Trial50Y, 0.0), Arrival.Generator->RoomSize);
	UClass* SurvivorClass = LoadClass<AOstrelPlayer>(nullptr, SurvivorPath);
	if (!TestNotNull(TEXT("Actual packaged survivor capsule"), SurvivorClass))
	{
		return false;
	}
	const AOstrelPlayer* Arriving = Arrival.SpawnSurvivor(*SurvivorClass, Trial50X, Trial50Y, Arrival.Generator->GetLayerFloorZ(-1));
	if (!TestNotNull(TEXT("Actual packaged survivor capsule"), Arriving))
	{
		return false;
	}
	bool bOldSearch = false;
	bool bBroadSearch = false;
	for (int32 Radius = 0; Radius <= BroadSearchReach; ++Radius)
	{
		for (int32 I = -Radius; I <= Radius; ++I)
		{
			for (int32 J = -Radius; J <= Radius; ++J)
			{
				if (I * I + J * J <= Radius * Radius)
				{
					Arrival.Generate(ArrivalCell.X + I, ArrivalCell.Y + J);
				}
			}
		}
		FVector OldLane = FVector::ZeroVector;
		FVector BroadLane = FVector::ZeroVector;
		bOldSearch = Arrival.Search(*Arriving, Trial50X, Trial50Y, OldSearchReach, OldLane);
		bBroadSearch = Arrival.Search(*Arriving, Trial50X, Trial50Y, BroadSearchReach, BroadLane);
		AddInfo(FString::Printf(TEXT("Trial50 geometry radius=%d old_search=%d broad_search=%d origin=%d,%d layer_origin=%d,%d lane=%s"), Radius,
			bOldSearch ? 1 : 0, bBroadSearch ? 1 : 0, ArrivalCell.X, ArrivalCell.Y, Arrival.LayerOrigin.X, Arrival.LayerOrigin.Y,
			*DescribeLane(bBroadSearch ? BroadLane : OldLane)));
	}
	TestTrue(TEXT("An actual clear 12m shallow-water lane can be found in the generated arrival region"), bBroadSearch);
	TestFalse(TEXT("The exact failed trial remains a counterexample to the old one-cell search even after full generation"), bOldSearch);
	Arrival.World.Destroy();

	// Trial 55: a point on a dry seam, first with only its own court loaded, then with its neighbourhood.
	FLaneTrial Seam(*Theme, Trial55Seed);
	if (!TestNotNull(TEXT("Trial generator"), Seam.Generator))
	{
		return false;
	}
	const double FloodedFloorZ = Seam.Generator->GetLayerFloorZ(-1) + Seam.Generator->GetFloodedFloorOffset(Trial55CellX, Trial55CellY);
	const AOstrelPlayer* Wading = Seam.SpawnSurvivor(*SurvivorClass, Trial55X, Trial55Y, FloodedFloorZ);
	if (!TestNotNull(TEXT("Actual packaged survivor capsule"), Wading))
	{
		return false;
	}
	Seam.Generate(Trial55CellX, Trial55CellY);
	FHitResult CentreLine;
	const bool bCentreLine = Seam.World->LineTraceSingleByChannel(CentreLine, FVector(Trial55X, Trial55Y, Seam.SurfaceZ + 30.0),
		FVector(Trial55X, Trial55Y, Seam.SurfaceZ - 170.0), ECC_Visibility, FCollisionQueryParams(FName(TEXT("WaterSeamRegression")), false, Wading));
	const double CentreDepth = Seam.SurfaceZ - CentreLine.ImpactPoint.Z;
	TestTrue(TEXT("Failed seed supplies the centre-line flooded floor before neighbouring rooms load"),
		bCentreLine && CentreDepth >= OstrelWaterAudioLane::MinWaterDepth && CentreDepth <= OstrelWaterAudioLane::MaxWaterDepth);
	TestFalse(TEXT("Partial generation cannot count missing rim-neighbour support as a safe wet footprint"),
		Seam.Supported(*Wading, Trial55X, Trial55Y, FloodedFloorZ));
	for (int32 X = Trial55CellX - Trial55Reach; X <= Trial55CellX + Trial55Reach; ++X)
	{
		for (int32 Y = Trial55CellY - Trial55Reach; Y <= Trial55CellY + Trial55Reach; ++Y)
		{
			Seam.Generate(X, Y);
		}
	}
	TestFalse(TEXT("The real dry seam remains ineligible after its raised rim collision loads"), Seam.Supported(*Wading, Trial55X, Trial55Y, FloodedFloorZ));
	FVector Lane = FVector::ZeroVector;
	TestTrue(TEXT("The failed seed still supplies an actual 12m fully supported wet lane nearby"),
		Seam.Search(*Wading, Trial55X, Trial55Y, BroadSearchReach, Lane));
	AddInfo(FString::Printf(TEXT("Trial55 whole-footprint lane=%s radius=%.2f layer_origin=%d,%d"), *DescribeLane(Lane),
		Wading->GetCapsuleComponent()->GetScaledCapsuleRadius(), Seam.LayerOrigin.X, Seam.LayerOrigin.Y));
	return true;
}
