/*
 * Keeps an array of cells to build sorted so that the next one is at the back, where the caller
 * pops it. An update first checks that the array is still a prefix of what was written last time.
 * If so, it gathers the keys of cells affected by pops, loads and centre changes, re-ranks just
 * those, and merges the differences into the sorted plan. If that check or a later step fails, the
 * wanted cells are counted and sorted anew. The wanted-cell table, the sorted plan and the planned
 * centres carry state between updates and must agree with one another, while a pass number marks
 * which entries the current pass has handled.
 */
#include "Ostrel_Grove/Generation/OstrelStreamingPlan.h"

#include "Core/Math/MathUtility.h"
#include "Ostrel_Grove/Generation/OstrelLevelGenerator.h"

#include <algorithm>
#include <limits>
#include <utility>

namespace
{
// Y is left out on purpose: centres in one column compare equal, so a search key needs just a
// layer and an X.
bool IsCentreBefore(const FOstrelStreamingCentre& A, const FOstrelStreamingCentre& B)
{
	return A.Cell.Layer != B.Cell.Layer ? A.Cell.Layer < B.Cell.Layer : A.Cell.X < B.Cell.X;
}
} // namespace

void FOstrelStreamingPlan::Update(const FOstrelStreamingPlanInput& Input, TArray<FOstrelStreamingCell>& Queue)
{
	// Must run before the two assignments below, which overwrite the old radius and server flag
	// that it compares with the input.
	const bool bCarryOver = CanCarryOver(Input, Queue);
	Radius = Input.Radius;
	bDedicated = Input.bDedicated;
	// A carry-over that fails halfway leaves counts and plan partly changed; that does no harm
	// because planning from scratch rebuilds both.
	if (!bCarryOver || !CarryOver(Input, Queue))
	{
		IndexCentres(Input.Centres);
		PlanFromScratch(Input, Queue);
		PlannedCentres = Input.Centres;
		// A plan from scratch counts every centre whatever the cost, so no move is left waiting.
		bCatchingUp = false;
	}
	bValid = Input.bEndless;
}

bool FOstrelStreamingPlan::CanCarryOver(const FOstrelStreamingPlanInput& Input, const TArray<FOstrelStreamingCell>& Queue) const
{
	// Comparing lengths first keeps the loop below inside the plan. An empty queue passes and
	// counts as fully popped.
	if (!bValid || !Input.bEndless || Input.Radius != Radius || Input.bDedicated != bDedicated || Queue.Num() > Planned.Num())
	{
		return false;
	}
	// What is left of the queue must be what this plan left there.
	for (int32 Index = 0; Index < Queue.Num(); ++Index)
	{
		if (!(Queue[Index] == Planned[Index].Cell))
		{
			return false;
		}
	}
	return true;
}

void FOstrelStreamingPlan::PlanFromScratch(const FOstrelStreamingPlanInput& Input, TArray<FOstrelStreamingCell>& Queue)
{
	// Starts at 1 on the first pass, so a new entry, whose pass marks are 0, does not look already
	// touched.
	++Pass;
	Touched.Reset();
	Wanted.Empty();
	Planned.Reset();
	for (const FOstrelStreamingCentre& Centre : Input.Centres)
	{
		CountDisc(Centre, 1, Input);
	}
	// Counting the discs has already added loaded keys here; the list is cleared and rebuilt from
	// the table so that no key stands in it twice.
	LoadedWanted.Reset();
	Wanted.ForEach([this](int64 Key, FWantedCell& Cell) {
		if (Cell.bLoaded)
		{
			LoadedWanted.Add(Key);
			return;
		}
		Cell.Ranked = Rank(Cell.Ranked.Cell);
		Cell.bQueued = true;
		Planned.Add(Cell.Ranked);
	});
	// The table is visited in hash order, so the queue's order comes entirely from this sort.
	std::sort(Planned.begin(), Planned.end(), &FOstrelStreamingPlan::IsBefore);
	WriteQueue(Queue);
}

