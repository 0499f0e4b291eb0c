/*
 * Turns the state of a level generator into lines of text plus a SHA-1 hash of that text, so two
 * states can be compared by hash and then line by line. The grid digest works from the generator's
 * per-cell answers alone, while the other digests walk the rooms it currently holds loaded. Those
 * room walks go through one sorted list, because the hash depends on line order as much as on
 * content. Any change to a format string or to the order of lines therefore changes the hashes,
 * even when the level is the same.
 */
#include "Ostrel_Grove/Generation/OstrelRoomDigest.h"

#include "Core/SecureHash.h"
#include "Engine/Assets/StaticMesh.h"
#include "Engine/Components/AudioComponent.h"
#include "Engine/Components/BoxComponent.h"
#include "Engine/Components/LocalLightComponent.h"
#include "Engine/Components/StaticMeshComponent.h"
#include "Engine/World/LevelStreamingDynamic.h"
#include "Ostrel_Grove/Generation/OstrelLevelGenerator.h"
#include "Ostrel_Grove/Items/OstrelItemPickup.h"

#include <algorithm>

// Gives one line per cell, with a fixed slot for each wall in the order N, S, E, W. A cell at 3,-2
// with only north and east walls starts "3,-2 walls=N-E-".
FString FOstrelRoomDigest::DescribeCell(const AOstrelLevelGenerator& Generator, int32 GridX, int32 GridY)
{
	const FOstrelWallFlags Walls = Generator.GetWallFlags(GridX, GridY);
	FString WallText;
	WallText += Walls.bNorth ? TEXT("N") : TEXT("-");
	WallText += Walls.bSouth ? TEXT("S") : TEXT("-");
	WallText += Walls.bEast ? TEXT("E") : TEXT("-");
	WallText += Walls.bWest ? TEXT("W") : TEXT("-");
	// A cell counts as an exit only if it passes both tests; IsExitCell is not asked about a cell
	// that is no candidate.
	const bool bExit = Generator.IsExitCandidate(GridX, GridY) && Generator.IsExitCell(GridX, GridY);
	return FString::Printf(TEXT("%d,%d walls=%s exit=%d gallery=%d special=%d"), GridX, GridY, *WallText, bExit ? 1 : 0,
		Generator.IsUpperGalleryCell(GridX, GridY) ? 1 : 0, Generator.RollsSpecialRoom(GridX, GridY) ? 1 : 0);
}

// Walks column by column: from 5,0 with Width 2 and Height 2 the lines are 5,0, 5,1, 6,0 and 6,1.
// A zero or negative size gives empty text, which is still hashed.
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

// Cuts a component name at the first "_G" that is followed by a digit, so "Wall_G12_3" becomes
// "Wall". A name without that pattern, such as "Wall_Grey", comes back whole.
FString FOstrelRoomDigest::GetPieceKind(const FString& Name)
{
	// Stops two short of the end because each step reads three characters; names shorter than
	// three skip the loop.
	for (int32 Index = 0; Index + 2 < Name.Len(); ++Index)
	{
		if (Name[Index] == TCHAR('_') && Name[Index + 1] == TCHAR('G') && FChar::IsDigit(Name[Index + 2]))
		{
			return Name.Left(Index);
		}
	}
	return Name;
}

FOstrelRoomDigest FOstrelRoomDigest::MakeLoadedRoomsDigest(const AOstrelLevelGenerator& Generator)
{
	return MakeRoomsDigest(Generator, false, nullptr);
}

// Null Keys takes in all loaded rooms, while an empty set takes in none.
FOstrelRoomDigest FOstrelRoomDigest::MakeCollisionDigest(const AOstrelLevelGenerator& Generator, const TSet<int64>* Keys)
{
	return MakeRoomsDigest(Generator, true, Keys);
}

// Orders rooms by layer, then GridX, then GridY, so the map's own iteration order never reaches
// the text. The pointers refer to entries inside LoadedRooms, so use them before that map changes.
TArray<const FRoomData*> FOstrelRoomDigest::SortedRooms(const AOstrelLevelGenerator& Generator, const TSet<int64>* Keys)
{
	TArray<const FRoomData*> Rooms;
	for (const auto& Pair : Generator.LoadedRooms)
	{
		if (!Keys || Keys->Contains(Pair.Key))
		{
			Rooms.Add(&Pair.Value);
		}
	}
	std::sort(Rooms.begin(), Rooms.end(),
		[](const FRoomData* A, const FRoomData* B)
		{
			if (A->LayerIndex != B->LayerIndex)
			{
				return A->LayerIndex < B->LayerIndex;
			}
			return A->GridX != B->GridX ? A->GridX < B->GridX : A->GridY < B->GridY;
		});
	return Rooms;
}

