// Checks of the horde chase of the linear hallways: a finisher is spared as it was, and every hallway layer runs its
// own chase on its own clock and corridor, from the first survivor to a fresh group; the real "Level !" corridor
// admits its survivors with floor to stand on up to and beyond its finish.

#include "Core/FileHelper.h"
#include "Core/Json/JsonObject.h"
#include "Core/Json/JsonSerializer.h"
#include "Core/Json/JsonValue.h"
#include "CoreUObject/UObjectGlobals.h"
#include "Engine/Components/CapsuleComponent.h"
#include "Engine/GameFramework/PlayerController.h"
#include "Engine/Movement/CharacterMovementComponent.h"
#include "Engine/World/World.h"
#include "Ostrel_Grove/Checks/OstrelCheckFrame.h"
#include "Ostrel_Grove/Checks/OstrelFoundationChecks.h"
#include "Ostrel_Grove/Generation/OstrelLevelGenerator.h"
#include "Ostrel_Grove/Generation/OstrelLevelTheme.h"
#include "Ostrel_Grove/Items/OstrelInventory.h"
#include "Ostrel_Grove/Items/OstrelItem.h"
#include "Ostrel_Grove/Player/OstrelPlayer.h"
#include "Ostrel_Grove/Stalkers/OstrelChaseController.h"
#include "PhysicsCore/CollisionQueryParams.h"
#include "PhysicsCore/HitResult.h"
#include "PhysicsCore/OverlapResult.h"

