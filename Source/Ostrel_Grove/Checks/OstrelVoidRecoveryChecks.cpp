// Foundation check of void recovery: only a live pawn that fell under its own level's lowest floor (deep pools and
// terrain valleys included) is brought back, onto real geometry of its own layer, without disturbing the level the
// generator runs or another player; each recovery begins a new arrival in the pawn's stance, and moves made under the
// earlier arrival move it no more.

#include "Ostrel_Grove/Checks/OstrelCheckFrame.h"

#include "Engine/Components/BoxComponent.h"
#include "Engine/World/World.h"
#include "Ostrel_Grove/Framework/OstrelPlayerController.h"
#include "Ostrel_Grove/Generation/OstrelLevelGenerator.h"
#include "Ostrel_Grove/Generation/OstrelLevelTheme.h"
#include "Ostrel_Grove/Player/OstrelCharacterMovement.h"
#include "Ostrel_Grove/Player/OstrelPlayer.h"

using namespace OstrelChecks;

namespace
{
// The player's arrival fence; unset when it cannot be read.
FOstrelArrivalFence ReadFence(const AOstrelLevelGenerator& Generator, const APawn* Pawn)
{
	FOstrelArrivalFence Fence;
	// On failure a fresh fence is returned in place of the local one, whose two fields may already
	// have been written, so callers can rely on IsSet.
	if (!Generator.GetPlayerArrivalFence(Pawn, Fence.ArrivalInstance, Fence.ArrivalRevision))
	{
		return FOstrelArrivalFence();
	}
	return Fence;
}

// The index must match the one in the player's theme state and in the room keys. The player count
// keeps its default value.
FLevelLayerInfo MakeLayer(UOstrelLevelTheme* Theme, int32 LayerIndex)
{
	FLevelLayerInfo Layer;
	Layer.Theme = Theme;
	Layer.bInitialized = true;
	Layer.LayerIndex = LayerIndex;
	return Layer;
}
} // namespace

// Works in stages on one generator: the permitted floor range, a fall without and with geometry, a
// peer on the other level, then two recoveries of a possessed player. Later stages reuse the
// positions, layers and states set earlier.
IMPLEMENT_SIMPLE_AUTOMATION_TEST(FOstrelVoidRecoveryTest, "Ostrel.Foundation.VoidRecovery", OstrelChecks::EditorCheckFlags)

