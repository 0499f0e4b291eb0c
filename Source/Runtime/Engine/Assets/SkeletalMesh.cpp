/*
 * Finds bones and sockets by linear search over the mesh's arrays, where the first match wins, and
 * builds a bone's mesh-space transform by following its parent links.
 */
#include "Engine/Assets/SkeletalMesh.h"

int32 USkeletalMesh::GetBoneIndex(FName BoneName) const
{
	if (BoneName == NAME_None)
	{
		return INDEX_NONE;
	}
	for (int32 Index = 0; Index < Bones.Num(); ++Index)
	{
		if (Bones[Index].Name == BoneName)
		{
			return Index;
		}
	}
	return INDEX_NONE;
}

int32 USkeletalMesh::GetParentIndex(int32 BoneIndex) const
{
	if (!Bones.IsValidIndex(BoneIndex))
	{
		return INDEX_NONE;
	}
	const int32 Parent = Bones[BoneIndex].ParentIndex;
	return Parent >= 0 && Parent < BoneIndex ? Parent : INDEX_NONE;
}

FTransform USkeletalMesh::GetBoneComponentSpaceTransform(int32 BoneIndex) const
{
	FTransform Result = FTransform::Identity;
	// GetParentIndex returns only a smaller index or INDEX_NONE, so this walk ends even on
	// malformed data; a bad link just ends it early.
	for (int32 Index = BoneIndex; Bones.IsValidIndex(Index); Index = GetParentIndex(Index))
	{
		Result = Result * FTransform(Bones[Index].Rotation, Bones[Index].Location);
	}
	return Result;
}

const FSkeletalMeshSocketInfo* USkeletalMesh::FindSocket(FName SocketName) const
{
	if (SocketName == NAME_None)
	{
		return nullptr;
	}
	for (const FSkeletalMeshSocketInfo& Socket : Sockets)
	{
		if (Socket.SocketName == SocketName)
		{
			return &Socket;
		}
	}
	return nullptr;
}
