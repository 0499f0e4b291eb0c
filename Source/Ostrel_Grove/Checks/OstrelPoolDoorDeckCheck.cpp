// A return door fitted to any wall of a room that holds a deep pool keeps a full standing capsule of free space in
// front of it, resting on the visible rim and on a rim collision box at the door's bottom, while the pool keeps its
// safety rails.

#include "Ostrel_Grove/Checks/OstrelCheckFrame.h"
#include "Ostrel_Grove/Checks/OstrelFoundationChecks.h"

#include "Engine/Components/BoxComponent.h"
#include "Engine/Components/InstancedStaticMeshComponent.h"
#include "Engine/Components/StaticMeshComponent.h"
#include "Ostrel_Grove/Generation/OstrelLevelGenerator.h"
#include "Ostrel_Grove/Generation/OstrelLevelTheme.h"

using namespace OstrelChecks;
using OstrelFoundationChecks::PieceBoxes;

namespace
{
constexpr int32 Seed = 840841720;

// Compares X and Y only, since callers check the height of the top face separately. Equal edges
// count as covered.
bool CoversHorizontally(const FBox& Outer, const FBox& Inner)
{
	return Outer.Min.X <= Inner.Min.X && Outer.Max.X >= Inner.Max.X && Outer.Min.Y <= Inner.Min.Y && Outer.Max.Y >= Inner.Max.Y;
}

// Boxes that merely share a face count as touching, so a rail flush with the capsule's box already
// fails the clearance check.
bool Touches(const FBox& A, const FBox& B)
{
	return A.Min.X <= B.Max.X && B.Min.X <= A.Max.X && A.Min.Y <= B.Max.Y && B.Min.Y <= A.Max.Y && A.Min.Z <= B.Max.Z && B.Min.Z <= A.Max.Z;
}
} // namespace

IMPLEMENT_SIMPLE_AUTOMATION_TEST(FOstrelPoolDoorDeckTest, "Ostrel.Foundation.PoolDoorDeckClearance", OstrelChecks::EditorCheckFlags)

