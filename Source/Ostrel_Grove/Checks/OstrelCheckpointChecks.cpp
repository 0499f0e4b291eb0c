// Foundation check of the stance checkpoint from its stored form to the restored pawn: the JSON object round-trips
// exactly and refuses incomplete or out-of-range objects; a room size change moves a saved position proportionally
// inside its cell, once; the cell's loot-claim identity survives; a restore happens only for this world, a ready
// generator and the same vertical level, onto real floor and clear space, and in a connected maze away from a
// generated wall without leaving the saved cell or changing the saved facing.

#include "Ostrel_Grove/Checks/OstrelCheckFrame.h"

#include "Core/Json/JsonObject.h"
#include "Core/Json/JsonValue.h"
#include "Engine/Components/BoxComponent.h"
#include "Engine/Components/CapsuleComponent.h"
#include "Engine/World/World.h"
#include "Ostrel_Grove/Generation/OstrelLevelGenerator.h"
#include "Ostrel_Grove/Generation/OstrelLevelTheme.h"
#include "Ostrel_Grove/Persistence/OstrelServerStore.h"
#include "Ostrel_Grove/Persistence/OstrelStanceCheckpoint.h"
#include "Ostrel_Grove/Player/OstrelPlayer.h"

#include <cmath>
#include <limits>

using namespace OstrelChecks;

namespace
{
// Tests the checkpoint in three stages that share the checkpoint K0. The first works on plain
// data: JSON objects are altered one field at a time, and saved positions are rescaled about an
// origin without a world. In the second, a bare generator with hand-placed boxes answers placement
// and recovery queries; the column, the theme flags and K0 carry over from step to step, so
// reordering the steps changes what they prove. The last restores K0 onto a generated maze wall in
// a second world and inspects the resulting pawn.
FOstrelStanceCheckpoint MakeBaseCheckpoint()
{
	FOstrelStanceCheckpoint Checkpoint;
	// The lowest int32 also differs from the seed 777 used later, which the refusal for another
	// world relies on. RoomSize stays at its default, so this checkpoint stands for one saved
	// without a room size.
	Checkpoint.WorldSeed = std::numeric_limits<int32>::min();
	Checkpoint.X = 125.5;
	Checkpoint.Y = -300.0;
	Checkpoint.Z = 10000.25;
	Checkpoint.Stance = 0;
	Checkpoint.Yaw = -179.5;
	return Checkpoint;
}

// Whether the checkpoint's JSON object, changed by Change, is accepted.
template <typename ChangeType>
bool AcceptsChanged(const FOstrelStanceCheckpoint& Checkpoint, ChangeType Change)
{
	// ToJson is called anew for every case, so a change stays in this object and cannot leak into
	// the next case.
	const TSharedPtr<FJsonObject> Object = Checkpoint.ToJson();
	Change(*Object);
	FOstrelStanceCheckpoint Parsed;
	return FOstrelStanceCheckpoint::FromJson(Object, Parsed);
}

int64 CellOf(double Value, double Size)
{
	// The floor is needed because a plain cast rounds toward zero: -0.01 / 1000 floors to cell -1,
	// while the cast alone would give 0 and merge the cells on both sides of the origin.
	return static_cast<int64>(std::floor(Value / Size));
}

// A query-only world-static box of the generator that blocks every channel.
UBoxComponent* AddGeneratorBox(AOstrelLevelGenerator& Generator, const TCHAR* Name, const FVector& Centre, const FVector& Extent)
{
	UBoxComponent* Box = NewObject<UBoxComponent>(&Generator, FName(Name));
	Box->SetupAttachment(Generator.GetRootComponent());
	Box->SetBoxExtent(Extent);
	Box->SetWorldLocation(Centre);
	// The profile also sets the object type and the collision mode, so it must come before the
	// next two calls or it would overwrite them.
	Box->SetCollisionProfileName(FName(TEXT("BlockAll")));
	Box->SetCollisionObjectType(ECC_WorldStatic);
	Box->SetCollisionEnabled(ECollisionEnabled::QueryOnly);
	Box->RegisterComponent();
	return Box;
}
} // namespace

IMPLEMENT_SIMPLE_AUTOMATION_TEST(FOstrelCheckpointTest, "Ostrel.Foundation.Checkpoint", OstrelChecks::EditorCheckFlags)

