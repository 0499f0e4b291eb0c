// Foundation check of the distant scenery of indoor levels: the six-plane shell beyond the streamed rooms, the
// instanced distant walls and lamps, the pool ceiling continuation and a room's ceiling hand-off parameters. Each
// piece exists only when its level asks for it, sits on the local viewer's real layer in the viewer's own theme,
// never collides or casts shadows, hides in a blackout and makes no gameplay room. The check drives the generator's
// update by hand in a private world; nothing ticks.

#include "Ostrel_Grove/Checks/OstrelCheckFrame.h"

#include "Core/Math/MathUtility.h"
#include "Engine/Assets/MaterialInstanceDynamic.h"
#include "Engine/Assets/MaterialInterface.h"
#include "Engine/Assets/StaticMesh.h"
#include "Engine/Components/InstancedStaticMeshComponent.h"
#include "Engine/Components/StaticMeshComponent.h"
#include "Ostrel_Grove/Generation/OstrelLevelGenerator.h"
#include "Ostrel_Grove/Generation/OstrelLevelTheme.h"
#include "Ostrel_Grove/Player/OstrelPlayer.h"

#include <cmath>

namespace
{
using OstrelChecks::LoadAsset;
using OstrelChecks::SameObjects;

// The plane's own material serves as wall, floor and ceiling material in the check, so the floor
// override below is the one surface material that stands out.
constexpr const TCHAR* PlanePath = TEXT("/Engine/BasicShapes/Plane.Plane");
constexpr const TCHAR* FloorOverridePath = TEXT("/Engine/EngineMaterials/WorldGridMaterial.WorldGridMaterial");
constexpr const TCHAR* DistantWallMaterialPath =
	TEXT("/Game/Ostrel/Materials/M_Level0_DistantWallHeightFreshV3.M_Level0_DistantWallHeightFreshV3");
constexpr const TCHAR* HandoffMaterialPath = TEXT("/Game/Ostrel/Materials/M_Level0_CeilingHandoffV2.M_Level0_CeilingHandoffV2");
constexpr const TCHAR* PaletteMaterialPath = TEXT("/Game/Ostrel/Materials/M_LevelDistancePaletteV19.M_LevelDistancePaletteV19");

// The viewer's layer: 10,000 cm below the generator's own level.
constexpr int32 ViewerLayer = 2;
constexpr float ViewerLevelOffset = -10000.0f;
// World height of the layer floor as a distance below zero, before the floor offset. The generator
// stands at Z 100 and the layer is offset by -10000, which gives -9900.
constexpr double LayerFloorBelowGenerator = 9900.0;

using FShell = TArray<TObjectPtr<UStaticMeshComponent>>;

// A batch that does not exist counts as zero instances, so the range checks with a lower bound of
// 1 also fail when there is no batch.
int32 CountOf(const UInstancedStaticMeshComponent* Batch)
{
	return Batch ? Batch->GetInstanceCount() : 0;
}

bool InRange(int32 Value, int32 Low, int32 High)
{
	return Value >= Low && Value <= High;
}

// The last argument asks for world space, which the expected heights are given in. An invalid
// index would leave the identity transform in place, so callers first make sure that the batch
// holds an instance.
FTransform InstanceAt(const UInstancedStaticMeshComponent& Batch, int32 Index)
{
	FTransform Transform;
	Batch.GetInstanceTransform(Index, Transform, true);
	return Transform;
}

// The lowest and highest world Z of one instance of a batch.
double InstanceBottom(const UInstancedStaticMeshComponent& Batch, int32 Index)
{
	// The mesh's own box is scaled and moved by the instance, and rotation is left out, so this
	// holds for upright instances with a positive Z scale. A box from -50 to 50 at scale 2 and
	// height 0 has its bottom at -100 and its top at 100.
	const FBox Box = Batch.GetStaticMesh()->GetBoundingBox();
	const FTransform Transform = InstanceAt(Batch, Index);
	return Transform.GetLocation().Z + Box.Min.Z * Transform.GetScale3D().Z;
}

double InstanceTop(const UInstancedStaticMeshComponent& Batch, int32 Index)
{
	const FBox Box = Batch.GetStaticMesh()->GetBoundingBox();
	const FTransform Transform = InstanceAt(Batch, Index);
	return Transform.GetLocation().Z + Box.Max.Z * Transform.GetScale3D().Z;
}

// A null plane fails the test, while an empty shell passes it. The callers therefore also check
// the number of surfaces or compare the shell with an earlier copy.
bool AllOf(const FShell& Shell, TFunctionRef<bool(const UStaticMeshComponent&)> Test)
{
	for (const TObjectPtr<UStaticMeshComponent>& Plane : Shell)
	{
		if (!Plane || !Test(*Plane))
		{
			return false;
		}
	}
	return true;
}

// The check's world, generator, viewer and themes, and one function per stage of the check.
class FDistantShellRun
{
public:
	FDistantShellRun(FAutomationTestBase& InCheck, AOstrelLevelGenerator& InGenerator, AOstrelPlayer& InViewer, UOstrelLevelTheme& InViewerTheme,
		UOstrelLevelTheme& InOtherTheme)
		: Check(InCheck), Generator(InGenerator), Viewer(InViewer), T(InViewerTheme), G2(InOtherTheme)
	{
		F = Generator.FloorZOffset;
	}

	// False when an engine asset is missing; Surfaces tells whether the six planes came up.
	bool OptInAndSurfaces(bool& bSurfaces);
	// Returns false only when the wall material is missing. A missing wall batch is reported and
	// skips the stages that need it, after which the shared state is still put back.
	bool MazeWallsAndHandoff();
	void SurfaceProperties();
	void ReuseAndFollowing();
	void ThemeOwnership();
	void Exclusions();
	void PoolLevels();
	void PoolWallContinuation();
	void BaysAndAuthoredRoofs();
	void RefusalsAndCleanUp();
	void PartyLevels();
	void Palette();
	void LosingTheViewer();

private:
	void Update() { Generator.UpdateDistantIndoorShell(); }
	// Clears everything before the update, for theme changes made while the viewer stands still,
	// such as new ceiling heights or another palette, where reusing the present surfaces would
	// prove nothing.
	void Rebuild()
	{
		Generator.ClearDistantIndoorShell();
		Generator.UpdateDistantIndoorShell();
	}
	int32 Surfaces() const { return Generator.DistantIndoorShell.Num(); }
	// Index 0 is the floor and 1 the ceiling; 2 is the wall on the positive X side. An index
	// outside the shell gives null, so code that uses the result directly must know that all six
	// planes exist.
	UStaticMeshComponent* Plane(int32 Index) const
	{
		return Generator.DistantIndoorShell.IsValidIndex(Index) ? Generator.DistantIndoorShell[Index].Get() : nullptr;
	}
	FPlayerThemeState& ViewerState() { return Generator.PlayerThemeStates[0]; }
	// The collision check is made in each call. A null caption for the physics body or for the
	// shadows leaves that check out, as the pool batches do for the body.
	void ExpectSceneryOnly(const UPrimitiveComponent& Component, const TCHAR* NoCollision, const TCHAR* NoBody, const TCHAR* NoShadows)
	{
		Check.TestFalse(NoCollision, Component.IsCollisionEnabled());
		if (NoBody)
		{
			Check.TestFalse(NoBody, Component.IsPhysicsStateCreated());
		}
		if (NoShadows)
		{
			Check.TestFalse(NoShadows, Component.CastShadow);
		}
	}
	void DistantWalls(int32& OutWallCount, int32& OutFixtureCount);
	void BlackoutAndQuality();
	void HandoffParameters();
	void RealRoomsReplaceProxies(int32 WallCount, int32 FixtureCount);
	// A loaded room of the viewer's layer with four registered cube walls, one on each side.
	void AddLoadedRoom(const FIntPoint& Cell);
	void RemoveLoadedRoom(const FIntPoint& Cell);

