// How the survivor looks: the body's state animation, and the owner's first-person copy and flashlight arm kept in
// step with it.
#include "Ostrel_Grove/Player/OstrelPlayer.h"
#include "Core/Math/MathUtility.h"
#include "Engine/Assets/AnimSequence.h"
#include "Engine/Components/CameraComponent.h"
#include "Engine/Components/SkeletalMeshComponent.h"
#include "Engine/Movement/CharacterMovementComponent.h"

namespace
{
const FName HeadBone(TEXT("Head"));
const FName NeckBone(TEXT("Neck"));
const FName RightArmBone(TEXT("RightArm"));
// Faster than this a swimmer strokes, a walker steps.
constexpr double SwimMovingSpeed = 10.0;
constexpr double WalkMovingSpeed = 5.0;
// The standing stride is authored for this speed.
constexpr float StandingStrideSpeed = 150.0f;
// Floor for clip lengths used as divisors, so an empty clip can't cause a division by zero.
constexpr float MinLength = 0.001f;

// False when either side is null, so callers may pass assets that are not set.
bool SharesSkeleton(const USkeleton* Skeleton, const USkeletalMesh* Mesh)
{
	return Skeleton && Mesh && Mesh->GetSkeleton() == Skeleton;
}

// A clip's position carried to another of a different length: the same fraction of the cycle.
float CarryPosition(float Position, const UAnimationAsset* From, const UAnimationAsset* To)
{
	// With the position at 0.6 in a 1.2 s clip the fraction is 0.5, which lands at 1.0 in a 2.0 s
	// clip. A missing or empty target gives 0, and a position past the end is clamped to the
	// target's end.
	const float FromLength = From ? From->GetPlayLength() : 0.0f;
	return (To ? To->GetPlayLength() : 0.0f) * FMath::Clamp(Position / FMath::Max(FromLength, MinLength), 0.0f, 1.0f);
}

// Shows one frame of a clip without letting it run. The caller supplies the position each time,
// which is how the first-person meshes follow the body rather than keep a clock of their own.
void HoldPose(USkeletalMeshComponent& Mesh, UAnimationAsset* Animation, float Position)
{
	if (Mesh.GetAnimationMode() != EAnimationMode::AnimationSingleNode)
	{
		Mesh.SetAnimationMode(EAnimationMode::AnimationSingleNode);
	}
	// The clip is set only when it differs, so repeated calls with the same one merely move the
	// position.
	if (Mesh.GetSingleNodeAnimation() != Animation)
	{
		Mesh.SetAnimation(Animation);
	}
	Mesh.Stop();
	Mesh.SetPosition(Position);
}
} // namespace

// Null unless the copy's mesh has the same skeleton as the body's current mesh, because the copy
// is posed with the body's own clips.
USkeletalMesh* AOstrelPlayer::GetSurvivorFirstPersonMesh() const
{
	const USkeletalMeshComponent* Body = GetMesh();
	const USkeletalMesh* BodyMesh = Body ? Body->GetSkeletalMeshAsset() : nullptr;
	return SurvivorFirstPersonMesh && BodyMesh && SharesSkeleton(SurvivorFirstPersonMesh->GetSkeleton(), BodyMesh) ? SurvivorFirstPersonMesh.Get()
																													: nullptr;
}

// Gate for the whole first-person copy. A true result also guarantees that the arms, the body and
// the camera exist, and UpdateFirstPersonArms and SyncFirstPersonAfterBones use them on the
// strength of it without checking again.
bool AOstrelPlayer::UsesSurvivorFirstPersonBody() const
{
	const USkeletalMeshComponent* Body = GetMesh();
	if (GetNetMode() == NM_DedicatedServer || !FirstPersonArms || !Body || !CameraComponent)
	{
		return false;
	}
	return GetSurvivorFirstPersonMesh() && Body->GetAnimationMode() == EAnimationMode::AnimationSingleNode &&
		IsSurvivorAnimation(Body->GetSingleNodeAnimation()) && Body->GetBoneIndex(HeadBone) != INDEX_NONE;
}