bool FOstrelStreamingPlan::CarryOver(const FOstrelStreamingPlanInput& Input, TArray<FOstrelStreamingCell>& Queue)
{
	++Pass;
	Touched.Reset();
	Inserted.Reset();
	Removed.Reset();
	// Has to come first: it cuts the plan down to what the queue still holds, and the later merge
	// works on that shortened plan.
	NotePoppedEntries(Queue.Num());
	NoteLoadChanges(Input.LoadedRooms);
	const bool bConsistent = ApplyCentreChanges(Input);
	// Cells rank by the centres this pass leaves planned.
	IndexCentres(TakenCentres);
	if (!bConsistent || !RequeueTouchedCells(Input))
	{
		return false;
	}
	std::swap(PlannedCentres, TakenCentres);
	if (Inserted.IsEmpty() && Removed.IsEmpty())
	{
		// The queue needs no rewrite here, since the shortened plan already equals it cell for
		// cell.
		return true;
	}
	if (!MergeQueueChanges())
	{
		return false;
	}
	WriteQueue(Queue);
	return true;
}

void FOstrelStreamingPlan::NotePoppedEntries(int32 Remaining)
{
	// Popped cells left the queue; one that is still wanted and unbuilt comes back.
	for (int32 Index = Remaining; Index < Planned.Num(); ++Index)
	{
		const FOstrelStreamingCell& Cell = Planned[Index].Cell;
		const int64 Key = AOstrelLevelGenerator::MakeRoomKey(Cell.X, Cell.Y, Cell.Layer);
		if (FWantedCell* Entry = Wanted.Find(Key))
		{
			// The plan no longer holds this cell, so clearing the flag makes the requeue step
			// insert it without also asking for its removal.
			Entry->bQueued = false;
			Touch(Key, *Entry);
		}
	}
	Planned.SetNum(Remaining);
}

void FOstrelStreamingPlan::NoteLoadChanges(const TMap<int64, FRoomData>& LoadedRooms)
{
	SeenLoaded.Reset();
	for (const auto& Pair : LoadedRooms)
	{
		FWantedCell* Entry = Wanted.Find(Pair.Key);
		if (!Entry)
		{
			continue;
		}
		// Marks the entry as loaded in this pass; the loop below takes a loaded entry without the
		// mark as unloaded since.
		Entry->SeenPass = Pass;
		SeenLoaded.Add(Pair.Key);
		if (!Entry->bLoaded)
		{
			Entry->bLoaded = true;
			Touch(Pair.Key, *Entry);
		}
	}
	for (const int64 Key : LoadedWanted)
	{
		FWantedCell* Entry = Wanted.Find(Key);
		// The key may have no entry any more, because a cell that stopped being wanted last pass
		// can still be in this list.
		if (Entry && Entry->bLoaded && Entry->SeenPass != Pass)
		{
			Entry->bLoaded = false;
			Touch(Key, *Entry);
		}
	}
	std::swap(LoadedWanted, SeenLoaded);
}

