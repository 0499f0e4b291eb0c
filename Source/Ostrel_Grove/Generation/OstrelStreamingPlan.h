#pragma once

// The generator's plan of which cells to build next: the cells wanted around every streaming centre, how many
// centres want each, and the queue of wanted, unbuilt cells in build order. A pass re-plans only around the centres
// that moved, the rooms that were built or unloaded and the entries that were popped since the last one, and gives
// exactly the queue a plan from scratch would for the centres it took: when many move at once, it takes their moves
// up to a share of cells and leaves the rest, where they were planned, to the passes after it.

#include "Core/CoreTypes.h"
#include "Core/Crc.h"
#include "Core/Function.h"
#include "Core/Map.h"
#include "Core/Math/Vector2D.h"

struct FRoomData;

// A cell of the room grid and its layer: a pawn's for streaming, a room's for its supply bookkeeping.
struct FOstrelStreamingCell
{
	int32 X = 0;
	int32 Y = 0;
	int32 Layer = 0;

	bool operator==(const FOstrelStreamingCell& Other) const = default;
	// The three numbers hashed as one 12-byte value.
	friend uint32 GetTypeHash(const FOstrelStreamingCell& Cell)
	{
		const int32 Values[3] = {Cell.X, Cell.Y, Cell.Layer};
		return FCrc::MemCrc32(Values, sizeof(Values));
	}
};

// A centre rooms stream around: a cell with its layer, and the horizontal view direction that orders cells at equal
// distance (zero on a dedicated server).
struct FOstrelStreamingCentre
{
	FOstrelStreamingCell Cell;
	FVector2D Direction = FVector2D::ZeroVector;

	bool operator==(const FOstrelStreamingCentre& Other) const
	{
		return Cell == Other.Cell && Direction.X == Other.Direction.X && Direction.Y == Other.Direction.Y;
	}
};

// What a pass plans for.
struct FOstrelStreamingPlanInput
{
	const TArray<FOstrelStreamingCentre>& Centres;
	const TMap<int64, FRoomData>& LoadedRooms;
	int32 Radius = 0;
	bool bDedicated = false;
	// Every centre's layer is endless: no cell of a disc lies outside the level, so the plan carries over to the
	// next pass. A bounded layer is planned from scratch every pass, as its shape may change in between.
	bool bEndless = true;
	// Whether a cell of a bounded layer lies inside its level.
	TFunctionRef<bool(int32 X, int32 Y, int32 Layer)> IsCellInsideLevel;
};

class FOstrelStreamingPlan
{
public:
	// Brings the queue up to date for the centres. The queue is the last pass's, with entries popped from its back
	// since; any other change to it makes the pass plan from scratch.
	void Update(const FOstrelStreamingPlanInput& Input, TArray<FOstrelStreamingCell>& Queue);
	// The next pass plans from scratch.
	void Forget() { bValid = false; }
	// The last pass left some centres' moves for the next passes: the queue is that of the centres it took.
	bool IsCatchingUp() const { return bCatchingUp; }
	// A pass takes centre changes until it has counted this many cells (and always takes one).
	static constexpr int32 MaxRecountedCellsPerPass = 2048;
	// Squared distance between two cells, without overflow for cells far apart.
	static int64 SquaredCellDistance(int32 AX, int32 AY, int32 BX, int32 BY)
	{
		const int64 DX = static_cast<int64>(AX) - BX;
		const int64 DY = static_cast<int64>(AY) - BY;
		return DX * DX + DY * DY;
	}

private:
	struct FRankedCell
	{
		FOstrelStreamingCell Cell;
		// Squared cell distance to the nearest centre on the cell's layer, and the facing of that centre.
		int64 Distance = 0;
		double Facing = 0.0;
	};
	struct FWantedCell
	{
		FRankedCell Ranked;
		// Centres whose disc holds the cell.
		int32 Count = 0;
		bool bLoaded = false;
		bool bQueued = false;
		uint32 SeenPass = 0;
		uint32 TouchedPass = 0;
	};
	// The wanted cells by room key, in one open-addressed array: a pass looks up thousands of cells, and a look-up
	// here is one probe into memory where a node-based map takes three.
	class FWantedCells
	{
	public:
		FWantedCell* Find(int64 Key);
		// The key must not be there yet.
		FWantedCell& Add(int64 Key);
		void Remove(int64 Key);
		// Keeps the storage for the next plan.
		void Empty();
		template <typename Visitor>
		void ForEach(Visitor&& Visit)
		{
			for (FSlot& Slot : Slots)
			{
				if (Slot.bUsed)
				{
					Visit(Slot.Key, Slot.Value);
				}
			}
		}

