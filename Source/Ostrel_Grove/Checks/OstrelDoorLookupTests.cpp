// Foundation check of the exit door a player stands at: looked up in the player's own level (its theme's room size
// and its layer), within 200 cm, with an authored destination that need not be loaded yet; and the guard that keeps
// a door from firing again for a player who has just come through it, released by walking away.

#include "Automation/AutomationTest.h"
#include "Core/CommandLine.h"
#include "Core/Parse.h"
#include "Engine/GameFramework/Character.h"
#include "Engine/GameFramework/Engine.h"
#include "Engine/World/World.h"
#include "Engine/World/WorldContext.h"
#include "Ostrel_Grove/Generation/OstrelLevelGenerator.h"
#include "Ostrel_Grove/Generation/OstrelLevelTheme.h"

// Builds a bare game world with one generator, one player and one hand-made exit room, then asks
// for the door repeatedly while changing one condition at a time. FindExitRoomNearPawn is the
// plain lookup by place, theme and layer; FindExitRoomForTravel adds the arrival guard kept in
// TravelledPawns. The steps share one room map and the pawns' positions, so a moved pawn or room
// is put back before a later step relies on it. The world context and the world are torn down at
// the end.
IMPLEMENT_SIMPLE_AUTOMATION_TEST(FOstrelDoorLookupTest, "Ostrel.Foundation.DoorLookup", 0x2000001)

