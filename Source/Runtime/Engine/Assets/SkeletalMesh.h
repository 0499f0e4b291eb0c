#pragma once

#include "Core/Math/Rotator.h"
#include "Core/Math/Transform.h"
#include "Engine/Assets/MaterialInterface.h"
#include "Engine/Assets/Skeleton.h"

#include "SkeletalMesh.generated.h"

// One bone of a skeleton: its place relative to its parent in the reference pose.
USTRUCT(BlueprintType)
struct FSkeletalMeshBone
{
	GENERATED_BODY()

	UPROPERTY(EditAnywhere)
	FName Name;
	// Index of the parent in the mesh's bone list; INDEX_NONE for the root. A parent comes before its children.
	UPROPERTY(EditAnywhere)
	int32 ParentIndex = INDEX_NONE;
	UPROPERTY(EditAnywhere)
	FVector Location = FVector::ZeroVector;
	UPROPERTY(EditAnywhere)
	FRotator Rotation = FRotator::ZeroRotator;
};

// A named attachment point on a bone (a held item, a muzzle, a light).
USTRUCT(BlueprintType)
struct FSkeletalMeshSocketInfo
{
	GENERATED_BODY()

	UPROPERTY(EditAnywhere)
	FName SocketName;
	UPROPERTY(EditAnywhere)
	FName BoneName;
	UPROPERTY(EditAnywhere)
	FVector RelativeLocation = FVector::ZeroVector;
	UPROPERTY(EditAnywhere)
	FRotator RelativeRotation = FRotator::ZeroRotator;
	UPROPERTY(EditAnywhere)
	FVector RelativeScale = FVector(1.0, 1.0, 1.0);
};

// A solid piece of the body carried by one bone, as the renderer draws the stand-in meshes: a box placed in the
// bone's own space (its centre and half size in centimetres) in the material of a slot of the mesh.
USTRUCT(BlueprintType)
struct FSkeletalMeshBodyBox
{
	GENERATED_BODY()

	UPROPERTY(EditAnywhere)
	FName BoneName;
	UPROPERTY(EditAnywhere)
	FVector Center = FVector::ZeroVector;
	UPROPERTY(EditAnywhere)
	FVector HalfExtent = FVector(5.0, 5.0, 5.0);
	UPROPERTY(EditAnywhere)
	int32 MaterialIndex = 0;
};

// A skinned mesh asset as the stand-in content describes it: its skeleton in the reference pose, its sockets and
// its materials and the boxes of its body (BodyBoxes, each moving with its bone), all as properties of the content
// file:
//   {"Class": "/Script/Engine.SkeletalMesh", "Properties": {"Bones": [{"Name": "root"},
//    {"Name": "hand_r", "ParentIndex": 0, "Location": "(X=0,Y=40,Z=120)"}],
//    "Sockets": [{"SocketName": "Grip", "BoneName": "hand_r", "RelativeLocation": "(X=10,Y=0,Z=0)"}]}}
UCLASS(BlueprintType)
class USkeletalMesh : public UObject
{
	GENERATED_BODY()

public:
	USkeletalMesh() = default;

	UPROPERTY(EditAnywhere)
	TArray<FSkeletalMeshBone> Bones;
	UPROPERTY(EditAnywhere)
	TArray<FSkeletalMeshSocketInfo> Sockets;
	UPROPERTY(EditAnywhere)
	TArray<TObjectPtr<UMaterialInterface>> Materials;
	// What is drawn of the mesh; a mesh without any is drawn as its bones.
	UPROPERTY(EditAnywhere)
	TArray<FSkeletalMeshBodyBox> BodyBoxes;
	// The skeleton its animations are made for; none for a mesh that plays no clips.
	UPROPERTY(EditAnywhere)
	TObjectPtr<USkeleton> Skeleton;

	USkeleton* GetSkeleton() const { return Skeleton; }
	int32 GetNumBones() const { return Bones.Num(); }
	// INDEX_NONE for a name that is no bone.
	int32 GetBoneIndex(FName BoneName) const;
	// The bone's parent, or INDEX_NONE for the root, an invalid index or a malformed parent link (a parent must come
	// before its child, which also rules out cycles).
	int32 GetParentIndex(int32 BoneIndex) const;
	// The bone's reference pose in mesh space (identity for an invalid index).
	FTransform GetBoneComponentSpaceTransform(int32 BoneIndex) const;
	// Null when no socket has the name.
	const FSkeletalMeshSocketInfo* FindSocket(FName SocketName) const;
};
