// Foundation checks of a client's own level: local generation starts only once every authoritative input (seed,
// the player's theme state, its initialised layer and the pawn's own arrival in that state's cell and height) has
// replicated, in whatever order, without moving the pawn; and the level's label, card and look follow the player's
// own restored destination, never a theme that another player's level put on the shared generator.

#include "Ostrel_Grove/Checks/OstrelCheckFrame.h"

#include "CoreUObject/UObjectHash.h"
#include "Engine/GameFramework/Engine.h"
#include "Engine/GameFramework/LocalPlayer.h"
#include "Engine/World/World.h"
#include "Engine/World/WorldContext.h"
#include "Ostrel_Grove/Framework/OstrelGameInstance.h"
#include "Ostrel_Grove/Framework/OstrelPlayerController.h"
#include "Ostrel_Grove/Generation/OstrelLevelGenerator.h"
#include "Ostrel_Grove/Generation/OstrelLevelTheme.h"
#include "Ostrel_Grove/Player/OstrelPlayer.h"
#include "Ostrel_Grove/UI/OstrelLevelTransition.h"

using namespace OstrelChecks;

namespace
{
// Checks the readiness query and the client's reaction to replicated data without a network. The
// first test fills the generator's player states and layers by hand, in two orders, and asks after
// each step whether the pawn may start. The second gives a possessed local pawn a game instance,
// writes the replicated fields directly and then calls their notify methods, watching the label,
// the cards and the loaded rooms. Both depend on order, because each step builds on the generator
// state left by the previous one.
bool IsReady(const AOstrelLevelGenerator& Generator, const APawn* Pawn)
{
	FPlayerThemeState State;
	FLevelLayerInfo Layer;
	return Generator.IsPawnOnReadyLayer(Pawn, State, Layer);
}

// The level cards shown in a world.
int32 CountArrivalCards(const UWorld* World)
{
	TArray<UObject*> Cards;
	GetObjectsOfClass(UOstrelLevelTransition::StaticClass(), Cards);
	int32 Count = 0;
	for (const UObject* Card : Cards)
	{
		// The object search covers the whole process, so cards belonging to other worlds have to
		// be filtered out here.
		Count += Card->GetWorld() == World ? 1 : 0;
	}
	return Count;
}
} // namespace

IMPLEMENT_SIMPLE_AUTOMATION_TEST(FOstrelClientReadinessTest, "Ostrel.Foundation.ClientReadiness", OstrelChecks::EditorCheckFlags)

