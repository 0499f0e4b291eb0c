// How the survivor looks: the body's state animation, and the owner's first-person copy, flashlight arm and lamp.

#include "Engine/Assets/AnimSequence.h"
#include "Engine/Assets/Skeleton.h"
#include "Engine/Assets/StaticMesh.h"
#include "Engine/Components/CameraComponent.h"
#include "Engine/Components/SkeletalMeshComponent.h"
#include "Engine/Components/StaticMeshComponent.h"
#include "Ostrel_Grove/Player/OstrelPlayerTestFixture.h"

namespace
{
// Follows the survivor's look from state to picture. Stance, swimming, lamp and speed decide the
// clip in SelectSurvivorAnimation, ApplySurvivorAnimationState plays it on the body with a fitting
// rate and phase, UpdateFirstPersonArms carries clip and position over to the owner's copy and the
// flashlight arm, and UpdateHeldFlashlight then shows the lamp. A test that calls these by hand
// keeps that order, since each step reads what the one before it left. The meshes and clips share
// one skeleton unless a test asks for another, because a foreign one is refused.
class OstrelPlayerPresentationTest : public FOstrelPlayerTest
{
public:
	void SetUp() override
	{
		FOstrelPlayerTest::SetUp();
		// Has to exist before the first Clip or MakeMesh call, as both take it as their skeleton.
		Skeleton = NewObject<USkeleton>(GetTransientPackage());
		Body = Pawn->GetMesh();
		ASSERT_NE(Body, nullptr);
		Body->SetSkeletalMesh(MakeMesh(Skeleton));
		// Every clip is its own object, so comparing pointers tells which was chosen. The lengths
		// matter as well: walk 1.0 against lit walk 2.0, and lit swim 1.5 against lit tread 3.0,
		// give the phase checks their numbers.
		Pawn->SurvivorWalkAnimation = Walk = Clip(1.0f);
		Pawn->SurvivorIdleAnimation = Idle = Clip(2.0f);
		Pawn->SurvivorSwimAnimation = Swim = Clip(1.5f);
		Pawn->SurvivorTreadAnimation = Tread = Clip(3.0f);
		Pawn->SurvivorCrouchWalkAnimation = CrouchWalk = Clip(1.2f);
		Pawn->SurvivorCrouchIdleAnimation = CrouchIdle = Clip(2.0f);
		Pawn->SurvivorProneCrawlAnimation = Crawl = Clip(1.6f);
		Pawn->SurvivorProneIdleAnimation = ProneIdle = Clip(2.0f);
		Pawn->FlashlightWalkAnimation = LitWalk = Clip(2.0f);
		Pawn->FlashlightIdleAnimation = LitIdle = Clip(2.0f);
		Pawn->FlashlightSwimAnimation = LitSwim = Clip(1.5f);
		Pawn->FlashlightTreadAnimation = LitTread = Clip(3.0f);
		// As long as the body's swim clip, so a position carries over unchanged.
		Pawn->SurvivorFirstPersonSwimAnimation = FirstPersonSwim = Clip(1.5f);
		Pawn->HeldFlashlightMesh = NewObject<UStaticMesh>(GetTransientPackage());
		Movement = Pawn->GetCharacterMovement();
	}

