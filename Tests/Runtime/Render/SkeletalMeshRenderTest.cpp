// Skeletal meshes on screen: their boxes follow the pose of the clip they play, hidden bones go, a mesh without a
// body shows its bones, and owner-only and owner-hidden parts show only to the views their switches allow.

#include "Runtime/Render/RenderTestFixture.h"

#include "CoreUObject/Package.h"
#include "CoreUObject/UObjectGlobals.h"
#include "Engine/Assets/AnimSequence.h"
#include "Engine/Assets/MaterialInstanceDynamic.h"
#include "Engine/Components/SkeletalMeshComponent.h"
#include "Engine/GameFramework/Actor.h"
#include "Engine/World/World.h"
#include "Render/SkeletalMeshBoxes.h"

namespace
{
// root at the origin -> arm up 100 cm -> hand 60 cm along +Y; the arm's body is a box 60 cm along +Y from its joint.
USkeletalMesh* MakeArmMesh(bool bWithBody)
{
	USkeletalMesh* Mesh = NewObject<USkeletalMesh>(GetTransientPackage());
	Mesh->Skeleton = NewObject<USkeleton>(GetTransientPackage());
	Mesh->Bones.Add({FName(TEXT("root")), INDEX_NONE, FVector::ZeroVector, FRotator::ZeroRotator});
	Mesh->Bones.Add({FName(TEXT("arm")), 0, FVector(0.0, 0.0, 100.0), FRotator::ZeroRotator});
	Mesh->Bones.Add({FName(TEXT("hand")), 1, FVector(0.0, 60.0, 0.0), FRotator::ZeroRotator});
	if (bWithBody)
	{
		Mesh->BodyBoxes.Add({FName(TEXT("arm")), FVector(0.0, 30.0, 0.0), FVector(15.0, 30.0, 25.0), 0});
		Mesh->BodyBoxes.Add({FName(TEXT("hand")), FVector(0.0, 10.0, 0.0), FVector(10.0, 10.0, 10.0), 1});
	}
	return Mesh;
}

// Turns the arm half round in yaw halfway through its 2 s: the hand swings from +Y to -Y.
UAnimSequence* MakeSwing(const USkeletalMesh& Mesh)
{
	UAnimSequence* Swing = NewObject<UAnimSequence>(GetTransientPackage());
	Swing->SequenceLength = 2.0f;
	Swing->Skeleton = Mesh.Skeleton;
	Swing->BoneTracks.Add({FName(TEXT("arm")), {FRotator(0.0, 0.0, 0.0), FRotator(0.0, 180.0, 0.0)}});
	return Swing;
}

struct FArmRig
{
	AActor* Actor = nullptr;
	USkeletalMeshComponent* Mesh = nullptr;
};

FArmRig SpawnArm(UWorld* World, USkeletalMesh* Asset, const FVector& Location)
{
	FArmRig Rig;
	Rig.Actor = World->SpawnActor<AActor>(AActor::StaticClass(), Location, FRotator::ZeroRotator);
	Rig.Mesh = NewObject<USkeletalMeshComponent>(Rig.Actor);
	Rig.Actor->SetRootComponent(Rig.Mesh);
	Rig.Mesh->SetSkeletalMesh(Asset);
	Rig.Mesh->RegisterComponent();
	Rig.Mesh->SetWorldLocation(Location);
	return Rig;
}

FBox ComponentBounds(const FSkeletalMeshBox& Box)
{
	return FBox::BuildAABB(Box.LocalToComponent.GetOrigin(), Box.LocalToComponent.GetUnitCubeExtent());
}

TEST(SkeletalMeshBoxesTest, BodyBoxesRideTheirBonesAndHiddenBonesDrawNothing)
{
	USkeletalMesh* Asset = MakeArmMesh(true);
	USkeletalMeshComponent* Mesh = NewObject<USkeletalMeshComponent>(GetTransientPackage());
	Mesh->SetSkeletalMesh(Asset);
	TArray<FSkeletalMeshBox> Boxes;
	MakeSkeletalMeshBoxes(*Mesh, Boxes);
	ASSERT_EQ(Boxes.Num(), 2);
	EXPECT_TRUE(ComponentBounds(Boxes[0]).GetCenter().Equals(FVector(0.0, 30.0, 100.0), 1e-6));
	EXPECT_TRUE(ComponentBounds(Boxes[0]).GetExtent().Equals(FVector(15.0, 30.0, 25.0), 1e-6));
	EXPECT_TRUE(ComponentBounds(Boxes[1]).GetCenter().Equals(FVector(0.0, 70.0, 100.0), 1e-6));
	EXPECT_EQ(Boxes[1].MaterialSlot, 1);

	// Half a cycle on, the arm points the other way and carries the hand with it.
	Mesh->PlayAnimation(MakeSwing(*Asset), true);
	Mesh->SetPosition(1.0f);
	MakeSkeletalMeshBoxes(*Mesh, Boxes);
	ASSERT_EQ(Boxes.Num(), 2);
	EXPECT_TRUE(ComponentBounds(Boxes[0]).GetCenter().Equals(FVector(0.0, -30.0, 100.0), 1e-6)) << ComponentBounds(Boxes[0]).GetCenter().ToString().ToUtf8();
	EXPECT_TRUE(ComponentBounds(Boxes[1]).GetCenter().Equals(FVector(0.0, -70.0, 100.0), 1e-6));

	Mesh->HideBoneByName(TEXT("hand"), PBO_None);
	MakeSkeletalMeshBoxes(*Mesh, Boxes);
	EXPECT_EQ(Boxes.Num(), 1) << "the hand's box goes with its bone";
	Mesh->HideBoneByName(TEXT("arm"), PBO_None);
	MakeSkeletalMeshBoxes(*Mesh, Boxes);
	EXPECT_TRUE(Boxes.IsEmpty()) << "and the arm's, with everything under it";

	// A body box naming no bone of the mesh is left out.
	Mesh->UnHideBoneByName(TEXT("arm"));
	Mesh->UnHideBoneByName(TEXT("hand"));
	Asset->BodyBoxes[1].BoneName = TEXT("tail");
	MakeSkeletalMeshBoxes(*Mesh, Boxes);
	EXPECT_EQ(Boxes.Num(), 1);
}

TEST(SkeletalMeshBoxesTest, AMeshWithoutABodyShowsABarAlongEachBone)
{
	USkeletalMeshComponent* Mesh = NewObject<USkeletalMeshComponent>(GetTransientPackage());
	TArray<FSkeletalMeshBox> Boxes;
	MakeSkeletalMeshBoxes(*Mesh, Boxes);
	EXPECT_TRUE(Boxes.IsEmpty()) << "no mesh";

	Mesh->SetSkeletalMesh(MakeArmMesh(false));
	MakeSkeletalMeshBoxes(*Mesh, Boxes);
	// root -> arm: a bar up the first 100 cm; arm -> hand: one along Y at the top.
	ASSERT_EQ(Boxes.Num(), 2);
	const FBox Up = ComponentBounds(Boxes[0]);
	const FBox Along = ComponentBounds(Boxes[1]);
	EXPECT_TRUE(Up.GetCenter().Equals(FVector(0.0, 0.0, 50.0), 1e-6));
	EXPECT_NEAR(Up.GetExtent().Z, 50.0, 1e-6);
	EXPECT_LT(Up.GetExtent().X, 10.0) << "a bar, not a block";
	EXPECT_TRUE(Along.GetCenter().Equals(FVector(0.0, 30.0, 100.0), 1e-6));
	EXPECT_NEAR(Along.GetExtent().Y, 30.0, 1e-6);
	for (const FSkeletalMeshBox& Box : Boxes)
	{
		EXPECT_GT(Box.LocalToComponent.Determinant(), 0.0) << "its faces turn outwards";
	}
}

class SkeletalMeshRenderTest : public FRenderWorldTest
{
protected:
	void SetUp() override
	{
		FRenderWorldTest::SetUp();
		ASSERT_TRUE(Rooms.Build(World, 1));
	}

