#include "Ostrel_Grove/Generation/OstrelRoomDigest.h"

#include "Core/SecureHash.h"
#include "Engine/Components/BoxComponent.h"
#include "Engine/World/LevelStreamingDynamic.h"
#include "Ostrel_Grove/Generation/OstrelLevelGenerator.h"

FString FOstrelRoomDigest::DescribeCell(const AOstrelLevelGenerator& Generator, int32 GridX, int32 GridY)
{
	const FOstrelWallFlags Walls = Generator.GetWallFlags(GridX, GridY);
	FString WallText;
	WallText += Walls.bNorth ? TEXT("N") : TEXT("-");
	WallText += Walls.bSouth ? TEXT("S") : TEXT("-");
	WallText += Walls.bEast ? TEXT("E") : TEXT("-");
	WallText += Walls.bWest ? TEXT("W") : TEXT("-");
	const bool bExit = Generator.IsExitCandidate(GridX, GridY) && Generator.IsExitCell(GridX, GridY);
	return FString::Printf(TEXT("%d,%d walls=%s exit=%d gallery=%d special=%d"), GridX, GridY, *WallText, bExit ? 1 : 0,
		Generator.IsUpperGalleryCell(GridX, GridY) ? 1 : 0, Generator.RollsSpecialRoom(GridX, GridY) ? 1 : 0);
}

FOstrelRoomDigest FOstrelRoomDigest::MakeGridDigest(const AOstrelLevelGenerator& Generator, int32 MinX, int32 MinY, int32 Width, int32 Height)
{
	FOstrelRoomDigest Digest;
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

FOstrelRoomDigest FOstrelRoomDigest::MakeLoadedRoomsDigest(const AOstrelLevelGenerator& Generator)
{
	FOstrelRoomDigest Digest;
	for (const auto& Pair : Generator.LoadedRooms)
	{
		const FRoomData& Room = Pair.Value;
		Digest.Text += FString::Printf(TEXT("room %d,%d layer=%d exit=%d transition=%d at=%s\n"), Room.GridX, Room.GridY, Room.LayerIndex,
			Room.bHasExit ? 1 : 0, Room.ExitTransitionIndex, *DescribeVector(Room.bHasExit ? Room.ExitLocation : FVector::ZeroVector));
		for (const TObjectPtr<UBoxComponent>& Box : Room.CollisionBoxes)
		{
			if (Box)
			{
				Digest.Text += FString::Printf(TEXT("  box %s at=%s extent=%s profile=%s walkable=%d\n"), *Box->GetName(),
					*DescribeVector(Box->GetComponentLocation()), *DescribeVector(Box->GetUnscaledBoxExtent()),
					*Box->GetCollisionProfileName().ToString(), Box->ComponentHasTag(FName(TEXT("GeneratedWalkable"))) ? 1 : 0);
			}
		}
	}
	for (const TObjectPtr<ULevelStreamingDynamic>& Special : Generator.LoadedSpecialRooms)
	{
		if (Special)
		{
			Digest.Text += FString::Printf(TEXT("special %s at=%s loaded=%d\n"), *Special->GetWorldAssetPackageName(),
				*DescribeVector(Special->GetLevelTransform().GetLocation()), Special->IsLevelLoaded() ? 1 : 0);
		}
	}
	Digest.Hash = FSHA1::HashStringUtf8(Digest.Text).ToString();
	return Digest;
}

FString FOstrelRoomDigest::DescribeVector(const FVector& Vector)
{
	// Rounded to a hundredth of a centimetre, so the text names positions, not the last bits of a double.
	return FString::Printf(TEXT("(%.2f,%.2f,%.2f)"), Vector.X, Vector.Y, Vector.Z);
}
