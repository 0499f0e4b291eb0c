// The raised two-cell upper gallery of the pool level as a player meets it: the pool maze stays connected with both
// sides of every boundary agreeing; a gallery with an open shared passage, no deep pool and standing headroom; a
// player walking straight climbs, crosses at the gallery's height and comes down the far stairs; a standing player
// walks underneath (wading in flooded courts); grounding and checkpoint recovery know the deck; and a reconnect into
// a flooded court recovers the saved cell and facing while another level is active, without touching anyone else.

#include "Ostrel_Grove/Checks/OstrelCheckFrame.h"
#include "Ostrel_Grove/Checks/OstrelCheckWalker.h"

#include "Core/CommandLine.h"
#include "Core/Parse.h"
#include "Engine/GameFramework/ActorSpawnParameters.h"
#include "Engine/World/World.h"
#include "Ostrel_Grove/Generation/OstrelLevelGenerator.h"
#include "Ostrel_Grove/Generation/OstrelLevelTheme.h"
#include "Ostrel_Grove/Player/OstrelCharacterMovement.h"
#include "Ostrel_Grove/Player/OstrelPlayer.h"

#include <queue>

using namespace OstrelChecks;

namespace
{
constexpr int32 Seed = 123456;
constexpr int32 ConnectivitySeeds[] = {123456, 840841720, -906, 42};
constexpr int32 Sides[4][2] = {{0, 1}, {0, -1}, {1, 0}, {-1, 0}};
// Index of the side seen from the neighbour: side 0 (+Y) of a cell is side 1 (-Y) of the next one.
// It must be kept in step with Sides.
constexpr int32 Opposite[4] = {1, 0, 3, 2};
constexpr float GalleryHeight = 300.0f;
constexpr float GalleryRoomSize = 1400.0f;

const TCHAR* GalleryThemePath()
{
	return FParse::Param(FCommandLine::Get(), TEXT("PoolroomsCandidateAcceptance"))
			   ? TEXT("/Game/Development/PoolroomsCourtV22/DA_CeramicCourtsHumidDaylight.DA_CeramicCourtsHumidDaylight")
			   : TEXT("/Game/Ostrel/Themes/DA_Poolrooms.DA_Poolrooms");
}

// Writes the flags in the order of Sides. The reference to an array of four makes the compiler
// refuse an array of another size.
void ClosedSides(const AOstrelLevelGenerator& Generator, int32 X, int32 Y, bool (&Closed)[4])
{
	const FOstrelWallFlags Flags = Generator.GetWallFlags(X, Y);
	Closed[0] = Flags.bNorth;
	Closed[1] = Flags.bSouth;
	Closed[2] = Flags.bEast;
	Closed[3] = Flags.bWest;
}

// Gives a result from 0 to Divisor - 1 for a positive divisor, where the built-in remainder keeps
// the sign of Value. For -16 and 6: the remainder is -4, adding 6 gives 2, and the last step
// leaves 2.
int32 PositiveModulo(int32 Value, int32 Divisor)
{
	return ((Value % Divisor) + Divisor) % Divisor;
}

struct FVariant
{
	bool bConnected;
	bool bFlooded;
};
constexpr FVariant Variants[] = {{false, false}, {false, true}, {true, false}, {true, true}};

// Owns the world of one variant and holds the theme and generator used in it. GX and GY mean
// nothing until FindGallery has succeeded. The test is kept by reference, so an instance must not
// outlive the RunTest call that made it.
class FGalleryVariant
{
public:
	FGalleryVariant(FAutomationTestBase& InTest, const UOstrelLevelTheme& Source, UClass* InPlayerClass, const FVariant& InVariant)
		: Test(InTest), PlayerClass(InPlayerClass), Variant(InVariant), World(true)
	{
		Theme = DuplicateTheme(Source);
		Theme->bRaisedPoolroomsGalleries = true;
		// Raised galleries need rooms of at least 14 m; the shipped pool rooms are smaller, so the copy gets
		// gallery-sized rooms.
		Theme->RoomSize = FMath::Max(Theme->RoomSize, GalleryRoomSize);
		Theme->PoolroomsGalleryHeight = GalleryHeight;
		Theme->bConnectedMazeTopology = Variant.bConnected;
		Theme->bStaggeredMazeCorridors = Variant.bConnected;
		// Connected variants pin the ceiling at 560, the lowest height CheckGallery accepts over a
		// gallery. The others keep the height range of the source theme.
		if (Variant.bConnected)
		{
			Theme->WallSpawnChance = 0.7f;
			Theme->MinCeilingHeight = 560.0f;
			Theme->MaxCeilingHeight = 560.0f;
		}
		Theme->bFloodPoolroomsCourts = Variant.bFlooded;
		// The depth is the same in all variants and only the flag above differs. CheckGallery's
		// -40 offset for flooded floors depends on this value.
		Theme->ShallowWaterFloorDepth = 40.0f;
		Theme->DeepPoolChance = 0.0f;
		Theme->SpecialRoomLevel = TSoftObjectPtr<UWorld>();
		Generator = SpawnGenerator(World, Theme);
		if (Generator)
		{
			Generator->bWorldSeedReady = true;
			Generator->SeedWorld(Seed);
			Generator->ApplyTheme();
		}
	}