bool FOstrelClientReadinessTest::RunTest(const FString& Parameters)
{
	FCheckWorld World(false);
	AOstrelLevelGenerator* Generator = World.Spawn<AOstrelLevelGenerator>();
	// In rooms of 640 this is cell (-21, 50): -13340 / 640 is about -20.8, which floors to -21,
	// and 32100 / 640 is about 50.2. The height is the level offset of 10000 plus 91 for the
	// standing pawn.
	const FVector Start(-13340.0, 32100.0, 10091.0);
	AOstrelPlayer* Player = World ? World->SpawnActor<AOstrelPlayer>(AOstrelPlayer::StaticClass(), Start, FRotator::ZeroRotator) : nullptr;
	if (!TestNotNull(TEXT("Readiness generator"), Generator) || !TestNotNull(TEXT("Readiness survivor"), Player))
	{
		return false;
	}
	UOstrelLevelTheme* Destination = NewTransientTheme(TEXT("ReadinessDestination"));
	Destination->RoomSize = 640.0f;
	Destination->LevelZOffset = 10000.0f;
	FPlayerThemeState State;
	State.PlayerPawn = Player;
	State.CurrentTheme = Destination;
	State.LayerIndex = 7;
	State.LevelZOffset = 10000.0f;
	State.GridX = -21;
	State.GridY = 50;
	FLevelLayerInfo Layer;
	Layer.Theme = Destination;
	Layer.LayerIndex = 7;
	// Deliberately different from the player's cell (-21, 50), so that a mix-up between the
	// level's origin and the saved cell shows in the checks below.
	Layer.StartingGridX = 4;
	Layer.StartingGridY = -9;
	Layer.bInitialized = false;

	// Each authoritative input in turn.
	Generator->bWorldSeedReady = false;
	TestFalse(TEXT("Missing seed cannot initialize"), IsReady(*Generator, Player));
	Generator->bWorldSeedReady = true;
	TestFalse(TEXT("Seed before player state waits"), IsReady(*Generator, Player));
	Generator->PlayerThemeStates.Add(State);
	TestFalse(TEXT("State before layer waits"), IsReady(*Generator, Player));
	Generator->LevelLayers.Add(Layer);
	TestFalse(TEXT("Uninitialized layer waits"), IsReady(*Generator, Player));
	// The array holds its own copy of Layer, so the flag has to be set on the element; changing
	// the local variable would have no effect on the generator.
	Generator->LevelLayers.Last().bInitialized = true;
	FPlayerThemeState ReadyState;
	FLevelLayerInfo ReadyLayer;
	TestTrue(TEXT("All authoritative inputs permit initialization"), Generator->IsPawnOnReadyLayer(Player, ReadyState, ReadyLayer));
	TestEqual(TEXT("Saved cell does not become generation origin"), ReadyState.GridX, -21);
	TestEqual(TEXT("Authored layer origin is retained"), ReadyLayer.StartingGridX, 4);
	TestEqual(TEXT("Readiness never teleports the pawn"), Player->GetActorLocation(), Start, Tolerance);

	// The pawn's own movement into the state's cell and height.
	Player->SetActorLocation(FVector(0.0, 0.0, 10091.0));
	TestFalse(TEXT("Pawn movement arriving later waits"), IsReady(*Generator, Player));
	Player->SetActorLocation(Start - FVector(0.0, 0.0, 10000.0));
	TestFalse(TEXT("Pawn still in another vertical layer waits"), IsReady(*Generator, Player));

	// The cell is measured in the destination's rooms, whatever theme the generator runs.
	Player->SetActorLocation(Start);
	UOstrelLevelTheme* Active = NewTransientTheme(TEXT("ReadinessActive"));
	Active->RoomSize = 1000.0f;
	Generator->CurrentTheme = Active;
	// The active theme has rooms of 1000, which would give cell (-14, 32) for this location. Only
	// the destination's 640 gives (-21, 50), so the result tells which size was used.
	Generator->UpdatePlayerThemeState(Player, Destination, Start);
	FPlayerThemeState Written;
	TestTrue(TEXT("Destination grid uses destination tile size"), Generator->GetPlayerThemeStateByRef(Player, Written));
	TestEqual(TEXT("Negative X is calculated for 640-unit destination"), Written.GridX, -21);
	TestEqual(TEXT("Y is calculated for destination rather than active theme"), Written.GridY, 50);

	// The other order of arrival.
	Generator->PlayerThemeStates.Empty();
	Generator->LevelLayers.Empty();
	// The local copy is still uninitialized, since only the array element was changed earlier. Set
	// before adding, it leaves the missing player state as the sole reason to wait.
	Layer.bInitialized = true;
	Generator->LevelLayers.Add(Layer);
	TestFalse(TEXT("Layer arriving before state waits"), IsReady(*Generator, Player));
	Generator->PlayerThemeStates.Add(State);
	TestTrue(TEXT("Different replication order reaches readiness"), IsReady(*Generator, Player));
	World.Destroy();
	return true;
}

IMPLEMENT_SIMPLE_AUTOMATION_TEST(FOstrelLocalThemeIdentityTest, "Ostrel.Foundation.LocalThemeIdentity", OstrelChecks::EditorCheckFlags)

