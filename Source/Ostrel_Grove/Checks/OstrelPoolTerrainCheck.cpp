// The pool basins and flooded courts of the pool level: a theme without varied depths keeps one basin depth and a dry
// court floor; varied depths come in three bands whatever the generator's stream has drawn, each with real collision
// and a visible bottom at its depth; the entry stays dry; a flooded court meets a dry path through visible risers
// that block nothing; grounding and checkpoint recovery use the lowered floor, and a player steps up onto the dry
// path and back down into the court.

#include "Ostrel_Grove/Checks/OstrelCheckFrame.h"
#include "Ostrel_Grove/Checks/OstrelCheckWalker.h"

#include "Engine/Components/StaticMeshComponent.h"
#include "Engine/World/World.h"
#include "Ostrel_Grove/Generation/OstrelLevelGenerator.h"
#include "Ostrel_Grove/Generation/OstrelLevelTheme.h"
#include "Ostrel_Grove/Player/OstrelPlayer.h"

using namespace OstrelChecks;

namespace
{
constexpr int32 Seed = 123456;
constexpr double CourtDepth = 40.0;
// North, south, east, west as grid steps, in the same order as the Closed array in the survey; the
// two are read with one index.
constexpr int32 Sides[4][2] = {{0, 1}, {0, -1}, {1, 0}, {-1, 0}};
const FName PoolBottomTag(TEXT("PoolBottom"));
const FName CourtStepFaceTag(TEXT("PoolroomsCourtStepFace"));

// The bounds top and bottom of a component.
double BoundsTop(const UStaticMeshComponent& Mesh)
{
	// Bounds are in world space and BoxExtent is a half size, so the origin plus the extent is the
	// highest point.
	return Mesh.Bounds.Origin.Z + Mesh.Bounds.BoxExtent.Z;
}

double BoundsBottom(const UStaticMeshComponent& Mesh)
{
	return Mesh.Bounds.Origin.Z - Mesh.Bounds.BoxExtent.Z;
}

// Sets the baseline: one basin depth of 500, dry courts, no narrow walkways, and no pillars,
// railings, ladders or staircases spawned by chance.
void UseLegacyForm(UOstrelLevelTheme& Theme)
{
	Theme.SpecialRoomChance = 0.0f;
	Theme.DeepPoolChance = 0.38f;
	Theme.DeepPoolDepth = 500.0f;
	Theme.bVaryDeepPoolDepths = false;
	Theme.bFloodPoolroomsCourts = false;
	Theme.bNarrowPoolroomsWalkways = false;
	Theme.PillarSpawnChance = 0.0f;
	Theme.RailingSpawnChance = 0.0f;
	Theme.LadderSpawnChance = 0.0f;
	Theme.StaircaseSpawnChance = 0.0f;
}

// Starts from the baseline and then overrides it, so UseLegacyForm has to be called first.
// DeepPoolDepth stays at 500 as the deepest band; with a minimum of 80 and three bands the spacing
// is (500 - 80) / 2 = 210, which gives the 80, 290 and 500 the survey expects.
void UseVariedForm(UOstrelLevelTheme& Theme)
{
	UseLegacyForm(Theme);
	Theme.bVaryDeepPoolDepths = true;
	Theme.MinimumDeepPoolDepth = 80.0f;
	Theme.DeepPoolDepthBands = 3;
	Theme.bFloodPoolroomsCourts = true;
	Theme.ShallowWaterFloorDepth = CourtDepth;
	Theme.WallMaxJitterPercent = 0.0f;
	Theme.ShortWallChance = 0.0f;
}

// A flooded cell and the dry cell beside it; Direction is the unit vector from Wet to Dry and
// later steers the walk both ways.
struct FCourtConnection
{
	FIntPoint Wet;
	FIntPoint Dry;
	FVector Direction;
};
} // namespace

IMPLEMENT_SIMPLE_AUTOMATION_TEST(FOstrelPoolTerrainTest, "Ostrel.Foundation.PoolroomsTerrain", OstrelChecks::EditorCheckFlags)

