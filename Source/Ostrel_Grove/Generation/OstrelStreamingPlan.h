#pragma once

// The generator's plan of which cells to build next: the cells wanted around every streaming centre, how many
// centres want each, and the queue of wanted, unbuilt cells in build order. A pass re-plans only around the centres
// that moved, the rooms that were built or unloaded and the entries that were popped since the last one, and gives
// exactly the queue a plan from scratch would.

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
	int32 Radius = 0;
	bool bDedicated = false;
	uint32 Pass = 0;
	TArray<FOstrelStreamingCentre> PlannedCentres;
	// Every wanted cell, by room key.
	TMap<int64, FWantedCell> Wanted;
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
