// Feature check of the flat backdrop around a single-width corridor: six planes that sit on the corridor's authored
// walls, ends and floor of the viewer's own layer and theme, purely visual, reused while the viewer walks, and
// refused where a flat enclosure would be wrong (water, parallel lanes, an impossible ceiling range).

#include "Ostrel_Grove/Checks/OstrelCheckFrame.h"

#include "Engine/Assets/StaticMesh.h"
#include "Engine/Components/StaticMeshComponent.h"
#include "Ostrel_Grove/Generation/OstrelLevelGenerator.h"
#include "Ostrel_Grove/Generation/OstrelLevelTheme.h"
#include "Ostrel_Grove/Player/OstrelPlayer.h"

namespace
{
constexpr const TCHAR* PlanePath = TEXT("/Engine/BasicShapes/Plane.Plane");
// In world units. The placements are whole numbers, so this only absorbs rounding.
constexpr double PositionTolerance = 0.01;
// Custom primitive data slot read by the wall reveal fade; 1 keeps a surface out of it.
constexpr int32 RevealFadeSlot = 31;

using FShell = TArray<TObjectPtr<UStaticMeshComponent>>;

// Shell surfaces in the generator's order.
enum ECorridorSurface : int32
{
	// These values index DistantIndoorShell directly, so they have to change together with the
	// order in which the generator builds the planes.
	Floor = 0,
	Roof = 1,
	RightWall = 2,
	FrontEnd = 3,
	LeftWall = 4,
	RearEnd = 5,
};

// Holds references only, so the generator, the viewer and the theme must outlive it. The theme is
// changed during the run, and later steps build on those changes.
class FCorridorBackdropRun
{
public:
	FCorridorBackdropRun(FAutomationTestBase& InCheck, AOstrelLevelGenerator& InGenerator, AOstrelPlayer& InViewer, UOstrelLevelTheme& InCorridor)
		: Check(InCheck), Generator(InGenerator), Viewer(InViewer), C(InCorridor)
	{
	}

	void Run();

private:
	// Called directly after each change, so a check sees the rebuilt shell at once instead of
	// waiting for a tick.
	void Update() { Generator.UpdateDistantIndoorShell(); }
	int32 Surfaces() const { return Generator.DistantIndoorShell.Num(); }
	// A missing plane yields NaN, which fails each comparison instead of crashing. The index
	// itself is not guarded, so call this only after the surface count has been found to be six.
	FVector At(ECorridorSurface Surface) const
	{
		const UStaticMeshComponent* Plane = Generator.DistantIndoorShell[Surface].Get();
		return Plane ? Plane->GetRelativeLocation() : FVector(NAN, NAN, NAN);
	}
	void ExpectPlacement();
	void ExpectSceneryOnly();
	void ExpectReuseAndRefusals();