// Tells the clips this class manages from foreign ones. A new body clip must join this list:
// ApplySurvivorAnimationState stops updating as soon as the body plays a clip that isn't in it.
// The first-person swim stroke is absent because it is played on the copy, not on the body.
bool AOstrelPlayer::IsSurvivorAnimation(const UAnimationAsset* Animation) const
{
	if (!Animation)
	{
		return false;
	}
	for (const UAnimSequence* Survivor : {SurvivorWalkAnimation.Get(), SurvivorIdleAnimation.Get(), SurvivorSwimAnimation.Get(),
			 SurvivorTreadAnimation.Get(), SurvivorCrouchIdleAnimation.Get(), SurvivorCrouchWalkAnimation.Get(), SurvivorProneIdleAnimation.Get(),
			 SurvivorProneCrawlAnimation.Get(), FlashlightIdleAnimation.Get(), FlashlightWalkAnimation.Get(), FlashlightSwimAnimation.Get(),
			 FlashlightTreadAnimation.Get()})
	{
		if (Survivor == Animation)
		{
			return true;
		}
	}
	return false;
}

UAnimSequence* AOstrelPlayer::SelectSurvivorAnimation(bool bSwimming, bool bMoving) const
{
	const USkeletalMeshComponent* Body = GetMesh();
	const USkeletalMesh* BodyMesh = Body ? Body->GetSkeletalMeshAsset() : nullptr;
	const auto Matching = [BodyMesh](UAnimSequence* Animation) -> UAnimSequence* {
		return Animation && SharesSkeleton(Animation->GetSkeleton(), BodyMesh) ? Animation : nullptr;
	};
	// Low stances come before the flashlight, so a crouched pawn with a lit lamp keeps its crouch
	// or prone clip. Swimming overrides the crouch flag.
	if (!bSwimming && bIsCrouched)
	{
		UAnimSequence* Low = bIsProne ? (bMoving ? SurvivorProneCrawlAnimation : SurvivorProneIdleAnimation)
									  : (bMoving ? SurvivorCrouchWalkAnimation : SurvivorCrouchIdleAnimation);
		if (UAnimSequence* Chosen = Matching(Low))
		{
			return Chosen;
		}
	}
	if (bFlashlightOn && HeldFlashlightMesh)
	{
		UAnimSequence* Twin = bSwimming ? (bMoving ? FlashlightSwimAnimation : FlashlightTreadAnimation)
										: (bMoving ? FlashlightWalkAnimation : FlashlightIdleAnimation);
		if (UAnimSequence* Chosen = Matching(Twin))
		{
			return Chosen;
		}
	}
	UAnimSequence* Base = bSwimming ? (bMoving ? SurvivorSwimAnimation : SurvivorTreadAnimation) : (bMoving ? SurvivorWalkAnimation : SurvivorIdleAnimation);
	if (UAnimSequence* Chosen = Matching(Base))
	{
		return Chosen;
	}
	// Last resort: the idle clip stands in for a missing water clip, and the walk clip for a
	// missing idle.
	return Matching(bSwimming ? SurvivorIdleAnimation : SurvivorWalkAnimation);
}

