// The narrow dry crossing of a flooded pool court as a player meets it: three deck pieces, the deck and the submerged
// court at their real collision heights, a player stepping up from the shallow water onto the crossing, and grounding
// that prefers the raised path to the floor beneath it.

#include "Ostrel_Grove/Checks/OstrelCheckFrame.h"
#include "Ostrel_Grove/Checks/OstrelCheckWalker.h"

#include "Engine/Components/InstancedStaticMeshComponent.h"
#include "Engine/World/World.h"
#include "Ostrel_Grove/Generation/OstrelLevelGenerator.h"
#include "Ostrel_Grove/Generation/OstrelLevelTheme.h"
#include "Ostrel_Grove/Player/OstrelPlayer.h"

using namespace OstrelChecks;

namespace
{
constexpr int32 Seed = 123456;
constexpr double CourtDepth = 40.0;
const FName DeckTag(TEXT("PoolWalkwayDeck"));

// Fractions of the room size measured from the cell corner, so the points follow the theme's
// RoomSize.
struct FTracePoint
{
	double FractionX;
	double FractionY;
};
// The first three lie on a centre line and so on the crossing; the last two are 0.3 of a room from
// both lines and should find the submerged court.
constexpr FTracePoint TracePoints[] = {{0.5, 0.5}, {0.2, 0.5}, {0.5, 0.8}, {0.2, 0.2}, {0.8, 0.8}};

int32 CountDeckPieces(const FRoomData& Room)
{
	int32 Pieces = 0;
	for (const TObjectPtr<UStaticMeshComponent>& Mesh : Room.MeshComponents)
	{
		const UInstancedStaticMeshComponent* Batch = Cast<UInstancedStaticMeshComponent>(Mesh.Get());
		// Counts instances rather than components, since one batch can hold the whole crossing: a
		// single tagged component with three instances adds 3. Plain meshes add nothing.
		Pieces += Batch && Batch->ComponentHasTag(DeckTag) ? Batch->GetInstanceCount() : 0;
	}
	return Pieces;
}
} // namespace

IMPLEMENT_SIMPLE_AUTOMATION_TEST(FOstrelPoolWalkwayTest, "Ostrel.Foundation.PoolroomsNarrowWalkways", OstrelChecks::EditorCheckFlags)

