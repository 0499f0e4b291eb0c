// A theme's cosmetic decorations become cheap instanced geometry: no collision, physics, overlap, shadow or
// replication cost, placed by their bounds centre inside the room, the same on every run, never in the arrival safe
// zone, wall-mounted pieces only where their wall stands, and a theme without any releases the loaded assets.

#include "Ostrel_Grove/Checks/OstrelCheckFrame.h"

#include "Engine/Assets/StaticMesh.h"
#include "Engine/Components/InstancedStaticMeshComponent.h"
#include "Engine/World/World.h"
#include "Ostrel_Grove/Generation/OstrelLevelGenerator.h"
#include "Ostrel_Grove/Generation/OstrelLevelTheme.h"
#include "PhysicsCore/CollisionShape.h"

using namespace OstrelChecks;

namespace
{
// The origin is far from zero on each axis and is not the cell index times the room size, so
// placement that ignored the origin passed in would miss the expected position.
const FVector RoomOrigin(12000.0, -8000.0, -10000.0);
constexpr float RoomHeight = 400.0f;

// The cell's dressing in a fresh room record.
FRoomData Dress(AOstrelLevelGenerator& Generator, int32 GridX, int32 GridY)
{
	// The record starts empty, so its component count reflects this one call and not earlier
	// dressings of the same cell.
	FRoomData Room;
	Generator.SpawnVisualDecorations(GridX, GridY, RoomOrigin, RoomHeight, Room);
	return Room;
}

// True only for exactly one component that is instanced and holds the given number of pieces. The
// count is tested before element 0 is read, so an empty room gives false.
bool IsOneBatchOf(const FRoomData& Room, int32 Instances)
{
	const UInstancedStaticMeshComponent* Batch =
		Room.MeshComponents.Num() == 1 ? Cast<UInstancedStaticMeshComponent>(Room.MeshComponents[0].Get()) : nullptr;
	return Batch && Batch->GetInstanceCount() == Instances;
}
} // namespace

IMPLEMENT_SIMPLE_AUTOMATION_TEST(FOstrelThemeVisualDecorationsTest, "Ostrel.Foundation.ThemeVisualDecorations", OstrelChecks::EditorCheckFlags)