// Picks the body's clip from the movement, then sets its rate or freezes it. It acts only while
// the body already plays a survivor clip, so RefreshSurvivorAnimation has to start one first.
void AOstrelPlayer::ApplySurvivorAnimationState()
{
	USkeletalMeshComponent* Body = GetMesh();
	const UCharacterMovementComponent* Movement = GetCharacterMovement();
	if (!Body || !Movement || Body->GetAnimationMode() != EAnimationMode::AnimationSingleNode || !IsSurvivorAnimation(Body->GetSingleNodeAnimation()))
	{
		return;
	}
	// A pawn in the air shows its stride's first frame: chosen as moving, held as not.
	const bool bSwimming = bIsSwimming || Movement->IsSwimming();
	const bool bOnGround = Movement->IsMovingOnGround();
	// Vertical speed counts in water, where a pawn can stroke straight up or down, but not on
	// land.
	const double Speed = bSwimming ? Movement->Velocity.Size() : Movement->Velocity.Size2D();
	const bool bMoving = bSwimming ? Speed > SwimMovingSpeed : bOnGround && Speed > WalkMovingSpeed;
	UAnimSequence* Chosen = SelectSurvivorAnimation(bSwimming, bMoving || (!bSwimming && !bOnGround));
	if (!Chosen)
	{
		return;
	}

	UAnimationAsset* Current = Body->GetSingleNodeAnimation();
	if (Chosen != Current)
	{
		const auto IsTwin = [this](const UAnimationAsset* A, const UAnimationAsset* B) {
			const auto Pair = [A, B](const UAnimSequence* Plain, const UAnimSequence* Lit) {
				// Both clips must be set, otherwise two nulls could pass for a pair.
				return Plain && Lit && ((A == Plain && B == Lit) || (A == Lit && B == Plain));
			};
			return Pair(SurvivorWalkAnimation, FlashlightWalkAnimation) || Pair(SurvivorIdleAnimation, FlashlightIdleAnimation) ||
				Pair(SurvivorSwimAnimation, FlashlightSwimAnimation) || Pair(SurvivorTreadAnimation, FlashlightTreadAnimation);
		};
		// Read before PlayAnimation, which starts the new clip from its beginning.
		const float OldPosition = Body->GetPosition();
		Body->PlayAnimation(Chosen, true);
		// Lighting the lamp mid-stride keeps the stride's phase.
		if (IsTwin(Current, Chosen))
		{
			Body->SetPosition(CarryPosition(OldPosition, Current, Chosen));
		}
		// Puts the new clip's pose into the bones at once rather than at the next mesh update.
		Body->RefreshBoneTransforms();
	}

	float Rate = 1.0f;
	// Names the clips that may loop while the pawn stands still. A walk clip standing in for a
	// missing idle is not among them and is frozen below, so the pawn does not stride on the spot.
	const bool bIdlePose = Chosen == SurvivorIdleAnimation || Chosen == FlashlightIdleAnimation || Chosen == SurvivorCrouchIdleAnimation ||
		Chosen == SurvivorProneIdleAnimation;
	if (bSwimming && bMoving)
	{
		// With a swim speed of 200, moving at 260 plays the stroke at 1.3. The lower limit keeps a
		// slow drift from nearly stopping it.
		Rate = FMath::Clamp(static_cast<float>(Speed) / FMath::Max(SwimSpeed, 1.0f), 0.65f, 1.5f);
	}
	else if (bMoving)
	{
		const float Reference = bIsCrouched ? (bIsProne ? ProneSpeed : CrouchSpeed) : StandingStrideSpeed;
		// A standing pawn at 300 units a second gets 300 / 150 = 2.0, while a crouched or prone
		// one is measured against its own stance speed.
		Rate = FMath::Clamp(static_cast<float>(Speed) / FMath::Max(Reference, 1.0f), 0.25f, 2.5f);
		// The lit stride covers a step in the time the plain one does.
		if (Chosen == FlashlightWalkAnimation && SurvivorWalkAnimation && SurvivorWalkAnimation->GetPlayLength() > MinLength)
		{
			// If the lit clip lasts 1.5 s and the plain one 1.2 s, the rate grows by 1.25, so 2.0
			// becomes 2.5. This comes after the clamp, so the result may pass the clamp's upper
			// limit.
			Rate *= Chosen->GetPlayLength() / SurvivorWalkAnimation->GetPlayLength();
		}
	}
	else if (!(bSwimming || (bOnGround && bIdlePose)))
	{
		Body->Stop();
		Body->SetPlayRate(1.0f);
		Body->SetPosition(0.0f);
		return;
	}
	Body->SetPlayRate(Rate);
	// Resumes a clip that an earlier call froze.
	if (!Body->IsPlaying())
	{
		Body->Play(true);
	}
}

