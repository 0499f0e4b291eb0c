/*
 * Plays a single animation clip on a skeletal mesh and answers bone, socket and material queries
 * about it. A tick moves Position along the clip and then broadcasts OnBoneTransformsFinalized.
 * Bone and socket queries work out their transforms on demand from the mesh's bones, the clip and
 * Position, so a changed Position shows in the next query. Hidden bones are held as indices into
 * the current mesh, which ties that list to the mesh.
 */
#include "Engine/Components/SkeletalMeshComponent.h"

#include "Core/Math/MathUtility.h"
#include "Engine/GameFramework/Actor.h"

#include <cmath>

USkeletalMeshComponent::USkeletalMeshComponent(const FObjectInitializer& ObjectInitializer) : Super(ObjectInitializer)
{
	// Ticks to advance its animation.
	PrimaryComponentTick.bCanEverTick = true;
}

void USkeletalMeshComponent::SetSkeletalMesh(USkeletalMesh* NewMesh, bool bReinitPose)
{
	if (NewMesh == SkeletalMeshAsset)
	{
		return;
	}
	SkeletalMeshAsset = NewMesh;
	// The entries index the old mesh's bones and could point at unrelated bones in the new one.
	ExplicitlyHiddenBones.Empty();
}

UMaterialInterface* USkeletalMeshComponent::GetMaterial(int32 ElementIndex) const
{
	if (UMaterialInterface* Override = Super::GetMaterial(ElementIndex))
	{
		return Override;
	}
	// Without an override the mesh's own slot is used; no mesh or an index out of range gives
	// null.
	return SkeletalMeshAsset && SkeletalMeshAsset->Materials.IsValidIndex(ElementIndex) ? SkeletalMeshAsset->Materials[ElementIndex].Get()
																						  : nullptr;
}

int32 USkeletalMeshComponent::GetNumMaterials() const
{
	// With one override and three mesh slots this gives 3, so every index GetMaterial can answer
	// is counted.
	return FMath::Max(Super::GetNumMaterials(), SkeletalMeshAsset ? SkeletalMeshAsset->Materials.Num() : 0);
}

// ---- Bones and sockets ----

void USkeletalMeshComponent::HideBoneByName(FName BoneName, EPhysBodyOp PhysBodyOption)
{
	const int32 BoneIndex = GetBoneIndex(BoneName);
	if (BoneIndex != INDEX_NONE && !ExplicitlyHiddenBones.Contains(BoneIndex))
	{
		ExplicitlyHiddenBones.Add(BoneIndex);
	}
}

void USkeletalMeshComponent::UnHideBoneByName(FName BoneName)
{
	const int32 BoneIndex = GetBoneIndex(BoneName);
	if (BoneIndex != INDEX_NONE)
	{
		// Clears this bone's own entry only; it still counts as hidden while one of its ancestors
		// is listed.
		ExplicitlyHiddenBones.Remove(BoneIndex);
	}
}

bool USkeletalMeshComponent::IsBoneHiddenByName(FName BoneName) const
{
	return IsBoneHidden(GetBoneIndex(BoneName));
}

bool USkeletalMeshComponent::IsBoneHidden(int32 BoneIndex) const
{
	if (!SkeletalMeshAsset)
	{
		return false;
	}
	// Walks up to the root, so hiding a bone hides everything below it. An unknown name arrives as
	// INDEX_NONE, skips the loop and gives false.
	for (int32 Index = BoneIndex; Index != INDEX_NONE; Index = SkeletalMeshAsset->GetParentIndex(Index))
	{
		if (ExplicitlyHiddenBones.Contains(Index))
		{
			return true;
		}
	}
	return false;
}

bool USkeletalMeshComponent::DoesSocketExist(FName InSocketName) const
{
	return SkeletalMeshAsset && (SkeletalMeshAsset->FindSocket(InSocketName) || SkeletalMeshAsset->GetBoneIndex(InSocketName) != INDEX_NONE);
}

FTransform USkeletalMeshComponent::GetSocketTransform(FName InSocketName, ERelativeTransformSpace TransformSpace) const
{
	if (!DoesSocketExist(InSocketName))
	{
		return Super::GetSocketTransform(InSocketName, TransformSpace);
	}
	FTransform ParentBoneSpace = FTransform::Identity;
	int32 BoneIndex = SkeletalMeshAsset->GetBoneIndex(InSocketName);
	// A socket wins over a bone of the same name. For a plain bone ParentBoneSpace stays identity,
	// as the bone has no offset from itself.
	if (const FSkeletalMeshSocketInfo* Socket = SkeletalMeshAsset->FindSocket(InSocketName))
	{
		ParentBoneSpace = FTransform(Socket->RelativeRotation.Quaternion(), Socket->RelativeLocation, Socket->RelativeScale);
		BoneIndex = SkeletalMeshAsset->GetBoneIndex(Socket->BoneName);
	}
	if (TransformSpace == RTS_ParentBoneSpace)
	{
		return ParentBoneSpace;
	}
	// A socket on a bone the mesh lacks sits relative to the component.
	const FTransform ComponentSpace = ParentBoneSpace * GetBonePoseComponentSpace(BoneIndex);
	switch (TransformSpace)
	{
	case RTS_Component:
		return ComponentSpace;
	case RTS_Actor:
		if (const AActor* Owner = GetOwner())
		{
			return (ComponentSpace * GetComponentTransform()).GetRelativeTransform(Owner->GetActorTransform());
		}
		// Without an owner there is no actor space, so the world transform is returned.
		return ComponentSpace * GetComponentTransform();
	default:
		return ComponentSpace * GetComponentTransform();
	}
}

