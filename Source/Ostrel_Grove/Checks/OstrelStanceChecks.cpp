// The survivor's three stances as physical facts: capsule sizes, the feet kept on the floor, the eye kept inside the
// capsule, low roofs holding every rise while its request waits, doorway widths, generated floors as no movement
// base, the compressed move flags of stance and swimming, the gates, proxies in either order of notifications, and
// water entry.

#include "Core/String.h"
#include "Engine/Components/BoxComponent.h"
#include "Engine/Components/CameraComponent.h"
#include "Engine/Components/CapsuleComponent.h"
#include "Engine/Components/SkeletalMeshComponent.h"
#include "Engine/GameFramework/PlayerController.h"
#include "Engine/World/World.h"
#include "Ostrel_Grove/Checks/OstrelCheckFrame.h"
#include "Ostrel_Grove/Generation/OstrelLevelGenerator.h"
#include "Ostrel_Grove/Generation/OstrelLevelTheme.h"
#include "Ostrel_Grove/Player/OstrelCharacterMovement.h"
#include "Ostrel_Grove/Player/OstrelPlayer.h"
#include "Ostrel_Grove/UI/OstrelGameUserSettings.h"

#include <cmath>

namespace
{
// One frame at 60 Hz, about 0.0167 s. No world tick runs between the checks, so time advances by
// the steps handed to the stance update, the camera bob and the saved moves.
constexpr float StepSeconds = 1.0f / 60.0f;
// In centimetres. The log text of ExpectCameraClearance and the two roof comparisons repeat this
// value as a literal 10, so a change here has to be carried to them as well.
constexpr double MinCameraMargin = 10.0;
constexpr double HeightTolerance = 0.1;
constexpr uint8 CrouchFlag = FSavedMove_Character::FLAG_WantsToCrouch;
// Prone is applied as a deeper native crouch that keeps bIsCrouched set, so a full prone request
// carries the crouch bit too. The compression loop below is the place where the prone bit also
// travels alone.
constexpr uint8 ProneFlags = UOstrelCharacterMovement::FLAG_WantsProne | CrouchFlag;

// A solid box of the generator's own geometry: blocks everything and starts no overlaps.
UBoxComponent* AddBlockingBox(AOstrelLevelGenerator& Generator, const FVector& HalfExtent, const FVector& Centre)
{
	// The box has the generator as its outer, which makes it that actor's own geometry, and it
	// gets no explicit name, so many can be added without a name clash. It is not attached to
	// anything, so the location set below is a plain world position.
	UBoxComponent* Box = NewObject<UBoxComponent>(&Generator);
	Box->SetBoxExtent(HalfExtent);
	Box->SetWorldLocation(Centre);
	Box->SetCollisionProfileName(FName(TEXT("BlockAll")));
	Box->SetGenerateOverlapEvents(false);
	Box->SetCanEverAffectNavigation(false);
	// Registration comes last, so the collision body is created with its final extent, place and
	// profile.
	Box->RegisterComponent();
	return Box;
}

// How far a point relative to the capsule centre lies inside the capsule's surface.
double CameraMargin(const FVector& Point, double Radius, double HalfHeight)
{
	// The axis of a capsule is a segment reaching HalfHeight - Radius from the centre. Standing,
	// that is 96 - 34 = 62, so a point at Z 80 on the axis lies 18 past the segment's end and has
	// a margin of 34 - 18 = 16. Below 62 the clamp gives 0 and only the sideways distance counts.
	// Prone, 34 - 34 = 0 leaves a sphere. A negative result means the point is outside.
	const double Along = FMath::Max(std::fabs(Point.Z) - (HalfHeight - Radius), 0.0);
	return Radius - std::sqrt(Point.X * Point.X + Point.Y * Point.Y + Along * Along);
}

// Measures and steps one survivor for the test. It holds plain references and owns nothing, so the
// test object, the survivor and its movement component must outlive it. Its methods read the live
// state on each call, so a value that has to be compared later must be copied out first, as
// StandingFeet and ProneEyeZ are.
class FStanceFixture
{
public:
	FStanceFixture(FAutomationTestBase& InTest, AOstrelPlayer& InPlayer, UOstrelCharacterMovement& InMovement)
		: Test(InTest), Player(InPlayer), Movement(InMovement)
	{
	}

	// Toggles and flags just record a wish; this call is the step that tries to turn the wish into
	// a capsule size. An assertion on height placed before it would still see the old stance.
	void Update() { Movement.UpdateCharacterStateBeforeMovement(StepSeconds); }
	double HalfHeight() const { return Player.GetCapsuleComponent()->GetUnscaledCapsuleHalfHeight(); }
	// The scaled half height is used because the actor location is in world units. At Z 98 with a
	// half height of 96 the feet are at 2, and a stance change has to move the centre so that this
	// value stays the same.
	double Feet() const { return Player.GetActorLocation().Z - Player.GetCapsuleComponent()->GetScaledCapsuleHalfHeight(); }
	// Read from the class default object, so it stays at the standing height whatever stance the
	// spawned survivor is in.
	double StandingHalfHeight() const { return GetDefault<AOstrelPlayer>()->GetCapsuleComponent()->GetUnscaledCapsuleHalfHeight(); }

	// The NaN test is needed beside the comparison: a maximum taken with a NaN may return its
	// other operand, so a NaN height could count as 0 past the segment's end and pass with a good
	// margin.
	bool TestCameraMargin(const TCHAR* Caption, const FVector& Point) const
	{
		const double Margin = CameraMargin(Point, Player.GetCapsuleComponent()->GetUnscaledCapsuleRadius(), HalfHeight());
		return Test.TestTrue(Caption, !Point.ContainsNaN() && Margin >= MinCameraMargin);
	}
	// Tests where the camera component really is, which may lag behind during a transition.
	// ExpectCameraClearance tests the offset the current stance aims for, so both are needed.
	bool TestCameraMargin(const TCHAR* Caption) const { return TestCameraMargin(Caption, Player.CameraComponent->GetRelativeLocation()); }

