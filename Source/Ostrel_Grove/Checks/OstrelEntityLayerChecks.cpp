// Foundation checks of how level layers isolate the entities: a stalker only sees, targets, hears and kills players
// on its own layer and measures travel with its own layer's tile size and floor; a Smiler hides in dark rooms and
// gives up an unprovoked chase; entity rules, Smiler darkness and light recovery act per layer, never by the
// generator's shared current theme.

#include "Ostrel_Grove/Checks/OstrelCheckFrame.h"

#include "Engine/Components/BoxComponent.h"
#include "Engine/Components/CapsuleComponent.h"
#include "Engine/Components/PointLightComponent.h"
#include "Engine/Movement/CharacterMovementComponent.h"
#include "Engine/World/World.h"
#include "Ostrel_Grove/Generation/OstrelLevelGenerator.h"
#include "Ostrel_Grove/Generation/OstrelLevelTheme.h"
#include "Ostrel_Grove/Player/OstrelPlayer.h"
#include "Ostrel_Grove/Stalkers/OstrelStalker.h"

namespace
{
// Sets up small worlds of layers, rooms, players and stalkers by writing straight into the
// generator's lists, then calls single stalker and generator methods and compares the results. The
// helpers here fill LevelLayers, LoadedRooms, PlayerThemeStates and AllPlayerPawns without
// generating a level. One test runs the steps of FStalkerTargetLayerRun, which share one stalker
// and two players and depend on their order. The other puts three themes on three layers and sets
// the generator's shared theme against them, so that a result taken from the shared theme shows up
// as a wrong value.
void AddLayer(AOstrelLevelGenerator& Generator, UOstrelLevelTheme* Theme, int32 Layer)
{
	FLevelLayerInfo Info;
	Info.Theme = Theme;
	Info.LayerIndex = Layer;
	Generator.LevelLayers.Add(Info);
}

// A loaded room of the cell and layer, lit by a new point light when asked.
FRoomData& AddRoom(AOstrelLevelGenerator& Generator, int32 X, int32 Y, int32 Layer, bool bLit)
{
	FRoomData& Room = Generator.LoadedRooms.Add(AOstrelLevelGenerator::MakeRoomKey(X, Y, Layer));
	Room.GridX = X;
	Room.GridY = Y;
	Room.LayerIndex = Layer;
	if (bLit)
	{
		// The generator is the light's outer object; the light is not registered, as the checks
		// need its presence and not its glow.
		Room.Light = NewObject<UPointLightComponent>(&Generator);
	}
	return Room;
}

// Null when no such room is loaded. The pointer leads into the map, so it holds good only until
// the next room is added.
FRoomData* FindRoom(AOstrelLevelGenerator& Generator, int32 X, int32 Y, int32 Layer)
{
	return Generator.LoadedRooms.Find(AOstrelLevelGenerator::MakeRoomKey(X, Y, Layer));
}

// Gives the stored state itself, not a copy, so a caller can move a player to another layer by
// writing LayerIndex. Null when the pawn has no state.
FPlayerThemeState* FindThemeState(AOstrelLevelGenerator& Generator, const APawn* Pawn)
{
	return Generator.PlayerThemeStates.FindByPredicate([Pawn](const FPlayerThemeState& State) { return State.PlayerPawn.Get() == Pawn; });
}

// Enters the player in both the theme states, which give its layer, and the pawn list. Calm means
// full sanity; otherwise it is 0, the strongest lure for a selector that goes by sanity. Null when
// the spawn fails, with nothing entered.
AOstrelPlayer* AddPlayer(const OstrelChecks::FCheckWorld& World, AOstrelLevelGenerator& Generator, const FVector& Location, bool bCalm, int32 Layer)
{
	AOstrelPlayer* Player = World.Spawn<AOstrelPlayer>();
	if (!Player)
	{
		return nullptr;
	}
	Player->SetActorLocation(Location);
	Player->CurrentSanity = bCalm ? Player->MaxSanity : 0.0f;
	FPlayerThemeState State;
	State.PlayerPawn = Player;
	State.LayerIndex = Layer;
	Generator.PlayerThemeStates.Add(State);
	Generator.AllPlayerPawns.Add(Player);
	return Player;
}

// Type and layer are set before the generator is linked, so the stalker already has its own layer
// at that point. RegisterStalker is left to the caller, because registration is itself checked.
// Null when the spawn fails.
AOstrelStalker* AddStalker(const OstrelChecks::FCheckWorld& World, AOstrelLevelGenerator& Generator, EStalkerEntityType Type, int32 Layer)
{
	AOstrelStalker* Stalker = World.Spawn<AOstrelStalker>();
	if (Stalker)
	{
		Stalker->EntityType = Type;
		Stalker->EntityLayerIndex = Layer;
		Stalker->SetLevelGenerator(&Generator);
	}
	return Stalker;
}

// Holds references to the fixture of one test and the two players its steps share.
// SameLayerTargets creates the players, and the steps after it use them without a null test, so
// they may run only when it returned true. CrossLayerSignals has to be last, because it moves Near
// off the stalker's layer.
class FStalkerTargetLayerRun
{
public:
	FStalkerTargetLayerRun(FAutomationTestBase& InCheck, const OstrelChecks::FCheckWorld& InWorld, AOstrelLevelGenerator& InGenerator, AOstrelStalker& InStalker)
		: Check(InCheck), World(InWorld), Generator(InGenerator), Stalker(InStalker)
	{
	}