bool FOstrelDoorLookupTest::RunTest(const FString& Parameters)
{
	UWorld* World = UWorld::CreateWorld(EWorldType::Game, false);
	if (GEngine)
	{
		GEngine->CreateNewWorldContext(EWorldType::Game).SetCurrentWorld(World);
	}
	AOstrelLevelGenerator* Generator = Cast<AOstrelLevelGenerator>(World->SpawnActor(AOstrelLevelGenerator::StaticClass()));
	ACharacter* A = Cast<ACharacter>(World->SpawnActor(ACharacter::StaticClass()));
	UOstrelLevelTheme* DoorTheme = NewObject<UOstrelLevelTheme>(GetTransientPackage());
	DoorTheme->RoomSize = 500.0f;
	FOstrelThemeTransition Transition;
	Transition.DestinationTheme = TSoftObjectPtr<UOstrelLevelTheme>(FSoftObjectPath(TEXT("/Game/Ostrel/Themes/DA_Fun.DA_Fun")));
	DoorTheme->PossibleTransitions.Add(Transition);
	constexpr int32 Layer = 2;

	// Asked for by a command line switch, because in a shared process something else may already
	// have loaded the asset, and Get() would then return it.
	if (FParse::Param(FCommandLine::Get(), TEXT("DoorColdDestination")))
	{
		TestTrue(TEXT("Isolated regression starts with an authored but unloaded destination"),
			!Transition.DestinationTheme.IsNull() && Transition.DestinationTheme.Get() == nullptr);
	}

	// The survivor stands in its own level: cell (10, 0) at its theme's 500 cm, though the generator's rooms are 1000.
	FPlayerThemeState State;
	State.PlayerPawn = A;
	State.CurrentTheme = DoorTheme;
	State.LayerIndex = Layer;
	Generator->PlayerThemeStates.Add(State);
	Generator->RoomSize = 1000.0f;
	TestTrue(TEXT("Fixture moves a character with a real root component"),
		A->SetActorLocation(Generator->GetActorLocation() + FVector(5250.0, 250.0, 20000.0), false, nullptr, ETeleportType::TeleportPhysics));
	// The exit is put exactly where the pawn stands, at distance 0, so the radius cannot be the
	// reason a lookup fails until the pawn is moved.
	const FVector Door = A->GetActorLocation();
	FRoomData Room;
	Room.GridX = 10;
	Room.GridY = 0;
	Room.LayerIndex = Layer;
	Room.bHasExit = true;
	Room.ExitTransitionIndex = 0;
	Room.ExitLocation = Door;
	const int64 Key = AOstrelLevelGenerator::MakeRoomKey(10, 0, Layer);
	Generator->LoadedRooms.Add(Key, Room);

	TestNotNull(TEXT("Actual door lookup uses the survivor's level dimensions"), Generator->FindExitRoomNearPawn(A, DoorTheme, Layer));
	TestNotNull(TEXT("Actual door lookup accepts a non-null soft destination before loading it"), Generator->FindExitRoomNearPawn(A, DoorTheme, Layer));
	// The pawn is 5250 cm along X from the generator: column 2 at 2000 cm, column 5 at 1000 cm,
	// and column 10, where the room is filed, at the theme's 500 cm.
	Generator->RoomSize = 2000.0f;
	TestNotNull(TEXT("Another active level's room size cannot disable this door"), Generator->FindExitRoomNearPawn(A, DoorTheme, Layer));

	Generator->LoadedRooms.Remove(Key);
	// The copied room still says layer 2 inside; the key alone files it under layer 0, so a lookup
	// on layer 2 has to miss by key.
	Generator->LoadedRooms.Add(AOstrelLevelGenerator::MakeRoomKey(10, 0, 0), Room);
	TestNull(TEXT("A door on another layer cannot teleport this survivor"), Generator->FindExitRoomNearPawn(A, DoorTheme, Layer));
	Generator->LoadedRooms.Remove(AOstrelLevelGenerator::MakeRoomKey(10, 0, 0));
	Generator->LoadedRooms.Add(Key, Room);

	// The X offset becomes 5451 cm, still column 10 at 500 cm, so the cell still matches and
	// distance alone turns the door down.
	A->SetActorLocation(Door + FVector(201.0, 0.0, 0.0));
	TestNull(TEXT("A player outside the trigger radius cannot use the door"), Generator->FindExitRoomNearPawn(A, DoorTheme, Layer));
	A->SetActorLocation(Door);
	TestNotNull(TEXT("Returning to the door does not require rejoining"), Generator->FindExitRoomNearPawn(A, DoorTheme, Layer));

	// The arrival guard: an idle arrival never fires its door; another player is not held back by it.
	Generator->TravelledPawns.Add(A);
	bool bIdleFired = false;
	for (int32 Frame = 0; Frame < 120; ++Frame)
	{
		// Results are or-ed together so that a single hit among the 120 calls is not lost.
		bIdleFired |= Generator->FindExitRoomForTravel(A, DoorTheme, Layer) != nullptr;
	}
	TestFalse(TEXT("An idle arrival cannot activate its surrounding door"), bIdleFired || !Generator->TravelledPawns.Contains(A));
	ACharacter* B = Cast<ACharacter>(World->SpawnActor(ACharacter::StaticClass()));
	B->SetActorLocation(Door + FVector(0.0, 50.0, 0.0));
	FPlayerThemeState OtherState = State;
	OtherState.PlayerPawn = B;
	Generator->PlayerThemeStates.Add(OtherState);
	TestNotNull(TEXT("One player's arrival guard cannot block another survivor approaching the same door"),
		Generator->FindExitRoomForTravel(B, DoorTheme, Layer));
	A->SetActorLocation(Door + FVector(201.0, 0.0, 0.0));
	// The order matters: the lookup is what notices the pawn out of range and drops the guard, and
	// && runs it before the guard is read.
	TestTrue(TEXT("Leaving the arrival trigger rearms it without teleporting"),
		Generator->FindExitRoomForTravel(A, DoorTheme, Layer) == nullptr && !Generator->TravelledPawns.Contains(A));
	A->SetActorLocation(Door);
	TestNotNull(TEXT("Approaching the door again works without a reconnect or timer"), Generator->FindExitRoomForTravel(A, DoorTheme, Layer));
	// Walking away released the guard, so it is set again to give the logout something to remove.
	Generator->TravelledPawns.Add(A);
	Generator->UnregisterPlayerPawn(A);
	TestFalse(TEXT("Logout removes the pawn's arrival guard"), Generator->TravelledPawns.Contains(A));

	// Loading comes last because the lookups above must work from the soft path alone.
	TestNotNull(TEXT("The authored destination can be synchronously resolved"), Transition.DestinationTheme.LoadSynchronous());
	Generator->LoadedRooms.Empty();
	if (GEngine)
	{
		GEngine->DestroyWorldContext(World);
	}
	World->DestroyWorld(false);
	return true;
}
