// The shooter player character: its make-up, the weapons it is granted, fires and switches, the ammunition it
// shows, and its damage, death and replacement by its controller.

#include "Core/Logging.h"
#include "Engine/Components/PawnNoiseEmitterComponent.h"
#include "Engine/Input/EnhancedInputSubsystems.h"
#include "Engine/Components/SkeletalMeshComponent.h"
#include "Engine/GameFramework/NoiseEvents.h"
#include "Engine/GameFramework/PlayerStart.h"
#include "Engine/Movement/CharacterMovementComponent.h"
#include "Ostrel_Grove/Framework/Ostrel_GroveCameraManager.h"
#include "Ostrel_Grove/Variant_Shooter/ShooterTestWorld.h"

namespace
{
// The fixture for the player character's tests. SetUp leaves a possessed character in the world,
// and each test then drives it through its Do methods, through damage or through key events.
// Results are read back in three places: the state of the character and its weapon, the Recorder,
// and the controller's own counter widget. Shots are counted as projectile actors, so a count
// stands for shots only while the projectiles fired are still in the world.
class ShooterCharacterTest : public FShooterTestWorld
{
protected:
	// The base set-up comes first because the spawning below needs its world. A fatal failure here
	// makes the test framework skip the test body, so the tests use Character without checking it
	// again.
	void SetUp() override
	{
		FShooterTestWorld::SetUp();
		Character = SpawnPlayerCharacter();
		ASSERT_NE(Character, nullptr);
	}

	// Without these three values there would be no counter to read, no test class for the
	// replacement character to be cast to, and no tag on the pawn. The tests on the counter, the
	// tag and the respawn all rest on them.
	void ConfigurePlayerController(ATestShooterPlayerController& PC) override
	{
		PC.BulletCounterUIClass = UTestBulletCounterUI::StaticClass();
		PC.CharacterClass = ATestShooterCharacter::StaticClass();
		PC.PlayerPawnTag = FName(TEXT("Player"));
	}

	// The result is null when the controller has no widget or one of another class. The first test
	// that uses the counter asserts it; the later ones read through it directly.
	UTestBulletCounterUI* Counter() const { return Cast<UTestBulletCounterUI>(PlayerController->BulletCounterUI); }
	// Returns whichever weapon is current after the grant, which need not be of the class asked
	// for. A character that already holds a pistol of a derived kind gets that one back when the
	// plain pistol is requested.
	AShooterWeapon* Grant(UClass* WeaponClass)
	{
		Character->GrantWeaponClass(WeaponClass);
		return Character->GetCurrentWeapon();
	}

