// Foundation check of the wall streaming fade: the walls of a room that streams in far from the player fade in from
// behind their distant proxies without popping and without touching collision, and only a finished fade lets them
// replace the proxies; a wall shared by two rooms shows exactly once whatever order the rooms load and unload in, in
// a maze and a party level alike.

#include "Ostrel_Grove/Checks/OstrelCheckFrame.h"

#include "Engine/Assets/MaterialInterface.h"
#include "Engine/Assets/StaticMesh.h"
#include "Engine/Components/InstancedStaticMeshComponent.h"
#include "Engine/Components/StaticMeshComponent.h"
#include "Engine/GameFramework/Pawn.h"
#include "Engine/World/World.h"
#include "Ostrel_Grove/Generation/OstrelLevelGenerator.h"
#include "Ostrel_Grove/Generation/OstrelLevelTheme.h"

#include <cmath>

namespace
{
constexpr const TCHAR* LobbyPath = TEXT("/Game/Ostrel/Themes/DA_Lobby.DA_Lobby");
constexpr const TCHAR* FunPath = TEXT("/Game/Ostrel/Themes/DA_Fun.DA_Fun");
constexpr float FadeSeconds = 0.6f;
constexpr int32 SharedWallSeed = 840841720;
// The custom data slot the wall material reads its opacity from.
constexpr int32 OpacitySlot = 31;

float OpacityOf(const UPrimitiveComponent& Component)
{
	const TArray<float>& Data = Component.GetCustomPrimitiveData();
	return Data.IsValidIndex(OpacitySlot) ? Data[OpacitySlot] : -1.0f;
}

// A copy of a shipped theme whose streamed walls take the check's fade time.
UOstrelLevelTheme* FadingCopy(const UOstrelLevelTheme& Source)
{
	UOstrelLevelTheme* Theme = OstrelChecks::DuplicateTheme(Source);
	Theme->WallStreamingFadeSeconds = FadeSeconds;
	return Theme;
}

// Advances world time, as a frame would, and lets the generator update its fades.
void TickWorld(UWorld& World, AOstrelLevelGenerator& Generator, float DeltaSeconds, int32 Frames = 1)
{
	for (int32 Frame = 0; Frame < Frames; ++Frame)
	{
		World.Tick(LEVELTICK_TimeOnly, DeltaSeconds);
		Generator.UpdateWallStreamingFades();
	}
}

FRoomData* FindRoom(AOstrelLevelGenerator& Generator, int32 GridX, int32 GridY)
{
	return Generator.LoadedRooms.Find(Generator.GetRoomKey(GridX, GridY));
}

// Whether a room shows a detailed wall along the boundary whose middle is Point: a visible wall mesh centred on it,
// thin across the boundary and long along it.
bool ShowsBoundaryWall(const FRoomData& Room, const UStaticMesh* WallMesh, const FVector2D& Point, double RoomSize)
{
	for (const TObjectPtr<UStaticMeshComponent>& Mesh : Room.MeshComponents)
	{
		if (!Mesh || Mesh->IsBeingDestroyed() || Mesh->GetStaticMesh() != WallMesh || !Mesh->IsVisible())
		{
			continue;
		}
		const FBoxSphereBounds& Bounds = Mesh->Bounds;
		if (FMath::Abs(Bounds.Origin.X - Point.X) < 1.0 && FMath::Abs(Bounds.Origin.Y - Point.Y) < 1.0 && Bounds.BoxExtent.X < 0.25 * RoomSize &&
			Bounds.BoxExtent.Y > 0.35 * RoomSize)
		{
			return true;
		}
	}
	return false;
}

// How many of the boundary's two loaded rooms show its detailed wall.
int32 CountBoundaryOwners(AOstrelLevelGenerator& Generator, const UStaticMesh* WallMesh, const FIntPoint& Cell, const FVector2D& Point)
{
	int32 Owners = 0;
	for (const FIntPoint& Side : {Cell, Cell + FIntPoint(1, 0)})
	{
		const FRoomData* Room = FindRoom(Generator, Side.X, Side.Y);
		Owners += Room && ShowsBoundaryWall(*Room, WallMesh, Point, Generator.RoomSize) ? 1 : 0;
	}
	return Owners;
}

// The first cell of the scanned block with a wall on its +X side.
bool FindClosedBoundary(AOstrelLevelGenerator& Generator, FIntPoint& OutCell)
{
	for (int32 X = 4; X <= 15; ++X)
	{
		for (int32 Y = 4; Y <= 15; ++Y)
		{
			if (Generator.GetWallFlags(X, Y).bEast)
			{
				OutCell = FIntPoint(X, Y);
				return true;
			}
		}
	}
	return false;
}

int32 CountInstancesAt(const UInstancedStaticMeshComponent& Batch, const FVector2D& Point)
{
	int32 Count = 0;
	for (int32 Index = 0; Index < Batch.GetInstanceCount(); ++Index)
	{
		FTransform Transform;
		Batch.GetInstanceTransform(Index, Transform, true);
		const FVector Location = Transform.GetLocation();
		Count += FMath::Abs(Location.X - Point.X) < 1.0 && FMath::Abs(Location.Y - Point.Y) < 1.0 ? 1 : 0;
	}
	return Count;
}

// The fade of the first distant room of the row that hands its walls over, and a room next to the player that
// never fades.
void CheckFadeTiming(FAutomationTestBase& Check, UWorld& World, AOstrelLevelGenerator& Generator)
{
	FRoomData* Fading = nullptr;
	int32 FadingX = 0;
	for (int32 X = 4; X <= 8 && !Fading; ++X)
	{
		Generator.GenerateRoom(X, 1);
		FRoomData* Room = FindRoom(Generator, X, 1);
		if (Room && !Room->StreamingFadeComponents.IsEmpty())
		{
			Fading = Room;
			FadingX = X;
		}
	}
	UPrimitiveComponent* Visual = Fading ? Fading->StreamingFadeComponents[0].Get() : nullptr;
	if (Check.TestNotNull(TEXT("Distant streamed wall receives a visual handoff"), Visual))
	{
		Check.TestEqual(TEXT("Detailed visual starts behind its retained proxy"), OpacityOf(*Visual), 0.0f, 0.0001f);
		const ECollisionEnabled::Type Collision = Visual->GetCollisionEnabled();

		TickWorld(World, Generator, 0.3f);
		Fading = FindRoom(Generator, FadingX, 1);
		Check.TestEqual(TEXT("Midpoint opacity is partial, rather than a binary reveal"), OpacityOf(*Visual), 0.5f, 0.02f);
		Check.TestTrue(TEXT("Midpoint retains proxy eligibility"), Fading && Fading->StreamingFadeStartTime >= 0.0);
		Check.TestTrue(TEXT("Visual fade leaves collision policy unchanged"), Visual->GetCollisionEnabled() == Collision);

		TickWorld(World, Generator, 0.4f);
		Fading = FindRoom(Generator, FadingX, 1);
		Check.TestEqual(TEXT("Completed wall is fully opaque"), OpacityOf(*Visual), 1.0f, 0.0001f);
		Check.TestTrue(
			TEXT("Only completed wall releases its proxy"), Fading && Fading->StreamingFadeStartTime < 0.0 && Fading->StreamingFadeComponents.IsEmpty());
		Check.TestEqual(TEXT("Completed fade invalidates proxy cache"), Generator.DistantWallsRoomCount, -1);
	}

	Generator.GenerateRoom(1, 0);
	const FRoomData* Near = FindRoom(Generator, 1, 0);
	Check.TestTrue(TEXT("Nearby gameplay surfaces never fade away"), Near && Near->StreamingFadeStartTime < 0.0);
}

// One closed boundary of a shipped theme, its two rooms loaded in the given order, then its canonical owner unloaded.
void CheckSharedBoundary(FAutomationTestBase& Check, const OstrelChecks::FCheckWorld& World, APawn& Pawn, const TCHAR* ThemePath, bool bReverse)
{
	const UOstrelLevelTheme* Source = OstrelChecks::LoadTheme(ThemePath);
	if (!Check.TestNotNull(TEXT("Actual shared-wall theme exists"), Source))
	{
		return;
	}
	UOstrelLevelTheme* Theme = FadingCopy(*Source);
	AOstrelLevelGenerator* Spawned = OstrelChecks::SpawnGenerator(World, Theme);
	if (!Check.TestNotNull(TEXT("Shared boundary fixture has a generator"), Spawned))
	{
		return;
	}
	AOstrelLevelGenerator& Generator = *Spawned;
	// The seed fixes the layout; the start cell, around which walls are cleared, stays where it was.
	OstrelChecks::SeedGenerator(Generator, SharedWallSeed, Generator.GetActiveStartGridX(), Generator.GetActiveStartGridY());
	Generator.ApplyTheme();
	Generator.CachedPlayerPawn = &Pawn;

	FIntPoint Cell;
	if (!Check.TestTrue(TEXT("Fixture finds a closed shared boundary in the real theme"), FindClosedBoundary(Generator, Cell)))
	{
		return;
	}
	const double R = Generator.RoomSize;
	const FVector2D P((Cell.X + 1) * R, (Cell.Y + 0.5) * R);
	const UStaticMesh* WallMesh = Theme->WallMesh.Get();
	const FIntPoint First = bReverse ? Cell + FIntPoint(1, 0) : Cell;
	const FIntPoint Second = bReverse ? Cell : Cell + FIntPoint(1, 0);

	Generator.GenerateRoom(First.X, First.Y);
	TickWorld(*World.Get(), Generator, 0.1f, 10);
	Check.TestEqual(TEXT("A lone boundary has one visible detailed owner"), CountBoundaryOwners(Generator, WallMesh, Cell, P), 1);
	Generator.GenerateRoom(Second.X, Second.Y);
	Check.TestEqual(TEXT("Loading the adjacent room never doubles a visible shared wall"), CountBoundaryOwners(Generator, WallMesh, Cell, P), 1);
	TickWorld(*World.Get(), Generator, 0.1f, 10);
	const FRoomData* A = FindRoom(Generator, Cell.X, Cell.Y);
	const FRoomData* B = FindRoom(Generator, Cell.X + 1, Cell.Y);
	Check.TestTrue(TEXT("Both detailed endpoints complete their fade before proxy retirement"),
		A && B && A->StreamingFadeStartTime < 0.0 && B->StreamingFadeStartTime < 0.0);
	Check.TestEqual(TEXT("Completed shared walls render once regardless of load order"), CountBoundaryOwners(Generator, WallMesh, Cell, P), 1);

	// The canonical owner goes: the viewer is now six cells east of the boundary.
	Generator.CachedPlayerPawn.Reset();
	Generator.SetStreamingCentre(Cell.X + 6, Cell.Y);
	Generator.RenderRadius = 4;
	Generator.GetUnloadQueue().Add(Generator.GetRoomKey(Cell.X, Cell.Y));
	Generator.ProcessRoomUnloadQueue(true);
	Check.TestFalse(TEXT("The canonical owner actually unloaded"), Generator.LoadedRooms.Contains(Generator.GetRoomKey(Cell.X, Cell.Y)));
	Check.TestEqual(TEXT("Unloading one endpoint keeps the remaining wall visible"), CountBoundaryOwners(Generator, WallMesh, Cell, P), 1);

	// The distant walls must leave the boundary to the opposite room.
	Theme->DistantMazeWallMesh.LoadSynchronous();
	Theme->DistantMazeWallMaterial.LoadSynchronous();
	Generator.BuildDistantMazeWalls(Theme, FVector(Cell.X * R, Cell.Y * R, Theme->LevelZOffset), 0, true, P);
	const UInstancedStaticMeshComponent* Batch = Generator.DistantMazeWalls.Get();
	if (!Check.TestNotNull(TEXT("Actual distant-wall batch exists"), Batch))
	{
		return;
	}
	const FRoomData* Opposite = FindRoom(Generator, Cell.X + 1, Cell.Y);
	Check.AddInfo(FString::Printf(TEXT("Shared boundary theme=%s reverse=%d cell=%d,%d layer=%d fade=%g westMeshes=%d"), ThemePath, bReverse ? 1 : 0, Cell.X,
		Cell.Y, Opposite ? Opposite->LayerIndex : -1, Opposite ? Opposite->StreamingFadeStartTime : -99.0,
		Opposite ? Opposite->WallComponentsMinusX.Num() : -1));
	Check.TestEqual(*FString::Printf(TEXT("%s reverse=%d opaque opposite endpoint replaces the unloaded owner's proxy"), ThemePath, bReverse ? 1 : 0),
		CountInstancesAt(*Batch, P), 0);
}
} // namespace

