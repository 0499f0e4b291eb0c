// Performance check of Level 0 room generation: the same 81 rooms built three times in fresh worlds with the theme's
// assets already loaded, each room timed on the processor, with three rules of the rooms' collision on the way. It
// writes Saved/PerformanceQA/level0-generation.json (the summary) and level0-generation-cells.csv (every room).

#include "Ostrel_Grove/Checks/OstrelCheckFrame.h"

#include "Core/FileHelper.h"
#include "Core/PlatformTime.h"
#include "CoreUObject/AssetLoader.h"
#include "Engine/Components/BoxComponent.h"
#include "Engine/Components/StaticMeshComponent.h"
#include "Ostrel_Grove/Generation/OstrelLevelGenerator.h"
#include "Ostrel_Grove/Generation/OstrelLevelTheme.h"

#include <algorithm>

namespace
{
using namespace OstrelChecks;

// Three passes over cells -4 to 4 on both axes give 9 times 9, or 81 rooms a pass and 243 timings
// in all. The check after each pass works out the room count from ProfileReach, but its message
// names 81 outright.
constexpr int32 ProfilePasses = 3;
constexpr int32 ProfileReach = 4;
constexpr int32 ProfileSeed = 123456;

// The counts add up over all passes and are not reset between them, so the box numbers in the
// summary cover three builds of the rooms.
struct FCollisionCounts
{
	int32 Boxes = 0;
	int32 OverlapBoxes = 0;
	int32 BlockingBoxes = 0;
	int32 VisualMeshesWithPhysics = 0;

	void Count(const FRoomData& Room)
	{
		for (const UBoxComponent* Box : Room.CollisionBoxes)
		{
			if (!Box)
			{
				continue;
			}
			++Boxes;
			OverlapBoxes += Box->GetGenerateOverlapEvents() ? 1 : 0;
			// A box counts as blocking only if it is registered and also enabled for both queries
			// and physics. The final check compares this number with Boxes, so one box failing
			// either condition fails the test.
			BlockingBoxes += Box->IsRegistered() && Box->GetCollisionEnabled() == ECollisionEnabled::QueryAndPhysics ? 1 : 0;
		}
		for (const UStaticMeshComponent* Mesh : Room.MeshComponents)
		{
			// Counts a mesh that has collision turned off yet still owns collision bodies. A null
			// entry adds nothing, because the test for the pointer comes first.
			VisualMeshesWithPhysics += Mesh && !Mesh->IsCollisionEnabled() && !Mesh->GetCollisionBodies().IsEmpty() ? 1 : 0;
		}
	}
};

struct FSlowestRoom
{
	int32 Pass = 0;
	int32 X = 0;
	int32 Y = 0;
	// Starts below any real duration, so the first recorded room replaces it. Later rooms must be
	// strictly slower, so a tie keeps the earlier one.
	double Milliseconds = -1.0;
};
} // namespace

IMPLEMENT_SIMPLE_AUTOMATION_TEST(FOstrelLevel0GenerationProfile, "Ostrel.Performance.Level0Generation", OstrelChecks::EditorCheckFlags)