	private:
		struct FSlot
		{
			int64 Key = 0;
			FWantedCell Value;
			bool bUsed = false;
		};
		uint32 HomeOf(int64 Key) const;
		void Grow();

		// A power of two long, at most half full.
		TArray<FSlot> Slots;
		int32 NumUsed = 0;
	};

	bool CanCarryOver(const FOstrelStreamingPlanInput& Input, const TArray<FOstrelStreamingCell>& Queue) const;
	void PlanFromScratch(const FOstrelStreamingPlanInput& Input, TArray<FOstrelStreamingCell>& Queue);
	// False when the kept plan turned out inconsistent with the world.
	bool CarryOver(const FOstrelStreamingPlanInput& Input, TArray<FOstrelStreamingCell>& Queue);
	void NotePoppedEntries(int32 Remaining);
	void NoteLoadChanges(const TMap<int64, FRoomData>& LoadedRooms);
	bool ApplyCentreChanges(const FOstrelStreamingPlanInput& Input);
	// Adds (or, with a negative step, removes) a centre's disc to the wanted counts; false for a cell not wanted.
	bool CountDisc(const FOstrelStreamingCentre& Centre, int32 Step, const FOstrelStreamingPlanInput& Input);
	// A centre that moved within its radius: only the cells of one of the two discs change their counts.
	bool MoveDisc(const FOstrelStreamingCentre& From, const FOstrelStreamingCentre& To, const FOstrelStreamingPlanInput& Input);
	bool CountCell(int32 X, int32 Y, int32 Layer, int32 Step, const FOstrelStreamingPlanInput& Input);
	void Touch(int64 Key, FWantedCell& Wanted);
	bool RequeueTouchedCells(const FOstrelStreamingPlanInput& Input);
	bool MergeQueueChanges();
	void WriteQueue(TArray<FOstrelStreamingCell>& Queue) const;
	void IndexCentres(const TArray<FOstrelStreamingCentre>& Centres);
	FRankedCell Rank(const FOstrelStreamingCell& Cell) const;
	static bool IsBefore(const FRankedCell& A, const FRankedCell& B);

	bool bValid = false;
	bool bCatchingUp = false;
	int32 Recounted = 0;
	int32 Radius = 0;
	bool bDedicated = false;
	uint32 Pass = 0;
	// The centres the queue is planned for, and those a pass under way has taken so far.
	TArray<FOstrelStreamingCentre> PlannedCentres;
	TArray<FOstrelStreamingCentre> TakenCentres;
	// Every wanted cell, by room key.
	FWantedCells Wanted;
	// The queue in array order (the next cell to build last).
	TArray<FRankedCell> Planned;
	// Wanted cells whose rooms were loaded at the last pass.
	TArray<int64> LoadedWanted;

	// Scratch of a pass, kept for its storage.
	TArray<int64> Touched;
	TArray<int64> SeenLoaded;
	TArray<FRankedCell> Inserted;
	TArray<FRankedCell> Removed;
	TArray<FRankedCell> Merged;
	TArray<uint8> CentreMatched;
	TArray<uint8> NewCentreMatched;
	// The centres of the pass by layer and X, for the nearest-centre search.
	TArray<FOstrelStreamingCentre> CentresByLayerAndX;
};