	// The world owns the actor; this is only a plain pointer to it, and it does not become null
	// when the actor is destroyed.
	ATestShooterCharacter* Character = nullptr;
};

TEST_F(ShooterCharacterTest, CharacterAndWeaponAreBuiltAsTheSampleWantsThem)
{
	EXPECT_NE(Character->FindComponentByClass<UPawnNoiseEmitterComponent>(), nullptr);
	EXPECT_DOUBLE_EQ(Character->GetCharacterMovement()->RotationRate.Yaw, 600.0);
	EXPECT_FLOAT_EQ(Character->GetCurrentHP(), 500.0f) << "begin play fills the health";
	EXPECT_EQ(Character->TeamByte, 0);
	EXPECT_EQ(Character->DeathTag, FName(TEXT("Dead")));
	EXPECT_EQ(Character->FirstPersonWeaponSocket, FName(TEXT("HandGrip_R")));

	AShooterWeapon* Weapon = Grant(ATestShooterPistol::StaticClass());
	ASSERT_NE(Weapon, nullptr);
	// With the actor's tick off, the refire timing cannot depend on the weapon's own Tick.
	EXPECT_FALSE(Weapon->PrimaryActorTick.bCanEverTick);
	EXPECT_EQ(Weapon->GetRootComponent()->GetName(), TEXT("Root"));
	EXPECT_EQ(Weapon->GetFirstPersonMesh()->GetName(), TEXT("First Person Mesh"));
	EXPECT_EQ(Weapon->GetThirdPersonMesh()->GetName(), TEXT("Third Person Mesh"));
	// The two meshes have opposite visibility, so a viewer sees exactly one of them: the owner the
	// first-person mesh, everyone else the third-person one. Both flags compare the viewer with
	// the weapon's owner, so they depend on the ownership checked further down.
	EXPECT_TRUE(Weapon->GetFirstPersonMesh()->bOnlyOwnerSee);
	EXPECT_EQ(Weapon->GetFirstPersonMesh()->FirstPersonPrimitiveType, EFirstPersonPrimitiveType::FirstPerson);
	EXPECT_TRUE(Weapon->GetThirdPersonMesh()->bOwnerNoSee);
	EXPECT_EQ(Weapon->GetThirdPersonMesh()->FirstPersonPrimitiveType, EFirstPersonPrimitiveType::WorldSpaceRepresentation);
	// A mesh that collided would sit in the character's hands and could block its movement or its
	// shots.
	EXPECT_FALSE(Weapon->GetFirstPersonMesh()->IsCollisionEnabled());
	EXPECT_FALSE(Weapon->GetThirdPersonMesh()->IsCollisionEnabled());
	// Mounted: the weapon on the character, its meshes in the hands of the two bodies.
	EXPECT_EQ(Weapon->GetOwner(), Character);
	EXPECT_EQ(Weapon->GetInstigator(), Character);
	EXPECT_EQ(Weapon->GetFirstPersonMesh()->GetAttachParent(), Character->GetFirstPersonMesh());
	EXPECT_EQ(Weapon->GetFirstPersonMesh()->GetAttachSocketName(), FName(TEXT("HandGrip_R")));
	EXPECT_EQ(Weapon->GetThirdPersonMesh()->GetAttachParent(), Character->GetMesh());
	// The settings are widened to double so that one loop can compare whole numbers and floats
	// alike. The name goes into the failure message, since every row fails on the same source
	// line.
	struct FValue
	{
		const char* Name;
		double Actual;
		double Expected;
	};
	const FValue Values[] = {
		{"magazine", static_cast<double>(Weapon->MagazineSize), 10.0},
		{"bullets", static_cast<double>(Weapon->GetBulletCount()), 10.0},
		{"muzzle offset", Weapon->MuzzleOffset, 10.0},
		{"refire rate", Weapon->RefireRate, 0.5},
		{"shot loudness", Weapon->ShotLoudness, 1.0},
		{"shot noise range", Weapon->ShotNoiseRange, 3000.0},
		{"aim distance", Character->MaxAimDistance, 10000.0},
		{"respawn time", Character->RespawnTime, 5.0},
	};
	for (const FValue& Value : Values)
	{
		// The tolerance allows for float settings widened to double: 0.1 stored as a float, for
		// instance, is off by about 1.5e-9.
		EXPECT_NEAR(Value.Actual, Value.Expected, 1e-6) << Value.Name;
	}
	EXPECT_EQ(Weapon->ShotNoiseTag, FName(TEXT("Shot")));
}

TEST_F(ShooterCharacterTest, TheControllerShowsTheCountersAndTagsItsPawn)
{
	ASSERT_NE(Counter(), nullptr);
	EXPECT_TRUE(Counter()->IsInViewport());
	EXPECT_TRUE(Character->ActorHasTag(FName(TEXT("Player"))));
	EXPECT_NE(Cast<AOstrel_GroveCameraManager>(PlayerController->PlayerCameraManager), nullptr);
	// Fatal, because Last on an empty array has no element to return.
	ASSERT_FALSE(Counter()->Lives.IsEmpty());
	EXPECT_FLOAT_EQ(Counter()->Lives.Last(), 1.0f) << "possession shows full health";
	Grant(ATestShooterPistol::StaticClass());
	// The counter text is the bullets left, a slash, and the magazine size.
	EXPECT_EQ(Counter()->Counts.Last(), TEXT("10/10"));

	// Possessing the same character again subscribes nothing twice.
	PlayerController->Possess(Character);
	// Clearing after the second possession drops whatever that possession reported, so only the
	// shot below remains. Comparing the whole array then shows a double subscription, which would
	// give "9/10" twice.
	Counter()->Counts.Reset();
	Character->DoStartFiring();
	EXPECT_EQ(Counter()->Counts, (TArray<FString>{TEXT("9/10")}));
}

TEST_F(ShooterCharacterTest, WithoutACounterClassTheControllerSaysSo)
{
	// The capture has to be alive before the controller is spawned, because the message is logged
	// while that happens.
	FLogCapture Capture;
	ATestShooterPlayerController* Bare = SpawnLocalController<ATestShooterPlayerController>(ATestShooterPlayerController::StaticClass());
	ASSERT_NE(Bare, nullptr);
	EXPECT_EQ(Bare->BulletCounterUI, nullptr);
	EXPECT_TRUE(Capture.Contains(TEXT("Could not spawn bullet counter widget."), ELogVerbosity::Error));
}

TEST_F(ShooterCharacterTest, ASemiAutomaticWeaponFiresOncePerPullAndNotFasterThanItsRefireRate)
{
	AShooterWeapon* Pistol = Grant(ATestShooterPistol::StaticClass());
	ASSERT_NE(Pistol, nullptr);
	Character->DoStartFiring();
	EXPECT_EQ(CountActors<ATestShooterProjectile>(), 1) << "a weapon that never fired fires at once";
	// Two seconds is four times the refire time of 0.5 s, so the refire limit cannot be what keeps
	// the count at one.
	TickFor(2.0f);
	EXPECT_EQ(CountActors<ATestShooterProjectile>(), 1) << "holding the trigger does not fire again";
	Character->DoStopFiring();
	// The last shot is already 2 s old, so a fresh pull fires within this very call.
	Character->DoStartFiring();
	EXPECT_EQ(CountActors<ATestShooterProjectile>(), 2);
	Character->DoStopFiring();
	// Only 0.2 s of the 0.5 s have passed, so the next pull is refused.
	TickFor(0.2f);
	Character->DoStartFiring();
	EXPECT_EQ(CountActors<ATestShooterProjectile>(), 2) << "too soon after the last shot";
	// The trigger stays held past the end of the refire time. The refused pull is dropped and not
	// kept for later, unlike that of the automatic weapon in the next test.
	TickFor(1.0f);
	EXPECT_EQ(CountActors<ATestShooterProjectile>(), 2) << "the character's refire handling does nothing";
}

TEST_F(ShooterCharacterTest, AFullyAutomaticWeaponKeepsItsRateAcrossRepeatedPulls)
{
	Grant(ATestShooterRifle::StaticClass());
	Character->DoStartFiring();
	// The extra 0.05 s lets the shot at 1 s happen while staying well short of the next one at 1.5
	// s.
	TickFor(1.05f);
	EXPECT_EQ(CountActors<ATestShooterProjectile>(), 3) << "shots at 0, 0.5 and 1 s";
	Character->DoStopFiring();
	// Pulling again 0.1 s after the last shot waits out the rest of the refire time.
	Character->DoStartFiring();
	// Counted from the first shot, the two checks fall at about 1.35 s and 1.55 s, on either side
	// of the shot due at 1.5 s. Releasing and pulling again therefore neither speeds up the weapon
	// nor restarts its wait.
	TickFor(0.3f);
	EXPECT_EQ(CountActors<ATestShooterProjectile>(), 3);
	TickFor(0.2f);
	EXPECT_EQ(CountActors<ATestShooterProjectile>(), 4);
}

TEST_F(ShooterCharacterTest, TheMagazineRefillsAtOnceWithItsLastBullet)
{
	AShooterWeapon* Pistol = Grant(ATestShooterPistol::StaticClass());
	// Drops the reports made before the first shot, so that index 0 belongs to that shot.
	Recorder->Counts.Reset();
	for (int32 Shot = 0; Shot < 10; ++Shot)
	{
		Character->DoStartFiring();
		Character->DoStopFiring();
		// The wait must exceed the refire time of 0.5 s, otherwise the next pull would be refused
		// and fewer than ten reports would come.
		TickFor(0.55f);
	}
	EXPECT_EQ(Pistol->GetBulletCount(), 10);
	// Fatal because the fixed indexes below need all ten entries. The tenth report is "10/10" and
	// "0/10" never appears: the magazine is refilled before the count is sent out.
	ASSERT_EQ(Recorder->Counts.Num(), 10);
	EXPECT_EQ(Recorder->Counts[0], TEXT("9/10"));
	EXPECT_EQ(Recorder->Counts[8], TEXT("1/10"));
	EXPECT_EQ(Recorder->Counts[9], TEXT("10/10"));
}

TEST_F(ShooterCharacterTest, AShotRecoilsMakesANoiseAndFliesAtTheAimPoint)
{
	AShooterWeapon* Pistol = Grant(ATestShooterPistol::StaticClass());
	Pistol->FiringRecoil = 2.5f;
	// The wall's centre is at X 1500 and it reaches 50 cm to either side, so the face towards the
	// character is at X 1450, where the aim point is expected.
	AddWall(FVector(1500.0, 0.0, 200.0), FVector(50.0, 500.0, 400.0));
	TArray<FNoiseEvent> Noises;
	// The lambda holds a reference to the local array, so it has to be removed before the array
	// goes out of scope.
	const FDelegateHandle Listening = GetOnNoiseMade().AddLambda([&Noises](const FNoiseEvent& Noise) { Noises.Add(Noise); });
	// A zero rotation looks along +X, straight at the wall.
	PlayerController->SetControlRotation(FRotator::ZeroRotator);
	// The aim point is where the view meets the wall (taken before the shot, whose projectile then blocks the view).
	const FVector Aim = Character->ComputeAimPoint();
	Character->DoStartFiring();
	// Listening can end right after the pull because the shot and its noise happen inside
	// DoStartFiring, without a tick.
	GetOnNoiseMade().Remove(Listening);

	// The recoil arrives as rotation input on the controller. It can still be read here because no
	// controller tick has consumed it yet.
	EXPECT_FLOAT_EQ(static_cast<float>(PlayerController->GetRotationInput().Pitch), 2.5f);
	ASSERT_EQ(Noises.Num(), 1);
	EXPECT_EQ(Noises[0].Tag, FName(TEXT("Shot")));
	EXPECT_FLOAT_EQ(Noises[0].Loudness, 1.0f);
	EXPECT_FLOAT_EQ(Noises[0].MaxRange, 3000.0f);
	EXPECT_EQ(Noises[0].Instigator, Character);
	EXPECT_TRUE(Noises[0].Location.Equals(Character->GetActorLocation()));
	EXPECT_GE(Character->FindComponentByClass<UPawnNoiseEmitterComponent>()->GetLastRemoteNoiseTime(), 0.0);

	// The projectile heads for the aim point.
	EXPECT_NEAR(Aim.X, 1450.0, 1.0);
	TArray<AActor*> Projectiles;
	UGameplayStatics::GetAllActorsOfClass(World, ATestShooterProjectile::StaticClass(), Projectiles);
	ASSERT_EQ(Projectiles.Num(), 1);
	const FVector Heading = Projectiles[0]->GetActorForwardVector();
	// The wanted direction is taken from the projectile's own place and not from the eye, since
	// the two lie apart. For unit vectors a dot product above 0.9999 means an angle of less than
	// about 0.81 degrees.
	const FVector Wanted = (Aim - Projectiles[0]->GetActorLocation()).GetSafeNormal();
	EXPECT_GT(Heading | Wanted, 0.9999);
	EXPECT_EQ(Projectiles[0]->GetOwner(), Character);
	EXPECT_EQ(Projectiles[0]->GetInstigator(), Character);
}

TEST_F(ShooterCharacterTest, GrantingAddsOneWeaponPerKindAndSwitchingCyclesThem)
{
	// The derived pistol has to be granted first. The later request for the plain pistol then
	// finds no exact match and is refused only because the held weapon counts as one.
	AShooterWeapon* Pistol = Grant(ATestShooterPistolVariant::StaticClass());
	Grant(ATestShooterPistolVariant::StaticClass());
	Grant(ATestShooterPistol::StaticClass());
	EXPECT_EQ(Character->GetOwnedWeapons().Num(), 1) << "a pistol of a derived kind counts as a pistol";
	Character->GrantWeaponClass(nullptr);
	EXPECT_EQ(Character->GetOwnedWeapons().Num(), 1);

	// A newly granted weapon becomes the current one at once and the previous one is hidden.
	AShooterWeapon* Rifle = Grant(ATestShooterRifle::StaticClass());
	ASSERT_EQ(Character->GetOwnedWeapons().Num(), 2);
	EXPECT_EQ(Character->GetCurrentWeapon(), Rifle);
	EXPECT_TRUE(Pistol->IsHidden());
	EXPECT_FALSE(Rifle->IsHidden());
	// With two weapons every switch lands on the other one, so the two calls cover both the step
	// past the end of the list and the plain step to the next weapon.
	Character->DoSwitchWeapon();
	EXPECT_EQ(Character->GetCurrentWeapon(), Pistol);
	EXPECT_TRUE(Rifle->IsHidden());
	Character->DoSwitchWeapon();
	EXPECT_EQ(Character->GetCurrentWeapon(), Rifle) << "after the last weapon comes the first";
}

TEST_F(ShooterCharacterTest, DamageCountsDownToDeathAndADeadCharacterIgnoresItsActions)
{
	Grant(ATestShooterPistol::StaticClass());
	// A second weapon is held so that the switch tried after death would have something to change
	// to.
	Grant(ATestShooterRifle::StaticClass());
	Recorder->Lives.Reset();
	Recorder->Counts.Reset();
	EXPECT_FLOAT_EQ(UGameplayStatics::ApplyDamage(Character, 100.0f, nullptr, nullptr, nullptr), 100.0f);
	// The reported life is a fraction of full health: 500 - 100 leaves 400, and 400 / 500 is 0.8.
	EXPECT_FLOAT_EQ(Recorder->Lives.Last(), 0.8f);
	// Only 400 health is left, yet the call returns the whole 450. The excess shows up nowhere
	// else, as the reported life stops at zero.
	EXPECT_FLOAT_EQ(UGameplayStatics::ApplyDamage(Character, 450.0f, nullptr, nullptr, nullptr), 450.0f);
	EXPECT_FALSE(Character->IsAlive());
	EXPECT_FLOAT_EQ(Recorder->Lives.Last(), 0.0f) << "never below empty";
	EXPECT_EQ(Recorder->Counts.Last(), TEXT("0/0"));
	EXPECT_EQ(Counter()->Counts.Last(), TEXT("0/0"));
	EXPECT_EQ(Character->Deaths, 1);
	EXPECT_TRUE(Character->ActorHasTag(FName(TEXT("Dead"))));
	// The point is booked under the dead character's own team number, which is 0 for the player.
	EXPECT_EQ(GameMode->GetTeamScore(0), 1);
	EXPECT_FALSE(Character->InputEnabled());
	// Once dead, the character takes no damage and returns 0, so neither the death count nor the
	// score can rise again.
	EXPECT_FLOAT_EQ(UGameplayStatics::ApplyDamage(Character, 50.0f, nullptr, nullptr, nullptr), 0.0f);
	EXPECT_EQ(Character->Deaths, 1);

	AShooterWeapon* Current = Character->GetCurrentWeapon();
	// Taken as a baseline, so the check below concerns only the pull made after death.
	const int32 Shots = CountActors<ATestShooterProjectile>();
	Character->DoMove(1.0f, 1.0f);
	Character->DoAim(10.0f, 10.0f);
	Character->DoJumpStart();
	Character->DoStartFiring();
	Character->DoSwitchWeapon();
	// Movement input accumulates until a tick consumes it. None runs in between, so an accepted
	// DoMove would still be visible here.
	EXPECT_TRUE(Character->GetPendingMovementInputVector().IsNearlyZero());
	// The tolerance of zero demands that no rotation input at all got through.
	EXPECT_TRUE(PlayerController->GetRotationInput().IsNearlyZero(0.0));
	EXPECT_FALSE(Character->bPressedJump);
	EXPECT_EQ(CountActors<ATestShooterProjectile>(), Shots);
	EXPECT_EQ(Character->GetCurrentWeapon(), Current);
	EXPECT_EQ(Counter()->Counts.Last(), TEXT("0/0"));
}

TEST_F(ShooterCharacterTest, ADeadCharacterGoesAndTheControllerPossessesANewOneAtAPlayerStart)
{
	const FVector StartSpot(800.0, 300.0, 100.0);
	ASSERT_NE(World->SpawnActor<APlayerStart>(APlayerStart::StaticClass(), StartSpot, FRotator::ZeroRotator), nullptr);
	Grant(ATestShooterPistol::StaticClass());
	AShooterWeapon* Weapon = Character->GetCurrentWeapon();
	UGameplayStatics::ApplyDamage(Character, 1000.0f, nullptr, nullptr, nullptr);
	// The two waits add up to 5.1 s and so straddle the respawn time of 5 s.
	TickFor(4.9f);
	EXPECT_TRUE(IsValid(Character)) << "the body stays for the respawn time";
	TickFor(0.2f);
	// The old pointer can still be asked this shortly after the destruction, because the object's
	// memory stays until garbage collection.
	EXPECT_TRUE(Character->IsActorBeingDestroyed());
	EXPECT_TRUE(Weapon->IsActorBeingDestroyed()) << "the weapon goes with its owner";
	ATestShooterCharacter* Next = Cast<ATestShooterCharacter>(PlayerController->GetPawn());
	ASSERT_NE(Next, nullptr);
	EXPECT_NE(Next, Character);
	// At the start, pushed clear of the start's own capsule.
	EXPECT_LT(FVector::Dist2D(Next->GetActorLocation(), StartSpot), 80.0);
	EXPECT_TRUE(Next->ActorHasTag(FName(TEXT("Player"))));
	// The widget outlives the character and keeps its history, so the last entries are those sent
	// for the new one.
	EXPECT_EQ(Counter()->Counts.Last(), TEXT("0/0")) << "no bullets until a weapon is granted";
	EXPECT_FLOAT_EQ(Counter()->Lives.Last(), 1.0f);
}

TEST_F(ShooterCharacterTest, WithoutAPlayerStartNoNewCharacterComes)
{
	UGameplayStatics::ApplyDamage(Character, 1000.0f, nullptr, nullptr, nullptr);
	// Past the respawn time the old body is gone, and with no start to use, the controller is left
	// without a pawn.
	TickFor(5.1f);
	EXPECT_EQ(PlayerController->GetPawn(), nullptr);
	EXPECT_EQ(CountActors<ATestShooterCharacter>(), 0);
}

TEST_F(ShooterCharacterTest, TheFireAndSwitchKeysActOnTheCharacter)
{
	UInputMappingContext* Context = NewObject<UInputMappingContext>(GetTransientPackage());
	UInputAction* Fire = MapAction(*Context, EKeys::LeftMouseButton);
	UInputAction* Switch = MapAction(*Context, EKeys::Tab);
	// Spawned in two steps so that the actions are set before the character is finished. They must
	// in any case be there before Possess, which sets up the pawn's input bindings; an action
	// assigned afterwards would not be bound.
	ATestShooterCharacter* Armed = World->SpawnActorDeferred<ATestShooterCharacter>(ATestShooterCharacter::StaticClass(), FTransform(FVector(300.0, 0.0, 100.0)));
	ASSERT_NE(Armed, nullptr);
	Armed->FireAction = Fire;
	Armed->SwitchWeaponAction = Switch;
	Armed->FinishSpawning(FTransform(FVector(300.0, 0.0, 100.0)));
	LocalPlayer->GetSubsystem<UEnhancedInputLocalPlayerSubsystem>()->AddMappingContext(Context, 0);
	PlayerController->Possess(Armed);
	Armed->GrantWeaponClass(ATestShooterPistol::StaticClass());
	// Granted last, so the rifle is the weapon in hand when the keys are pressed.
	Armed->GrantWeaponClass(ATestShooterRifle::StaticClass());

	Key(PlayerController, EKeys::LeftMouseButton, IE_Pressed);
	// A key event is only noted when sent; the controller's tick turns it into an action. Each
	// press or release therefore needs its own tick before its effect can be checked.
	PlayerController->PlayerTick(1.0f / 60.0f);
	EXPECT_TRUE(Armed->GetCurrentWeapon()->IsFiring());
	Key(PlayerController, EKeys::LeftMouseButton, IE_Released);
	PlayerController->PlayerTick(1.0f / 60.0f);
	EXPECT_FALSE(Armed->GetCurrentWeapon()->IsFiring());
	Key(PlayerController, EKeys::Tab, IE_Pressed);
	PlayerController->PlayerTick(1.0f / 60.0f);
	EXPECT_TRUE(Armed->GetCurrentWeapon()->IsA<ATestShooterPistol>());
	// IsA also accepts derived classes, so the second check rules out the rifle by its own class.
	EXPECT_FALSE(Armed->GetCurrentWeapon()->IsA<ATestShooterRifle>());
}
} // namespace