bool FOstrelCheckpointTest::RunTest(const FString& Parameters)
{
	// The JSON round trip and its validation.
	FOstrelStanceCheckpoint K0 = MakeBaseCheckpoint();
	FOstrelStanceCheckpoint K1 = K0;
	K1.RoomSize = 1000.0;
	FOstrelStanceCheckpoint Parsed;
	TestTrue(TEXT("Checkpoint round trip accepts full signed seed range"), FOstrelStanceCheckpoint::FromJson(K0.ToJson(), Parsed));
	TestEqual(TEXT("Checkpoint position is preserved"), FVector(Parsed.X, Parsed.Y, Parsed.Z), FVector(125.5, -300.0, 10000.25), Tolerance);
	TestEqual(TEXT("Checkpoint facing is preserved"), Parsed.Yaw, -179.5, static_cast<double>(Tolerance));
	TestEqual(TEXT("Legacy checkpoint does not invent room scale"), Parsed.RoomSize, 0.0, static_cast<double>(Tolerance));
	TestTrue(TEXT("Checkpoint layout metadata round trips"), FOstrelStanceCheckpoint::FromJson(K1.ToJson(), Parsed));
	TestEqual(TEXT("Saved layout size is preserved"), Parsed.RoomSize, 1000.0, static_cast<double>(Tolerance));
	// An explicit 0 is refused although a checkpoint without a size reads back as 0, so a missing
	// key and a bad value must stay distinct. Infinity is listed because it would pass a check
	// against a minimum alone.
	for (const double Size : {-1.0, 0.0, 299.9, 1000001.0, std::numeric_limits<double>::infinity()})
	{
		TestFalse(TEXT("Explicit invalid checkpoint scale is rejected"),
			AcceptsChanged(K0, [Size](FJsonObject& Object) { Object.SetNumberField(TEXT("room_size"), Size); }));
	}
	// Null must not count as a missing key, or a damaged object would be taken for a legacy
	// checkpoint.
	TestFalse(TEXT("Null layout metadata is rejected"),
		AcceptsChanged(K0, [](FJsonObject& Object) { Object.SetField(TEXT("room_size"), MakeShared<FJsonValueNull>()); }));

	// Layout migration from 1000 to 450 about a level origin.
	const FVector Origin(123.0, -456.0, 5000.0);
	// Y takes the negated offset, so a value other than zero tests both signs. For -210500 the old
	// cell is floor(-210.5) = -211; scaled by 0.45 the offset becomes -94725, and -94725 / 450 is
	// again -210.5, cell -211. The values -1000, 0 and 1000 lie exactly on cell borders.
	for (const double Offset : {-210500.0, -1000.0, -0.01, 0.0, 1000.0, 293250.0})
	{
		FOstrelStanceCheckpoint K = K1;
		K.X = 123.0 + Offset;
		K.Y = -456.0 - Offset;
		K.Z = 5090.0;
		FVector Q;
		TestTrue(TEXT("Room scale migration is explicit and bounded"), K.PlanRestoreLocation(450.0, 0.0, Origin, Q));
		TestEqual(TEXT("Compression retains the procedural X cell"), CellOf(Q.X - 123.0, 450.0), CellOf(Offset, 1000.0));
		TestEqual(TEXT("Compression retains the procedural Y cell"), CellOf(Q.Y + 456.0, 450.0), CellOf(-Offset, 1000.0));
		TestEqual(TEXT("Layout migration leaves level height untouched"), Q.Z, 5090.0, static_cast<double>(Tolerance));
		FOstrelStanceCheckpoint Stamped = K;
		Stamped.X = Q.X;
		Stamped.Y = Q.Y;
		Stamped.Z = Q.Z;
		// The new stamp must win over the legacy size passed below. With offset 1000 the first
		// plan gives 450; scaling that again from 1000 would give 202.5 and drop it from cell 1 to
		// cell 0.
		Stamped.RoomSize = 450.0;
		FVector Again;
		TestTrue(TEXT("New checkpoint remains readable with original legacy policy"), Stamped.PlanRestoreLocation(450.0, 1000.0, Origin, Again));
		TestEqual(TEXT("Reconnect does not compress a checkpoint twice"), Again, Q, Tolerance);
		FOstrelStanceCheckpoint Legacy = K;
		// With no size of its own the checkpoint depends on the legacy argument, which has to lead
		// to the same place as K's explicit 1000.
		Legacy.RoomSize = 0.0;
		FVector Migrated;
		TestTrue(TEXT("Legacy scale policy migrates old checkpoints"), Legacy.PlanRestoreLocation(450.0, 1000.0, Origin, Migrated));
		TestEqual(TEXT("Legacy policy and explicit previous scale agree"), Migrated, Q, Tolerance);
		// The cells of the level, counted from its origin.
		const int32 CellX = static_cast<int32>(CellOf(Q.X - Origin.X, 450.0));
		const int32 CellY = static_cast<int32>(CellOf(Q.Y - Origin.Y, 450.0));
		// Seed, level name and the last argument are the same in both keys, so they can differ
		// only through the cell. A changed cell would lose track of loot already claimed there.
		TestEqual(TEXT("Loot claim identity remains stable through scale migration"),
			FOstrelServerStore::MakeLootClaimKey(777, TEXT("Level0"), CellX, CellY, 0),
			FOstrelServerStore::MakeLootClaimKey(777, TEXT("Level0"), static_cast<int32>(CellOf(Offset, 1000.0)), static_cast<int32>(CellOf(-Offset, 1000.0)), 0));
	}

	// Every required key, and the ranges.
	for (const TCHAR* Key : {TEXT("world_seed"), TEXT("generation_version"), TEXT("x"), TEXT("y"), TEXT("z"), TEXT("yaw"), TEXT("stance")})
	{
		// One key is removed from an otherwise valid object in each pass, so the refusal is due to
		// that key. The room size is not listed because a checkpoint may lack it.
		TestFalse(TEXT("Incomplete checkpoint cannot become the origin"), AcceptsChanged(K0, [Key](FJsonObject& Object) { Object.RemoveField(Key); }));
	}
	TestFalse(TEXT("Unknown generation versions are rejected"),
		AcceptsChanged(K0, [](FJsonObject& Object) { Object.SetNumberField(TEXT("generation_version"), 3.0); }));
	// One above the largest int32, 2147483647, so the range has to be checked before the number is
	// narrowed.
	TestFalse(TEXT("Out-of-range seeds are rejected"),
		AcceptsChanged(K0, [](FJsonObject& Object) { Object.SetNumberField(TEXT("world_seed"), 2147483648.0); }));
	TestFalse(TEXT("Out-of-bounds coordinates are rejected"),
		AcceptsChanged(K0, [](FJsonObject& Object) { Object.SetNumberField(TEXT("x"), 100000001.0); }));
	TestFalse(TEXT("Unnormalized facing is rejected"), AcceptsChanged(K0, [](FJsonObject& Object) { Object.SetNumberField(TEXT("yaw"), 181.0); }));

	// Restores in a world.
	FCheckWorld World(false);
	AOstrelLevelGenerator* Generator = World.Spawn<AOstrelLevelGenerator>();
	AOstrelPlayer* Player = World->SpawnActor<AOstrelPlayer>(AOstrelPlayer::StaticClass(), FVector(10000.0, 10000.0, 100.0), FRotator::ZeroRotator);
	if (!TestNotNull(TEXT("Checkpoint generator"), Generator) || !TestNotNull(TEXT("Checkpoint survivor"), Player))
	{
		return true;
	}
	UOstrelLevelTheme* Theme = NewTransientTheme(TEXT("CheckpointTheme"));
	Generator->WorldSeed = 777;
	Generator->bWorldSeedReady = true;
	// K0 still carries the lowest int32 as its seed, against 777 here. The seeds are matched next,
	// so the following refusals need another cause.
	TestFalse(TEXT("Another world cannot restore a checkpoint"), Generator->RestorePlayerCheckpoint(Theme, Player, K0));
	K0.WorldSeed = 777;
	Generator->bWorldSeedReady = false;
	TestFalse(TEXT("An unready generator cannot restore a checkpoint"), Generator->RestorePlayerCheckpoint(Theme, Player, K0));
	Generator->bWorldSeedReady = true;
	TestFalse(TEXT("Another vertical level cannot restore this checkpoint"), Generator->RestorePlayerCheckpoint(Theme, Player, K0));

	// Floor and obstacles.
	UBoxComponent* Floor = AddGeneratorBox(*Generator, TEXT("CheckpointFloor"), FVector(0.0, 0.0, -10.0), FVector(500.0, 500.0, 10.0));
	const UCapsuleComponent* Capsule = Player->GetCapsuleComponent();
	const double HalfHeight = Capsule->GetUnscaledCapsuleHalfHeight() * Capsule->GetComponentScale().Z;
	const FVector J(0.0, 0.0, HalfHeight + 2.0);
	TestTrue(TEXT("Clear capsule above generated walkable floor is safe"), Generator->IsCheckpointValidForPawn(Player, J));
	TestFalse(TEXT("A checkpoint without a floor is rejected"), Generator->IsCheckpointValidForPawn(Player, J + FVector(2000.0, 0.0, 0.0)));
	// Centred on J, so the spot that has just passed now fails because of the column alone.
	UBoxComponent* Column = AddGeneratorBox(*Generator, TEXT("CheckpointColumn"), J, FVector(20.0, 20.0, 100.0));
	TestFalse(TEXT("Blocking geometry rejects placement"), Generator->IsCheckpointValidForPawn(Player, J));

	// The recovery search.
	Generator->FloorZOffset = 0.0f;
	Theme->RoomSize = 1000.0f;
	Theme->WallHeight = 300.0f;
	Theme->LevelArchetype = EOstrelLevelArchetype::Maze;
	const FVector Standing = Player->GetActorLocation();
	FVector Found;
	TestFalse(TEXT("Legacy layout does not silently move a blocked checkpoint"), Generator->FindCheckpointRecoveryLocation(Theme, Player, J, Found, 0));
	// Only this flag differs from the refused search above, so it is what permits the relocation.
	Theme->bConnectedMazeTopology = true;
	FVector L;
	TestTrue(TEXT("Changed connected maze can recover a blocked checkpoint"), Generator->FindCheckpointRecoveryLocation(Theme, Player, J, L, 0));
	TestTrue(TEXT("Recovered checkpoint clears the real capsule"), Generator->IsCheckpointValidForPawn(Player, L));
	// J lies on the corner of four cells, and floor(0 / 1000) assigns it to cell 0. A spot at X =
	// -100 would also be on the floor and clear of the column, but it belongs to cell -1 and must
	// not be chosen.
	TestEqual(TEXT("Recovery remains in original X cell"), CellOf(L.X, 1000.0), int64(0));
	TestEqual(TEXT("Recovery remains in original Y cell"), CellOf(L.Y, 1000.0), int64(0));
	TestEqual(TEXT("Resolving never moves a player before successful transition"), Player->GetActorLocation(), Standing, Tolerance);
	FVector M;
	// Feeding the found place back in must return it unchanged, otherwise repeated restores would
	// drift.
	TestTrue(TEXT("Safe checkpoint needs no relocation"), Generator->FindCheckpointRecoveryLocation(Theme, Player, L, M, 0));
	TestEqual(TEXT("Safe checkpoint is preserved exactly"), M, L, Tolerance);
	UOstrelLevelTheme* Pools = NewTransientTheme(TEXT("CheckpointPoolTheme"));
	Pools->LevelArchetype = EOstrelLevelArchetype::Poolrooms;
	Pools->RoomSize = 1000.0f;
	Pools->WallHeight = 900.0f;
	Pools->bSpawnWater = true;
	Pools->bVariableCeilingHeight = true;
	FVector S;
	TestTrue(TEXT("Submerged Poolrooms checkpoint recovers onto same-cell verified deck"),
		Generator->FindCheckpointRecoveryLocation(Pools, Player, FVector(100.0, 100.0, -100.0), S, 0));
	TestTrue(TEXT("Recovered Poolrooms capsule has safe floor and clear space"), Generator->IsCheckpointValidForPawn(Player, S));
	TestEqual(TEXT("Poolrooms deck recovery retains original cell"), CellOf(S.X, 1000.0), int64(0));
	// The value 2100 falls in cell 2, from 2000 to 3000, while the floor ends at 500. Floor in a
	// neighbouring cell must not be used instead.
	TestFalse(TEXT("Poolrooms recovery refuses a cell with no deck or floor"),
		Generator->FindCheckpointRecoveryLocation(Pools, Player, FVector(2100.0, 2100.0, -100.0), Found, 0));
	TestEqual(TEXT("Poolrooms placement search does not move the player before transition"), Player->GetActorLocation(), Standing, Tolerance);
	const FVector Negative(-100.0, -100.0, J.Z);
	// Moving the column frees the origin and blocks the new start. Cell -1 runs from -1000 to 0
	// and has floor from -500 on, so a valid spot remains there.
	Column->SetWorldLocation(Negative);
	TestTrue(TEXT("Blocked negative cell checkpoint recovers"), Generator->FindCheckpointRecoveryLocation(Theme, Player, Negative, L, 0));
	TestEqual(TEXT("Negative X cell is preserved"), CellOf(L.X, 1000.0), int64(-1));
	TestEqual(TEXT("Negative Y cell is preserved"), CellOf(L.Y, 1000.0), int64(-1));
	TestFalse(TEXT("Recovery cannot invent missing floor"),
		Generator->FindCheckpointRecoveryLocation(Theme, Player, J + FVector(2000.0, 0.0, 0.0), Found, 0));
	TestFalse(TEXT("Recovery cannot cross vertical levels"),
		Generator->FindCheckpointRecoveryLocation(Theme, Player, Negative + FVector(0.0, 0.0, 10000.0), Found, 0));
	// The same query succeeded above without water, so this flag alone causes the refusal. It is
	// cleared afterwards so that the last case tests only blocking.
	Theme->bSpawnWater = true;
	TestFalse(TEXT("Water levels retain their explicit restore rules"), Generator->FindCheckpointRecoveryLocation(Theme, Player, Negative, Found, 0));
	Theme->bSpawnWater = false;
	// Half extents of 2000 cover the whole of cell 0, and a centre height of 250 with half height
	// 500 spans -250 to 750, so no standing place is left.
	Column->SetBoxExtent(FVector(2000.0, 2000.0, 500.0));
	Column->SetWorldLocation(FVector(0.0, 0.0, 250.0));
	TestFalse(TEXT("Fully blocked cell returns failure instead of forcing spawn"), Generator->FindCheckpointRecoveryLocation(Theme, Player, J, Found, 0));
	Column->DestroyComponent();
	Floor->DestroyComponent();

	// A restore onto a real generated maze wall.
	const UOstrelLevelTheme* Template = LoadTheme(TEXT("/Game/Ostrel/Templates/DA_Template_ConnectedMaze.DA_Template_ConnectedMaze"));
	if (!TestNotNull(TEXT("Checkpoint recovery has an authored connected maze"), Template))
	{
		return true;
	}
	FCheckWorld MazeWorld(true);
	AOstrelLevelGenerator* MazeGenerator = MazeWorld.Spawn<AOstrelLevelGenerator>();
	AOstrelPlayer* MazePlayer = MazeWorld->SpawnActor<AOstrelPlayer>(AOstrelPlayer::StaticClass(), FVector(10000.0, 10000.0, 100.0), FRotator::ZeroRotator);
	if (!TestNotNull(TEXT("Maze generator"), MazeGenerator) || !TestNotNull(TEXT("Maze survivor"), MazePlayer))
	{
		return true;
	}
	UOstrelLevelTheme* Maze = DuplicateTheme(*Template);
	MazeGenerator->CurrentTheme = Maze;
	MazeGenerator->WorldSeed = 777;
	MazeGenerator->bWorldSeedReady = true;
	MazeGenerator->RenderRadius = 1;
	MazeGenerator->ResolveThemeAssets();
	const FLevelLayerInfo* Layer = MazeGenerator->GetOrCreateLayerForTheme(Maze);
	const int32 SX = Layer->StartingGridX;
	const int32 SY = Layer->StartingGridY;
	MazeGenerator->SetStartCell(SX, SY);
	MazeGenerator->SetStreamingCentre(SX, SY);
	int32 WallX = SX + 10;
	bool bWallFound = false;
	for (; WallX <= SX + 29 && !bWallFound; ++WallX)
	{
		bWallFound = MazeGenerator->GetWallFlags(WallX, SY + 10).bEast;
	}
	// The loop's increment still runs after the pass that finds a wall: with a wall at SX + 12 the
	// loop ends at SX + 13, and this step returns to SX + 12. If none is found in the 20 cells,
	// the next check fails.
	--WallX;
	TestTrue(TEXT("Regression selects a real deterministic shared wall"), bWallFound);
	const double Size = Maze->RoomSize;
	K0.Yaw = 27.0;
	// The east wall of cell WallX stands on the border (WallX + 1) * Size, so the saved point is
	// inside it. The floor in CellOf gives that border to cell WallX + 1, so the pawn must end up
	// on the wall's east side.
	K0.X = (WallX + 1) * Size;
	K0.Y = (SY + 10.5) * Size;
	K0.Z = HalfHeight + 2.0 + Maze->LevelZOffset + MazeGenerator->FloorZOffset;
	TestTrue(TEXT("Server transition restores a checkpoint obstructed by generated maze walls"),
		MazeGenerator->RestorePlayerCheckpoint(Maze, MazePlayer, K0));
	const FVector Restored = MazePlayer->GetActorLocation();
	TestTrue(TEXT("Actual restored pawn has clear supported collision"), MazeGenerator->IsCheckpointValidForPawn(MazePlayer, Restored));
	// Proves that the saved point really was obstructed; a restore that stayed in place would
	// leave the recovery untested.
	TestTrue(TEXT("Actual restore relocates away from wall"), !Restored.Equals(FVector(K0.X, K0.Y, K0.Z), 0.01));
	TestEqual(TEXT("Actual restore retains checkpoint X cell"), CellOf(Restored.X, Size), CellOf(K0.X, Size));
	TestEqual(TEXT("Actual restore retains checkpoint Y cell"), CellOf(Restored.Y, Size), CellOf(K0.Y, Size));
	TestEqual(TEXT("Actual restore retains saved facing"), MazePlayer->GetActorRotation().Yaw, 27.0, static_cast<double>(Tolerance));
	return true;
}
