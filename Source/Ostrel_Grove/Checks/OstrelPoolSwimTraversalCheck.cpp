// A swimmer in any deep pool of the authored Poolrooms, whatever its depth and staircase side, reaches the deck by
// real movement input and walks back down into the water through the same landing.

#include "Ostrel_Grove/Checks/OstrelCheckFrame.h"

#include "Engine/Components/CapsuleComponent.h"
#include "Engine/World/World.h"
#include "Ostrel_Grove/Generation/OstrelLevelGenerator.h"
#include "Ostrel_Grove/Generation/OstrelLevelTheme.h"
#include "Ostrel_Grove/Player/OstrelCharacterMovement.h"
#include "Ostrel_Grove/Player/OstrelPlayer.h"

using namespace OstrelChecks;

namespace
{
// Movement is stepped by hand at 60 frames per simulated second, so MaxFrames allows 20 seconds
// for the climb and another 20 for the way back.
constexpr float FrameSeconds = 1.0f / 60.0f;
constexpr int32 MaxFrames = 1200;
// The search tries at most 1000 seeds, since SeedLimit itself is excluded.
constexpr int32 FirstSeed = 123456;
constexpr int32 SeedLimit = 124456;

// The staircase side of a pool cell, as the pool builder draws it: the third draw of the cell stream, in quarters.
int32 StaircaseSide(const AOstrelLevelGenerator& Generator, int32 GridX, int32 GridY)
{
	// The fraction is cut into four equal parts: 0.6 gives 2.4 and so side 2. The Min keeps a
	// fraction of exactly 1.0 on side 3 instead of a fifth side. Draw number and rounding must
	// stay in step with the pool builder, or the swimmer is steered at a wall.
	return FMath::Min(FMath::FloorToInt(4.0f * AOstrelLevelGenerator::DrawFraction(Generator.MakeCellSeed(GridX, GridY), 3)), 3);
}

FVector SideDirection(int32 Side)
{
	// Indexed by the number StaircaseSide returns: 0 is +Y, 1 is -Y, 2 is +X and 3 is -X.
	// Reordering the entries sends the swimmer away from the stairs.
	static const FVector Directions[] = {FVector(0.0, 1.0, 0.0), FVector(0.0, -1.0, 0.0), FVector(1.0, 0.0, 0.0), FVector(-1.0, 0.0, 0.0)};
	return Directions[FMath::Clamp(Side, 0, 3)];
}

double FeetZ(const AOstrelPlayer& Player)
{
	const UCapsuleComponent* Capsule = Player.GetCapsuleComponent();
	// The actor location is the capsule centre, so half the scaled height is taken off to reach
	// the soles.
	return Player.GetActorLocation().Z - Capsule->GetScaledCapsuleHalfHeight();
}
} // namespace

IMPLEMENT_SIMPLE_AUTOMATION_TEST(FPoolroomsSwimTraversalTest, "Ostrel.Foundation.PoolroomsSwimTraversal", OstrelChecks::EditorCheckFlags)