bool FOstrelStreamingPlan::ApplyCentreChanges(const FOstrelStreamingPlanInput& Input)
{
	// Centres are matched by value: a centre that stayed changes nothing, whichever pawn it belongs to.
	const TArray<FOstrelStreamingCentre>& Centres = Input.Centres;
	CentreMatched.Reset();
	CentreMatched.SetNumZeroed(PlannedCentres.Num());
	NewCentreMatched.Reset();
	NewCentreMatched.SetNumZeroed(Centres.Num());
	// An old centre can be claimed once. Two centres on the same cell therefore match two old
	// ones, and their cells keep a count of 2.
	const auto MatchOld = [this](const FOstrelStreamingCentre& Centre, auto&& Accepts)
	{
		for (int32 Index = 0; Index < PlannedCentres.Num(); ++Index)
		{
			if (!CentreMatched[Index] && Accepts(PlannedCentres[Index], Centre))
			{
				CentreMatched[Index] = 1;
				return Index;
			}
		}
		return static_cast<int32>(INDEX_NONE);
	};
	// Exact matches go first, so a centre that moved cannot claim the old place of one that
	// stayed.
	for (int32 Index = 0; Index < Centres.Num(); ++Index)
	{
		const auto Same = [](const FOstrelStreamingCentre& Old, const FOstrelStreamingCentre& New) { return Old == New; };
		NewCentreMatched[Index] = MatchOld(Centres[Index], Same) != INDEX_NONE;
	}
	TakenCentres.Reset();
	for (int32 Index = 0; Index < Centres.Num(); ++Index)
	{
		if (NewCentreMatched[Index])
		{
			TakenCentres.Add(Centres[Index]);
		}
	}
	// A crowd crossing cells at once would re-rank tens of thousands of cells in one frame: the pass takes changes
	// until it has counted its share of cells (always one), and the centres left wait where they were planned.
	bCatchingUp = false;
	Recounted = 0;
	bool bTookOne = false;
	// The budget is checked before a change, not during it, so a pass may overshoot. With radius
	// 20 a full disc has 1257 cells: after one the count is below 2048 and a second is taken,
	// after two it is 2514 and the third change waits.
	const auto CanTakeMore = [this, &bTookOne]() {
		const bool bCan = !bTookOne || Recounted < MaxRecountedCellsPerPass;
		bTookOne = true;
		bCatchingUp |= !bCan;
		return bCan;
	};
	// A centre that moved a little changes only the cells its old and new discs do not share.
	bool bConsistent = true;
	const int32 Reach = Input.Radius;
	for (int32 Index = 0; Index < Centres.Num(); ++Index)
	{
		if (NewCentreMatched[Index])
		{
			continue;
		}
		// Claimed even if the budget is spent, because an unclaimed old centre would be treated as
		// gone by the last loop. A centre that merely turned also lands here, at distance zero,
		// and has its whole disc re-ranked.
		const int32 Moved = MatchOld(Centres[Index],
			[Reach](const FOstrelStreamingCentre& Old, const FOstrelStreamingCentre& New)
			{
				return Old.Cell.Layer == New.Cell.Layer && FMath::Abs(Old.Cell.X - New.Cell.X) <= Reach && FMath::Abs(Old.Cell.Y - New.Cell.Y) <= Reach;
			});
		if (!CanTakeMore())
		{
			// With no old place to fall back on, a new centre stays out of the plan and is found
			// new again by the next pass.
			if (Moved != INDEX_NONE)
			{
				TakenCentres.Add(PlannedCentres[Moved]);
			}
			continue;
		}
		if (Moved != INDEX_NONE)
		{
			bConsistent &= MoveDisc(PlannedCentres[Moved], Centres[Index], Input);
		}
		else
		{
			CountDisc(Centres[Index], 1, Input);
		}
		TakenCentres.Add(Centres[Index]);
	}
	for (int32 Index = 0; Index < PlannedCentres.Num(); ++Index)
	{
		if (CentreMatched[Index])
		{
			continue;
		}
		if (!CanTakeMore())
		{
			TakenCentres.Add(PlannedCentres[Index]);
			continue;
		}
		// What is still unclaimed belongs to a centre that left, so its disc is subtracted.
		bConsistent &= CountDisc(PlannedCentres[Index], -1, Input);
	}
	return bConsistent;
}

// Walks the box around both discs. With radius 2 and a move of one cell in X, 5 of the 13 cells
// are lost, 5 are gained and 8 are shared, which makes 18 counted cells. It does not ask whether a
// cell is inside the level, as it is reached solely for endless layers.
bool FOstrelStreamingPlan::MoveDisc(const FOstrelStreamingCentre& From, const FOstrelStreamingCentre& To, const FOstrelStreamingPlanInput& Input)
{
	const int64 RadiusSquared = static_cast<int64>(Input.Radius) * Input.Radius;
	const int32 Layer = To.Cell.Layer;
	bool bConsistent = true;
	for (int32 X = FMath::Min(From.Cell.X, To.Cell.X) - Input.Radius; X <= FMath::Max(From.Cell.X, To.Cell.X) + Input.Radius; ++X)
	{
		for (int32 Y = FMath::Min(From.Cell.Y, To.Cell.Y) - Input.Radius; Y <= FMath::Max(From.Cell.Y, To.Cell.Y) + Input.Radius; ++Y)
		{
			const bool bInFrom = SquaredCellDistance(X, Y, From.Cell.X, From.Cell.Y) <= RadiusSquared;
			const bool bInTo = SquaredCellDistance(X, Y, To.Cell.X, To.Cell.Y) <= RadiusSquared;
			if (bInTo && !bInFrom)
			{
				CountCell(X, Y, Layer, 1, Input);
			}
			else if (bInFrom)
			{
				// A cell of both discs keeps its count but may be nearer or farther now.
				bConsistent &= CountCell(X, Y, Layer, bInTo ? 0 : -1, Input);
			}
		}
	}
	return bConsistent;
}

