// A level exit's door fitted to any of the four walls, with the real Level 0 and Poolrooms exits: inside the room on
// its real floor, facing into the room, 240 cm high, 2 cm clear of its generated wall, carrying its interaction anchor,
// without collision or a duplicate panel, and with a standing approach free of decorative rails; a door that opts out
// of wall-surface placement keeps the east-wall pivot. A production Poolrooms neighbourhood proves that columns meet
// deck and ceiling, that wall grips are thin shadowless handrails and that rooms vary their ambience.

#include "Ostrel_Grove/Checks/OstrelCheckFrame.h"
#include "Ostrel_Grove/Checks/OstrelFoundationChecks.h"

#include "Core/CommandLine.h"
#include "Core/Parse.h"
#include "Engine/Assets/SoundBase.h"
#include "Engine/Assets/StaticMesh.h"
#include "Engine/Components/AudioComponent.h"
#include "Engine/Components/StaticMeshComponent.h"
#include "Ostrel_Grove/Generation/OstrelLevelGenerator.h"
#include "Ostrel_Grove/Generation/OstrelLevelTheme.h"

using namespace OstrelChecks;
using OstrelFoundationChecks::PieceBoxes;

namespace
{
// The cells below are chosen for this seed's layout; with another seed they need not hold wall
// grips or columns.
constexpr int32 NeighbourhoodSeed = 840841720;
// The production neighbourhood, 5 x 5 cells from (-226, 283): a stretch of our Poolrooms layout where walled courts
// (which carry the wall grips) meet open ones.
constexpr int32 NeighbourhoodMinX = -226;
// Away from the origin on all three axes, so a position that forgets the generator's own offset
// fails the checks.
const FVector GeneratorLocation(100.0, -200.0, 500.0);
const FName DecorativeRailTag(TEXT("PoolDecorativeWallRail"));

// Boxes that merely touch count as overlapping: one ending at X = 100 and another starting there
// overlap in X.
bool Overlaps(const FBox& A, const FBox& B)
{
	return A.Min.X <= B.Max.X && B.Min.X <= A.Max.X && A.Min.Y <= B.Max.Y && B.Min.Y <= A.Max.Y && A.Min.Z <= B.Max.Z && B.Min.Z <= A.Max.Z;
}

// Limits the height and the thinner horizontal side and leaves the length free. A 300 x 5 x 9 bar
// passes and a 50 cm cube fails; the extra 0.1 absorbs rounding.
bool IsHandrailSized(const FBox& Box)
{
	const FVector Size = Box.GetSize();
	return Size.Z <= 9.1 && FMath::Min(Size.X, Size.Y) <= 5.1;
}

// A quaternion and its negation describe the same rotation, so both signs are accepted.
bool SameRotation(const FQuat& A, const FQuat& B)
{
	return A.Equals(B, 0.01) || A.Equals(FQuat(-B.X, -B.Y, -B.Z, -B.W), 0.01);
}

// The room's mesh of the theme's first transition.
const UStaticMeshComponent* FindDoor(const FRoomData& Room, const FOstrelThemeTransition& Transition)
{
	const UStaticMesh* Mesh = Transition.TransitionMesh.Get();
	const UMaterialInterface* Material = Transition.TransitionMaterial.Get();
	for (const TObjectPtr<UStaticMeshComponent>& Component : Room.MeshComponents)
	{
		// Mesh and first material must both match, and the first such component is returned. A
		// transition without a loaded mesh matches nothing.
		if (Component && Mesh && Component->GetStaticMesh() == Mesh && Component->GetMaterial(0) == Material)
		{
			return Component;
		}
	}
	return nullptr;
}

// A command-line switch runs the same checks against the candidate theme; without it the regular
// Poolrooms theme is used.
const TCHAR* AcceptanceThemePath()
{
	return FParse::Param(FCommandLine::Get(), TEXT("PoolroomsCandidateAcceptance"))
			   ? TEXT("/Game/Development/PoolroomsCourtV22/DA_CeramicCourtsHumidDaylight.DA_CeramicCourtsHumidDaylight")
			   : TEXT("/Game/Ostrel/Themes/DA_Poolrooms.DA_Poolrooms");
}
} // namespace

