/*
 * Turns the current pose of a skeletal mesh component into a flat list of boxes to draw, each a
 * unit cube under an affine transform. The entry point empties the output, fetches the pose in
 * component space and then picks one of two sources: the asset's body boxes, or bars between
 * joints when it has none. The two are never mixed, so a single body box turns the bars off for
 * the whole mesh.
 */
#include "Render/SkeletalMeshBoxes.h"

#include "Core/Math/MathUtility.h"
#include "Engine/Components/SkeletalMeshComponent.h"

namespace
{
// Half the thickness of the bar a bone is drawn as where its mesh has no body.
constexpr double BoneBarHalfThickness = 4.0;
constexpr double MinBoneLength = 0.5;

void AddBodyBoxes(const USkeletalMeshComponent& Mesh, const USkeletalMesh& Asset, const TArray<FTransform>& Pose, TArray<FSkeletalMeshBox>& OutBoxes)
{
	for (const FSkeletalMeshBodyBox& Body : Asset.BodyBoxes)
	{
		const int32 Bone = Asset.GetBoneIndex(Body.BoneName);
		if (Bone == INDEX_NONE || Mesh.IsBoneHidden(Bone))
		{
			// An unknown bone name gives INDEX_NONE, which must not reach Pose[Bone].
			continue;
		}
		const FVector HalfExtent(FMath::Abs(Body.HalfExtent.X), FMath::Abs(Body.HalfExtent.Y), FMath::Abs(Body.HalfExtent.Z));
		OutBoxes.Add({FRenderAffine::FromTransform(Pose[Bone]) * FRenderAffine::FromBox(Body.Center, HalfExtent), FMath::Max(Body.MaterialIndex, 0)});
	}
}

// A bar from a parent's joint to its child's, as thick as BoneBarHalfThickness each way across it.
FRenderAffine MakeBar(const FVector& From, const FVector& To)
{
	// Half the span, because the cube runs from -1 to 1: joints at X 0 and 10 give Along 5 and
	// Center 5, so the bar ends on both joints.
	const FVector Along = (To - From) * 0.5;
	const FVector Direction = Along.GetSafeNormal();
	// The helper must not be parallel to the bar, or the cross product vanishes; an upright bar
	// (Direction.Z = 1) therefore takes the X axis.
	const FVector Helper = FMath::Abs(Direction.Z) < 0.9 ? FVector(0.0, 0.0, 1.0) : FVector(1.0, 0.0, 0.0);
	const FVector Side = FVector::CrossProduct(Helper, Direction).GetSafeNormal() * BoneBarHalfThickness;
	const FVector Across = FVector::CrossProduct(Direction, Side).GetSafeNormal() * BoneBarHalfThickness;
	const FVector Center = (From + To) * 0.5;
	const FVector Columns[4] = {Along, Side, Across, Center};
	FRenderAffine Bar;
	for (int32 Column = 0; Column < 4; ++Column)
	{
		Bar.M[0][Column] = Columns[Column].X;
		Bar.M[1][Column] = Columns[Column].Y;
		Bar.M[2][Column] = Columns[Column].Z;
	}
	return Bar;
}

void AddBoneBars(const USkeletalMeshComponent& Mesh, const USkeletalMesh& Asset, const TArray<FTransform>& Pose, TArray<FSkeletalMeshBox>& OutBoxes)
{
	for (int32 Bone = 0; Bone < Pose.Num(); ++Bone)
	{
		const int32 Parent = Asset.GetParentIndex(Bone);
		if (Parent == INDEX_NONE || Mesh.IsBoneHidden(Bone))
		{
			continue;
		}
		const FVector From = Pose[Parent].GetLocation();
		const FVector To = Pose[Bone].GetLocation();
		if (FVector::Dist(From, To) >= MinBoneLength)
		{
			OutBoxes.Add({MakeBar(From, To), 0});
		}
	}
}
} // namespace

void MakeSkeletalMeshBoxes(const USkeletalMeshComponent& Mesh, TArray<FSkeletalMeshBox>& OutBoxes)
{
	OutBoxes.Reset();
	const USkeletalMesh* Asset = Mesh.GetSkeletalMeshAsset();
	if (!Asset)
	{
		return;
	}
	TArray<FTransform> Pose;
	Mesh.GetComponentSpacePose(Pose);
	if (Asset->BodyBoxes.IsEmpty())
	{
		AddBoneBars(Mesh, *Asset, Pose, OutBoxes);
		return;
	}
	AddBodyBoxes(Mesh, *Asset, Pose, OutBoxes);
}