bool FPoolroomsSwimTraversalTest::RunTest(const FString& Parameters)
{
	UOstrelLevelTheme* Poolrooms = LoadTheme(TEXT("/Game/Ostrel/Themes/DA_Poolrooms.DA_Poolrooms"));
	UClass* PlayerClass = LoadClass<AOstrelPlayer>(nullptr, TEXT("/Game/Blueprints/BP_OstrelPlayer.BP_OstrelPlayer_C"));
	UOstrelLevelTheme* Template = LoadTheme(TEXT("/Game/Ostrel/Templates/DA_Template_Poolrooms.DA_Template_Poolrooms"));
	if (!Poolrooms || !PlayerClass || !Template)
	{
		// Names the first asset that failed to load; the null handed to TestNotNull is there to
		// record the failure under that name.
		const TCHAR* Missing = !Poolrooms ? TEXT("Actual Poolrooms theme") : (!PlayerClass ? TEXT("Official player") : TEXT("Reusable Poolrooms template"));
		TestNotNull(Missing, static_cast<const UObject*>(nullptr));
		return false;
	}
	TestTrue(TEXT("Authored Poolrooms keeps its walking deck above the water"), Poolrooms->WaterHeight <= -5.0f);
	TestEqual(TEXT("Reusable template preserves the same pool surface height"), Template->WaterHeight, Poolrooms->WaterHeight, Tolerance);

	// The settings below go onto a duplicate, so the loaded theme keeps its authored values for
	// other checks. With varied depths off, the DeepPoolDepth set in each pass is the depth under
	// test.
	UOstrelLevelTheme* Theme = DuplicateTheme(*Poolrooms);
	Theme->DeepPoolChance = 1.0f;
	Theme->SpecialRoomChance = 0.0f;
	Theme->bRaisedPoolroomsGalleries = false;
	Theme->bVaryDeepPoolDepths = false;

	for (const float Depth : {80.0f, 290.0f, 500.0f})
	{
		for (int32 Side = 0; Side < 4; ++Side)
		{
			Theme->DeepPoolDepth = Depth;
			// Each of the twelve depth and side pairs gets its own world, so no rooms or player
			// carry over from the pass before.
			FCheckWorld World(false);
			AOstrelLevelGenerator* Generator = SpawnGenerator(World, Theme);
			// Each side gets its own quadrant: side 0 uses cell (4, 4), side 1 (4, -4), side 2
			// (-4, 4) and side 3 (-4, -4), so negative grid coordinates are covered too.
			const int32 CX = Side < 2 ? 4 : -4;
			const int32 CY = Side % 2 == 0 ? 4 : -4;

			// A seed whose pool cell puts its staircase on this side.
			bool bSeedFound = false;
			// The loop ends on the first match, which leaves the generator seeded with exactly
			// that seed for the rooms built below.
			for (int32 Seed = FirstSeed; Seed < SeedLimit && !bSeedFound; ++Seed)
			{
				SeedGenerator(*Generator, Seed, 0, 0);
				bSeedFound = StaircaseSide(*Generator, CX, CY) == Side;
			}
			TestTrue(TEXT("Deterministic seed covers required staircase side"), bSeedFound);
			Generator->ApplyTheme();
			// This is CY - 1 (3 or -5), so the loops build the pool cell and its eight neighbours,
			// including the deck the swimmer climbs onto.
			const int32 FirstY = Side % 2 == 0 ? 3 : -5;
			for (int32 X = CX - 1; X <= CX + 1; ++X)
			{
				for (int32 Y = FirstY; Y <= FirstY + 2; ++Y)
				{
					Generator->GenerateRoom(X, Y);
				}
			}

			// The swimmer starts 110 cm above the basin bottom.
			const double RoomSize = Theme->RoomSize;
			const double DeckZ = Generator->GetLayerFloorZ(-1);
			FActorSpawnParameters Spawn;
			Spawn.SpawnCollisionHandlingOverride = ESpawnActorCollisionHandlingMethod::AlwaysSpawn;
			// The height is that of the capsule centre: 180 cm below the deck for a 290 pool, but
			// 30 cm above it for the 80 one. X and Y carry no generator offset, so the grid has to
			// start at the world origin.
			AOstrelPlayer* Player = World->SpawnActor<AOstrelPlayer>(PlayerClass,
				FVector((CX + 0.5) * RoomSize, (CY + 0.5) * RoomSize, DeckZ - Depth + 110.0), FRotator::ZeroRotator, Spawn);
			UOstrelCharacterMovement* Movement = Player ? Cast<UOstrelCharacterMovement>(Player->GetCharacterMovement()) : nullptr;
			if (!Movement)
			{
				TestNotNull(TEXT("Official movement component"), static_cast<const UObject*>(Movement));
				return false;
			}
			Player->LevelGenerator = Generator;
			Movement->InitializeComponent();
			// The player is spawned without a controller, and character movement skips its physics
			// in that case unless this flag is set.
			Movement->bRunPhysicsWithNoController = true;
			Player->bIsSwimming = true;
			Movement->SetMovementMode(MOVE_Swimming);
			// Read again from the final seed, so the steering follows the staircase that was
			// really built.
			const int32 ExitSide = StaircaseSide(*Generator, CX, CY);
			const FVector Direction = SideDirection(ExitSide);

			// Up the staircase: ascent held and the stick toward the exit side until the swimmer stands on the deck.
			bool bAscended = false;
			bool bLeftWater = false;
			for (int32 Frame = 0; Frame < MaxFrames && !bAscended; ++Frame)
			{
				const bool bWasSwimming = Player->bIsSwimming;
				Player->UpdateSwimmingState();
				if (bWasSwimming && !Player->bIsSwimming)
				{
					// This has to run before UpdateFromCompressedFlags asks for ascent again
					// further down, or a request left over from the water could not be told from a
					// new one.
					TestFalse(TEXT("Leaving swimming clears the previous ascent request before the next input move"), Player->bSwimUpHeld);
					bLeftWater = true;
				}
				// All three conditions are needed: a player who has left the water but stands on a
				// lower step is on the ground, yet more than 5 cm from deck height.
				if (!Player->bIsSwimming && Movement->IsMovingOnGround() && FMath::Abs(FeetZ(*Player) - DeckZ) < 5.0)
				{
					bAscended = true;
					break;
				}
				Movement->UpdateFromCompressedFlags(UOstrelCharacterMovement::FLAG_SwimUp);
				// Movement input is used up by each tick, so it is added again every frame.
				Player->AddMovementInput(Direction, 1.0f);
				Movement->TickComponent(FrameSeconds, LEVELTICK_All, nullptr);
			}
			const FVector End = Player->GetActorLocation();
			AddInfo(FString::Printf(TEXT("Pool traversal depth=%g exitSide=%d end=%s mode=%d swimming=%d"), Depth, ExitSide,
				*FString::Printf(TEXT("X=%3.3f Y=%3.3f Z=%3.3f"), End.X, End.Y, End.Z), static_cast<int32>(Movement->MovementMode.GetValue()),
				Player->bIsSwimming ? 1 : 0));
			TestTrue(TEXT("Actual movement ascends from the basin bottom and exits through staircase rail opening"), bAscended);
			TestTrue(TEXT("The transition out of swimming was observed directly"), bLeftWater);

			// Back down the same landing into the water (wading is enough in the shallowest pool).
			if (bAscended)
			{
				bool bDescended = false;
				for (int32 Frame = 0; Frame < MaxFrames && !bDescended; ++Frame)
				{
					Player->AddMovementInput(-Direction, 1.0f);
					Movement->TickComponent(FrameSeconds, LEVELTICK_All, nullptr);
					// Updated after the tick, so the test below sees the state at the new
					// position.
					Player->UpdateSwimmingState();
					// Wading counts only in the 80 cm pool, and only with the feet more than 30 cm
					// below the deck, so a wet upper step is not enough. The exact float
					// comparison works because Depth is a copy of the same literal.
					bDescended = Player->bIsSwimming || (Depth == 80.0f && Player->bIsWading && FeetZ(*Player) < DeckZ - 30.0);
				}
				TestTrue(TEXT("Actual movement descends through the same landing into wading or swimming at its physical depth"), bDescended);
			}
			World.Destroy();
		}
	}
	return true;
}
