// Skeletal mesh components: hidden bones, sockets by name, and single-animation playback over ticked time.

#include "Runtime/Engine/EngineTestFixture.h"
#include "Runtime/Engine/TestContentDir.h"

#include "CoreUObject/Package.h"
#include "Engine/Assets/AnimSequence.h"
#include "Engine/Components/SkeletalMeshComponent.h"

namespace
{
// Gives each test a four-bone mesh with one socket, set on a component that is turned 90 degrees
// and stands at (100, 0, 0) in a world already in play. The skeleton is built by hand, so every
// expected location can be worked out from its offsets.
class SkeletalMeshComponentTest : public FEngineWorldTest
{
protected:
	void SetUp() override
	{
		FEngineWorldTest::SetUp();
		// root -> spine (up 100) -> hand_r (40 along Y, 20 up); the grip socket 10 cm along the hand's X.
		Skeleton = NewObject<USkeletalMesh>(GetTransientPackage());
		// The order fixes the indices that parents and tests refer to: root 0, spine 1, hand_r 2,
		// hand_l 3. Inserting a bone in between would shift them.
		AddBone(TEXT("root"), INDEX_NONE, FVector::ZeroVector);
		AddBone(TEXT("spine"), 0, FVector(0.0, 0.0, 100.0));
		AddBone(TEXT("hand_r"), 1, FVector(0.0, 40.0, 20.0));
		AddBone(TEXT("hand_l"), 1, FVector(0.0, -40.0, 20.0));
		// The reference points into the array and is good only until the array grows again.
		FSkeletalMeshSocketInfo& Grip = Skeleton->Sockets.AddDefaulted_GetRef();
		Grip.SocketName = TEXT("Grip");
		Grip.BoneName = TEXT("hand_r");
		Grip.RelativeLocation = FVector(10.0, 0.0, 0.0);

		Owner = World->SpawnActor<AActor>(AActor::StaticClass(), FVector(100.0, 0.0, 0.0), FRotator(0.0, 90.0, 0.0));
		ASSERT_NE(Owner, nullptr);
		Mesh = NewObject<USkeletalMeshComponent>(Owner);
		// The mesh becomes the root only after the actor has been spawned, so it is given its
		// place in the world explicitly below.
		Owner->SetRootComponent(Mesh);
		Mesh->SetSkeletalMesh(Skeleton);
		Mesh->RegisterComponent();
		Mesh->SetWorldLocationAndRotation(FVector(100.0, 0.0, 0.0), FRotator(0.0, 90.0, 0.0));
		StartPlay();
	}

	// Parent is an index into the bones added so far, or INDEX_NONE for the root; Location is
	// relative to that parent.
	void AddBone(const TCHAR* Name, int32 Parent, const FVector& Location)
	{
		FSkeletalMeshBone& Bone = Skeleton->Bones.AddDefaulted_GetRef();
		Bone.Name = Name;
		Bone.ParentIndex = Parent;
		Bone.Location = Location;
	}

	// The clip has no bone tracks and no skeleton; a test that needs bones to turn adds both.
	UAnimSequence* NewAnimation(float Length, float RateScale = 1.0f)
	{
		UAnimSequence* Sequence = NewObject<UAnimSequence>(GetTransientPackage());
		Sequence->SequenceLength = Length;
		Sequence->RateScale = RateScale;
		return Sequence;
	}

	// Frames of 1/8 s, which add up without rounding.
	void TickSeconds(float Seconds) { TickFrames(static_cast<int32>(std::lround(Seconds * 8.0f)), 0.125f); }