namespace
{
// Ten tiles down the corridor, far ahead of the hordes, whose progress in the layer checks reaches
// only a few hundred units.
constexpr double RunnerY = 10000.0;
// Far beyond the finish line of a 1000-tile hallway of 1000-unit tiles.
constexpr double PastTheFinishY = 1000000.0;
constexpr double RunnerHeight = 91.0;

// A linear hallway horde chase with 1000-unit tiles and no safe zone.
UOstrelLevelTheme* NewChaseTheme(const TCHAR* Name, float StartDelay, float Speed)
{
	UOstrelLevelTheme* Theme = OstrelChecks::NewTransientTheme(Name);
	Theme->bLinearHallway = true;
	Theme->bHordeChase = true;
	// With no safe zone the start delay alone holds the horde back, which keeps the expected
	// progress a plain product of speed and time. The safe-zone check sets its own tiles
	// afterwards.
	Theme->HallwaySafeZoneTiles = 0;
	Theme->RoomSize = 1000.0f;
	Theme->HordeStartDelay = StartDelay;
	Theme->HordeSpeed = Speed;
	return Theme;
}

// Ties a chase the test spawned itself to its theme and layer index, which the generator needs to
// find it through its layer list.
void AddLayerRecord(AOstrelLevelGenerator& Generator, UOstrelLevelTheme* Theme, int32 LayerIndex, AOstrelChaseController* Chase)
{
	FLevelLayerInfo Layer;
	Layer.Theme = Theme;
	Layer.LayerIndex = LayerIndex;
	Layer.ChaseController = Chase;
	Generator.LevelLayers.Add(Layer);
}

// A finisher that was destroyed reads as null and would match a null pawn, so callers pass a pawn
// they know exists.
bool IsFinisherOf(const AOstrelChaseController& Chase, const APawn* Pawn)
{
	return Chase.Finishers.ContainsByPredicate([Pawn](const TWeakObjectPtr<APawn>& Finisher) { return Finisher.Get() == Pawn; });
}

FString FormatVector(const FVector& Vector)
{
	return FString::Printf(TEXT("X=%3.3f Y=%3.3f Z=%3.3f"), Vector.X, Vector.Y, Vector.Z);
}

// A player of the generator, possessed by a controller of its own.
AOstrelPlayer* SpawnCorridorSurvivor(UWorld& World, AOstrelLevelGenerator& Generator, const FVector& Location, APlayerController*& OutController)
{
	AOstrelPlayer* Player = World.SpawnActor<AOstrelPlayer>(AOstrelPlayer::StaticClass(), Location, FRotator::ZeroRotator);
	OutController = Cast<APlayerController>(World.SpawnActor(APlayerController::StaticClass()));
	if (Player)
	{
		Player->LevelGenerator = &Generator;
	}
	// Either spawn can fail, and possession needs both. The player is returned even without a
	// controller, which the caller gets separately.
	if (Player && OutController)
	{
		OutController->Possess(Player);
	}
	return Player;
}

// False both when the generator has no state for the player and when that state names another
// theme, so one call tells whether a transition took hold.
bool NamesTheme(AOstrelLevelGenerator& Generator, AOstrelPlayer& Player, const UOstrelLevelTheme* Theme)
{
	FPlayerThemeState State;
	return Generator.GetPlayerThemeStateByRef(&Player, State) && State.CurrentTheme.Get() == Theme;
}

// What stands at the finish of the corridor, for people: the capsule's blocking overlaps and the floor under it.
bool WriteFinishEvidence(UWorld& World, AOstrelLevelGenerator& Generator, AOstrelPlayer& Player, int32 Seed, int32 LengthTiles,
	const FVector& LastOrigin, const FVector& FinishPosition)
{
	// The result says only whether the file was saved. Blocking components or a missing floor are
	// recorded in it but do not fail the test here.
	const UCapsuleComponent* Capsule = Player.GetCapsuleComponent();
	const TSharedRef<FJsonObject> Evidence = MakeShared<FJsonObject>();
	Evidence->SetNumberField(TEXT("seed"), Seed);
	Evidence->SetNumberField(TEXT("room_size"), Generator.RoomSize);
	Evidence->SetNumberField(TEXT("length_tiles"), LengthTiles);
	Evidence->SetStringField(TEXT("last_origin"), FormatVector(LastOrigin));
	Evidence->SetStringField(TEXT("finish_position"), FormatVector(FinishPosition));
	// Tiles count from zero, so the last one is the length less one.
	Evidence->SetBoolField(TEXT("last_room_loaded"), Generator.IsRoomLoaded(0, LengthTiles - 1));

	// Ignores the player, whose own capsule would otherwise turn up in the overlap and stop the
	// floor trace.
	FCollisionQueryParams Query(FName(TEXT("CorridorFinishGeometryAudit")), false, &Player);
	TArray<FOverlapResult> Overlaps;
	// Uses the player's own capsule shape and collision type, so the report shows what would block
	// this player at that point.
	World.OverlapMultiByChannel(Overlaps, FinishPosition, FQuat::Identity, Capsule->GetCollisionObjectType(), Capsule->GetCollisionShape(), Query);
	TArray<TSharedPtr<FJsonValue>> Blocking;
	for (const FOverlapResult& Overlap : Overlaps)
	{
		const UPrimitiveComponent* Component = Overlap.GetComponent();
		// The query also returns components that merely overlap; only those that block are of
		// interest.
		if (!Overlap.bBlockingHit || !Component)
		{
			continue;
		}
		const FBox Bounds = Component->Bounds.GetBox();
		const TSharedRef<FJsonObject> Entry = MakeShared<FJsonObject>();
		Entry->SetStringField(TEXT("component"), Component->GetName());
		// Measured from the origin of the last tile, so the reports of different seeds and lengths
		// can be laid side by side.
		Entry->SetStringField(TEXT("relative_min"), FormatVector(Bounds.Min - LastOrigin));
		Entry->SetStringField(TEXT("relative_max"), FormatVector(Bounds.Max - LastOrigin));
		Blocking.Add(MakeShared<FJsonValueObject>(Entry));
	}
	Evidence->SetArrayField(TEXT("blocking_components"), Blocking);

	FHitResult Floor;
	// The trace starts at the capsule's centre, so adding the half height makes it reach 500 units
	// below the feet.
	const FVector Below = FinishPosition - FVector(0.0, 0.0, Capsule->GetScaledCapsuleHalfHeight() + 500.0);
	const bool bFloor = World.LineTraceSingleByChannel(Floor, FinishPosition, Below, ECC_Visibility, Query);
	Evidence->SetBoolField(TEXT("floor_hit"), bFloor);
	// Without a hit there is no actor to ask, so the field is false. It is also false when the
	// floor is part of another actor.
	Evidence->SetBoolField(TEXT("floor_belongs_to_generator"), bFloor && Floor.GetActor() == &Generator);
	Evidence->SetStringField(TEXT("floor_normal"), FormatVector(Floor.Normal));

	FString Text;
	FJsonSerializer::Serialize(Evidence, TJsonWriterFactory<>::Create(&Text));
	// The seed in the name keeps the reports of the three seeds apart.
	const FString Path = OstrelChecks::MakeSavedFilePath(TEXT("GeometryQA"), FString::Printf(TEXT("corridor-finish-%d.json"), Seed));
	return FFileHelper::SaveStringToFile(Text, *Path);
}

// The first and a second survivor entering the real corridor in a fresh world of that seed.
void CheckRealCorridor(FAutomationTestBase& Test, UOstrelLevelTheme* Run, int32 Seed)
{
	OstrelChecks::FCheckWorld World(false);
	AOstrelLevelGenerator* Generator = World ? World.Spawn<AOstrelLevelGenerator>() : nullptr;
	if (!Test.TestNotNull(TEXT("Corridor arrival generator exists"), Generator))
	{
		return;
	}
	// The seed is fixed before any layer or room is asked for, so what follows is generated from
	// it.
	Generator->WorldSeed = Seed;
	Generator->bWorldSeedReady = true;

	// A new corridor layer and its arrival cell.
	const FLevelLayerInfo* Layer = Generator->GetOrCreateLayerForTheme(Run);
	if (!Test.TestNotNull(TEXT("Corridor layer exists"), Layer))
	{
		return;
	}
	// Read before any survivor arrives, so the values come from creating the layer and not from an
	// entry.
	Test.TestEqual(TEXT("A new corridor layer starts at its fixed arrival X before any bounds check"), Layer->StartingGridX, 0);
	Test.TestEqual(TEXT("A new corridor layer starts at its fixed arrival Y before any bounds check"), Layer->StartingGridY, 0);
	Test.TestTrue(TEXT("Uninitialized corridor bounds admit the intended first arrival cell"), Generator->IsCellInsideLevel(0, 0, Layer->LayerIndex));

	// The first survivor, looking anywhere but down the corridor.
	APlayerController* Controller = nullptr;
	AOstrelPlayer* Player = SpawnCorridorSurvivor(*World.Get(), *Generator, FVector::ZeroVector, Controller);
	if (!Test.TestNotNull(TEXT("Corridor survivor exists"), Player) || !Test.TestNotNull(TEXT("Corridor survivor is controlled"), Controller))
	{
		return;
	}
	// Yaw -120 is 150 degrees away from the corridor's yaw of 90, and the pitch is off too. The
	// facing check below can therefore pass only if the arrival turned the controller.
	Controller->SetControlRotation(FRotator(15.0, -120.0, 0.0));
	Generator->NoclipToLevel(Run, Player);
	// Entering returns nothing that is checked here, so the player's theme state serves as proof.
	// Without it the later checks would measure the wrong place.
	if (!Test.TestTrue(TEXT("First Level ! entry completes its actual authoritative transition"), NamesTheme(*Generator, *Player, Run)))
	{
		return;
	}
	Test.TestTrue(TEXT("First Level ! arrival has generated supporting floor"), Generator->IsCheckpointValidForPawn(Player, Player->GetActorLocation()));
	const AOstrelChaseController* Chase = Generator->GetChaseControllerForPawn(Player);
	Test.TestTrue(TEXT("First corridor entry initializes its own runtime"),
		Chase && Chase->Generator.IsValid() && Chase->Theme && Chase->LengthTiles > 0);
	// Normalizing brings the angles into the range around zero, so a pitch of 360 counts as 0. Yaw
	// 90 looks along positive Y, the way the corridor runs.
	const FRotator Facing = Controller->GetControlRotation().GetNormalized();
	Test.TestTrue(TEXT("Corridor arrival aligns the owning controller with the forward route"),
		FMath::Abs(Facing.Pitch) <= 0.1 && FMath::Abs(Facing.Yaw - 90.0) <= 0.1 && FMath::Abs(Facing.Roll) <= 0.1);
	// The check above reports a missing chase but does not stop the function, and the length is
	// read from it next.
	if (!Chase)
	{
		return;
	}

	// Clear supported floor on a side lane before the finish and beyond it.
	const int32 Length = Chase->LengthTiles;
	// The last two tiles are generated by hand, because the checks below need the far end while
	// the survivor stands at the start.
	Generator->GenerateRoom(0, Length - 2);
	Generator->GenerateRoom(0, Length - 1);
	const FVector LastOrigin = Generator->GetCellWorldLocation(0, Length - 1);
	const double RoomSize = Run->RoomSize;
	FPlayerThemeState State;
	Generator->GetPlayerThemeStateByRef(Player, State);
	// Halfway between the centre line and the side of the interior. A 1000-unit tile with a
	// 400-unit interior gives 500 + 100 = 600 from the tile's origin.
	const double X = LastOrigin.X + 0.5 * RoomSize + 0.25 * Run->HallwayInteriorWidthUnits;
	// The extra unit lifts the capsule's bottom just off the floor, so the floor itself does not
	// count as an obstacle.
	const double Z = Generator->GetLayerFloorZ(State.LayerIndex) + Player->GetCapsuleComponent()->GetScaledCapsuleHalfHeight() + 1.0;
	// The finish lies 15 percent of a tile before its far end, but at least 120 units. A 1000-unit
	// tile puts it at 850, while a 600-unit tile uses 120 instead of 90 and puts it at 480. It is
	// worked out here and not read from the chase.
	const double FinishY = LastOrigin.Y + RoomSize - FMath::Max(0.15 * RoomSize, 120.0);
	Test.TestTrue(TEXT("Actual Level ! retains clear supported floor before its finish on a side lane"),
		Generator->IsCheckpointValidForPawn(Player, FVector(X, FinishY - 260.0, Z)));
	// Ten units past the finish, which is still inside the last tile because the finish keeps at
	// least 120 units from its end.
	const FVector Beyond(X, FinishY + 10.0, Z);
	Test.TestTrue(TEXT("Actual Level ! retains clear supported floor beyond its finish threshold"), Generator->IsCheckpointValidForPawn(Player, Beyond));
	Test.TestTrue(TEXT("Corridor finish collision evidence writes"), WriteFinishEvidence(*World.Get(), *Generator, *Player, Seed, Length, LastOrigin, Beyond));

	// A second survivor joins the running corridor.
	const FVector FirstLocation = Player->GetActorLocation();
	APlayerController* SecondController = nullptr;
	// Spawned well away from the first survivor's spawn point, so that only the entry brings the
	// two together.
	AOstrelPlayer* Second = SpawnCorridorSurvivor(*World.Get(), *Generator, FVector(2000.0, 2000.0, 300.0), SecondController);
	if (!Test.TestNotNull(TEXT("Second corridor survivor exists"), Second))
	{
		return;
	}
	Generator->NoclipToLevel(Run, Second);
	Test.TestTrue(TEXT("A subsequent survivor can enter the initialized corridor"), NamesTheme(*Generator, *Second, Run));
	Test.TestTrue(TEXT("Second arrival does not move the first survivor"), Player->GetActorLocation().Equals(FirstLocation, 0.1));
	// The same pointer means that the second entry joined the running chase and did not start
	// another.
	Test.TestTrue(TEXT("Second arrival reuses the existing corridor runtime"), Generator->GetChaseControllerForPawn(Second) == Chase);
	Test.TestEqual(TEXT("Second arrival does not duplicate the corridor layer"), Generator->LevelLayers.Num(), 1);
}
} // namespace