IMPLEMENT_SIMPLE_AUTOMATION_TEST(FOstrelWallStreamingFadeTest, "Ostrel.Foundation.WallStreamingFade", OstrelChecks::EditorCheckFlags)

bool FOstrelWallStreamingFadeTest::RunTest(const FString& Parameters)
{
	const UOstrelLevelTheme* Lobby = OstrelChecks::LoadTheme(LobbyPath);
	if (!TestNotNull(TEXT("Playable maze theme exists"), Lobby))
	{
		return false;
	}
	OstrelChecks::FCheckWorld World(true);
	AOstrelLevelGenerator* Generator = World ? OstrelChecks::SpawnGenerator(World, FadingCopy(*Lobby)) : nullptr;
	if (!TestNotNull(TEXT("Wall fade fixture has a generator"), Generator))
	{
		return false;
	}
	Generator->ApplyTheme();
	APawn* Pawn = World.Spawn<APawn>();
	if (!TestNotNull(TEXT("Wall fade fixture has a pawn"), Pawn))
	{
		return false;
	}
	Generator->CachedPlayerPawn = Pawn;

	CheckFadeTiming(*this, *World.Get(), *Generator);
	for (const TCHAR* ThemePath : {LobbyPath, FunPath})
	{
		for (const bool bReverse : {false, true})
		{
			CheckSharedBoundary(*this, World, *Pawn, ThemePath, bReverse);
		}
	}
	World.Destroy();
	return true;
}