bool FOstrelVoidRecoveryTest::RunTest(const FString& Parameters)
{
	FCheckWorld World(true);
	AOstrelLevelGenerator* Generator = World.Spawn<AOstrelLevelGenerator>();
	AOstrelPlayer* Player = World.Spawn<AOstrelPlayer>();
	if (!TestNotNull(TEXT("Void recovery generator"), Generator) || !TestNotNull(TEXT("Falling survivor"), Player))
	{
		return false;
	}
	// The player's own level, and the other level the generator is running.
	UOstrelLevelTheme* Own = NewTransientTheme(TEXT("VoidOwnTheme"));
	// The two themes differ in both tile size and height, so a value left over from the wrong
	// level shows up in the later checks.
	Own->RoomSize = 640.0f;
	Own->LevelZOffset = 10000.0f;
	UOstrelLevelTheme* Other = NewTransientTheme(TEXT("VoidOtherTheme"));
	Other->RoomSize = 2000.0f;
	Other->LevelZOffset = -1000000.0f;
	// The generator is running layer 99 while the player belongs to layer 7, so recovery has to
	// work from the player's own state.
	Generator->CurrentTheme = Other;
	Generator->SetActiveLayer(99);
	Generator->RoomSize = 2000.0f;
	Generator->bWorldSeedReady = true;
	Generator->LevelLayers.Add(MakeLayer(Own, 7));
	FPlayerThemeState State;
	State.PlayerPawn = Player;
	State.CurrentTheme = Own;
	State.LevelZOffset = 10000.0f;
	State.LayerIndex = 7;
	// An arbitrary mark: if recovery treated the player as newly entering the level, this time
	// would change.
	State.LevelEntryTime = 42.0f;
	// The array holds a copy, so later changes must be read from the array and not from State.
	Generator->PlayerThemeStates.Add(State);
	// The only geometry: a slab whose top is at 10000, in rooms recorded as loaded so recovery builds none.
	UBoxComponent* Slab = NewObject<UBoxComponent>(Generator, FName(TEXT("VoidFloorSlab")));
	Slab->SetupAttachment(Generator->GetRootComponent());
	// The extent is a half size: a centre at 9990 plus 10 puts the top at 10000, the height of the
	// player's own level.
	Slab->SetBoxExtent(FVector(5000.0, 5000.0, 10.0));
	Slab->SetWorldLocation(FVector(0.0, 0.0, 9990.0));
	Slab->SetCollisionProfileName(FName(TEXT("BlockAll")));
	// Object type and collision mode are set after the profile, because applying a profile
	// overwrites both.
	Slab->SetCollisionObjectType(ECC_WorldStatic);
	Slab->SetCollisionEnabled(ECollisionEnabled::QueryOnly);
	Slab->RegisterComponent();
	// Covers the player's cell and its four direct neighbours. With 640 cm tiles the point (100,
	// 100) lies in cell (0, 0).
	for (const FIntPoint& Cell : {FIntPoint(0, 0), FIntPoint(1, 0), FIntPoint(-1, 0), FIntPoint(0, 1), FIntPoint(0, -1)})
	{
		Generator->LoadedRooms.Add(AOstrelLevelGenerator::MakeRoomKey(Cell.X, Cell.Y, 7), FRoomData());
	}
	// Looks the state up afresh on each call, because adding the peer's state later may move the
	// array's storage. It can return null, so callers supply a fallback value that fails the
	// check.
	const auto Own7 = [Generator]() { return Generator->FindPlayerThemeState(Generator->PlayerThemeStates[0].PlayerPawn.Get()); };

	Player->TeleportTo(FVector(100.0, 100.0, 10091.0), FRotator::ZeroRotator);
	TestFalse(TEXT("Other active level cannot trigger a valid player's recovery"), Generator->RecoverPawnFromVoid(Player));
	Own->bSpawnPoolroomsDecorations = true;
	Own->bSpawnDeepPools = true;
	Own->DeepPoolDepth = 1200.0f;
	// Level height 10000 less the pool depth of 1200 gives 8800.
	TestEqual(TEXT("Deep pool extends the permitted floor range"), Generator->GetThemeFloorZ(Own), Generator->FloorZOffset + 8800.0);
	// 8900 is below the slab's top but still 100 above the pool's lowest floor.
	Player->TeleportTo(FVector(100.0, 100.0, 8900.0), FRotator::ZeroRotator);
	TestFalse(TEXT("Swimming in an authored deep pool is not a void fall"), Generator->RecoverPawnFromVoid(Player));
	// The pool is switched off so that the next figure comes from terrain alone: 10000 - 200 -
	// 1500 = 8300.
	Own->bSpawnPoolroomsDecorations = false;
	Own->bOutdoorLevel = true;
	Own->bProceduralTerrain = true;
	Own->TerrainBaseHeight = -200.0f;
	Own->TerrainNoiseAmplitude = 1500.0f;
	TestEqual(TEXT("Terrain valleys extend the permitted floor range"), Generator->GetThemeFloorZ(Own), Generator->FloorZOffset + 8300.0);

	// Without geometry nothing can be invented; with it the fall ends on the player's own floor.
	Own->bOutdoorLevel = false;
	UOstrelCharacterMovement* Movement = Cast<UOstrelCharacterMovement>(Player->GetCharacterMovement());
	if (!TestNotNull(TEXT("Recovery uses the real stance-aware movement component"), Movement))
	{
		return false;
	}
	Movement->SetMovementMode(MOVE_Falling);
	// 600 below the slab's top. Had the outdoor flag stayed on, the lowest floor would be 8300 and
	// this height would not count as a fall.
	const FVector Fallen(100.0, 100.0, 9400.0);
	Player->TeleportTo(Fallen, FRotator::ZeroRotator);
	// Hides the slab from queries without removing it, so the same fall can be tried with and
	// without support.
	Slab->SetCollisionEnabled(ECollisionEnabled::NoCollision);
	TestFalse(TEXT("Missing supporting geometry cannot invent a recovery floor"), Generator->RecoverPawnFromVoid(Player));
	TestEqual(TEXT("Failed recovery leaves position unchanged"), Player->GetActorLocation(), Fallen);
	Slab->SetCollisionEnabled(ECollisionEnabled::QueryOnly);
	TestTrue(TEXT("An actual fall recovers to supported own-layer geometry"), Generator->RecoverPawnFromVoid(Player));
	TestTrue(TEXT("Recovered player stays above their own floor"), Player->GetActorLocation().Z > 10000.0);
	TestEqual(TEXT("Recovery retains layer identity"), Own7() ? Own7()->LayerIndex : -1, 7);
	TestEqual(TEXT("Recovery retains level entry timing"), Own7() ? Own7()->LevelEntryTime : 0.0f, 42.0f);
	// The generator must end on the theme and tile size it had before the call, 2000 and not the
	// player's 640, or its next rooms would be built for the wrong level.
	TestTrue(TEXT("Recovery restores unrelated active generation theme"), Generator->GetCurrentTheme() == Other);
	TestEqual(TEXT("Recovery restores unrelated active tile size"), Generator->RoomSize, 2000.0f);

	// A second player, in the other level far below, is no fall.
	AOstrelPlayer* Peer = World->SpawnActor<AOstrelPlayer>(AOstrelPlayer::StaticClass(), FVector(100.0, 100.0, -999909.0), FRotator::ZeroRotator);
	if (!TestNotNull(TEXT("Peer survivor"), Peer))
	{
		return false;
	}
	// The other level gets its layer entry only now; the peer's state refers to it by index 99,
	// and the player counts are read from it below.
	Generator->LevelLayers.Add(MakeLayer(Other, 99));
	FPlayerThemeState PeerState;
	PeerState.PlayerPawn = Peer;
	PeerState.CurrentTheme = Other;
	PeerState.LayerIndex = 99;
	Generator->PlayerThemeStates.Add(PeerState);
	// The roles are swapped: the player's level is now the active one, and the peer stands about a
	// million units beneath it. Judged by the active level's floor, the peer would look like a
	// fall.
	Generator->CurrentTheme = Own;
	Generator->SetActiveLayer(7);
	const FVector PeerAt = Peer->GetActorLocation();
	TestFalse(TEXT("Valid player a million units below the active level is not rescued"), Generator->RecoverPawnFromVoid(Peer));
	TestEqual(TEXT("Other player's position remains in its own level"), Peer->GetActorLocation(), PeerAt);

	// Controlled players with arrivals of their own. The bare survivor class has no input actions, so possessing it
	// from a standalone controller reports the missing jump binding.
	AddExpectedError(TEXT("JumpAction is NULL - cannot bind jump!"), EAutomationExpectedMessageFlags::Contains, -1);
	AOstrelPlayerController* OwnController = World.Spawn<AOstrelPlayerController>();
	AOstrelPlayerController* PeerController = World.Spawn<AOstrelPlayerController>();
	if (!TestNotNull(TEXT("Survivor controller"), OwnController) || !TestNotNull(TEXT("Peer controller"), PeerController))
	{
		return false;
	}
	OwnController->Possess(Player);
	PeerController->Possess(Peer);
	Player->LevelGenerator = Generator;
	Peer->LevelGenerator = Generator;
	// Stance 1 is the crouch. The centre is placed 67 above the slab, against the 91 used for the
	// standing player earlier.
	TestTrue(TEXT("Recovery fixture installs an applied crouch before falling"),
		Movement->ServerPlaceWithStance(1, FVector(100.0, 100.0, 10067.0), FRotator::ZeroRotator));
	TestTrue(TEXT("Controller-owned recovery fixture has an initial arrival epoch"), Generator->BeginPlayerArrival(Player));
	TestTrue(TEXT("Peer has its own independent arrival epoch"), Generator->BeginPlayerArrival(Peer));
	TestTrue(TEXT("Initial recovery movement identity is readable"), ReadFence(*Generator, Player).IsSet());
	// Taken once before the loop, so each pass compares the peer with its state before any of
	// these recoveries.
	const FOstrelArrivalFence PeerFence = ReadFence(*Generator, Peer);
	TestTrue(TEXT("Peer movement identity is readable"), PeerFence.IsSet());
	const FTransform PeerTransform = Peer->GetActorTransform();
	const FRotator PeerControl = PeerController->GetControlRotation();
	const EMovementMode PeerMode = Peer->GetCharacterMovement()->MovementMode;
	const int32 OwnCount = Generator->FindLayerInfo(Own)->ActivePlayerCount;
	const int32 PeerCount = Generator->FindLayerInfo(Other)->ActivePlayerCount;
	// The second pass starts from what the first one left behind, so it shows that the revision
	// advances again, from N to N + 1 and then N + 2, and that the player counts do not creep.
	for (int32 Pass = 1; Pass <= 2; ++Pass)
	{
		// Serves twice: as the base for the revision check and as the outdated fence on the stale
		// move.
		const FOstrelArrivalFence Before = ReadFence(*Generator, Player);
		Movement->SetMovementMode(MOVE_Falling);
		Player->TeleportTo(Fallen, FRotator::ZeroRotator);
		TestTrue(TEXT("Repeated same-level recovery commits a fresh owner arrival"), Generator->RecoverPawnFromVoid(Player));
		const FOstrelArrivalFence After = ReadFence(*Generator, Player);
		TestTrue(TEXT("Recovered movement identity remains readable"), After.IsSet());
		TestTrue(TEXT("Recovery retains the instance and advances its movement epoch"),
			After.ArrivalInstance == Before.ArrivalInstance && After.ArrivalRevision == Before.ArrivalRevision + 1);
		// Starts at 0 so that a pass needs the stance really read back as 1.
		uint8 Stance = 0;
		TestTrue(TEXT("Recovery preserves the applied crouch instead of expanding the capsule"), Movement->GetStanceFromCapsule(Stance) && Stance == 1);

		// A move the client made before the recovery.
		FOstrelCharacterNetworkMoveData* Stale =
			static_cast<FOstrelCharacterNetworkMoveData*>(Movement->GetNetworkMoveDataContainer().GetNewMoveData());
		Stale->NetworkMoveType = ENetworkMoveType::NewMove;
		// Rises with each pass, so the second stale move does not carry an older time than the
		// first.
		Stale->TimeStamp = static_cast<float>(Pass);
		Stale->Acceleration = FVector(100.0, 0.0, 0.0);
		// A yaw of 137 would visibly turn the owner if the move were applied. The location below
		// equals the current one, so the old fence is what marks this move as outdated.
		Stale->ControlRotation = FRotator(0.0, 137.0, 0.0);
		Stale->Location = Player->GetActorLocation();
		Stale->ArrivalFence = Before;
		// Taken right before the move, so any difference afterwards comes from the move and not
		// from the recovery.
		const FTransform OwnTransform = Player->GetActorTransform();
		const FRotator OwnControl = OwnController->GetControlRotation();
		Movement->ServerMove_PerformMovement(*Stale);
		TestTrue(TEXT("Pre-recovery movement cannot move or rotate the recovered owner"),
			Player->GetActorTransform().Equals(OwnTransform, Tolerance) && OwnController->GetControlRotation().Equals(OwnControl, Tolerance));
		TestTrue(TEXT("Recovery leaves the peer's movement epoch unchanged"), ReadFence(*Generator, Peer) == PeerFence);
		TestTrue(TEXT("Recovery leaves peer transform, controls and movement mode unchanged"),
			Peer->GetActorTransform().Equals(PeerTransform, Tolerance) && PeerController->GetControlRotation().Equals(PeerControl) &&
				Peer->GetCharacterMovement()->MovementMode == PeerMode);
		TestEqual(TEXT("Repeated recovery preserves level entry timing"), Own7() ? Own7()->LevelEntryTime : 0.0f, 42.0f);
		TestEqual(TEXT("Repeated recovery preserves own-layer player count"), Generator->FindLayerInfo(Own)->ActivePlayerCount, OwnCount);
		TestEqual(TEXT("Repeated recovery preserves peer-layer player count"), Generator->FindLayerInfo(Other)->ActivePlayerCount, PeerCount);
	}
	return true;
}
