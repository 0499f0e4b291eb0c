// A client's own level: when its pawn counts as standing on a ready layer (a hallway's replicated chase included),
// and how it rebuilds its rooms when the pawn's arrival takes it to another level.

#include "CoreUObject/UObjectHash.h"
#include "Engine/Components/BoxComponent.h"
#include "Engine/Components/StaticMeshComponent.h"
#include "Engine/GameFramework/LocalPlayer.h"
#include "Engine/GameFramework/PlayerController.h"
#include "Engine/Movement/CharacterMovementComponent.h"
#include "Ostrel_Grove/Framework/OstrelGameModeJoinFixture.h"
#include "Ostrel_Grove/Generation/LevelGeneratorNetFixture.h"
#include "Ostrel_Grove/Generation/LevelGeneratorTestFixture.h"
#include "Ostrel_Grove/Player/OstrelPlayer.h"
#include "Ostrel_Grove/Stalkers/OstrelChaseController.h"
#include "Ostrel_Grove/UI/OstrelLevelTransition.h"

#include <set>
#include <utility>

namespace
{
// A pawn standing on layer 3 of a theme, whose state and initialised layer have both arrived.
class LevelGeneratorReadyLayerTest : public FLevelGeneratorTest
{
protected:
	// Builds the records that IsPawnOnReadyLayer brings together: the pawn's theme state and an
	// initialised layer, which agree on theme and layer index. Tests then spoil one condition at a
	// time.
	void SetUp() override
	{
		FLevelGeneratorTest::SetUp();
		Generator->bWorldSeedReady = true;
		Layered = MakeTheme(EOstrelLevelId::Level0);
		Layered->RoomSize = 500.0f;
		Layered->LevelZOffset = 20000.0f;
		Layered->WallHeight = 400.0f;
		// FloorPoint reads the room size and height offset from Layered, so the theme has to be
		// filled in before the pawn is placed.
		Pawn = World->SpawnActor<AOstrelPlayer>(AOstrelPlayer::StaticClass(), FloorPoint(0.0), FRotator::ZeroRotator);
		ASSERT_NE(Pawn, nullptr);
		FPlayerThemeState State;
		State.PlayerPawn = Pawn;
		State.CurrentTheme = Layered;
		State.LayerIndex = 3;
		State.LevelZOffset = Layered->LevelZOffset;
		State.GridX = 2;
		State.GridY = -4;
		Generator->PlayerThemeStates.Add(State);
		FLevelLayerInfo Layer;
		Layer.Theme = Layered;
		Layer.LayerIndex = 3;
		Layer.bInitialized = true;
		// The array stores a copy, so tests change the layer through LevelLayers[0] and not
		// through this local.
		Generator->LevelLayers.Add(Layer);
	}

	// The centre of the state's cell, Height above the layer's floor.
	FVector FloorPoint(double Height) const
	{
		// Cell (2, -4) has its centre at 2.5 and -3.5 rooms, which is (1250, -1750) with rooms of
		// 500.
		return FVector(2.5 * Layered->RoomSize, -3.5 * Layered->RoomSize, Layered->LevelZOffset + Generator->FloorZOffset + Height);
	}

	// Counts the cards that exist in the whole process, including ones left from earlier tests, so
	// callers compare against a count taken beforehand.
	static int32 CountCards()
	{
		TArray<UObject*> Cards;
		GetObjectsOfClass(UOstrelLevelTransition::StaticClass(), Cards);
		return Cards.Num();
	}

	// The state and layer that the call fills in are dropped; these tests look at the answer
	// alone.
	bool IsReady() const
	{
		FPlayerThemeState State;
		FLevelLayerInfo Layer;
		return Generator->IsPawnOnReadyLayer(Pawn, State, Layer);
	}

	// A chase for the hallway layer with every field a replicated chase brings.
	AOstrelChaseController* SpawnChase() const
	{
		AOstrelChaseController* Chase = World->SpawnActor<AOstrelChaseController>();
		Chase->Generator = Generator;
		Chase->Theme = Layered;
		Chase->LengthTiles = 40;
		return Chase;
	}