// ---- Pose ----

FTransform USkeletalMeshComponent::GetBoneLocalPose(int32 BoneIndex) const
{
	// Callers must ensure that a mesh is set and BoneIndex is valid.
	const FSkeletalMeshBone& Bone = SkeletalMeshAsset->Bones[BoneIndex];
	FQuat Rotation = Bone.Rotation.Quaternion();
	// Only a clip made for the mesh's skeleton moves its bones.
	const bool bPlaysClip = AnimationMode == EAnimationMode::AnimationSingleNode && AnimationData &&
		AnimationData->GetSkeleton() && AnimationData->GetSkeleton() == SkeletalMeshAsset->GetSkeleton();
	if (bPlaysClip)
	{
		// The clip is asked for rotation only; the bone's location is the mesh's own.
		AnimationData->GetBoneRotation(Bone.Name, Position, Rotation);
	}
	return FTransform(Rotation, Bone.Location);
}

FTransform USkeletalMeshComponent::GetBonePoseComponentSpace(int32 BoneIndex) const
{
	FTransform Result = FTransform::Identity;
	if (!SkeletalMeshAsset)
	{
		return Result;
	}
	for (int32 Index = BoneIndex; SkeletalMeshAsset->Bones.IsValidIndex(Index); Index = SkeletalMeshAsset->GetParentIndex(Index))
	{
		// The left transform applies first, so bone 2 under 1 under 0 becomes Local2 * Local1 *
		// Local0. An invalid starting index leaves identity.
		Result = Result * GetBoneLocalPose(Index);
	}
	return Result;
}

void USkeletalMeshComponent::GetComponentSpacePose(TArray<FTransform>& OutBones) const
{
	OutBones.Reset();
	if (!SkeletalMeshAsset)
	{
		return;
	}
	// Parents come before their children, so each bone builds on its parent's finished place.
	for (int32 Index = 0; Index < SkeletalMeshAsset->GetNumBones(); ++Index)
	{
		const int32 Parent = SkeletalMeshAsset->GetParentIndex(Index);
		const FTransform Local = GetBoneLocalPose(Index);
		OutBones.Add(Parent == INDEX_NONE ? Local : Local * OutBones[Parent]);
	}
}

// ---- Single-animation playback ----

void USkeletalMeshComponent::PlayAnimation(UAnimationAsset* NewAnimToPlay, bool bLooping)
{
	SetAnimationMode(EAnimationMode::AnimationSingleNode);
	// Must precede Play, which starts only if a clip is set. It also rewinds, so playing the same
	// clip again restarts it.
	SetAnimation(NewAnimToPlay);
	Play(bLooping);
}

void USkeletalMeshComponent::SetAnimation(UAnimationAsset* NewAnimToPlay)
{
	AnimationData = NewAnimToPlay;
	Position = 0.0f;
}

void USkeletalMeshComponent::Play(bool bLooping)
{
	bLoopingAnimation = bLooping;
	// Position is kept, so playback resumes where it stood.
	bPlaying = AnimationData != nullptr;
}

void USkeletalMeshComponent::SetPosition(float InPos, bool bFireNotifies)
{
	const float Length = AnimationData ? AnimationData->GetPlayLength() : 0.0f;
	// Without a clip the range shrinks to zero and Position becomes 0.
	Position = FMath::Clamp(InPos, 0.0f, FMath::Max(Length, 0.0f));
}

void USkeletalMeshComponent::TickComponent(float DeltaTime, ELevelTick TickType, FActorComponentTickFunction* ThisTickFunction)
{
	Super::TickComponent(DeltaTime, TickType, ThisTickFunction);
	// Advance before the broadcast, so that listeners querying bones see this tick's pose.
	TickPose(DeltaTime, false);
	RefreshBoneTransforms();
}

void USkeletalMeshComponent::TickPose(float DeltaTime, bool bNeedsValidRootMotion)
{
	if (AnimationMode == EAnimationMode::AnimationSingleNode)
	{
		AdvanceAnimation(DeltaTime);
	}
}

void USkeletalMeshComponent::RefreshBoneTransforms()
{
	OnBoneTransformsFinalized.Broadcast();
}

void USkeletalMeshComponent::AdvanceAnimation(float DeltaTime)
{
	if (!bPlaying || !AnimationData)
	{
		return;
	}
	const float Length = AnimationData->GetPlayLength();
	// A clip without length has nothing to advance through, and fmod by zero below would give NaN.
	if (Length <= 0.0f)
	{
		return;
	}
	const float Rate = PlayRate * AnimationData->GetRateScale();
	const float NewPosition = Position + DeltaTime * Rate;
	if (bLoopingAnimation)
	{
		// With Length 2, a step from 1.75 to 2.25 wraps to 0.25. fmod keeps the sign, so playing
		// backwards to -0.25 needs Length added and gives 1.75.
		const float Wrapped = std::fmod(NewPosition, Length);
		Position = Wrapped < 0.0f ? Wrapped + Length : Wrapped;
		return;
	}
	// A clip that does not loop stops at the end it runs into.
	Position = FMath::Clamp(NewPosition, 0.0f, Length);
	// The start counts as an end only in reverse; otherwise a forward clip at 0 would stop on a
	// tick with zero DeltaTime.
	if (NewPosition >= Length || (NewPosition <= 0.0f && Rate < 0.0f))
	{
		bPlaying = false;
	}
}
