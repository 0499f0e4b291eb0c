// Layers and players' level states: registration, travel between themes, unregistration and layer heights.

#include "Ostrel_Grove/Generation/LevelGeneratorTestFixture.h"

#include "Core/Logging.h"

namespace
{
// Checks that layers, registered pawns and player theme states stay in step. SetUp prepares the
// generator with seed 12345 but registers nobody, so a test gets its layers by registering pawns,
// by moving them with UpdatePlayerThemeState or by calling GetOrCreateLayerForTheme. The start
// cell (-2, 16) in the assertions follows from that seed.
class LevelGeneratorPlayersTest : public FLevelGeneratorTest
{
protected:
	void SetUp() override
	{
		FLevelGeneratorTest::SetUp();
		Prepare(*Generator, 12345);
	}

	// The offset must be set before the theme reaches the generator, because a new layer takes
	// both its height and its seed from it.
	UOstrelLevelTheme* MakeThemeAt(EOstrelLevelId LevelId, float ZOffset) const
	{
		UOstrelLevelTheme* NewTheme = MakeTheme(LevelId);
		NewTheme->LevelZOffset = ZOffset;
		return NewTheme;
	}

	// Looks the layer up afresh on every call, since LevelLayers may move its entries when a new
	// theme adds one.
	const FLevelLayerInfo* Layer(const UOstrelLevelTheme* LayerTheme) const { return Generator->FindLayerInfo(LayerTheme); }
};

TEST_F(LevelGeneratorPlayersTest, RegistrationGivesTheFirstLayerTheStartCell)
{
	// Cells are found by rounding down: -1.5 rooms is column -2 and 16.5 rooms is row 16, the
	// middle of the start cell. Rounding towards zero would give column -1.
	APawn* Pawn = SpawnPawnAt(FVector(-1.5 * Generator->RoomSize, 16.5 * Generator->RoomSize, 100.0));
	ASSERT_NE(Pawn, nullptr);
	Generator->RegisterPlayerPawn(Pawn);
	// Registering the same pawn again must be harmless: one list entry, one state and a player
	// count of 1 are expected below.
	Generator->RegisterPlayerPawn(Pawn);

	ASSERT_EQ(Generator->AllPlayerPawns.Num(), 1);
	ASSERT_EQ(Generator->PlayerThemeStates.Num(), 1);
	EXPECT_EQ(Generator->CachedPlayerPawn.Get(), Pawn);
	ASSERT_EQ(Generator->LevelLayers.Num(), 1);
	const FLevelLayerInfo& First = Generator->LevelLayers[0];
	EXPECT_EQ(First.LayerIndex, 0);
	EXPECT_EQ(First.ActivePlayerCount, 1);
	// The first player fixes the layer's start to the cell the world seed chose.
	EXPECT_TRUE(First.bInitialized);
	EXPECT_EQ(First.StartingGridX, -2);
	EXPECT_EQ(First.StartingGridY, 16);
	EXPECT_EQ(First.LayerSeed, 12345);

	const FPlayerThemeState& State = Generator->PlayerThemeStates[0];
	EXPECT_EQ(State.CurrentTheme.Get(), Theme);
	EXPECT_EQ(State.LayerIndex, 0);
	EXPECT_EQ(State.GridX, -2);
	EXPECT_EQ(State.GridY, 16);
	// Registration alone records no arrival, so the arrival's layer stays at -1.
	EXPECT_EQ(State.Arrival.Identity.Layer, -1);
	FPlayerThemeState Copy;
	EXPECT_TRUE(Generator->GetPlayerThemeStateByRef(Pawn, Copy));
	EXPECT_EQ(Copy.PlayerId, State.PlayerId);
	EXPECT_FALSE(Generator->GetPlayerThemeStateByRef(nullptr, Copy));
}

TEST_F(LevelGeneratorPlayersTest, ANewLayerDrawsItsStartFromItsSeed)
{
	UOstrelLevelTheme* Pools = MakeThemeAt(EOstrelLevelId::Poolrooms, -4000.4f);
	UOstrelLevelTheme* Hallway = MakeThemeAt(EOstrelLevelId::LevelBang, 6000.0f);
	const FLevelLayerInfo* PoolLayer = Generator->GetOrCreateLayerForTheme(Pools);
	ASSERT_NE(PoolLayer, nullptr);
	// The seed takes the whole part of the offset, 12345 - 4000 = 8345, while ZOffset keeps the
	// fraction.
	EXPECT_EQ(PoolLayer->LayerSeed, 12345 - 4000);
	EXPECT_FLOAT_EQ(PoolLayer->ZOffset, -4000.4f);
	// Creating a layer without a player leaves it uninitialised, though its start cell is already
	// drawn.
	EXPECT_FALSE(PoolLayer->bInitialized);
	// RandRange(-500, 500) twice from the layer seed.
	const FRandomStream Stream(PoolLayer->LayerSeed);
	// A fraction in [0, 1) times 1001 truncates to 0..1000, so both ends of -500..500 can occur;
	// 0.5 gives 500 and thus cell 0. The stream advances with each draw, so X must be drawn before
	// Y.
	const int32 ExpectedX = -500 + static_cast<int32>(Stream.GetFraction() * 1001.0f);
	const int32 ExpectedY = -500 + static_cast<int32>(Stream.GetFraction() * 1001.0f);
	EXPECT_EQ(PoolLayer->StartingGridX, ExpectedX);
	EXPECT_EQ(PoolLayer->StartingGridY, ExpectedY);
	EXPECT_GE(ExpectedX, -500);
	EXPECT_LE(ExpectedX, 500);
	// A hallway starts at its origin cell.
	const FLevelLayerInfo* HallwayLayer = Generator->GetOrCreateLayerForTheme(Hallway);
	ASSERT_NE(HallwayLayer, nullptr);
	EXPECT_EQ(HallwayLayer->StartingGridX, 0);
	EXPECT_EQ(HallwayLayer->StartingGridY, 0);
	// Asking again for a known theme returns its existing entry. Both sides are looked up anew
	// because adding the hallway may have moved the entry PoolLayer pointed to.
	EXPECT_EQ(Generator->GetOrCreateLayerForTheme(Pools), Generator->FindLayerInfo(Pools));
	EXPECT_EQ(Generator->GetOrCreateLayerForTheme(nullptr), nullptr);
	// The null theme added nothing, and the start theme has no layer here because no player
	// registered.
	EXPECT_EQ(Generator->LevelLayers.Num(), 2);
}

TEST_F(LevelGeneratorPlayersTest, TravellersShareLayersAndIndicesAreNeverReused)
{
	UOstrelLevelTheme* Pools = MakeThemeAt(EOstrelLevelId::Poolrooms, -4000.0f);
	UOstrelLevelTheme* Fun = MakeThemeAt(EOstrelLevelId::LevelFun, 8000.0f);
	APawn* First = SpawnPawnAt(FVector(0.0, 0.0, 100.0));
	APawn* Second = SpawnPawnAt(FVector(0.0, 0.0, 100.0));
	ASSERT_TRUE(First && Second);
	Generator->RegisterPlayerPawn(First);
	Generator->RegisterPlayerPawn(Second);
	ASSERT_EQ(Layer(Theme)->ActivePlayerCount, 2);

	// The cell comes from the location passed in, measured in the destination's rooms: 3.5 rooms
	// is column 3 and -0.25 rooms rounds down to row -1.
	Generator->UpdatePlayerThemeState(First, Pools, FVector(3.5 * Pools->RoomSize, -0.25 * Pools->RoomSize, -3900.0));
	Generator->UpdatePlayerThemeState(Second, Pools, FVector::ZeroVector);
	// Each move takes the player out of the old layer's count and into the new one's, so 2 and 0
	// become 0 and 2.
	EXPECT_EQ(Layer(Theme)->ActivePlayerCount, 0);
	ASSERT_NE(Layer(Pools), nullptr);
	EXPECT_EQ(Layer(Pools)->LayerIndex, 1);
	EXPECT_EQ(Layer(Pools)->ActivePlayerCount, 2);
	const FPlayerThemeState* State = Generator->FindPlayerThemeState(First);
	ASSERT_NE(State, nullptr);
	EXPECT_EQ(State->LayerIndex, 1);
	EXPECT_FLOAT_EQ(State->LevelZOffset, -4000.0f);
	EXPECT_EQ(State->GridX, 3);
	EXPECT_EQ(State->GridY, -1);

	// The emptied first layer stays; a third theme takes the next index.
	Generator->UpdatePlayerThemeState(First, Fun, FVector::ZeroVector);
	EXPECT_EQ(Layer(Fun)->LayerIndex, 2);
	EXPECT_EQ(Layer(Pools)->ActivePlayerCount, 1);
	ASSERT_EQ(Generator->LevelLayers.Num(), 3);
	// Writing the same theme again moves nobody between layers.
	Generator->UpdatePlayerThemeState(First, Fun, FVector::ZeroVector);
	EXPECT_EQ(Layer(Fun)->ActivePlayerCount, 1);
}

TEST_F(LevelGeneratorPlayersTest, UnregisteringHandsTheCacheOnAndForgetsThePawn)
{
	APawn* First = SpawnPawnAt(FVector::ZeroVector);
	APawn* Second = SpawnPawnAt(FVector::ZeroVector);
	APawn* Gone = SpawnPawnAt(FVector::ZeroVector);
	ASSERT_TRUE(First && Second && Gone);
	Generator->RegisterPlayerPawn(First);
	Generator->RegisterPlayerPawn(Gone);
	Generator->RegisterPlayerPawn(Second);
	// Marked by hand, so that unregistering has a travel mark to clear.
	Generator->TravelledPawns.Add(First);
	// Destroyed without being unregistered: the layer still counts three players, and the list
	// holds a dead entry between First and Second.
	Gone->Destroy();
	ASSERT_EQ(Layer(Theme)->ActivePlayerCount, 3);

	Generator->UnregisterPlayerPawn(First);
	// The cache skips the dead entry and passes to the next living pawn.
	EXPECT_EQ(Generator->CachedPlayerPawn.Get(), Second);
	EXPECT_EQ(Generator->FindPlayerThemeState(First), nullptr);
	EXPECT_FALSE(Generator->TravelledPawns.Contains(First));
	// The destroyed pawn's registration is pruned, but its state is nobody's to remove.
	ASSERT_EQ(Generator->AllPlayerPawns.Num(), 1);
	EXPECT_EQ(Generator->AllPlayerPawns[0].Get(), Second);
	// What remains is Second's state and the one left by the destroyed pawn, which is why the
	// layer's count is 2 and not 1.
	EXPECT_EQ(Generator->PlayerThemeStates.Num(), 2);
	EXPECT_EQ(Layer(Theme)->ActivePlayerCount, 2);

	// A pawn that was never registered changes no count.
	APawn* Stranger = SpawnPawnAt(FVector::ZeroVector);
	Generator->UnregisterPlayerPawn(Stranger);
	EXPECT_EQ(Layer(Theme)->ActivePlayerCount, 2);
	Generator->UnregisterPlayerPawn(Second);
	EXPECT_EQ(Generator->CachedPlayerPawn.Get(), nullptr);
	// The last count belongs to the destroyed pawn's state, which outlives even the final
	// registration.
	EXPECT_EQ(Layer(Theme)->ActivePlayerCount, 1);
	EXPECT_TRUE(Generator->AllPlayerPawns.IsEmpty());
}

TEST_F(LevelGeneratorPlayersTest, ClientsRegisterPawnsWithoutWritingStates)
{
	// The role must change before the pawn registers, because it decides whether states and layers
	// are written. A client keeps its own pawn list but leaves both of those to the server.
	Generator->SetRole(ROLE_SimulatedProxy);
	APawn* Pawn = SpawnPawnAt(FVector::ZeroVector);
	Generator->RegisterPlayerPawn(Pawn);
	EXPECT_EQ(Generator->AllPlayerPawns.Num(), 1);
	EXPECT_TRUE(Generator->PlayerThemeStates.IsEmpty());
	EXPECT_TRUE(Generator->LevelLayers.IsEmpty());
	Generator->UnregisterPlayerPawn(Pawn);
	EXPECT_TRUE(Generator->AllPlayerPawns.IsEmpty());
}

TEST_F(LevelGeneratorPlayersTest, LayerFloorFollowsTheLayerTheme)
{
	Generator->SetActorLocation(FVector(0.0, 0.0, 250.0));
	// Before any layer exists the active layer is the current theme.
	Theme->LevelZOffset = 1000.0f;
	// Theme offset 1000 plus the actor's height 250, less 1, gives 1249.
	EXPECT_FLOAT_EQ(Generator->GetLayerFloorZ(0), 1000.0f + 250.0f - 1.0f);
	EXPECT_EQ(Generator->GetLayerTheme(0), Theme);
	EXPECT_EQ(Generator->GetLayerTheme(3), nullptr);

	UOstrelLevelTheme* Pools = MakeThemeAt(EOstrelLevelId::Poolrooms, -4000.0f);
	Generator->GetOrCreateLayerForTheme(Theme);
	// The start theme's layer was made first and holds index 0, so the pools get index 1. The
	// index is read at once and no pointer to the layer is kept.
	const int32 PoolIndex = Generator->GetOrCreateLayerForTheme(Pools)->LayerIndex;
	EXPECT_FLOAT_EQ(Generator->GetLayerFloorZ(PoolIndex), -4000.0f + 250.0f - 1.0f);
	// A layer without a theme stands at the active level's height.
	Generator->CurrentLevelZOffset = 60.0f;
	EXPECT_EQ(Generator->GetLayerTheme(-1), nullptr);
	// The result is 309, from CurrentLevelZOffset. The theme's own LevelZOffset, still 1000, would
	// have given 1249.
	EXPECT_FLOAT_EQ(Generator->GetLayerFloorZ(-1), 60.0f + 250.0f - 1.0f);
}

TEST_F(LevelGeneratorPlayersTest, ArrivalInstanceIsMadeOnceAtServerStart)
{
	StartPlay();
	ASSERT_TRUE(Generator->bWorldSeedReady);
	const FGuid Instance = Generator->ArrivalInstanceId;
	EXPECT_TRUE(Instance.IsValid());
	// A second call must keep the existing id, since clients receive it as the name of this
	// server's arrival instance.
	Generator->EnsureArrivalInstanceId();
	EXPECT_EQ(Generator->ArrivalInstanceId, Instance);
}

TEST_F(LevelGeneratorPlayersTest, ActiveLayerSwitchesAndRestoresItsContext)
{
	UOstrelLevelTheme* Pools = MakeThemeAt(EOstrelLevelId::Poolrooms, -4000.0f);
	// A room size of its own makes the switch visible, and it has to be set before SetActiveLayer
	// copies it into the generator.
	Pools->RoomSize = 1600.0f;
	Generator->GetOrCreateLayerForTheme(Theme);
	// Copied by value, so the expected numbers stay fixed whatever later happens to the entry in
	// LevelLayers.
	const FLevelLayerInfo PoolLayer = *Generator->GetOrCreateLayerForTheme(Pools);
	const float StartRoomSize = Generator->RoomSize;

	Generator->SetActiveLayer(PoolLayer.LayerIndex);
	EXPECT_EQ(Generator->GetCurrentTheme(), Pools);
	EXPECT_EQ(Generator->GetActiveLayerIndex(), PoolLayer.LayerIndex);
	EXPECT_FLOAT_EQ(Generator->RoomSize, 1600.0f);
	EXPECT_FLOAT_EQ(Generator->CurrentLevelZOffset, -4000.0f);
	EXPECT_EQ(Generator->GetActiveStartGridX(), PoolLayer.StartingGridX);
	EXPECT_EQ(Generator->GetActiveStartGridY(), PoolLayer.StartingGridY);
	// Rooms built meanwhile belong to that layer.
	Generator->GenerateRoom(PoolLayer.StartingGridX + 5, PoolLayer.StartingGridY);
	EXPECT_TRUE(Generator->LoadedRooms.Contains(
		AOstrelLevelGenerator::MakeRoomKey(PoolLayer.StartingGridX + 5, PoolLayer.StartingGridY, PoolLayer.LayerIndex)));

	// A layer nobody created changes only the index, nested inside the first switch.
	Generator->SetActiveLayer(9);
	EXPECT_EQ(Generator->GetActiveLayerIndex(), 9);
	EXPECT_EQ(Generator->GetCurrentTheme(), Pools);
	// Restores undo switches in reverse order: this one drops index 9 and returns to the pools,
	// and the next returns to the start theme.
	Generator->RestoreActiveLayer();
	EXPECT_EQ(Generator->GetActiveLayerIndex(), PoolLayer.LayerIndex);

	Generator->RestoreActiveLayer();
	EXPECT_EQ(Generator->GetCurrentTheme(), Theme);
	EXPECT_EQ(Generator->GetActiveLayerIndex(), 0);
	EXPECT_FLOAT_EQ(Generator->RoomSize, StartRoomSize);
	EXPECT_FLOAT_EQ(Generator->CurrentLevelZOffset, 0.0f);
	EXPECT_EQ(Generator->GetActiveStartGridX(), -2);
	EXPECT_EQ(Generator->GetActiveStartGridY(), 16);

	// One restore too many is reported and changes nothing.
	const FLogCapture Log;
	Generator->RestoreActiveLayer();
	EXPECT_TRUE(Log.Contains(TEXT("RestoreActiveLayer: Stack is empty! Mismatched Set/Restore calls."), ELogVerbosity::Error));
	EXPECT_EQ(Generator->GetCurrentTheme(), Theme);
	EXPECT_EQ(Generator->GetActiveStartGridX(), -2);
}

// A 50-row hallway of 800 cm rooms starting at the seed's start cell (-2, 16).
class LevelGeneratorHallwayTest : public LevelGeneratorPlayersTest
{
protected:
	void SetUp() override
	{
		LevelGeneratorPlayersTest::SetUp();
		Theme->LevelId = EOstrelLevelId::LevelBang;
		Theme->RoomSize = 800.0f;
		Theme->HallwayLengthMeters = 400.0f;
		Theme->EmergencyExitSpacing = 50.0f;
		Theme->EmergencyExitUnlockedChance = 1.0f;
		Theme->ShortcutDoorChance = 1.0f;
		Theme->ShortcutDoorDestination = MakeTheme(EOstrelLevelId::Level0);
		// Prepared a second time because the base SetUp ran with the theme as it was before these
		// hallway values.
		Prepare(*Generator, 12345);
		// Moves the hallway by 1000 along Y, so a position that ignored the actor's location would
		// show up.
		Generator->SetActorLocation(FVector(0.0, 1000.0, 0.0));
	}
};

TEST_F(LevelGeneratorHallwayTest, HallwayPlanRunsFromTheStartCell)
{
	Generator->RebuildLayerBookkeeping();
	const FLevelLayerInfo* Layer = Generator->FindLayerInfo(Theme);
	ASSERT_NE(Layer, nullptr);
	EXPECT_EQ(Generator->GetActiveLayerIndex(), Layer->LayerIndex);
	EXPECT_TRUE(Layer->bInitialized);
	// A hallway layer made by GetOrCreateLayerForTheme starts at (0, 0); the one rebuilt for the
	// active theme keeps the generator's start cell instead.
	EXPECT_EQ(Layer->StartingGridX, -2);
	EXPECT_EQ(Layer->StartingGridY, 16);
	EXPECT_DOUBLE_EQ(Generator->GetHallwayStartY(), 16 * 800.0 + 1000.0);
	// 400 m of 8 m rooms is 50 rows, so the hallway runs from 13800 to 53800. The safe zone's 5
	// rows end at 17800.
	EXPECT_DOUBLE_EQ(Generator->GetHallwayEndY(), 50 * 800.0 + 16 * 800.0 + 1000.0);
	EXPECT_FLOAT_EQ(Generator->GetSafeZoneEndY(), 5 * 800.0f + 16 * 800.0f + 1000.0f);
	EXPECT_FALSE(Generator->IsSafeZoneDisabled());
	EXPECT_TRUE(Generator->HasShortcutDoors());
	// The shortcut lies halfway along: row 25 of 50, counted from start row 16, which is grid row
	// 41.
	EXPECT_EQ(Generator->GetShortcutGridY(), 16 + 25);
	// Every 6 rows (50 m of 8 m rooms, rounded), short of both ends, none within two rows of the shortcut.
	TArray<int32> Rows;
	for (const auto& Pair : Generator->GetEmergencyExits())
	{
		// Exits are keyed by grid row, so the start row is taken off to get the row within the
		// hallway.
		Rows.Add(Pair.Key - 16);
		EXPECT_TRUE(Pair.Value);
	}
	// Multiples of 6 below 50 also include 24 and 48: 24 is one row from the shortcut at 25, and
	// 48 is too close to the end.
	EXPECT_EQ(Rows, TArray<int32>({6, 12, 18, 30, 36, 42}));
}

TEST_F(LevelGeneratorHallwayTest, AbandonedHallwayHasNoDoorsAndAClosedSafeZoneCanBeOff)
{
	// Being abandoned outweighs the certain shortcut and the unlocked exits that SetUp asked for.
	Theme->bAbandonedHallway = true;
	Theme->HallwaySafeZoneTiles = 0;
	// Set beforehand to show that rebuilding the bookkeeping clears a horde already under way.
	Generator->bHordeStarted = true;
	Generator->RebuildLayerBookkeeping();
	EXPECT_FALSE(Generator->HasShortcutDoors());
	EXPECT_TRUE(Generator->GetEmergencyExits().IsEmpty());
	EXPECT_TRUE(Generator->IsSafeZoneDisabled());
	EXPECT_FALSE(Generator->bHordeStarted);
}

TEST_F(LevelGeneratorHallwayTest, ExitsStayLockedWithoutTheirChance)
{
	Theme->EmergencyExitUnlockedChance = 0.0f;
	Theme->ShortcutDoorDestination = nullptr;
	Generator->RebuildLayerBookkeeping();
	EXPECT_FALSE(Generator->HasShortcutDoors());
	// Without a shortcut the row by the middle takes an exit too.
	ASSERT_EQ(Generator->GetEmergencyExits().Num(), 7);
	for (const auto& Pair : Generator->GetEmergencyExits())
	{
		EXPECT_FALSE(Pair.Value) << Pair.Key;
	}
}
} // namespace