	UOstrelLevelTheme* Layered = nullptr;
	APawn* Pawn = nullptr;
};

// Starts from a complete chase and removes one field per row, so each refusal can be traced to
// that field.
TEST_F(LevelGeneratorReadyLayerTest, AHallwayLayerIsReadyOnlyWithItsWholeChase)
{
	Layered->bLinearHallway = true;
	EXPECT_FALSE(IsReady()) << "no chase yet";

	const struct
	{
		const TCHAR* Name;
		void (*Break)(AOstrelChaseController&);
	} Cases[] = {
		{TEXT("without its generator"), [](AOstrelChaseController& Chase) { Chase.Generator = nullptr; }},
		{TEXT("without its theme"), [](AOstrelChaseController& Chase) { Chase.Theme = nullptr; }},
		{TEXT("without a length"), [](AOstrelChaseController& Chase) { Chase.LengthTiles = 0; }},
	};
	for (const auto& Case : Cases)
	{
		// A fresh chase per row keeps one row's damage out of the next.
		AOstrelChaseController* Chase = SpawnChase();
		Case.Break(*Chase);
		Generator->LevelLayers[0].ChaseController = Chase;
		EXPECT_FALSE(IsReady()) << FString(Case.Name).ToUtf8();
	}
	AOstrelChaseController* Foreign = SpawnChase();
	// This chase is complete in itself; it fails because its generator is not the one being asked.
	Foreign->Generator = SpawnGenerator(Layered);
	Generator->LevelLayers[0].ChaseController = Foreign;
	EXPECT_FALSE(IsReady()) << "the chase of another generator";

	AOstrelChaseController* Chase = SpawnChase();
	Generator->LevelLayers[0].ChaseController = Chase;
	EXPECT_TRUE(IsReady());
	// The layer still refers to the chase after this, so the check has to notice a destroyed actor
	// and not just an empty reference.
	Chase->Destroy();
	EXPECT_FALSE(IsReady()) << "a destroyed chase";
}

// The same records with no chase at all, and no hallway flag set on the theme by this test.
TEST_F(LevelGeneratorReadyLayerTest, OnlyAHallwayNeedsAChase)
{
	EXPECT_TRUE(IsReady());
}

TEST_F(LevelGeneratorReadyLayerTest, ThePawnMustStandInTheLayersHeightBand)
{
	const struct
	{
		const TCHAR* Name;
		bool bOutdoor;
		double Height;
		bool bReady;
	} Cases[] = {
		// Indoors: 2000 below the floor to the wall height (400) plus 500 above it.
		{TEXT("on the floor"), false, 0.0, true},
		{TEXT("lowest"), false, -2000.0, true},
		{TEXT("below the lowest"), false, -2001.0, false},
		{TEXT("highest"), false, 900.0, true},
		{TEXT("above the highest"), false, 901.0, false},
		// Outdoors the terrain's reach (|-700| + |1500| + 500 = 2700) widens both ends.
		{TEXT("outdoor valley"), true, -2700.0, true},
		{TEXT("below the outdoor valley"), true, -2701.0, false},
		{TEXT("outdoor hill"), true, 2700.0, true},
		{TEXT("above the outdoor hill"), true, 2701.0, false},
	};
	// Set for the indoor rows too, which shows that terrain values widen the band only when the
	// level is outdoor.
	Layered->TerrainBaseHeight = -700.0f;
	Layered->TerrainNoiseAmplitude = 1500.0f;
	for (const auto& Case : Cases)
	{
		Layered->bOutdoorLevel = Case.bOutdoor;
		Pawn->SetActorLocation(FloorPoint(Case.Height));
		EXPECT_EQ(IsReady(), Case.bReady) << FString(Case.Name).ToUtf8();
		// Asking must not move the pawn, not even when the answer is no.
		EXPECT_EQ(Pawn->GetActorLocation(), FloorPoint(Case.Height)) << FString(Case.Name).ToUtf8();
	}
}

// A machine that prepares its pawn's level with no arrival handshake releases the pawn itself and announces the
// level: a cut, a fade from black and the level card.
TEST_F(LevelGeneratorReadyLayerTest, WithoutAHandshakeThePawnIsReleasedAndTheLevelAnnounced)
{
	APlayerController* Controller = Cast<APlayerController>(World->SpawnActor(APlayerController::StaticClass()));
	ASSERT_NE(Controller, nullptr);
	ULocalPlayer* LocalPlayer = NewObject<ULocalPlayer>(GetTransientPackage());
	// A local player makes this controller the machine's own, which the camera and level card
	// checks depend on.
	Controller->SetPlayer(LocalPlayer);
	World->AddController(Controller);
	Controller->Possess(Pawn);
	Controller->SpawnPlayerCameraManager();
	APlayerCameraManager* Camera = Controller->PlayerCameraManager.Get();
	ASSERT_NE(Camera, nullptr);
	UCharacterMovementComponent* Movement = Cast<AOstrelPlayer>(Pawn)->GetCharacterMovement();
	// The pawn is put in a held state, without movement or gravity and with a leftover fall speed,
	// so that all three resets by the release show up.
	Movement->SetMovementMode(MOVE_None);
	Movement->GravityScale = 0.0f;
	Movement->Velocity = FVector(0.0, 0.0, -900.0);
	const int32 Cards = CountCards();

	// The generator takes the role of a replicated copy while the world itself is not a client, as
	// asserted below. That is the case with no arrival handshake.
	Generator->SetRole(ROLE_SimulatedProxy);
	Generator->DispatchBeginPlay();
	ASSERT_NE(World->GetNetMode(), NM_Client);
	// Called by hand, as replication would do when the player states arrive.
	Generator->OnRep_PlayerThemeStates();
	ASSERT_TRUE(Generator->IsGeneratorInitialized());
	EXPECT_EQ(Generator->GetLocalVisualTheme(), Layered);
	EXPECT_EQ(Movement->MovementMode, MOVE_Walking);
	EXPECT_EQ(Movement->GravityScale, 1.0f);
	EXPECT_EQ(Movement->Velocity, FVector::ZeroVector);
	EXPECT_TRUE(Camera->IsCameraCutThisFrame());
	EXPECT_TRUE(Camera->bEnableFading);
	// The fade runs from 1, fully black, to 0, fully clear.
	EXPECT_EQ(Camera->FadeAlpha, FVector2D(1.0, 0.0));
	EXPECT_FLOAT_EQ(Camera->FadeTime, 0.65f);
	EXPECT_EQ(Generator->GetLastShownTransitionTheme(), Layered);
	EXPECT_EQ(CountCards(), Cards + 1);

	// The pawn becomes ready again in the same level: it is released again, but the level is no new one.
	Generator->OnLocalPawnReady(Pawn);
	// A second ready call must not mark the level for another rebuild, and the card count below
	// must stay at one more than before.
	EXPECT_FALSE(Generator->IsLocalLevelDirty());
	EXPECT_EQ(Movement->MovementMode, MOVE_Walking);
	EXPECT_EQ(CountCards(), Cards + 1);
}

using LevelGeneratorChaseReplicationTest = FLevelGeneratorNetTest;

TEST_F(LevelGeneratorChaseReplicationTest, AClientsChaseKnowsItsGenerator)
{
	UOstrelLevelTheme* Theme = MakeTheme();
	AOstrelLevelGenerator* Server = SpawnServerGenerator(Theme);
	ASSERT_NE(Server, nullptr);
	AOstrelChaseController* Chase = ServerWorld->SpawnActor<AOstrelChaseController>();
	ASSERT_NE(Chase, nullptr);
	// The length of 30 is the value that the client's copy is checked against below.
	Chase->InitializeChase(Server, Theme, 1, FVector::ZeroVector, 30, 1, 0.0f, false, 0, TMap<int32, bool>());
	AOstrelChaseController* ChaseCopy = nullptr;
	AOstrelLevelGenerator* GeneratorCopy = nullptr;
	EXPECT_TRUE(RunUntil(
		[&] {
			// Both copies are looked up again on every pass, because the two actors may reach the
			// client in either order and the chase's reference can resolve only once the generator
			// exists there.
			ChaseCopy = ClientCopy<AOstrelChaseController>(Chase);
			GeneratorCopy = ClientCopy<AOstrelLevelGenerator>(Server);
			return ChaseCopy && GeneratorCopy && ChaseCopy->Generator.Get() == GeneratorCopy && ChaseCopy->LengthTiles == 30;
		},
		3.0));
}

// A joined player whose first arrival is complete on its own client.
class LevelGeneratorClientRebuildTest : public FOstrelGameModeJoinTest
{
protected:
	using FCells = std::set<std::pair<int32, int32>>;

