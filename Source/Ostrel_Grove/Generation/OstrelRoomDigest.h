#pragma once

#include "Core/CoreTypes.h"
#include "Core/Math/Vector.h"
#include "Core/Set.h"
#include "Core/String.h"

class AOstrelLevelGenerator;
struct FRoomData;

// A fixed text of what the generator decides for each cell of a block, and its SHA-1, so two machines or two runs
// can be compared by one line. One line per cell, X-major then Y, each "X,Y walls=NSEW exit=E gallery=G special=S"
// where a wall side is its letter or '-', and E (the cell holds an exit), G (raised gallery) and S (the
// special room's roll claims it) are 0 or 1.
struct FOstrelRoomDigest
{
	FString Text;
	// Uppercase hexadecimal SHA-1 of the text's UTF-8 bytes.
	FString Hash;

	// The block from (MinX, MinY) of Width x Height cells on the generator's active layer.
	static FOstrelRoomDigest MakeGridDigest(const AOstrelLevelGenerator& Generator, int32 MinX, int32 MinY, int32 Width, int32 Height);
	// One cell's line, without the line end.
	static FString DescribeCell(const AOstrelLevelGenerator& Generator, int32 GridX, int32 GridY);
	// What the generator has built, rooms by layer, X and Y (so the order they were built in does not show): per room
	// a line "room X,Y layer=L exit=E transition=T at=P", then, each group in creation order, a line per mesh
	// (kind, asset, location, rotation, scale, collision, visibility), per collision box (kind, centre, rotation,
	// extent, profile, walkable), per light (kind, location, intensity, colour, radius, visibility) and per sound;
	// then a line per special room "special Package at=P loaded=0|1". A kind is the component's name without its
	// generation and serial.
	static FOstrelRoomDigest MakeLoadedRoomsDigest(const AOstrelLevelGenerator& Generator);
	// The part of the rooms that collides: the room lines, the boxes and the meshes with collision. A dedicated
	// server, which builds no purely visual pieces, and a client agree on it. With Keys, only those rooms.
	static FOstrelRoomDigest MakeCollisionDigest(const AOstrelLevelGenerator& Generator, const TSet<int64>* Keys = nullptr);
	// The supplies the rooms rolled, rooms in the same order: per pickup a line "supply X,Y layer=L item=Path at=P
	// yaw=Y count=C", in the order the room spawned them.
	static FOstrelRoomDigest MakeSuppliesDigest(const AOstrelLevelGenerator& Generator);
	// A generated component's name without its "_G<generation>_<serial>" tail.
	static FString GetPieceKind(const FString& Name);

private:
	static TArray<const FRoomData*> SortedRooms(const AOstrelLevelGenerator& Generator, const TSet<int64>* Keys);
	static FOstrelRoomDigest MakeRoomsDigest(const AOstrelLevelGenerator& Generator, bool bCollisionOnly, const TSet<int64>* Keys);
	static FString DescribeVector(const FVector& Vector);
};