bool FOstrelStreamingPlan::CountDisc(const FOstrelStreamingCentre& Centre, int32 Step, const FOstrelStreamingPlanInput& Input)
{
	const FOstrelStreamingCell& C = Centre.Cell;
	const int64 RadiusSquared = static_cast<int64>(Input.Radius) * Input.Radius;
	bool bConsistent = true;
	for (int32 X = C.X - Input.Radius; X <= C.X + Input.Radius; ++X)
	{
		for (int32 Y = C.Y - Input.Radius; Y <= C.Y + Input.Radius; ++Y)
		{
			if (SquaredCellDistance(X, Y, C.X, C.Y) <= RadiusSquared && (Input.bEndless || Input.IsCellInsideLevel(X, Y, C.Layer)))
			{
				bConsistent &= CountCell(X, Y, C.Layer, Step, Input);
			}
		}
	}
	return bConsistent;
}

bool FOstrelStreamingPlan::CountCell(int32 X, int32 Y, int32 Layer, int32 Step, const FOstrelStreamingPlanInput& Input)
{
	const int64 Key = AOstrelLevelGenerator::MakeRoomKey(X, Y, Layer);
	FWantedCell* Entry = Wanted.Find(Key);
	if (!Entry)
	{
		// A cell that should already be counted is missing, so there is nothing to lower or
		// re-rank and the kept plan cannot be trusted.
		if (Step <= 0)
		{
			return false;
		}
		Entry = &Wanted.Add(Key);
		Entry->Ranked.Cell = FOstrelStreamingCell{X, Y, Layer};
		Entry->bLoaded = Input.LoadedRooms.Contains(Key);
		if (Entry->bLoaded)
		{
			LoadedWanted.Add(Key);
		}
	}
	// A count that reaches zero does not drop the entry here; that waits for the requeue step, so
	// another disc counted later in the pass can still raise it.
	Entry->Count += Step;
	++Recounted;
	Touch(Key, *Entry);
	return true;
}

void FOstrelStreamingPlan::Touch(int64 Key, FWantedCell& Entry)
{
	// Listing a key once matters: a second visit to a key that the requeue step had removed would
	// find no entry and fail the pass.
	if (Entry.TouchedPass != Pass)
	{
		Entry.TouchedPass = Pass;
		Touched.Add(Key);
	}
}

bool FOstrelStreamingPlan::RequeueTouchedCells(const FOstrelStreamingPlanInput& Input)
{
	for (const int64 Key : Touched)
	{
		// Keys are looked up again rather than kept as pointers, since adding to or removing from
		// the table can move entries.
		FWantedCell* Entry = Wanted.Find(Key);
		if (!Entry || Entry->Count < 0)
		{
			return false;
		}
		const bool bWanted = Entry->Count > 0;
		if (bWanted && !Entry->bLoaded)
		{
			const FRankedCell Ranked = Rank(Entry->Ranked.Cell);
			const bool bSameRank = Entry->bQueued && Ranked.Distance == Entry->Ranked.Distance && Ranked.Facing == Entry->Ranked.Facing;
			if (!bSameRank)
			{
				if (Entry->bQueued)
				{
					// The old rank is recorded before it is overwritten, because the merge finds
					// the entry in the plan by exactly that rank.
					Removed.Add(Entry->Ranked);
				}
				Inserted.Add(Ranked);
				Entry->Ranked = Ranked;
				Entry->bQueued = true;
			}
			continue;
		}
		// A loaded cell leaves the queue but keeps its entry while wanted, so that unloading its
		// room can queue it again.
		if (Entry->bQueued)
		{
			Removed.Add(Entry->Ranked);
			Entry->bQueued = false;
		}
		if (!bWanted)
		{
			Wanted.Remove(Key);
		}
	}
	return true;
}

// Merges three sorted lists. With planned distances 9, 4, 1, a removed 4 and an inserted 5, it
// keeps 9, puts in 5 before reaching 4, skips 4 and keeps 1, giving 9, 5, 1.
bool FOstrelStreamingPlan::MergeQueueChanges()
{
	// One pass in queue order: a moving crowd re-ranks thousands of cells of a queue of tens of thousands, where a
	// search per removed entry would jump all over the queue.
	const auto Before = [](const FRankedCell& A, const FRankedCell& B) { return IsBefore(A, B); };
	std::sort(Removed.begin(), Removed.end(), Before);
	std::sort(Inserted.begin(), Inserted.end(), Before);
	Merged.Reset();
	Merged.Reserve(Planned.Num() - Removed.Num() + Inserted.Num());
	int32 NextRemoved = 0;
	int32 NextInserted = 0;
	for (const FRankedCell& Kept : Planned)
	{
		for (; NextInserted < Inserted.Num() && !IsBefore(Kept, Inserted[NextInserted]); ++NextInserted)
		{
			Merged.Add(Inserted[NextInserted]);
		}
		if (NextRemoved < Removed.Num() && !IsBefore(Kept, Removed[NextRemoved]))
		{
			// A removed entry the queue does not hold where its rank puts it: the plan no longer matches the world.
			if (IsBefore(Removed[NextRemoved], Kept))
			{
				return false;
			}
			++NextRemoved;
			continue;
		}
		Merged.Add(Kept);
	}
	// A removed entry left over ranks behind the whole plan, so it was not found there either.
	if (NextRemoved < Removed.Num())
	{
		return false;
	}
	Merged.Append(Inserted.GetData() + NextInserted, Inserted.Num() - NextInserted);
	std::swap(Planned, Merged);
	return true;
}

