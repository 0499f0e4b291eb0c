// Foundation check of a checkpoint saved under an older room size: restored into a level of smaller rooms, the player
// lands in the same procedural cell on a floor with room to stand, keeps the saved view and the cell's loot-claim
// identity, and a later restore of the new checkpoint does not rescale it again.

#include "Ostrel_Grove/Checks/OstrelCheckFrame.h"

#include "Engine/Components/CapsuleComponent.h"
#include "Engine/World/World.h"
#include "Ostrel_Grove/Generation/OstrelLevelGenerator.h"
#include "Ostrel_Grove/Generation/OstrelLevelTheme.h"
#include "Ostrel_Grove/Persistence/OstrelServerStore.h"
#include "Ostrel_Grove/Persistence/OstrelStanceCheckpoint.h"
#include "Ostrel_Grove/Player/OstrelPlayer.h"

#include <cmath>

using namespace OstrelChecks;

namespace
{
constexpr int32 LayoutSeed = 777;
constexpr double OldRoomSize = 1000.0;
constexpr double NewRoomSize = 450.0;

FIntPoint CellAt(const FVector& Location, double Size)
{
	return FIntPoint(static_cast<int32>(std::floor(Location.X / Size)), static_cast<int32>(std::floor(Location.Y / Size)));
}
} // namespace

IMPLEMENT_SIMPLE_AUTOMATION_TEST(FOstrelCheckpointLayoutTransitionTest, "Ostrel.Foundation.CheckpointLayoutTransition", OstrelChecks::EditorCheckFlags)

bool FOstrelCheckpointLayoutTransitionTest::RunTest(const FString& Parameters)
{
	const UOstrelLevelTheme* Starter = LoadTheme(TEXT("/Game/Ostrel/Templates/DA_Template_ConnectedMaze.DA_Template_ConnectedMaze"));
	if (!TestNotNull(TEXT("Layout migration uses the real maze starter"), Starter))
	{
		return false;
	}
	// Saved before room sizes were stamped (the theme's legacy size applies), then stamped with the old size.
	for (const double SavedRoomSize : {0.0, OldRoomSize})
	{
		UOstrelLevelTheme* Theme = DuplicateTheme(*Starter);
		Theme->RoomSize = static_cast<float>(NewRoomSize);
		Theme->LegacyCheckpointRoomSize = static_cast<float>(OldRoomSize);
		Theme->WallHeight = 300.0f;
		Theme->WallThickness = 0.6f;
		FCheckWorld World(true);
		AOstrelLevelGenerator* Generator = SpawnGenerator(World, Theme);
		AOstrelPlayer* Player = World.Spawn<AOstrelPlayer>();
		if (!TestNotNull(TEXT("Layout generator"), Generator) || !TestNotNull(TEXT("Layout survivor"), Player))
		{
			return false;
		}
		Player->TeleportTo(FVector(1000000.0, 1000000.0, 100.0), FRotator::ZeroRotator);
		Generator->WorldSeed = LayoutSeed;
		Generator->bWorldSeedReady = true;
		Generator->RenderRadius = 1;
		Generator->ResolveThemeAssets();
		const FLevelLayerInfo* Layer = Generator->GetOrCreateLayerForTheme(Theme);
		const FIntPoint Start(Layer->StartingGridX, Layer->StartingGridY);
		Generator->SetStartCell(Start.X, Start.Y);

		// The centre of cell (start + 12, start + 10) at the old size, standing on the floor.
		const FIntPoint Cell = Start + FIntPoint(12, 10);
		FOstrelStanceCheckpoint Checkpoint;
		Checkpoint.WorldSeed = LayoutSeed;
		Checkpoint.X = Cell.X * OldRoomSize + 500.0;
		Checkpoint.Y = Cell.Y * OldRoomSize + 500.0;
		Checkpoint.Z = Generator->FloorZOffset + Theme->LevelZOffset + Player->GetCapsuleComponent()->GetScaledCapsuleHalfHeight() + 2.0;
		Checkpoint.Stance = 0;
		Checkpoint.Yaw = 27.0;
		Checkpoint.RoomSize = SavedRoomSize;
		const FString ClaimKey = FOstrelServerStore::MakeLootClaimKey(LayoutSeed, TEXT("Level0"), Cell.X, Cell.Y, 0);
		if (!TestTrue(TEXT("Actual server transition migrates a previous-scale checkpoint"),
				Generator->RestorePlayerCheckpoint(Theme, Player, Checkpoint)))
		{
			continue;
		}
		const FVector Arrived = Player->GetActorLocation();
		TestTrue(TEXT("Compressed layout arrival has clear capsule and supporting floor"), Generator->IsCheckpointValidForPawn(Player, Arrived));
		const FIntPoint NewCell = CellAt(Arrived, NewRoomSize);
		TestEqual(TEXT("Actual compressed arrival preserves original procedural X cell"), NewCell.X, Cell.X);
		TestEqual(TEXT("Actual compressed arrival preserves original procedural Y cell"), NewCell.Y, Cell.Y);

		// The checkpoint the player would save now carries the new size and is not compressed again.
		FOstrelStanceCheckpoint Again = Checkpoint;
		Again.X = Arrived.X;
		Again.Y = Arrived.Y;
		Again.Z = Arrived.Z;
		Again.RoomSize = NewRoomSize;
		TestTrue(TEXT("Returning again succeeds with newly stamped scale"), Generator->RestorePlayerCheckpoint(Theme, Player, Again));
		TestTrue(TEXT("Second actual transition does not scale the player again"), Player->GetActorLocation().Equals(Arrived, Tolerance));
		TestEqual(TEXT("Actual arrival keeps the saved view direction"), Player->GetActorRotation().Yaw, 27.0, static_cast<double>(Tolerance));
		TestEqual(TEXT("Migration retains the exclusive loot consumption key"),
			FOstrelServerStore::MakeLootClaimKey(LayoutSeed, TEXT("Level0"), NewCell.X, NewCell.Y, 0), ClaimKey);
	}
	return true;
}