bool FOstrelPoolWalkwayTest::RunTest(const FString& Parameters)
{
	const UOstrelLevelTheme* Source = LoadTheme(TEXT("/Game/Ostrel/Themes/DA_Poolrooms.DA_Poolrooms"));
	UClass* PlayerClass = LoadClass<AOstrelPlayer>(nullptr, TEXT("/Game/Blueprints/BP_OstrelPlayer.BP_OstrelPlayer_C"));
	if (!TestNotNull(TEXT("Poolrooms theme"), Source) || !TestNotNull(TEXT("Official survivor"), PlayerClass))
	{
		return false;
	}
	FCheckWorld World(false);
	UOstrelLevelTheme* Theme = DuplicateTheme(*Source);
	// Flooding and narrow walkways are both switched on, and deep pools are ruled out so that the
	// search meets courts only. A width of 220 puts the deck edges 110 cm either side of the
	// centre line.
	Theme->bFloodPoolroomsCourts = true;
	Theme->bNarrowPoolroomsWalkways = true;
	Theme->PoolroomsWalkwayWidth = 220.0f;
	Theme->ShallowWaterFloorDepth = CourtDepth;
	Theme->DeepPoolChance = 0.0f;
	AOstrelLevelGenerator* Generator = SpawnGenerator(World, Theme);
	if (!Generator)
	{
		return false;
	}
	Generator->WorldSeed = Seed;
	Generator->ApplyTheme();

	// The first crossing of a flooded court.
	bool bFound = false;
	int32 WX = 0;
	int32 WY = 0;
	for (int32 X = -12; X <= 12 && !bFound; ++X)
	{
		for (int32 Y = -12; Y <= 12 && !bFound; ++Y)
		{
			// A crossing cell answers both questions at once: it counts as dry court, yet its
			// floor offset is below zero. Upper gallery cells are left out.
			if (Generator->IsDryCourtCell(X, Y) && !Generator->IsUpperGalleryCell(X, Y) && Generator->GetFloodedFloorOffset(X, Y) < 0.0f)
			{
				bFound = true;
				WX = X;
				WY = Y;
			}
		}
	}
	// Without a match WX and WY are still 0, which is just a default and not a crossing, so the
	// check stops here.
	if (!TestTrue(TEXT("A real narrow-crossing cell exists"), bFound))
	{
		return false;
	}

	Generator->GenerateRoom(WX, WY);
	const FRoomData* Room = Generator->LoadedRooms.Find(AOstrelLevelGenerator::MakeRoomKey(WX, WY, 0));
	TestEqual(TEXT("One batched crossing consists of three non-overlapping deck pieces"), Room ? CountDeckPieces(*Room) : 0, 3);

	// The deck on the centre lines, the submerged court elsewhere.
	const FVector Corner = Generator->GetCellWorldLocation(WX, WY);
	const double R = Theme->RoomSize;
	const double F = Generator->GetLayerFloorZ(-1);
	for (const FTracePoint& Point : TracePoints)
	{
		// Being on either centre line is enough: (0.2, 0.5) expects the deck, (0.2, 0.2) the court
		// 40 cm below.
		const bool bOnCrossing = FMath::Abs(Point.FractionX - 0.5) <= 0.01 || FMath::Abs(Point.FractionY - 0.5) <= 0.01;
		const double X = Corner.X + Point.FractionX * R;
		const double Y = Corner.Y + Point.FractionY * R;
		FHitResult Hit;
		// The trace runs from 10 cm above the deck to 60 cm below it, so it can reach both
		// possible floors and the first hit decides which one is on top.
		const bool bHit = World->LineTraceSingleByChannel(Hit, FVector(X, Y, F + 10.0), FVector(X, Y, F - 60.0), ECC_Visibility);
		const double Expected = bOnCrossing ? F : F - CourtDepth;
		TestTrue(TEXT("The dry crossing and submerged court have matching real collision heights"),
			bHit && FMath::Abs(Hit.ImpactPoint.Z - Expected) < 0.5);
	}

	// Up from the shallow water onto the crossing.
	const double StartX = Corner.X + 0.2 * R;
	const double CrossingY = Corner.Y + 0.5 * R;
	FCheckWalker Walker(*World.Get(), PlayerClass, *Generator, FVector(StartX, CrossingY - 300.0, Corner.Z + 200.0));
	if (!TestTrue(TEXT("Official survivor has the game's movement"), Walker.IsValid()))
	{
		return false;
	}
	Walker.PlaceFeetAt(StartX, CrossingY - 300.0, F - CourtDepth + 2.0);
	// The walk ends past the centre line, 110 cm beyond the near edge, so the height is measured
	// with the player well onto the deck.
	const bool bCrossed = Walker.WalkUntil(FVector(0.0, 1.0, 0.0), 240, [&Walker, CrossingY] { return Walker.GetLocation().Y > CrossingY; });
	const double HalfHeight = Walker.GetHalfHeight();
	TestTrue(TEXT("Actual movement steps from shallow water onto the narrow crossing"),
		bCrossed && FMath::Abs(Walker.GetLocation().Z - (F + HalfHeight)) < 5.0);

	// The floor height passed in is the submerged one, 40 cm too low, while the position is above
	// the deck. The result must follow the deck, with 1 cm of clearance, and not the hint.
	const FVector Grounded = Generator->ResolveGroundedPawnLocation(Walker.GetPlayer(), FVector(StartX, CrossingY, F + HalfHeight + 10.0),
		static_cast<float>(F - CourtDepth));
	TestTrue(TEXT("Checkpoint grounding recognizes the raised path instead of its submerged floor"),
		FMath::Abs(Grounded.Z - (F + HalfHeight + 1.0)) < 0.5);
	return true;
}