bool FOstrelPoolDoorDeckTest::RunTest(const FString& Parameters)
{
	UOstrelLevelTheme* Source = LoadTheme(TEXT("/Game/Ostrel/Themes/DA_Poolrooms.DA_Poolrooms"));
	if (!TestNotNull(TEXT("Actual Poolrooms theme"), Source))
	{
		return false;
	}
	// Each wall gets its own theme copy, world and generator, so nothing built for one door is
	// left for the next. A failed setup moves on to the next wall instead of ending the test.
	for (const EOstrelExitWall Wall : {EOstrelExitWall::North, EOstrelExitWall::South, EOstrelExitWall::East, EOstrelExitWall::West})
	{
		UOstrelLevelTheme* Theme = DuplicateTheme(*Source);
		Theme->LevelArchetype = EOstrelLevelArchetype::StaticLevel;
		Theme->AuthoredCells = {FIntPoint(4, 4)};
		FOstrelAuthoredExit Exit;
		Exit.Cell = FIntPoint(4, 4);
		Exit.TransitionIndex = 0;
		Exit.Wall = Wall;
		Theme->AuthoredExits = {Exit};
		Theme->DeepPoolChance = 1.0f;
		Theme->SpecialRoomChance = 0.0f;
		Theme->bRaisedPoolroomsGalleries = false;
		// Equal minimum and maximum insets take the spread out of the pool's size, so all four
		// walls are tested with the same inset.
		Theme->DeepPoolMinInset = 140.0f;
		Theme->DeepPoolMaxInset = 140.0f;

		FCheckWorld World(true);
		AOstrelLevelGenerator* Generator = SpawnGenerator(World, Theme);
		if (!TestNotNull(TEXT("Deep pool generator"), Generator))
		{
			continue;
		}
		Generator->WorldSeed = Seed;
		SeedGenerator(*Generator, Seed, Generator->GetActiveStartGridX(), Generator->GetActiveStartGridY());
		Generator->ResolveThemeAssets();
		Generator->GenerateRoom(4, 4);
		const FRoomData* Room = Generator->LoadedRooms.Find(AOstrelLevelGenerator::MakeRoomKey(4, 4, Generator->GetActiveLayerIndex()));
		const UStaticMeshComponent* Door = nullptr;
		if (Room && Room->bHasExit)
		{
			for (const TObjectPtr<UStaticMeshComponent>& Mesh : Room->MeshComponents)
			{
				// The door is the first mesh standing at the room's recorded exit location, within
				// 0.1 cm; no name or tag is consulted.
				if (Mesh && Mesh->GetComponentLocation().Equals(Room->ExitLocation, 0.1))
				{
					Door = Mesh;
					break;
				}
			}
		}
		if (!TestNotNull(TEXT("Deep pool has the fitted return door"), Door))
		{
			continue;
		}

		// The standing capsule a metre in front of the door, as a box.
		const FBox DoorBox = Door->Bounds.GetBox();
		// The door's local +Y points out of the room, hence the minus sign. At yaw 0 the approach
		// runs along -Y; at yaw 90 local +Y turns to world -X, so it runs along +X.
		const FVector IntoRoom = -Door->GetComponentRotation().RotateVector(FVector(0.0, 1.0, 0.0));
		const FVector Centre = DoorBox.GetCenter() + IntoRoom * 100.0;
		// The box is 84 by 84 by 176 cm and shares the door's centre height. Its underside need
		// not match the door's bottom, which is why support is measured against DoorBottom
		// instead.
		const FBox Capsule(Centre - FVector(42.0, 42.0, 88.0), Centre + FVector(42.0, 42.0, 88.0));
		const double DoorBottom = DoorBox.Min.Z;

		int32 Rails = 0;
		bool bRimSupport = false;
		for (const TObjectPtr<UStaticMeshComponent>& Mesh : Room->MeshComponents)
		{
			if (!Mesh)
			{
				continue;
			}
			const bool bRail = Mesh->ComponentHasTag(FName(TEXT("PoolSafetyRail")));
			const bool bRim = Mesh->ComponentHasTag(FName(TEXT("PoolRim")));
			// Pieces are tested one by one, because a single box around a whole set of rails would
			// also take in the gap left for the door.
			for (const FBox& Box : PieceBoxes(*Mesh))
			{
				if (bRail)
				{
					TestFalse(TEXT("Safety rail leaves a full standing capsule in front of the door"), Touches(Box, Capsule));
					++Rails;
				}
				// One rim piece has to carry the entire footprint alone, with its top within 0.1
				// cm of the door's bottom. Two pieces covering half each do not count.
				bRimSupport = bRimSupport || (bRim && CoversHorizontally(Box, Capsule) && FMath::Abs(Box.Max.Z - DoorBottom) <= 0.1);
			}
		}
		bool bCollisionSupport = false;
		for (const TObjectPtr<UBoxComponent>& Box : Room->CollisionBoxes)
		{
			const FBox Bounds = Box ? Box->Bounds.GetBox() : FBox(ForceInit);
			// The same footprint and height rule as for the visible rim, but for a box whose name
			// starts with RimBox and whose collision is enabled. A null entry gets a placeholder
			// box and is then rejected by the pointer test.
			bCollisionSupport = bCollisionSupport || (Box && Box->GetName().StartsWith(TEXT("RimBox")) && Box->IsCollisionEnabled() &&
														 CoversHorizontally(Bounds, Capsule) && FMath::Abs(Bounds.Max.Z - DoorBottom) <= 0.1);
		}
		TestTrue(TEXT("The complete door approach capsule has solid rim support"), bRimSupport);
		TestTrue(TEXT("Door approach collision supports the same complete capsule as the visible rim"), bCollisionSupport);
		// Without this count, a pool that had lost its rails would pass the clearance check above.
		TestTrue(TEXT("Pool edge safety rails are retained"), Rails > 0);
		AddInfo(FString::Printf(TEXT("Door on wall %d: bottom Z=%.2f, approach centre (%.1f, %.1f), rails=%d"), static_cast<int32>(Wall), DoorBottom,
			Centre.X, Centre.Y, Rails));
	}
	return true;
}