	UMaterialInstanceDynamic* MakeRed(UObject* Outer) const
	{
		UMaterialInstanceDynamic* Red = UMaterialInstanceDynamic::Create(nullptr, Outer);
		Red->SetVectorParameterValue(TEXT("BaseColor"), FLinearColor(0.8f, 0.02f, 0.02f));
		return Red;
	}

	// Looking along +X at the arm standing 300 cm ahead, its shoulder at eye height: +Y is on the right of the
	// screen, where the arm's box covers 0.5 to 0.6 of the width.
	static FSceneView ArmView() { return MakeView(FVector(200.0, 500.0, 130.0), 0.0); }
	static FRegionColor Left(const TArray<FColor>& Pixels) { return Region(Pixels, 0.41, 0.46, 0.49, 0.54); }
	static FRegionColor Right(const TArray<FColor>& Pixels) { return Region(Pixels, 0.51, 0.46, 0.59, 0.54); }
	static bool IsRed(const FRegionColor& Color) { return Color.R > Color.G + 60.0 && Color.R > Color.B + 60.0; }
};

TEST_F(SkeletalMeshRenderTest, TheBodyIsDrawnInThePoseItsClipGivesIt)
{
	USkeletalMesh* Asset = MakeArmMesh(true);
	FArmRig Arm = SpawnArm(World, Asset, FVector(500.0, 500.0, 30.0));
	Arm.Mesh->SetMaterial(0, MakeRed(Arm.Mesh));
	Arm.Mesh->SetMaterial(1, MakeRed(Arm.Mesh));
	TArray<FColor> Pixels = Capture(ArmView());
	EXPECT_TRUE(IsRed(Right(Pixels))) << "the arm reaches to the right";
	EXPECT_FALSE(IsRed(Left(Pixels)));

	Arm.Mesh->PlayAnimation(MakeSwing(*Asset), true);
	Arm.Mesh->SetPosition(1.0f);
	Pixels = Capture(ArmView());
	EXPECT_TRUE(IsRed(Left(Pixels))) << "half a swing on it reaches to the left";
	EXPECT_FALSE(IsRed(Right(Pixels)));

	// A mesh without a body shows its bones, in its first material.
	Arm.Mesh->SetSkeletalMesh(MakeArmMesh(false));
	Arm.Mesh->Stop();
	Pixels = Capture(ArmView());
	EXPECT_TRUE(IsRed(Region(Pixels, 0.52, 0.49, 0.58, 0.51))) << "the bar along the hand's bone";
}

TEST_F(SkeletalMeshRenderTest, OwnerOnlyAndOwnerHiddenPartsFollowTheViewer)
{
	FArmRig Arm = SpawnArm(World, MakeArmMesh(true), FVector(500.0, 500.0, 30.0));
	Arm.Mesh->SetMaterial(0, MakeRed(Arm.Mesh));
	// Another actor the arm's actor owns (a held item) and a stranger.
	AActor* Held = World->SpawnActor<AActor>(AActor::StaticClass(), FVector::ZeroVector, FRotator::ZeroRotator);
	Arm.Actor->SetOwner(Held);
	AActor* Stranger = World->SpawnActor<AActor>(AActor::StaticClass(), FVector::ZeroVector, FRotator::ZeroRotator);
	const struct
	{
		bool bOwnerNoSee;
		bool bOnlyOwnerSee;
		const AActor* Viewer;
		bool bShown;
		const char* What;
	} Cases[] = {
		{false, false, nullptr, true, "an ordinary part, seen by nobody in particular"},
		{false, false, Arm.Actor, true, "an ordinary part, seen by its owner"},
		{true, false, Arm.Actor, false, "the third-person body, by its owner"},
		{true, false, Held, false, "the third-person body, by whom its owner belongs to"},
		{true, false, Stranger, true, "the third-person body, by another player"},
		{true, false, nullptr, true, "the third-person body, by nobody in particular"},
		{false, true, Arm.Actor, true, "first-person arms, by their owner"},
		{false, true, Stranger, false, "first-person arms, by another player"},
		{false, true, nullptr, false, "first-person arms, by nobody in particular"},
	};
	for (const auto& Case : Cases)
	{
		Arm.Mesh->SetOwnerNoSee(Case.bOwnerNoSee);
		Arm.Mesh->SetOnlyOwnerSee(Case.bOnlyOwnerSee);
		FSceneView View = ArmView();
		View.ViewActor = Case.Viewer;
		EXPECT_EQ(IsRed(Right(Capture(View))), Case.bShown) << Case.What;
	}
}
} // namespace