// Calls FinishRunner directly, without a chase tick or a real corridor, to show what finishing
// leaves alone and what it changes. The death at the end is the counterpart that does take the
// inventory.
IMPLEMENT_SIMPLE_AUTOMATION_TEST(FOstrelChaseSurvivalTest, "Ostrel.Foundation.ChaseSurvival", OstrelChecks::EditorCheckFlags)

bool FOstrelChaseSurvivalTest::RunTest(const FString& Parameters)
{
	OstrelChecks::FCheckWorld World(false);
	AOstrelLevelGenerator* Generator = World ? World.Spawn<AOstrelLevelGenerator>() : nullptr;
	AOstrelPlayer* Player = World ? World.Spawn<AOstrelPlayer>() : nullptr;
	if (!TestNotNull(TEXT("Survival fixture generator exists"), Generator) || !TestNotNull(TEXT("Survival fixture player exists"), Player))
	{
		return false;
	}
	UCharacterMovementComponent* Movement = Player->GetCharacterMovement();
	Movement->SetMovementMode(MOVE_Walking);

	// A used tool, tired and shaken, at a run.
	UOstrelItem* Tool = NewObject<UOstrelItem>(GetTransientPackage());
	Tool->ItemId = FName(TEXT("chase_survivor_tool"));
	Tool->bHasDurability = true;
	Tool->MaxDurability = 100.0f;
	// Condition 23 of 100, like the stamina of 37 and sanity of 42 below, is an odd value that a
	// refill or reset would visibly change.
	Player->Inventory->AddItem(Tool, 1, 23.0f);
	Player->CurrentStamina = 37.0f;
	Player->CurrentSanity = 42.0f;
	// The player must be moving, or the later check that finishing stops it would prove nothing.
	Movement->Velocity = FVector(0.0, 600.0, 0.0);

	UOstrelLevelTheme* Theme = OstrelChecks::NewTransientTheme(TEXT("ChaseSurvivalTheme"));
	Theme->bLinearHallway = true;
	AOstrelChaseController* Chase = World.Spawn<AOstrelChaseController>();
	if (!TestNotNull(TEXT("Survival chase controller exists"), Chase))
	{
		return false;
	}
	Chase->InitializeChase(Generator, Theme, 1, FVector::ZeroVector, 100, 1, 0.0f, false, 0, {});

	TestTrue(TEXT("Finish protection succeeds"), Chase->FinishRunner(Player));
	TestEqual(TEXT("Survival keeps inventory"), Player->Inventory->CountItemsOfType(Tool), 1);
	FOstrelItemInstance Stack;
	// The tool is the only item the test added, so it is looked for in the first slot.
	Player->Inventory->GetItemAtSlot(0, Stack);
	TestEqual(TEXT("Survival keeps item condition"), Stack.Durability, 23.0f, OstrelChecks::Tolerance);
	TestEqual(TEXT("Survival does not refill stamina"), Player->CurrentStamina, 37.0f, OstrelChecks::Tolerance);
	TestEqual(TEXT("Survival does not refill sanity"), Player->CurrentSanity, 42.0f, OstrelChecks::Tolerance);
	TestTrue(TEXT("Finish stops stale running velocity"), Movement->Velocity == FVector::ZeroVector);
	// The second call for the same pawn must be refused, so a finisher is not handled again on a
	// later tick.
	TestFalse(TEXT("Finish processed only once"), Chase->FinishRunner(Player));
	// Shows that the inventory can be lost, so its survival above is owed to the finish.
	Player->ResetForDeath();
	TestEqual(TEXT("Death loses the survivor's inventory"), Player->Inventory->CountItemsOfType(Tool), 0);
	World.Destroy();
	return true;
}