	// False when the variant could not go on (no generator, no gallery).
	bool Run();

private:
	void CheckConnectivity();
	bool FindGallery();
	void CheckGallery();
	void CheckFloodedReconnect(FCheckWalker& Walker);

	FAutomationTestBase& Test;
	UClass* PlayerClass;
	FVariant Variant;
	FCheckWorld World;
	UOstrelLevelTheme* Theme = nullptr;
	AOstrelLevelGenerator* Generator = nullptr;
	int32 GX = 0;
	int32 GY = 0;
};

// Returns false only when the generator or the gallery is missing; failed checks inside the steps
// are reported through Test and do not stop the run. The order matters: CheckConnectivity reseeds
// the generator, and CheckGallery needs the cell found by FindGallery.
bool FGalleryVariant::Run()
{
	if (!Generator)
	{
		return false;
	}
	if (Variant.bConnected)
	{
		CheckConnectivity();
	}
	if (!FindGallery())
	{
		return false;
	}
	CheckGallery();
	return true;
}

// Floods outward from cell (0, 0) through open sides, once per seed, and compares both cells' view
// of each boundary it meets. The walk may use cells up to 24 away but counts only those within 18,
// so a route may leave the counted square and return. That square is 37 by 37, which gives 1369
// cells.
void FGalleryVariant::CheckConnectivity()
{
	for (const int32 MazeSeed : ConnectivitySeeds)
	{
		Generator->SeedWorld(MazeSeed);
		TSet<FIntPoint> Visited;
		std::queue<FIntPoint> Queue;
		Visited.Add(FIntPoint(0, 0));
		Queue.push(FIntPoint(0, 0));
		bool bAgree = true;
		while (!Queue.empty())
		{
			const FIntPoint Cell = Queue.front();
			Queue.pop();
			bool Closed[4];
			ClosedSides(*Generator, Cell.X, Cell.Y, Closed);
			for (int32 Side = 0; Side < 4; ++Side)
			{
				const FIntPoint Next(Cell.X + Sides[Side][0], Cell.Y + Sides[Side][1]);
				bool NextClosed[4];
				ClosedSides(*Generator, Next.X, Next.Y, NextClosed);
				// Compared before the range test, so the boundaries at the outer edge of the
				// walked area are checked too.
				bAgree = bAgree && Closed[Side] == NextClosed[Opposite[Side]];
				if (!Closed[Side] && FMath::Abs(Next.X) <= 24 && FMath::Abs(Next.Y) <= 24 && !Visited.Contains(Next))
				{
					// Marked when queued, not when taken out, so a cell reachable from several
					// sides enters the queue once.
					Visited.Add(Next);
					Queue.push(Next);
				}
			}
		}
		Test.TestTrue(TEXT("Connected Poolrooms boundaries agree including gallery openings"), bAgree);
		int32 Inside = 0;
		for (const FIntPoint& Cell : Visited)
		{
			Inside += FMath::Abs(Cell.X) <= 18 && FMath::Abs(Cell.Y) <= 18 ? 1 : 0;
		}
		Test.TestEqual(TEXT("All 1369 Poolrooms cells connect across negative and positive coordinates"), Inside, 1369);
	}
	// Puts the main seed back; otherwise the gallery search and the rooms would use the maze of
	// the last seed in the list.
	Generator->SeedWorld(Seed);
}

// Scans by X, then Y, and stores the first hit in GX and GY. Both outcomes report the same named
// check, so a missing gallery shows up as a failure and not as silence.
bool FGalleryVariant::FindGallery()
{
	for (int32 X = -16; X <= 15; ++X)
	{
		for (int32 Y = -16; Y <= 15; ++Y)
		{
			// The modulo picks the western cell of the pair, so that GX + 1 is its partner. In
			// this range the candidate columns are -16, -10, -4, 2, 8 and 14.
			if (PositiveModulo(X, 6) == 2 && Generator->IsUpperGalleryCell(X, Y))
			{
				GX = X;
				GY = Y;
				Test.TestTrue(TEXT("A connected two-cell upper gallery exists"), true);
				return true;
			}
		}
	}
	Test.TestTrue(TEXT("A connected two-cell upper gallery exists"), false);
	return false;
}

// Uses one walker for every stage, placing it anew before the deck and underpass stages. Those
// placements build on the same corner, floor and half-height values, so a change to one offset
// affects several checks.
void FGalleryVariant::CheckGallery()
{
	// Both halves must exist before the walk, because the route starts in the first room and ends
	// in the second.
	Generator->GenerateRoom(GX, GY);
	Generator->GenerateRoom(GX + 1, GY);
	Test.TestFalse(TEXT("Gallery's shared upper passage is open from the first room"), Generator->GetWallFlags(GX, GY).bEast);
	Test.TestFalse(TEXT("Gallery's shared upper passage is open from the second room"), Generator->GetWallFlags(GX + 1, GY).bWest);
	Test.TestFalse(TEXT("Raised gallery excludes deep pools"), Generator->IsDeepPoolCell(GX, GY));
	Test.TestTrue(TEXT("Upper deck retains standing headroom"), Generator->GetCellCeilingHeight(GX, GY) >= 560.0f);

	// Up the stairs, across at the gallery's height, down the far stairs.
	const FVector Corner = Generator->GetCellWorldLocation(GX, GY);
	const double R = Theme->RoomSize;
	const double F = Generator->GetLayerFloorZ(-1);
	const double O = Variant.bFlooded ? -40.0 : 0.0;
	// Despite its name this is the unraised floor height at the corner. The raised surface lies
	// about 300 cm higher, and flooded floors lie O below it.
	const double Deck = Corner.Z + Generator->FloorZOffset;
	FCheckWalker Walker(*World.Get(), PlayerClass, *Generator, FVector(Corner.X + 40.0, Corner.Y + R / 2.0, Deck + 120.0));
	if (!Test.TestTrue(TEXT("Production player has the game's movement"), Walker.IsValid()))
	{
		return;
	}
	const double HalfHeight = Walker.GetHalfHeight();
	// The walker's half height is known only after it has been created, so the first position is a
	// rough one and this call sets the feet 2 cm above the real floor.
	Walker.PlaceAt(FVector(Corner.X + 40.0, Corner.Y + R / 2.0, Deck + O + HalfHeight + 2.0));
	double Highest = -UE_BIG_NUMBER;
	// Walks along +X from 40 cm inside the first room until 180 cm before the far end of the
	// second. With 1400 cm rooms the finish lies 2620 cm from the corner. The callback also
	// records the highest feet position, so the peak is sampled along the way.
	const bool bAcross = Walker.WalkUntil(FVector(1.0, 0.0, 0.0), 1800,
		[&]
		{
			Highest = FMath::Max(Highest, Walker.GetFeetZ() - F);
			return Walker.GetLocation().X > Corner.X + 2.0 * R - 180.0;
		});
	// Arriving is not enough. A route underneath would never peak near 300, and a player still on
	// the deck would end with feet well above F + 60.
	Test.TestTrue(TEXT("Ordinary movement climbs, crosses the room boundary, and descends the opposite stairs"),
		bAcross && FMath::Abs(Highest - GalleryHeight) < 5.0 && Walker.GetFeetZ() < F + 60.0);
	Test.AddInfo(FString::Printf(TEXT("Upper route finished at local X=%.1fcm feet Z=%.1fcm"), Walker.GetLocation().X - Corner.X, Walker.GetFeetZ() - F));

	// The deck as grounding and recovery see it.
	const FVector OnDeck(Corner.X + R + 200.0, Corner.Y + R / 2.0, Deck + HalfHeight + 302.0);
	Walker.PlaceAt(OnDeck);
	// The floor height passed in is the lower one. An answer based on that alone would be roughly
	// 300 cm too low; the expected feet height is 301, just above the deck.
	const FVector Grounded = Generator->ResolveGroundedPawnLocation(Walker.GetPlayer(), OnDeck, static_cast<float>(F));
	Test.TestEqual(TEXT("Grounding recognizes actual upper-gallery collision"), Grounded.Z, F + 301.0 + HalfHeight, 0.5);
	FVector Recovered;
	// Recovery has to return the saved spot within 1 cm, so moving the player down to the court
	// below would fail.
	const bool bRecovered = Generator->FindCheckpointRecoveryLocation(Theme, Walker.GetPlayer(), OnDeck, Recovered, 0);
	Test.TestTrue(TEXT("A saved upper-gallery position remains usable"), bRecovered && Recovered.Equals(OnDeck, 1.0));

	// Underneath, standing (wading when the courts are flooded).
	const double UnderX = Corner.X + R + 200.0;
	// Starts 400 cm before the middle of the second cell and ends 400 cm beyond it, at floor
	// level. The feet check afterwards proves the player stayed on the lower floor.
	Walker.PlaceAt(FVector(UnderX, Corner.Y + R / 2.0 - 400.0, Deck + O + HalfHeight + 2.0));
	const double FarY = Corner.Y + R / 2.0 + 400.0;
	const bool bUnder = Walker.WalkUntil(FVector(0.0, 1.0, 0.0), 600, [&] { return Walker.GetLocation().Y > FarY; });
	Test.TestTrue(TEXT("A standing player can walk beneath the raised gallery"), bUnder && FMath::Abs(Walker.GetFeetZ() - (F + O)) < 5.0);
	// Compared with the variant's flag and not with true, so dry underpasses also prove that
	// wading stays off.
	Test.TestEqual(TEXT("Flooded gallery underpasses enter the actual wading movement state"), Walker.GetPlayer()->bIsWading, Variant.bFlooded);
	Test.AddInfo(FString::Printf(TEXT("Gallery %d,%d flooded=%d: across=%d maximum height=%.1fcm underpass=%d"), GX, GY, Variant.bFlooded ? 1 : 0,
		bAcross ? 1 : 0, Highest, bUnder ? 1 : 0));
	// Kept last because it switches the generator to another theme and layer, which the checks
	// above do not expect.
	if (Variant.bFlooded)
	{
		CheckFloodedReconnect(Walker);
	}
}

// Saves a position in a flooded court, makes a different level active with a second player on it,
// then tries one recovery that must fail and one that must succeed. The failing one comes first,
// so its checks can compare against an untouched state.
void FGalleryVariant::CheckFloodedReconnect(FCheckWalker& Walker)
{
	Generator->SetActiveLayerIndex(Generator->GetOrCreateLayerForTheme(Theme)->LayerIndex);
	bool bFound = false;
	int32 CX = 0;
	int32 CY = 0;
	for (int32 X = -16; X <= 15 && !bFound; ++X)
	{
		for (int32 Y = -16; Y <= 15 && !bFound; ++Y)
		{
			// Galleries and dry courts are left out, and the offset must be below -39, which is
			// the full 40 cm depth with a little room for rounding.
			if (!Generator->IsUpperGalleryCell(X, Y) && !Generator->IsDryCourtCell(X, Y) && Generator->GetFloodedFloorOffset(X, Y) < -39.0f)
			{
				bFound = true;
				CX = X;
				CY = Y;
			}
		}
	}
	if (!Test.TestTrue(TEXT("Regression has an entirely flooded court"), bFound))
	{
		return;
	}
	const double R = Theme->RoomSize;
	const double F = Generator->GetLayerFloorZ(-1);
	const FVector CourtCorner = Generator->GetCellWorldLocation(CX, CY);
	// The saved height is 100 cm below the unflooded floor, so 60 cm below the flooded one.
	// Recovery cannot simply reuse it and has to find the floor itself.
	const FVector Saved(CourtCorner.X + R / 2.0, CourtCorner.Y + R / 2.0, CourtCorner.Z + Generator->FloorZOffset - 100.0);

	// Another level is the active one, with a survivor of its own.
	UOstrelLevelTheme* Maze = NewTransientTheme(TEXT("GalleryReconnectMaze"));
	Maze->LevelArchetype = EOstrelLevelArchetype::Maze;
	// Places the second level 20000 cm higher, far from the rooms being recovered into.
	Maze->LevelZOffset = Theme->LevelZOffset + 20000.0f;
	const int32 MazeLayer = Generator->GetOrCreateLayerForTheme(Maze)->LayerIndex;
	Generator->CurrentTheme = Maze;
	Generator->SetActiveLayerIndex(MazeLayer);
	// Theme, layer, height offset and assets are switched together so that the generator describes
	// one level consistently. The first three are what a rejected recovery must put back.
	Generator->CurrentLevelZOffset = Maze->LevelZOffset;
	Generator->ResolveThemeAssets();
	FActorSpawnParameters Spawn;
	// Forces the spawn even when something occupies the origin; the player is moved to its real
	// place right after.
	Spawn.SpawnCollisionHandlingOverride = ESpawnActorCollisionHandlingMethod::AlwaysSpawn;
	AOstrelPlayer* Other = World->SpawnActor<AOstrelPlayer>(AOstrelPlayer::StaticClass(), FVector::ZeroVector, FRotator::ZeroRotator, Spawn);
	if (!Test.TestNotNull(TEXT("Other survivor"), Other))
	{
		return;
	}
	const FVector OtherLocation(1234.0, 5678.0, Maze->LevelZOffset + 120.0);
	Other->SetActorLocation(OtherLocation, false, nullptr, ETeleportType::TeleportPhysics);
	Generator->UpdatePlayerThemeState(Other, Maze, OtherLocation);
	AOstrelPlayer* Player = Walker.GetPlayer();
	// Positions and context depth are recorded before any travel. The later checks compare with
	// these values, so they must stay ahead of the first TravelPlayerToTheme call.
	const FVector Before = Player->GetActorLocation();
	const FVector OtherBefore = Other->GetActorLocation();
	const int32 Depth = Generator->GetLayerContextDepth();

	// A target with no supported floor leaves everything as it was.
	Test.TestFalse(TEXT("Checkpoint recovery rejects an unsupported vertical level"),
		Generator->TravelPlayerToTheme(Theme, Player, Saved + FVector(0.0, 0.0, 50000.0), 47.0f, 0));
	Test.TestTrue(TEXT("Rejected recovery restores the previous theme"), Generator->CurrentTheme == Maze);
	Test.TestEqual(TEXT("Rejected recovery restores the previous layer"), Generator->GetActiveLayerIndex(), MazeLayer);
	Test.TestEqual(TEXT("Rejected recovery restores generation height"), Generator->CurrentLevelZOffset, Maze->LevelZOffset, Tolerance);
	Test.TestEqual(TEXT("Rejected recovery leaves the pawn in place"), Player->GetActorLocation(), Before, Tolerance);
	Test.TestEqual(TEXT("Rejected recovery balances temporary contexts"), Generator->GetLayerContextDepth(), Depth);

	// Starts at 255 so that the comparison with 0 passes only if the call really wrote the stance.
	uint8 Stance = 255;
	Test.TestTrue(TEXT("Gallery reconnect starts from a trusted applied standing capsule"),
		Walker.GetMovement()->GetStanceFromCapsule(Stance) && Stance == 0);

	// The real recovery lands on the court floor of the saved cell, facing as saved.
	Test.TestTrue(TEXT("Reconnect recovers flooded checkpoint with another level active"), Generator->TravelPlayerToTheme(Theme, Player, Saved, 47.0f, 0));
	const FVector After = Player->GetActorLocation();
	Test.TestTrue(TEXT("Recovered flooded checkpoint has supported clear capsule"), Generator->IsCheckpointValidForPawn(Player, After));
	// The flooded floor lies 40 cm below F, and the player is expected to rest 2 cm above it,
	// hence 38.
	Test.TestTrue(TEXT("Recovered feet match the actual flooded court floor"), FMath::Abs(Walker.GetFeetZ() - (F - 38.0)) < 1.0);
	// Cells are counted from the generator's own position. Rounding down keeps negative cells
	// right: with 1400 cm rooms, -700 gives -0.5 and therefore cell -1, where truncation would
	// give 0.
	const FVector Local = After - Generator->GetActorLocation();
	Test.TestEqual(TEXT("Flooded recovery retains the saved X cell"), FMath::FloorToInt(Local.X / R), CX);
	Test.TestEqual(TEXT("Flooded recovery retains the saved Y cell"), FMath::FloorToInt(Local.Y / R), CY);
	// 47 degrees lies on no axis, so a player left at a default or door-aligned facing would not
	// pass.
	Test.TestEqual(TEXT("Flooded recovery retains facing"), static_cast<float>(Player->GetActorRotation().Yaw), 47.0f, Tolerance);

	FPlayerThemeState OtherState;
	Test.TestTrue(TEXT("Other survivor retains their own level"), Generator->GetPlayerThemeStateByRef(Other, OtherState) &&
																	 OtherState.CurrentTheme.Get() == Maze && OtherState.LayerIndex == MazeLayer);
	Test.TestEqual(TEXT("Reconnect never teleports another survivor"), Other->GetActorLocation(), OtherBefore, Tolerance);
	Test.TestEqual(TEXT("Recovery balances temporary generation contexts"), Generator->GetLayerContextDepth(), Depth);
}
} // namespace

