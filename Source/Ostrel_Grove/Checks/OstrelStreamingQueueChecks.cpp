// Foundation check of how the level generator plans room streaming around its players: which cells it queues and
// in which order, when a plan is rebuilt, how layers, per-player room sizes, corridor bands and authored footprints
// bound it, and how rooms nobody needs go under a per-frame cap. It also times one planning pass for 1, 8 and 16
// players and writes the figures to Saved/PerformanceQA/streaming-queue-planning.json. It never ticks the world.

#include "Automation/AutomationTest.h"
#include "Core/FileHelper.h"
#include "Core/FileManager.h"
#include "Core/Paths.h"
#include "Core/PlatformTime.h"
#include "CoreUObject/UObjectGlobals.h"
#include "Engine/Components/BoxComponent.h"
#include "Engine/GameFramework/Engine.h"
#include "Engine/World/World.h"
#include "Engine/World/WorldContext.h"
#include "Ostrel_Grove/Generation/OstrelLevelGenerator.h"
#include "Ostrel_Grove/Generation/OstrelLevelTheme.h"
#include "Ostrel_Grove/Player/OstrelPlayer.h"

#include <algorithm>
#include <vector>

namespace
{
// The planning state the check drives, with the queries its expectations make.
struct FPlanningFixture
{
	// Set once, right after the spawn, and read by every helper below. The helpers can be const
	// because they change the generator through this pointer and not the fixture itself.
	AOstrelLevelGenerator* Generator = nullptr;

	// Moves only the pawn. When the primary player changes cell, the test also calls
	// SetStreamingCentre, so the two must be kept in step by hand.
	void Place(APawn* Pawn, int32 X, int32 Y) const { Pawn->SetActorLocation(Generator->GetCellWorldLocation(X, Y)); }
	void Plan() const { Generator->UpdateRoomStreaming(); }
	int32 Count() const { return Generator->GetGenerationQueue().Num(); }
	int32 IndexOf(int32 X, int32 Y, int32 Layer) const
	{
		// The queue is consumed from its end, so a higher index means an earlier turn. A missing
		// cell gives INDEX_NONE, which is below any real index, so order comparisons need a count
		// check beside them.
		return Generator->GetGenerationQueue().Find(FOstrelStreamingCell{X, Y, Layer});
	}
	bool Holds(int32 X, int32 Y, int32 Layer) const { return IndexOf(X, Y, Layer) != INDEX_NONE; }
	bool LastIs(int32 X, int32 Y, int32 Layer) const
	{
		const TArray<FOstrelStreamingCell>& Queue = Generator->GetGenerationQueue();
		// The empty test comes first because Last() on an empty array is invalid.
		return !Queue.IsEmpty() && Queue.Last() == FOstrelStreamingCell{X, Y, Layer};
	}
	void SetState(APawn* Pawn, int32 Layer, UOstrelLevelTheme* Theme = nullptr) const
	{
		FPlayerThemeState* State = Generator->GetPlayerThemeState(Pawn);
		if (!State)
		{
			// Adding may reallocate the array, so State is filled in at once and not kept beyond
			// this call.
			State = &Generator->PlayerThemeStates.AddDefaulted_GetRef();
			State->PlayerPawn = Pawn;
		}
		State->LayerIndex = Layer;
		// Calling without a theme also clears one that an earlier call left behind.
		State->CurrentTheme = Theme;
	}
	void AddRoom(int32 X, int32 Y, int32 Layer) const
	{
		FRoomData Room;
		Room.GridX = X;
		Room.GridY = Y;
		Room.LayerIndex = Layer;
		// This is bookkeeping alone: no geometry is built, yet the planner counts the cell as
		// loaded. Adding the same key again replaces the entry.
		Generator->LoadedRooms.Add(AOstrelLevelGenerator::MakeRoomKey(X, Y, Layer), Room);
	}
};

UOstrelLevelTheme* NewTheme()
{
	return NewObject<UOstrelLevelTheme>(GetTransientPackage());
}
} // namespace

IMPLEMENT_SIMPLE_AUTOMATION_TEST(FOstrelStreamingQueueTest, "Ostrel.Foundation.StreamingQueue", 0x2000001)

