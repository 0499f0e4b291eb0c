// Supplies generated in real Poolrooms rooms rest exactly on real collision (two centimetres above it, their mesh
// bottom at the anchor, still when ticked), on raised gallery decks where there are some, below the water where the
// theme allows it, and nowhere without a room floor.

#include "Ostrel_Grove/Checks/OstrelCheckFrame.h"

#include "Engine/Assets/StaticMesh.h"
#include "Engine/Components/BoxComponent.h"
#include "Engine/Components/StaticMeshComponent.h"
#include "Engine/World/World.h"
#include "Ostrel_Grove/Generation/OstrelLevelGenerator.h"
#include "Ostrel_Grove/Generation/OstrelLevelTheme.h"
#include "Ostrel_Grove/Items/OstrelItemPickup.h"

#include <limits>

using namespace OstrelChecks;

namespace
{
// Fixed so that each run generates the same rooms. Another seed may leave the minimum counts at
// the end unmet.
constexpr int32 GroundingSeed = 840841720;
// Away from the origin on all axes, so a height that left out the generator's own position would
// miss by 713 units.
const FVector GeneratorLocation(137.0, -259.0, 713.0);
constexpr float GalleryRoomSize = 1400.0f;

// The lowest Z of the mesh's bounds in the component's world transform.
double LowestMeshZ(const UStaticMeshComponent& Component)
{
	// The mesh is used without a null check, so callers must make sure the component has one.
	const FBox Local = Component.GetStaticMesh()->GetBoundingBox();
	const FTransform& ToWorld = Component.GetComponentTransform();
	double Lowest = std::numeric_limits<double>::max();
	for (int32 Corner = 0; Corner < 8; ++Corner)
	{
		// The bits of Corner pick the side on X, Y and Z: 5 is binary 101 and gives Max.X, Min.Y,
		// Max.Z. All eight are needed because a rotated mesh can have any corner lowest.
		const FVector Point((Corner & 1) ? Local.Max.X : Local.Min.X, (Corner & 2) ? Local.Max.Y : Local.Min.Y, (Corner & 4) ? Local.Max.Z : Local.Min.Z);
		Lowest = FMath::Min(Lowest, ToWorld.TransformPosition(Point).Z);
	}
	return Lowest;
}
} // namespace

IMPLEMENT_SIMPLE_AUTOMATION_TEST(FOstrelGeneratedSupplyGroundingTest, "Ostrel.Foundation.GeneratedSupplyGrounding", OstrelChecks::EditorCheckFlags)

