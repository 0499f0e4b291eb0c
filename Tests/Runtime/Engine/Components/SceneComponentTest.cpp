// Scene components: attachment rules, sockets, absolute parts, detachment, visibility, mobility.

#include "Runtime/Engine/EngineTestFixture.h"
#include "Runtime/Engine/EngineTestTypes.h"

#include "Core/Logging.h"
#include "Core/Math/RandomStream.h"

namespace
{
// Gives each test two unattached actors' root components, Parent and Child, with a parent
// transform that turns, scales and offsets at once, so that a mistake in any of the three shows in
// the expected numbers.
class SceneComponentTest : public FEngineWorldTest
{
protected:
	void SetUp() override
	{
		// The base set-up comes first, because the spawns below need its world.
		FEngineWorldTest::SetUp();
		Parent = Spawn<AEngineTestSceneActor>()->GetRootComponent();
		Parent->SetWorldTransform(FTransform(FRotator(0.0, 90.0, 0.0), FVector(100.0, 0.0, 0.0), FVector(2.0)));
		Child = Spawn<AEngineTestSceneActor>(ChildStart)->GetRootComponent();
	}

	// Compares location, rotation and scale separately within 1e-6, so a failure names the part
	// that differs. Pitch and roll are expected to be zero; What labels the case in the message.
	static void ExpectTransform(const FTransform& Actual, const FVector& Location, double Yaw, const FVector& Scale, const char* What)
	{
		EXPECT_TRUE(Actual.GetLocation().Equals(Location, 1e-6)) << What << ": location " << Actual.GetLocation().ToString().ToUtf8();
		EXPECT_TRUE(Actual.Rotator().Equals(FRotator(0.0, Yaw, 0.0), 1e-6)) << What << ": rotation " << Actual.Rotator().ToString().ToUtf8();
		EXPECT_TRUE(Actual.GetScale3D().Equals(Scale, 1e-6)) << What << ": scale " << Actual.GetScale3D().ToString().ToUtf8();
	}