bool FOstrelLevel0GenerationProfile::RunTest(const FString& Parameters)
{
	UOstrelLevelTheme* Theme =
		Cast<UOstrelLevelTheme>(FAssetLoader::LoadObject(UOstrelLevelTheme::StaticClass(), TEXT("/Game/Ostrel/Themes/DA_Lobby.DA_Lobby"), false));
	if (!TestNotNull(TEXT("Profile uses actual Level 0"), Theme))
	{
		return false;
	}
	FString Cells = TEXT("pass,grid_x,grid_y,generation_cpu_ms,meshes,collision_boxes,point_lights,rect_lights\n");
	TArray<double> Timings;
	FCollisionCounts Counts;
	FSlowestRoom Slowest;
	for (int32 Pass = 0; Pass < ProfilePasses; ++Pass)
	{
		// The world is declared inside the loop, so each pass starts with a fresh one and its
		// generator holds no rooms from the pass before.
		FCheckWorld World(true);
		AOstrelLevelGenerator* Generator = SpawnGenerator(World, Theme);
		if (!TestNotNull(TEXT("Each profiling pass spawns its level generator"), Generator))
		{
			return false;
		}
		SeedGenerator(*Generator, ProfileSeed, 0, 0);
		Generator->EnsureAtmosphereComponents();
		// The theme's assets load here, outside the timed rooms.
		Generator->ApplyTheme();
		for (int32 X = -ProfileReach; X <= ProfileReach; ++X)
		{
			for (int32 Y = -ProfileReach; Y <= ProfileReach; ++Y)
			{
				// Only GenerateRoom is between the two clock readings. The room lookup and the
				// text formatting come after the second one and do not count.
				const double Start = FPlatformTime::Seconds();
				Generator->GenerateRoom(X, Y);
				const double Milliseconds = (FPlatformTime::Seconds() - Start) * 1000.0;
				// The timing is stored before the room is looked up. A cell without a room still
				// counts in the statistics, but gets no line in the table and cannot become the
				// slowest.
				Timings.Add(Milliseconds);
				const FRoomData* Room = Generator->LoadedRooms.Find(AOstrelLevelGenerator::MakeRoomKey(X, Y, 0));
				if (!TestNotNull(TEXT("Every profiled cell holds its room"), Room))
				{
					continue;
				}
				Cells += FString::Printf(TEXT("%d,%d,%d,%.6f,%d,%d,%d,%d\n"), Pass, X, Y, Milliseconds, Room->MeshComponents.Num(),
					Room->CollisionBoxes.Num(), Room->Light ? 1 : 0, Room->RectLight ? 1 : 0);
				if (Milliseconds > Slowest.Milliseconds)
				{
					Slowest = FSlowestRoom{Pass, X, Y, Milliseconds};
				}
			}
		}
		const int32 Side = 2 * ProfileReach + 1;
		TestEqual(TEXT("Each profiling pass generates 81 actual rooms"), Generator->LoadedRooms.Num(), Side * Side);
		for (const auto& Pair : Generator->LoadedRooms)
		{
			Counts.Count(Pair.Value);
		}
	}

	std::sort(Timings.begin(), Timings.end());
	const int32 N = Timings.Num();
	double Total = 0.0;
	for (const double Timing : Timings)
	{
		Total += Timing;
	}
	// Returns 0 for an index outside the array, so the summary can be formatted even with no
	// timings. The array must already be sorted for the positions to mean anything.
	const auto At = [&Timings](int32 Index) { return Timings.IsValidIndex(Index) ? Timings[Index] : 0.0; };
	// The test for more than zero boxes matters: with none at all, the two counts would be equal
	// and the check would pass without proving anything.
	TestTrue(TEXT("Structural collision remains registered and blocking"), Counts.Boxes > 0 && Counts.BlockingBoxes == Counts.Boxes);
	TestEqual(TEXT("Level 0 structural blockers do not generate unused overlaps"), Counts.OverlapBoxes, 0);
	TestEqual(TEXT("Visual-only meshes do not create editor picking physics in gameplay profile"), Counts.VisualMeshesWithPhysics, 0);

	// With 243 sorted timings the median is index 121, the 95th percentile is 242 times 0.95 cut
	// down to index 229, and the maximum is index 242. Each is a measured value, with no
	// interpolation between neighbours.
	const FString Summary = FString::Printf(TEXT("{\"scope\":\"warm-asset room generation CPU only; not GPU or 60 FPS proof\",\"passes\":%d,"
												 "\"rooms\":%d,\"median_ms\":%.6f,\"p95_ms\":%.6f,\"max_ms\":%.6f,\"total_ms\":%.6f,"
												 "\"collision_boxes\":%d,\"overlap_boxes\":%d,\"registered_blocking_boxes\":%d}"),
		ProfilePasses, N, At(N / 2), At(static_cast<int32>((N - 1) * 0.95)), At(N - 1), Total, Counts.Boxes, Counts.OverlapBoxes,
		Counts.BlockingBoxes);
	TestTrue(TEXT("Profile report writes"),
		FFileHelper::SaveStringToFile(Summary, *MakeSavedFilePath(TEXT("PerformanceQA"), TEXT("level0-generation.json")), FFileHelper::EEncodingOptions::ForceAnsi));
	TestTrue(TEXT("Per-cell profile report writes"),
		FFileHelper::SaveStringToFile(Cells, *MakeSavedFilePath(TEXT("PerformanceQA"), TEXT("level0-generation-cells.csv")),
			FFileHelper::EEncodingOptions::ForceAnsi));
	AddInfo(FString::Printf(TEXT("Slowest room: pass=%d cell=(%d,%d) CPU=%.6f ms. Per-cell counts describe generation work, not GPU cost."),
		Slowest.Pass, Slowest.X, Slowest.Y, Slowest.Milliseconds));
	AddInfo(Summary);
	return true;
}
