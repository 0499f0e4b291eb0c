// The shipped pool level exactly as authored, over four seeds and one quadrant each: roof tiles and their edge fit,
// the ceiling risers every upward ceiling step needs before its neighbour streams in, the basin light, basin wall
// caps below the deck, no coplanar overlapping top surfaces, and walkable collision where the visible floor is along
// the cell seams.

#include "Ostrel_Grove/Checks/OstrelCheckFrame.h"
#include "Ostrel_Grove/Checks/OstrelFoundationChecks.h"

#include "Engine/Components/BoxComponent.h"
#include "Engine/Components/LocalLightComponent.h"
#include "Engine/Components/StaticMeshComponent.h"
#include "Engine/World/World.h"
#include "Ostrel_Grove/Generation/OstrelLevelGenerator.h"
#include "Ostrel_Grove/Generation/OstrelLevelTheme.h"

using namespace OstrelChecks;
using OstrelFoundationChecks::PieceBoxes;

namespace
{
const FName CeilingTileTag(TEXT("PoolroomsCeilingTile"));
const FName CeilingRiserTag(TEXT("PoolroomsCeilingRiser"));
// SeamAlong holds fractions of a room along the seam, SeamAcross centimetres to either side of it.
// The half-centimetre pair looks for cracks right at the joint, the 30 cm pair for mismatched tile
// edges.
constexpr double SeamAlong[3] = {0.2, 0.5, 0.8};
constexpr double SeamAcross[4] = {-30.0, -0.5, 0.5, 30.0};

// Picks the meshes whose upper face a player sees as floor: floor meshes by name prefix, rims and
// walkway decks by tag. A new kind of floor piece has to be added here, or its seams count as
// uncovered.
bool IsTopSurface(const UStaticMeshComponent& Mesh)
{
	return Mesh.GetName().StartsWith(TEXT("FloorMesh_"), ESearchCase::IgnoreCase) || Mesh.ComponentHasTag(FName(TEXT("PoolRim"))) ||
		   Mesh.ComponentHasTag(FName(TEXT("PoolWalkwayDeck")));
}

// The collision counterpart of IsTopSurface. Boxes that do not match are ignored by the seam
// traces, so the two lists have to be kept in step.
bool IsSeamCollision(const UPrimitiveComponent& Primitive)
{
	return Primitive.IsA<UBoxComponent>() && (Primitive.GetName().StartsWith(TEXT("FloorCol_"), ESearchCase::IgnoreCase) ||
												 Primitive.GetName().StartsWith(TEXT("RimBox"), ESearchCase::IgnoreCase) ||
												 Primitive.ComponentHasTag(FName(TEXT("PoolWalkwayWalkable"))));
}

// The edges are inclusive, so a point exactly on a shared border belongs to both boxes.
bool ContainsPoint(const FBox& Box, double X, double Y)
{
	return X >= Box.Min.X && X <= Box.Max.X && Y >= Box.Min.Y && Y <= Box.Max.Y;
}
} // namespace

IMPLEMENT_SIMPLE_AUTOMATION_TEST(FPoolroomsLayoutAuditTest, "Ostrel.Foundation.PoolroomsLayoutAudit", OstrelChecks::EditorCheckFlags)