	FAutomationTestBase& Check;
	AOstrelLevelGenerator& Generator;
	AOstrelPlayer& Viewer;
	UOstrelLevelTheme& T;
	UOstrelLevelTheme& G2;
	// The generator's floor offset, read once when the run is made. The expected heights add it to
	// the layer floor at -9900.
	double F = 0.0;
	// The cube and the floor override are loaded by the first stage and used by the later ones, so
	// that stage has to run first.
	UStaticMesh* Cube = nullptr;
	UMaterialInterface* FloorOverride = nullptr;
};

bool FDistantShellRun::OptInAndSurfaces(bool& bSurfaces)
{
	// Stays false until the six planes are there. Later stages use the planes without testing for
	// null, so the caller stops when this flag is not set.
	bSurfaces = false;
	UStaticMesh* PlaneMesh = LoadAsset<UStaticMesh>(PlanePath);
	Cube = OstrelChecks::LoadCubeMesh();
	if (!Check.TestNotNull(TEXT("Runtime distant surface plane exists"), PlaneMesh))
	{
		return false;
	}
	UMaterialInterface* PlaneMaterial = PlaneMesh->GetMaterial(0);
	T.LevelArchetype = EOstrelLevelArchetype::Maze;
	T.RoomSize = 1000.0f;
	T.WallHeight = 450.0f;
	T.DistantIndoorPlaneMesh = PlaneMesh;
	T.WallMaterial = PlaneMaterial;
	T.FloorMaterial = PlaneMaterial;
	T.CeilingMaterial = PlaneMaterial;
	T.DistantIndoorFloorMaterial = TSoftObjectPtr<UMaterialInterface>(FSoftObjectPath(FloorOverridePath));

	// The shell is updated with the switch off before it is turned on, so the six planes can be
	// put down to the switch and not to the rest of the theme.
	T.bEnableDistantIndoorShell = false;
	Update();
	Check.TestEqual(TEXT("Distant rendering is opt-in"), Surfaces(), 0);
	T.bEnableDistantIndoorShell = true;
	Update();
	// The failure has been recorded by the check itself, so the function still returns true; the
	// false return is kept for the missing plane mesh.
	if (!Check.TestEqual(TEXT("Runtime creates exactly six visual surfaces"), Surfaces(), 6))
	{
		return true;
	}
	bSurfaces = true;

	// Materials: only the floor takes its override.
	FloorOverride = LoadAsset<UMaterialInterface>(FloorOverridePath);
	if (Check.TestNotNull(TEXT("Floor override is available"), FloorOverride))
	{
		const UMaterialInterface* FloorShown = Plane(0)->GetMaterial(0);
		// The plane may show the override itself or an instance made from it, so sharing the same
		// base material also counts as a match.
		Check.TestTrue(TEXT("Only distant floor uses its optional material override"),
			FloorShown && (FloorShown == FloorOverride || FloorShown->GetMaterial() == FloorOverride->GetMaterial()));
	}
	Check.TestTrue(TEXT("Unmodified ceiling retains its original material"), Plane(1)->GetMaterial(0) == PlaneMaterial);

	// A blackout of the viewer's layer hides the same planes it later shows again.
	FLevelLayerInfo Layer;
	// The layer is registered by hand so that a blackout of it has an entry to act on. The entry
	// stays for the maze stage, which empties the list at its end.
	Layer.Theme = &T;
	Layer.LayerIndex = ViewerLayer;
	Generator.LevelLayers.Add(Layer);
	// A copy of the array, not a reference, so that planes destroyed and created again during the
	// blackout would show up as different objects.
	const FShell Before = Generator.DistantIndoorShell;
	Generator.SetLayerBlackout(ViewerLayer, true);
	Update();
	Check.TestTrue(TEXT("Blackout hides distant emissive backgrounds without moving the viewer"),
		SameObjects(Before, Generator.DistantIndoorShell) && AllOf(Before, [](const UStaticMeshComponent& P) { return !P.GetVisibleFlag(); }));
	Generator.SetLayerBlackout(ViewerLayer, false);
	Update();
	Check.TestTrue(TEXT("Blackout recovery restores existing backgrounds"),
		SameObjects(Before, Generator.DistantIndoorShell) && AllOf(Before, [](const UStaticMeshComponent& P) { return P.GetVisibleFlag(); }));
	return true;
}

bool FDistantShellRun::MazeWallsAndHandoff()
{
	UMaterialInterface* WallMaterial = LoadAsset<UMaterialInterface>(DistantWallMaterialPath);
	if (!Check.TestNotNull(TEXT("Parameterized distant wallpaper fixture"), WallMaterial))
	{
		return false;
	}
	// The stages below change the radius several times. The saved value is restored at the end,
	// where the generation theme goes back to the viewer's own.
	const int32 SavedRadius = Generator.RenderRadius;
	T.WallMesh = Cube;
	T.bConnectedMazeTopology = true;
	// Connected topology with a wall chance of 1 leaves no room for a batch that is empty by
	// chance.
	T.WallSpawnChance = 1.0f;
	T.bEnableDistantMazeWalls = true;
	T.DistantMazeWallMesh = Cube;
	T.DistantMazeWallMaterial = WallMaterial;
	T.LightFixtureMesh = Cube;
	T.LightFixtureMaterial = T.WallMaterial;

	// The generation theme is a remote player's, with other dimensions.
	UOstrelLevelTheme* Remote = OstrelChecks::NewTransientTheme(TEXT("DistantShellRemote"));
	// The generation theme gets rooms of 1700 while the viewer's are 1000. An update that builds
	// for the viewer has to work with 1000 and leave 1700 behind, which the two checks after it
	// compare.
	Remote->RoomSize = 1700.0f;
	Generator.CurrentTheme = Remote;
	Generator.ResolveThemeAssets();
	Generator.RenderRadius = 4;
	Update();
	// The stages inside dereference the wall batch, so they run only when it exists.
	if (Check.TestNotNull(TEXT("Local connected maze creates one distant wall batch"), Generator.DistantMazeWalls.Get()))
	{
		int32 WallCount = 0;
		int32 FixtureCount = 0;
		Check.TestTrue(TEXT("Local wall rendering preserves shared remote theme"), Generator.CurrentTheme.Get() == Remote);
		Check.TestEqual(TEXT("Local wall rendering restores shared generation dimensions"), Generator.RoomSize, 1700.0f, OstrelChecks::Tolerance);
		DistantWalls(WallCount, FixtureCount);
		BlackoutAndQuality();
		HandoffParameters();
		RealRoomsReplaceProxies(WallCount, FixtureCount);
	}

	// Back to the viewer's own level as the generation theme.
	Generator.RenderRadius = SavedRadius;
	Generator.CurrentTheme = &T;
	Generator.ResolveThemeAssets();
	Generator.LevelLayers.Empty();
	return true;
}

void FDistantShellRun::DistantWalls(int32& OutWallCount, int32& OutFixtureCount)
{
	const UInstancedStaticMeshComponent& Walls = *Generator.DistantMazeWalls;
	const UMaterialInstanceDynamic* Shading = Cast<UMaterialInstanceDynamic>(Walls.GetMaterial(0));
	// The wall shading depends on height above the floor, so the batch needs a material instance
	// of its own that carries the viewer's layer floor and wall height.
	if (Check.TestNotNull(TEXT("Distant batch owns layer-specific shading"), Shading))
	{
		Check.TestEqual(TEXT("Distant shading uses the local floor including actor and layer offsets"),
			Shading->K2_GetScalarParameterValue(FName(TEXT("FloorZ"))), F - LayerFloorBelowGenerator, 0.01);
		Check.TestEqual(TEXT("Distant shading uses authored wall height"), Shading->K2_GetScalarParameterValue(FName(TEXT("WallHeight"))), 450.0, 0.01);
	}
	OutWallCount = Walls.GetInstanceCount();
	// The upper limit is twice the 625 cells allowed for the fixtures, in line with the two wall
	// flags, north and east, that a cell reports.
	Check.TestTrue(TEXT("Runtime distant batch is bounded and nonempty"), InRange(OutWallCount, 1, 1250));
	ExpectSceneryOnly(Walls, TEXT("Distant walls cannot block players"), TEXT("Distant walls create no physics body"),
		TEXT("Distant walls create no shadows"));

	const UInstancedStaticMeshComponent* Fixtures = Generator.DistantMazeFixtures.Get();
	if (Check.TestNotNull(TEXT("Distant ceiling fixtures use a separate batch"), Fixtures))
	{
		OutFixtureCount = Fixtures->GetInstanceCount();
		Check.TestTrue(TEXT("Distant fixtures stay within the sightline cell budget"), InRange(OutFixtureCount, 1, 625));
		ExpectSceneryOnly(*Fixtures, TEXT("Distant fixtures have no collision"), TEXT("Distant fixtures create no physics body"),
			TEXT("Distant fixtures create no shadows"));
		// The lamps are pictures of light only. If they fed indirect or distance field lighting,
		// scenery far outside the loaded rooms would light the scene.
		Check.TestTrue(TEXT("Distant fixtures are not indirect-light sources"),
			!Fixtures->bAffectDynamicIndirectLighting && !Fixtures->bAffectDistanceFieldLighting && !Fixtures->bEmissiveLightSource);
		if (OutFixtureCount > 0)
		{
			Check.TestEqual(TEXT("Distant fixture top matches local layer ceiling placement"), InstanceTop(*Fixtures, 0), -9457.0, 0.1);
		}
	}
	if (OutWallCount > 0)
	{
		// The walls reach 2 cm below the layer floor, the same depth at which the distant floor
		// plane is expected, so that no gap opens between the two.
		Check.TestEqual(TEXT("Distant wall floor follows local layer elevation"), InstanceBottom(Walls, 0), F - LayerFloorBelowGenerator - 2.0, 0.1);
	}
}

void FDistantShellRun::BlackoutAndQuality()
{
	// The batches are remembered before the blackout, so that the checks after it can tell a batch
	// that was hidden and shown again from a new one.
	UInstancedStaticMeshComponent* Walls = Generator.DistantMazeWalls.Get();
	UInstancedStaticMeshComponent* Fixtures = Generator.DistantMazeFixtures.Get();
	Generator.SetLayerBlackout(ViewerLayer, true);
	Update();
	Check.TestFalse(TEXT("Stationary blackout hides distant walls"), Walls->GetVisibleFlag());
	Check.TestTrue(TEXT("Stationary blackout hides distant fixtures"), Fixtures && !Fixtures->GetVisibleFlag());
	Generator.SetLayerBlackout(ViewerLayer, false);
	Update();
	Check.TestTrue(TEXT("Blackout recovery reuses visible distant batch"), Generator.DistantMazeWalls.Get() == Walls && Walls->GetVisibleFlag());
	Check.TestTrue(TEXT("Blackout recovery reuses distant fixtures"),
		Fixtures && Generator.DistantMazeFixtures.Get() == Fixtures && Fixtures->GetVisibleFlag());
	// A larger radius alone brings no rooms here, since nothing streams them. The distant walls
	// must therefore go on covering the cells.
	Generator.RenderRadius = 6;
	Update();
	Check.TestTrue(TEXT("Quality changes retain bounded proxy coverage until real rooms replace it"), InRange(CountOf(Generator.DistantMazeWalls), 1, 1250));
}

void FDistantShellRun::HandoffParameters()
{
	UMaterialInterface* Handoff = LoadAsset<UMaterialInterface>(HandoffMaterialPath);
	if (!Check.TestNotNull(TEXT("Ceiling handoff has its parameterized authored material"), Handoff))
	{
		return;
	}
	// The room is a local object that does not enter the generator's loaded rooms. The parameters
	// are applied to it directly, so the count of gameplay rooms stays as it was.
	FRoomData Room;
	Room.LayerIndex = ViewerLayer;
	Room.CeilingHandoffMID = UMaterialInstanceDynamic::Create(Handoff, &Generator);
	UMaterialInstanceDynamic* MID = Room.CeilingHandoffMID;
	const auto Value = [MID](const TCHAR* Name) { return MID->K2_GetScalarParameterValue(FName(Name)); };
	const auto Apply = [this, &Room] { Generator.ApplyDistantBlendParameters(Room); };
	const double Near = OstrelChecks::Tolerance;

	Generator.RenderRadius = 3;
	Apply();
	// The blend ends one room inside the radius: (3 - 1) * 1000 = 2000, and further down (12 - 1)
	// * 1000 = 11000 for radius 12. With the remote theme's rooms of 1700 the first value would be
	// 3400.
	Check.TestEqual(TEXT("Minimum settings radius completes handoff before unloaded cells"), Value(TEXT("BlendEnd")), 2000.0, Near);
	Check.TestEqual(TEXT("Handoff uses room layer dimensions instead of shared remote dimensions"), Value(TEXT("RoomSize")), 1000.0, Near);
	const FLinearColor Origin = MID->K2_GetVectorParameterValue(FName(TEXT("RoomOrigin")));
	// The origin is the generator's own X and Y position. Without it the ceiling pattern would be
	// shifted against the rooms of a generator that does not stand at zero.
	Check.TestTrue(TEXT("Translated generator preserves ceiling grid phase"), Origin == FLinearColor(5000.0f, -2000.0f, 0.0f, 0.0f));
	Generator.RenderRadius = 12;
	Apply();
	Check.TestEqual(TEXT("High radius retains nearby lit ceiling farther out"), Value(TEXT("BlendEnd")), 11000.0, Near);

	Room.LightDimFactor = 0.2f;
	Apply();
	Check.TestEqual(TEXT("Smiler darkness also dims the approximate ceiling fill"), Value(TEXT("DistantLightEnabled")), 0.2, Near);
	// The room is still dimmed to 0.2 at this point, so the 0 shows that a blackout overrides the
	// dimming.
	Generator.SetLayerBlackout(ViewerLayer, true);
	Apply();
	Check.TestEqual(TEXT("Blackout removes ceiling fill"), Value(TEXT("DistantLightEnabled")), 0.0, Near);
	Generator.SetLayerBlackout(ViewerLayer, false);
	Room.LightDimFactor = 1.0f;
	Apply();
	// The pointer check matters because a new material instance would leave the room's ceiling
	// showing the old one.
	Check.TestTrue(TEXT("Recovery restores fill without replacing its MID"),
		Room.CeilingHandoffMID.Get() == MID && FMath::Abs(Value(TEXT("DistantLightEnabled")) - 1.0) <= Near);

	// The flicker level is tried with dimming back at 1, so the expected 0.15 can only come from
	// the flicker.
	T.bLightsFlicker = true;
	Room.FlickerLevel = 0.15f;
	Apply();
	Check.TestEqual(TEXT("Fixture flicker also dims ceiling fill"), Value(TEXT("DistantLightEnabled")), 0.15, Near);
	T.bLightsFlicker = false;
	Room.FlickerLevel = 1.0f;

	T.RoomSize = 1600.0f;
	Apply();
	// The radius is still 12, so the range becomes 11 * 1600 = 17600. The room size is set back
	// afterwards because the later stages calculate with 1000.
	Check.TestEqual(TEXT("Larger authored rooms scale the handoff range"), Value(TEXT("BlendEnd")), 17600.0, Near);
	T.RoomSize = 1000.0f;
}

void FDistantShellRun::RealRoomsReplaceProxies(int32 WallCount, int32 FixtureCount)
{
	// The counts passed in were taken at radius 4, so that radius is restored before they are
	// compared.
	Generator.RenderRadius = 4;
	Update();
	Check.TestEqual(TEXT("Restoring quality restores proxy coverage"), CountOf(Generator.DistantMazeWalls), WallCount);

	// A cell of the viewer's layer under a distant lamp with a distant wall of its own.
	FIntPoint Cell(0, 0);
	bool bFound = false;
	// Wall flags are asked for the layer that is active, so the viewer's layer is selected for the
	// search and the former one is put back after the loop.
	Generator.SetActiveLayer(ViewerLayer);
	const UInstancedStaticMeshComponent* Fixtures = Generator.DistantMazeFixtures.Get();
	const FVector Origin = Generator.GetActorLocation();
	for (int32 Index = 0; Fixtures && !bFound && Index < Fixtures->GetInstanceCount(); ++Index)
	{
		const FVector Offset = (InstanceAt(*Fixtures, Index).GetLocation() - Origin) / 1000.0;
		// Rounding down and not toward zero gives the right cell on the negative side: an offset
		// of -0.4 rooms lies in cell -1, while a plain cast would make it 0.
		const FIntPoint Candidate(static_cast<int32>(std::floor(Offset.X)), static_cast<int32>(std::floor(Offset.Y)));
		const FOstrelWallFlags Walls = Generator.GetWallFlags(Candidate.X, Candidate.Y);
		// The cell must have a wall of its own, or loading a room there would not have to lower
		// the number of distant walls. If no cell qualifies, the check after the loop reports it.
		if (Walls.bNorth || Walls.bEast)
		{
			Cell = Candidate;
			bFound = true;
		}
	}
	Generator.RestoreActiveLayer();
	Check.TestTrue(TEXT("Handoff fixture finds a distant wall cell"), bFound);

	AddLoadedRoom(Cell);
	Update();
	Check.TestTrue(TEXT("Full gameplay room replaces its distant wall proxies"), CountOf(Generator.DistantMazeWalls) < WallCount);
	// A cell has one lamp, so exactly one disappears. For the walls only a smaller number is
	// required, as a cell may own one or two.
	Check.TestEqual(TEXT("Loaded room replaces exactly its own distant ceiling fixture"), CountOf(Generator.DistantMazeFixtures), FixtureCount - 1);
	Check.TestEqual(TEXT("Distant batch never generates gameplay rooms"), Generator.LoadedRooms.Num(), 1);
	RemoveLoadedRoom(Cell);
	Update();
	Check.TestEqual(TEXT("Retiring full room restores its distant wall proxies"), CountOf(Generator.DistantMazeWalls), WallCount);

	// The pointer is taken before the switch is turned off, since the generator lets go of the
	// batch and its state could not be asked for afterwards.
	UInstancedStaticMeshComponent* OldWalls = Generator.DistantMazeWalls.Get();
	T.bEnableDistantMazeWalls = false;
	Update();
	Check.TestNull(TEXT("Disabling distant walls removes its batch"), Generator.DistantMazeWalls.Get());
	Check.TestNull(TEXT("Disabling distant enclosure removes its fixture batch"), Generator.DistantMazeFixtures.Get());
	Check.TestTrue(TEXT("Removed distant batch is unregistered"), OldWalls && !OldWalls->IsRegistered());
}

void FDistantShellRun::AddLoadedRoom(const FIntPoint& Cell)
{
	FRoomData Room;
	Room.GridX = Cell.X;
	Room.GridY = Cell.Y;
	Room.LayerIndex = ViewerLayer;
	// Marks the room as finished, the state in which it is to take over from the distant scenery.
	Room.bBuilt = true;
	TArray<TWeakObjectPtr<USceneComponent>>* Sides[] = {
		&Room.WallComponentsPlusY, &Room.WallComponentsMinusY, &Room.WallComponentsPlusX, &Room.WallComponentsMinusX};
	for (TArray<TWeakObjectPtr<USceneComponent>>* Side : Sides)
	{
		// The four walls are real registered components, listed both in the room's meshes, from
		// which they are destroyed later, and on their own side.
		UStaticMeshComponent* Wall = NewObject<UStaticMeshComponent>(&Generator);
		Wall->SetStaticMesh(Cube);
		Wall->SetupAttachment(Generator.GetRootComponent());
		Wall->RegisterComponent();
		Room.MeshComponents.Add(Wall);
		Side->Add(Wall);
	}
	// Added only once it is filled. The key is made from the cell and the viewer's layer, and
	// removal has to build the same one.
	Generator.LoadedRooms.Add(AOstrelLevelGenerator::MakeRoomKey(Cell.X, Cell.Y, ViewerLayer), Room);
}

void FDistantShellRun::RemoveLoadedRoom(const FIntPoint& Cell)
{
	FRoomData Room;
	// The room is copied out of the map first, because the components have to be destroyed after
	// its entry is gone. A cell with no room is left alone.
	if (Generator.LoadedRooms.RemoveAndCopyValue(AOstrelLevelGenerator::MakeRoomKey(Cell.X, Cell.Y, ViewerLayer), Room))
	{
		for (const TObjectPtr<UStaticMeshComponent>& Mesh : Room.MeshComponents)
		{
			Mesh->DestroyComponent();
		}
	}
}

void FDistantShellRun::SurfaceProperties()
{
	for (const TObjectPtr<UStaticMeshComponent>& Surface : Generator.DistantIndoorShell)
	{
		const UStaticMesh* Mesh = Surface->GetStaticMesh();
		// A missing mesh counts as zero triangles and fails.
		Check.TestEqual(TEXT("Each runtime surface has only two triangles"), Mesh ? Mesh->GetNumTriangles() : 0, 2);
		ExpectSceneryOnly(*Surface, TEXT("Runtime background cannot block players"), TEXT("Runtime background creates no physics body"),
			TEXT("Runtime background creates no shadows"));
	}
	// A distance of 2 cm below the layer floor keeps the distant floor from sharing a depth with
	// the floors of real rooms.
	Check.TestEqual(TEXT("Background uses the local player's true layer elevation"), Plane(0)->GetComponentLocation().Z,
		F - LayerFloorBelowGenerator - 2.0, 0.01);
}

void FDistantShellRun::ReuseAndFollowing()
{
	const FShell Before = Generator.DistantIndoorShell;
	Update();
	Check.TestTrue(TEXT("Stationary refresh reuses all surfaces"), SameObjects(Before, Generator.DistantIndoorShell));
	// The viewer moves from X 5250 to 8250. Relative to the generator at 5000 that is 3.25 rooms,
	// so cell 3, whose centre lies at 5000 + 3500 = 8500, the value expected below.
	Viewer.SetActorLocation(Viewer.GetActorLocation() + FVector(3000.0, 0.0, 0.0));
	Update();
	Check.TestTrue(TEXT("Cell movement reuses all surfaces"), SameObjects(Before, Generator.DistantIndoorShell));
	if (Plane(0))
	{
		Check.TestEqual(TEXT("Surface centre follows the player's actual cell"), Plane(0)->GetComponentLocation().X, 8500.0, 0.01);
	}
}

void FDistantShellRun::ThemeOwnership()
{
	// The generation theme changes while the viewer's own state still names the first theme, and
	// the surfaces must follow the viewer. The generation theme stays like this for the stages
	// that follow.
	Generator.CurrentTheme = &G2;
	Update();
	Check.TestEqual(TEXT("A different active generation theme does not replace the viewer's surfaces"), Surfaces(), 6);
	const FShell Before = Generator.DistantIndoorShell;
	// Only now does the viewer's own level change, which must remove the planes. The state is put
	// back at the end, and the next update that finds the theme eligible builds them again.
	ViewerState().CurrentTheme = &G2;
	Update();
	Check.TestEqual(TEXT("Changing viewer to unsupported level removes all surfaces"), Surfaces(), 0);
	Check.TestTrue(TEXT("Removed surfaces are unregistered"), AllOf(Before, [](const UStaticMeshComponent& P) { return !P.IsRegistered(); }));
	ViewerState().CurrentTheme = &T;
}

void FDistantShellRun::Exclusions()
{
	T.bVariableCeilingHeight = true;
	Update();
	Check.TestEqual(TEXT("Variable ceilings exclude flat distant rendering"), Surfaces(), 0);
	// The variable ceiling is taken back first, so water alone has to cause the second refusal.
	// Water stays on, and the Poolrooms stage relies on it.
	T.bVariableCeilingHeight = false;
	T.bSpawnWater = true;
	Update();
	Check.TestEqual(TEXT("Water levels exclude flat distant rendering"), Surfaces(), 0);
}

void FDistantShellRun::PoolLevels()
{
	// The archetype makes the difference: water and variable ceilings, each refused in a maze just
	// before, are accepted here together.
	T.LevelArchetype = EOstrelLevelArchetype::Poolrooms;
	T.bVariableCeilingHeight = true;
	T.bSpawnDeepPools = true;
	T.DeepPoolDepth = 500.0f;
	T.MaxCeilingHeight = 800.0f;
	T.DistantIndoorCeilingMaterial = FloorOverride;
	Update();
	Check.TestEqual(TEXT("Poolrooms retains its distant enclosure with water and variable ceilings"), Surfaces(), 6);

	UInstancedStaticMeshComponent* Ceilings = Generator.DistantPoolCeilings.Get();
	if (Check.TestNotNull(TEXT("Poolrooms adds a height-aware ceiling continuation"), Ceilings))
	{
		const int32 RoofCount = Ceilings->GetInstanceCount();
		Check.TestTrue(TEXT("Pool ceiling continuation has a bounded625-cell budget"), InRange(RoofCount, 1, 625));
		// The limit is four joins for each of the 625 cells that may have a roof.
		Check.TestTrue(TEXT("Pool vertical joins remain within2500 planes"), InRange(CountOf(Generator.DistantPoolRisers), 1, 2500));
		ExpectSceneryOnly(*Ceilings, TEXT("Pool proxy ceilings have no gameplay collision"), nullptr, TEXT("Pool proxy ceilings add no shadows"));
		UInstancedStaticMeshComponent* Risers = Generator.DistantPoolRisers.Get();
		Update();
		Check.TestTrue(TEXT("Stationary Poolroom refresh reuses its batches"),
			Generator.DistantPoolCeilings.Get() == Ceilings && Generator.DistantPoolRisers.Get() == Risers);
		// Cell (3, 0) is the one the viewer stands in since the move: 3.25 rooms along X and 0.25
		// along Y from the generator.
		AddLoadedRoom(FIntPoint(3, 0));
		Update();
		Check.TestEqual(TEXT("Generated room replaces exactly one proxy roof"), CountOf(Generator.DistantPoolCeilings), RoofCount - 1);
		RemoveLoadedRoom(FIntPoint(3, 0));
		Update();
		Check.TestEqual(TEXT("Unloaded room restores its visual roof"), CountOf(Generator.DistantPoolCeilings), RoofCount);
		Check.TestEqual(TEXT("Ceiling continuation generates no gameplay rooms"), Generator.LoadedRooms.Num(), 0);
	}
	if (Surfaces() != 6)
	{
		return;
	}
	// The layer floor at -9900, less the pool depth of 500 and a margin of 2, gives -10402.
	Check.TestEqual(TEXT("Pool backdrop stays below the deepest basin"), Plane(0)->GetComponentLocation().Z, F - 10402.0, 0.01);
	const double CeilingZ = Plane(1)->GetComponentLocation().Z;
	// The plane sits 902 above the layer floor at -9900. Allowing for the margin of 2, the
	// effective ceiling range reaches 900, which is 100 more than the authored maximum of 800.
	Check.TestEqual(TEXT("Pool backdrop uses the effective ceiling range"), CeilingZ, F - 8998.0, 0.01);

	// The ceilings the rooms themselves would get, sampled over a wide grid.
	UOstrelLevelTheme* Generation = Generator.CurrentTheme;
	// Cell heights come from the theme the generator has resolved, so the viewer's theme is
	// installed for the sampling and the former one is resolved again afterwards.
	Generator.CurrentTheme = &T;
	Generator.ResolveThemeAssets();
	double Peak = 0.0;
	// Every fourth cell from -32 to 32 gives 17 steps each way, 289 cells in all.
	for (int32 X = -32; X <= 32; X += 4)
	{
		for (int32 Y = -32; Y <= 32; Y += 4)
		{
			Peak = FMath::Max(Peak, static_cast<double>(Generator.GetCellCeilingHeight(X, Y)));
		}
	}
	Generator.CurrentTheme = Generation;
	Generator.ResolveThemeAssets();
	Check.AddInfo(FString::Printf(TEXT("Sampled Poolrooms peak roof=%gcm"), Peak));
	// If no sample rose above the authored 800, the comparison below could not show that the plane
	// clears the taller roofs.
	Check.TestTrue(TEXT("Regression samples include ceilings above the old authored enclosure"), Peak > 800.0);
	Check.TestTrue(TEXT("Distant ceiling cannot cut through any sampled runtime roof"), CeilingZ > Peak - LayerFloorBelowGenerator);
}

void FDistantShellRun::PoolWallContinuation()
{
	T.bEnableDistantMazeWalls = true;
	// Full-height background walls match the real ones only without jitter and without short
	// walls. The refusal stage later turns on each of the two by itself.
	T.WallMaxJitterPercent = 0.0f;
	T.ShortWallChance = 0.0f;
	T.DistantMazeWallMesh = Cube;
	T.DistantMazeWallMaterial = T.WallMaterial;
	Update();
	Check.TestTrue(TEXT("Full-height unjittered Poolrooms supports topology continuation"), T.SupportsDistantMazeWalls());
	const UInstancedStaticMeshComponent* Walls = Generator.DistantMazeWalls.Get();
	if (!Check.TestNotNull(TEXT("Poolrooms creates its topology wall batch"), Walls))
	{
		return;
	}
	Check.TestTrue(TEXT("Poolrooms continuation has walls within the1250-instance budget"), InRange(Walls->GetInstanceCount(), 1, 1250));
	ExpectSceneryOnly(*Walls, TEXT("Poolroom wall continuation has no collision"), nullptr, TEXT("Poolroom background walls add no shadows"));
	Check.TestNull(TEXT("Variable Poolrooms does not create flat ceiling fixture stand-ins"), Generator.DistantMazeFixtures.Get());

	// With rooms of 1000 the enclosure reaches 34000 to each side. The bounds extent is half the
	// plane's size, so it compares directly with this reach.
	const double Reach = 34.0 * T.RoomSize;
	if (Plane(0))
	{
		Check.TestEqual(TEXT("Pool enclosure stays beyond the complete wall continuation"), Plane(0)->Bounds.BoxExtent.X, Reach, 0.1);
	}
	Check.TestEqual(TEXT("Enabling continuation refreshes a stationary viewer's enclosure coverage"), Generator.DistantShellExtent, Reach);

	// The cells for which the generator traced distant walls. The roofs have to cover the same
	// ones, or the empty shell would be visible above the walls.
	const TArray<FIntPoint>& Traced = Generator.DistantWallCells;
	const UInstancedStaticMeshComponent* Roofs = Generator.DistantPoolCeilings.Get();
	if (Check.TestNotNull(TEXT("Visible topology has matching roof coverage"), Roofs))
	{
		Check.TestEqual(TEXT("Roof budget follows the same visible cells as distant walls"), Roofs->GetInstanceCount(), Traced.Num());
		const FVector Origin = Generator.GetActorLocation();
		bool bCovered = true;
		for (const FIntPoint& Cell : Traced)
		{
			// The box spans one cell in X and Y and is a million units tall in both directions, so
			// the height of a roof does not affect the result.
			const FBox Box(Origin + FVector(Cell.X * T.RoomSize, Cell.Y * T.RoomSize, -1.0e6),
				Origin + FVector((Cell.X + 1) * T.RoomSize, (Cell.Y + 1) * T.RoomSize, 1.0e6));
			bool bRoof = false;
			for (int32 Index = 0; !bRoof && Index < Roofs->GetInstanceCount(); ++Index)
			{
				bRoof = Box.IsInside(InstanceAt(*Roofs, Index).GetLocation());
			}
			// Once a cell has no roof the result stays false, whatever the remaining cells give.
			bCovered &= bRoof;
		}
		Check.TestTrue(TEXT("Every traced wall cell has a roof instead of exposed shell"), bCovered);
	}
	if (Walls->GetInstanceCount() > 0)
	{
		// The layer floor at -9900 plus the effective ceiling range of 900 gives -9000. A wall
		// that ended lower would leave a gap below the highest roofs.
		Check.TestTrue(TEXT("Poolroom proxy tops cover the effective maximum ceiling"), InstanceTop(*Walls, 0) >= -9000.0);
	}
}

void FDistantShellRun::BaysAndAuthoredRoofs()
{
	T.bPoolroomsCeilingBays = true;
	// Equal lowest and highest ceilings leave no height difference between neighbouring cells. The
	// batch of vertical joins must still exist, but with no instances.
	T.MinCeilingHeight = 720.0f;
	T.MaxCeilingHeight = 720.0f;
	Rebuild();
	if (Check.TestNotNull(TEXT("Uniform bays retain their ceiling continuation"), Generator.DistantPoolRisers.Get()))
	{
		Check.TestEqual(TEXT("Uniform bays need no vertical step planes"), CountOf(Generator.DistantPoolRisers), 0);
	}
	Check.TestEqual(TEXT("Lower Poolroom bays retain six enclosure surfaces"), Surfaces(), 6);
	if (Plane(1))
	{
		// The layer floor at -9900 plus the bay height of 720 gives -9180, and the plane lies 2
		// above that. The explicit height is used without the extra 100 found for varied ceilings.
		Check.TestEqual(TEXT("Pool enclosure matches explicit bay height on the viewer's real layer"), Plane(1)->GetComponentLocation().Z, -9178.0, 0.01);
	}

	T.bContinueAuthoredCeilingMesh = true;
	T.CeilingMesh = Cube;
	T.CeilingEndWallMesh = Cube;
	Rebuild();
	const UInstancedStaticMeshComponent* Roofs = Generator.DistantPoolCeilings.Get();
	if (Check.TestNotNull(TEXT("Authored roof continuation exists"), Roofs))
	{
		Check.TestTrue(TEXT("Distant roof uses the actual authored mesh"), Roofs->GetStaticMesh() == Cube);
		if (Roofs->GetInstanceCount() > 0)
		{
			const FVector Scale = InstanceAt(*Roofs, 0).GetScale3D();
			// The box extent is half the size, so this is the full size of the mesh. Multiplied by
			// the instance scale it must equal the room size, or neighbouring roofs would overlap
			// or leave a slit.
			const FVector Size = 2.0 * Cube->GetBounds().BoxExtent;
			Check.TestEqual(TEXT("Distant authored roof matches near Z scale"), Scale.Z, 2.0, 0.001);
			Check.TestEqual(TEXT("Authored distant roof fits exactly between shared cell boundaries on X"), Size.X * Scale.X, T.RoomSize, 0.001);
			Check.TestEqual(TEXT("Authored distant roof fits exactly between shared cell boundaries on Y"), Size.Y * Scale.Y, T.RoomSize, 0.001);
			Check.TestEqual(TEXT("Authored roof starts at the real layer's ceiling surface"), InstanceBottom(*Roofs, 0), -9183.0, 0.01);
			// The raised mesh must end below the flat ceiling plane, which would otherwise cut
			// through it.
			Check.TestTrue(TEXT("Flat safety roof cannot slice raised ceiling geometry"),
				Plane(1) && InstanceTop(*Roofs, 0) < Plane(1)->GetComponentLocation().Z);
		}
	}
	const UInstancedStaticMeshComponent* Infill = Generator.DistantPoolEndWalls.Get();
	if (Check.TestNotNull(TEXT("Closed-wall vault infill is batched"), Infill))
	{
		Check.TestTrue(TEXT("Vault infill retains a bounded, nonempty edge budget"), InRange(Infill->GetInstanceCount(), 1, 1250));
		if (Infill->GetInstanceCount() > 0)
		{
			const double InfillThickness = 2.0 * Infill->GetStaticMesh()->GetBounds().BoxExtent.Y * InstanceAt(*Infill, 0).GetScale3D().Y;
			const double WallThickness = 2.0 * Cube->GetBounds().BoxExtent.Y * T.WallThickness;
			// The infill is 0.4 thinner than the wall: next to a wall 20 thick it measures 19.6.
			// Equal faces would lie at the same depth and flicker.
			Check.TestEqual(TEXT("Upper infill faces sit inside the wall instead of sharing coplanar depth"), InfillThickness, WallThickness - 0.4, 0.001);
		}
		ExpectSceneryOnly(*Infill, TEXT("Upper infill cannot create invisible blockers"), nullptr, TEXT("Upper infill creates no shadow lights"));
	}
	// Takes back the authored roof and the bays and raises the upper height again, so the refusals
	// below start from ceilings of varied height.
	T.bContinueAuthoredCeilingMesh = false;
	T.bPoolroomsCeilingBays = false;
	T.MaxCeilingHeight = 800.0f;
	Rebuild();
}

void FDistantShellRun::RefusalsAndCleanUp()
{
	T.WallMaxJitterPercent = 0.1f;
	Update();
	Check.TestNull(TEXT("Jittered Poolrooms refuses mismatched background walls"), Generator.DistantMazeWalls.Get());
	// The jitter is cleared before short walls are tried, so each refusal has a single cause.
	T.WallMaxJitterPercent = 0.0f;
	T.ShortWallChance = 0.1f;
	Update();
	Check.TestFalse(TEXT("Short Poolroom partitions refuse full-height stand-ins"), T.SupportsDistantMazeWalls());

	T.ShortWallChance = 0.0f;
	// The archetype, the water and the variable ceiling go back together, because a maze is
	// refused the shell as long as either of the last two is set.
	T.LevelArchetype = EOstrelLevelArchetype::Maze;
	T.bSpawnWater = false;
	T.bVariableCeilingHeight = false;
	T.bEnableDistantMazeWalls = false;
	Update();
	Check.TestNull(TEXT("Leaving Poolrooms cleans up ceiling continuation"), Generator.DistantPoolCeilings.Get());
	Check.TestNull(TEXT("Leaving Poolrooms cleans up its vertical joins"), Generator.DistantPoolRisers.Get());
	Check.TestEqual(TEXT("Returning to supported level restores six surfaces"), Surfaces(), 6);
}

void FDistantShellRun::PartyLevels()
{
	T.LevelArchetype = EOstrelLevelArchetype::PartyMaze;
	// Asked of the theme itself before any update, so a wrong rule can be told apart from a
	// failure to build.
	Check.TestTrue(TEXT("Flat dry Party rooms share enclosure eligibility"), T.SupportsDistantIndoorShell());
	T.bConnectedMazeTopology = true;
	T.bEnableDistantMazeWalls = true;
	Check.TestTrue(TEXT("Connected Party rooms support topology-matched wall continuation"), T.SupportsDistantMazeWalls());
	// One room along X puts the viewer into another cell, so the update has a new centre to build
	// around. The same step is taken back at the end.
	const FVector Step(T.RoomSize, 0.0, 0.0);
	Viewer.SetActorLocation(Viewer.GetActorLocation() + Step);
	Update();
	Check.TestEqual(TEXT("Party rooms render six enclosure surfaces"), Surfaces(), 6);
	const UInstancedStaticMeshComponent* Walls = Generator.DistantMazeWalls.Get();
	if (Check.TestNotNull(TEXT("Connected Party rooms create a distant wall batch"), Walls))
	{
		Check.TestTrue(TEXT("Party continuation supplies distant walls"), Walls->GetInstanceCount() > 0);
		Check.TestFalse(TEXT("Party wall continuation has no gameplay collision"), Walls->IsCollisionEnabled());
	}
	if (Surfaces() == 6)
	{
		const int32 R = Generator.RenderRadius;
		// The wall stands three rooms beyond the streamed radius, and at least six rooms out:
		// radius 4 gives 7000 with rooms of 1000, radius 2 gives 6000.
		const double Span = (R < 3 ? 6 : R + 3) * T.RoomSize;
		Check.TestEqual(TEXT("Party wall span tracks the actual streamed room scale"),
			Plane(2)->GetComponentLocation().X - Generator.DistantShellCentre.X, Span, 0.01);
		Check.TestTrue(TEXT("Party continuation cannot add collision"),
			AllOf(Generator.DistantIndoorShell, [](const UStaticMeshComponent& P) { return !P.IsCollisionEnabled(); }));
	}

	T.bSpawnWater = true;
	Update();
	Check.TestFalse(TEXT("Wet Party rooms refuse flat wall continuation"), T.SupportsDistantMazeWalls());
	Check.TestNull(TEXT("Wet Party rooms remove the distant wall batch"), Generator.DistantMazeWalls.Get());
	Check.TestEqual(TEXT("Wet Party rooms do not use a false flat enclosure"), Surfaces(), 0);
	// Water is taken back before the ceiling is changed, so the second refusal rests on the
	// variable height alone.
	T.bSpawnWater = false;
	T.bVariableCeilingHeight = true;
	Update();
	Check.TestEqual(TEXT("Variable Party ceilings do not use a flat enclosure"), Surfaces(), 0);

	T.LevelArchetype = EOstrelLevelArchetype::Maze;
	T.bVariableCeilingHeight = false;
	Viewer.SetActorLocation(Viewer.GetActorLocation() - Step);
}

void FDistantShellRun::Palette()
{
	T.DistantIndoorMaterial = TSoftObjectPtr<UMaterialInterface>(FSoftObjectPath(PaletteMaterialPath));
	T.VoidFogColor = FLinearColor(0.12f, 0.36f, 0.52f, 1.0f);
	// The two themes get clearly different fog colours and the generation theme is the other one,
	// so a tint taken from the wrong theme cannot pass.
	G2.VoidFogColor = FLinearColor(0.8f, 0.1f, 0.02f, 1.0f);
	Generator.CurrentTheme = &G2;
	Rebuild();
	if (!Check.TestEqual(TEXT("Palette review retains the local enclosure"), Surfaces(), 6))
	{
		return;
	}
	const UMaterialInstanceDynamic* Wall = Cast<UMaterialInstanceDynamic>(Plane(2)->GetMaterial(0));
	// Without a material instance the tint falls back to -1 in every channel, which no expected
	// colour comes near, so the comparison fails instead of reading through a null pointer.
	const FLinearColor Tint = Wall ? Wall->K2_GetVectorParameterValue(FName(TEXT("DistanceTint"))) : FLinearColor(-1.0f, -1.0f, -1.0f, -1.0f);
	const FLinearColor& Expected = T.VoidFogColor;
	const double Near = OstrelChecks::Tolerance;
	Check.TestTrue(TEXT("Distant backdrop palette belongs to the local viewer rather than a remote generation theme"),
		FMath::Abs(Tint.R - Expected.R) <= Near && FMath::Abs(Tint.G - Expected.G) <= Near && FMath::Abs(Tint.B - Expected.B) <= Near &&
			FMath::Abs(Tint.A - Expected.A) <= Near);
}

void FDistantShellRun::LosingTheViewer()
{
	// With no cached pawn the generator has no local viewer to build scenery for, though the
	// player's theme state is still in its list. This comes last because the stages before it need
	// the viewer.
	Generator.CachedPlayerPawn.Reset();
	Update();
	Check.TestEqual(TEXT("Losing local viewer cleans up surfaces"), Surfaces(), 0);
	Check.TestEqual(TEXT("Background surfaces never create gameplay rooms"), Generator.LoadedRooms.Num(), 0);
}
} // namespace