	// The parent: at (100, 0, 0), turned 90 degrees, scaled 2. The child starts alone at (100, 50, 10).
	USceneComponent* Parent = nullptr;
	USceneComponent* Child = nullptr;
	// Also the relative location each attachment case starts from, since an unattached component's
	// relative and world transforms are the same.
	const FVector ChildStart = FVector(100.0, 50.0, 10.0);
};

TEST_F(SceneComponentTest, AttachmentRulesDecideWhatStays)
{
	// One attachment rule with the child's expected transform after attaching, once relative to
	// the parent and once in the world.
	struct FCase
	{
		const char* Name;
		FAttachmentTransformRules Rules;
		FVector RelativeLocation;
		double RelativeYaw;
		FVector RelativeScale;
		FVector WorldLocation;
		double WorldYaw;
		FVector WorldScale;
	};
	// KeepRelative: (100, 50, 10) is scaled by 2 to (200, 100, 20), turned 90 degrees to (-100,
	// 200, 20), then moved by (100, 0, 0) to (0, 200, 20). KeepWorld goes the other way: the
	// offset (0, 50, 10) is turned back to (50, 0, 10) and halved to (25, 0, 5). Where the world
	// scale of 1 is kept, the relative scale must be 0.5 to cancel the parent's 2.
	const FCase Cases[] = {
		{"KeepRelative", FAttachmentTransformRules::KeepRelativeTransform, FVector(100.0, 50.0, 10.0), 0.0, FVector(1.0),
			FVector(0.0, 200.0, 20.0), 90.0, FVector(2.0)},
		{"KeepWorld", FAttachmentTransformRules::KeepWorldTransform, FVector(25.0, 0.0, 5.0), -90.0, FVector(0.5), FVector(100.0, 50.0, 10.0),
			0.0, FVector(1.0)},
		{"SnapToTargetIncludingScale", FAttachmentTransformRules::SnapToTargetIncludingScale, FVector::ZeroVector, 0.0, FVector(1.0),
			FVector(100.0, 0.0, 0.0), 90.0, FVector(2.0)},
		{"SnapToTargetNotIncludingScale", FAttachmentTransformRules::SnapToTargetNotIncludingScale, FVector::ZeroVector, 0.0, FVector(0.5),
			FVector(100.0, 0.0, 0.0), 90.0, FVector(1.0)},
	};
	for (const FCase& Case : Cases)
	{
		// Each case must start from the same unattached child. Detaching has to come before the
		// relative transform is set, because only without a parent does that transform place the
		// child at ChildStart in the world.
		Child->DetachFromComponent(FDetachmentTransformRules::KeepRelativeTransform);
		Child->SetRelativeTransform(FTransform(FRotator::ZeroRotator, ChildStart, FVector(1.0)));
		ASSERT_TRUE(Child->AttachToComponent(Parent, Case.Rules)) << Case.Name;
		EXPECT_EQ(Child->GetAttachParent(), Parent) << Case.Name;
		EXPECT_TRUE(Parent->GetAttachChildren().Contains(Child)) << Case.Name;
		ExpectTransform(Child->GetRelativeTransform(), Case.RelativeLocation, Case.RelativeYaw, Case.RelativeScale, Case.Name);
		ExpectTransform(Child->GetComponentTransform(), Case.WorldLocation, Case.WorldYaw, Case.WorldScale, Case.Name);
	}
}

TEST_F(SceneComponentTest, ChildrenFollowTheirParentAndDetachKeepingWorld)
{
	ASSERT_TRUE(Child->AttachToComponent(Parent, FAttachmentTransformRules::KeepRelativeTransform));
	// Only the location changes; the parent keeps its turn and scale. The child's offset of (-100,
	// 200, 20) from the parent therefore becomes its world location.
	Parent->SetWorldLocation(FVector(0.0, 0.0, 0.0));
	ExpectTransform(Child->GetComponentTransform(), FVector(-100.0, 200.0, 20.0), 90.0, FVector(2.0), "after the parent moved");
	// The child is its actor's root component, so the actor moves along with it.
	EXPECT_EQ(Child->GetOwner()->GetActorLocation(), Child->GetComponentLocation());

	Child->DetachFromComponent(FDetachmentTransformRules::KeepWorldTransform);
	EXPECT_EQ(Child->GetAttachParent(), nullptr);
	EXPECT_FALSE(Parent->GetAttachChildren().Contains(Child));
	ExpectTransform(Child->GetComponentTransform(), FVector(-100.0, 200.0, 20.0), 90.0, FVector(2.0), "KeepWorld detach");
	// With no parent left, the relative transform has to take over the world values, or the child
	// would jump.
	ExpectTransform(Child->GetRelativeTransform(), FVector(-100.0, 200.0, 20.0), 90.0, FVector(2.0), "KeepWorld detach (relative)");

	ASSERT_TRUE(Child->AttachToComponent(Parent, FAttachmentTransformRules::SnapToTargetIncludingScale));
	// Under the parent this is 10 along world Y, as the parent turns by 90 degrees and scales by
	// 2. Detaching with KeepRelative keeps the raw numbers, so the child ends at (5, 0, 0) with no
	// turn and a scale of 1.
	Child->SetRelativeLocation(FVector(5.0, 0.0, 0.0));
	Child->DetachFromComponent(FDetachmentTransformRules::KeepRelativeTransform);
	ExpectTransform(Child->GetComponentTransform(), FVector(5.0, 0.0, 0.0), 0.0, FVector(1.0), "KeepRelative detach");
}

TEST_F(SceneComponentTest, SocketsPlaceChildrenAtTheSocket)
{
	// Attached without an offset of its own, so the hand's world transform equals the parent's.
	UEngineTestSocketComponent* Hand = NewObject<UEngineTestSocketComponent>(Parent->GetOwner());
	Hand->SetupAttachment(Parent);
	Hand->RegisterComponent();
	ASSERT_TRUE(Hand->DoesSocketExist(UEngineTestSocketComponent::HandSocket));
	// The child takes the socket's location and rotation but keeps its world scale of 1, although
	// the socket is scaled by 2.
	ASSERT_TRUE(Child->AttachToComponent(Hand, FAttachmentTransformRules::SnapToTargetNotIncludingScale, UEngineTestSocketComponent::HandSocket));
	EXPECT_EQ(Child->GetAttachSocketName(), UEngineTestSocketComponent::HandSocket);
	// The left operand is applied first: the offset within the hand, then the hand's place in the
	// world. Swapping them gives a different result.
	const FTransform Socket = UEngineTestSocketComponent::HandOffset() * Hand->GetComponentTransform();
	// 10 forward in the hand's frame, which the parent turns by 90 and scales by 2: (100, 20, 0), turned 180.
	ExpectTransform(Socket, FVector(100.0, 20.0, 0.0), 180.0, FVector(2.0), "socket");
	ExpectTransform(Child->GetComponentTransform(), FVector(100.0, 20.0, 0.0), 180.0, FVector(1.0), "child at the socket");

	// A name the component has no socket for is the component itself.
	EXPECT_TRUE(Hand->GetSocketTransform(FName(TEXT("Elsewhere"))).Equals(Hand->GetComponentTransform()));
}

TEST_F(SceneComponentTest, AbsolutePartsIgnoreTheParent)
{
	// The arguments are location, rotation and scale. Rotation stays relative, so the child still
	// takes the parent's 90 degrees.
	Child->SetAbsolute(true, false, true);
	ASSERT_TRUE(Child->AttachToComponent(Parent, FAttachmentTransformRules::KeepRelativeTransform));
	ExpectTransform(Child->GetComponentTransform(), ChildStart, 90.0, FVector(1.0), "absolute location and scale");
	Parent->SetWorldLocation(FVector(-500.0, 0.0, 0.0));
	// Moving the parent must leave an absolute location exactly as it was.
	EXPECT_EQ(Child->GetComponentLocation(), ChildStart);
	Child->SetWorldLocation(FVector(1.0, 2.0, 3.0));
	// For an absolute location the relative value holds the world value itself, with no conversion
	// through the parent.
	EXPECT_EQ(Child->GetRelativeLocation(), FVector(1.0, 2.0, 3.0));
}

TEST_F(SceneComponentTest, AttachmentRefusesCycles)
{
	FLogCapture Log;
	ASSERT_TRUE(Child->AttachToComponent(Parent, FAttachmentTransformRules::KeepWorldTransform));
	// Child already hangs on Parent, so this would close a loop. Attaching to oneself and to null
	// are refused with false too.
	EXPECT_FALSE(Parent->AttachToComponent(Child, FAttachmentTransformRules::KeepWorldTransform));
	EXPECT_FALSE(Child->AttachToComponent(Child, FAttachmentTransformRules::KeepWorldTransform));
	EXPECT_FALSE(Child->AttachToComponent(nullptr, FAttachmentTransformRules::KeepWorldTransform));
	// The refused calls must leave the hierarchy as it was: Parent still has no parent and Child
	// is still attached to it.
	EXPECT_EQ(Parent->GetAttachParent(), nullptr);
	EXPECT_TRUE(Child->IsAttachedTo(Parent));
	EXPECT_FALSE(Parent->IsAttachedTo(Child));
}

TEST_F(SceneComponentTest, VisibilityPropagatesOnlyWhenAsked)
{
	USceneComponent* Grandchild = NewObject<USceneComponent>(Child->GetOwner());
	Grandchild->SetupAttachment(Child);
	Grandchild->RegisterComponent();
	ASSERT_TRUE(Child->AttachToComponent(Parent, FAttachmentTransformRules::KeepWorldTransform));

	// Without the second argument the change stays on this component; passing true carries it down
	// through every level, as the grandchild shows.
	Parent->SetVisibility(false);
	EXPECT_FALSE(Parent->IsVisible());
	EXPECT_TRUE(Child->IsVisible());
	Parent->SetVisibility(false, true);
	EXPECT_FALSE(Child->IsVisible());
	EXPECT_FALSE(Grandchild->IsVisible());
	Parent->SetVisibility(true, true);
	EXPECT_TRUE(Grandchild->IsVisible());

	// Being hidden in game is kept apart from the visible flag: IsVisible turns false while
	// GetVisibleFlag stays true.
	Child->SetHiddenInGame(true, true);
	EXPECT_FALSE(Child->IsVisible());
	EXPECT_TRUE(Child->GetVisibleFlag());
	EXPECT_TRUE(Grandchild->IsHiddenInGame());
	EXPECT_TRUE(Parent->ShouldRender());
	// Hiding the actor stops its component from rendering, though the component's own flags have
	// not changed.
	Parent->GetOwner()->SetActorHiddenInGame(true);
	EXPECT_FALSE(Parent->ShouldRender());

	TArray<USceneComponent*> Descendants;
	Parent->GetChildrenComponents(true, Descendants);
	// The order matters in this comparison: a parent is listed before its own children.
	EXPECT_EQ(Descendants, (TArray<USceneComponent*>{Child, Grandchild}));
}

TEST_F(SceneComponentTest, StaticComponentsDoNotMoveOnceInPlay)
{
	// Mobility is set before play starts, when a static component still accepts a new location.
	Child->SetMobility(EComponentMobility::Static);
	Child->SetWorldLocation(FVector(0.0, 0.0, 500.0));
	EXPECT_EQ(Child->GetComponentLocation(), FVector(0.0, 0.0, 500.0)) << "before play a static component may be placed";

	StartPlay();
	FLogCapture Log;
	Child->SetWorldLocation(FVector(1.0, 1.0, 1.0));
	// The move is dropped, so the location from before play remains. Through the actor the same
	// refusal comes back as false.
	EXPECT_EQ(Child->GetComponentLocation(), FVector(0.0, 0.0, 500.0));
	EXPECT_FALSE(Child->GetOwner()->SetActorLocation(FVector(1.0, 1.0, 1.0)));
	EXPECT_TRUE(Log.Contains(TEXT("Mobility of")));

	// A parent made movable lifts its children with it.
	ASSERT_TRUE(Child->AttachToComponent(Parent, FAttachmentTransformRules::KeepWorldTransform));
	// The change raises the static child to the parent's mobility, first to Stationary and then to
	// Movable.
	Parent->SetMobility(EComponentMobility::Stationary);
	EXPECT_EQ(Child->GetMobility(), EComponentMobility::Stationary);
	Parent->SetMobility(EComponentMobility::Movable);
	EXPECT_TRUE(Child->IsMovable());
	// The offset is in world units, so the child rises by 1, from 500 to 501, and not by the
	// parent's scale of 2.
	Parent->AddWorldOffset(FVector(0.0, 0.0, 1.0));
	EXPECT_TRUE(Child->GetComponentLocation().Equals(FVector(0.0, 0.0, 501.0), 1e-9));
}

TEST_F(SceneComponentTest, DestroyingAParentLeavesItsChildrenInPlace)
{
	USceneComponent* Middle = NewObject<USceneComponent>(Parent->GetOwner());
	Middle->SetupAttachment(Parent);
	Middle->RegisterComponent();
	ASSERT_TRUE(Child->AttachToComponent(Middle, FAttachmentTransformRules::KeepRelativeTransform));
	// Taken before the destruction, as the place the child must keep afterwards.
	const FTransform ChildWorld = Child->GetComponentTransform();
	Middle->DestroyComponent();
	// The child is left without a parent; it is not handed on to the destroyed component's own
	// parent.
	EXPECT_EQ(Child->GetAttachParent(), nullptr);
	EXPECT_TRUE(Child->GetComponentTransform().Equals(ChildWorld, 1e-6));
	EXPECT_FALSE(Parent->GetAttachChildren().Contains(Middle));
}
TEST_F(SceneComponentTest, ChildListsKeepAttachOrderThroughDetachesAndMoves)
{
	// Random attaches, moves and detaches of many siblings, against lists kept the plain way (append once, remove in
	// place).
	USceneComponent* Other = Spawn<AEngineTestSceneActor>()->GetRootComponent();
	TArray<USceneComponent*> Pieces;
	for (int32 Index = 0; Index < 60; ++Index)
	{
		Pieces.Add(Spawn<AEngineTestSceneActor>()->GetRootComponent());
	}
	TArray<USceneComponent*> ExpectedParent;
	TArray<USceneComponent*> ExpectedOther;
	// Reads each list both by index and through the child array, so the two must agree on order as
	// well as content. An ASSERT here returns from the lambda only; the test's loop goes on after
	// a failure.
	const auto Expect = [](const USceneComponent& Of, const TArray<USceneComponent*>& Expected, int32 Step) {
		ASSERT_EQ(Of.GetNumChildrenComponents(), Expected.Num()) << "step " << Step;
		for (int32 Index = 0; Index < Expected.Num(); ++Index)
		{
			ASSERT_EQ(Of.GetChildComponent(Index), Expected[Index]) << "step " << Step << ", child " << Index;
			ASSERT_EQ(Of.GetAttachChildren()[Index].Get(), Expected[Index]) << "step " << Step << ", child " << Index;
		}
	};
	// The fixed seed makes every run repeat the same steps, so a step number in a failure message
	// can be reproduced.
	FRandomStream Stream(77);
	for (int32 Step = 0; Step < 600; ++Step)
	{
		// RandRange includes both ends, hence Num() - 1.
		USceneComponent* Piece = Pieces[Stream.RandRange(0, Pieces.Num() - 1)];
		const int32 Action = Stream.RandRange(0, 2);
		// Actions 0 and 1 attach to one of the two parents; 2 detaches, which may also pick a
		// piece that has no parent.
		USceneComponent* To = Action == 0 ? Parent : (Action == 1 ? Other : nullptr);
		if (To)
		{
			// Attaching again to the parent it has keeps its place; a new parent lists it last.
			if (Piece->GetAttachParent() != To)
			{
				// A piece is in at most one of the lists, so removing it from both clears its old
				// place whichever parent it had. This has to run before the attach below, which
				// changes the parent the condition reads.
				ExpectedParent.Remove(Piece);
				ExpectedOther.Remove(Piece);
				(To == Parent ? ExpectedParent : ExpectedOther).Add(Piece);
			}
			ASSERT_TRUE(Piece->AttachToComponent(To, FAttachmentTransformRules::KeepWorldTransform));
		}
		else
		{
			ExpectedParent.Remove(Piece);
			ExpectedOther.Remove(Piece);
			Piece->DetachFromComponent(FDetachmentTransformRules::KeepWorldTransform);
		}
		// Read the lists only now and then, so that holes pile up between reads.
		if (Step % 7 == 0)
		{
			Expect(*Parent, ExpectedParent, Step);
			Expect(*Other, ExpectedOther, Step);
		}
	}
	// The last read inside the loop is at step 595, so this covers the four steps after it.
	Expect(*Parent, ExpectedParent, 600);
	Expect(*Other, ExpectedOther, 600);
}
} // namespace