	USkeletalMesh* Skeleton = nullptr;
	AActor* Owner = nullptr;
	USkeletalMeshComponent* Mesh = nullptr;
};

TEST_F(SkeletalMeshComponentTest, HidingABoneHidesWhatHangsBelowIt)
{
	EXPECT_FALSE(Mesh->IsBoneHiddenByName(TEXT("hand_r")));
	// Only the spine is hidden itself. Both hands count as hidden because their parent chain
	// passes through it, and the root above it is unaffected.
	Mesh->HideBoneByName(TEXT("spine"), PBO_None);
	EXPECT_TRUE(Mesh->IsBoneHiddenByName(TEXT("spine")));
	EXPECT_TRUE(Mesh->IsBoneHiddenByName(TEXT("hand_r"))) << "hidden by its parent";
	EXPECT_TRUE(Mesh->IsBoneHiddenByName(TEXT("hand_l")));
	EXPECT_FALSE(Mesh->IsBoneHiddenByName(TEXT("root")));

	// Hidden while already covered by the spine, so that showing the spine again separates the two
	// reasons: hand_l comes back and hand_r does not.
	Mesh->HideBoneByName(TEXT("hand_r"), PBO_Term);
	Mesh->UnHideBoneByName(TEXT("spine"));
	EXPECT_FALSE(Mesh->IsBoneHiddenByName(TEXT("spine")));
	EXPECT_FALSE(Mesh->IsBoneHiddenByName(TEXT("hand_l")));
	EXPECT_TRUE(Mesh->IsBoneHiddenByName(TEXT("hand_r"))) << "hidden in its own right";

	// Hiding an unknown name leaves no trace, so asking about it afterwards still gives false.
	Mesh->HideBoneByName(TEXT("tail"), PBO_None);
	EXPECT_FALSE(Mesh->IsBoneHiddenByName(TEXT("tail"))) << "no such bone";
	EXPECT_FALSE(Mesh->IsBoneHiddenByName(NAME_None));

	// Swapping to an empty mesh and back shows that the hidden state is dropped on the change and
	// does not return with the old mesh.
	Mesh->SetSkeletalMesh(NewObject<USkeletalMesh>(GetTransientPackage()));
	Mesh->SetSkeletalMesh(Skeleton);
	EXPECT_FALSE(Mesh->IsBoneHiddenByName(TEXT("hand_r"))) << "a new mesh shows every bone";
}

TEST_F(SkeletalMeshComponentTest, SocketsAndBonesAreFoundByName)
{
	EXPECT_TRUE(Mesh->DoesSocketExist(TEXT("Grip")));
	EXPECT_TRUE(Mesh->DoesSocketExist(TEXT("hand_l"))) << "bones count as sockets";
	EXPECT_FALSE(Mesh->DoesSocketExist(TEXT("Muzzle")));

	// In the component: the hand at (0, 40, 120), the grip 10 cm further along X.
	const FTransform GripInComponent = Mesh->GetSocketTransform(TEXT("Grip"), RTS_Component);
	// The heights add up along the chain, 100 for the spine and 20 for the hand.
	EXPECT_TRUE(GripInComponent.GetLocation().Equals(FVector(10.0, 40.0, 120.0), 1e-6)) << GripInComponent.GetLocation().ToString().ToUtf8();
	// In the bone's own space only the socket's offset remains.
	EXPECT_TRUE(Mesh->GetSocketTransform(TEXT("Grip"), RTS_ParentBoneSpace).GetLocation().Equals(FVector(10.0, 0.0, 0.0), 1e-6));
	// In the world: turned 90 degrees and moved to (100, 0, 0).
	EXPECT_TRUE(Mesh->GetSocketLocation(TEXT("Grip")).Equals(FVector(60.0, 10.0, 120.0), 1e-6)) << Mesh->GetSocketLocation(TEXT("Grip")).ToString().ToUtf8();
	// The hand at (0, -40, 120) turns by 90 degrees to (40, 0, 120) and then moves 100 along X.
	// The grip at (10, 40, 120) turns to (-40, 10, 120) and ends at (60, 10, 120).
	EXPECT_TRUE(Mesh->GetSocketLocation(TEXT("hand_l")).Equals(FVector(140.0, 0.0, 120.0), 1e-6));
	EXPECT_TRUE(Mesh->GetSocketLocation(TEXT("Muzzle")).Equals(FVector(100.0, 0.0, 0.0), 1e-6)) << "an unknown socket is the component";

	// Malformed parent links end the chain instead of looping.
	Skeleton->Bones[1].ParentIndex = 2;
	// The spine now names hand_r as its parent, while hand_r still hangs on the spine. The lookup
	// has to end and give the spine's own offset with nothing added.
	EXPECT_TRUE(Mesh->GetSocketTransform(TEXT("spine"), RTS_Component).GetLocation().Equals(FVector(0.0, 0.0, 100.0), 1e-6));
}

TEST_F(SkeletalMeshComponentTest, SingleAnimationAdvancesWithPlayRate)
{
	UAnimSequence* Walk = NewAnimation(2.0f);
	Mesh->PlayAnimation(Walk, false);
	EXPECT_EQ(Mesh->GetAnimationMode(), EAnimationMode::AnimationSingleNode);
	EXPECT_EQ(Mesh->GetSingleNodeAnimation(), Walk);
	EXPECT_TRUE(Mesh->IsPlaying());
	TickSeconds(1.5f);
	EXPECT_FLOAT_EQ(Mesh->GetPosition(), 1.5f);
	Mesh->SetPlayRate(2.0f);
	// Half a second at rate 2 advances 1 s, from 1.5 to 2.5, which is held at the clip's length of
	// 2. Reaching the end also stops playback.
	TickSeconds(0.5f);
	EXPECT_FLOAT_EQ(Mesh->GetPosition(), 2.0f) << "a clip that does not loop holds its last frame";
	EXPECT_FALSE(Mesh->IsPlaying());

	// A position set by hand is clamped to the clip: 5 becomes 2 and -1 becomes 0.
	Mesh->SetPosition(5.0f);
	EXPECT_FLOAT_EQ(Mesh->GetPosition(), 2.0f);
	Mesh->SetPosition(-1.0f);
	EXPECT_FLOAT_EQ(Mesh->GetPosition(), 0.0f);

	// Looping wraps both ways.
	Mesh->SetPlayRate(1.0f);
	Mesh->PlayAnimation(Walk, true);
	TickSeconds(2.5f);
	EXPECT_TRUE(Mesh->IsPlaying());
	// 2.5 s into a 2 s loop leaves 0.5.
	EXPECT_FLOAT_EQ(Mesh->GetPosition(), 0.5f);
	Mesh->SetPlayRate(-1.0f);
	// Running backwards from 0.5 for 1 s gives -0.5, which wraps to 1.5.
	TickSeconds(1.0f);
	EXPECT_FLOAT_EQ(Mesh->GetPosition(), 1.5f);

	// The clip's own rate scale multiplies the component's.
	Mesh->SetPlayRate(1.0f);
	Mesh->PlayAnimation(NewAnimation(4.0f, 0.5f), false);
	// 2 s at the component's rate of 1 and the clip's 0.5 advance the position by 1 s.
	TickSeconds(2.0f);
	EXPECT_FLOAT_EQ(Mesh->GetPosition(), 1.0f);

	// A new animation starts from its beginning; playing or not stays.
	Mesh->Stop();
	// A position other than zero, so that the reset made by SetAnimation can be seen.
	Mesh->SetPosition(0.75f);
	Mesh->SetAnimation(Walk);
	EXPECT_FLOAT_EQ(Mesh->GetPosition(), 0.0f);
	EXPECT_FALSE(Mesh->IsPlaying());
	// Setting an animation does not start it: the component was stopped, so time passes without
	// moving the position.
	TickSeconds(1.0f);
	EXPECT_FLOAT_EQ(Mesh->GetPosition(), 0.0f);

	// Only the single-node mode plays the asset.
	Mesh->Play(true);
	Mesh->SetAnimationMode(EAnimationMode::AnimationBlueprint);
	// Play was called, yet the position stays at 0 because the mode no longer plays the single
	// clip.
	TickSeconds(1.0f);
	EXPECT_FLOAT_EQ(Mesh->GetPosition(), 0.0f);
	Mesh->PlayAnimation(nullptr, true);
	EXPECT_FALSE(Mesh->IsPlaying()) << "nothing to play";
}

TEST_F(SkeletalMeshComponentTest, ThePlayingClipTurnsItsBonesAndWhatHangsOnThem)
{
	// The clip moves the mesh's bones only when both name the same skeleton object, so the two
	// share this one.
	USkeleton* Shared = NewObject<USkeleton>(GetTransientPackage());
	Skeleton->Skeleton = Shared;
	// The spine turns a quarter round and back over the 2 s cycle: keys at 0 s and 1 s, the last blending into the
	// first.
	UAnimSequence* Turn = NewAnimation(2.0f);
	Turn->Skeleton = Shared;
	// With two keys on a 2 s loop each key covers 1 s.
	Turn->BoneTracks.Add({FName(TEXT("spine")), {FRotator(0.0, 0.0, 0.0), FRotator(0.0, 90.0, 0.0)}});
	// Playing selects the single-node mode and the clip; stopping right after it leaves the
	// position to be set by hand for each case.
	Mesh->PlayAnimation(Turn, true);
	Mesh->Stop();
	// The hand lies 40 from the spine's axis. At 45 degrees both its X and its Y are 40 *
	// sqrt(0.5), about 28.28.
	const double Half = 40.0 * std::sqrt(0.5);
	const struct
	{
		float Position;
		FVector Hand;
	} Cases[] = {
		{0.0f, FVector(0.0, 40.0, 120.0)},
		{0.5f, FVector(-Half, Half, 120.0)},
		{1.0f, FVector(-40.0, 0.0, 120.0)},
		{1.5f, FVector(-Half, Half, 120.0)},
	};
	// At 0.5 s the spine is halfway to the second key, at 45 degrees, so the hand goes from (0,
	// 40) to (-28.28, 28.28). At 1.5 s it is halfway back to the first key, which gives the same
	// place.
	for (const auto& Case : Cases)
	{
		Mesh->SetPosition(Case.Position);
		TArray<FTransform> Pose;
		Mesh->GetComponentSpacePose(Pose);
		// One transform for each bone, in the mesh's bone order, so index 1 is the spine and index
		// 2 is hand_r.
		ASSERT_EQ(Pose.Num(), 4);
		EXPECT_TRUE(Pose[2].GetLocation().Equals(Case.Hand, 1e-6)) << Case.Position << ": " << Pose[2].GetLocation().ToString().ToUtf8();
		// The single-bone query must agree with the full pose.
		EXPECT_TRUE(Mesh->GetBonePoseComponentSpace(2).GetLocation().Equals(Case.Hand, 1e-6)) << Case.Position;
		EXPECT_TRUE(Pose[1].GetLocation().Equals(FVector(0.0, 0.0, 100.0), 1e-6)) << "a bone turns about its own joint";
	}
	// The grip, 10 cm along the hand, turns with it.
	EXPECT_TRUE(Mesh->GetSocketTransform(TEXT("Grip"), RTS_Component).GetLocation().Equals(FVector(-Half + 10.0 * std::sqrt(0.5), Half + 10.0 * std::sqrt(0.5), 120.0), 1e-6))
		<< Mesh->GetSocketTransform(TEXT("Grip"), RTS_Component).GetLocation().ToString().ToUtf8();

	// A clip made for another skeleton, or a mesh that plays no single clip, keeps the reference pose.
	const auto HandAtRest = [this] { return Mesh->GetBonePoseComponentSpace(2).GetLocation().Equals(FVector(0.0, 40.0, 120.0), 1e-6); };
	Mesh->SetAnimationMode(EAnimationMode::AnimationBlueprint);
	EXPECT_TRUE(HandAtRest()) << "blueprint mode";
	Mesh->SetAnimationMode(EAnimationMode::AnimationSingleNode);
	// The position is still 1.5 s from the last case, so returning to single-node mode turns the
	// hand again. This shows that the rest pose before came from the mode alone.
	EXPECT_FALSE(HandAtRest());
	// A different skeleton object is enough to rule the clip out, even though its track still
	// names a bone of the mesh.
	Turn->Skeleton = NewObject<USkeleton>(GetTransientPackage());
	EXPECT_TRUE(HandAtRest()) << "another skeleton's clip";
	Mesh->SetSkeletalMesh(nullptr);
	TArray<FTransform> Empty;
	// Without a mesh there are no bones, and the result is an empty array.
	Mesh->GetComponentSpacePose(Empty);
	EXPECT_TRUE(Empty.IsEmpty());
}

TEST_F(SkeletalMeshComponentTest, ListenersHearOfEachPoseAfterItHasAdvanced)
{
	UAnimSequence* Walk = NewAnimation(2.0f);
	Mesh->PlayAnimation(Walk, true);
	TArray<float> Heard;
	// The lambda writes to the local Heard by reference, so it has to be unregistered before the
	// test returns.
	const FDelegateHandle Handle = Mesh->RegisterOnBoneTransformsFinalizedDelegate(
		FOnBoneTransformsFinalizedMultiCast::FDelegate::CreateLambda([this, &Heard] { Heard.Add(Mesh->GetPosition()); }));
	// A quarter of a second is two frames of 1/8 s, hence two calls.
	TickSeconds(0.25f);
	ASSERT_EQ(Heard.Num(), 2) << "once a frame";
	EXPECT_FLOAT_EQ(Heard[0], 0.125f) << "the listener sees the frame's pose, not the last one";
	EXPECT_FLOAT_EQ(Heard[1], 0.25f);

	// Advancing the pose alone tells nobody; the refresh does.
	Mesh->TickPose(0.5f, false);
	// 0.25 s played so far plus the 0.5 s passed in; TickPose moves the position without waiting
	// for a world tick.
	EXPECT_FLOAT_EQ(Mesh->GetPosition(), 0.75f);
	EXPECT_EQ(Heard.Num(), 2);
	Mesh->RefreshBoneTransforms();
	EXPECT_EQ(Heard.Num(), 3);

	Mesh->UnregisterOnBoneTransformsFinalizedDelegate(Handle);
	// The component goes on ticking, but with the handle removed the count stays at 3.
	TickSeconds(0.25f);
	EXPECT_EQ(Heard.Num(), 3);
}

TEST_F(SkeletalMeshComponentTest, FirstPersonArmsSeenOnlyByTheOwner)
{
	EXPECT_EQ(Mesh->FirstPersonPrimitiveType, EFirstPersonPrimitiveType::None);
	Mesh->SetFirstPersonPrimitiveType(EFirstPersonPrimitiveType::FirstPerson);
	Mesh->SetOnlyOwnerSee(true);
	Mesh->SetCastShadow(false);
	Mesh->bCastDynamicShadow = false;
	Mesh->SetHiddenInGame(true, true);
	// The two owner flags are separate: setting one leaves the other as it was.
	EXPECT_TRUE(Mesh->bOnlyOwnerSee);
	EXPECT_FALSE(Mesh->bOwnerNoSee);
	EXPECT_FALSE(Mesh->CastShadow);
	// Hiding in game alone makes this false; the owner and shadow settings are not involved.
	EXPECT_FALSE(Mesh->IsVisible());
	EXPECT_EQ(Mesh->FirstPersonPrimitiveType, EFirstPersonPrimitiveType::FirstPerson);
}

TEST(SkeletalMeshAssetTest, MeshesAndAnimationsLoadFromContent)
{
	// Holds the asset files this test writes. Write returns the path that is later passed to
	// LoadObject.
	FTestContentDir Content;
	// The root names no parent, and the checks below expect INDEX_NONE for it. The hand refers to
	// it by its index 0.
	const FString MeshPath = Content.Write("Characters/SK_Arms", R"json({"Class": "/Script/Engine.SkeletalMesh", "Properties": {
		"Bones": [{"Name": "root"}, {"Name": "hand_r", "ParentIndex": 0, "Location": "(X=0,Y=40,Z=120)"}],
		"Sockets": [{"SocketName": "Grip", "BoneName": "hand_r", "RelativeLocation": "(X=10,Y=0,Z=0)"}]}})json");
	// Two rotation keys on a 1.25 s clip, so the second one stands at 0.625 s.
	const FString AnimPath = Content.Write("Characters/A_Idle", R"json({"Class": "/Script/Engine.AnimSequence",
		"Properties": {"SequenceLength": 1.25, "RateScale": 0.8,
		"BoneTracks": [{"BoneName": "hand_r", "RotationKeys": ["(Pitch=0,Yaw=0,Roll=0)", "(Pitch=0,Yaw=0,Roll=40)"]}]}})json");
	const FString BodyPath = Content.Write("Characters/SK_Body", R"json({"Class": "/Script/Engine.SkeletalMesh", "Properties": {
		"Bones": [{"Name": "root"}],
		"BodyBoxes": [{"BoneName": "root", "Center": "(X=0,Y=0,Z=90)", "HalfExtent": "(X=20,Y=15,Z=90)", "MaterialIndex": 1}]}})json");
	const USkeletalMesh* Arms = LoadObject<USkeletalMesh>(nullptr, *MeshPath);
	ASSERT_NE(Arms, nullptr);
	EXPECT_EQ(Arms->GetNumBones(), 2);
	EXPECT_EQ(Arms->GetBoneIndex(TEXT("hand_r")), 1);
	EXPECT_EQ(Arms->GetParentIndex(1), 0);
	EXPECT_EQ(Arms->GetParentIndex(0), INDEX_NONE);
	ASSERT_NE(Arms->FindSocket(TEXT("Grip")), nullptr);
	// The root sits at the origin, so the hand's own offset is also its place in the component.
	EXPECT_TRUE(Arms->GetBoneComponentSpaceTransform(1).GetLocation().Equals(FVector(0.0, 40.0, 120.0), 1e-6));
	const UAnimSequence* Idle = LoadObject<UAnimSequence>(nullptr, *AnimPath);
	ASSERT_NE(Idle, nullptr);
	EXPECT_FLOAT_EQ(Idle->GetPlayLength(), 1.25f);
	EXPECT_FLOAT_EQ(Idle->GetRateScale(), 0.8f);
	FQuat Rotation;
	// The second key is reached exactly, so the roll is its full 40 degrees with nothing blended
	// in.
	ASSERT_TRUE(Idle->GetBoneRotation(TEXT("hand_r"), 0.625f, Rotation)) << "halfway: the second key";
	EXPECT_NEAR(Rotation.Rotator().Roll, 40.0, 1e-3);
	// False means the clip has no track for the bone, which is different from a track that holds a
	// zero rotation.
	EXPECT_FALSE(Idle->GetBoneRotation(TEXT("root"), 0.0f, Rotation)) << "a bone the clip does not move";

	const USkeletalMesh* Body = LoadObject<USkeletalMesh>(nullptr, *BodyPath);
	ASSERT_NE(Body, nullptr);
	ASSERT_EQ(Body->BodyBoxes.Num(), 1);
	EXPECT_EQ(Body->BodyBoxes[0].BoneName, FName(TEXT("root")));
	EXPECT_TRUE(Body->BodyBoxes[0].Center.Equals(FVector(0.0, 0.0, 90.0)));
	EXPECT_TRUE(Body->BodyBoxes[0].HalfExtent.Equals(FVector(20.0, 15.0, 90.0)));
	EXPECT_EQ(Body->BodyBoxes[0].MaterialIndex, 1);
}
} // namespace