	void OwnLayerMeasures();
	bool SameLayerTargets();
	void WallsAndDistance();
	void RegistrationAndHiding();
	void CrossLayerSignals();

private:
	FAutomationTestBase& Check;
	const OstrelChecks::FCheckWorld& World;
	AOstrelLevelGenerator& Generator;
	AOstrelStalker& Stalker;
	AOstrelPlayer* Near = nullptr;
	AOstrelPlayer* Other = nullptr;
};

// Needs just the layer and room that the test has set up, so it can run before there are players.
void FStalkerTargetLayerRun::OwnLayerMeasures()
{
	Check.TestEqual(TEXT("Entity travel uses its own tile size"), Stalker.GetEntityRoomSize(), 200.0f, OstrelChecks::Tolerance);
	// The theme of layer 0 has a level offset of 10000 cm, which is added to the generator's own
	// floor offset.
	Check.TestEqual(TEXT("Teleport floor ignores another active layer"), Generator.GetLayerFloorZ(0), Generator.FloorZOffset + 10000.0f,
		OstrelChecks::Tolerance);
	// At 200 cm a tile, (50, 50) lies in cell (0, 0), the one loaded room; the height is 90 cm
	// above the layer's 10000 cm offset.
	Check.TestTrue(TEXT("Own-layer loaded room is usable"), Generator.IsWorldLocationInLoadedRoom(FVector(50.0, 50.0, 10090.0), 0));
	Check.TestFalse(TEXT("A room on another layer cannot satisfy a loaded-room check"), Generator.IsWorldLocationInLoadedRoom(FVector(50.0, 50.0, 0.0), 1));
}

// Sets a trap for both selectors: Other is 1 cm from the origin with sanity 0 but on layer 1,
// while Near is 1000 cm away and calm on layer 0. A selector that forgot the layer would pick
// Other by distance and by sanity alike. Returns false when a player is missing.
bool FStalkerTargetLayerRun::SameLayerTargets()
{
	Near = AddPlayer(World, Generator, FVector(1000.0, 0.0, 0.0), true, 0);
	Other = AddPlayer(World, Generator, FVector(1.0, 0.0, 0.0), false, 1);
	if (!Check.TestTrue(TEXT("Stalker layer fixture has its players"), Near && Other))
	{
		return false;
	}
	Check.TestTrue(TEXT("Player on the entity's layer is eligible"), Stalker.IsTargetOnEntityLayer(Near));
	Check.TestFalse(TEXT("Physical proximity cannot bypass another layer"), Stalker.IsTargetOnEntityLayer(Other));
	Check.TestTrue(TEXT("Nearest selector ignores closer players on other layers"), Stalker.FindNearestTarget() == Near);
	Check.TestTrue(TEXT("Sanity selector ignores frightened players on other layers"), Stalker.FindSmilerTarget() == Near);
	const UCapsuleComponent* Capsule = Stalker.GetCapsuleComponent();
	// Ignoring the pawn channel means the stalker's capsule cannot block a player, even one on
	// another layer who shares its coordinates.
	Check.TestTrue(TEXT("Entity capsule cannot invisibly pin a player"), Capsule && Capsule->GetCollisionResponseToChannel(ECC_Pawn) == ECR_Ignore);
	return true;
}

void FStalkerTargetLayerRun::WallsAndDistance()
{
	Near->SetActorLocation(FVector(20000.0, 0.0, 0.0));
	Check.TestNull(TEXT("Smiler cannot acquire a player 200 metres away"), Stalker.FindSmilerTarget());
	// Back to the place where the Smiler selector found Near before, so that the wall is the one
	// thing that differs in the next lookup.
	Near->SetActorLocation(FVector(1000.0, 0.0, 0.0));

	AActor* Wall = World.Spawn<AActor>();
	UBoxComponent* Box = Wall ? NewObject<UBoxComponent>(Wall) : nullptr;
	if (!Check.TestNotNull(TEXT("Stalker layer fixture has its wall"), Box))
	{
		return;
	}
	Wall->SetRootComponent(Box);
	// These are half extents: centred at X 500, the wall spans X 475 to 525, Y -300 to 300 and Z
	// -240 to 360, across the straight line to Near at X 1000.
	Box->SetBoxExtent(FVector(25.0, 300.0, 300.0));
	Box->SetWorldLocation(FVector(500.0, 0.0, 60.0));
	Box->SetCollisionProfileName(FName(TEXT("BlockAll")));
	// Registered last, so that the physics body is made with the size, place and collision profile
	// already set.
	Box->RegisterComponent();
	Check.TestNull(TEXT("A solid wall prevents new Smiler target acquisition"), Stalker.FindSmilerTarget());
	// The wall must stop blocking at once, as later steps look for Near again at the same place.
	Box->SetCollisionEnabled(ECollisionEnabled::NoCollision);
	Wall->Destroy();
}

// Expects Near at its usual place with the wall gone. It turns the stalker into a Smiler, and the
// type stays so for the next step.
void FStalkerTargetLayerRun::RegistrationAndHiding()
{
	Generator.RegisterStalker(&Stalker);
	// The repeat is deliberate: a second registration of the same stalker must leave one entry in
	// the list.
	Generator.RegisterStalker(&Stalker);
	Check.TestEqual(TEXT("Replicated stalker registers once for local lighting"), Generator.SpawnedStalkers.Num(), 1);
	Check.TestTrue(TEXT("Registered replicated stalker resolves its generator"), Stalker.LevelGenerator.Get() == &Generator);

	if (FRoomData* Lit = FindRoom(Generator, 0, 0, 0))
	{
		// The starting room was made dark; it gets a light here so that the nearer choice is the
		// wrong one. The pointer is not used after this block, since the next addition may move
		// the room.
		Lit->Light = NewObject<UPointLightComponent>(&Generator);
	}
	AddRoom(Generator, 1, 0, 0, false);
	FVector Hiding = FVector::ZeroVector;
	Check.TestTrue(TEXT("Smiler can select a loaded dark hiding room"), Generator.FindStalkerSpawnLocation(0, FVector::ZeroVector, Hiding));
	// The middle of cell 1 at 200 cm a tile is (1 + 0.5) * 200 = 300; the lit room would have
	// given 100.
	Check.TestEqual(TEXT("Dark room preferred over lit nearer room"), Hiding.X, 300.0, 0.0001);

	Stalker.EntityType = EStalkerEntityType::Smiler;
	Stalker.SetState(EStalkerState::Chasing);
	// One update is enough: Near is calm and nothing has provoked the Smiler, so it must leave the
	// chase in this call.
	Stalker.UpdateChasing(0.1f);
	Check.TestEqual(TEXT("Unprovoked Smiler returns to lurking"), static_cast<int32>(Stalker.CurrentState), static_cast<int32>(EStalkerState::Roaming));
	Check.TestTrue(TEXT("Isolation selector uses only same-layer teammates"), Stalker.FindIsolatedTarget() == Near);
}

// Sends a voice and a kill from the wrong layer and compares the state before and after, then
// moves Near away. Nothing restores Near's layer.
void FStalkerTargetLayerRun::CrossLayerSignals()
{
	const float Alert = Stalker.VoiceAttraction;
	Stalker.OnVoiceDetected(Other, 3.0f);
	Check.TestEqual(TEXT("Cross-layer voice cannot attract an entity"), Stalker.VoiceAttraction, Alert, OstrelChecks::Tolerance);
	// Taken before the kill, so the check holds for whichever movement mode the player happens to
	// be in.
	const EMovementMode Mode = Other->GetCharacterMovement()->MovementMode;
	Stalker.FinishKill(Other);
	Check.TestEqual(TEXT("Cross-layer kill cannot freeze the player"), static_cast<int32>(Other->GetCharacterMovement()->MovementMode.GetValue()),
		static_cast<int32>(Mode));

	if (FPlayerThemeState* State = FindThemeState(Generator, Near))
	{
		// Near joins Other on layer 1, which leaves layer 0 without players. No tick runs before
		// the checks below, so they also show that the layer is read at the time of the call.
		State->LayerIndex = 1;
	}
	Check.TestFalse(TEXT("A transition immediately invalidates the former target"), Stalker.IsTargetOnEntityLayer(Near));
	Check.TestNull(TEXT("No same-layer player produces no target"), Stalker.FindNearestTarget());
}
} // namespace

