// The official survivor's presentation: its authored camera, capsule and body placement, the walk and idle clips and
// their rates, the first-person body only its owner sees following the external body in the same frame, and a
// first-person mesh of another skeleton failing closed.

#include "Engine/Assets/AnimSequence.h"
#include "Engine/Components/CameraComponent.h"
#include "Engine/Components/CapsuleComponent.h"
#include "Engine/Components/SkeletalMeshComponent.h"
#include "Engine/GameFramework/PlayerController.h"
#include "Engine/Movement/CharacterMovementComponent.h"
#include "Engine/World/World.h"
#include "Ostrel_Grove/Checks/OstrelCheckFrame.h"
#include "Ostrel_Grove/Player/OstrelCharacterMovement.h"
#include "Ostrel_Grove/Player/OstrelPlayer.h"

#include <cmath>

namespace
{
// LoadClass needs the class the Blueprint generates, hence the _C ending; the path without it
// names the Blueprint asset.
constexpr const TCHAR* OfficialPawnPath = TEXT("/Game/Blueprints/BP_OstrelPlayer.BP_OstrelPlayer_C");
constexpr const TCHAR* ForeignMeshPath = TEXT("/Game/Characters/Mannequins/Meshes/SKM_Manny_Simple.SKM_Manny_Simple");
// One tolerance serves locations in centimetres, scales and quaternion components alike.
constexpr double PoseTolerance = 0.01;

// Compares two angles as directions, so values a full turn apart count as equal. A NaN fails both
// comparisons and gives false.
bool IsAngle(double Degrees, double Expected)
{
	// std::fmod keeps the sign of its first argument, so adding 360 and reducing again brings the
	// difference into 0 to 360. For 270 against -90 the difference is 360, which becomes 0 and
	// matches. A difference slightly below zero lands just under 360, which is why the second
	// comparison is needed.
	const double Wrapped = std::fmod(std::fmod(Degrees - Expected, 360.0) + 360.0, 360.0);
	return Wrapped < OstrelChecks::Tolerance || 360.0 - Wrapped < OstrelChecks::Tolerance;
}

// Each angle is checked on its own, so the same turn written with other Euler angles does not
// count as a match.
bool IsRotation(const FRotator& Rotation, double Pitch, double Yaw, double Roll)
{
	return IsAngle(Rotation.Pitch, Pitch) && IsAngle(Rotation.Yaw, Yaw) && IsAngle(Rotation.Roll, Roll);
}

// The same place, size and turn; a quaternion and its negation are one turn.
bool SameTransform(const FTransform& A, const FTransform& B)
{
	const FQuat QA = A.GetRotation();
	const FQuat QB = B.GetRotation();
	// FQuat::Equals compares component by component, so a pose whose quaternion came out negated
	// would fail without the second comparison.
	const bool bSameTurn = QA.Equals(QB, PoseTolerance) || QA.Equals(FQuat(-QB.X, -QB.Y, -QB.Z, -QB.W), PoseTolerance);
	return A.GetLocation().Equals(B.GetLocation(), PoseTolerance) && A.GetScale3D().Equals(B.GetScale3D(), PoseTolerance) && bSameTurn;
}
} // namespace

// The steps build on each other: the class defaults are read first, then one survivor is spawned
// for the clip checks and later possessed for the first-person checks, while a second one stays
// unpossessed as the counterexample.
IMPLEMENT_SIMPLE_AUTOMATION_TEST(FOstrelSurvivorPresentationTest, "Ostrel.Foundation.SurvivorPresentation", OstrelChecks::EditorCheckFlags)