bool FPoolroomsLayoutAuditTest::RunTest(const FString& Parameters)
{
	// The loaded theme goes to the generator without being duplicated, because the shipped values
	// themselves are under test. Nothing here may write to it.
	UOstrelLevelTheme* Theme = LoadTheme(TEXT("/Game/Ostrel/Themes/DA_Poolrooms.DA_Poolrooms"));
	if (!TestNotNull(TEXT("Actual authored Poolrooms layout"), Theme))
	{
		return false;
	}
	const double R = Theme->RoomSize;
	const double Z0 = Theme->LevelZOffset;
	// These three run on across all the seeds, so every seam sample has its own number in the
	// messages.
	int32 Sample = 0;
	int32 PoolTiles = 0;
	int32 OrdinaryTiles = 0;
	for (int32 SeedIndex = 0; SeedIndex < 4; ++SeedIndex)
	{
		// Gives 123456, 131375, 139294 and 147213.
		const int32 Seed = SeedIndex * 7919 + 123456;
		FCheckWorld World(false);
		AOstrelLevelGenerator* Generator = SpawnGenerator(World, Theme);
		if (!Generator)
		{
			continue;
		}
		SeedGenerator(*Generator, Seed, Generator->GetActiveStartGridX(), Generator->GetActiveStartGridY());
		Generator->ApplyTheme();
		// The index picks the quadrant: 0 starts at (3, 3), 1 at (3, -7), 2 at (-7, 3) and 3 at
		// (-7, -7). Each builds a block of five by five rooms.
		const int32 MinX = SeedIndex < 2 ? 3 : -7;
		const int32 MinY = SeedIndex % 2 == 0 ? 3 : -7;
		for (int32 X = MinX; X < MinX + 5; ++X)
		{
			for (int32 Y = MinY; Y < MinY + 5; ++Y)
			{
				Generator->GenerateRoom(X, Y);
			}
		}

		// Per room: basin light, roof tile fit and ceiling risers.
		const double Seal = Theme->bContinueAuthoredCeilingMesh ? 0.0 : 2.0;
		static constexpr int32 Neighbours[4][2] = {{0, 1}, {0, -1}, {1, 0}, {-1, 0}};
		for (int32 X = MinX; X < MinX + 5; ++X)
		{
			for (int32 Y = MinY; Y < MinY + 5; ++Y)
			{
				const FRoomData* Room = Generator->LoadedRooms.Find(AOstrelLevelGenerator::MakeRoomKey(X, Y, Generator->GetActiveLayerIndex()));
				if (!Room)
				{
					continue;
				}
				const double Height = Generator->GetCellCeilingHeight(X, Y);
				const FVector Corner = Generator->GetCellWorldLocation(X, Y);
				if (Generator->IsDeepPoolCell(X, Y) && Room->Light)
				{
					TestTrue(TEXT("Basin lighting caches its authored intensity before distance/flicker updates"),
						FMath::Abs(Room->LightBaseIntensity - Theme->DeepPoolLightIntensity) <= 0.1);
				}
				int32 Tiles = 0;
				int32 Risers = 0;
				int32 ExpectedRisers = 0;
				// With ceiling bays (our shipped theme has them) a side closed by a wall needs no riser: the wall closes the step.
				const FOstrelWallFlags Walls = Generator->IsNearSpawnCell(X, Y) ? FOstrelWallFlags() : Generator->GetWallFlags(X, Y);
				const bool Closed[4] = {Walls.bNorth, Walls.bSouth, Walls.bEast, Walls.bWest};
				for (int32 Side = 0; Side < 4; ++Side)
				{
					// Only the lower cell of a step is expected to carry the risers. The
					// neighbour's height comes from the generator rather than from a loaded room,
					// so cells at the rim of the block are judged as well.
					const bool bStep = Generator->GetCellCeilingHeight(X + Neighbours[Side][0], Y + Neighbours[Side][1]) > Height + 0.1;
					// Each open step needs two faces. With two higher neighbours, one behind a
					// wall, the count is 2 when ceiling bays are on and 4 when they are off.
					ExpectedRisers += bStep && !(Theme->bPoolroomsCeilingBays && Closed[Side]) ? 2 : 0;
				}
				for (const TObjectPtr<UStaticMeshComponent>& Mesh : Room->MeshComponents)
				{
					if (!Mesh)
					{
						continue;
					}
					const FBox Box = Mesh->Bounds.GetBox();
					if (Mesh->ComponentHasTag(CeilingTileTag))
					{
						++Tiles;
						TestTrue(TEXT("Pool roof uses its authored edge fit or two-centimetre flat-roof seal on X"),
							FMath::Abs(Box.Min.X - (Corner.X - Seal)) <= 0.1 && FMath::Abs(Box.Max.X - (Corner.X + R + Seal)) <= 0.1);
						TestTrue(TEXT("Pool roof uses the same precise edge policy on Y"),
							FMath::Abs(Box.Min.Y - (Corner.Y - Seal)) <= 0.1 && FMath::Abs(Box.Max.Y - (Corner.Y + R + Seal)) <= 0.1);
					}
					if (Mesh->ComponentHasTag(CeilingRiserTag))
					{
						++Risers;
						// The riser must overlap the lower ceiling by at least 3 cm, so that no
						// gap shows along its bottom edge.
						TestTrue(TEXT("Ceiling riser reaches below the lower roof surface"), Box.Min.Z <= Z0 + Height - 3.0);
						TestEqual(TEXT("Ceiling risers cannot introduce hidden player blockers"), static_cast<int32>(Mesh->GetCollisionEnabled()),
							static_cast<int32>(ECollisionEnabled::NoCollision));
					}
				}
				TestEqual(TEXT("Each loaded pool cell has exactly one detailed ceiling tile"), Tiles, 1);
				TestEqual(TEXT("Every upward ceiling step has both visible faces even before its neighbor streams"), Risers, ExpectedRisers);
			}
		}

		// Basin caps, the top surfaces and what the seam traces may hit.
		const double Floor = Generator->GetLayerFloorZ(-1);
		TArray<FBox> Tops;
		// The ignore list is filled once per seed in the loop below and shared by all its seam
		// traces; it lets them hit only what IsSeamCollision accepts among the generator's
		// components.
		FCollisionQueryParams Params(FName(TEXT("PoolroomsSeamAudit")), false);
		TArray<UPrimitiveComponent*> Primitives;
		Generator->GetComponents(Primitives);
		for (UPrimitiveComponent* Primitive : Primitives)
		{
			const UStaticMeshComponent* Mesh = Cast<UStaticMeshComponent>(Primitive);
			if (Mesh && Mesh->ComponentHasTag(FName(TEXT("PoolBasinWall"))))
			{
				// A cap level with the deck would lie in the same plane as the floor around it, so
				// at least 1.5 cm of separation is asked for.
				TestTrue(TEXT("Basin wall top caps stay below the deck surface"), Mesh->Bounds.GetBox().Max.Z < Floor - 1.5);
			}
			if (Mesh && IsTopSurface(*Mesh))
			{
				Tops.Append(PieceBoxes(*Mesh));
			}
			if (Primitive && !IsSeamCollision(*Primitive))
			{
				Params.AddIgnoredComponent(Primitive);
			}
		}
		int32 Coplanar = 0;
		for (int32 A = 0; A < Tops.Num(); ++A)
		{
			// Starting at A + 1 compares each pair once and no box with itself.
			for (int32 B = A + 1; B < Tops.Num(); ++B)
			{
				const double OverlapX = FMath::Min(Tops[A].Max.X, Tops[B].Max.X) - FMath::Max(Tops[A].Min.X, Tops[B].Min.X);
				const double OverlapY = FMath::Min(Tops[A].Max.Y, Tops[B].Max.Y) - FMath::Max(Tops[A].Min.Y, Tops[B].Min.Y);
				// Pieces that merely touch have an overlap of 0 and pass. A deck ending at 1000
				// and a rim starting at 990 overlap by 10 cm, and count if their tops are within a
				// quarter of a centimetre and they also overlap on Y.
				Coplanar += OverlapX > 0.25 && OverlapY > 0.25 && FMath::Abs(Tops[A].Max.Z - Tops[B].Max.Z) < 0.25 ? 1 : 0;
			}
		}
		TestEqual(TEXT("Adjacent decks and basin rims have no overlapping coplanar top surfaces"), Coplanar, 0);

		// The seams of the first four rows and columns.
		const auto CheckSample = [&](int32 X, int32 Y, double PointX, double PointY)
		{
			bool bVisible = false;
			double Visible = 0.0;
			for (const FBox& Top : Tops)
			{
				// Takes the highest visible top at the point, ignoring anything more than 1 cm
				// above the deck, such as a raised floor. Where a deck at 0 lies over a court at
				// -40, the deck is what the trace should meet.
				if (ContainsPoint(Top, PointX, PointY) && Top.Max.Z <= Floor + 1.0 && (!bVisible || Top.Max.Z > Visible))
				{
					Visible = Top.Max.Z;
					bVisible = true;
				}
			}
			TestTrue(FString::Printf(TEXT("Seed %d visible dry or submerged floor covers seam sample %d"), Seed, Sample), bVisible);
			FHitResult Hit;
			// Starting only 8 cm above the deck keeps the trace under higher floors; ending 65 cm
			// below it still reaches a flooded court.
			const bool bHit = World->LineTraceSingleByChannel(Hit, FVector(PointX, PointY, Floor + 8.0), FVector(PointX, PointY, Floor - 65.0),
				ECC_Visibility, Params);
			// The normal rules out a hit on the side of a box. A sample with no visible floor
			// fails here too, since there is no height to compare with.
			TestTrue(FString::Printf(TEXT("Seed %d tile %d,%d seam collision matches visible floor sample %d"), Seed, X, Y, Sample),
				bHit && Hit.ImpactNormal.Z > 0.9 && bVisible && FMath::Abs(Hit.ImpactPoint.Z - Visible) < 2.0);
			++Sample;
		};
		const FVector Origin = Generator->GetActorLocation();
		// Only four of the five rows and columns are sampled, because each cell tests the seams on
		// its far sides and the neighbour beyond must have been built.
		for (int32 X = MinX; X < MinX + 4; ++X)
		{
			for (int32 Y = MinY; Y < MinY + 4; ++Y)
			{
				Generator->IsDeepPoolCell(X, Y) ? ++PoolTiles : ++OrdinaryTiles;
				for (const double Along : SeamAlong)
				{
					for (const double Across : SeamAcross)
					{
						// The seam shared with the next cell in Y: three places along it times
						// four offsets across make twelve samples, and the loop below adds twelve
						// for the seam in X.
						CheckSample(X, Y, Origin.X + (X + Along) * R, Origin.Y + (Y + 1) * R + Across);
					}
				}
				for (const double Along : SeamAlong)
				{
					for (const double Across : SeamAcross)
					{
						CheckSample(X, Y, Origin.X + (X + 1) * R + Across, Origin.Y + (Y + Along) * R);
					}
				}
			}
		}
	}
	// Judged over all four seeds together, so a single quadrant may hold just one of the two
	// kinds.
	TestTrue(TEXT("Authored probability produces both deep pools and ordinary deck"), PoolTiles > 0 && OrdinaryTiles > 0);
	AddInfo(FString::Printf(TEXT("Authored Poolrooms: %d seam samples across four seeds/quadrants, %d pool tiles and %d ordinary tiles"), Sample,
		PoolTiles, OrdinaryTiles));
	return true;
}