// Runs the steps on one stalker and one dark room on layer 0, with a 200 cm theme whose level lies
// 10000 cm up.
IMPLEMENT_SIMPLE_AUTOMATION_TEST(FOstrelStalkerTargetLayerTest, "Ostrel.Foundation.StalkerTargetLayer", OstrelChecks::EditorCheckFlags)

bool FOstrelStalkerTargetLayerTest::RunTest(const FString& Parameters)
{
	OstrelChecks::FCheckWorld World(true);
	// Each spawn depends on the one before, so a failed world or generator leaves null pointers
	// for the check below to report instead of a dereference.
	AOstrelLevelGenerator* Generator = World ? World.Spawn<AOstrelLevelGenerator>() : nullptr;
	AOstrelStalker* Stalker = Generator ? AddStalker(World, *Generator, EStalkerEntityType::Default, 0) : nullptr;
	if (!TestNotNull(TEXT("Stalker layer fixture has a generator"), Generator) || !TestNotNull(TEXT("Stalker layer fixture has a stalker"), Stalker))
	{
		return false;
	}
	UOstrelLevelTheme* Theme = OstrelChecks::NewTransientTheme(TEXT("StalkerLayer"));
	Theme->RoomSize = 200.0f;
	Theme->LevelZOffset = 10000.0f;
	AddLayer(*Generator, Theme, 0);
	AddRoom(*Generator, 0, 0, 0, false);

	FStalkerTargetLayerRun Run(*this, World, *Generator, *Stalker);
	Run.OwnLayerMeasures();
	if (Run.SameLayerTargets())
	{
		Run.WallsAndDistance();
		Run.RegistrationAndHiding();
		Run.CrossLayerSignals();
	}
	return true;
}

