// How the generator assembles wall-mounted and free-standing decorations from real meshes, wherever each mesh has its
// pivot: wall outlets flush against all four walls at their height and facing into the room, the open pool ladder on
// the floor and 2 cm off the wall, and office furniture of adult proportions whose collision matches what is drawn and
// stops a standing player.

#include "Ostrel_Grove/Checks/OstrelCheckFrame.h"

#include "Engine/Assets/StaticMesh.h"
#include "Engine/Components/CapsuleComponent.h"
#include "Engine/Components/StaticMeshComponent.h"
#include "Engine/GameFramework/Character.h"
#include "Engine/World/World.h"
#include "Ostrel_Grove/Framework/OstrelGameMode.h"
#include "Ostrel_Grove/Generation/OstrelLevelGenerator.h"
#include "Ostrel_Grove/Generation/OstrelLevelTheme.h"

using namespace OstrelChecks;

namespace
{
// Fixes the generator's random choices, so each run picks the same cell and furniture.
constexpr int32 Seed = 123456;
// A scale on the wall mesh, not a length: a mesh with a half-depth of 50 units gets an inner face
// 2 * 50 = 100 units in from the cell's edge.
constexpr double WallThickness = 2.0;
// In list order: the chair's seat, back and four legs (0 to 5), the table's top and four legs (6
// to 10), then the cabinet's body and three drawers (11 to 14).
constexpr int32 FurniturePieces = 15;
constexpr int32 Seat = 0;
constexpr int32 Back = 1;
constexpr int32 TableTop = 6;
constexpr int32 CabinetBody = 11;

// The world box of a mesh under a transform.
FBox PlacedBox(const UStaticMesh& Mesh, const FTransform& Transform)
{
	// The result is an axis-aligned box around the turned bounds. That fits quarter turns exactly,
	// but at other angles it would be larger than the mesh and the gaps would read too small.
	return Mesh.GetBounds().TransformBy(Transform).GetBox();
}

// How far a box's back stands in front of the inner face of wall Side of a cell at Corner whose face lies Face in.
double GapToWall(const FBox& Box, const FVector& Corner, double RoomSize, double Face, int32 Side)
{
	// Sides 0 to 3 are the walls at +Y, -Y, +X and -X. A positive result is a gap and a negative
	// one means the box is sunk into the wall. With a corner at Y -456, a room of 650 and a face
	// of 100, wall 0 has its face at 94, so a box ending at 93.95 gives 0.05.
	switch (Side)
	{
	case 0: return (Corner.Y + RoomSize - Face) - Box.Max.Y;
	case 1: return Box.Min.Y - (Corner.Y + Face);
	case 2: return (Corner.X + RoomSize - Face) - Box.Max.X;
	default: return Box.Min.X - (Corner.X + Face);
	}
}

bool Touches(const FBox& A, const FBox& B)
{
	// The comparisons include equality, so boxes that merely share a face count as joined.
	return A.Min.X <= B.Max.X && B.Min.X <= A.Max.X && A.Min.Y <= B.Max.Y && B.Min.Y <= A.Max.Y && A.Min.Z <= B.Max.Z && B.Min.Z <= A.Max.Z;
}

void UseWallSettings(AOstrelLevelGenerator& Generator, UStaticMesh* Wall, float RoomSize)
{
	// Sets straight on the generator the wall values the mounting checks vary, without applying a
	// theme.
	Generator.WallMesh = Wall;
	Generator.RoomSize = RoomSize;
	Generator.ThemeCache.Shape.WallThickness = WallThickness;
}
} // namespace

namespace OstrelDecorationCheck
{
// The world box of piece Index of the furniture list; an invalid box past its end.
FBox GetPieceBounds(const TArray<TObjectPtr<UStaticMeshComponent>>& Pieces, int32 Index)
{
	// A bad index or an empty entry gives a zeroed box at the origin, so the callers' comparisons
	// can go on without a crash.
	return Pieces.IsValidIndex(Index) && Pieces[Index] ? Pieces[Index]->Bounds.GetBox() : FBox(ForceInit);
}
} // namespace OstrelDecorationCheck

using OstrelDecorationCheck::GetPieceBounds;