// Starts the walk clip to put the body into single-clip mode with a survivor clip, which
// ApplySurvivorAnimationState requires, and then lets that method choose the right clip at once.
void AOstrelPlayer::RefreshSurvivorAnimation()
{
	USkeletalMeshComponent* Body = GetMesh();
	if (GetNetMode() == NM_DedicatedServer || !Body || !SurvivorWalkAnimation ||
		!SharesSkeleton(SurvivorWalkAnimation->GetSkeleton(), Body->GetSkeletalMeshAsset()))
	{
		return;
	}
	// A body an animation blueprint drives, or one playing a clip of its own, is not restarted.
	const bool bDrivenOtherwise = Body->GetAnimationMode() == EAnimationMode::AnimationBlueprint
		? Body->GetAnimClass() != nullptr
		: Body->GetSingleNodeAnimation() && !IsSurvivorAnimation(Body->GetSingleNodeAnimation());
	if (bDrivenOtherwise)
	{
		return;
	}
	Body->PlayAnimation(SurvivorWalkAnimation, true);
	ApplySurvivorAnimationState();
}

// Sets up the copy for the locally controlled pawn and may be called repeatedly. When the copy
// can't be used, the arms are hidden and the body stays visible.
void AOstrelPlayer::RefreshFirstPersonPresentation()
{
	USkeletalMeshComponent* Body = GetMesh();
	if (!IsLocallyControlled() || !FirstPersonArms || !Body)
	{
		return;
	}
	const bool bSurvivorBody = UsesSurvivorFirstPersonBody();
	if (bSurvivorBody)
	{
		// The copy is posed by HoldPose from the body's clip, so it keeps no animation blueprint
		// of its own.
		FirstPersonArms->SetAnimInstanceClass(nullptr);
		FirstPersonArms->SetSkeletalMesh(GetSurvivorFirstPersonMesh());
		// Sharing the body's parent and relative transform makes the copy overlap the body
		// exactly.
		FirstPersonArms->AttachToComponent(GetRootComponent(), FAttachmentTransformRules::KeepRelativeTransform);
		FirstPersonArms->SetRelativeTransform(Body->GetRelativeTransform());
		// The copy must tick after the body, or it would show the body's previous pose.
		FirstPersonArms->AddTickPrerequisiteComponent(Body);
		// The handle keeps repeated calls from registering the callback twice.
		if (!BodyBoneUpdateHandle.IsValid())
		{
			BodyBoneUpdateHandle = Body->RegisterOnBoneTransformsFinalizedDelegate(
				FOnBoneTransformsFinalizedMultiCast::FDelegate::CreateUObject(this, &AOstrelPlayer::SyncFirstPersonAfterBones));
		}
		// Matching the camera's field of view at scale 1 draws the copy in the same perspective as
		// the world around it.
		CameraComponent->SetFirstPersonFieldOfView(CameraComponent->FieldOfView);
		CameraComponent->SetFirstPersonScale(1.0f);
	}
	FirstPersonArms->SetHiddenInGame(!bSurvivorBody, true);
	FirstPersonArms->SetVisibility(bSurvivorBody);
	FirstPersonArms->SetFirstPersonPrimitiveType(EFirstPersonPrimitiveType::FirstPerson);
	Body->SetVisibility(true);
	Body->SetHiddenInGame(false);
	Body->SetFirstPersonPrimitiveType(EFirstPersonPrimitiveType::WorldSpaceRepresentation);
	// Has to follow the visibility calls, because UpdateFirstPersonArms returns early while the
	// copy is hidden.
	UpdateFirstPersonArms();
	bUsedSurvivorFirstPersonBody = bSurvivorBody;
	bFirstPersonPresentationInitialized = true;
}