	void ExpectCameraClearance(const TCHAR* Caption) const
	{
		const FVector Eye = Player.GetStanceCameraOffset();
		// Logged before the assertions, so the numbers are available for passing runs as well as
		// failing ones.
		Test.AddInfo(FString::Printf(TEXT("Stance camera: capsule half-height %.1f cm, eye %s, 3D collision margin %.2f cm (minimum 10 cm)."),
			HalfHeight(), *FString::Printf(TEXT("X=%3.3f Y=%3.3f Z=%3.3f"), Eye.X, Eye.Y, Eye.Z),
			CameraMargin(Eye, Player.GetCapsuleComponent()->GetUnscaledCapsuleRadius(), HalfHeight())));
		TestCameraMargin(Caption, Eye);
		// Carries the local eye offset into world space and compares it with the view location, so
		// that the pawn's view point and the stance camera cannot drift apart by more than 0.01.
		Test.TestEqual(TEXT("Authority interaction eye matches the actual stance camera location"), Player.GetPawnViewLocation(),
			Player.GetActorTransform().TransformPosition(Eye), 0.01);
	}

	// Sets the size directly, without going through crouch or stand. The stance flags, the crouch
	// target height and the actor location stay as they were, so growing from 34 to 96 pushes the
	// feet 62 cm lower. The caller has to restore the rest.
	void ResetCapsule()
	{
		Player.GetCapsuleComponent()->SetCapsuleSize(UOstrelCharacterMovement::CapsuleRadius, static_cast<float>(StandingHalfHeight()));
	}

	FAutomationTestBase& Test;
	AOstrelPlayer& Player;
	UOstrelCharacterMovement& Movement;
};
} // namespace

// One survivor passes through every section up to the separate BeginPlay proxies, and each section
// starts from the stance, wishes, role and position the previous one left. Moving or removing a
// step can therefore break checks far below it. Roofs and jambs are destroyed once used for the
// same reason.
IMPLEMENT_SIMPLE_AUTOMATION_TEST(FOstrelStanceTest, "Ostrel.Foundation.Stance", OstrelChecks::EditorCheckFlags)