bool FOstrelPoolTerrainTest::RunTest(const FString& Parameters)
{
	const UOstrelLevelTheme* Source = LoadTheme(TEXT("/Game/Ostrel/Themes/DA_Poolrooms.DA_Poolrooms"));
	UClass* PlayerClass = LoadClass<AOstrelPlayer>(nullptr, TEXT("/Game/Blueprints/BP_OstrelPlayer.BP_OstrelPlayer_C"));
	if (!TestNotNull(TEXT("Poolrooms source theme"), Source) || !TestNotNull(TEXT("Playable survivor"), PlayerClass))
	{
		return false;
	}
	FCheckWorld World(false);
	UOstrelLevelTheme* Theme = DuplicateTheme(*Source);
	UseLegacyForm(*Theme);
	AOstrelLevelGenerator* Generator = SpawnGenerator(World, Theme);
	if (!Generator)
	{
		return false;
	}
	Generator->SeedWorld(Seed);
	Generator->ApplyTheme();
	TestEqual(TEXT("Legacy themes retain constant basin depth"), Generator->GetDeepPoolDepth(7, -8), 500.0f, Tolerance);
	TestEqual(TEXT("Legacy themes retain their original court floor"), Generator->GetFloodedFloorOffset(7, -8), 0.0f, Tolerance);

	// The same theme object is changed in place, and ApplyTheme is called again before the survey.
	// No room has been requested up to here, so none was built with the baseline settings.
	UseVariedForm(*Theme);
	Generator->ApplyTheme();

	// Survey: the depth bands, whatever the stream has drawn, and the first flooded court that opens onto a dry path.
	float LargestDifference = 0.0f;
	TMap<int32, FIntPoint> DepthCells;
	TOptional<FCourtConnection> Connection;
	// The survey only queries cells, 41 by 41 of them, and builds no rooms. It runs to the end
	// even after a connection is found, because the depth bands still have to be collected.
	for (int32 X = -20; X <= 20; ++X)
	{
		for (int32 Y = -20; Y <= 20; ++Y)
		{
			if (Generator->IsDeepPoolCell(X, Y))
			{
				const float Depth = Generator->GetDeepPoolDepth(X, Y);
				// The depth is read once before and once after the shared stream moves on. A depth
				// drawn from that stream would differ between the two reads, while one derived
				// from the cell alone stays the same.
				Generator->AdvanceGenerationStream();
				LargestDifference = FMath::Max(LargestDifference, FMath::Abs(Generator->GetDeepPoolDepth(X, Y) - Depth));
				// Keeps the first cell met for each depth. Rounding gives an integer key, so tiny
				// float differences do not split a band in two.
				if (!DepthCells.Contains(FMath::RoundToInt(Depth)))
				{
					DepthCells.Add(FMath::RoundToInt(Depth), FIntPoint(X, Y));
				}
			}
			// Offsets are negative downwards: a flooded court at -40 passes, a dry cell at 0 is
			// skipped, and the one centimetre of slack absorbs float error.
			if (Connection.IsSet() || Generator->GetFloodedFloorOffset(X, Y) > -39.0f)
			{
				continue;
			}
			const FOstrelWallFlags Flags = Generator->GetWallFlags(X, Y);
			const bool Closed[4] = {Flags.bNorth, Flags.bSouth, Flags.bEast, Flags.bWest};
			for (int32 Side = 0; Side < 4 && !Connection.IsSet(); ++Side)
			{
				const FIntPoint Neighbour(X + Sides[Side][0], Y + Sides[Side][1]);
				// The side must have no wall and lead to a dry court cell that is not a basin, so
				// that a player can walk straight across.
				if (!Closed[Side] && !Generator->IsDeepPoolCell(Neighbour.X, Neighbour.Y) && Generator->IsDryCourtCell(Neighbour.X, Neighbour.Y))
				{
					Connection = FCourtConnection{FIntPoint(X, Y), Neighbour, FVector(Sides[Side][0], Sides[Side][1], 0.0)};
				}
			}
		}
	}
	TestEqual(TEXT("Basin depth does not depend on generation order"), LargestDifference, 0.0f, Tolerance);
	// Asks only that these three bands are present; the loop below tests every depth found, so an
	// unexpected one would be measured as well.
	TestTrue(TEXT("Generation supplies shallow, middle and deep basins"),
		DepthCells.Contains(80) && DepthCells.Contains(290) && DepthCells.Contains(500));
	TestTrue(TEXT("Generation supplies an open wet-to-dry court connection"), Connection.IsSet());
	TestEqual(TEXT("Entry safety cells remain dry"),
		Generator->GetFloodedFloorOffset(Generator->GetActiveStartGridX(), Generator->GetActiveStartGridY()), 0.0f, Tolerance);
	const double F = Generator->GetLayerFloorZ(-1);
	const double R = Theme->RoomSize;

	// Every band has its collision floor and its visible bottom at its depth.
	for (const TPair<int32, FIntPoint>& Band : DepthCells)
	{
		Generator->GenerateRoom(Band.Value.X, Band.Value.Y);
		const FVector Corner = Generator->GetCellWorldLocation(Band.Value.X, Band.Value.Y);
		// Starts 20 cm above the deck and off the cell centre. The 700 cm trace ends 680 cm below
		// the deck, well past the deepest basin at 500.
		const FVector Start(Corner.X + 0.65 * R, Corner.Y + 0.65 * R, Corner.Z + Generator->FloorZOffset + 20.0);
		FHitResult Hit;
		const bool bHit = World->LineTraceSingleByChannel(Hit, Start, Start - FVector(0.0, 0.0, 700.0), ECC_Visibility);
		// The map key is the depth in centimetres, so band 290 must have its floor at F - 290.
		const double Bottom = F - Band.Key;
		TestTrue(TEXT("Each depth band has its matching real basin collision floor"), bHit && FMath::Abs(Hit.ImpactPoint.Z - Bottom) < 0.5);
		const FRoomData* Room = Generator->LoadedRooms.Find(AOstrelLevelGenerator::MakeRoomKey(Band.Value.X, Band.Value.Y, 0));
		bool bVisibleBottom = false;
		// A room that was not loaded yields an empty list, so the flag stays false and the test
		// below fails instead of reading a null pointer.
		for (const TObjectPtr<UStaticMeshComponent>& Mesh : Room ? Room->MeshComponents : TArray<TObjectPtr<UStaticMeshComponent>>())
		{
			bVisibleBottom = bVisibleBottom || (Mesh && Mesh->ComponentHasTag(PoolBottomTag) && FMath::Abs(BoundsTop(*Mesh) - Bottom) <= 0.5);
		}
		TestTrue(TEXT("Each depth band has a visible bottom at the collision floor"), bVisibleBottom);
	}
	// The absent connection has already been recorded as a failure above; the remaining steps need
	// its two cells.
	if (!Connection.IsSet())
	{
		return true;
	}

	// The court and its neighbours, grown by one cell.
	const FCourtConnection& Court = Connection.GetValue();
	// The two cells are adjacent, so this covers twelve rooms: for wet (3, 5) and dry (4, 5), X
	// runs from 2 to 5 and Y from 4 to 6.
	for (int32 X = FMath::Min(Court.Wet.X, Court.Dry.X) - 1; X <= FMath::Max(Court.Wet.X, Court.Dry.X) + 1; ++X)
	{
		for (int32 Y = FMath::Min(Court.Wet.Y, Court.Dry.Y) - 1; Y <= FMath::Max(Court.Wet.Y, Court.Dry.Y) + 1; ++Y)
		{
			Generator->GenerateRoom(X, Y);
		}
	}
	// Looked up only after all the rooms are generated, because a map that grows can move its
	// entries and leave an earlier pointer dangling.
	const FRoomData* WetRoom = Generator->LoadedRooms.Find(AOstrelLevelGenerator::MakeRoomKey(Court.Wet.X, Court.Wet.Y, 0));
	int32 Risers = 0;
	for (const TObjectPtr<UStaticMeshComponent>& Mesh : WetRoom ? WetRoom->MeshComponents : TArray<TObjectPtr<UStaticMeshComponent>>())
	{
		if (!Mesh || !Mesh->ComponentHasTag(CourtStepFaceTag))
		{
			continue;
		}
		++Risers;
		TestEqual(TEXT("Visible court risers add no hidden blocking collision"), Mesh->IsCollisionEnabled(), false);
		// The riser has to span the whole step, from the court floor at F - 40 up to the deck at
		// F, with half a centimetre of slack at either end.
		TestTrue(TEXT("Court risers bridge the actual 40cm floor change"),
			FMath::Abs(BoundsBottom(*Mesh) - (F - CourtDepth)) <= 0.5 && FMath::Abs(BoundsTop(*Mesh) - F) <= 0.5);
	}
	TestTrue(TEXT("Wet-to-dry court steps have visible riser faces"), Risers > 0);

	// Grounding and recovery on the lowered floor.
	const FVector WetCorner = Generator->GetCellWorldLocation(Court.Wet.X, Court.Wet.Y);
	const FVector Centre = WetCorner + FVector(R / 2.0, R / 2.0, 0.0);
	const double DeckZ = WetCorner.Z + Generator->FloorZOffset;
	FCheckWalker Walker(*World.Get(), PlayerClass, *Generator, FVector(Centre.X, Centre.Y, DeckZ + 58.0));
	if (!TestTrue(TEXT("Playable survivor has the game's movement"), Walker.IsValid()))
	{
		return false;
	}
	APawn* Pawn = Walker.GetPlayer();
	const double HalfHeight = Walker.GetHalfHeight();
	// The height passed in is the deck, yet the result must rest on the court 40 cm lower, with 1
	// cm of clearance under the capsule. For a half height of 90 that is F + 51, where an answer
	// taken from the hint would be F + 91.
	const FVector Grounded = Generator->ResolveGroundedPawnLocation(Pawn, Centre, static_cast<float>(F));
	TestEqual(TEXT("Grounding reads the generator's real lowered floor"), Grounded.Z, F - CourtDepth + HalfHeight + 1.0, 0.5);
	// Compares X and Y only; height is judged separately where it matters.
	const auto InCell = [&Centre, R](const FVector& Location)
	{ return FMath::Abs(Location.X - Centre.X) < R / 2.0 && FMath::Abs(Location.Y - Centre.Y) < R / 2.0; };
	FVector Recovered;
	// The checkpoint's feet are 2 cm above deck level, as if saved while the court was dry, so
	// they now hang 42 cm above the lowered floor. Recovered is read only once the search has
	// succeeded, thanks to the short circuit.
	const bool bFormerDry = Generator->FindCheckpointRecoveryLocation(Theme, Pawn, FVector(Centre.X, Centre.Y, DeckZ + HalfHeight + 2.0), Recovered, 0) &&
							Generator->IsCheckpointValidForPawn(Pawn, Recovered) && InCell(Recovered);
	TestTrue(TEXT("A formerly dry checkpoint remains safe in its original flooded cell"), bFormerDry);
	// Here the feet are 298 cm below the deck, far under the court floor. Recovery has to lift the
	// pawn to 2 cm above that floor without moving it to another cell.
	const bool bBelowFloor = Generator->FindCheckpointRecoveryLocation(Theme, Pawn, FVector(Centre.X, Centre.Y, DeckZ + HalfHeight - 298.0), Recovered, 0) &&
							 FMath::Abs(Recovered.Z - (F - CourtDepth + HalfHeight + 2.0)) <= 0.5 && InCell(Recovered);
	TestTrue(TEXT("An unusable below-floor checkpoint recovers onto the flooded court in its original cell"), bBelowFloor);

	// Up onto the dry path and back down into the court.
	const FVector Boundary = Centre + Court.Direction * (R / 2.0);
	const FVector Approach = Boundary - Court.Direction * 160.0;
	Walker.PlaceFeetAt(Approach.X, Approach.Y, DeckZ - 38.0);
	// Signed distance from the shared edge along the walk: negative in the court, positive on the
	// dry path. One measure therefore serves both directions.
	const auto Along = [&Walker, &Boundary, &Court] { return FVector::DotProduct(Walker.GetLocation() - Boundary, Court.Direction); };
	// Distance alone is not enough: the height must also match the deck within 5 cm, which a
	// player still at court level, 40 cm lower, would miss.
	const bool bUp = Walker.WalkUntil(Court.Direction, 240, [&Along] { return Along() > 160.0; }) &&
					 FMath::Abs(Walker.GetLocation().Z - (F + HalfHeight)) < 5.0;
	TestTrue(TEXT("Ordinary movement steps from flooded court onto the dry path"), bUp);
	bool bDown = false;
	// The return leg starts from wherever the first one ended, so it makes sense only if the
	// player got up.
	if (bUp)
	{
		bDown = Walker.WalkUntil(-Court.Direction, 240, [&Along] { return Along() < -160.0; }) &&
				FMath::Abs(Walker.GetLocation().Z - (F - CourtDepth + HalfHeight)) < 5.0;
		TestTrue(TEXT("Ordinary movement returns into the shallow flooded court"), bDown);
	}
	AddInfo(FString::Printf(TEXT("Wet court %d,%d to dry path %d,%d: step up=%d return=%d; checkpoint accepted=%d below-floor recovery=%d"),
		Court.Wet.X, Court.Wet.Y, Court.Dry.X, Court.Dry.Y, bUp ? 1 : 0, bDown ? 1 : 0, bFormerDry ? 1 : 0, bBelowFloor ? 1 : 0));
	return true;
}
