// The generator's small cell rules: pawn cells, the keep radius of loaded rooms and the sightline order.

#include "LevelGeneratorTestFixture.h"

#include "Core/Set.h"
#include "Engine/Pawn.h"
#include "Engine/SceneComponent.h"

namespace
{
class LevelGeneratorCellRulesTest : public FLevelGeneratorTest
{
protected:
	APawn* SpawnPawnAt(const FVector& Location) const
	{
		APawn* Pawn = Cast<APawn>(World->SpawnActor(APawn::StaticClass()));
		if (Pawn)
		{
			// A bare pawn has no root to carry its location.
			USceneComponent* Root = NewObject<USceneComponent>(Pawn, TEXT("PawnRoot"));
			Pawn->SetRootComponent(Root);
			Root->RegisterComponent();
			Pawn->SetActorLocation(Location);
		}
		return Pawn;
	}

	static FRoomData Room(int32 X, int32 Y, int32 Layer)
	{
		FRoomData Data;
		Data.GridX = X;
		Data.GridY = Y;
		Data.LayerIndex = Layer;
		return Data;
	}
};

TEST_F(LevelGeneratorCellRulesTest, KeepRadiusIsRenderRadiusPlusOne)
{
	// A render radius of 3 gives a keep radius of 4. Cell (4, 0) is exactly 4 away and stays,
	// while (4, 1) is about 4.12 away and goes, so the kept area is round. A room on another layer
	// goes even at distance 0.
	Generator->RenderRadius = 3;
	const TArray<FOstrelStreamingCell> Players = {{0, 0, 0}};
	EXPECT_TRUE(Generator->IsRoomNearPlayersLambda(Players, Room(4, 0, 0)));
	EXPECT_FALSE(Generator->IsRoomNearPlayersLambda(Players, Room(4, 1, 0)));
	EXPECT_FALSE(Generator->IsRoomNearPlayersLambda(Players, Room(0, 0, 1)));
	// Without players only layer 0 around the streaming centre stays.
	Generator->SeedWorld(12345);
	// Seed 12345 starts in cell (-2, 16), so (-2, 20) lies exactly on the keep radius of 4.
	const TArray<FOstrelStreamingCell> Nobody;
	EXPECT_TRUE(Generator->IsRoomNearPlayersLambda(Nobody, Room(-2, 16 + 4, 0)));
	EXPECT_FALSE(Generator->IsRoomNearPlayersLambda(Nobody, Room(-2, 16, 1)));
}

TEST_F(LevelGeneratorCellRulesTest, PawnsInOneCellCountOnce)
{
	Prepare(*Generator, 12345);
	const float Size = Generator->RoomSize;
	// Cells come from rounding down: 2.5 gives 2 and -0.5 gives -1. Truncating towards zero would
	// put this pawn in row 0.
	APawn* First = SpawnPawnAt(FVector(2.5 * Size, -0.5 * Size, 100.0));
	APawn* Second = SpawnPawnAt(FVector(2.9 * Size, -0.1 * Size, 100.0));
	APawn* Edge = SpawnPawnAt(FVector(-1.0 * Size, 0.0, 100.0));
	ASSERT_TRUE(First && Second && Edge);
	Generator->RegisterPlayerPawn(First);
	// Registering the same pawn again must not add a second state.
	Generator->RegisterPlayerPawn(First);
	EXPECT_EQ(Generator->PlayerThemeStates.Num(), 1);
	TArray<FOstrelStreamingCell> Cells;
	Generator->CollectPawnCellsLambda(Cells, First);
	Generator->CollectPawnCellsLambda(Cells, Second);
	Generator->CollectPawnCellsLambda(Cells, Edge);
	// A null pawn adds no cell, so three pawns in two different cells leave two entries.
	Generator->CollectPawnCellsLambda(Cells, nullptr);
	ASSERT_EQ(Cells.Num(), 2);
	EXPECT_EQ(Cells[0].X, 2);
	EXPECT_EQ(Cells[0].Y, -1);
	// A pawn exactly on a lower edge belongs to the cell whose corner it is.
	EXPECT_EQ(Cells[1].X, -1);
	EXPECT_EQ(Cells[1].Y, 0);
	const FOstrelStreamingCell Streaming = Generator->GetPawnStreamingCell(First);
	EXPECT_EQ(Streaming.X, 2);
	EXPECT_EQ(Streaming.Y, -1);
	EXPECT_EQ(Streaming.Layer, 0);
}

// The order is built up in steps around centre (0, 0) with radius 3, and each expectation isolates
// one of them.
TEST_F(LevelGeneratorCellRulesTest, SightlineOrderRanksRadiusThenRayEnds)
{
	const TSet<FIntPoint> RayEnds = {FIntPoint(10, 0)};
	const auto Before = [&RayEnds](const FIntPoint& A, const FIntPoint& B)
	{ return AOstrelLevelGenerator::SightlineCellOrderLambda(0, 0, 3, RayEnds, A, B); };
	// A cell inside the radius comes before a ray end outside it.
	EXPECT_TRUE(Before(FIntPoint(3, 0), FIntPoint(10, 0)));
	// Outside the radius a ray end wins over a nearer cell that is none, here distance 10 over
	// distance 4.
	EXPECT_TRUE(Before(FIntPoint(10, 0), FIntPoint(4, 0)));
	// Within the same group the nearer cell comes first.
	EXPECT_TRUE(Before(FIntPoint(1, 0), FIntPoint(2, 0)));
	// At equal distance the smaller X decides, and after that the smaller Y, so the order does not
	// depend on the input.
	EXPECT_TRUE(Before(FIntPoint(-1, 0), FIntPoint(0, 1)));
	EXPECT_TRUE(Before(FIntPoint(0, -1), FIntPoint(0, 1)));
	// A cell does not come before itself; sorting needs such a strict order.
	EXPECT_FALSE(Before(FIntPoint(0, 1), FIntPoint(0, 1)));
}
} // namespace