bool FOstrelStreamingQueueTest::RunTest(const FString& Parameters)
{
	UWorld* World = UWorld::CreateWorld(EWorldType::Game, false);
	// Rooting keeps garbage collection from taking the world while the test holds it by raw
	// pointer. It has to be undone before the world is destroyed at the end.
	World->AddToRoot();
	if (GEngine)
	{
		GEngine->CreateNewWorldContext(EWorldType::Game).SetCurrentWorld(World);
	}
	FPlanningFixture F;
	F.Generator = Cast<AOstrelLevelGenerator>(World->SpawnActor(AOstrelLevelGenerator::StaticClass()));
	AOstrelLevelGenerator& G = *F.Generator;
	AOstrelPlayer* P = World->SpawnActor<AOstrelPlayer>(AOstrelPlayer::StaticClass(), FVector::ZeroVector, FRotator::ZeroRotator);
	AOstrelPlayer* S = World->SpawnActor<AOstrelPlayer>(AOstrelPlayer::StaticClass(), FVector::ZeroVector, FRotator::ZeroRotator);

	// One player on layer 1.
	G.RoomSize = 1000.0f;
	G.RenderRadius = 2;
	F.Place(P, 0, 0);
	F.Place(S, 0, 0);
	G.CachedPlayerPawn = P;
	// S already exists in the world but is left out of this list, so the first plans cover P
	// alone.
	G.AllPlayerPawns = {P};
	F.SetState(P, 1);
	G.SetStreamingCentre(0, 0);
	F.Plan();
	// Radius 2 keeps offsets with dx*dx + dy*dy <= 4: the centre, four at 1, four at 2 and four at
	// 4, which makes 13.
	TestEqual(TEXT("Current radius queues its exact circular coverage"), F.Count(), 13);
	TestTrue(TEXT("Nearest room remains first to pop"), F.LastIs(0, 0, 1));
	// Both cells lie one step away, so distance ties and the view decides. At yaw 0 the pawn faces
	// +X, which puts (1, 0) ahead.
	TestTrue(TEXT("Equal-distance forward cells generate before rear cells"), F.IndexOf(1, 0, 1) > F.IndexOf(-1, 0, 1));

	// Re-planning on turns, against the view of the last plan.
	TestFalse(TEXT("Pending work with unchanged view needs no reorder"), G.ShouldReorderStreamingQueue());
	P->SetActorRotation(FRotator(0.0, 10.0, 0.0));
	TestFalse(TEXT("Small aim changes avoid repeated queue rebuilds"), G.ShouldReorderStreamingQueue());
	// No plan has run since yaw 0, so this counts as a 35 degree turn and not as 25 from the
	// previous aim. Comparing with the previous aim would let a slow turn go unnoticed.
	P->SetActorRotation(FRotator(0.0, 35.0, 0.0));
	TestTrue(TEXT("Gradual turns accumulate against the last planned view"), G.ShouldReorderStreamingQueue());
	P->SetActorRotation(FRotator(0.0, 180.0, 0.0));
	TestTrue(TEXT("Standing half-turn refreshes pending visible work"), G.ShouldReorderStreamingQueue());
	F.Plan();
	TestFalse(TEXT("New queue order records the view and settles"), G.ShouldReorderStreamingQueue());
	TestTrue(TEXT("Turning reverses equal-distance visual priority"), F.IndexOf(-1, 0, 1) > F.IndexOf(1, 0, 1));
	TestEqual(TEXT("View priority retains every cell including behind the camera"), F.Count(), 13);
	TestTrue(TEXT("View priority cannot delay the supporting player cell"), F.LastIs(0, 0, 1));
	// The last plan recorded yaw 180, so this is again a half-turn. With the queue emptied below,
	// the expected refusal can come only from there being no pending work.
	P->SetActorRotation(FRotator::ZeroRotator);
	// A copy is needed because the getter returns the live queue, which the next line empties. It
	// is put back afterwards so that the following steps start with pending work.
	const TArray<FOstrelStreamingCell> Saved = G.GetGenerationQueue();
	G.GetGenerationQueue().Empty();
	TestFalse(TEXT("Completed coverage does not rebuild merely for camera rotation"), G.ShouldReorderStreamingQueue());
	G.GetGenerationQueue() = Saved;

	// Two players on one layer.
	G.AllPlayerPawns.Add(S);
	// S stands in the same cell and layer as P, so both ask for the same 13 cells and the count
	// must not grow.
	F.SetState(S, 1);
	F.Plan();
	TestEqual(TEXT("Overlapping players do not duplicate pending rooms"), F.Count(), 13);
	TestFalse(TEXT("Stationary player coverage requires no rebuild"), G.HasStreamingSetChanged());
	F.Place(S, 1, 0);
	// Marking the new cell as loaded shows that the rebuild is caused by the player's movement and
	// not by a missing room underfoot.
	F.AddRoom(1, 0, 1);
	TestTrue(TEXT("Secondary movement into an already loaded neighbour rebuilds coverage"), G.HasStreamingSetChanged());
	F.Plan();
	// Cell (3, 0) is two steps from S at (1, 0) but three from P at (0, 0), so only S can have
	// requested it.
	TestTrue(TEXT("Stationary primary does not prevent secondary leading-edge requests"), F.Holds(3, 0, 1));
	TestFalse(TEXT("Updated movement snapshot settles without repeated rebuilds"), G.HasStreamingSetChanged());

	// Layers at the same coordinates.
	F.Place(S, 0, 0);
	// Forgets the room marked above, so both layers can queue their full 13 cells below.
	G.LoadedRooms.Empty();
	F.Plan();
	F.SetState(S, 2);
	TestTrue(TEXT("Layer changes at fixed coordinates rebuild coverage"), G.HasStreamingSetChanged());
	F.Plan();
	// The layer is part of a cell's identity: 13 cells on layer 1 and 13 on layer 2 share
	// coordinates without merging.
	TestEqual(TEXT("Identical coordinates on separate layers remain separate requests"), F.Count(), 26);
	G.SetStreamingCentre(-100, 75);
	F.Place(P, -100, 75);
	F.Plan();
	// P left (0, 0) on layer 1 while S still stands there on layer 2, so the same coordinates must
	// vanish from one layer and stay on the other.
	TestFalse(TEXT("Movement discards obsolete requests on the old range"), F.Holds(0, 0, 1));
	TestTrue(TEXT("Another player's layer remains queued"), F.Holds(0, 0, 2));
	G.AllPlayerPawns.Remove(S);
	// A departure has to clear the layer state as well as the pawn entry; the two lists are
	// separate.
	G.PlayerThemeStates.RemoveAll([S](const FPlayerThemeState& State) { return State.PlayerPawn.Get() == S; });
	TestTrue(TEXT("Departed player coverage is detected even with primary stationary"), G.HasStreamingSetChanged());
	F.Plan();
	TestEqual(TEXT("Departure discards the departed layer's pending work"), F.Count(), 13);
	// The predicate looks for a cell that breaks the rule: wrong layer, or more than two steps
	// from (-100, 75). Finding none proves the whole queue is current.
	TestTrue(TEXT("Remaining work uses current position and layer"),
		!G.GetGenerationQueue().ContainsByPredicate([](const FOstrelStreamingCell& Cell)
			{ return Cell.Layer != 1 || FMath::Square(Cell.X + 100) + FMath::Square(Cell.Y - 75) > 4; }));
	F.AddRoom(-100, 75, 1);
	F.Plan();
	TestEqual(TEXT("Already loaded room is not requeued"), F.Count(), 12);
	G.RenderRadius = 1;
	F.Plan();
	// Radius 1 covers five cells, and the centre is already loaded, which leaves four.
	TestEqual(TEXT("Reduced radius removes old outer pending rings"), F.Count(), 4);

	// An authored footprint on layer 1: offsets from the layer's start cell.
	UOstrelLevelTheme* Authored = NewTheme();
	Authored->LevelArchetype = EOstrelLevelArchetype::StaticLevel;
	// With the start cell at (-100, 75), these offsets give (-100, 75), which is loaded, and (-99,
	// 75), the single cell left to queue.
	Authored->AuthoredCells = {FIntPoint(0, 0), FIntPoint(1, 0)};
	FLevelLayerInfo Layer;
	Layer.Theme = Authored;
	Layer.StartingGridX = -100;
	Layer.StartingGridY = 75;
	// This index ties the entry to P's layer. It is not the array slot, which is 0 here.
	Layer.LayerIndex = 1;
	G.LevelLayers.Add(Layer);
	F.Plan();
	TestEqual(TEXT("Footprint changes remove requests for absent cells"), F.Count(), 1);
	TestTrue(TEXT("Only available unloaded footprint cell survives"), F.LastIs(-99, 75, 1));

	// A corridor band on layer 1: forward from its start row, its width, and its ten rows.
	UOstrelLevelTheme* Corridor = NewTheme();
	Corridor->bLinearHallway = true;
	Corridor->RoomSize = 1000.0f;
	// 100 metres are 10000 units, so rooms of 1000 units give ten rows, 75 to 84.
	Corridor->HallwayLengthMeters = 100.0f;
	Corridor->HallwayWidthTiles = 1;
	G.LevelLayers[0].Theme = Corridor;
	G.LoadedRooms.Empty();
	G.RenderRadius = 2;
	F.Plan();
	// From row 75 a radius of 2 reaches rows 73 to 77, but the corridor starts at 75, so rows 75,
	// 76 and 77 remain in its single column.
	TestEqual(TEXT("Inactive narrow corridor queues only three in-bounds starting cells"), F.Count(), 3);
	TestTrue(TEXT("Corridor queue respects its layer origin and forward-only bounds"),
		!G.GetGenerationQueue().ContainsByPredicate([](const FOstrelStreamingCell& Cell)
			{ return Cell.X != -100 || Cell.Y < 75 || Cell.Y > 77 || Cell.Layer != 1; }));
	Corridor->HallwayWidthTiles = 2;
	F.Plan();
	// The second column is -99. Column -100 gives three rows, and column -99, one step aside,
	// reaches only rows 75 and 76, which makes five.
	TestEqual(TEXT("Even-width corridor preserves its asymmetric authored footprint"), F.Count(), 5);
	TestFalse(TEXT("Even corridor does not queue an extra left-hand strip"), F.Holds(-101, 75, 1));
	TestTrue(TEXT("Even corridor retains its right-hand strip"), F.Holds(-99, 75, 1));
	Corridor->bHordeChase = true;
	F.Plan();
	// The width is still set to 2, yet the count drops back to what a single column gives.
	TestEqual(TEXT("Horde corridor preserves the generation width clamp"), F.Count(), 3);
	P->SetActorLocation(FVector(-100000.0, 84000.0, 0.0));
	// Row 84 is the last of the ten, so the radius would reach 85 and 86 if the end were not
	// enforced. Rows 82 to 84 remain.
	G.SetStreamingCentre(-100, 84);
	F.Plan();
	TestEqual(TEXT("Corridor end does not queue segments past the finish"), F.Count(), 3);
	TestTrue(TEXT("End coverage stays inside the ten-segment corridor"),
		!G.GetGenerationQueue().ContainsByPredicate([](const FOstrelStreamingCell& Cell) { return Cell.Y < 82 || Cell.Y > 84; }));

	// Timing passes of 1, 8 and 16 players with disjoint coverage.
	G.LoadedRooms.Empty();
	// Without layer entries the corridor no longer bounds the plan, and each player gets a full
	// circle.
	G.LevelLayers.Empty();
	G.RenderRadius = 9;
	TArray<APawn*> Pawns = {P};
	for (int32 Extra = 0; Extra < 15; ++Extra)
	{
		Pawns.Add(World->SpawnActor<AOstrelPlayer>(AOstrelPlayer::StaticClass(), FVector::ZeroVector, FRotator::ZeroRotator));
	}
	FString Report = TEXT("{\"scope\":\"warm pending-queue planning CPU only, not generation, GPU or older-hardware proof\",\"results\":[");
	for (const int32 Players : {1, 8, 16})
	{
		G.AllPlayerPawns.Empty();
		G.PlayerThemeStates.Empty();
		G.SetStreamingCentre(0, 0);
		for (int32 Index = 0; Index < Players; ++Index)
		{
			// Players stand 50 cells apart on both axes while each circle reaches 9 cells, so no
			// two overlap and the expected count is a plain multiple.
			F.Place(Pawns[Index], 50 * Index, -50 * Index);
			G.AllPlayerPawns.Add(Pawns[Index]);
			F.SetState(Pawns[Index], Index % 2);
		}
		// These untimed passes keep first-use costs out of the samples.
		for (int32 Warm = 0; Warm < 8; ++Warm)
		{
			F.Plan();
		}
		std::vector<double> Samples;
		for (int32 Sample = 0; Sample < 64; ++Sample)
		{
			const double Start = FPlatformTime::Seconds();
			F.Plan();
			Samples.push_back((FPlatformTime::Seconds() - Start) * 1000.0);
		}
		// A circle of radius 9 holds 253 cells, so 8 players give 2024 and 16 give 4048.
		TestEqual(TEXT("Queue planning preserves every disjoint player's coverage"), F.Count(), 253 * Players);
		std::sort(Samples.begin(), Samples.end());
		// The percentiles are read by position, which is why the samples are sorted first. Index
		// 32 is the upper of the two middle values, 59 is 0.95 * 63 = 59.85 rounded down, and 63
		// is the slowest pass.
		Report += FString::Printf(TEXT("%s{\"players\":%d,\"queued_cells\":%d,\"samples\":64,\"median_ms\":%.6f,\"p95_ms\":%.6f,\"max_ms\":%.6f}"),
			Players == 1 ? TEXT("") : TEXT(","), Players, F.Count(), Samples[32], Samples[59], Samples[63]);
	}
	Report += TEXT("]}");
	const FString Folder = FPaths::Combine(FPaths::ProjectSavedDir(), TEXT("PerformanceQA"));
	IFileManager::Get().MakeDirectory(*Folder, true);
	TestTrue(TEXT("Queue planning timing report writes"),
		FFileHelper::SaveStringToFile(Report, *FPaths::Combine(Folder, TEXT("streaming-queue-planning.json")), FFileHelper::EEncodingOptions::ForceAnsi));
	AddInfo(Report);

	// The order does not depend on the order players are listed in.
	const TArray<FOstrelStreamingCell> Before = G.GetGenerationQueue();
	std::reverse(G.AllPlayerPawns.begin(), G.AllPlayerPawns.end());
	F.Plan();
	// Arrays compare element by element, so every tie must resolve the same way and not merely
	// yield the same set of cells.
	TestTrue(TEXT("Equal-distance priority is independent of player enumeration"), G.GetGenerationQueue() == Before);

	// Players at opposite ends of the grid.
	G.AllPlayerPawns = {P, S};
	G.PlayerThemeStates.Empty();
	F.SetState(P, 0);
	F.SetState(S, 0);
	G.RenderRadius = 2;
	// The ends are 40000 cells apart on each axis. The squared distance is 1.6e9 + 1.6e9 = 3.2e9,
	// more than an int32 can hold.
	G.SetStreamingCentre(-20000, -20000);
	F.Place(P, -20000, -20000);
	F.Place(S, 20000, 20000);
	F.Plan();
	TestEqual(TEXT("Distant players retain both ranges"), F.Count(), 26);
	const auto Nearest = [](const FOstrelStreamingCell& Cell)
	{
		// The double parameters make the subtraction and squares run in floating point, so the
		// expectation itself cannot overflow.
		const auto Squared = [&Cell](double X, double Y) { return FMath::Square(Cell.X - X) + FMath::Square(Cell.Y - Y); };
		return FMath::Min(Squared(20000.0, 20000.0), Squared(-20000.0, -20000.0));
	};
	bool bNearestFirst = true;
	const TArray<FOstrelStreamingCell>& Queue = G.GetGenerationQueue();
	// Walks from the back, in pop order: each entry must be no farther from its nearest player
	// than the one popped after it.
	for (int32 Index = Queue.Num() - 1; Index > 0; --Index)
	{
		bNearestFirst &= Nearest(Queue[Index]) <= Nearest(Queue[Index - 1]);
	}
	TestTrue(TEXT("Pop order remains nearest first without distant-player integer overflow"), bNearestFirst);
	// An empty queue yields -1, which lies outside the tolerance around 0 and so fails.
	TestEqual(TEXT("First popped request lies at a player centre"), Queue.IsEmpty() ? -1.0 : Nearest(Queue.Last()), 0.0, 0.0001);

	// A player of another level measures cells in its own room size.
	UOstrelLevelTheme* Small = NewTheme();
	Small->RoomSize = 500.0f;
	F.SetState(S, 2, Small);
	S->SetActorLocation(G.GetActorLocation() + FVector(1500.0, 0.0, 0.0));
	// In its theme's rooms of 500 units, 1500 units are cell 3. With the generator's 1000 they
	// would be cell 1.
	TestTrue(TEXT("Secondary cell coordinates use its own theme dimensions"), G.GetPawnStreamingCell(S) == (FOstrelStreamingCell{3, 0, 2}));
	F.Plan();
	TestTrue(TEXT("Different-sized layer requests the correct leading edge"), F.Holds(5, 0, 2));
	F.AddRoom(5, 0, 2);
	// Measured in the wrong room size, S would stand in cell 1, four cells from this room, and not
	// two.
	G.UpdateRoomUnloadSet(false);
	TestTrue(TEXT("Unloading retains coverage using the same per-player cell dimensions"),
		G.LoadedRooms.Contains(AOstrelLevelGenerator::MakeRoomKey(5, 0, 2)));

	// Distant rooms go a few per frame, and a room its player walks back to survives its stale turn.
	G.MaxRoomsPerFrame = 2;
	// Weak pointers let the check look at boxes after cleanup without keeping them alive.
	TMap<int64, TWeakObjectPtr<UBoxComponent>> Boxes;
	for (int32 Index = 1; Index <= 6; ++Index)
	{
		F.AddRoom(50 * Index, 50, 2);
		// The generator as outer gives the component an owning actor, and so a world to register
		// in.
		UBoxComponent* Box = NewObject<UBoxComponent>(&G);
		Box->InitBoxExtent(FVector(50.0, 50.0, 50.0));
		Box->SetWorldLocation(FVector(25000.0 * Index, 25000.0, 0.0));
		Box->SetCollisionProfileName(FName(TEXT("BlockAll")));
		Box->RegisterComponent();
		const int64 Key = AOstrelLevelGenerator::MakeRoomKey(50 * Index, 50, 2);
		// The room has to list its box, as that is how removing the room can reach the collision.
		G.LoadedRooms.Find(Key)->CollisionBoxes.Add(Box);
		Boxes.Add(Key, Box);
	}
	G.UpdateRoomUnloadSet(true);
	// Room (5, 0) on layer 2 is loaded too, but S still covers it, so six are queued and not
	// seven.
	TestEqual(TEXT("Budgeted cleanup schedules all distant rooms without synchronous destruction"), G.GetUnloadQueue().Num(), 6);
	const int32 First = G.ProcessRoomUnloadQueue(false);
	TestTrue(TEXT("Cleanup removes at least one room but respects the per-frame count cap"), First >= 1 && First <= 2);
	TestTrue(TEXT("Cleanup leaves subsequent work queued for stationary frames"), !G.GetUnloadQueue().IsEmpty());
	int64 Returning = 0;
	if (!G.GetUnloadQueue().IsEmpty())
	{
		Returning = G.GetUnloadQueue().Last();
		const FRoomData* Room = G.LoadedRooms.Find(Returning);
		if (Room)
		{
			// Moves S to a room that is already queued, using the 500-unit rooms of its theme. The
			// unload set is not rebuilt, so the room's entry is now stale.
			S->SetActorLocation(G.GetActorLocation() + FVector(Room->GridX * 500.0 + 250.0, Room->GridY * 500.0 + 250.0, 0.0));
		}
	}
	bool bCapped = true;
	// The limit of 20 calls ends the loop even if the queue never drains. At one room or more per
	// call, six rooms need far fewer.
	for (int32 Call = 0; Call < 20 && !G.GetUnloadQueue().IsEmpty(); ++Call)
	{
		bCapped &= G.ProcessRoomUnloadQueue(false) < 3;
	}
	TestTrue(TEXT("Every stationary cleanup batch respects the count cap"), bCapped);
	TestTrue(TEXT("Cleanup finishes while players stand still"), G.GetUnloadQueue().IsEmpty());
	// This holds only if cleanup checks coverage again when a room's turn comes, and does not rely
	// on the decision made at queueing.
	TestTrue(TEXT("Returning player's room survives stale queued cleanup"), G.LoadedRooms.Contains(Returning));
	const TWeakObjectPtr<UBoxComponent>* Kept = Boxes.Find(Returning);
	TestTrue(TEXT("Returning player's collision remains registered"), Kept && Kept->IsValid() && (*Kept)->IsRegistered());
	bool bRemovedUnregistered = true;
	for (const auto& Pair : Boxes)
	{
		if (Pair.Key != Returning)
		{
			// A box counts as gone if it was collected, unregistered or is being destroyed, since
			// destruction may not free the object at once.
			bRemovedUnregistered &= !Pair.Value.IsValid() || !Pair.Value->IsRegistered() || Pair.Value->IsBeingDestroyed();
		}
	}
	TestTrue(TEXT("Removed rooms leave no registered invisible collision"), bRemovedUnregistered);

	if (GEngine)
	{
		GEngine->DestroyWorldContext(World);
	}
	// The root reference taken at the start is released before the world is destroyed, so the
	// collector can reclaim it.
	World->RemoveFromRoot();
	World->DestroyWorld(false);
	return true;
}