	FAutomationTestBase& Check;
	AOstrelLevelGenerator& Generator;
	AOstrelPlayer& Viewer;
	UOstrelLevelTheme& C;
};

// The placement and scenery steps only read, while the last step alters the theme and moves the
// viewer, so it has to stay last. The room count is checked even when the shell has the wrong
// size.
void FCorridorBackdropRun::Run()
{
	Check.TestTrue(TEXT("Dry single-width corridor supports continuation"), C.SupportsDistantIndoorShell());
	Update();
	if (Check.TestEqual(TEXT("Corridor continuation remains six surfaces"), Surfaces(), 6))
	{
		ExpectPlacement();
		ExpectSceneryOnly();
		ExpectReuseAndRefusals();
	}
	Check.TestEqual(TEXT("Visual continuation creates no gameplay rooms"), Generator.LoadedRooms.Num(), 0);
}

void FCorridorBackdropRun::ExpectPlacement()
{
	// The corridor's centre is 100 + (-5 + 0.5) * 1000 = -4400. Half of the 450 interior width is
	// 225, and the planes lie 2 units further out, at -4400 + 227 and -4400 - 227.
	Check.TestEqual(TEXT("Right backdrop uses local corridor width and layer origin"), At(RightWall).X, -4173.0, PositionTolerance);
	Check.TestEqual(TEXT("Left backdrop uses local corridor width and layer origin"), At(LeftWall).X, -4627.0, PositionTolerance);
	// The corridor starts at 200 + 9 * 1000 = 9200, and its 100 metres add 10000 units to reach
	// 19200.
	Check.TestEqual(TEXT("Front backdrop stops at authored corridor end"), At(FrontEnd).Y, 19200.0, PositionTolerance);
	Check.TestEqual(TEXT("Rear backdrop stops at authored corridor start"), At(RearEnd).Y, 9200.0, PositionTolerance);
	// The corridor's base height is 300 - 10000 = -9700, so the backdrop's floor lies another 182
	// units down and leaves the drop through a hole visible.
	Check.TestEqual(TEXT("Continuation does not visually cover collapsed floor holes"), At(Floor).Z,
		static_cast<double>(Generator.FloorZOffset) - 9882.0, PositionTolerance);
}

void FCorridorBackdropRun::ExpectSceneryOnly()
{
	for (const TObjectPtr<UStaticMeshComponent>& Plane : Generator.DistantIndoorShell)
	{
		if (!Check.TestNotNull(TEXT("Corridor background surface exists"), Plane.Get()))
		{
			// Moves on to the next plane, so one missing surface does not hide faults in the
			// others.
			continue;
		}
		Check.TestEqual(TEXT("Corridor background has no collision"), Plane->GetCollisionEnabled(), ECollisionEnabled::NoCollision);
		Check.TestFalse(TEXT("Corridor background has no physics state"), Plane->IsPhysicsStateCreated());
		Check.TestFalse(TEXT("Corridor background has no shadows"), Plane->CastShadow);
		const TArray<float>& Data = Plane->GetCustomPrimitiveData();
		// The count is tested first because slot 31 exists only once the data holds at least 32
		// values.
		Check.TestTrue(TEXT("Background surfaces bypass detailed wall reveal fading"), Data.Num() >= 32 && Data[RevealFadeSlot] == 1.0f);
	}
}

void FCorridorBackdropRun::ExpectReuseAndRefusals()
{
	// Copies the pointers, not the components, so the comparison tells whether the same objects
	// are still in use after the move.
	const FShell Before = Generator.DistantIndoorShell;
	// Walks along the corridor from Y 10700 to 13700, still between its ends at 9200 and 19200.
	Viewer.SetActorLocation(Viewer.GetActorLocation() + FVector(0.0, 3000.0, 0.0));
	Update();
	Check.TestTrue(TEXT("Moving viewer reuses all six corridor surfaces"), OstrelChecks::SameObjects(Before, Generator.DistantIndoorShell));

	// Refusal must empty an existing shell, not just decline to build a new one: six planes are
	// present when the water is switched on.
	C.bSpawnWater = true;
	Update();
	Check.TestEqual(TEXT("Wet corridors reject a flat background enclosure"), Surfaces(), 0);
	C.bSpawnWater = false;

	C.HallwayWidthTiles = 2;
	Check.TestFalse(TEXT("Parallel multi-width corridors require their own continuation policy"), C.SupportsDistantIndoorShell());
	// The width stays at two tiles, so this shows that the chase flag overrides it. Both settings
	// remain in force for the ceiling checks below.
	C.bHordeChase = true;
	Check.TestTrue(TEXT("Horde's effective single-width corridor can continue"), C.SupportsDistantIndoorShell());

	C.bVariableCeilingHeight = true;
	C.MinCeilingHeight = 300.0f;
	C.MaxCeilingHeight = 900.0f;
	Check.TestTrue(TEXT("Variable corridor ceilings support a conservative enclosure"), C.SupportsDistantIndoorShell());
	// The water step emptied the shell, so this update has to build all six planes anew.
	Update();
	if (Check.TestEqual(TEXT("Variable corridor rebuilds its six background surfaces"), Surfaces(), 6))
	{
		// The roof follows the maximum of 900, not the wall height of 450: -9700 + 900, plus 2
		// units of clearance, is -8798.
		Check.TestEqual(TEXT("Conservative roof stays above the tallest authored ceiling"), At(Roof).Z,
			static_cast<double>(Generator.FloorZOffset) - 8798.0, PositionTolerance);
	}
	// Puts the maximum below the minimum of 300, which makes the range impossible.
	C.MaxCeilingHeight = 200.0f;
	Check.TestFalse(TEXT("Invalid ceiling ranges cannot form a background roof"), C.SupportsDistantIndoorShell());
}

// The sizes set here are the source of the figures in ExpectPlacement; changing one means working
// those out again.
UOstrelLevelTheme* NewCorridorTheme(UStaticMesh& Plane)
{
	UOstrelLevelTheme* Theme = OstrelChecks::NewTransientTheme(TEXT("CorridorBackdrop"));
	Theme->LevelArchetype = EOstrelLevelArchetype::LinearChase;
	Theme->RoomSize = 1000.0f;
	Theme->WallHeight = 450.0f;
	Theme->HallwayWidthTiles = 1;
	Theme->HallwayInteriorWidthUnits = 450.0f;
	Theme->HallwayLengthMeters = 100.0f;
	Theme->bEnableDistantIndoorShell = true;
	Theme->bAbandonedHallway = true;
	Theme->DistantIndoorPlaneMesh = &Plane;
	// The plane's own material serves ceiling, walls and floor alike, since the check compares
	// positions and flags, not looks.
	UMaterialInterface* PlaneMaterial = Plane.GetMaterial(0);
	Theme->CeilingMaterial = PlaneMaterial;
	Theme->WallMaterial = PlaneMaterial;
	Theme->FloorMaterial = PlaneMaterial;
	return Theme;
}
} // namespace