// Gives each of three layers its own theme and stalker, then keeps the shared theme on a layer
// other than the one being judged. The tile sizes of 200 and 1500 cm and the recovery speeds
// differ so that a mix-up changes the numbers.
IMPLEMENT_SIMPLE_AUTOMATION_TEST(FOstrelEntityLayerTest, "Ostrel.Foundation.EntityLayerIsolation", OstrelChecks::EditorCheckFlags)

bool FOstrelEntityLayerTest::RunTest(const FString& Parameters)
{
	OstrelChecks::FCheckWorld World(true);
	AOstrelLevelGenerator* Generator = World ? World.Spawn<AOstrelLevelGenerator>() : nullptr;
	if (!TestNotNull(TEXT("Entity layer fixture has a generator"), Generator))
	{
		return false;
	}
	UOstrelLevelTheme* Maze = OstrelChecks::NewTransientTheme(TEXT("EntityLayerMaze"));
	Maze->bAllowEntitySpawns = true;
	Maze->bAllowSmilers = true;
	Maze->RoomSize = 200.0f;
	UOstrelLevelTheme* Safe = OstrelChecks::NewTransientTheme(TEXT("EntityLayerSafe"));
	Safe->bAllowEntitySpawns = false;
	Safe->bAllowSmilers = false;
	Safe->RoomSize = 1500.0f;
	UOstrelLevelTheme* Party = OstrelChecks::NewTransientTheme(TEXT("EntityLayerParty"));
	Party->bAllowEntitySpawns = true;
	Party->bAllowSmilers = false;
	Party->StalkerEntityType = EStalkerEntityType::Partygoer;
	AddLayer(*Generator, Maze, 0);
	AddLayer(*Generator, Safe, 1);
	AddLayer(*Generator, Party, 2);

	AOstrelStalker* MazeSmiler = AddStalker(World, *Generator, EStalkerEntityType::Smiler, 0);
	AOstrelStalker* SafeSmiler = AddStalker(World, *Generator, EStalkerEntityType::Smiler, 1);
	AOstrelStalker* Partygoer = AddStalker(World, *Generator, EStalkerEntityType::Partygoer, 2);
	if (!TestTrue(TEXT("Entity layer fixture has its stalkers"), MazeSmiler && SafeSmiler && Partygoer))
	{
		return false;
	}
	for (AOstrelStalker* Stalker : {MazeSmiler, SafeSmiler, Partygoer})
	{
		Generator->RegisterStalker(Stalker);
	}
	// The shared theme now forbids entities, while layers 0 and 2 allow them. Judged by it, all
	// three stalkers would go; judged by layer, just the Smiler on layer 1.
	Generator->CurrentTheme = Safe;
	Generator->SetActiveLayer(1);
	Generator->EnforceStalkerLayers();
	TestFalse(TEXT("A safe active level cannot destroy a different layer's Smiler"), MazeSmiler->IsActorBeingDestroyed());
	TestTrue(TEXT("A party level cannot convert another layer's Smiler"), MazeSmiler->EntityType == EStalkerEntityType::Smiler);
	TestTrue(TEXT("A forbidden entity is removed only in its own safe layer"), SafeSmiler->IsActorBeingDestroyed());
	TestFalse(TEXT("Allowed party entities remain in their own layer"), Partygoer->IsActorBeingDestroyed());

	// Rooms are found again after each addition: adding may move the others.
	AddRoom(*Generator, 0, 0, 0, true);
	AddRoom(*Generator, 0, 0, 1, true);
	FindRoom(*Generator, 0, 0, 0)->LightDimFactor = 1.0f;
	FindRoom(*Generator, 0, 0, 1)->LightDimFactor = 1.0f;
	// At the maze's 200 cm the middle of cell (0, 0) is (100, 100), right at this point. At the
	// active theme's 1500 cm it would be (750, 750), about 919 cm away and beyond the 300 cm
	// reach.
	Generator->DarkenLightsAround(FVector(100.0, 100.0, 0.0), 300.0f, 0);
	TestEqual(TEXT("Smiler dims its own layer despite a different active theme/tile size"), FindRoom(*Generator, 0, 0, 0)->LightDimFactor, 0.0f,
		OstrelChecks::Tolerance);
	TestEqual(TEXT("Other layer's room lighting is unchanged"), FindRoom(*Generator, 0, 0, 1)->LightDimFactor, 1.0f, OstrelChecks::Tolerance);

	Maze->LightDimRecoverySpeed = 1.0f;
	Safe->LightDimRecoverySpeed = 4.0f;
	// The maze room is already at 0 from the darkening above; this one is set to match, so that
	// both recover from the same start.
	FindRoom(*Generator, 0, 0, 1)->LightDimFactor = 0.0f;
	// In 0.1 s a speed of 1 gives back 0.1 and a speed of 4 gives back 0.4, so one rate used for
	// both layers would fail one of the checks.
	Generator->RestoreDimmedRoomLights(0.1f, true);
	TestEqual(TEXT("Maze darkness recovers at its own rate with a remote safe theme active"), FindRoom(*Generator, 0, 0, 0)->LightDimFactor, 0.1f, 1e-8f);
	TestEqual(TEXT("Safe layer recovers at its own independent rate"), FindRoom(*Generator, 0, 0, 1)->LightDimFactor, 0.4f, 1e-8f);

	// The same recovery is repeated under a third theme, and the maze must again reach 0.1 from 0.
	Generator->CurrentTheme = Party;
	FindRoom(*Generator, 0, 0, 0)->LightDimFactor = 0.0f;
	FindRoom(*Generator, 0, 0, 1)->LightDimFactor = 0.0f;
	Generator->RestoreDimmedRoomLights(0.1f, true);
	TestEqual(TEXT("Changing the shared generation theme cannot change maze recovery"), FindRoom(*Generator, 0, 0, 0)->LightDimFactor, 0.1f, 1e-8f);
	return true;
}