namespace
{
void CheckOutlets(FAutomationTestBase& Test)
{
	FCheckWorld World(false);
	AOstrelLevelGenerator* Generator = World.Spawn<AOstrelLevelGenerator>();
	UStaticMesh* Outlet = LoadAsset<UStaticMesh>(TEXT("/Game/Models/Level0/Plug-US.Plug-US"));
	if (!Generator || !Test.TestNotNull(TEXT("Outlet attachment uses the actual socket mesh"), Outlet))
	{
		return;
	}
	Generator->OutletMesh = Outlet;
	Generator->ThemeCache.Furniture.OutletHeight = 130.0f;
	// Uneven, partly negative coordinates, so that a transform which drops or flips the corner's
	// offset cannot pass by luck.
	const FVector Corner(123.0, -456.0, 37.0);
	for (const TCHAR* WallPath : {CubeMeshPath, TEXT("/Game/LevelPrototyping/Meshes/SM_Cube.SM_Cube")})
	{
		UStaticMesh* Wall = LoadAsset<UStaticMesh>(WallPath);
		if (!Test.TestNotNull(TEXT("Socket tests both centred and corner wall pivots"), Wall))
		{
			continue;
		}
		UseWallSettings(*Generator, Wall, 650.0f);
		// Built from the mesh's extent, which does not depend on where its pivot is, so both walls
		// are judged by the same rule.
		const double Face = WallThickness * Wall->GetBounds().BoxExtent.Y;
		for (int32 Side = 0; Side < 4; ++Side)
		{
			// 325 is half the room size of 650, which puts the outlet at the middle of the wall.
			const FTransform Transform = Generator->GetOutletTransform(Corner, Side, 325.0f);
			const FBox Box = PlacedBox(*Outlet, Transform);
			// The outlet should stand 0.05 units clear of the wall's face; touching it exactly is
			// a failure too, as the tolerance is only 0.001.
			Test.TestEqual(TEXT("Socket back meets the wallpaper without floating or burial"), GapToWall(Box, Corner, 650.0, Face, Side), 0.05, 0.001);
			Test.TestEqual(TEXT("Socket height uses its visible centre irrespective of mesh pivot"), Box.GetCenter().Z, Corner.Z + 130.0, 0.001);
			// Takes the mesh's local +Y as its front. Inward points from the outlet to the middle
			// of the room at the same height, and a product above 0.99 allows a turn of about 8
			// degrees at most.
			const FVector Facing = Transform.GetRotation().RotateVector(FVector(0.0, 1.0, 0.0));
			const FVector Inward = (FVector(Corner.X + 325.0, Corner.Y + 325.0, Corner.Z + 130.0) - Box.GetCenter()).GetSafeNormal();
			Test.TestTrue(TEXT("Socket faces into the room"), FVector::DotProduct(Facing, Inward) > 0.99);
		}
	}
}

void CheckLadder(FAutomationTestBase& Test)
{
	FCheckWorld World(false);
	AOstrelLevelGenerator* Generator = World.Spawn<AOstrelLevelGenerator>();
	UStaticMesh* Wall = LoadCubeMesh();
	UStaticMesh* Ladder = LoadAsset<UStaticMesh>(TEXT("/Game/Development/LayoutAtmosphereV17/SM_PoolroomsLadder.SM_PoolroomsLadder"));
	if (!Test.TestNotNull(TEXT("Ladder review uses actual open rail mesh"), Ladder) || !Test.TestNotNull(TEXT("Wall fixture mesh"), Wall) || !Generator)
	{
		return;
	}
	UseWallSettings(*Generator, Wall, 1500.0f);
	const FVector Corner(100.0, 200.0, 37.0);
	for (int32 Side = 0; Side < 4; ++Side)
	{
		// The height passed in is the cell's own floor level, so the feet must land at 37 wherever
		// the ladder's pivot is.
		const FBox Box = PlacedBox(*Ladder, Generator->GetWallMountTransform(Ladder, Corner, Side, Corner.Z));
		Test.TestEqual(TEXT("Ladder feet meet floor for every orientation"), Box.Min.Z, 37.0, 0.01);
		// The face of 100 is the wall scale of 2 times the cube's half-depth of 50, so changing
		// WallThickness or the wall mesh means changing this number.
		Test.TestEqual(TEXT("Open ladder clears actual inner wall face by two centimetres"), GapToWall(Box, Corner, 1500.0, 100.0, Side), 2.0, 0.01);
	}
}

// Serves both chair and table: the four legs must follow one another in the list from FirstLeg.
// The last three arguments are captions, so a failure names the right piece of furniture.
void CheckLegs(FAutomationTestBase& Test, const TArray<TObjectPtr<UStaticMeshComponent>>& Pieces, int32 Top, int32 FirstLeg, double Floor,
	const TCHAR* Foot, const TCHAR* Support, const TCHAR* Footprint)
{
	const FBox TopBox = GetPieceBounds(Pieces, Top);
	for (int32 Leg = FirstLeg; Leg < FirstLeg + 4; ++Leg)
	{
		const FBox LegBox = GetPieceBounds(Pieces, Leg);
		Test.TestEqual(Foot, LegBox.Min.Z, Floor, 0.1);
		// A leg's top has to meet the underside of the seat or tabletop within a millimetre, which
		// rules out both a gap and a leg pushed into it.
		Test.TestEqual(Support, LegBox.Max.Z, TopBox.Min.Z, 0.1);
		const FVector Centre = LegBox.GetCenter();
		// Only the leg's centre must lie inside the footprint, so a leg may stick out slightly at
		// the edge.
		Test.TestTrue(Footprint, Centre.X > TopBox.Min.X && Centre.X < TopBox.Max.X && Centre.Y > TopBox.Min.Y && Centre.Y < TopBox.Max.Y);
	}
}

// Tests one main body of each kind of furniture in three ways: a downward trace, the physics
// body's bounds and a player-sized sweep. It indexes the list directly, so the caller must have
// confirmed the number of pieces first.
void CheckBodies(FAutomationTestBase& Test, UWorld& World, const TArray<TObjectPtr<UStaticMeshComponent>>& Pieces, double Floor, float Radius,
	float HalfHeight)
{
	for (const int32 Index : {Seat, TableTop, CabinetBody})
	{
		UStaticMeshComponent* Piece = Pieces[Index];
		// The false asks for simple collision, the shapes gameplay movement meets, rather than the
		// mesh's triangles.
		FCollisionQueryParams Params(SCENE_QUERY_STAT(FurnitureBody), false);
		// Ignoring the other pieces keeps the chair's back, a leg or a drawer from being hit
		// before the piece under test.
		for (const TObjectPtr<UStaticMeshComponent>& Other : Pieces)
		{
			if (Other != Piece)
			{
				Params.AddIgnoredComponent(Other.Get());
			}
		}
		const FBox Box = GetPieceBounds(Pieces, Index);
		const FVector Centre = Box.GetCenter();

		// The trace meets the drawn top and the body's top.
		FHitResult Hit;
		// Runs from 100 units above the drawn top to 10 below the floor. The component has to
		// match, so a trace that misses the furniture and hits something beneath it does not
		// count.
		const bool bHit = World.LineTraceSingleByChannel(Hit, FVector(Centre.X, Centre.Y, Box.Max.Z + 100.0), FVector(Centre.X, Centre.Y, Floor - 10.0),
							  ECC_Pawn, Params) &&
						  Hit.GetComponent() == Piece;
		Test.TestTrue(TEXT("Player-channel trace hits the actual furniture body"), bHit);
		if (bHit)
		{
			const double HitZ = Hit.ImpactPoint.Z;
			Test.AddInfo(FString::Printf(TEXT("Furniture surface index=%d renderedZ=%.6f collisionZ=%.6f delta=%.6f"), Index, Box.Max.Z, HitZ, HitZ - Box.Max.Z));
			// Compares what is drawn with what is hit; 0.25 units are 2.5 millimetres. The body
			// check below then compares the same hit with the physics shape, so a mismatch can be
			// traced to one of the two.
			Test.TestTrue(TEXT("Furniture collision top stays within 2.5mm of the rendered surface"), FMath::Abs(HitZ - Box.Max.Z) <= 0.25);
			const FBodyInstance* Body = Piece->GetBodyInstance();
			if (Test.TestNotNull(TEXT("Queried furniture has a physics body instance"), Body))
			{
				const FBox BodyBox = Body->GetBodyBounds();
				Test.AddInfo(FString::Printf(TEXT("Furniture physics index=%d topZ=%.6f bottomZ=%.6f"), Index, BodyBox.Max.Z, BodyBox.Min.Z));
				Test.TestTrue(TEXT("Trace contacts the actual physics body top"), FMath::Abs(HitZ - BodyBox.Max.Z) <= 0.05);
			}
		}

		// A standing player walking into it along its own X axis is stopped.
		const FVector Axis = Piece->GetComponentTransform().GetRotation().RotateVector(FVector(1.0, 0.0, 0.0));
		// A capsule is placed by its centre, so half its height above the floor puts its lower end
		// on the floor.
		const FVector Standing(Centre.X, Centre.Y, Floor + HalfHeight);
		FHitResult Sweep;
		// Sweeps 320 units through the piece's centre, starting 160 before it. IsValidBlockingHit
		// rejects a sweep that begins already inside something, so only a real approach that is
		// stopped passes.
		const bool bBlocked = World.SweepSingleByChannel(Sweep, Standing - Axis * 160.0, Standing + Axis * 160.0, FQuat::Identity, ECC_Pawn,
								  FCollisionShape::MakeCapsule(Radius, HalfHeight), Params) &&
							  Sweep.IsValidBlockingHit() && Sweep.GetComponent() == Piece;
		Test.TestTrue(TEXT("Standing player capsule is blocked by the actual furniture body"), bBlocked);
	}
}

// Returns false when the fixture cannot be set up. Other faults are recorded by the Test calls,
// which fail the test whatever is returned here.
bool CheckFurniture(FAutomationTestBase& Test)
{
	UOstrelLevelTheme* Lobby = LoadTheme(TEXT("/Game/Ostrel/Themes/DA_Lobby.DA_Lobby"));
	if (!Test.TestNotNull(TEXT("Furniture fixture uses the authored Level 0 theme"), Lobby))
	{
		return false;
	}
	// The theme holds these meshes as soft references, so they are loaded now to be in memory when
	// the furniture is built.
	Lobby->ChairMesh.LoadSynchronous();
	Lobby->TableMesh.LoadSynchronous();
	Lobby->FilingCabinetMesh.LoadSynchronous();
	FCheckWorld World(false);
	AOstrelLevelGenerator* Generator = SpawnGenerator(World, Lobby);
	if (!Generator)
	{
		return false;
	}
	// Comes before the overrides below, so that values taken from the theme cannot replace them.
	Generator->ApplyTheme();
	// Without outlets, the list of pieces holds only the chair, table and cabinet that the count
	// of fifteen expects.
	Generator->ThemeCache.Furniture.OutletSpawnChance = 0.0f;
	Generator->SeedWorld(Seed);
	// A chance of 1 for each kind makes the whole set appear, instead of leaving it to the seed.
	Generator->ThemeCache.Furniture.FilingCabinetSpawnChance = 1.0f;
	Generator->ThemeCache.Furniture.TableSpawnChance = 1.0f;
	Generator->ThemeCache.Furniture.ChairSpawnChance = 1.0f;
	Generator->WallSpawnChance = 1.0f;

	// The first cell with a wall for the cabinet to stand against.
	bool bFound = false;
	int32 CX = 0;
	int32 CY = 0;
	// Searches up to 100 cells; both loop conditions test bFound, so the first match ends the two
	// loops together. With no match the cell stays at (0, 0) and the check goes on after recording
	// the failure.
	for (int32 X = 10; X <= 19 && !bFound; ++X)
	{
		for (int32 Y = 10; Y <= 19 && !bFound; ++Y)
		{
			if (Generator->GetWallFlags(X, Y).Count() > 0)
			{
				bFound = true;
				CX = X;
				CY = Y;
			}
		}
	}
	Test.TestTrue(TEXT("Furniture fixture selects an actual cabinet-supporting wall cell"), bFound);
	const FVector Corner = Generator->GetCellWorldLocation(CX, CY);
	TArray<TObjectPtr<UStaticMeshComponent>> Pieces;
	Generator->SpawnRoomFurniture(CX, CY, Corner, Generator->WallHeight, Pieces);
	// Every index used from here on relies on this exact count. Returning true does not hide a
	// mismatch, since TestEqual has already recorded the error.
	if (!Test.TestEqual(TEXT("Actual prototype chair, table and cabinet generate all fifteen pieces"), Pieces.Num(), FurniturePieces))
	{
		return true;
	}
	// The surface the furniture stands on, which may differ from the cell's own height by the
	// generator's floor offset.
	const double Floor = Corner.Z + Generator->FloorZOffset;

	// Chair, table and cabinet stand as furniture does.
	const FBox SeatBox = GetPieceBounds(Pieces, Seat);
	Test.TestEqual(TEXT("Chair seat has adult seated height"), SeatBox.Max.Z, Floor + 48.0, 0.1);
	const FBox BackBox = GetPieceBounds(Pieces, Back);
	// The back must begin at or below the seat's top and end above it, so it neither floats over
	// the seat nor disappears beneath it.
	Test.TestTrue(TEXT("Chair back joins the seat vertically"), BackBox.Min.Z <= SeatBox.Max.Z && SeatBox.Max.Z < BackBox.Max.Z);
	CheckLegs(Test, Pieces, Seat, 2, Floor, TEXT("Every chair foot touches the actual floor"), TEXT("Every chair leg supports the seat underside"),
		TEXT("Chair supports remain under the seat footprint"));
	Test.TestEqual(TEXT("Table top has adult working height"), GetPieceBounds(Pieces, TableTop).Max.Z, Floor + 75.0, 0.1);
	CheckLegs(Test, Pieces, TableTop, 7, Floor, TEXT("Every table foot touches the actual floor"), TEXT("Every table leg supports the tabletop"),
		TEXT("Table supports remain under the tabletop footprint"));
	const FBox Body = GetPieceBounds(Pieces, CabinetBody);
	Test.TestEqual(TEXT("Cabinet body rests on the floor"), Body.Min.Z, Floor, 0.1);
	// Drawers are indices 12 to 14, everything in the list after the cabinet's body.
	for (int32 Drawer = CabinetBody + 1; Drawer < FurniturePieces; ++Drawer)
	{
		Test.TestTrue(TEXT("Cabinet drawer joins the body"), Touches(GetPieceBounds(Pieces, Drawer), Body));
	}
	for (const TObjectPtr<UStaticMeshComponent>& Piece : Pieces)
	{
		Test.TestEqual(TEXT("Furniture retains blocking collision"), static_cast<int32>(Piece->GetCollisionEnabled()),
			static_cast<int32>(ECollisionEnabled::QueryAndPhysics));
		Test.TestEqual(TEXT("Furniture still blocks the player channel"), static_cast<int32>(Piece->GetCollisionResponseToChannel(ECC_Pawn)),
			static_cast<int32>(ECR_Block));
		Test.TestTrue(TEXT("Furniture has an actual gameplay physics state"), Piece->IsPhysicsStateCreated());
	}

	// Collision as a player meets it.
	const ACharacter* PawnDefaults = Cast<ACharacter>(GetDefault<AOstrelGameMode>()->DefaultPawnClass.Get()
														  ? GetDefault<AOstrelGameMode>()->DefaultPawnClass->GetDefaultObject()
														  : nullptr);
	// Read from the class defaults of the game mode's pawn, so no player is spawned and the sweep
	// follows the game if its pawn class changes.
	const UCapsuleComponent* Capsule = PawnDefaults ? PawnDefaults->GetCapsuleComponent() : nullptr;
	if (!Test.TestNotNull(TEXT("Collision fixture uses the actual default player capsule"), Capsule))
	{
		return false;
	}
	const FVector Scale = Capsule->GetRelativeScale3D();
	// The capsule's own scale is applied by hand to the unscaled size. A capsule has a single
	// radius, so the smaller of the X and Y scales is used.
	const float Radius = Capsule->GetUnscaledCapsuleRadius() * static_cast<float>(FMath::Min(Scale.X, Scale.Y));
	const float HalfHeight = Capsule->GetUnscaledCapsuleHalfHeight() * static_cast<float>(Scale.Z);
	Test.AddInfo(FString::Printf(TEXT("Furniture player capsule radius=%g halfHeight=%g class=%s"), Radius, HalfHeight, *PawnDefaults->GetClass()->GetName()));
	CheckBodies(Test, *World.Get(), Pieces, Floor, Radius, HalfHeight);
	return true;
}

} // namespace

IMPLEMENT_SIMPLE_AUTOMATION_TEST(FOstrelDecorationAssemblyTest, "Ostrel.Foundation.DecorationAssembly", OstrelChecks::EditorCheckFlags)

bool FOstrelDecorationAssemblyTest::RunTest(const FString& Parameters)
{
	// The outlet and ladder checks report only through the test object, so a failure in one does
	// not keep the others from running. Each check makes its own world, and nothing is passed
	// between them.
	CheckOutlets(*this);
	CheckLadder(*this);
	return CheckFurniture(*this);
}