bool FOstrelStanceTest::RunTest(const FString& Parameters)
{
	OstrelChecks::FCheckWorld World(true);
	if (!TestNotNull(TEXT("Stance collision world"), World.Get()))
	{
		return false;
	}
	UOstrelGameUserSettings* Settings = UOstrelGameUserSettings::GetOstrelGameUserSettings();
	if (!TestNotNull(TEXT("Camera interpolation fixture settings exist"), Settings))
	{
		return false;
	}
	// The settings object is shared beyond this test, so the bob strength is fixed at 1 to keep
	// the camera checks independent of the stored preference, and the old value is kept to be put
	// back.
	const float SavedStrength = Settings->CameraBobStrength;
	Settings->CameraBobStrength = 1.0f;
	struct FRestoreStrength
	{
		UOstrelGameUserSettings* Settings;
		float Strength;
		// A destructor does the restoring because the test has many early returns, and each of
		// them must leave the shared settings as they were found.
		~FRestoreStrength() { Settings->CameraBobStrength = Strength; }
	} RestoreStrength{Settings, SavedStrength};

	AOstrelLevelGenerator* Generator = World.Spawn<AOstrelLevelGenerator>();
	if (!TestNotNull(TEXT("Stance fixture generator exists"), Generator))
	{
		return false;
	}
	// A pending destination makes the survivor refuse low stance wishes, as the gate section
	// shows. With this flag set, the crouch and prone checks that follow could not work.
	TestFalse(TEXT("An unstarted authority fixture has no pending client destination"), Generator->bClientArrivalGeometryPending);
	// Centre -20 plus half extent 20 puts the top of the floor at 0, the level from which all roof
	// and foot heights below are worked out.
	AddBlockingBox(*Generator, FVector(3000.0, 3000.0, 20.0), FVector(0.0, 0.0, -20.0));
	// A centre at 98 with a half height of 96 leaves the feet 2 cm above the floor, so the capsule
	// does not start in contact with it.
	AOstrelPlayer* Player = World->SpawnActor<AOstrelPlayer>(AOstrelPlayer::StaticClass(), FVector(0.0, 0.0, 98.0), FRotator::ZeroRotator);
	if (!TestNotNull(TEXT("Native survivor exists"), Player))
	{
		return false;
	}
	Player->LevelGenerator = Generator;
	// The survivor alone begins play: the generator stays an unstarted holder of the geometry.
	Player->DispatchBeginPlay();
	UOstrelCharacterMovement* Movement = Player->GetOstrelMovement();
	if (!TestNotNull(TEXT("Survivor uses the predicted movement component"), Movement))
	{
		return false;
	}
	// Set by hand as no movement tick is there to settle the mode, and a survivor with movement
	// disabled would not take the stance flags.
	Movement->SetMovementMode(MOVE_Walking);
	FStanceFixture Stance(*this, *Player, *Movement);
	UCapsuleComponent* Capsule = Player->GetCapsuleComponent();

	// Standing.
	TestEqual(TEXT("Standing survivor keeps a stable 34 cm collision radius"), Capsule->GetUnscaledCapsuleRadius(), 34.0f, OstrelChecks::Tolerance);
	TestEqual(TEXT("Standing survivor retains its authored 96 cm half height"), Stance.StandingHalfHeight(), 96.0, 0.0001);
	TestTrue(TEXT("Native movement enables engine crouch prediction"), Movement->CanEverCrouch());
	// Blueprint defaults can override the native ones, so the asset's own default object is
	// compared with the native values. A missing asset is recorded as a failure, but the test
	// carries on with the native survivor.
	if (UClass* Blueprint = LoadClass<AOstrelPlayer>(nullptr, TEXT("/Game/Blueprints/BP_OstrelPlayer.BP_OstrelPlayer_C"));
		TestNotNull(TEXT("Actual survivor Blueprint exists"), Blueprint))
	{
		const AOstrelPlayer* Authored = Blueprint->GetDefaultObject<AOstrelPlayer>();
		TestEqual(TEXT("Actual survivor Blueprint uses the same collision radius"), Authored->GetCapsuleComponent()->GetUnscaledCapsuleRadius(),
			34.0f, OstrelChecks::Tolerance);
		TestEqual(TEXT("Actual survivor Blueprint keeps standing height"), static_cast<double>(Authored->GetCapsuleComponent()->GetUnscaledCapsuleHalfHeight()),
			Stance.StandingHalfHeight(), 0.0001);
		TestTrue(TEXT("Actual survivor Blueprint permits native crouch"), Authored->GetCharacterMovement()->CanEverCrouch());
	}
	// The reference for every later floor contact check, here 98 - 96 = 2.
	const double StandingFeet = Stance.Feet();
	Stance.ExpectCameraClearance(TEXT("Standing camera origin remains inside collision near a wall"));
	Stance.TestCameraMargin(TEXT("Actual standing camera retains its 3D near-plane clearance"));

	// Crouched, then under the crouch roof.
	Player->ToggleCrouch();
	// The half height falls from 96 to 65, so the centre has to drop by 31, from 98 to 67, for the
	// feet to stay at 2.
	Stance.Update();
	TestEqual(TEXT("Crouch applies a real 130 cm high capsule"), Stance.HalfHeight(), 65.0, HeightTolerance);
	TestTrue(TEXT("Crouch enters native crouch state"), Player->bIsCrouched && !Player->bIsProne);
	TestEqual(TEXT("Crouching preserves the floor contact height"), Stance.Feet(), StandingFeet, HeightTolerance);
	Stance.ExpectCameraClearance(TEXT("Crouched camera stays inside its capsule"));
	// The offset is relative to the capsule centre, so it is compared with the half height of 65
	// and not with the full height of 130.
	TestTrue(TEXT("Crouched eye is below the capsule ceiling"), Player->GetStanceCameraOffset().Z < 65.0);
	// Centre 145 minus half extent 10 gives an underside at 135. The crouched top is at 2 + 130 =
	// 132 and fits by 3 cm, while the standing top at 2 + 192 = 194 would be inside the roof.
	UBoxComponent* CrouchRoof = AddBlockingBox(*Generator, FVector(200.0, 200.0, 10.0), FVector(0.0, 0.0, 145.0));
	const double CrouchRoofUnderside = 135.0;
	// The camera may ease into its new place over several frames while the capsule shrinks at
	// once. Each of the six frames is checked, because a late camera could be above the lowered
	// capsule even if it ends up in the right place.
	for (int32 Frame = 0; Frame < 6; ++Frame)
	{
		Player->UpdateCameraBob(StepSeconds);
		Stance.TestCameraMargin(TEXT("Every actual idle crouch transition frame keeps at least 10 cm 3D camera clearance"));
		// The camera itself being under the roof is not enough: 10 cm are added above it for the
		// volume in front of the near plane.
		TestTrue(TEXT("Actual crouch camera and near-plane volume stay below the physical roof"),
			CrouchRoofUnderside >= Player->CameraComponent->GetComponentLocation().Z + 10.0);
	}
	// A jump from a low stance is first a request to stand. Here the roof at 135 refuses it, and
	// the capsule must stay crouched.
	Player->Jump();
	Stance.Update();
	TestEqual(TEXT("The transition roof prevents standing after a jump request"), Stance.HalfHeight(), 65.0, HeightTolerance);
	Stance.TestCameraMargin(TEXT("A blocked rise cannot restore a high actual camera"));

	// Prone.
	Player->ToggleProne();
	// The pending stand is replaced by prone. The half height goes to 34, so the centre comes to
	// 36 with the feet still at 2.
	Stance.Update();
	TestEqual(TEXT("Prone provides a real 68 cm crawl clearance"), Stance.HalfHeight(), 34.0, HeightTolerance);
	// Both flags are set together when prone. Code that reads bIsCrouched alone cannot tell
	// crouched from prone.
	TestTrue(TEXT("Prone retains native crouch collision and applied stance"), Player->bIsCrouched && Player->bIsProne);
	TestEqual(TEXT("Going prone preserves the floor contact height"), Stance.Feet(), StandingFeet, HeightTolerance);
	TestEqual(TEXT("Every stance retains the same collision radius"), Capsule->GetUnscaledCapsuleRadius(), 34.0f, OstrelChecks::Tolerance);
	Stance.ExpectCameraClearance(TEXT("Prone camera does not protrude through a capsule-side wall"));
	Player->BeginSprint();
	TestFalse(TEXT("Sprint cannot override prone movement"), Player->bIsSprinting);
	TestTrue(TEXT("CMC actually uses the prone speed cap"), Movement->GetMaxSpeed() <= Player->ProneSpeed + 0.1f);
	// Taken before the bob runs, so the comparison after the moving frame has a fixed reference.
	const double ProneEyeZ = Player->GetStanceCameraOffset().Z;
	// A speed is set directly so that the camera update runs for a crawling survivor, not an idle
	// one. It is put back to zero below, before the roof checks.
	Movement->Velocity = FVector(50.0, 0.0, 0.0);
	Player->UpdateCameraBob(StepSeconds);
	TestEqual(TEXT("Camera bob does not restore a standing eye while crawling"), Player->CameraComponent->GetRelativeLocation().Z, ProneEyeZ, HeightTolerance);
	Stance.TestCameraMargin(TEXT("Actual prone camera retains at least 10 cm 3D near-plane clearance"));
	TestTrue(TEXT("Actual prone camera and near-plane volume stay below the physical transition roof"),
		CrouchRoofUnderside >= Player->CameraComponent->GetComponentLocation().Z + 10.0);
	// Removed only now, because the prone camera check just above still measures against its
	// underside.
	CrouchRoof->DestroyComponent();
	Movement->Velocity = FVector::ZeroVector;

	// Roofs and pending requests.
	AddInfo(TEXT("Verify actual roof collision and pending requests, rather than only stance flags."));
	// The underside is at 90. The prone top at 2 + 68 = 70 fits, but the crouched top at 132 does
	// not, so even the first step up is blocked.
	UBoxComponent* ProneRoof = AddBlockingBox(*Generator, FVector(200.0, 200.0, 10.0), FVector(0.0, 0.0, 100.0));
	Player->ToggleCrouch();
	Stance.Update();
	TestEqual(TEXT("A low roof blocks prone-to-crouch capsule expansion"), Stance.HalfHeight(), 34.0, HeightTolerance);
	// The applied stance and the wish are separate. While the rise is blocked, speed follows the
	// applied prone state, not the crouch that was asked for.
	TestTrue(TEXT("Blocked rise keeps applied prone stance and speed"), Player->bIsProne && Movement->GetMaxSpeed() <= Player->ProneSpeed + 0.1f);
	TestTrue(TEXT("Blocked crouch request remains pending"), Movement->bWantsToCrouch && !Movement->bWantsToProne);
	// The toggle acts on the wish, not on the applied stance: a crouch is already pending, so the
	// second press withdraws it. The survivor then wishes to stand, which the same roof also
	// prevents.
	Player->ToggleCrouch();
	Stance.Update();
	TestFalse(TEXT("Repeated crouch input can cancel the pending crouch request while actual collision remains prone"), Movement->bWantsToCrouch);
	TestEqual(TEXT("Cancelling a blocked crouch still cannot grow collision through the low roof"), Stance.HalfHeight(), 34.0, HeightTolerance);
	Player->ToggleCrouch();
	Stance.Update();
	TestTrue(TEXT("Crouch can be requested again while the low opening still blocks it"), Movement->bWantsToCrouch && !Movement->bWantsToProne);
	ProneRoof->DestroyComponent();
	// No new input is given after the roof goes. The stored wish is tried again by the update, and
	// the result is 65, not 96, because the wish was to crouch.
	Stance.Update();
	TestEqual(TEXT("Crouch request succeeds after clearance becomes available"), Stance.HalfHeight(), 65.0, HeightTolerance);
	TestFalse(TEXT("Successful rise leaves actual prone state"), Player->bIsProne);

	// The underside is at 150: the crouched top at 132 fits and the standing top at 194 does not.
	// This separates a blocked stand from the blocked crouch tested before.
	UBoxComponent* HigherRoof = AddBlockingBox(*Generator, FVector(200.0, 200.0, 10.0), FVector(0.0, 0.0, 160.0));
	Player->ToggleCrouch();
	Stance.Update();
	TestEqual(TEXT("A higher roof still blocks a full standing capsule"), Stance.HalfHeight(), 65.0, HeightTolerance);
	TestTrue(TEXT("A blocked stand does not remove native low collision"), Player->bIsCrouched);
	Player->Jump();
	Stance.Update();
	// The press is used up by the request to stand. If it stayed set, the jump could fire later
	// from the low capsule.
	TestFalse(TEXT("Jump first requests clearance without launching a short capsule"), Player->bPressedJump);
	TestEqual(TEXT("Jump cannot stand through a low ceiling"), Stance.HalfHeight(), 65.0, HeightTolerance);
	Player->ToggleProne();
	Stance.Update();
	TestEqual(TEXT("Prone input can replace a blocked standing request"), Stance.HalfHeight(), 34.0, HeightTolerance);
	// The blocked stand had cleared the crouch wish, so prone has to set both wishes again and not
	// just its own.
	TestTrue(TEXT("Replacing a blocked stand restores native crouch intent"), Movement->bWantsToCrouch && Movement->bWantsToProne);
	// Clears the wishes at once, which is why they are checked before the next update. The capsule
	// is left alone and still has to pass the roof test before it may grow.
	Player->CancelMovementActions();
	TestFalse(TEXT("Clearing gameplay input releases prone intent"), Movement->bWantsToProne);
	TestFalse(TEXT("Clearing gameplay input releases crouch intent"), Movement->bWantsToCrouch);
	Stance.Update();
	TestEqual(TEXT("Clearing intent retains safe collision under a ceiling"), Stance.HalfHeight(), 34.0, HeightTolerance);
	// The survivor is still prone but wishes to stand. A toggle that looked at the applied state
	// would ask for a rise here; looking at the wish, it asks for prone again.
	Player->ToggleProne();
	Stance.Update();
	TestTrue(TEXT("Prone input cancels a pending stand even while actual prone was already true"), Movement->bWantsToCrouch && Movement->bWantsToProne);
	TestEqual(TEXT("Cancelling a pending rise retains actual prone collision"), Stance.HalfHeight(), 34.0, HeightTolerance);
	// The same key now finds the prone wish set and clears both wishes, so just the roof at 150
	// holds the survivor down.
	Player->ToggleProne();
	Stance.Update();
	TestTrue(TEXT("A second prone press releases the restored desired stance"), !Movement->bWantsToCrouch && !Movement->bWantsToProne);
	HigherRoof->DestroyComponent();
	Stance.Update();
	TestEqual(TEXT("Released input safely stands once the roof is removed"), Stance.HalfHeight(), Stance.StandingHalfHeight(), HeightTolerance);
	TestTrue(TEXT("Standing clears both applied low states"), !Player->bIsCrouched && !Player->bIsProne);
	// Compared with the height from before the first crouch, so small foot errors that add up over
	// the many transitions would show here.
	TestEqual(TEXT("All low/standing transitions preserve feet"), Stance.Feet(), StandingFeet, HeightTolerance);

	// Doorways and the generated floor.
	AddInfo(TEXT("Verify doorway collision and the public checkpoint clearance path with the new radius."));
	// The inner faces are at 240 - 200 = 40 on either side, an 80 cm gap for a capsule 68 cm wide.
	// That leaves 6 cm on each side.
	UBoxComponent* LeftJamb = AddBlockingBox(*Generator, FVector(20.0, 200.0, 110.0), FVector(600.0, -240.0, 110.0));
	UBoxComponent* RightJamb = AddBlockingBox(*Generator, FVector(20.0, 200.0, 110.0), FVector(600.0, 240.0, 110.0));
	Player->TeleportTo(FVector(450.0, 0.0, 98.0), FRotator::ZeroRotator);
	// The second argument asks for a sweep, so the jambs can stop the move. Without it the
	// survivor would appear at X 750 whatever the width of the gap.
	Player->SetActorLocation(Player->GetActorLocation() + FVector(300.0, 0.0, 0.0), true);
	TestTrue(TEXT("An 80 cm clear doorway admits the standing survivor"), Player->GetActorLocation().X > 700.0);
	// The inner faces are now at 30 on either side. The gap of 60 cm is narrower than the
	// capsule's 68 cm.
	LeftJamb->SetWorldLocation(FVector(600.0, -230.0, 110.0));
	RightJamb->SetWorldLocation(FVector(600.0, 230.0, 110.0));
	Player->TeleportTo(FVector(450.0, 0.0, 98.0), FRotator::ZeroRotator);
	FHitResult DoorHit;
	// The capsule touches the jamb corners at X 580 and Y 30 when its centre is sqrt(34 * 34 - 30
	// * 30) = 16 cm before them, so it stops near X 564. The limit of 600 leaves room for the
	// sweep's small pull-back.
	Player->SetActorLocation(Player->GetActorLocation() + FVector(300.0, 0.0, 0.0), true, &DoorHit);
	TestTrue(TEXT("A 60 cm opening still blocks the actual capsule"), DoorHit.bBlockingHit && Player->GetActorLocation().X < 600.0);
	LeftJamb->DestroyComponent();
	RightJamb->DestroyComponent();
	TestTrue(TEXT("Arrival clearance accepts a supported open deck"), Generator->IsCheckpointValidForPawn(Player, FVector(1100.0, 0.0, 98.0)));
	// Fills X 1020 to 1180 and Z 0 to 200, so a standing capsule at the same point, reaching from
	// 2 to 194, must overlap it. The query before it shows that the spot is valid without the box.
	UBoxComponent* DeckObstacle = AddBlockingBox(*Generator, FVector(80.0, 80.0, 100.0), FVector(1100.0, 0.0, 100.0));
	TestFalse(TEXT("Arrival clearance rejects a destination occupied by geometry"), Generator->IsCheckpointValidForPawn(Player, FVector(1100.0, 0.0, 98.0)));
	DeckObstacle->DestroyComponent();

	Player->TeleportTo(FVector(0.0, 0.0, 98.0), FRotator::ZeroRotator);
	FFindFloorResult Floor;
	Movement->FindFloor(Player->GetActorLocation(), Floor, false);
	TestTrue(TEXT("Radius change retains a walkable generated floor"), Floor.bBlockingHit && Floor.IsWalkableFloor());
	// The floor result is stored and the base derived by hand, as a movement tick would otherwise
	// do. The base must come out null while the floor hit keeps its component: the survivor stands
	// on the box without being tied to it as a moving base.
	Movement->CurrentFloor = Floor;
	Movement->SetBaseFromFloor(Floor);
	TestNull(TEXT("Crouch floor contact does not reintroduce an unresolved procedural movement base"), Player->GetMovementBase());
	TestTrue(TEXT("Floor support still belongs to the actual collision component"),
		Movement->CurrentFloor.HitResult.GetComponent() == Floor.HitResult.GetComponent() && Floor.HitResult.GetComponent() != nullptr);

	// Move flags.
	AddInfo(TEXT("Verify move compression and correction replay use engine input flags, never a client-selected height or speed."));
	// A separate prediction object, so the moves allocated here do not enter the movement
	// component's own list, which the replay section uses.
	FNetworkPredictionData_Client_OstrelCharacter ClientData(*Movement);
	// Four independent bits give 16 combinations. Index 5, for example, sets diving and prone but
	// neither swim up nor crouch. Testing them all shows that no two wishes share a bit.
	for (int32 Index = 0; Index < 16; ++Index)
	{
		const uint8 Flags = static_cast<uint8>(((Index & 1) ? UOstrelCharacterMovement::FLAG_Diving : 0) |
			((Index & 2) ? UOstrelCharacterMovement::FLAG_SwimUp : 0) | ((Index & 4) ? UOstrelCharacterMovement::FLAG_WantsProne : 0) |
			((Index & 8) ? CrouchFlag : 0));
		Movement->UpdateFromCompressedFlags(Flags);
		const FSavedMovePtr Saved = ClientData.AllocateNewMove();
		Saved->Clear();
		Saved->SetMoveFor(Player, StepSeconds, FVector::ZeroVector, ClientData);
		TestEqual(FString::Printf(TEXT("Stance/swim flag combination %d survives compression"), Index), static_cast<int32>(Saved->GetCompressedFlags()),
			static_cast<int32>(Flags));
		// All live wishes are cleared before the move is prepared, so the values checked below can
		// come only from the saved move and not from what was left over.
		Movement->UpdateFromCompressedFlags(0);
		Saved->PrepMoveFor(Player);
		Movement->UpdateFromCompressedFlags(Saved->GetCompressedFlags());
		TestEqual(TEXT("Replay restores prone input"), Movement->bWantsToProne, (Index & 4) != 0);
		TestEqual(TEXT("Replay restores inherited crouch input"), Movement->bWantsToCrouch, (Index & 8) != 0);
		TestEqual(TEXT("Replay retains dive without colliding with prone's flag"), Player->bIsDiving, (Index & 1) != 0);
		TestEqual(TEXT("Replay retains ascent without colliding with prone's flag"), Player->bSwimUpHeld, (Index & 2) != 0);
		// Saved moves are reused from a pool. A flag that survived clearing would turn up in a
		// later, unrelated move.
		Saved->Clear();
		TestEqual(TEXT("Pooled saved moves clear all old stance/swim flags"), static_cast<int32>(Saved->GetCompressedFlags()), 0);
	}
	Movement->UpdateFromCompressedFlags(ProneFlags);
	const FSavedMovePtr ProneMove = ClientData.AllocateNewMove();
	ProneMove->SetMoveFor(Player, StepSeconds, FVector::ZeroVector, ClientData);
	Movement->UpdateFromCompressedFlags(CrouchFlag);
	const FSavedMovePtr CrouchMove = ClientData.AllocateNewMove();
	CrouchMove->SetMoveFor(Player, StepSeconds, FVector::ZeroVector, ClientData);
	// Both moves carry the crouch bit and differ in the prone bit alone. Together they last about
	// 0.033 s, well under the 0.1 s limit, so length is no reason to refuse. Merging them would
	// lose the moment at which the stance changed.
	TestFalse(TEXT("Prone-to-crouch intent changes cannot be merged out of the move stream"), ProneMove->CanCombineWith(CrouchMove, Player, 0.1f));
	Movement->UpdateFromCompressedFlags(0);

	// Correction replay: an owned, unacknowledged move is resimulated, and input newer than it survives the replay.
	AddInfo(TEXT("Run the actual engine correction replay over owned saved moves, including a toggle newer than the replayed input."));
	// Correction replay belongs to the owning client, so the survivor takes that role here and
	// gets authority back at the end of the section.
	Player->SetRole(ROLE_AutonomousProxy);
	// The component's own prediction data is needed this time, because the replay reads its saved
	// moves from there.
	FNetworkPredictionData_Client_Character* Prediction = Movement->GetPredictionData_Client_Character();
	// The two turns are opposites. With false, the old move asks for prone and the newest input
	// has released everything; with true, the old move is empty and the newest input holds prone,
	// crouch, dive and ascent.
	for (const bool bFresh : {false, true})
	{
		Movement->UpdateFromCompressedFlags(bFresh ? 0 : ProneFlags);
		const FSavedMovePtr Unacknowledged = Prediction->CreateSavedMove();
		Unacknowledged->SetMoveFor(Player, StepSeconds, FVector::ZeroVector, *Prediction);
		Prediction->SavedMoves.Add(Unacknowledged);
		// Marks a correction as waiting to be replayed; without it the replay has nothing to do.
		Prediction->bUpdatePosition = true;
		// Written after the move was saved, so these values stand for input newer than the move.
		// The replay has to use the old flags while it runs and give these back when it ends.
		Movement->bWantsToProne = bFresh;
		Movement->bWantsToCrouch = bFresh;
		Player->bIsDiving = bFresh;
		Player->bSwimUpHeld = bFresh;
		TestTrue(TEXT("Native correction replay actually resimulates the owned unacknowledged move"), Movement->ClientUpdatePositionAfterServerUpdate());
		TestEqual(TEXT("Older replayed flags cannot erase a fresh prone toggle or release"), Movement->bWantsToProne, bFresh);
		TestEqual(TEXT("Engine replay preserves the matching fresh inherited crouch request"), Movement->bWantsToCrouch, bFresh);
		TestEqual(TEXT("Correction replay preserves fresh held dive intent"), Player->bIsDiving, bFresh);
		TestEqual(TEXT("Correction replay preserves fresh held ascent intent"), Player->bSwimUpHeld, bFresh);
		// Shows that the old move was really simulated: the wishes are already released, yet the
		// capsule is still prone from the replay. The other turn replays empty flags, so it has no
		// such trace to look for.
		if (!bFresh)
		{
			TestEqual(TEXT("Old prone input really changed the replayed collision before its fresh release is applied"), Stance.HalfHeight(), 34.0,
				HeightTolerance);
		}
		// Moves go back to the pool before the list is emptied. A move left in the list would be
		// replayed again in the next turn.
		for (const FSavedMovePtr& Move : Prediction->SavedMoves)
		{
			Prediction->FreeMove(Move);
		}
		Prediction->SavedMoves.Empty();
		Stance.Update();
		TestEqual(TEXT("The next predicted move applies the fresh desired collision height"), Stance.HalfHeight(),
			bFresh ? 34.0 : Stance.StandingHalfHeight(), HeightTolerance);
	}
	// The last turn leaves the survivor prone, so it is stood up again before the gate checks,
	// which expect the standing height.
	Movement->UpdateFromCompressedFlags(0);
	Stance.Update();
	Player->SetRole(ROLE_Authority);

	// Gates: a pending arrival destination, disabled movement and the open overlays.
	AOstrelLevelGenerator* ReadinessGenerator = World.Spawn<AOstrelLevelGenerator>();
	if (!TestNotNull(TEXT("Readiness fixture generator exists"), ReadinessGenerator))
	{
		return false;
	}
	APlayerController* LocalController = World.Spawn<APlayerController>();
	if (!TestNotNull(TEXT("Readiness fixture local controller exists"), LocalController))
	{
		return false;
	}
	// The native survivor carries no input assets: each possession below reports its missing jump action.
	AddExpectedError(TEXT("JumpAction is NULL - cannot bind jump!"), EAutomationExpectedMessageFlags::Contains, 2);
	LocalController->Possess(Player);
	TestTrue(TEXT("Readiness fixture actually possesses the survivor as a local player"), Player->IsLocallyControlled());
	// The possession happens first, while the survivor still has the authority generator. This one
	// then plays the client's copy, so that reporting the local pawn to it starts the wait for
	// destination geometry.
	ReadinessGenerator->SetRole(ROLE_SimulatedProxy);
	Player->LevelGenerator = ReadinessGenerator;
	ReadinessGenerator->OnLocalPawnReady(Player);
	TestTrue(TEXT("The public possession path waits for destination collision"), ReadinessGenerator->bClientArrivalGeometryPending);
	// The flags are fed in the way a received move would bring them, past the key toggles. The
	// gate therefore has to sit where flags are applied and not just where keys are handled.
	Movement->UpdateFromCompressedFlags(ProneFlags);
	Stance.Update();
	TestEqual(TEXT("Forged low-stance flags cannot change collision while a destination is pending"), Stance.HalfHeight(),
		Stance.StandingHalfHeight(), HeightTolerance);
	TestTrue(TEXT("Pending destination rejects both compressed stance intents"), !Movement->bWantsToCrouch && !Movement->bWantsToProne);
	// The survivor is handed back before the waiting generator is destroyed. Otherwise its stance
	// gate would stay tied to that generator in the sections that follow.
	Player->LevelGenerator = Generator;
	LocalController->UnPossess();
	LocalController->Destroy();
	ReadinessGenerator->Destroy();

	// The next check proves that the height does not change, which means something only if the
	// survivor starts at full height with no wish left.
	Movement->UpdateFromCompressedFlags(0);
	Movement->SetMovementMode(MOVE_Walking);
	Stance.Update();
	TestEqual(TEXT("Disabled-input fixture starts at full standing height"), Stance.HalfHeight(), Stance.StandingHalfHeight(), HeightTolerance);
	TestTrue(TEXT("Disabled-input fixture starts with neither applied low stance"), !Player->bIsCrouched && !Player->bIsProne);
	Movement->DisableMovement();
	// Neither the mode nor the height may change: a stance flag must not bring a survivor out of
	// MOVE_None or resize its capsule.
	Movement->UpdateFromCompressedFlags(ProneFlags);
	Stance.Update();
	TestEqual(TEXT("Compressed stance cannot unfreeze a disabled survivor"), static_cast<int32>(Movement->MovementMode), static_cast<int32>(MOVE_None));
	TestEqual(TEXT("Disabled player retains authoritative collision height"), Stance.HalfHeight(), Stance.StandingHalfHeight(), HeightTolerance);
	Movement->SetMovementMode(MOVE_Walking);
	Player->bInventoryOpen = true;
	// Crouch followed by prone would leave both wishes set if either press got through. The wishes
	// are read without an update, so the refusal has to happen in the toggles themselves.
	Player->ToggleCrouch();
	Player->ToggleProne();
	TestTrue(TEXT("Inventory UI owns the stance input"), !Movement->bWantsToCrouch && !Movement->bWantsToProne);
	Player->bInventoryOpen = false;
	// The pause menu opens through its owner's controller, as the player opens it.
	APlayerController* MenuController = World.Spawn<APlayerController>();
	if (!TestNotNull(TEXT("Pause menu fixture controller exists"), MenuController))
	{
		return false;
	}
	// This is the second possession counted by the expected error above. Adding or removing one
	// means changing that count.
	MenuController->Possess(Player);
	Player->TogglePauseMenu();
	TestTrue(TEXT("Pause menu fixture opens the survivor's pause menu"), Player->IsPauseMenuOpen());
	Player->ToggleCrouch();
	Player->ToggleProne();
	TestTrue(TEXT("Pause UI owns the stance input"), !Movement->bWantsToCrouch && !Movement->bWantsToProne);
	// The menu is closed while the controller that opened it still possesses the survivor, before
	// that controller is released and destroyed.
	Player->ClosePauseMenu();
	MenuController->UnPossess();
	MenuController->Destroy();

	// Simulated proxies, the prone and crouched notifications in either order.
	AddInfo(TEXT("Verify real native simulated-proxy callbacks in both replication orders."));
	// Taken from the default object, because the mesh of the live survivor is shifted whenever its
	// capsule shrinks.
	const double DefaultMeshZ = GetDefault<AOstrelPlayer>()->GetMesh()->GetRelativeLocation().Z;
	USkeletalMeshComponent* Body = Player->GetMesh();
	for (const bool bProneFirst : {true, false})
	{
		Player->SetRole(ROLE_SimulatedProxy);
		// Each turn starts from a standing proxy: flag, capsule, crouch target height and mesh
		// offset are all reset, since the capsule reset alone leaves the others. The prone flag is
		// already false here, and the end of the turn clears it again.
		Player->bIsCrouched = false;
		Stance.ResetCapsule();
		Movement->SetCrouchedHalfHeight(UOstrelCharacterMovement::CrouchedHalfHeightDefault);
		Body->SetRelativeLocation(FVector(Body->GetRelativeLocation().X, Body->GetRelativeLocation().Y, DefaultMeshZ));
		// The property is written first and its notification called after, the order in which a
		// replicated value reaches a proxy.
		const auto ProneArrives = [Player] {
			Player->bIsProne = true;
			Player->OnRep_Prone();
		};
		const auto CrouchArrives = [Player] {
			Player->bIsCrouched = true;
			Player->OnRep_IsCrouched();
		};
		if (bProneFirst)
		{
			ProneArrives();
			CrouchArrives();
		}
		else
		{
			CrouchArrives();
			ProneArrives();
		}
		const double Standing = Stance.StandingHalfHeight();
		TestEqual(TEXT("Either replication order creates the actual prone proxy capsule"), Stance.HalfHeight(), 34.0, HeightTolerance);
		// The capsule centre sinks when the capsule shrinks, so the mesh must rise by the same
		// amount to keep the body on the floor: 96 - 34 = 62 above its default. Both orders must
		// give this total, not the sum of two shifts.
		TestEqual(TEXT("Proxy prone mesh is raised by the total native crouch offset"), Body->GetRelativeLocation().Z, Standing + DefaultMeshZ - 34.0,
			HeightTolerance);
		// Repeating the refresh and the notification must change nothing. An offset added each
		// time instead of set would lift the body further with every repeat.
		Movement->RefreshProneCrouchHeight();
		Player->OnRep_Prone();
		TestEqual(TEXT("Repeated applied-prone refresh cannot reset the native mesh crouch offset"), Body->GetRelativeLocation().Z,
			Standing + DefaultMeshZ - 34.0, 0.01);
		// The crouch flag stays true from prone to crouched, so no crouch notification comes with
		// this change. The prone notification alone has to grow the capsule from 34 to 65 and
		// lower the mesh offset from 62 to 31.
		Player->bIsProne = false;
		Player->OnRep_Prone();
		TestEqual(TEXT("Prone-to-crouch replicates even while inherited crouch flag stays true"), Stance.HalfHeight(), 65.0, HeightTolerance);
		TestEqual(TEXT("Replicated crouch restores the corresponding total mesh offset"), Body->GetRelativeLocation().Z,
			Standing + DefaultMeshZ - 65.0, HeightTolerance);
		Movement->RefreshProneCrouchHeight();
		Player->OnRep_Prone();
		TestEqual(TEXT("Repeated applied-crouch refresh retains the correct mesh height"), Body->GetRelativeLocation().Z,
			Standing + DefaultMeshZ - 65.0, 0.01);
		// Standing up arrives through the crouch notification, which has to undo the whole offset
		// and return the mesh to its default height.
		Player->bIsCrouched = false;
		Player->OnRep_IsCrouched();
		TestEqual(TEXT("Proxy standing replication restores full collision"), Stance.HalfHeight(), Standing, HeightTolerance);
		TestEqual(TEXT("Proxy standing restores the original mesh position"), Body->GetRelativeLocation().Z, DefaultMeshZ, HeightTolerance);
	}

	// Proxies that received their stance before they began play keep it through BeginPlay.
	TestNull(TEXT("The isolated BeginPlay fixtures have no network driver"), World->GetNetDriver());
	// The two turns cover a standing swimmer and a prone walker, so BeginPlay is tested against a
	// low capsule as well as a movement mode other than walking.
	for (const bool bProne : {false, true})
	{
		// Spawning is deferred so that the proxy role is in place before construction finishes.
		AOstrelPlayer* Proxy = World->SpawnActorDeferred<AOstrelPlayer>(AOstrelPlayer::StaticClass(), FTransform(FVector(1800.0, 1800.0, 300.0)));
		if (!TestNotNull(TEXT("Initial replicated stance fixture"), Proxy))
		{
			return false;
		}
		Proxy->SetRole(ROLE_SimulatedProxy);
		Proxy->FinishSpawning(FTransform(FVector(1800.0, 1800.0, 300.0)));
		UOstrelCharacterMovement* ProxyMovement = Proxy->GetOstrelMovement();
		if (!TestNotNull(TEXT("Initial proxy movement"), ProxyMovement))
		{
			return false;
		}
		const EMovementMode Mode = bProne ? MOVE_Walking : MOVE_Swimming;
		ProxyMovement->SetMovementMode(Mode);
		Proxy->bIsProne = bProne;
		Proxy->bIsSwimming = !bProne;
		// Both notifications run here, before BeginPlay, which is asserted below. BeginPlay then
		// has to accept the stance it finds and not reset it to the defaults.
		Proxy->OnRep_Prone();
		Proxy->bIsCrouched = bProne;
		Proxy->OnRep_IsCrouched();
		// Recorded after the notifications have shifted the mesh, so a BeginPlay that applied or
		// removed the crouch offset a second time would show as a difference.
		const FVector MeshLocation = Proxy->GetMesh()->GetRelativeLocation();
		TestFalse(TEXT("Initial property notifications have run before actor BeginPlay"), Proxy->HasActorBegunPlay());
		Proxy->DispatchBeginPlay();
		TestTrue(TEXT("Native simulated proxy really completed BeginPlay"), Proxy->HasActorBegunPlay());
		TestEqual(TEXT("BeginPlay preserves either valid replicated walking or swimming movement mode"), static_cast<int32>(ProxyMovement->MovementMode),
			static_cast<int32>(Mode));
		TestEqual(TEXT("BeginPlay preserves the applied crouch flag"), Proxy->bIsCrouched, bProne);
		TestEqual(TEXT("BeginPlay preserves the applied prone flag"), Proxy->bIsProne, bProne);
		TestEqual(TEXT("BeginPlay preserves the applied swimming flag"), Proxy->bIsSwimming, !bProne);
		TestEqual(TEXT("BeginPlay retains the already replicated prone or standing capsule height"),
			static_cast<double>(Proxy->GetCapsuleComponent()->GetUnscaledCapsuleHalfHeight()), bProne ? 34.0 : Stance.StandingHalfHeight(),
			HeightTolerance);
		// Prone works by lowering the native crouch target from 65 to 34. If BeginPlay put back
		// 65, the prone flag and the capsule could disagree at the next refresh.
		TestEqual(TEXT("BeginPlay retains the corresponding native crouch target height"), ProxyMovement->GetCrouchedHalfHeight(),
			bProne ? 34.0f : 65.0f, 0.1f);
		TestEqual(TEXT("BeginPlay retains the actual stance step limit"), ProxyMovement->MaxStepHeight, bProne ? 18.0f : 45.0f, 0.1f);
		TestEqual(TEXT("BeginPlay reconciliation does not reset the existing crouch mesh offset"), Proxy->GetMesh()->GetRelativeLocation(),
			MeshLocation, 0.01);
		// Frees the spot, because the next turn spawns its proxy at the same place.
		Proxy->Destroy();
	}

	// Water entry.
	Player->SetRole(ROLE_Authority);
	// A crouch wish left over from earlier would shrink the capsule at the next update and spoil
	// the swim height check.
	Movement->bWantsToCrouch = false;
	Stance.ResetCapsule();
	// The capsule reset does not move the actor, so the centre is set to 98 to bring the feet back
	// to 2.
	Player->TeleportTo(FVector(0.0, 0.0, 98.0), FRotator::ZeroRotator);
	UOstrelLevelTheme* WaterTheme = OstrelChecks::NewTransientTheme(TEXT("StanceWater"));
	WaterTheme->bSpawnWater = true;
	// Higher than the standing survivor's top at 194. The theme state is updated before any flags
	// arrive, so the low stance request meets a survivor who is already in the water.
	WaterTheme->WaterHeight = 300.0f;
	Generator->UpdatePlayerThemeState(Player, WaterTheme, Player->GetActorLocation());
	// Prone, crouch and dive arrive in one set of flags. The water has to drop the first two and
	// keep the third, so the flags cannot be accepted or refused as a whole.
	Movement->UpdateFromCompressedFlags(ProneFlags | UOstrelCharacterMovement::FLAG_Diving);
	Stance.Update();
	// Swimming is the flying mode with the game's buoyancy.
	TestTrue(TEXT("Water entry still uses the authoritative/predicted swimming path"), Player->bIsSwimming && Movement->MovementMode == MOVE_Flying);
	TestTrue(TEXT("Entering water releases incompatible low stance intent"), !Movement->bWantsToProne && !Movement->bWantsToCrouch && !Player->bIsProne);
	TestTrue(TEXT("Stance input does not erase an independently held dive"), Player->bIsDiving);
	TestEqual(TEXT("Open-water entry retains the standing swim capsule"), Stance.HalfHeight(), Stance.StandingHalfHeight(), HeightTolerance);
	// The world goes first on this path; the bob strength is put back afterwards, when
	// RestoreStrength leaves scope.
	World.Destroy();
	return true;
}
