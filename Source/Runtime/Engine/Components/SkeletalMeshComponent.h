#pragma once

#include "Core/Delegate.h"
#include "CoreUObject/SubclassOf.h"
#include "Engine/Assets/AnimationAsset.h"
#include "Engine/Assets/SkeletalMesh.h"
#include "Engine/Components/MeshComponent.h"

#include "SkeletalMeshComponent.generated.h"

// How a skeletal mesh component is animated.
UENUM()
namespace EAnimationMode
{
enum Type : uint8
{
	AnimationBlueprint,
	// One animation asset played directly (PlayAnimation).
	AnimationSingleNode,
	AnimationCustomMode,
};
} // namespace EAnimationMode

// What happens to the physics bodies of a hidden bone.
UENUM()
enum EPhysBodyOp : uint8
{
	PBO_None,
	PBO_Term,
};

// When a skinned mesh updates its pose: always, or only while it is drawn.
UENUM()
enum class EVisibilityBasedAnimTickOption : uint8
{
	AlwaysTickPoseAndRefreshBones,
	AlwaysTickPose,
	OnlyTickMontagesAndRefreshBonesWhenPlayingMontages,
	OnlyTickPoseWhenRendered,
	OnlyTickMontagesWhenNotRendered,
};

// Sent after a skinned mesh's bones have taken their pose for the frame.
DECLARE_MULTICAST_DELEGATE(FOnBoneTransformsFinalizedMultiCast);

// The body mesh of characters: a skinned mesh with bones, sockets on them, hidden bones, and single-animation
// playback whose position advances as the component ticks. The pose is the mesh's reference pose with the playing
// clip's bone rotations laid over it; sockets and the drawn body follow it.
UCLASS(BlueprintType)
class USkeletalMeshComponent : public UMeshComponent
{
	GENERATED_BODY()

public:
	explicit USkeletalMeshComponent(const FObjectInitializer& ObjectInitializer = FObjectInitializer::Get());

	UPROPERTY(EditAnywhere)
	EVisibilityBasedAnimTickOption VisibilityBasedAnimTickOption = EVisibilityBasedAnimTickOption::AlwaysTickPose;

	// ---- Mesh ----
	// A new mesh shows every bone again.
	void SetSkeletalMesh(USkeletalMesh* NewMesh, bool bReinitPose = true);
	void SetSkeletalMeshAsset(USkeletalMesh* NewMesh) { SetSkeletalMesh(NewMesh); }
	USkeletalMesh* GetSkeletalMeshAsset() const { return SkeletalMeshAsset; }
	int32 GetNumBones() const { return SkeletalMeshAsset ? SkeletalMeshAsset->GetNumBones() : 0; }
	int32 GetBoneIndex(FName BoneName) const { return SkeletalMeshAsset ? SkeletalMeshAsset->GetBoneIndex(BoneName) : INDEX_NONE; }
	// The mesh's material where the component sets none.
	UMaterialInterface* GetMaterial(int32 ElementIndex) const override;
	int32 GetNumMaterials() const override;

	// ---- Bones and sockets ----
	// Hides the bone and everything below it; a name that is no bone of the mesh changes nothing.
	void HideBoneByName(FName BoneName, EPhysBodyOp PhysBodyOption);
	void UnHideBoneByName(FName BoneName);
	// Hidden itself or below a hidden bone.
	bool IsBoneHiddenByName(FName BoneName) const;
	bool IsBoneHidden(int32 BoneIndex) const;
	// A socket of the mesh or one of its bones.
	bool DoesSocketExist(FName InSocketName) const override;
	FTransform GetSocketTransform(FName InSocketName, ERelativeTransformSpace TransformSpace = RTS_World) const override;

	// ---- Pose ----
	// Every bone's place in component space this frame, in the mesh's bone order (empty without a mesh).
	void GetComponentSpacePose(TArray<FTransform>& OutBones) const;
	// One bone's place in component space this frame (identity for an invalid index).
	FTransform GetBonePoseComponentSpace(int32 BoneIndex) const;
	// The animation blueprint's class driving the pose in blueprint mode; none for a mesh played clip by clip.
	void SetAnimInstanceClass(UClass* NewClass) { AnimClass = NewClass; }
	UClass* GetAnimClass() const { return AnimClass.Get(); }
	// Advances the pose by a frame: a single animation plays on by the time at its rate.
	void TickPose(float DeltaTime, bool bNeedsValidRootMotion);
	// Takes this frame's pose and tells the listeners; ticking does it after the pose has advanced.
	void RefreshBoneTransforms();
	FDelegateHandle RegisterOnBoneTransformsFinalizedDelegate(const FOnBoneTransformsFinalizedMultiCast::FDelegate& Delegate)
	{
		return OnBoneTransformsFinalized.Add(Delegate);
	}
	void UnregisterOnBoneTransformsFinalizedDelegate(FDelegateHandle Handle) { OnBoneTransformsFinalized.Remove(Handle); }

	UPROPERTY(EditAnywhere)
	TSubclassOf<UObject> AnimClass;

	// ---- Single-animation playback ----
	void SetAnimationMode(EAnimationMode::Type InAnimationMode) { AnimationMode = InAnimationMode; }
	EAnimationMode::Type GetAnimationMode() const { return AnimationMode; }
	// Single-node mode, the animation from its start, playing.
	void PlayAnimation(UAnimationAsset* NewAnimToPlay, bool bLooping);
	// The animation to play, from its start; playing or not stays as it was.
	void SetAnimation(UAnimationAsset* NewAnimToPlay);
	UAnimationAsset* GetSingleNodeAnimation() const { return AnimationData; }
	void Play(bool bLooping);
	void Stop() { bPlaying = false; }
	bool IsPlaying() const { return bPlaying; }
	bool IsLooping() const { return bLoopingAnimation; }
	// Seconds into the animation, kept within its length.
	void SetPosition(float InPos, bool bFireNotifies = true);
	float GetPosition() const { return Position; }
	// Negative rates play backwards.
	void SetPlayRate(float Rate) { PlayRate = Rate; }
	float GetPlayRate() const { return PlayRate; }

	void TickComponent(float DeltaTime, ELevelTick TickType, FActorComponentTickFunction* ThisTickFunction) override;

	UPROPERTY(EditAnywhere, BlueprintReadOnly)
	TEnumAsByte<EAnimationMode::Type> AnimationMode = EAnimationMode::AnimationBlueprint;

private:
	void AdvanceAnimation(float DeltaTime);
	// The bone's transform relative to its parent: the reference pose, turned as the playing clip turns it.
	FTransform GetBoneLocalPose(int32 BoneIndex) const;

	FOnBoneTransformsFinalizedMultiCast OnBoneTransformsFinalized;

	UPROPERTY(EditAnywhere)
	TObjectPtr<USkeletalMesh> SkeletalMeshAsset;
	UPROPERTY(EditAnywhere)
	TObjectPtr<UAnimationAsset> AnimationData;
	// Bones hidden by name, by index into the mesh's bones.
	TArray<int32> ExplicitlyHiddenBones;
	float Position = 0.0f;
	float PlayRate = 1.0f;
	bool bPlaying = false;
	bool bLoopingAnimation = false;
};