// The separate arm is used only while the lamp is lit and its mesh shares the body's skeleton,
// since it is posed with the body's clips.
bool AOstrelPlayer::IsFlashlightArmInUse() const
{
	const USkeletalMeshComponent* Body = GetMesh();
	return FlashlightViewArm && FlashlightViewArmMesh && bFlashlightOn && Body &&
		SharesSkeleton(FlashlightViewArmMesh->GetSkeleton(), Body->GetSkeletalMeshAsset());
}

// Reads the clip and position from the body and holds the copy, and the flashlight arm if in use,
// at the matching frame. Nothing here advances time.
void AOstrelPlayer::UpdateFirstPersonArms()
{
	if (!UsesSurvivorFirstPersonBody() || FirstPersonArms->IsHiddenInGame())
	{
		return;
	}
	const USkeletalMeshComponent* Body = GetMesh();
	UAnimationAsset* BodyAnimation = Body->GetSingleNodeAnimation();
	const float BodyPosition = Body->GetPosition();

	// The copy swims with its own first-person stroke where there is one.
	UAnimationAsset* CopyAnimation = BodyAnimation;
	if ((BodyAnimation == SurvivorSwimAnimation || BodyAnimation == FlashlightSwimAnimation) && SurvivorFirstPersonSwimAnimation &&
		SharesSkeleton(SurvivorFirstPersonSwimAnimation->GetSkeleton(), FirstPersonArms->GetSkeletalMeshAsset()))
	{
		CopyAnimation = SurvivorFirstPersonSwimAnimation;
	}
	HoldPose(*FirstPersonArms, CopyAnimation, BodyPosition);
	FirstPersonArms->UnHideBoneByName(HeadBone);
	FirstPersonArms->UnHideBoneByName(NeckBone);

	// The lit lamp is held by the separate arm, so the copy's own right arm goes.
	const bool bArm = IsFlashlightArmInUse();
	if (bArm)
	{
		FirstPersonArms->HideBoneByName(RightArmBone, PBO_None);
	}
	else
	{
		// Undoes the hiding from an earlier call once the lamp goes out.
		FirstPersonArms->UnHideBoneByName(RightArmBone);
	}
	if (!FlashlightViewArm)
	{
		return;
	}
	FlashlightViewArm->SetHiddenInGame(!bArm, true);
	FlashlightViewArm->SetVisibility(bArm);
	if (!bArm)
	{
		return;
	}
	// Compared first so that the mesh is not assigned again on every update.
	if (FlashlightViewArm->GetSkeletalMeshAsset() != FlashlightViewArmMesh)
	{
		FlashlightViewArm->SetSkeletalMesh(FlashlightViewArmMesh);
	}
	UAnimationAsset* ArmAnimation = BodyAnimation;
	// In a lit swim the arm holds the calmer treading clip instead of the stroke. The two clips
	// may differ in length, so the position is carried over as a fraction of the cycle.
	if (BodyAnimation == FlashlightSwimAnimation && FlashlightTreadAnimation &&
		SharesSkeleton(FlashlightTreadAnimation->GetSkeleton(), FlashlightViewArmMesh))
	{
		ArmAnimation = FlashlightTreadAnimation;
	}
	HoldPose(*FlashlightViewArm, ArmAnimation, CarryPosition(BodyPosition, BodyAnimation, ArmAnimation));
	FlashlightViewArm->RefreshBoneTransforms();
}

// Runs each time the body's bones are final, so the copy takes the pose of this frame and not the
// last. The order matters: place the copy, pose it, refresh its bones, and only then update the
// held flashlight.
void AOstrelPlayer::SyncFirstPersonAfterBones()
{
	if (!IsLocallyControlled() || !UsesSurvivorFirstPersonBody() || FirstPersonArms->IsHiddenInGame())
	{
		return;
	}
	FirstPersonArms->SetWorldTransform(GetMesh()->GetComponentTransform());
	UpdateFirstPersonArms();
	FirstPersonArms->RefreshBoneTransforms();
	UpdateHeldFlashlight();
}
