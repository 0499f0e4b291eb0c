// A dedicated server and a client in one process: the client's generator builds the same grid from what replicates.

#include "Ostrel_Grove/Framework/OstrelGameModeJoinFixture.h"
#include "Ostrel_Grove/Generation/LevelGeneratorNetFixture.h"
#include "Ostrel_Grove/Generation/LevelGeneratorTestFixture.h"

namespace
{
using LevelGeneratorReplicationTest = FLevelGeneratorNetTest;

TEST_F(LevelGeneratorReplicationTest, ClientBuildsTheServersGridFromTheReplicatedWorld)
{
	UOstrelLevelTheme* Theme = MakeTheme();
	AOstrelLevelGenerator* Server = SpawnServerGenerator(Theme);
	ASSERT_NE(Server, nullptr);
	ASSERT_TRUE(Server->IsGeneratorInitialized());
	ASSERT_EQ(Server->WorldSeed, AnchorSeed);
	// The server world names its arrival instance at start-up.
	ASSERT_TRUE(Server->ArrivalInstanceId.IsValid());

	// A second level another player reached; the start theme's layer came with the joined player's registration.
	UOstrelLevelTheme* Pools = MakeTheme();
	Pools->LevelId = EOstrelLevelId::Poolrooms;
	Pools->LevelZOffset = -4000.0f;
	// Its blackout lasts past the test: a layer whose theme has no blackouts would leave it on the server's first tick.
	Pools->bBlackoutsEnabled = true;
	Pools->BlackoutMinInterval = 600.0f;
	Pools->BlackoutMaxInterval = 600.0f;
	FLevelLayerInfo Layer;
	Layer.Theme = Pools;
	Layer.ZOffset = -4000.0f;
	Layer.LayerSeed = 9917;
	Layer.StartingGridX = -7;
	Layer.StartingGridY = 12;
	Layer.bInitialized = true;
	Layer.ActivePlayerCount = 1;
	Layer.LayerIndex = 1;
	Layer.bInBlackout = true;
	Server->LevelLayers.Add(Layer);

	FPlayerThemeState State;
	State.PlayerId = 31;
	State.CurrentTheme = Pools;
	State.LevelZOffset = -4000.0f;
	State.LayerIndex = 1;
	State.GridX = -6;
	State.GridY = 13;
	State.LevelEntryTime = 42.5f;
	State.Arrival.Identity.Seed = AnchorSeed;
	State.Arrival.Identity.Layer = 1;
	State.Arrival.GridX = -6;
	State.Arrival.GridY = 13;
	State.Arrival.Stance = 1;
	Server->PlayerThemeStates.Add(State);

	AOstrelLevelGenerator* Client = nullptr;
	ASSERT_TRUE(RunUntil(
		[&] {
			Client = ClientCopy<AOstrelLevelGenerator>(Server);
			return Client && Client->GetGenerationSeed() == AnchorSeed && Client->LevelLayers.Num() == 2
				   && Client->PlayerThemeStates.Num() == Server->PlayerThemeStates.Num();
		},
		3.0));

	EXPECT_EQ(Client->GetLocalRole(), ROLE_SimulatedProxy);
	// The session's plain pawn has no arrival, so the client builds no level of its own; the grid is the world's.
	EXPECT_TRUE(Client->IsLocalLevelDirty());
	EXPECT_EQ(Client->WorldSeed, AnchorSeed);
	EXPECT_TRUE(Client->bWorldSeedReady);
	EXPECT_EQ(Client->ArrivalInstanceId, Server->ArrivalInstanceId);
	EXPECT_NE(Client->ArrivalInstanceId, FGuid());
	EXPECT_EQ(Client->GetGenerationSeed(), Server->GetGenerationSeed());
	EXPECT_EQ(Client->GetActiveStartGridX(), Server->GetActiveStartGridX());
	EXPECT_EQ(Client->GetActiveStartGridY(), Server->GetActiveStartGridY());

	EXPECT_EQ(Client->GetCurrentTheme(), Theme);
	EXPECT_EQ(Client->RoomSize, 640.0f);
	EXPECT_EQ(Client->WallSpawnChance, 0.3f);

	const FLevelLayerInfo& StartLayer = Client->LevelLayers[0];
	EXPECT_EQ(StartLayer.Theme.Get(), Theme);
	EXPECT_EQ(StartLayer.LayerIndex, 0);
	EXPECT_EQ(StartLayer.ActivePlayerCount, 1);
	EXPECT_EQ(StartLayer.StartingGridX, Server->GetActiveStartGridX());
	EXPECT_EQ(StartLayer.StartingGridY, Server->GetActiveStartGridY());
	const FLevelLayerInfo& ClientLayer = Client->LevelLayers[1];
	EXPECT_EQ(ClientLayer.Theme.Get(), Pools);
	EXPECT_EQ(ClientLayer.ZOffset, Layer.ZOffset);
	EXPECT_EQ(ClientLayer.LayerSeed, Layer.LayerSeed);
	EXPECT_EQ(ClientLayer.StartingGridX, Layer.StartingGridX);
	EXPECT_EQ(ClientLayer.StartingGridY, Layer.StartingGridY);
	EXPECT_EQ(ClientLayer.bInitialized, Layer.bInitialized);
	EXPECT_EQ(ClientLayer.ActivePlayerCount, Layer.ActivePlayerCount);
	EXPECT_EQ(ClientLayer.LayerIndex, Layer.LayerIndex);
	EXPECT_EQ(ClientLayer.bInBlackout, Layer.bInBlackout);

	// The joined player's pawn was registered at start-up, ahead of the hand-made state.
	ASSERT_EQ(Server->PlayerThemeStates.Num(), 2);
	const APawn* ServerPawn = Server->PlayerThemeStates[0].PlayerPawn.Get();
	ASSERT_NE(ServerPawn, nullptr);
	const APawn* ClientPawn = Client->PlayerThemeStates[0].PlayerPawn.Get();
	ASSERT_NE(ClientPawn, nullptr);
	EXPECT_EQ(ClientPawn, ClientCopy<APawn>(ServerPawn));
	for (int32 Index = 0; Index < Server->PlayerThemeStates.Num(); ++Index)
	{
		const FPlayerThemeState& Expected = Server->PlayerThemeStates[Index];
		const FPlayerThemeState& Actual = Client->PlayerThemeStates[Index];
		EXPECT_EQ(Actual.PlayerId, Expected.PlayerId) << Index;
		EXPECT_EQ(Actual.CurrentTheme.Get(), Expected.CurrentTheme.Get()) << Index;
		EXPECT_EQ(Actual.LevelZOffset, Expected.LevelZOffset) << Index;
		EXPECT_EQ(Actual.LayerIndex, Expected.LayerIndex) << Index;
		EXPECT_EQ(Actual.GridX, Expected.GridX) << Index;
		EXPECT_EQ(Actual.GridY, Expected.GridY) << Index;
		EXPECT_EQ(Actual.LevelEntryTime, Expected.LevelEntryTime) << Index;
		EXPECT_EQ(Actual.Arrival.Identity.Seed, Expected.Arrival.Identity.Seed) << Index;
		EXPECT_EQ(Actual.Arrival.Identity.Layer, Expected.Arrival.Identity.Layer) << Index;
		EXPECT_EQ(Actual.Arrival.GridX, Expected.Arrival.GridX) << Index;
		EXPECT_EQ(Actual.Arrival.GridY, Expected.Arrival.GridY) << Index;
		EXPECT_EQ(Actual.Arrival.Stance, Expected.Arrival.Stance) << Index;
	}
	EXPECT_EQ(Client->PlayerThemeStates[0].GridX, Server->GetActiveStartGridX());
	EXPECT_EQ(Client->PlayerThemeStates[0].GridY, Server->GetActiveStartGridY());
	EXPECT_EQ(Client->PlayerThemeStates[1].PlayerId, State.PlayerId);
	EXPECT_EQ(Client->PlayerThemeStates[1].LevelEntryTime, State.LevelEntryTime);
	EXPECT_EQ(Client->PlayerThemeStates[1].Arrival.Stance, State.Arrival.Stance);

	// The 41 x 41 block around the start cell, as each machine decides it on its own.
	const int32 MinX = Server->GetActiveStartGridX() - 20;
	const int32 MinY = Server->GetActiveStartGridY() - 20;
	const FOstrelRoomDigest ServerDigest = FOstrelRoomDigest::MakeGridDigest(*Server, MinX, MinY, 41, 41);
	const FOstrelRoomDigest ClientDigest = FOstrelRoomDigest::MakeGridDigest(*Client, MinX, MinY, 41, 41);
	ASSERT_EQ(ServerDigest.Hash.Len(), 40);
	EXPECT_EQ(ClientDigest.Hash, ServerDigest.Hash);
	EXPECT_EQ(ClientDigest.Text, ServerDigest.Text);
}

// The digest tells apart a client that missed the seed or the theme, so the agreement above is earned.
TEST_F(LevelGeneratorReplicationTest, ClientMissingTheSeedOrTheThemeBuildsADifferentGrid)
{
	AOstrelLevelGenerator* Server = SpawnServerGenerator(MakeTheme());
	ASSERT_NE(Server, nullptr);
	AOstrelLevelGenerator* Client = nullptr;
	ASSERT_TRUE(RunUntil(
		[&] {
			Client = ClientCopy<AOstrelLevelGenerator>(Server);
			return Client && Client->GetGenerationSeed() == AnchorSeed && Client->GetCurrentTheme() != nullptr;
		},
		3.0));
	const int32 MinX = Server->GetActiveStartGridX() - 20;
	const int32 MinY = Server->GetActiveStartGridY() - 20;
	const FString ServerHash = FOstrelRoomDigest::MakeGridDigest(*Server, MinX, MinY, 41, 41).Hash;
	ASSERT_EQ(FOstrelRoomDigest::MakeGridDigest(*Client, MinX, MinY, 41, 41).Hash, ServerHash);

	const struct
	{
		const char* Name;
		std::function<void(AOstrelLevelGenerator&)> Miss;
	} Cases[] = {
		{"another seed", [](AOstrelLevelGenerator& Generator) { Generator.SeedWorld(AnchorSeed + 1); }},
		{"default wall chance", [](AOstrelLevelGenerator& Generator) { Generator.WallSpawnChance = 0.55f; }},
	};
	for (const auto& Case : Cases)
	{
		Case.Miss(*Client);
		EXPECT_NE(FOstrelRoomDigest::MakeGridDigest(*Client, MinX, MinY, 41, 41).Hash, ServerHash) << Case.Name;
		Client->SeedWorld(Server->WorldSeed);
		Client->ApplyTheme();
	}
}
// A client streams the rooms around its own pawn, once its arrival is complete, and builds them as the server does:
// the same collision, room by room.
using LevelGeneratorJoinedClientTest = FOstrelGameModeJoinTest;

TEST_F(LevelGeneratorJoinedClientTest, ClientStreamsTheServersRoomsAroundItsOwnPawn)
{
	APlayerController* ClientPC = JoinAndRelease(0, true);
	ASSERT_NE(ClientPC, nullptr);
	AOstrelLevelGenerator* Server = Generator;
	AOstrelLevelGenerator* Client = nullptr;
	ASSERT_TRUE(RunUntil(
		[&] {
			Client = ClientCopy(Server);
			return Client && Client->IsGeneratorInitialized() && Client->CachedPlayerPawn.IsValid()
				   && !Client->IsPlayerArrivalBlocking(Client->CachedPlayerPawn.Get());
		},
		5.0));
	// The player's setting shrinks the radius as the game applies it: what lies beyond goes, the plan starts over.
	FScopedOstrelSettings Settings;
	Settings.Settings->RoomRenderRadius = 3;
	Client->MaxRoomsPerFrame = 8;
	Client->RefreshRenderRadiusFromSettings();
	ASSERT_EQ(Client->RenderRadius, 3);
	// Only its own pawn's rooms: the whole disc of radius 3 around it, and nothing past the one ring a room is kept
	// for before it goes; the server builds the same cells for comparison.
	const FOstrelStreamingCell Own = Client->GetPawnStreamingCell(Client->CachedPlayerPawn.Get());
	const auto HasOwnDisc = [&] {
		for (int32 DX = -3; DX <= 3; ++DX)
		{
			for (int32 DY = -3; DY <= 3; ++DY)
			{
				if (DX * DX + DY * DY <= 9 && !Client->LoadedRooms.Contains(AOstrelLevelGenerator::MakeRoomKey(Own.X + DX, Own.Y + DY, 0)))
				{
					return false;
				}
			}
		}
		return Client->GetGenerationQueue().IsEmpty();
	};
	ASSERT_TRUE(RunUntil(HasOwnDisc, 5.0)) << Client->LoadedRooms.Num() << " rooms, queue " << Client->GetGenerationQueue().Num();
	TSet<int64> Keys;
	for (const auto& Pair : Client->LoadedRooms)
	{
		EXPECT_LE(FMath::Square(Pair.Value.GridX - Own.X) + FMath::Square(Pair.Value.GridY - Own.Y), 16);
		Server->GenerateRoom(Pair.Value.GridX, Pair.Value.GridY);
		EXPECT_TRUE(Server->LoadedRooms.Contains(Pair.Key));
		Keys.Add(Pair.Key);
	}
	const FOstrelRoomDigest ServerDigest = FOstrelRoomDigest::MakeCollisionDigest(*Server, &Keys);
	const FOstrelRoomDigest ClientDigest = FOstrelRoomDigest::MakeCollisionDigest(*Client, &Keys);
	EXPECT_NE(ServerDigest.Text.Find(TEXT("box WallBox")), INDEX_NONE);
	EXPECT_EQ(ClientDigest.Text, ServerDigest.Text);
	EXPECT_EQ(ClientDigest.Hash, ServerDigest.Hash);
	// The dedicated server streams around the player's pawn too: rooms beyond its radius plus one go.
	const APawn* ServerPawn = ServerController(0)->GetPawn();
	ASSERT_NE(ServerPawn, nullptr);
	const FOstrelStreamingCell ServerCell = Server->GetPawnStreamingCell(ServerPawn);
	Server->GenerateRoom(ServerCell.X + 6, ServerCell.Y);
	Server->RenderRadius = 3;
	Server->UpdateRoomUnloadSet(true);
	const int64 Far = AOstrelLevelGenerator::MakeRoomKey(ServerCell.X + 6, ServerCell.Y, 0);
	const int64 Near = AOstrelLevelGenerator::MakeRoomKey(ServerCell.X + 4, ServerCell.Y, 0);
	ASSERT_TRUE(Server->LoadedRooms.Contains(Far));
	EXPECT_TRUE(RunUntil([&] { return !Server->LoadedRooms.Contains(Far); }, 5.0));
	EXPECT_TRUE(Server->LoadedRooms.Contains(Near));
}

} // namespace
