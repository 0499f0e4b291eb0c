/*
 * Turns a rectangle of grid cells into text, one line per cell, and hashes the whole text with
 * SHA-1. Each line comes from the generator's const cell queries, so no room has to be loaded.
 * Equal hashes mean two generators agree on the described features, and the text shows which cell
 * differs.
 */
#include "Ostrel_Grove/OstrelRoomDigest.h"

#include "Core/SecureHash.h"
#include "Ostrel_Grove/OstrelLevelGenerator.h"

namespace
{
// Whether the theme's special room would claim this cell (the roll the room builder asks before loading it).
bool RollsSpecialRoom(const AOstrelLevelGenerator& Generator, int32 GridX, int32 GridY)
{
	const UOstrelLevelTheme* Theme = Generator.GetCurrentTheme();
	if (!Theme || Theme->SpecialRoomLevel.IsNull())
	{
		return false;
	}
	// The draw comes from a fresh copy of the cell's stream, so asking does not shift later rolls.
	return AOstrelLevelGenerator::DrawFraction(Generator.MakeCellSeed(GridX, GridY), 1) < Theme->SpecialRoomChance;
}
} // namespace

FString FOstrelRoomDigest::DescribeCell(const AOstrelLevelGenerator& Generator, int32 GridX, int32 GridY)
{
	const FOstrelWallFlags Walls = Generator.GetWallFlags(GridX, GridY);
	FString WallText;
	// Each side keeps its position, so walls north and east read "N-E-".
	WallText += Walls.bNorth ? TEXT("N") : TEXT("-");
	WallText += Walls.bSouth ? TEXT("S") : TEXT("-");
	WallText += Walls.bEast ? TEXT("E") : TEXT("-");
	WallText += Walls.bWest ? TEXT("W") : TEXT("-");
	const bool bExit = Generator.IsExitCandidate(GridX, GridY) && Generator.IsExitCell(GridX, GridY);
	return FString::Printf(TEXT("%d,%d walls=%s exit=%d gallery=%d special=%d"), GridX, GridY, *WallText, bExit ? 1 : 0,
		Generator.IsUpperGalleryCell(GridX, GridY) ? 1 : 0, RollsSpecialRoom(Generator, GridX, GridY) ? 1 : 0);
}

FOstrelRoomDigest FOstrelRoomDigest::MakeGridDigest(const AOstrelLevelGenerator& Generator, int32 MinX, int32 MinY, int32 Width, int32 Height)
{
	FOstrelRoomDigest Digest;
	// X is the outer loop and the order is part of the hash: from (-1, 0) with size 2 by 2 the
	// lines are (-1,0), (-1,1), (0,0), (0,1).
	for (int32 OffsetX = 0; OffsetX < Width; ++OffsetX)
	{
		for (int32 OffsetY = 0; OffsetY < Height; ++OffsetY)
		{
			Digest.Text += DescribeCell(Generator, MinX + OffsetX, MinY + OffsetY);
			Digest.Text += TEXT("\n");
		}
	}
	Digest.Hash = FSHA1::HashStringUtf8(Digest.Text).ToString();
	return Digest;
}