bool FOstrelGeneratedSupplyGroundingTest::RunTest(const FString& Parameters)
{
	const UOstrelLevelTheme* Authored = LoadTheme(TEXT("/Game/Ostrel/Themes/DA_Poolrooms.DA_Poolrooms"));
	if (!TestNotNull(TEXT("Actual Poolrooms supply theme"), Authored))
	{
		return false;
	}
	// The settings below go into a copy, so the loaded theme asset keeps its own values.
	UOstrelLevelTheme* Theme = DuplicateTheme(*Authored);
	Theme->bSpawnItems = true;
	Theme->ItemSpawnChanceMultiplier = 1.0f;
	Theme->ItemSpawnChancePerRoom = 1.0f;
	Theme->MaxItemsPerRoom = 4;
	Theme->bItemsCanSpawnInWater = true;
	// Raised galleries need rooms of at least 14 m; the shipped pool rooms are smaller, so the copy gets gallery-sized
	// rooms to have decks to rest on.
	Theme->RoomSize = FMath::Max(Theme->RoomSize, GalleryRoomSize);

	FCheckWorld World(true);
	AOstrelLevelGenerator* Generator = World.Spawn<AOstrelLevelGenerator>();
	if (!Generator)
	{
		return true;
	}
	// Location and theme are set before the floor and water heights are worked out and before the
	// first room is generated, as all of these build on them.
	Generator->SetActorLocation(GeneratorLocation);
	Generator->CurrentTheme = Theme;
	Generator->SeedWorld(GroundingSeed);
	Generator->ResolveThemeAssets();

	int32 Supplies = 0;
	int32 Underwater = 0;
	int32 GalleryCells = 0;
	int32 RaisedSupports = 0;
	int32 Rejections = 0;
	const double FloorZ = Generator->GetLayerFloorZ(-1);
	// Adds the generator's Z so that the level can be compared with pickup anchors, which are in
	// world space.
	const double WaterZ = Theme->LevelZOffset + GeneratorLocation.Z + Theme->WaterHeight;
	for (int32 X = -211; X <= -207; ++X)
	{
		for (int32 Y = 290; Y <= 294; ++Y)
		{
			Generator->GenerateRoom(X, Y);
			// Rooms are stored under their layer as well as their cell, so the lookup needs the
			// layer that is active now.
			const FRoomData* Room = Generator->LoadedRooms.Find(AOstrelLevelGenerator::MakeRoomKey(X, Y, Generator->GetActiveLayerIndex()));
			if (!Room)
			{
				continue;
			}
			for (const TObjectPtr<UBoxComponent>& Box : Room->CollisionBoxes)
			{
				const double Top = Box ? Box->Bounds.GetBox().Max.Z : 0.0;
				FVector Surface;
				// Counts a tagged box whose top is over 100 units above the floor, and only if the
				// surface query at its position answers with that top. An answer from the floor
				// underneath would be far lower and fail the last comparison.
				if (Box && Box->ComponentHasTag(FName(TEXT("PoolGalleryWalkable"))) && Top > FloorZ + 100.0 &&
					Generator->FindSupplySurface(*Room, Box->GetComponentLocation(), Surface) && Surface.Z >= Top - 0.1)
				{
					++RaisedSupports;
				}
			}
			for (const TWeakObjectPtr<AActor>& Generated : Room->GeneratedSupplies)
			{
				// Supplies are held weakly, so an entry may be gone; that and actors of other
				// classes are skipped.
				AOstrelItemPickup* Pickup = Cast<AOstrelItemPickup>(Generated.Get());
				if (!Pickup)
				{
					continue;
				}
				++Supplies;
				const FVector Anchor = Pickup->GetActorLocation();
				FHitResult Hit;
				FCollisionQueryParams Params(FName(TEXT("SupplyGroundingTest")), false);
				// Without this the trace could hit the pickup itself and report it as its own
				// support.
				Params.AddIgnoredActor(Pickup);
				// Looks from 10 units above the anchor to 5 below. With an anchor at 102 the hit
				// must be at 100, give or take 0.1, and a normal Z above 0.7 rules out surfaces
				// steeper than about 45 degrees.
				const bool bSupported = World->LineTraceSingleByChannel(Hit, Anchor + FVector(0.0, 0.0, 10.0), Anchor - FVector(0.0, 0.0, 5.0),
											ECC_Visibility, Params) &&
										Hit.bBlockingHit && Hit.ImpactNormal.Z > 0.7 && FMath::Abs(Anchor.Z - Hit.ImpactPoint.Z - 2.0) <= 0.1;
				TestTrue(TEXT("Generated pickup has actual collision support two centimetres below its anchor"), bSupported);
				UStaticMeshComponent* Mesh = Pickup->MeshComponent;
				const bool bHasMesh = Mesh && Mesh->GetStaticMesh();
				TestTrue(TEXT("Supply has its actual authored world mesh"), bHasMesh);
				if (bHasMesh)
				{
					TestTrue(TEXT("Visible mesh bottom agrees with its supported anchor"), FMath::Abs(LowestMeshZ(*Mesh) - Anchor.Z) <= 0.1);
					const FVector MeshLocation = Mesh->GetComponentLocation();
					const FRotator MeshRotation = Mesh->GetComponentRotation();
					// Ticked directly with half a second, long enough for a hover or spin to show
					// beyond the 0.01 tolerance. The pose was copied before, since the component
					// may change it.
					Pickup->Tick(0.5f);
					TestTrue(TEXT("Resting supplies do not hover or spin away from the floor"),
						Mesh->GetComponentLocation().Equals(MeshLocation, 0.01) && Mesh->GetComponentRotation().Equals(MeshRotation, 0.01));
				}
				Underwater += Anchor.Z < WaterZ ? 1 : 0;
				// Counted once per supply, so a gallery cell with three supplies adds three.
				GalleryCells += Generator->IsUpperGalleryCell(X, Y) ? 1 : 0;
			}
			const FVector Outside = Generator->GetCellWorldLocation(X, Y) - FVector(1000.0, 1000.0, 0.0);
			FVector Ignored;
			// A false answer is the wanted one here, so it adds one. The point lies 1000 units
			// back on both axes from the cell's location.
			Rejections += Generator->FindSupplySurface(*Room, Outside, Ignored) ? 0 : 1;
		}
	}
	// The checks inside the loop pass trivially when nothing is generated, so these minimums prove
	// that each situation really came up in the 25 cells.
	TestTrue(TEXT("Actual generated rooms produced supplies"), Supplies > 10);
	TestTrue(TEXT("Submerged floor placements were exercised"), Underwater >= 1);
	TestTrue(TEXT("Raised-gallery cells were exercised"), GalleryCells >= 1);
	TestTrue(TEXT("Raised gallery decks resolve to the elevated surface rather than the flooded floor underneath"), RaisedSupports >= 1);
	TestTrue(TEXT("Positions without a room floor are rejected"), Rejections >= 1);
	AddInfo(FString::Printf(TEXT("Grounded supplies=%d underwater=%d gallery-cells=%d raised-supports=%d unsupported-rejections=%d"), Supplies,
		Underwater, GalleryCells, RaisedSupports, Rejections));
	return true;
}