// Runs several chases in one world with one generator, so that anything leaking from one layer to
// another shows. The sections build on each other: progress, finishers and layer records carry
// over, so moving a section changes the numbers expected after it.
IMPLEMENT_SIMPLE_AUTOMATION_TEST(FOstrelChaseLayersTest, "Ostrel.Foundation.ChaseLayers", OstrelChecks::EditorCheckFlags)

bool FOstrelChaseLayersTest::RunTest(const FString& Parameters)
{
	// The corridor survivors are possessed without an authored input setup.
	AddExpectedError(TEXT("JumpAction is NULL - cannot bind jump!"), EAutomationExpectedMessageFlags::Contains, -1);
	OstrelChecks::FCheckWorld World(false);
	AOstrelLevelGenerator* Generator = World ? World.Spawn<AOstrelLevelGenerator>() : nullptr;
	if (!TestNotNull(TEXT("Chase layers fixture generator exists"), Generator))
	{
		return false;
	}

	// Two hallway layers, the second a long way up, each with its own chase and runner.
	UOstrelLevelTheme* First = NewChaseTheme(TEXT("ChaseLayersFirst"), 2.0f, 100.0f);
	UOstrelLevelTheme* Second = NewChaseTheme(TEXT("ChaseLayersSecond"), 0.0f, 500.0f);
	AOstrelChaseController* ChaseOne = World.Spawn<AOstrelChaseController>();
	AOstrelChaseController* ChaseTwo = World.Spawn<AOstrelChaseController>();
	if (!TestNotNull(TEXT("First chase exists"), ChaseOne) || !TestNotNull(TEXT("Second chase exists"), ChaseTwo))
	{
		return false;
	}
	// The layers differ in index, length and floor height, 1000 tiles at 0 against 2000 tiles at
	// 1000000, so a mix-up of the two shows in the checks.
	ChaseOne->InitializeChase(Generator, First, 1, FVector::ZeroVector, 1000, 1, 0.0f, false, 0, {});
	ChaseTwo->InitializeChase(Generator, Second, 2, FVector(0.0, 0.0, 1000000.0), 2000, 1, 1000000.0f, false, 0, {});
	const OstrelFoundationChecks::SpawnChaseRunner SpawnRunner(*World.Get(), Second, *Generator);
	AOstrelPlayer* RunnerOne = SpawnRunner(First, 1, RunnerY);
	AOstrelPlayer* RunnerTwo = SpawnRunner(Second, 2, RunnerY);
	if (!TestTrue(TEXT("Chase runners exist"), RunnerOne && RunnerTwo))
	{
		return false;
	}
	AddLayerRecord(*Generator, First, 1, ChaseOne);
	AddLayerRecord(*Generator, Second, 2, ChaseTwo);

	// Independent clocks.
	ChaseOne->AdvanceChase(1.0f);
	// The second chase has no delay, so 0.5 s at speed 500 gives 250. The first has used 1 s of
	// its 2 s delay and must still wait.
	ChaseTwo->AdvanceChase(0.5f);
	TestFalse(TEXT("First layer keeps its own delay"), ChaseOne->bStarted);
	TestEqual(TEXT("Other layer starts independently"), ChaseTwo->Progress, 250.0f, OstrelChecks::Tolerance);
	// The first clock now stands at 3 s. Taking off the 2 s delay leaves 1 s at speed 100, hence
	// 100 and not 200.
	ChaseOne->AdvanceChase(2.0f);
	TestEqual(TEXT("Only time beyond delay advances first horde"), ChaseOne->Progress, 100.0f, OstrelChecks::Tolerance);
	TestEqual(TEXT("Other layer unaffected by first tick"), ChaseTwo->Progress, 250.0f, OstrelChecks::Tolerance);
	TestTrue(TEXT("Player sprint resolves own chase"), RunnerOne->IsChaseSprintForced());
	// Switches the generator to the first layer and back while its theme is that of the second.
	// The chase keeps its own state, so this must not touch its progress.
	Generator->CurrentTheme = Second;
	Generator->SetActiveLayer(1);
	Generator->RestoreActiveLayer();
	TestEqual(TEXT("Generation switches retain chase progress"), ChaseOne->Progress, 100.0f, OstrelChecks::Tolerance);
	// Asks for 10 tiles on a chase already set up with 1000. The length must stay, since a later
	// entry would otherwise move the finish under the runners.
	ChaseOne->InitializeChase(Generator, First, 1, FVector::ZeroVector, 10, 1, 0.0f, false, 0, {});
	TestEqual(TEXT("Repeated entry cannot reset chase geometry"), ChaseOne->LengthTiles, 1000);

	// The finish cohort of the first layer.
	AOstrelPlayer* RunnerThree = SpawnRunner(First, 1, RunnerY);
	// A second runner in the first layer, so that one finisher does not complete the run by
	// itself.
	if (!TestNotNull(TEXT("Third runner exists"), RunnerThree))
	{
		return false;
	}
	RunnerOne->SetActorLocation(FVector(0.0, PastTheFinishY, RunnerHeight));
	// The finish is noticed during the chase's advance and not when the runner is moved, so each
	// move needs a tick after it.
	ChaseOne->AdvanceChase(0.1f);
	TestTrue(TEXT("Own finisher is protected"), IsFinisherOf(*ChaseOne, RunnerOne));
	// The third runner is still at Y 10000, so the run has to stay open for it.
	TestFalse(TEXT("Other own runner keeps cohort open"), ChaseOne->bComplete);
	TestFalse(TEXT("Finisher no longer has forced sprint"), RunnerOne->IsChaseSprintForced());
	// The second runner belongs to layer 2 and must be left out of the first chase's finishers.
	TestFalse(TEXT("Other layer cannot join finish cohort"), IsFinisherOf(*ChaseOne, RunnerTwo));
	RunnerThree->SetActorLocation(FVector(0.0, PastTheFinishY, RunnerHeight));
	// The last open runner of layer 1 is now past the finish too, which completes this chase while
	// the other goes on.
	ChaseOne->AdvanceChase(0.1f);
	TestTrue(TEXT("All own finishers complete layer"), ChaseOne->bComplete);
	TestFalse(TEXT("Other chase is still running"), ChaseTwo->bComplete);
	TestEqual(TEXT("Other chase geometry stays independent"), ChaseTwo->LengthTiles, 2000);
	TestFalse(TEXT("Chase cannot force another layer's player"), ChaseTwo->IsActiveChaseParticipant(RunnerOne));

	// A fresh group in the emptied corridor.
	for (const APawn* Gone : {static_cast<APawn*>(RunnerOne), static_cast<APawn*>(RunnerThree)})
	{
		if (FPlayerThemeState* State = Generator->GetPlayerThemeState(Gone))
		{
			// No layer in this test has index 99, so the corridor counts as empty although both
			// pawns still exist.
			State->LayerIndex = 99;
		}
	}
	AOstrelPlayer* RunnerFour = SpawnRunner(First, 1, RunnerY);
	if (!TestNotNull(TEXT("Fourth runner exists"), RunnerFour))
	{
		return false;
	}
	// The fresh group resets the finished chase. One second is less than its 2 s delay, so the
	// horde has not started and progress is back at zero, while the corridor keeps its length.
	ChaseOne->AdvanceChase(1.0f);
	TestFalse(TEXT("Fresh group reuses completed chase template"), ChaseOne->bComplete);
	TestFalse(TEXT("Fresh group receives a new start delay"), ChaseOne->bStarted);
	TestEqual(TEXT("Fresh group starts with zero horde progress"), ChaseOne->Progress, 0.0f, OstrelChecks::Tolerance);
	TestTrue(TEXT("Prior finishers are not carried into new run"), ChaseOne->Finishers.IsEmpty());
	TestEqual(TEXT("Fresh run retains corridor geometry"), ChaseOne->LengthTiles, 1000);
	// Forced sprint depends on the chase having started, so the new runner stays free during the
	// delay.
	TestFalse(TEXT("Fresh delay does not force sprint early"), RunnerFour->IsChaseSprintForced());

	// A safe zone ends only with its own chase's grace.
	UOstrelLevelTheme* SafeTheme = NewChaseTheme(TEXT("ChaseLayersSafeZone"), 0.0f, 100.0f);
	// Two tiles of 1000 units reach to Y 2000, so the runner placed at Y 500 below stands within
	// them.
	SafeTheme->HallwaySafeZoneTiles = 2;
	AOstrelChaseController* SafeChase = World.Spawn<AOstrelChaseController>();
	if (!TestNotNull(TEXT("Safe-zone chase exists"), SafeChase))
	{
		return false;
	}
	SafeChase->InitializeChase(Generator, SafeTheme, 3, FVector::ZeroVector, 1000, 1, 0.0f, false, 0, {});
	AOstrelPlayer* SafeRunner = SpawnRunner(SafeTheme, 3, 500.0);
	if (!TestNotNull(TEXT("Safe-zone runner exists"), SafeRunner))
	{
		return false;
	}
	AddLayerRecord(*Generator, SafeTheme, 3, SafeChase);
	// The start delay is zero, so only the grace of the safe zone can hold the horde back after 29
	// s.
	SafeChase->AdvanceChase(29.0f);
	TestTrue(TEXT("Another chase cannot expire own safe zone"), Generator->IsPawnInHallwaySafeZone(SafeRunner));
	TestFalse(TEXT("Protected layer does not start horde"), SafeChase->bStarted);
	// Brings this chase to 31 s, so its grace has to run out between 29 and 31 s. The time the
	// other chases have run must not count towards it.
	SafeChase->AdvanceChase(2.0f);
	TestFalse(TEXT("Own grace expiry ends safe zone"), Generator->IsPawnInHallwaySafeZone(SafeRunner));
	TestTrue(TEXT("Own expired grace starts its chase"), SafeChase->bStarted);

	// A hallway template the generator sets up itself.
	UOstrelLevelTheme* Template = OstrelChecks::NewTransientTheme(TEXT("ChaseLayersTemplate"));
	Template->bLinearHallway = true;
	Generator->CurrentTheme = Template;
	// The start cell and both hallway sizes are set before the bookkeeping runs, since the layer
	// record is expected to take them over.
	Generator->SetStartCell(17, -23);
	Generator->HallwayLengthTiles = 321;
	Generator->HallwayWidthTiles = 2;
	Generator->RebuildLayerBookkeeping();
	if (FLevelLayerInfo* TemplateLayer = Generator->FindLayerInfo(Template))
	{
		TestTrue(TEXT("Direct template is initialized"), TemplateLayer->bInitialized);
		TestNotNull(TEXT("Direct template creates its chase runtime"), TemplateLayer->ChaseController.Get());
		TestEqual(TEXT("Direct template retains generation origin"), TemplateLayer->StartingGridY, -23);
		// Spoils the generator's working value on purpose. Activating the layer has to bring back
		// 321, which shows that the layer keeps its own length.
		Generator->HallwayLengthTiles = 1;
		Generator->SetActiveLayer(TemplateLayer->LayerIndex);
		TestEqual(TEXT("Layer activation restores frozen chase length"), Generator->HallwayLengthTiles, 321);
		// Undoes the switch above, so the sections that follow do not run with the template's
		// layer active.
		Generator->RestoreActiveLayer();
	}
	else
	{
		// A null pointer makes this check fail every time, which reports the missing layer under a
		// name of its own.
		TestNotNull(TEXT("Direct template initialization registers a layer"), static_cast<FLevelLayerInfo*>(nullptr));
	}

	// Authored door policies, and the abandoned hallway that refuses them.
	AOstrelChaseController* Authored = World.Spawn<AOstrelChaseController>();
	AOstrelChaseController* Abandoned = World.Spawn<AOstrelChaseController>();
	if (!TestNotNull(TEXT("Authored chase exists"), Authored) || !TestNotNull(TEXT("Abandoned chase exists"), Abandoned))
	{
		return false;
	}
	// The same doors and shortcut go to both chases below, so the different outcome comes from
	// their themes.
	const TMap<int32, bool> AuthoredDoors = {{100, true}, {200, false}};
	Authored->InitializeChase(Generator, First, 24, FVector::ZeroVector, 1000, 1, 0.0f, true, 500, AuthoredDoors);
	TestTrue(TEXT("Other templates retain their explicitly authored shortcut policy"), Authored->bShortcut);
	TestEqual(TEXT("Other templates retain their explicitly authored emergency layout"), Authored->GetDoorStates().Num(), 2);
	UOstrelLevelTheme* AbandonedTheme = OstrelChecks::NewTransientTheme(TEXT("ChaseLayersAbandoned"));
	AbandonedTheme->bLinearHallway = true;
	AbandonedTheme->bAbandonedHallway = true;
	AbandonedTheme->ShortcutDoorDestination = Template;
	AbandonedTheme->EmergencyExitDestination = Template;
	// A chance of 1 and valid destinations leave nothing to luck: if no shortcut appears, the
	// abandoned flag is the reason.
	AbandonedTheme->ShortcutDoorChance = 1.0f;
	AbandonedTheme->EmergencyExitSpacing = 100.0f;
	AbandonedTheme->EmergencyExitUnlockedChance = 0.5f;
	// The first route to unwanted doors: a layout handed straight to the chase, which has to drop
	// both the shortcut and the emergency exits.
	Abandoned->InitializeChase(Generator, AbandonedTheme, 25, FVector::ZeroVector, 1000, 1, 0.0f, true, 500, AuthoredDoors);
	TestFalse(TEXT("Abandoned hallway rejects the legacy shortcut layout"), Abandoned->bShortcut);
	TestTrue(TEXT("Abandoned hallway rejects the legacy emergency exit layout"), Abandoned->GetDoorStates().IsEmpty());
	// The second route: the generator works out the doors from the theme itself. The theme has to
	// be current before its assets are resolved and the layer is rebuilt.
	Generator->CurrentTheme = AbandonedTheme;
	Generator->ResolveThemeAssets();
	Generator->RebuildLayerBookkeeping();
	TestFalse(TEXT("Abandoned hallway generation creates no invented shortcut"), Generator->HasShortcutDoors());
	TestTrue(TEXT("Abandoned hallway generation creates no invented emergency side exits"), Generator->GetEmergencyExits().IsEmpty());

	// The real corridor, in worlds of three seeds.
	UOstrelLevelTheme* Run = OstrelChecks::LoadTheme(TEXT("/Game/Ostrel/Themes/DA_Run.DA_Run"));
	// A missing asset fails the test at this point, and the corridor checks are then skipped
	// because they cannot run without it.
	if (TestNotNull(TEXT("Corridor arrival regression uses the actual Level ! asset"), Run))
	{
		for (const int32 Seed : {42, -906, 77321})
		{
			// Each seed gets a world and generator of its own, so the check for exactly one layer
			// holds and this fixture's layers do not interfere.
			CheckRealCorridor(*this, Run, Seed);
		}
	}
	World.Destroy();
	return true;
}