IMPLEMENT_SIMPLE_AUTOMATION_TEST(FOstrelPoolGalleryTest, "Ostrel.Foundation.PoolroomsUpperGallery", OstrelChecks::EditorCheckFlags)

bool FOstrelPoolGalleryTest::RunTest(const FString& Parameters)
{
	const TCHAR* Path = GalleryThemePath();
	const UOstrelLevelTheme* Source = LoadTheme(Path);
	// Logged before the null checks, so the log tells which theme was asked for, or None when
	// loading failed.
	AddInfo(FString::Printf(TEXT("Gallery and checkpoint acceptance theme: %s"), Source ? Path : TEXT("None")));
	UClass* PlayerClass = LoadClass<AOstrelPlayer>(nullptr, TEXT("/Game/Blueprints/BP_OstrelPlayer.BP_OstrelPlayer_C"));
	if (!TestNotNull(TEXT("Production Poolrooms theme"), Source) || !TestNotNull(TEXT("Production player"), PlayerClass))
	{
		return false;
	}
	for (const FVariant& Variant : Variants)
	{
		// Built inside the loop body, so each variant's world is gone before the next one is
		// created. The first variant that cannot go on ends the whole test.
		FGalleryVariant Run(*this, *Source, PlayerClass, Variant);
		if (!Run.Run())
		{
			return false;
		}
	}
	return true;
}