bool FOstrelLocalThemeIdentityTest::RunTest(const FString& Parameters)
{
	FCheckWorld World(true);
	if (!TestNotNull(TEXT("Local identity world"), World.Get()))
	{
		return false;
	}
	UOstrelGameInstance* GameInstance = NewObject<UOstrelGameInstance>(GetTransientPackage());
	World->SetGameInstance(GameInstance);
	// The context must name the same game instance as the world, so that lookups by either route
	// reach the label checked below.
	if (FWorldContext* Context = World.GetWorldContext())
	{
		Context->OwningGameInstance = GameInstance;
	}
	AOstrelPlayerController* Controller = World.Spawn<AOstrelPlayerController>();
	ULocalPlayer* LocalPlayer = NewObject<ULocalPlayer>(GameInstance);
	AOstrelPlayer* Own = World.Spawn<AOstrelPlayer>();
	if (!TestNotNull(TEXT("Local controller"), Controller) || !TestNotNull(TEXT("Local survivor"), Own))
	{
		return false;
	}
	// The bare survivor class has no input actions, so possessing it reports the missing jump binding.
	AddExpectedError(TEXT("JumpAction is NULL - cannot bind jump!"), EAutomationExpectedMessageFlags::Contains, -1);
	// The local player is attached before possession, so the pawn is taken over by a controller
	// that already has its player.
	Controller->SetPlayer(LocalPlayer);
	World->AddController(Controller);
	Controller->Possess(Own);

	// The player's saved destination; without it the world is left for whoever investigates.
	UOstrelLevelTheme* Saved = LoadTheme(TEXT("/Game/Ostrel/Themes/DA_Poolrooms.DA_Poolrooms"));
	if (!TestNotNull(TEXT("Authored destination exists"), Saved))
	{
		World.Release();
		return false;
	}
	AOstrelLevelGenerator* Generator = World.Spawn<AOstrelLevelGenerator>();
	if (!TestNotNull(TEXT("Client generator copy"), Generator))
	{
		return false;
	}
	// A locally spawned actor has authority. The role is changed before play begins so that
	// start-up already runs as on a client.
	Generator->SetRole(ROLE_SimulatedProxy);

	// Start-up with only the default theme announces nothing.
	const FText Pending = FText::FromString(TEXT("Restoring saved level"));
	GameInstance->CurrentLevelName = Pending;
	// Cards are compared with this starting count, so any that already exist do not disturb the
	// result.
	const int32 Cards = CountArrivalCards(World.Get());
	UOstrelLevelTheme* Lobby = LoadTheme(TEXT("/Game/Ostrel/Themes/DA_Lobby.DA_Lobby"));
	Generator->CurrentTheme = Lobby;
	Generator->bWorldSeedReady = false;
	Generator->DispatchBeginPlay();
	TestEqual(TEXT("Startup default theme cannot announce Level 0 before saved destination arrives"), CountArrivalCards(World.Get()), Cards);
	TestEqual(TEXT("Startup default theme cannot overwrite pending local identity"), GameInstance->CurrentLevelName, Pending);

	// The restored destination replicates; the survivor already stands in its recorded cell (5, 5).
	Generator->CurrentTheme = Saved;
	// A stale label is put in place while the theme pointer already equals the destination. The
	// label can therefore be corrected only if the update does not depend on the pointer changing.
	GameInstance->CurrentLevelName = FText::FromString(TEXT("Level 0"));
	Generator->WorldSeed = 123456;
	Generator->bWorldSeedReady = true;
	// The extra half room puts the pawn in the middle of cell 5, well away from the borders where
	// rounding could choose a neighbour.
	const double CellCentre = 5.5 * Saved->RoomSize;
	Own->SetActorLocation(FVector(CellCentre, CellCentre, Saved->LevelZOffset + 91.0));
	FLevelLayerInfo Layer;
	Layer.Theme = Saved;
	Layer.bInitialized = true;
	Layer.LayerIndex = 1;
	Generator->LevelLayers.Add(Layer);
	FPlayerThemeState State;
	State.PlayerPawn = Own;
	State.CurrentTheme = Saved;
	State.LevelZOffset = Saved->LevelZOffset;
	State.LayerIndex = 1;
	State.GridX = 5;
	State.GridY = 5;
	Generator->PlayerThemeStates.Add(State);
	// A full square of this radius would be 25 by 25, or 625 rooms. The limit of 14 below shows
	// that entry loads only a small part at once.
	Generator->RenderRadius = 12;
	const UOstrelLevelTheme* Local = Saved;
	// Called by hand because nothing replicates here. Seed, layer, state and pawn position must
	// already be set, as this call has to find the pawn ready.
	Generator->OnRep_PlayerThemeStates();
	TestTrue(TEXT("Client entry collision is bounded even at maximum view radius"), Generator->LoadedRooms.Num() < 14);
	TestEqual(TEXT("Equal replicated pointer still updates initial local level label"), GameInstance->CurrentLevelName, Saved->LevelName);
	TestEqual(TEXT("Validated restored destination creates exactly one arrival popup"), CountArrivalCards(World.Get()), Cards + 1);
	TestEqual(TEXT("Local generation adopts the authoritative layer"), Generator->GetActiveLayerIndex(), 1);
	TestEqual(TEXT("Visual readiness tracks the local theme independently"), Generator->GetLocalVisualTheme(), Local);

	// Another player's level becomes the shared generator's theme.
	UOstrelLevelTheme* Foreign = NewTransientTheme(TEXT("OtherPlayersLevel"));
	Foreign->LevelName = FText::FromString(TEXT("Other player's level"));
	Generator->CurrentTheme = Foreign;
	// Only the shared theme has changed; the local player's state still names the saved
	// destination and has to take precedence.
	Generator->OnRep_CurrentTheme();
	TestEqual(TEXT("Shared replication cannot replace the local streaming theme"), static_cast<const UOstrelLevelTheme*>(Generator->GetCurrentTheme()), Local);
	TestEqual(TEXT("Another player's global theme cannot overwrite the local label"), GameInstance->CurrentLevelName, Saved->LevelName);
	TestEqual(TEXT("Another player's global theme cannot change local visual identity"), Generator->GetLocalVisualTheme(), Local);

	// A remote player joins the lobby while the local survivor walks on.
	AOstrelPlayer* Remote = World.Spawn<AOstrelPlayer>();
	if (!TestNotNull(TEXT("Remote survivor"), Remote))
	{
		return false;
	}
	FPlayerThemeState RemoteState;
	RemoteState.PlayerPawn = Remote;
	RemoteState.CurrentTheme = Lobby;
	RemoteState.LayerIndex = 0;
	Generator->PlayerThemeStates.Add(RemoteState);
	// The pawn walks away while its state still records cell (5, 5). Testing readiness against
	// that cell again would wrongly send a player who has already entered back to waiting.
	Own->SetActorLocation(Own->GetActorLocation() + FVector(15000.0, 0.0, 0.0));
	const FVector Walking = Own->GetActorLocation();
	// Counted after the move and before the notifications, so a difference can come only from the
	// handling of the remote player's data.
	const int32 Rooms = Generator->LoadedRooms.Num();
	Generator->CurrentTheme = Lobby;
	Generator->OnRep_CurrentTheme();
	Generator->OnRep_PlayerThemeStates();
	TestFalse(TEXT("Remote join/transition cannot put an already-moving local player into entry wait"), Generator->IsClientEntryWaiting());
	TestEqual(TEXT("Remote join/transition does not teleport the local pawn"), Own->GetActorLocation(), Walking, Tolerance);
	TestEqual(TEXT("Remote join/transition does not synchronously rebuild local rooms"), Generator->LoadedRooms.Num(), Rooms);
	World.Destroy();
	return true;
}