IMPLEMENT_SIMPLE_AUTOMATION_TEST(FOstrelCorridorBackdropTest, "Ostrel.Foundation.CorridorBackdrop", OstrelChecks::EditorCheckFlags)

bool FOstrelCorridorBackdropTest::RunTest(const FString& Parameters)
{
	UStaticMesh* Plane = OstrelChecks::LoadAsset<UStaticMesh>(PlanePath);
	if (!TestNotNull(TEXT("Runtime distant surface plane exists"), Plane))
	{
		return false;
	}
	OstrelChecks::FCheckWorld World(true);
	UOstrelLevelTheme* Corridor = NewCorridorTheme(*Plane);
	UOstrelLevelTheme* GeneratorTheme = OstrelChecks::NewTransientTheme(TEXT("CorridorBackdropShared"));
	// Differs from the corridor's 1000 on purpose. Using the generator's own room size would put
	// the corridor's centre at 100 - 4.5 * 1700 = -7550 instead of -4400.
	GeneratorTheme->RoomSize = 1700.0f;
	AOstrelLevelGenerator* Generator = World ? OstrelChecks::SpawnGenerator(World, GeneratorTheme) : nullptr;
	AOstrelPlayer* Viewer = World ? World.Spawn<AOstrelPlayer>() : nullptr;
	if (!TestNotNull(TEXT("Corridor backdrop fixture has a generator"), Generator) ||
		!TestNotNull(TEXT("Corridor backdrop fixture has a viewer"), Viewer))
	{
		return false;
	}
	// Three different non-zero offsets, so leaving out the generator's location or swapping its
	// axes shows up in the expected positions.
	Generator->SetActorLocation(FVector(100.0, 200.0, 300.0));
	// On the corridor's centre line, 1500 units past its start and 200 above its base height.
	Viewer->SetActorLocation(FVector(-4400.0, 10700.0, -9500.0));
	Generator->CachedPlayerPawn = Viewer;

	// The state says which theme, depth and layer the viewer is in, and the layer says where its
	// grid starts. They have to agree on theme and on layer index 2 to describe one corridor.
	FPlayerThemeState State;
	State.PlayerPawn = Viewer;
	State.CurrentTheme = Corridor;
	State.LevelZOffset = -10000.0f;
	State.LayerIndex = 2;
	Generator->PlayerThemeStates.Add(State);
	FLevelLayerInfo Layer;
	Layer.Theme = Corridor;
	Layer.StartingGridX = -5;
	Layer.StartingGridY = 9;
	Layer.LayerIndex = 2;
	// Left at zero while the state carries -10000, so the expected heights hold only if the depth
	// comes from the viewer's state.
	Layer.ZOffset = 0.0f;
	Generator->LevelLayers.Add(Layer);
	Generator->CurrentTheme = GeneratorTheme;
	// Comes after CurrentTheme is set, so that the generator's theme is in place when assets are
	// resolved.
	Generator->ResolveThemeAssets();

	FCorridorBackdropRun(*this, *Generator, *Viewer, *Corridor).Run();
	return true;
}