void FOstrelStreamingPlan::WriteQueue(TArray<FOstrelStreamingCell>& Queue) const
{
	Queue.SetNum(Planned.Num());
	for (int32 Index = 0; Index < Planned.Num(); ++Index)
	{
		Queue[Index] = Planned[Index].Cell;
	}
}

void FOstrelStreamingPlan::IndexCentres(const TArray<FOstrelStreamingCentre>& Centres)
{
	CentresByLayerAndX = Centres;
	std::sort(CentresByLayerAndX.begin(), CentresByLayerAndX.end(), &IsCentreBefore);
}

// Scans a slice of the sorted centres: with radius 3 and a cell at X 10, those of its layer with X
// from 7 to 13. Centres at equal distance give the larger facing, so their order does not matter.
// The index must be built first.
FOstrelStreamingPlan::FRankedCell FOstrelStreamingPlan::Rank(const FOstrelStreamingCell& Cell) const
{
	// Only centres within the radius can be nearest to a wanted cell; they lie within the radius in X.
	const FOstrelStreamingCentre Low{FOstrelStreamingCell{Cell.X - Radius, 0, Cell.Layer}};
	FRankedCell Ranked{Cell, std::numeric_limits<int64>::max(), 0.0};
	for (auto Centre = std::lower_bound(CentresByLayerAndX.begin(), CentresByLayerAndX.end(), Low, &IsCentreBefore);
		 Centre != CentresByLayerAndX.end() && Centre->Cell.Layer == Cell.Layer && Centre->Cell.X <= Cell.X + Radius; ++Centre)
	{
		const int64 Distance = SquaredCellDistance(Cell.X, Cell.Y, Centre->Cell.X, Centre->Cell.Y);
		double Facing = 0.0;
		// At distance zero there is no direction to the cell, and the division below would be by
		// zero.
		if (Distance > 0 && !bDedicated)
		{
			const double DX = static_cast<double>(Cell.X) - Centre->Cell.X;
			const double DY = static_cast<double>(Cell.Y) - Centre->Cell.Y;
			// For an offset of (3, 4) and a view direction of (1, 0) this is 3 / 5 = 0.6; a cell
			// behind the view gets a negative value.
			Facing = (DX * Centre->Direction.X + DY * Centre->Direction.Y) / FMath::Sqrt(static_cast<double>(Distance));
		}
		if (Distance < Ranked.Distance)
		{
			Ranked.Distance = Distance;
			Ranked.Facing = Facing;
		}
		else if (Distance == Ranked.Distance)
		{
			Ranked.Facing = FMath::Max(Ranked.Facing, Facing);
		}
	}
	return Ranked;
}

// Different cells never tie, as layer, X and Y settle what distance and facing leave equal.
// Merging and sorting anew can therefore agree on one order.
bool FOstrelStreamingPlan::IsBefore(const FRankedCell& A, const FRankedCell& B)
{
	// In array order; read from the back: nearest first, then the one most in view, then by layer, X and Y.
	if (A.Distance != B.Distance)
	{
		return A.Distance > B.Distance;
	}
	if (A.Facing != B.Facing)
	{
		return A.Facing < B.Facing;
	}
	if (A.Cell.Layer != B.Cell.Layer)
	{
		return A.Cell.Layer > B.Cell.Layer;
	}
	return A.Cell.X != B.Cell.X ? A.Cell.X > B.Cell.X : A.Cell.Y > B.Cell.Y;
}