bool FOstrelThemeVisualDecorationsTest::RunTest(const FString& Parameters)
{
	FCheckWorld World(true);
	AOstrelLevelGenerator* Generator = World.Spawn<AOstrelLevelGenerator>();
	UOstrelLevelTheme* Theme = NewTransientTheme(TEXT("ThemeVisualDecorationsTheme"));
	UStaticMesh* Cube = LoadCubeMesh();
	if (!TestNotNull(TEXT("Visual dressing has an actual stock cube"), Cube) || !Generator)
	{
		return false;
	}
	Theme->LevelId = EOstrelLevelId::LevelFun;
	Theme->LevelArchetype = EOstrelLevelArchetype::PartyMaze;
	Generator->CurrentTheme = Theme;
	// The sizes are set on the generator directly and no theme is resolved in this test, so the
	// expected positions rest on these numbers.
	Generator->RoomSize = 1000.0f;
	Generator->FloorZOffset = 10.0f;
	// Cell (0, 0) becomes the start cell, which the safe zone check relies on; the other checks
	// use cell (8, -6), away from it.
	Generator->SetStartCell(0, 0);
	for (int32 Index = 0; Index < 3; ++Index)
	{
		FOstrelVisualDecoration Ribbon;
		Ribbon.GroupId = FName(TEXT("Ribbon"));
		Ribbon.Mesh = TSoftObjectPtr<UStaticMesh>(Cube);
		// The pieces sit at a quarter, half and three quarters of the room along X, which is 250,
		// 500 and 750 units in a room of 1000.
		Ribbon.RoomFraction = FVector((Index + 1) * 0.25, 0.5, 0.8);
		Ribbon.Rotation = FRotator(0.0, 45.0, 0.0);
		Ribbon.Scale = FVector(0.2, 0.2, 0.1);
		// A chance of 1 takes luck out of the result, so exact piece counts can be expected.
		Ribbon.SpawnChance = 1.0f;
		Ribbon.bRequiresWall = false;
		Ribbon.AttachmentWall = EOstrelExitWall::North;
		Theme->VisualDecorations.Add(Ribbon);
	}

	const FRoomData Room = Dress(*Generator, 8, -6);
	TestEqual(TEXT("Three same-material cosmetic pieces use one instanced batch"), Room.MeshComponents.Num(), 1);
	const UInstancedStaticMeshComponent* Batch =
		Room.MeshComponents.IsEmpty() ? nullptr : Cast<UInstancedStaticMeshComponent>(Room.MeshComponents[0].Get());
	if (!TestNotNull(TEXT("Dressing uses actual instanced geometry"), Batch))
	{
		return false;
	}
	TestEqual(TEXT("All three recipe pieces are present"), Batch->GetInstanceCount(), 3);
	TestTrue(TEXT("Dressing cannot introduce invisible collision"), Batch->GetCollisionEnabled() == ECollisionEnabled::NoCollision);
	FTransform First;
	// The last argument asks for world space, so the result can be compared with a position built
	// from the room origin.
	Batch->GetInstanceTransform(0, First, true);
	// Sending the centre of the mesh bounds through the instance transform gives the visible
	// centre even for a mesh whose pivot lies elsewhere.
	const FVector Centre = First.TransformPosition(Cube->GetBounds().Origin);
	// Nothing in the world answers a query at the piece: it has no body.
	TestFalse(TEXT("Dressing creates no gameplay physics"),
		World->OverlapAnyTestByChannel(Centre, FQuat::Identity, ECC_WorldStatic, FCollisionShape::MakeSphere(1.0f), FCollisionQueryParams()));
	TestFalse(TEXT("Dressing creates no overlap events"), Batch->GetGenerateOverlapEvents());
	TestFalse(TEXT("Dressing has no shadow or replication cost"), Batch->CastShadow || Batch->GetIsReplicated());
	// For the first piece X is 0.25 * 1000 = 250, Y is 0.5 * 1000 = 500, and Z is the floor offset
	// 10 plus 0.8 * 400 = 330, all added to the room origin.
	TestTrue(TEXT("Stock cube centre is placed at the requested translated room/floor height"),
		Centre.Equals(RoomOrigin + FVector(250.0, 500.0, 330.0), 0.01));

	TestTrue(TEXT("Repeated cell dressing is deterministic"), IsOneBatchOf(Dress(*Generator, 8, -6), 3));
	// The same recipe filled the other cell, so an empty result here comes from the cell and not
	// from the decorations.
	TestTrue(TEXT("Arrival safe zone remains clear"), Dress(*Generator, 0, 0).MeshComponents.IsEmpty());
	// Only the first piece is blown up, so it must be dropped alone and the batch shrinks from
	// three to two.
	Theme->VisualDecorations[0].Scale = FVector(100.0, 100.0, 100.0);
	TestTrue(TEXT("Out-of-room visual geometry is rejected"), IsOneBatchOf(Dress(*Generator, 8, -6), 2));

	// Wall-mounted dressing only where its wall stands.
	Theme->VisualDecorations.SetNum(1);
	// The one piece kept is the one just enlarged. Without this reset it would be refused for its
	// size, whatever its wall.
	Theme->VisualDecorations[0].Scale = FVector(0.2, 0.2, 0.2);
	Theme->VisualDecorations[0].bRequiresWall = true;
	const FOstrelWallFlags Walls = Generator->GetWallFlags(8, -6);
	// The two arrays run in parallel, so their order must stay the same.
	const bool bPresent[] = {Walls.bNorth, Walls.bSouth, Walls.bEast, Walls.bWest};
	const EOstrelExitWall Sides[] = {EOstrelExitWall::North, EOstrelExitWall::South, EOstrelExitWall::East, EOstrelExitWall::West};
	for (int32 Side = 0; Side < 4; ++Side)
	{
		Theme->VisualDecorations[0].AttachmentWall = Sides[Side];
		TestEqual(TEXT("Mounted service dressing requires its actual support wall"), Dress(*Generator, 8, -6).MeshComponents.Num(), bPresent[Side] ? 1 : 0);
	}

	Theme->VisualDecorations.Empty();
	// The result is not needed: this call is what makes the generator notice the empty list and
	// let go of its cached meshes and materials.
	Dress(*Generator, 8, -6);
	TestTrue(TEXT("Undressed themes release inactive decoration asset cache"),
		Generator->VisualDecorationMeshes.IsEmpty() && Generator->VisualDecorationMaterials.IsEmpty());
	return true;
}
