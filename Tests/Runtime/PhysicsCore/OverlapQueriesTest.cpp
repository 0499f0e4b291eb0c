#include "PhysicsCoreTestHelpers.h"

using namespace PhysicsCoreTest;

namespace
{
TEST(OverlapQueries, StandingCapsuleMeetsALowRoofAProneOneDoesNot)
{
	// A floor whose top is at z = 0 and a roof whose underside is at z = 150. A pose is tested with the capsule centre
	// where a standing character rests: half height 96 above the floor plus the 2 cm the game leaves when it places a
	// pawn (floor hit + half height + 2), so z = 98. The standing capsule (radius 34, half height 96) then reaches
	// from z = 2 to z = 194 and passes through the roof: blocked. The prone capsule (half height 34) at the same
	// centre spans z = 64 to z = 132 and touches neither floor nor roof: free. Both slabs block the capsule's own
	// object type, Pawn.
	FCollisionScene Scene;
	AddBox(Scene, FVector(0, 0, -10), FVector(500, 500, 10));
	AddBox(Scene, FVector(0, 0, 160), FVector(500, 500, 10));
	const FVector Centre(0, 0, 98);
	FCollisionQueryParams Params(FName(TEXT("OstrelCheckpoint")), false, &OwnerA);
	EXPECT_TRUE(Scene.OverlapBlockingTestByChannel(Centre, FQuat::Identity, ECC_Pawn, FCollisionShape::MakeCapsule(34, 96), Params));
	EXPECT_FALSE(Scene.OverlapBlockingTestByChannel(Centre, FQuat::Identity, ECC_Pawn, FCollisionShape::MakeCapsule(34, 34), Params));
	// The prone pose the game would choose itself (floor + 34 + 2) is free as well.
	EXPECT_FALSE(Scene.OverlapBlockingTestByChannel(FVector(0, 0, 36), FQuat::Identity, ECC_Pawn, FCollisionShape::MakeCapsule(34, 34), Params));
}

TEST(OverlapQueries, TouchingIsNotOverlapping)
{
	FCollisionScene Scene;
	AddBox(Scene, FVector(0), FVector(50));
	const FCollisionShape Sphere = FCollisionShape::MakeSphere(10);
	EXPECT_FALSE(Scene.OverlapBlockingTestByChannel(FVector(0, 0, 60), FQuat::Identity, ECC_Visibility, Sphere));
	EXPECT_TRUE(Scene.OverlapBlockingTestByChannel(FVector(0, 0, 59.99), FQuat::Identity, ECC_Visibility, Sphere));
	EXPECT_TRUE(Scene.OverlapBlockingTestByChannel(FVector(0, 0, 0), FQuat::Identity, ECC_Visibility, Sphere)) << "wholly inside";
	EXPECT_FALSE(Scene.OverlapBlockingTestByChannel(FVector(57.1, 57.1, 0), FQuat::Identity, ECC_Visibility, Sphere)) << "beyond the edge";
	EXPECT_TRUE(Scene.OverlapBlockingTestByChannel(FVector(57, 57, 0), FQuat::Identity, ECC_Visibility, Sphere)) << "on the edge";
}

TEST(OverlapQueries, ShapesOverlapRotatedBoxesCapsulesAndTriangles)
{
	FCollisionScene Scene;
	AddBox(Scene, FVector(0), FVector(50), FRotator(0, 45, 0));
	AddCapsule(Scene, FVector(500, 0, 0), 34, 96);
	Scene.AddBody(MakeDesc(MakeSlopedFloor(4, 100, 0.0), FTransform(FVector(1000, 0, 0))));
	const FCollisionShape Box = FCollisionShape::MakeBox(FVector(10));
	// The yawed box's corner reaches x = -70.71.
	EXPECT_TRUE(Scene.OverlapBlockingTestByChannel(FVector(-75, 0, 0), FQuat::Identity, ECC_Visibility, Box));
	EXPECT_FALSE(Scene.OverlapBlockingTestByChannel(FVector(-81, 0, 0), FQuat::Identity, ECC_Visibility, Box));
	EXPECT_TRUE(Scene.OverlapBlockingTestByChannel(FVector(500 - 43, 0, 0), FQuat::Identity, ECC_Visibility, Box));
	EXPECT_FALSE(Scene.OverlapBlockingTestByChannel(FVector(500 - 45, 0, 0), FQuat::Identity, ECC_Visibility, Box));
	// A box turned 45 degrees about Y reaches 14.14 below its centre.
	const FQuat Tilted = FRotator(45, 0, 0).Quaternion();
	EXPECT_TRUE(Scene.OverlapBlockingTestByChannel(FVector(1200, 200, 14), Tilted, ECC_Visibility, Box));
	EXPECT_FALSE(Scene.OverlapBlockingTestByChannel(FVector(1200, 200, 14.2), Tilted, ECC_Visibility, Box));
}

TEST(OverlapQueries, MultiOverlapListsBlocksAndTouchesInRegistrationOrder)
{
	FCollisionScene Scene;
	AddBox(Scene, FVector(0), FVector(50), FRotator::ZeroRotator, TEXT("Trigger"), &OwnerB);
	const TArray<FTransform> Instances = {FTransform(FVector(-30, 0, 0)), FTransform(FVector(500, 0, 0)), FTransform(FVector(30, 0, 0))};
	Scene.AddBody(MakeDesc(FCollisionGeometry::MakeInstancedBoxes(FVector(20), Instances), FTransform::Identity, TEXT("BlockAll"), &OwnerA));
	AddBox(Scene, FVector(0, 0, 40), FVector(50), FRotator::ZeroRotator, TEXT("NoCollision"));

	TArray<FOverlapResult> Overlaps;
	ASSERT_TRUE(Scene.OverlapMultiByChannel(Overlaps, FVector(0), FQuat::Identity, ECC_Pawn, FCollisionShape::MakeSphere(40)));
	ASSERT_EQ(Overlaps.Num(), 3);
	EXPECT_EQ(Overlaps[0].ActorKey, &OwnerB);
	EXPECT_FALSE(Overlaps[0].bBlockingHit);
	EXPECT_EQ(Overlaps[0].ItemIndex, INDEX_NONE);
	EXPECT_EQ(Overlaps[1].ItemIndex, 0);
	EXPECT_TRUE(Overlaps[1].bBlockingHit);
	EXPECT_EQ(Overlaps[2].ItemIndex, 2);

	// Visibility: the trigger ignores it, only the instances block.
	EXPECT_TRUE(Scene.OverlapBlockingTestByChannel(FVector(0), FQuat::Identity, ECC_Visibility, FCollisionShape::MakeSphere(40)));
	FCollisionQueryParams IgnoreInstances;
	IgnoreInstances.AddIgnoredActor(&OwnerA);
	EXPECT_FALSE(Scene.OverlapBlockingTestByChannel(FVector(0), FQuat::Identity, ECC_Pawn, FCollisionShape::MakeSphere(40), IgnoreInstances));
	EXPECT_TRUE(Scene.OverlapAnyTestByChannel(FVector(0), FQuat::Identity, ECC_Pawn, FCollisionShape::MakeSphere(40), IgnoreInstances))
		<< "the trigger still touches";

	ASSERT_TRUE(Scene.OverlapMultiByObjectType(Overlaps, FVector(0), FQuat::Identity, FCollisionObjectQueryParams(ECC_WorldDynamic),
											   FCollisionShape::MakeSphere(40)));
	ASSERT_EQ(Overlaps.Num(), 1);
	EXPECT_EQ(Overlaps[0].ActorKey, &OwnerB);
	EXPECT_FALSE(Scene.OverlapAnyTestByObjectType(FVector(0, 0, 1000), FQuat::Identity, FCollisionObjectQueryParams::AllObjects,
												  FCollisionShape::MakeSphere(40)));
}

TEST(OverlapQueries, ComponentOverlapsUseTheWeakerOfBothResponses)
{
	FCollisionScene Scene;
	const FCollisionBodyHandle Pawn = AddCapsule(Scene, FVector(0), 34, 96, FRotator::ZeroRotator, TEXT("Pawn"));
	AddBox(Scene, FVector(60, 0, 0), FVector(50), FRotator::ZeroRotator, TEXT("Trigger"), &OwnerB);
	AddBox(Scene, FVector(-60, 0, 0), FVector(50), FRotator::ZeroRotator, TEXT("BlockAll"), &OwnerA);
	AddBox(Scene, FVector(0, 60, 0), FVector(50), FRotator::ZeroRotator, TEXT("IgnoreOnlyPawn"));
	AddBox(Scene, FVector(0, -60, 0), FVector(50), FRotator::ZeroRotator, TEXT("NoCollision"));
	AddBox(Scene, FVector(0, 0, 400), FVector(50), FRotator::ZeroRotator, TEXT("Trigger"));

	TArray<FOverlapResult> Overlaps;
	ASSERT_TRUE(Scene.ComponentOverlapMulti(Overlaps, Pawn));
	ASSERT_EQ(Overlaps.Num(), 2);
	EXPECT_EQ(Overlaps[0].ActorKey, &OwnerB);
	EXPECT_FALSE(Overlaps[0].bBlockingHit) << "the trigger overlaps a pawn that would block it";
	EXPECT_EQ(Overlaps[1].ActorKey, &OwnerA);
	EXPECT_TRUE(Overlaps[1].bBlockingHit);

	FCollisionQueryParams IgnoreWall;
	IgnoreWall.AddIgnoredActor(&OwnerA);
	EXPECT_FALSE(Scene.ComponentOverlapMulti(Overlaps, Pawn, IgnoreWall));
	EXPECT_EQ(Overlaps.Num(), 1);

	EXPECT_TRUE(Scene.OverlapComponent(Pawn, FVector(0, 0, 100), FQuat::Identity, FCollisionShape::MakeSphere(10)));
	EXPECT_FALSE(Scene.OverlapComponent(Pawn, FVector(0, 0, 200), FQuat::Identity, FCollisionShape::MakeSphere(10)));
}
} // namespace