FOstrelStreamingPlan::FWantedCell* FOstrelStreamingPlan::FWantedCells::Find(int64 Key)
{
	// Also covers a table without storage, where the mask and the slot access below would be
	// invalid.
	if (NumUsed == 0)
	{
		return nullptr;
	}
	const uint32 Mask = static_cast<uint32>(Slots.Num() - 1);
	// Ends because at least half the slots are free; the mask wraps the walk from the last slot to
	// the first.
	for (uint32 Index = HomeOf(Key);; Index = (Index + 1) & Mask)
	{
		FSlot& Slot = Slots[static_cast<int32>(Index)];
		if (!Slot.bUsed)
		{
			return nullptr;
		}
		if (Slot.Key == Key)
		{
			return &Slot.Value;
		}
	}
}

FOstrelStreamingPlan::FWantedCell& FOstrelStreamingPlan::FWantedCells::Add(int64 Key)
{
	// 1024 slots hold 512 entries, and the 513th doubles the table. The first entry comes through
	// here too, as there are no slots yet.
	if ((NumUsed + 1) * 2 > Slots.Num())
	{
		Grow();
	}
	const uint32 Mask = static_cast<uint32>(Slots.Num() - 1);
	uint32 Index = HomeOf(Key);
	while (Slots[static_cast<int32>(Index)].bUsed)
	{
		Index = (Index + 1) & Mask;
	}
	FSlot& Slot = Slots[static_cast<int32>(Index)];
	Slot.Key = Key;
	// Emptying the table clears just the used flags, so the slot may still hold an old cell's
	// counts and marks.
	Slot.Value = FWantedCell();
	Slot.bUsed = true;
	++NumUsed;
	return Slot.Value;
}

void FOstrelStreamingPlan::FWantedCells::Remove(int64 Key)
{
	if (NumUsed == 0)
	{
		return;
	}
	const uint32 Mask = static_cast<uint32>(Slots.Num() - 1);
	uint32 Hole = HomeOf(Key);
	for (; Slots[static_cast<int32>(Hole)].bUsed; Hole = (Hole + 1) & Mask)
	{
		if (Slots[static_cast<int32>(Hole)].Key == Key)
		{
			break;
		}
	}
	if (!Slots[static_cast<int32>(Hole)].bUsed)
	{
		return;
	}
	Slots[static_cast<int32>(Hole)].bUsed = false;
	--NumUsed;
	// Later entries of the run move back into the hole when their home is not between the hole and them, so every
	// key stays reachable from its home without markers of removed entries.
	for (uint32 Next = (Hole + 1) & Mask; Slots[static_cast<int32>(Next)].bUsed; Next = (Next + 1) & Mask)
	{
		const uint32 Home = HomeOf(Slots[static_cast<int32>(Next)].Key);
		// Both distances are taken modulo the table size, so runs that wrap work too. With the
		// hole at 6 and an entry at 7, a home of 5 gives 2 >= 1 and the entry moves; a home of 7
		// gives 0 >= 1 and it stays.
		if (((Next - Home) & Mask) >= ((Next - Hole) & Mask))
		{
			Slots[static_cast<int32>(Hole)] = Slots[static_cast<int32>(Next)];
			Slots[static_cast<int32>(Next)].bUsed = false;
			Hole = Next;
		}
	}
}

void FOstrelStreamingPlan::FWantedCells::Empty()
{
	for (FSlot& Slot : Slots)
	{
		Slot.bUsed = false;
	}
	NumUsed = 0;
}

uint32 FOstrelStreamingPlan::FWantedCells::HomeOf(int64 Key) const
{
	// Neighbouring cells have neighbouring keys: the bits are mixed (the finaliser of splitmix64) so runs stay short.
	uint64 Bits = static_cast<uint64>(Key);
	Bits = (Bits ^ (Bits >> 30)) * 0xbf58476d1ce4e5b9ull;
	Bits = (Bits ^ (Bits >> 27)) * 0x94d049bb133111ebull;
	Bits ^= Bits >> 31;
	// The mask depends on the table's length, so a key's home changes when the table grows.
	return static_cast<uint32>(Bits) & static_cast<uint32>(Slots.Num() - 1);
}

void FOstrelStreamingPlan::FWantedCells::Grow()
{
	TArray<FSlot> Old = std::move(Slots);
	Slots.Reset();
	// Doubling from 1024 keeps the length a power of two, which the masks rely on.
	Slots.SetNum(FMath::Max(Old.Num() * 2, 1024));
	NumUsed = 0;
	for (FSlot& Slot : Old)
	{
		if (Slot.bUsed)
		{
			// Adding anew finds the key's place for the new length and counts it again, which is
			// why the count was set to zero.
			Add(Slot.Key) = Slot.Value;
		}
	}
}