IMPLEMENT_SIMPLE_AUTOMATION_TEST(FOstrelWallDoorPlacementTest, "Ostrel.Foundation.WallDoorPlacement", OstrelChecks::EditorCheckFlags)

bool FOstrelWallDoorPlacementTest::RunTest(const FString& Parameters)
{
	const UOstrelLevelTheme* Lobby = LoadTheme(TEXT("/Game/Ostrel/Themes/DA_Lobby.DA_Lobby"));
	if (!TestNotNull(TEXT("Door fixture uses actual Level 0 route"), Lobby))
	{
		return false;
	}
	// Index 0 is read right after this, so an empty list has to stop the test here.
	if (Lobby->PossibleTransitions.IsEmpty())
	{
		return false;
	}
	TestTrue(TEXT("Level 0 door opts into surface placement"), Lobby->PossibleTransitions[0].bPlaceMeshOnWallSurface);
	const UOstrelLevelTheme* Acceptance = LoadTheme(AcceptanceThemePath());
	// Logged before the null check, so a theme that failed to load still leaves a line, with None
	// as its name.
	AddInfo(FString::Printf(TEXT("Wall-door acceptance theme: %s"), Acceptance ? *Acceptance->GetPathName() : TEXT("None")));
	if (!TestNotNull(TEXT("Door fixture also covers the actual Poolrooms wall and return door"), Acceptance))
	{
		return false;
	}
	if (Acceptance->PossibleTransitions.IsEmpty())
	{
		return false;
	}

	// East appears twice: the fifth entry is for the door that opts out, whose expected pivot lies
	// on the east wall.
	static constexpr EOstrelExitWall Walls[5] = {
		EOstrelExitWall::North, EOstrelExitWall::South, EOstrelExitWall::East, EOstrelExitWall::West, EOstrelExitWall::East};
	// Fixtures 0 to 4 use the Level 0 theme and 5 to 9 the Poolrooms one. Fixture 7, for example,
	// is variant 2, the Poolrooms door on the east wall.
	for (int32 Fixture = 0; Fixture < 10; ++Fixture)
	{
		const int32 Variant = Fixture % 5;
		const bool bPool = Fixture >= 5;
		// The checks change the theme heavily, so they work on a duplicate and leave the loaded
		// asset as it was.
		UOstrelLevelTheme* Theme = DuplicateTheme(bPool ? *Acceptance : *Lobby);
		if (bPool)
		{
			// Makes rails as likely as possible, so that the approach check below has something to
			// test.
			Theme->RailingSpawnChance = 1.0f;
		}
		Theme->LevelArchetype = EOstrelLevelArchetype::StaticLevel;
		Theme->AuthoredCells = {FIntPoint(0, 0)};
		// Without jitter or short walls the supporting wall is centred on the cell boundary at
		// full height, which the search for it below relies on.
		Theme->WallMaxJitterPercent = 0.0f;
		Theme->ShortWallChance = 0.0f;
		FOstrelAuthoredExit Exit;
		Exit.Cell = FIntPoint(0, 0);
		Exit.TransitionIndex = 0;
		Exit.Wall = Walls[Variant];
		Theme->AuthoredExits = {Exit};
		Theme->PossibleTransitions[0].bPlaceMeshOnWallSurface = Variant < 4;

		FCheckWorld World(true);
		AOstrelLevelGenerator* Generator = World.Spawn<AOstrelLevelGenerator>();
		if (!Generator)
		{
			continue;
		}
		Generator->SetActorLocation(GeneratorLocation);
		// Theme and start cell must be set before the assets are resolved, and the assets before
		// the room is built from them.
		Generator->CurrentTheme = Theme;
		Generator->SetStartCell(0, 0);
		Generator->ResolveThemeAssets();
		Generator->GenerateRoom(0, 0);
		const FRoomData* Room = Generator->LoadedRooms.Find(AOstrelLevelGenerator::MakeRoomKey(0, 0, Generator->GetActiveLayerIndex()));
		TestTrue(TEXT("Authored route is usable on every wall"), Room && Room->bHasExit);
		const UStaticMeshComponent* Door = Room ? FindDoor(*Room, Theme->PossibleTransitions[0]) : nullptr;
		if (!TestNotNull(TEXT("Actual fitted steel door component exists"), Door))
		{
			continue;
		}

		int32 Duplicates = 0;
		for (const TObjectPtr<UStaticMeshComponent>& Other : Room->MeshComponents)
		{
			// Counts only a copy with the same mesh, position, rotation and scale, since two such
			// surfaces would flicker against each other. The same mesh elsewhere in the room is
			// allowed.
			Duplicates += Other && Other != Door && Other->GetStaticMesh() == Door->GetStaticMesh() &&
								  Other->GetComponentLocation().Equals(Door->GetComponentLocation(), 0.01) &&
								  SameRotation(Other->GetComponentQuat(), Door->GetComponentQuat()) &&
								  Other->GetComponentScale().Equals(Door->GetComponentScale(), 0.01)
							  ? 1
							  : 0;
		}
		TestEqual(TEXT("Door has no coincident secondary panel causing black z-fighting"), Duplicates, 0);

		// The standing approach: a capsule swept from 80 to 220 cm in front of the door, as a box.
		const FBox DoorBox = Door->Bounds.GetBox();
		const FVector Centre = DoorBox.GetCenter();
		// For a fitted door the local +Y axis points out through the wall, so the room lies along
		// minus Forward; a later check confirms this.
		const FVector Forward = Door->GetComponentRotation().RotateVector(FVector(0.0, 1.0, 0.0));
		FBox Approach(ForceInit);
		Approach += Centre - Forward * 80.0;
		Approach += Centre - Forward * 220.0;
		// The two points become a box from 38 to 262 cm in front of the door's centre, 84 wide and
		// 176 tall. With the centre 120 above the floor, it spans heights 32 to 208.
		Approach = Approach.ExpandBy(FVector(42.0, 42.0, 88.0));
		for (const TObjectPtr<UStaticMeshComponent>& Mesh : Room->MeshComponents)
		{
			if (!Mesh || !Mesh->ComponentHasTag(DecorativeRailTag))
			{
				continue;
			}
			// Tested piece by piece, because one box around a whole component would also cover the
			// gaps between its rails.
			for (const FBox& Box : PieceBoxes(*Mesh))
			{
				TestFalse(TEXT("Decorative wall rails leave a standing capsule approach to the door"), Overlaps(Box, Approach));
				TestTrue(TEXT("Wall grips and brackets never become full-size random cubes"), IsHandrailSized(Box));
			}
			TestFalse(TEXT("Decorative handrails do not add shadow-map marking work"), Mesh->CastShadow);
		}

		// The floor under the approach.
		const double Size = Generator->RoomSize;
		// The cell starts at the generator's location, so a 600 cm room would have its centre at
		// (400, 100).
		const FVector CellCentre = GeneratorLocation + FVector(Size / 2.0, Size / 2.0, 0.0);
		FVector ToCellCentre = CellCentre - Centre;
		ToCellCentre.Z = 0.0;
		ToCellCentre = ToCellCentre.GetSafeNormal();
		const FVector Probe = Centre + ToCellCentre * 80.0;
		bool bFloor = false;
		double FloorTop = 0.0;
		for (const TObjectPtr<UStaticMeshComponent>& Mesh : Room->MeshComponents)
		{
			if (!Mesh || (!Mesh->ComponentHasTag(FName(TEXT("GeneratedFloor"))) && !Mesh->ComponentHasTag(FName(TEXT("PoolWalkwayDeck")))))
			{
				continue;
			}
			for (const FBox& Box : PieceBoxes(*Mesh))
			{
				// Keeps the highest top among the pieces under the probe, so a walkway deck wins
				// over the floor beneath it. The first hit is taken whatever its height, because
				// the initial 0 is no real floor.
				if (Probe.X >= Box.Min.X && Probe.X <= Box.Max.X && Probe.Y >= Box.Min.Y && Probe.Y <= Box.Max.Y && (!bFloor || Box.Max.Z > FloorTop))
				{
					FloorTop = Box.Max.Z;
					bFloor = true;
				}
			}
		}
		TestTrue(TEXT("Actual visible floor reaches the doorway approach"), bFloor);

		const FVector Corner = Generator->GetCellWorldLocation(0, 0);
		if (Variant == 4)
		{
			TestTrue(TEXT("Opt-out retains original east-wall rotation"), FMath::Abs(Door->GetComponentRotation().Yaw - 90.0) <= 0.1);
			// The pivot is expected on the east boundary itself, halfway along the wall and at
			// floor height, with no offset into the room.
			const FVector Expected(Corner.X + Size, Corner.Y + 0.5 * Size, FloorTop);
			TestTrue(TEXT("Opt-out retains boundary/floor pivot"), Door->GetComponentLocation().Equals(Expected, 0.1));
		}
		else
		{
			// Requires a floor to have been found, so that the initial 0 in FloorTop can never
			// stand in for one.
			TestTrue(TEXT("Door bottom meets its actual dry or flooded floor rather than sinking"), bFloor && FMath::Abs(DoorBox.Min.Z - FloorTop) <= 0.1);
			TestTrue(TEXT("Door geometry is on the inside of all four walls"), DoorBox.Min.X >= Corner.X && DoorBox.Max.X <= Corner.X + Size &&
																				DoorBox.Min.Y >= Corner.Y && DoorBox.Max.Y <= Corner.Y + Size);
			// Forward must point away from the room's centre to within about 26 degrees.
			TestTrue(TEXT("Local front faces into the room"), FVector::DotProduct(Forward, ToCellCentre) < -0.9);
			TestTrue(TEXT("Door retains intended 240cm height"), FMath::Abs(DoorBox.GetSize().Z - 240.0) <= 0.1);

			// The wall on the door's boundary: axis, boundary and the side of the wall that faces the door.
			const int32 Axis = Variant < 2 ? 1 : 0;
			// North and east lie on the upper boundary of their axis, south and west on the lower
			// one. For east the boundary is Corner.X plus the room size, for west Corner.X.
			const bool bPositive = Variant == 0 || Variant == 2;
			const double Boundary = (Axis == 0 ? Corner.X : Corner.Y) + (bPositive ? Size : 0.0);
			bool bWall = false;
			for (const TObjectPtr<UStaticMeshComponent>& Mesh : Room->MeshComponents)
			{
				if (!Mesh || Mesh->GetStaticMesh() != Generator->WallMesh || Mesh->GetMaterial(0) != Generator->WallMaterial)
				{
					continue;
				}
				const FBox Box = Mesh->Bounds.GetBox();
				// Leaves out walls on the other sides and pieces under 200 cm tall, which do not
				// stand behind the door.
				if (FMath::Abs(Box.GetCenter()[Axis] - Boundary) > 1.0 || Box.GetSize().Z < 200.0)
				{
					continue;
				}
				// Signed, so a door sunk into the wall gives a negative gap. On the east wall, a
				// wall face at 990 and a door back at 988 give 2.
				const double Gap = bPositive ? Box.Min[Axis] - DoorBox.Max[Axis] : DoorBox.Min[Axis] - Box.Max[Axis];
				TestTrue(TEXT("Door back is two centimetres clear of the rendered wall geometry"), FMath::Abs(Gap - 2.0) <= 0.1);
				bWall = true;
				break;
			}
			TestTrue(TEXT("Door fitting is measured against its generated supporting wall"), bWall);
		}
		TestTrue(TEXT("Interaction anchor follows the visible door"), Room->ExitLocation.Equals(Door->GetComponentLocation(), 0.1));
		if (Door->IsCollisionEnabled())
		{
			// Reaching this line already means collision is on, so the comparison fails and
			// reports which mode was found.
			TestEqual(TEXT("Transition visuals do not alter structural collision"), static_cast<int32>(Door->GetCollisionEnabled()),
				static_cast<int32>(ECollisionEnabled::NoCollision));
		}
	}

	// A production neighbourhood of the acceptance theme.
	UOstrelLevelTheme* Production = DuplicateTheme(*Acceptance);
	Production->RailingSpawnChance = 1.0f;
	Production->PillarSpawnChance = 1.0f;
	FCheckWorld World(true);
	AOstrelLevelGenerator* Generator = SpawnGenerator(World, Production);
	if (!Generator)
	{
		return true;
	}
	// The seed must be in place before any room is generated, because the layout comes from it.
	Generator->SeedWorld(NeighbourhoodSeed);
	Generator->ResolveThemeAssets();
	TSet<const USoundBase*> Ambience;
	int32 Columns = 0;
	int32 Rails = 0;
	// Five columns by five rows, X from -226 to -222 and Y from 283 to 287, so 25 cells.
	for (int32 X = NeighbourhoodMinX; X <= NeighbourhoodMinX + 4; ++X)
	{
		for (int32 Y = 283; Y <= 287; ++Y)
		{
			Generator->GenerateRoom(X, Y);
		}
	}
	const double GeneratorZ = Generator->GetActorLocation().Z;

	for (const TPair<int64, FRoomData>& Pair : Generator->LoadedRooms)
	{
		const FRoomData& Room = Pair.Value;
		if (Room.HumAudio && Room.HumAudio->Sound)
		{
			Ambience.Add(Room.HumAudio->Sound);
		}
		// Worked out for each room, because flooding and ceiling height depend on the cell. The
		// generator's own Z is added since the boxes are in world space.
		const double Deck = Generator->GetFloodedFloorOffset(Room.GridX, Room.GridY) + Generator->CurrentLevelZOffset + Generator->FloorZOffset + 2.0 + GeneratorZ;
		const double Ceiling = Generator->CurrentLevelZOffset + GeneratorZ + Generator->GetCellCeilingHeight(Room.GridX, Room.GridY) - 3.0;
		for (const TObjectPtr<UStaticMeshComponent>& Mesh : Room.MeshComponents)
		{
			if (!Mesh)
			{
				continue;
			}
			if (Mesh->GetCollisionEnabled() == ECollisionEnabled::QueryAndPhysics)
			{
				for (const FBox& Box : PieceBoxes(*Mesh))
				{
					const FVector Size = Box.GetSize();
					// Picks out columns by shape: taller than 200 and under 300 on both horizontal
					// sides. A 60 x 60 x 400 piece counts, while a 600 x 20 x 400 wall does not.
					if (Size.Z > 200.0 && FMath::Max(Size.X, Size.Y) < 300.0)
					{
						TestTrue(FString::Printf(TEXT("Column bottom meets its actual deck: bottom %.2f floor %.2f"), Box.Min.Z, Deck),
							FMath::Abs(Box.Min.Z - Deck) <= 0.1);
						TestTrue(FString::Printf(TEXT("Column top meets ceiling: top %.2f ceiling %.2f"), Box.Max.Z, Ceiling),
							FMath::Abs(Box.Max.Z - Ceiling) <= 5.0);
						++Columns;
					}
				}
			}
			if (Mesh->ComponentHasTag(DecorativeRailTag))
			{
				for (const FBox& Box : PieceBoxes(*Mesh))
				{
					TestTrue(TEXT("Reported cell wall grip has a handrail cross-section, not a cube"), IsHandrailSized(Box));
				}
				TestFalse(TEXT("Reported cell decorative handrail casts no shadow"), Mesh->CastShadow);
				++Rails;
			}
		}
	}
	TestTrue(TEXT("Production Poolrooms rooms actually vary their ambience beds"), Ambience.Num() > 1);
	for (const USoundBase* Sound : Ambience)
	{
		bool bAuthored = false;
		for (const TSoftObjectPtr<USoundBase>& Variant : Acceptance->AmbientSoundVariants)
		{
			// Get does not load anything, but a sound in use by a room is already in memory, so
			// its variant resolves to the same pointer.
			bAuthored = bAuthored || Variant.Get() == Sound;
		}
		TestTrue(TEXT("Each generated room uses an authored ambience variant"), bAuthored);
	}
	// The loops above pass silently when they find nothing, so both counters must be above zero
	// for their checks to mean anything.
	TestTrue(TEXT("Reported production cell actually exercises decorative wall grips"), Rails > 0);
	TestTrue(TEXT("Reported production neighbourhood actually exercises columns"), Columns > 0);
	return true;
}