FOstrelRoomDigest FOstrelRoomDigest::MakeSuppliesDigest(const AOstrelLevelGenerator& Generator)
{
	FOstrelRoomDigest Digest;
	for (const FRoomData* Room : SortedRooms(Generator, nullptr))
	{
		for (const TWeakObjectPtr<AActor>& Supply : Room->GeneratedSupplies)
		{
			// A supply that no longer exists, or is not an item pickup, yields null here and adds
			// no line.
			const AOstrelItemPickup* Pickup = Cast<AOstrelItemPickup>(Supply.Get());
			if (Pickup)
			{
				Digest.Text += FString::Printf(TEXT("supply %d,%d layer=%d item=%s at=%s yaw=%.2f count=%d\n"), Room->GridX, Room->GridY,
					Room->LayerIndex, *Pickup->ItemData.ToSoftObjectPath().ToString(), *DescribeVector(Pickup->GetActorLocation()),
					Pickup->GetActorRotation().Yaw, Pickup->StackCount);
			}
		}
	}
	Digest.Hash = FSHA1::HashStringUtf8(Digest.Text).ToString();
	return Digest;
}

FOstrelRoomDigest FOstrelRoomDigest::MakeRoomsDigest(const AOstrelLevelGenerator& Generator, bool bCollisionOnly, const TSet<int64>* Keys)
{
	FOstrelRoomDigest Digest;
	for (const FRoomData* Room : SortedRooms(Generator, Keys))
	{
		// Without an exit the location is written as zero, so whatever ExitLocation holds then
		// cannot alter the hash.
		Digest.Text += FString::Printf(TEXT("room %d,%d layer=%d exit=%d transition=%d at=%s\n"), Room->GridX, Room->GridY, Room->LayerIndex,
			Room->bHasExit ? 1 : 0, Room->ExitTransitionIndex, *DescribeVector(Room->bHasExit ? Room->ExitLocation : FVector::ZeroVector));
		for (const TObjectPtr<UStaticMeshComponent>& Mesh : Room->MeshComponents)
		{
			// The collision digest drops meshes whose collision is off; the full digest keeps them
			// and records the state as collision=0.
			if (Mesh && (!bCollisionOnly || Mesh->IsCollisionEnabled()))
			{
				const UStaticMesh* Asset = Mesh->GetStaticMesh();
				Digest.Text += FString::Printf(TEXT("  mesh %s asset=%s at=%s rot=%s scale=%s collision=%d visible=%d\n"), *GetPieceKind(Mesh->GetName()),
					Asset ? *Asset->GetPathName() : TEXT("None"), *DescribeVector(Mesh->GetComponentLocation()),
					*DescribeVector(Mesh->GetComponentRotation().Euler()), *DescribeVector(Mesh->GetComponentScale()), Mesh->IsCollisionEnabled() ? 1 : 0,
					Mesh->IsVisible() ? 1 : 0);
			}
		}
		for (const TObjectPtr<UBoxComponent>& Box : Room->CollisionBoxes)
		{
			if (Box)
			{
				Digest.Text += FString::Printf(TEXT("  box %s at=%s rot=%s extent=%s profile=%s walkable=%d\n"), *GetPieceKind(Box->GetName()),
					*DescribeVector(Box->GetComponentLocation()), *DescribeVector(Box->GetComponentRotation().Euler()),
					*DescribeVector(Box->GetUnscaledBoxExtent()), *Box->GetCollisionProfileName().ToString(),
					Box->ComponentHasTag(FName(TEXT("GeneratedWalkable"))) ? 1 : 0);
			}
		}
		// Lights and sounds have no part in collision, so this kind of digest moves on to the next
		// room here.
		if (bCollisionOnly)
		{
			continue;
		}
		for (const TObjectPtr<ULocalLightComponent>& Light : Room->RoomLights)
		{
			if (Light)
			{
				Digest.Text += FString::Printf(TEXT("  light %s at=%s intensity=%.3f colour=%s radius=%.2f visible=%d\n"), *GetPieceKind(Light->GetName()),
					*DescribeVector(Light->GetComponentLocation()), Light->Intensity, *Light->LightColor.ToHex(), Light->AttenuationRadius,
					Light->IsVisible() ? 1 : 0);
			}
		}
		for (const UAudioComponent* Audio : {Room->HumAudio.Get(), Room->TransitionAudio.Get()})
		{
			if (Audio)
			{
				Digest.Text += FString::Printf(TEXT("  sound %s at=%s volume=%.3f\n"), *GetPieceKind(Audio->GetName()),
					*DescribeVector(Audio->GetComponentLocation()), Audio->VolumeMultiplier);
			}
		}
	}
	// Special rooms are listed after all ordinary rooms, in both kinds of digest and whatever Keys
	// selects.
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

// Shared by the room and supply digests for positions, rotations, scales and extents alike, so its
// precision decides how small a change they notice: 1.001 and 1.004 both print as 1.00.
FString FOstrelRoomDigest::DescribeVector(const FVector& Vector)
{
	// Rounded to a hundredth of a centimetre, so the text names positions, not the last bits of a double.
	return FString::Printf(TEXT("(%.2f,%.2f,%.2f)"), Vector.X, Vector.Y, Vector.Z);
}