IMPLEMENT_SIMPLE_AUTOMATION_TEST(FOstrelDistantIndoorShellTest, "Ostrel.Foundation.DistantIndoorShell", OstrelChecks::EditorCheckFlags)

bool FOstrelDistantIndoorShellTest::RunTest(const FString& Parameters)
{
	OstrelChecks::FCheckWorld World(true);
	UOstrelLevelTheme* Viewed = OstrelChecks::NewTransientTheme(TEXT("DistantShellViewer"));
	UOstrelLevelTheme* Other = OstrelChecks::NewTransientTheme(TEXT("DistantShellPools"));
	// The second theme keeps the default for the distant shell and has another archetype, so
	// moving the viewer to it stands for entering a level without this scenery.
	Other->LevelArchetype = EOstrelLevelArchetype::Poolrooms;
	AOstrelLevelGenerator* Generator = World ? OstrelChecks::SpawnGenerator(World, Viewed) : nullptr;
	AOstrelPlayer* Viewer = World ? World.Spawn<AOstrelPlayer>() : nullptr;
	if (!TestNotNull(TEXT("Distant shell fixture has a generator"), Generator) || !TestNotNull(TEXT("Distant shell fixture has a viewer"), Viewer))
	{
		return false;
	}
	// Positions away from zero on all axes, so that an expected value also fails when the
	// generator's own offset is left out. The viewer stands a quarter of a room inside cell (0, 0)
	// on both X and Y.
	Generator->SetActorLocation(FVector(5000.0, -2000.0, 100.0));
	Viewer->SetActorLocation(FVector(5250.0, -1750.0, 300.0));
	Generator->CachedPlayerPawn = Viewer;
	// The player's state is filled in by hand because no tick runs to create it. It places the
	// viewer on the lower layer while the actor itself stays at Z 300, so heights have to come
	// from the state.
	FPlayerThemeState State;
	State.PlayerPawn = Viewer;
	State.CurrentTheme = Viewed;
	State.LevelZOffset = ViewerLevelOffset;
	State.LayerIndex = ViewerLayer;
	Generator->PlayerThemeStates.Add(State);

	FDistantShellRun Run(*this, *Generator, *Viewer, *Viewed, *Other);
	bool bSurfaces = false;
	// False means that an asset is missing and ends the check as failed. Missing planes end it
	// too, just below, with the failure already recorded.
	if (!Run.OptInAndSurfaces(bSurfaces))
	{
		return false;
	}
	if (!bSurfaces)
	{
		return true;
	}
	if (!Run.MazeWallsAndHandoff())
	{
		return false;
	}
	// The order of the stages matters: each changes the shared theme and the viewer's position and
	// hands them on, and the expected numbers count on what the stages before have left.
	Run.SurfaceProperties();
	Run.ReuseAndFollowing();
	Run.ThemeOwnership();
	Run.Exclusions();
	Run.PoolLevels();
	Run.PoolWallContinuation();
	Run.BaysAndAuthoredRoofs();
	Run.RefusalsAndCleanUp();
	Run.PartyLevels();
	Run.Palette();
	Run.LosingTheViewer();
	return true;
}