	USkeletalMesh* MakeMesh(USkeleton* Of)
	{
		USkeletalMesh* Mesh = NewObject<USkeletalMesh>(GetTransientPackage());
		Mesh->Skeleton = Of;
		for (const TCHAR* Name : {TEXT("Root"), TEXT("Neck"), TEXT("Head"), TEXT("RightArm"), TEXT("RightHand")})
		{
			FSkeletalMeshBone Bone;
			Bone.Name = FName(Name);
			// Each bone hangs from the one before it, and the first gets 0 - 1 = -1, which marks
			// the root. The tests look bones up by name, so the odd chain does no harm.
			Bone.ParentIndex = Mesh->Bones.Num() - 1;
			Mesh->Bones.Add(Bone);
		}
		return Mesh;
	}
	UAnimSequence* Clip(float Length, USkeleton* Of = nullptr)
	{
		UAnimSequence* Sequence = NewObject<UAnimSequence>(GetTransientPackage());
		Sequence->SequenceLength = Length;
		// Without a skeleton given the clip fits the body; passing another one makes a clip the
		// pawn has to treat as missing.
		Sequence->Skeleton = Of ? Of : Skeleton;
		return Sequence;
	}
	// The pawn's motion for the state rule.
	void Move(const FVector& Velocity, EMovementMode Mode = MOVE_Walking)
	{
		// The velocity is written after the mode, so it stands whatever the change of mode does to
		// it.
		Movement->SetMovementMode(Mode);
		Movement->Velocity = Velocity;
	}
	void UseFirstPersonBody()
	{
		Pawn->SurvivorFirstPersonMesh = MakeMesh(Skeleton);
		// The copy is shown only while the body plays one of the survivor's own clips, so the walk
		// has to start before the refresh.
		Body->PlayAnimation(Walk, true);
		Pawn->RefreshFirstPersonPresentation();
	}