bool FOstrelSurvivorPresentationTest::RunTest(const FString& Parameters)
{
	UClass* OfficialClass = LoadClass<AOstrelPlayer>(nullptr, OfficialPawnPath);
	if (!TestNotNull(TEXT("Official player blueprint"), OfficialClass))
	{
		return false;
	}

	// The authored defaults.
	const AOstrelPlayer* Defaults = OfficialClass->GetDefaultObject<AOstrelPlayer>();
	// These checks read the class default object, so they see what the Blueprint authored before
	// any spawning or possession can change it.
	TestNotNull(TEXT("Official survivor uses predicted swimming movement"), Cast<UOstrelCharacterMovement>(Defaults->GetCharacterMovement()));
	const UCameraComponent* DefaultCamera = Defaults->CameraComponent;
	const UCapsuleComponent* DefaultCapsule = Defaults->GetCapsuleComponent();
	const USkeletalMeshComponent* DefaultBody = Defaults->GetMesh();
	if (!TestTrue(TEXT("Official survivor has its camera, capsule and body"), DefaultCamera && DefaultCapsule && DefaultBody))
	{
		return false;
	}
	TestEqual(TEXT("Canonical camera uses the forward position inside the narrower stance capsule"), DefaultCamera->GetRelativeLocation(),
		FVector(18.0, 0.0, 66.0), OstrelChecks::Tolerance);
	const FVector CapsuleScale = DefaultCapsule->GetRelativeScale3D();
	// The capsule radius is scaled by the smaller horizontal scale, its narrowest direction. With
	// the camera at X = 18, a clearance of 15 requires a scaled radius of at least 33.
	TestTrue(TEXT("Eye retains room for the near clipping plane inside capsule"),
		DefaultCapsule->GetUnscaledCapsuleRadius() * FMath::Min(CapsuleScale.X, CapsuleScale.Y) - DefaultCamera->GetRelativeLocation().X >= 15.0);
	TestTrue(TEXT("Camera has no authored sideways rotation"), IsRotation(DefaultCamera->GetRelativeRotation(), 0.0, 0.0, 0.0));
	TestTrue(TEXT("Survivor faces pawn forward"), IsRotation(DefaultBody->GetRelativeRotation(), 0.0, -90.0, 0.0));
	// The mesh offset is relative to the capsule, so the unscaled half height is the one to
	// compare with. A half height of 96 would require Z = -97, one unit below the capsule's floor.
	TestEqual(TEXT("Survivor mesh retains its measured offset below the capsule floor"), DefaultBody->GetRelativeLocation().Z,
		-static_cast<double>(DefaultCapsule->GetUnscaledCapsuleHalfHeight()) - 1.0, static_cast<double>(OstrelChecks::Tolerance));
	// The second test is skipped when the walk clip is missing; either gap ends the run, because
	// the clip checks below compare against both.
	if (!TestNotNull(TEXT("Compatible survivor locomotion assigned"), Defaults->SurvivorWalkAnimation.Get()) ||
		!TestNotNull(TEXT("Reviewed survivor idle assigned"), Defaults->SurvivorIdleAnimation.Get()))
	{
		return false;
	}

	OstrelChecks::FCheckWorld World(false);
	AOstrelPlayer* External = World ? Cast<AOstrelPlayer>(World->SpawnActor(OfficialClass)) : nullptr;
	if (!TestNotNull(TEXT("Official survivor spawned"), External))
	{
		return false;
	}
	USkeletalMeshComponent* Body = External->GetMesh();
	UCharacterMovementComponent* Movement = External->GetCharacterMovement();

	// The external body's clips.
	External->RefreshSurvivorAnimation();
	// Any animation mode other than single node feeds a null into the test, so one check covers
	// both the mode and the live instance.
	if (TestNotNull(TEXT("Fallback creates live animation instance"),
			Body->GetAnimationMode() == EAnimationMode::AnimationSingleNode ? Body->GetSingleNodeAnimation() : nullptr))
	{
		TestTrue(TEXT("Instance uses authored survivor clip"), Body->GetSingleNodeAnimation() == External->SurvivorWalkAnimation.Get());
		Movement->SetMovementMode(MOVE_Walking);
		// Velocity is written directly and the state applied by hand, because the world is not
		// ticked here. A speed of 300 must play the walk clip at twice its natural rate.
		Movement->Velocity = FVector(300.0, 0.0, 0.0);
		External->ApplySurvivorAnimationState();
		TestTrue(TEXT("Moving survivor animates"), Body->IsPlaying());
		TestEqual(TEXT("Playback follows movement speed"), Body->GetPlayRate(), 2.0f, OstrelChecks::Tolerance);

		// The walk clip is left partway through before stopping, so the checks that follow show
		// that the idle clip replaces it rather than the walk merely pausing.
		Body->SetPosition(0.5f);
		Movement->Velocity = FVector::ZeroVector;
		External->ApplySurvivorAnimationState();
		TestTrue(TEXT("Stationary player uses standing idle"), Body->GetSingleNodeAnimation() == External->SurvivorIdleAnimation.Get());
		TestTrue(TEXT("Standing idle animates"), Body->IsPlaying());
		TestEqual(TEXT("Idle uses natural playback rate"), Body->GetPlayRate(), 1.0f, OstrelChecks::Tolerance);

		// Covers the switch back, so an idle clip that stays stuck once chosen would be caught.
		Movement->Velocity = FVector(300.0, 0.0, 0.0);
		External->ApplySurvivorAnimationState();
		TestTrue(TEXT("Moving again restores walking"), Body->GetSingleNodeAnimation() == External->SurvivorWalkAnimation.Get());
	}

	// The owner's first-person body.
	AOstrelPlayer* Idle = World.Spawn<AOstrelPlayer>();
	APlayerController* Controller = World.Spawn<APlayerController>();
	// The controller is passed on only if the second survivor exists as well, so one null test
	// covers both.
	if (!TestNotNull(TEXT("Second survivor and a local controller spawned"), Idle && Controller ? Controller : nullptr))
	{
		return false;
	}
	// Possession comes before the refresh, since it is what sets this pawn apart from the
	// unpossessed one, whose arms must stay hidden.
	Controller->Possess(External);
	External->RefreshFirstPersonPresentation();
	USkeletalMeshComponent* Arms = External->FirstPersonArms;
	// The explicit null check matters: without it, an unset mesh and a getter returning null would
	// compare as equal.
	TestTrue(TEXT("Local body uses the compatible presentation mesh"),
		Arms->GetSkeletalMeshAsset() != nullptr && Arms->GetSkeletalMeshAsset() == External->GetSurvivorFirstPersonMesh());
	TestFalse(TEXT("Owner geometry never collapses the head bone"), Arms->IsBoneHiddenByName(FName(TEXT("Head"))));
	TestFalse(TEXT("Unheld owner retains the deployed visible right arm"), Arms->IsBoneHiddenByName(FName(TEXT("RightArm"))));
	TestFalse(TEXT("Local neck stays intact to prevent collapsed idle collar"), Arms->IsBoneHiddenByName(FName(TEXT("Neck"))));
	TestFalse(TEXT("External head remains intact"), Body->IsBoneHiddenByName(FName(TEXT("Head"))));
	TestTrue(TEXT("Local body owner visibility"), Arms->bOnlyOwnerSee && !Arms->IsHiddenInGame());
	TestTrue(TEXT("External body excluded from owner view"), Body->bOwnerNoSee);

	const FTransform Rest = Body->GetComponentTransform();
	// Only the external body is moved. The pose is ticked by zero seconds, so the clip does not
	// advance, and the arms are never placed by the test; they can match only if updating the body
	// carries them along.
	Body->SetWorldLocation(Rest.GetLocation() + FVector(7.0, -4.0, 15.0));
	Body->TickPose(0.0f, false);
	Body->RefreshBoneTransforms();
	TestTrue(TEXT("Owner body follows post-possession movement mesh offsets in the same frame"),
		SameTransform(Arms->GetComponentTransform(), Body->GetComponentTransform()));
	// The resting placement is put back so that the later checks do not start from a shifted body.
	Body->SetWorldTransform(Rest);
	Body->RefreshBoneTransforms();

	USkeletalMesh* Authored = External->SurvivorFirstPersonMesh;
	// A newly created mesh has no skeleton in common with the body, so the getter must return null
	// and the arms must be hidden, although a mesh is assigned. The authored mesh was kept aside
	// to be restored afterwards.
	External->SurvivorFirstPersonMesh = NewObject<USkeletalMesh>(GetTransientPackage());
	External->RefreshFirstPersonPresentation();
	TestNull(TEXT("Incompatible presentation cannot expose a complete world body around the camera"), External->GetSurvivorFirstPersonMesh());
	TestTrue(TEXT("Only invalid owner presentation fails closed instead of collapsing a world mesh"), Arms->IsHiddenInGame());
	External->SurvivorFirstPersonMesh = Authored;
	External->RefreshFirstPersonPresentation();

	// The arms are compared with the body rather than with a fixed time, so the clip's length and
	// play rate do not affect the result.
	Body->SetPosition(0.35f);
	Body->TickPose(0.02f, false);
	Body->RefreshBoneTransforms();
	TestEqual(TEXT("Evaluated body pose reaches local mesh in same frame"), Arms->GetPosition(), Body->GetPosition(), OstrelChecks::Tolerance);

	// A pawn nobody possesses, and a body of another skeleton.
	TestTrue(TEXT("Unpossessed pawn has no visible first-person copy"), Idle->FirstPersonArms->IsHiddenInGame());
	Idle->GetMesh()->SetSkeletalMesh(LoadObject<USkeletalMesh>(nullptr, ForeignMeshPath), true);
	// The unpossessed survivor is given a valid walk clip on purpose, so the missing animation
	// instance must come from the foreign skeleton and not from an unset clip.
	Idle->SurvivorWalkAnimation = External->SurvivorWalkAnimation;
	Idle->RefreshSurvivorAnimation();
	TestNull(TEXT("Different skeleton cannot use survivor fallback"), Idle->GetMesh()->GetSingleNodeAnimation());
	World.Destroy();
	return true;
}