	// The client's loaded rooms on a layer, as cells.
	static FCells LoadedCells(const AOstrelLevelGenerator& Client, int32 Layer)
	{
		FCells Cells;
		for (const auto& Pair : Client.LoadedRooms)
		{
			// Rebuilding the key from the room's own cell and the wanted layer filters out rooms
			// of other layers without having to take a key apart.
			if (Pair.Key == AOstrelLevelGenerator::MakeRoomKey(Pair.Value.GridX, Pair.Value.GridY, Layer))
			{
				Cells.insert({Pair.Value.GridX, Pair.Value.GridY});
			}
		}
		return Cells;
	}
};

// Lets a joined client settle, sends its pawn to another theme on the server and then checks that
// the client dropped all old room parts and built just the cells around its entry.
TEST_F(LevelGeneratorClientRebuildTest, AnArrivalInAnotherLevelRebuildsExactlyTheEntryCells)
{
	APlayerController* ClientController = JoinAndRelease(0, true);
	ASSERT_NE(ClientController, nullptr);
	APawn* ServerPawn = ServerController(0)->GetPawn();
	ASSERT_NE(ServerPawn, nullptr);
	AOstrelLevelGenerator* Client = nullptr;
	// Client and server both have to be finished with the first arrival, or its remaining work
	// would be counted as part of the travel.
	ASSERT_TRUE(RunUntil(
		[&] {
			Client = ClientCopy(Generator);
			return Client && Client->IsGeneratorInitialized() && !Client->IsLocalLevelDirty() && !Generator->IsPlayerArrivalBlocking(ServerPawn);
		},
		5.0));
	ASSERT_FALSE(Client->LoadedRooms.IsEmpty());
	const int32 Generation = Client->GetLevelGeneration();
	// Weak pointers don't keep the parts alive, so they can be asked later whether the old level
	// is really gone.
	TArray<TWeakObjectPtr<UActorComponent>> StaleParts;
	for (const auto& Pair : Client->LoadedRooms)
	{
		for (UStaticMeshComponent* Mesh : Pair.Value.MeshComponents)
		{
			StaleParts.Add(Mesh);
		}
		for (UBoxComponent* Box : Pair.Value.CollisionBoxes)
		{
			StaleParts.Add(Box);
		}
	}
	ASSERT_FALSE(StaleParts.IsEmpty());
	// Streaming would build more rooms around the pawn as frames pass; only the preparation builds now.
	Client->SetActorTickEnabled(false);

	UOstrelLevelTheme* Pools = GameInstance->FindRegisteredThemeByStableId(TEXT("Poolrooms"));
	ASSERT_NE(Pools, nullptr);
	ASSERT_TRUE(Generator->TravelPlayerToTheme(Pools, ServerPawn, TOptional<FVector>(), 0.0f, 0));
	APawn* ClientPawn = ClientController->GetPawn();
	ASSERT_NE(ClientPawn, nullptr);
	// The new theme alone is not enough: the client's rebuild must be finished and the server must
	// have stopped waiting for the pawn.
	ASSERT_TRUE(RunUntil(
		[&] { return Client->GetCurrentTheme() == Pools && !Client->IsLocalLevelDirty() && !Generator->IsPlayerArrivalBlocking(ServerPawn); },
		5.0));

	FPlayerThemeState State;
	ASSERT_TRUE(Client->GetPlayerThemeStateByRef(ClientPawn, State));
	ASSERT_EQ(State.CurrentTheme.Get(), Pools);
	EXPECT_EQ(Client->GetActiveLayerIndex(), State.LayerIndex);
	for (const TWeakObjectPtr<UActorComponent>& Part : StaleParts)
	{
		// A part may already be collected or still be on its way out; either counts as removed.
		EXPECT_TRUE(!Part.IsValid() || Part->IsBeingDestroyed()) << "a room part of the old level survived";
	}
	FCells Expected;
	for (int32 DX = -2; DX <= 2; ++DX)
	{
		for (int32 DY = -2; DY <= 2; ++DY)
		{
			// A circle of radius two: (2, 0) gives 4 and belongs, (1, 2) gives 5 and does not.
			// That leaves 5 + 2 * 3 + 2 * 1 = 13 cells.
			if (DX * DX + DY * DY <= 4 && Client->IsCellInsideLevel(State.GridX + DX, State.GridY + DY, State.LayerIndex))
			{
				Expected.insert({State.GridX + DX, State.GridY + DY});
			}
		}
	}
	EXPECT_EQ(Expected.size(), 13u) << "the pool halls have no edge near the arrival";
	EXPECT_EQ(LoadedCells(*Client, State.LayerIndex), Expected);
	EXPECT_EQ(Client->LoadedRooms.Num(), static_cast<int32>(Expected.size())) << "no room of another layer is left";
	// Exactly one more than before the travel, so the arrival rebuilt the level once and not
	// repeatedly.
	EXPECT_EQ(Client->GetLevelGeneration(), Generation + 1);
}
} // namespace