	USkeleton* Skeleton = nullptr;
	// The body and the movement belong to the pawn; these pointers only shorten the tests.
	USkeletalMeshComponent* Body = nullptr;
	UCharacterMovementComponent* Movement = nullptr;
	UAnimSequence *Walk = nullptr, *Idle = nullptr, *Swim = nullptr, *Tread = nullptr, *CrouchWalk = nullptr, *CrouchIdle = nullptr;
	UAnimSequence *Crawl = nullptr, *ProneIdle = nullptr, *LitWalk = nullptr, *LitIdle = nullptr, *LitSwim = nullptr, *LitTread = nullptr;
	UAnimSequence* FirstPersonSwim = nullptr;
};

TEST_F(OstrelPlayerPresentationTest, TheStateChoosesTheAnimationAndMissingOnesFallBack)
{
	struct FCase
	{
		const char* Name;
		bool bSwimming, bMoving, bCrouched, bProne, bLamp;
		// A pointer to member, because the clips are made anew in SetUp for each test; the row
		// names the field and the loop reads it from this test.
		UAnimSequence* OstrelPlayerPresentationTest::*Expected;
	};
	using T = OstrelPlayerPresentationTest;
	// The rows fix the order of precedence: swimming beats the stances, prone beats crouched, and
	// a stance beats the lamp. Prone rows set the crouched flag too, so prone has to be tested
	// first.
	const FCase Cases[] = {
		{"walk", false, true, false, false, false, &T::Walk},
		{"idle", false, false, false, false, false, &T::Idle},
		{"swim", true, true, false, false, false, &T::Swim},
		{"tread", true, false, false, false, false, &T::Tread},
		{"crouch walk", false, true, true, false, false, &T::CrouchWalk},
		{"crouch idle", false, false, true, false, false, &T::CrouchIdle},
		{"crawl", false, true, true, true, false, &T::Crawl},
		{"prone idle", false, false, true, true, false, &T::ProneIdle},
		{"crouching beats the lamp", false, true, true, false, true, &T::CrouchWalk},
		{"lit walk", false, true, false, false, true, &T::LitWalk},
		{"lit idle", false, false, false, false, true, &T::LitIdle},
		{"lit swim", true, true, false, false, true, &T::LitSwim},
		{"lit tread", true, false, false, false, true, &T::LitTread},
		{"a crouched swimmer swims", true, true, true, false, false, &T::Swim},
	};
	for (const FCase& Case : Cases)
	{
		// Swimming and moving are passed as arguments, but these three are read from the pawn, so
		// each row sets them all and nothing carries over from the row before.
		Pawn->bIsCrouched = Case.bCrouched;
		Pawn->bIsProne = Case.bProne;
		Pawn->bFlashlightOn = Case.bLamp;
		EXPECT_EQ(Pawn->SelectSurvivorAnimation(Case.bSwimming, Case.bMoving), this->*Case.Expected) << Case.Name;
	}

	// A missing crouch clip falls back to the walk and idle pair; a clip of another skeleton counts as missing.
	Pawn->bIsCrouched = true;
	Pawn->bIsProne = false;
	Pawn->bFlashlightOn = false;
	// The two ways to be missing are covered together: no clip at all for the walk, and a clip of
	// another skeleton for the idle.
	Pawn->SurvivorCrouchWalkAnimation = nullptr;
	Pawn->SurvivorCrouchIdleAnimation = Clip(2.0f, NewObject<USkeleton>(GetTransientPackage()));
	EXPECT_EQ(Pawn->SelectSurvivorAnimation(false, true), Walk);
	EXPECT_EQ(Pawn->SelectSurvivorAnimation(false, false), Idle);
	// Without a tread the swimmer idles; without a walk a walker has nothing to play.
	Pawn->SurvivorTreadAnimation = nullptr;
	EXPECT_EQ(Pawn->SelectSurvivorAnimation(true, false), Idle);
	Pawn->bIsCrouched = false;
	Pawn->SurvivorIdleAnimation = nullptr;
	// Idle falls back to walk, but not the other way round beyond that: with both gone the result
	// is null, and callers have to cope with it.
	EXPECT_EQ(Pawn->SelectSurvivorAnimation(false, false), Walk);
	Pawn->SurvivorWalkAnimation = nullptr;
	EXPECT_EQ(Pawn->SelectSurvivorAnimation(false, true), nullptr);
}

TEST_F(OstrelPlayerPresentationTest, TheBodyPlaysItsStateAtTheSpeedsRate)
{
	// The refresh puts a body that plays nothing onto the survivor's clips; from then on
	// ApplySurvivorAnimationState changes between them.
	Pawn->RefreshSurvivorAnimation();
	ASSERT_EQ(Body->GetSingleNodeAnimation(), Idle) << "a body starts on the survivor's loops, at once in the standing pose";
	EXPECT_TRUE(Body->IsLooping());

	Move(FVector(300.0, 0.0, 0.0));
	Pawn->ApplySurvivorAnimationState();
	EXPECT_EQ(Body->GetSingleNodeAnimation(), Walk);
	EXPECT_TRUE(Body->IsPlaying());
	EXPECT_FLOAT_EQ(Body->GetPlayRate(), 2.0f) << "300 over the 150 the stride is made for";
	Move(FVector(1000.0, 0.0, 0.0));
	Pawn->ApplySurvivorAnimationState();
	// 1000 over 150 would be about 6.7, so the rate is held at its upper limit.
	EXPECT_FLOAT_EQ(Body->GetPlayRate(), 2.5f);

	Pawn->bIsCrouched = true;
	// The crouched stride is measured against its own speed: 67.5 / 135 = 0.5, not 67.5 / 150.
	Move(FVector(67.5, 0.0, 0.0));
	Pawn->ApplySurvivorAnimationState();
	EXPECT_EQ(Body->GetSingleNodeAnimation(), CrouchWalk);
	EXPECT_FLOAT_EQ(Body->GetPlayRate(), 0.5f) << "half the crouch speed";
	Pawn->bIsCrouched = false;

	Move(FVector::ZeroVector);
	Pawn->ApplySurvivorAnimationState();
	EXPECT_EQ(Body->GetSingleNodeAnimation(), Idle);
	EXPECT_TRUE(Body->IsPlaying());
	// A resting clip runs at its own pace; a rate taken from a speed of zero would freeze it or
	// slow it to the limit.
	EXPECT_FLOAT_EQ(Body->GetPlayRate(), 1.0f);

	Move(FVector(45.0, 0.0, 0.0), MOVE_Flying);
	// The swimming flag, not the flying mode, selects the swim clips. The rate would be 45 / 180 =
	// 0.25, below the lower limit of 0.65.
	Pawn->bIsSwimming = true;
	Pawn->ApplySurvivorAnimationState();
	EXPECT_EQ(Body->GetSingleNodeAnimation(), Swim);
	EXPECT_FLOAT_EQ(Body->GetPlayRate(), 0.65f) << "a quarter of the swim speed, held at the slowest stroke";
	Move(FVector::ZeroVector, MOVE_Flying);
	Pawn->ApplySurvivorAnimationState();
	EXPECT_EQ(Body->GetSingleNodeAnimation(), Tread);
	EXPECT_TRUE(Body->IsPlaying());
	// Cleared before the fall, since swimming would otherwise win over the walk expected there.
	Pawn->bIsSwimming = false;

	// In the air the stride holds its first frame.
	Move(FVector(300.0, 0.0, -200.0), MOVE_Falling);
	Pawn->ApplySurvivorAnimationState();
	EXPECT_EQ(Body->GetSingleNodeAnimation(), Walk);
	EXPECT_FALSE(Body->IsPlaying());
	EXPECT_FLOAT_EQ(Body->GetPosition(), 0.0f);
}

TEST_F(OstrelPlayerPresentationTest, LightingTheLampMidStrideKeepsThePhase)
{
	Body->PlayAnimation(Walk, true);
	Move(FVector(150.0, 0.0, 0.0));
	Pawn->ApplySurvivorAnimationState();
	// The phase is 0.25 / 1.0, a quarter. In the lit walk of 2.0 seconds that is 0.5, and the rate
	// becomes 150 / 150 times 2.0 / 1.0 = 2.
	Body->SetPosition(0.25f);
	Pawn->bFlashlightOn = true;
	Pawn->ApplySurvivorAnimationState();
	ASSERT_EQ(Body->GetSingleNodeAnimation(), LitWalk);
	EXPECT_FLOAT_EQ(Body->GetPosition(), 0.5f) << "a quarter of the way through either stride";
	EXPECT_FLOAT_EQ(Body->GetPlayRate(), 2.0f) << "the lit stride is twice as long, so it plays twice as fast";

	// A change that is no twin starts the new clip from its beginning.
	Body->SetPosition(1.0f);
	Pawn->bIsCrouched = true;
	Pawn->ApplySurvivorAnimationState();
	EXPECT_EQ(Body->GetSingleNodeAnimation(), CrouchWalk);
	EXPECT_FLOAT_EQ(Body->GetPosition(), 0.0f);
}

TEST_F(OstrelPlayerPresentationTest, ABodyDrivenOtherwiseIsLeftAlone)
{
	// Not one of the clips the pawn knows as its own, so the body counts as driven by something
	// else. The position set below would show a restart even if the clip stayed the same.
	UAnimSequence* Wave = Clip(3.0f);
	Body->PlayAnimation(Wave, false);
	Body->SetPosition(1.0f);
	Move(FVector(300.0, 0.0, 0.0));
	Pawn->ApplySurvivorAnimationState();
	Pawn->RefreshSurvivorAnimation();
	EXPECT_EQ(Body->GetSingleNodeAnimation(), Wave) << "an emote plays on";
	EXPECT_FLOAT_EQ(Body->GetPosition(), 1.0f);

	// Emptied first, so that a clip found on the body afterwards could only have come from the
	// refresh.
	Body->SetAnimation(nullptr);
	Body->SetAnimationMode(EAnimationMode::AnimationBlueprint);
	Body->SetAnimInstanceClass(UObject::StaticClass());
	Pawn->RefreshSurvivorAnimation();
	EXPECT_EQ(Body->GetAnimationMode(), EAnimationMode::AnimationBlueprint) << "an animation blueprint keeps the body";
	EXPECT_EQ(Body->GetSingleNodeAnimation(), nullptr);

	// A walk clip of another skeleton is not forced on the body either.
	Body->SetAnimInstanceClass(nullptr);
	Pawn->SurvivorWalkAnimation = Clip(1.0f, NewObject<USkeleton>(GetTransientPackage()));
	Pawn->RefreshSurvivorAnimation();
	EXPECT_EQ(Body->GetSingleNodeAnimation(), nullptr);
}

TEST_F(OstrelPlayerPresentationTest, TheOwnerSeesAFirstPersonCopyOnlyOfAMatchingSurvivorBody)
{
	USkeletalMeshComponent* Copy = Pawn->FirstPersonArms;
	// The body already plays a survivor clip, so only the skeleton of the copy mesh can be the
	// reason for the refusal.
	Body->PlayAnimation(Walk, true);
	Pawn->SurvivorFirstPersonMesh = MakeMesh(NewObject<USkeleton>(GetTransientPackage()));
	EXPECT_EQ(Pawn->GetSurvivorFirstPersonMesh(), nullptr) << "a copy mesh of another skeleton";
	EXPECT_FALSE(Pawn->UsesSurvivorFirstPersonBody());
	Pawn->RefreshFirstPersonPresentation();
	EXPECT_TRUE(Copy->IsHiddenInGame());

	UseFirstPersonBody();
	ASSERT_TRUE(Pawn->UsesSurvivorFirstPersonBody());
	EXPECT_EQ(Copy->GetSkeletalMeshAsset(), Pawn->SurvivorFirstPersonMesh);
	EXPECT_FALSE(Copy->IsHiddenInGame());
	EXPECT_TRUE(Copy->IsVisible());
	// The copy hangs from the root beside the body, not under it, so it has to be moved along with
	// the body explicitly.
	EXPECT_EQ(Copy->GetAttachParent(), Pawn->GetRootComponent());
	// The two types work as a pair: the copy is drawn for the owner's own view, while the body is
	// the form it has in the world. The equal field of view keeps the copy in proportion with the
	// scene.
	EXPECT_EQ(Copy->FirstPersonPrimitiveType, EFirstPersonPrimitiveType::FirstPerson);
	EXPECT_EQ(Body->FirstPersonPrimitiveType, EFirstPersonPrimitiveType::WorldSpaceRepresentation);
	EXPECT_FLOAT_EQ(Pawn->CameraComponent->FirstPersonFieldOfView, Pawn->CameraComponent->FieldOfView);

	// A body playing an emote is no survivor body: the copy goes.
	Body->PlayAnimation(Clip(3.0f), false);
	EXPECT_FALSE(Pawn->UsesSurvivorFirstPersonBody());
	// No refresh is called here; the pawn's own tick has to find that the body has left the
	// survivor's clips.
	Tick();
	EXPECT_TRUE(Copy->IsHiddenInGame()) << "the frame notices the change";
	// Nor does a dedicated server show one.
	Body->PlayAnimation(Walk, true);
	World->SetNetMode(NM_DedicatedServer);
	EXPECT_FALSE(Pawn->UsesSurvivorFirstPersonBody());
}

TEST_F(OstrelPlayerPresentationTest, TheCopyMovesInLockStepWithTheBody)
{
	UseFirstPersonBody();
	USkeletalMeshComponent* Copy = Pawn->FirstPersonArms;
	Body->SetPosition(0.3f);
	Pawn->UpdateFirstPersonArms();
	EXPECT_EQ(Copy->GetSingleNodeAnimation(), Walk);
	EXPECT_FALSE(Copy->IsPlaying()) << "the body drives it; it never runs by itself";
	EXPECT_FLOAT_EQ(Copy->GetPosition(), 0.3f);
	// With the lamp off no bone is hidden; the right arm goes only when the flashlight arm takes
	// its place.
	EXPECT_FALSE(Copy->IsBoneHiddenByName(FName(TEXT("Head"))));
	EXPECT_FALSE(Copy->IsBoneHiddenByName(FName(TEXT("RightArm"))));

	// The copy swims with its own first-person stroke.
	Body->PlayAnimation(Swim, true);
	// Both swim clips last 1.5 seconds, so 0.6 in the body is 0.6 in the copy.
	Body->SetPosition(0.6f);
	Pawn->UpdateFirstPersonArms();
	EXPECT_EQ(Copy->GetSingleNodeAnimation(), FirstPersonSwim);
	EXPECT_FLOAT_EQ(Copy->GetPosition(), 0.6f);

	// After the body's bones move the copy stands where the body does.
	Body->SetWorldLocation(Body->GetComponentLocation() + FVector(5.0, 0.0, 0.0));
	// Nothing else is called after the body is shifted, so the copy has to follow from the bone
	// update itself.
	Body->RefreshBoneTransforms();
	EXPECT_NEAR(FVector::Dist(Copy->GetComponentLocation(), Body->GetComponentLocation()), 0.0, 1e-6);
	// Each frame keeps them together as the body plays.
	Body->PlayAnimation(Walk, true);
	for (int32 Frame = 0; Frame < 10; ++Frame)
	{
		Tick();
	}
	// Compared with the body, not with the walk, because the frames may change what the body
	// plays. The last check rules out that both merely stood at zero.
	EXPECT_EQ(Copy->GetSingleNodeAnimation(), Body->GetSingleNodeAnimation());
	EXPECT_FLOAT_EQ(Copy->GetPosition(), Body->GetPosition());
	EXPECT_GT(Body->GetPosition(), 0.0f);
}

TEST_F(OstrelPlayerPresentationTest, TheLitLampIsHeldByTheFlashlightArmInTheOwnersView)
{
	UseFirstPersonBody();
	USkeletalMeshComponent* Copy = Pawn->FirstPersonArms;
	USkeletalMeshComponent* Arm = Pawn->FlashlightViewArm;
	Pawn->FlashlightViewArmMesh = MakeMesh(Skeleton);
	Pawn->SetFlashlightState(true);
	Move(FVector(150.0, 0.0, 0.0));
	// Lighting the lamp changes the state, but the body takes up the lit clip here; the arm copies
	// the body, so this comes before the arm's update.
	Pawn->ApplySurvivorAnimationState();
	ASSERT_EQ(Body->GetSingleNodeAnimation(), LitWalk);
	Body->SetPosition(1.0f);
	Pawn->UpdateFirstPersonArms();
	// The copy's own right arm has to go, or the owner would see two of them.
	EXPECT_TRUE(Copy->IsBoneHiddenByName(FName(TEXT("RightArm")))) << "the arm holds the lamp instead";
	EXPECT_FALSE(Arm->IsHiddenInGame());
	EXPECT_EQ(Arm->GetSkeletalMeshAsset(), Pawn->FlashlightViewArmMesh);
	EXPECT_EQ(Arm->GetSingleNodeAnimation(), LitWalk);
	EXPECT_FLOAT_EQ(Arm->GetPosition(), 1.0f);
	Pawn->UpdateHeldFlashlight();
	EXPECT_TRUE(Pawn->OwnerFlashlightMesh->IsVisible());
	EXPECT_EQ(Pawn->OwnerFlashlightMesh->GetAttachParent(), Arm);

	// A lit swimmer's arm treads.
	Body->PlayAnimation(LitSwim, true);
	Body->SetPosition(0.75f);
	Pawn->UpdateFirstPersonArms();
	EXPECT_EQ(Arm->GetSingleNodeAnimation(), LitTread);
	EXPECT_FLOAT_EQ(Arm->GetPosition(), 1.5f) << "half way through either clip";

	Pawn->SetFlashlightState(false);
	// Both updates are needed: this one hides the arm and gives the copy its own back, the next
	// one takes the lamp out of the owner's view.
	Pawn->UpdateFirstPersonArms();
	Pawn->UpdateHeldFlashlight();
	EXPECT_FALSE(Copy->IsBoneHiddenByName(FName(TEXT("RightArm"))));
	EXPECT_TRUE(Arm->IsHiddenInGame());
	EXPECT_FALSE(Pawn->OwnerFlashlightMesh->IsVisible());

	// An arm mesh of another skeleton is never shown.
	Pawn->FlashlightViewArmMesh = MakeMesh(NewObject<USkeleton>(GetTransientPackage()));
	Pawn->SetFlashlightState(true);
	Pawn->UpdateFirstPersonArms();
	Pawn->UpdateHeldFlashlight();
	EXPECT_TRUE(Arm->IsHiddenInGame());
	// The owner's lamp depends on the arm that holds it, so without a usable arm it stays hidden
	// even though the light is on.
	EXPECT_FALSE(Pawn->OwnerFlashlightMesh->IsVisible());
	EXPECT_TRUE(Pawn->WorldFlashlightMesh->IsVisible()) << "the others still see the lamp in the body's hand";
}
} // namespace
