// Shooter projectiles and pickups: what they are made of, a projectile's single hit with its damage, push and noise,
// the explosion that hurts each actor once, and a pickup's grant, hiding and return.

#include "Engine/Assets/DataTable.h"
#include "Engine/Components/CapsuleComponent.h"
#include "Engine/Components/SphereComponent.h"
#include "Engine/Components/StaticMeshComponent.h"
#include "Engine/GameFramework/DamageType.h"
#include "Engine/GameFramework/NoiseEvents.h"
#include "Engine/Movement/ProjectileMovementComponent.h"
#include "Ostrel_Grove/Variant_Shooter/ShooterTestWorld.h"

namespace
{
// The fixture for projectiles, with helpers that set a projectile's options before it begins play
// and place unarmed enemies as targets. One test lets the projectile fly into its target. The
// others report the hit by calling NotifyHit directly, so actor, place and normal are chosen by
// the test and no time passes. Outcomes are read from the targets' health, which starts at 100 and
// falls by 25 for each damaging hit.
class ShooterProjectileTest : public FShooterTestWorld
{
protected:
	// A projectile fired by the shooter from where it is, flying along +X.
	ATestShooterProjectile* Fire(APawn* Shooter, const FVector& From, bool bExplode = false, float DestructionTime = 5.0f)
	{
		// The shooter is passed as both owner and instigator. The two matter separately: a direct
		// hit spares the owner, an explosion spares the instigator. Null is allowed and gives a
		// projectile that belongs to nobody.
		ATestShooterProjectile* Projectile =
			World->SpawnActorDeferred<ATestShooterProjectile>(ATestShooterProjectile::StaticClass(), FTransform(From), Shooter, Shooter);
		if (Projectile)
		{
			// Both options are set before spawning is finished, so they are in place when play
			// begins for the projectile.
			Projectile->bExplodeOnHit = bExplode;
			Projectile->DeferredDestructionTime = DestructionTime;
			Projectile->FinishSpawning(FTransform(From));
		}
		return Projectile;
	}

	ATestShooterNPC* SpawnTarget(const FVector& Location)
	{
		ATestShooterNPC* Target = Spawn<ATestShooterNPC>(ATestShooterNPC::StaticClass(), Location);
		if (Target)
		{
			Recorder->Listen(Target);
		}
		return Target;
	}
};

TEST_F(ShooterProjectileTest, AProjectileIsASmallBlockingSphereFlyingAt3000)
{
	ATestShooterProjectile* Projectile = Fire(nullptr, FVector(0.0, 0.0, 500.0));
	ASSERT_NE(Projectile, nullptr);
	const USphereComponent* Sphere = Projectile->GetCollisionComponent();
	EXPECT_EQ(Projectile->GetRootComponent(), Sphere);
	EXPECT_EQ(Sphere->GetName(), TEXT("Collision Component"));
	EXPECT_FLOAT_EQ(Sphere->GetUnscaledSphereRadius(), 16.0f);
	EXPECT_EQ(Sphere->GetCollisionEnabled(), ECollisionEnabled::QueryAndPhysics);
	for (const ECollisionChannel Channel : {ECC_WorldStatic, ECC_WorldDynamic, ECC_Pawn, ECC_Visibility, ECC_PhysicsBody})
	{
		EXPECT_EQ(Sphere->GetCollisionResponseToChannel(Channel), ECR_Block) << static_cast<int32>(Channel);
	}
	// Characters may not step up onto a projectile in their way.
	EXPECT_EQ(Sphere->CanCharacterStepUpOn, ECB_No);
	const UProjectileMovementComponent* Movement = Projectile->GetProjectileMovement();
	EXPECT_EQ(Movement->GetName(), TEXT("Projectile Movement"));
	EXPECT_FLOAT_EQ(Movement->InitialSpeed, 3000.0f);
	EXPECT_FLOAT_EQ(Movement->MaxSpeed, 3000.0f);
	EXPECT_TRUE(Movement->bShouldBounce);
	// Read without a tick: the speed is already there once the projectile has been spawned.
	EXPECT_NEAR(Movement->Velocity.X, 3000.0, 1e-3) << "it starts along its facing";
	struct FValue
	{
		const char* Name;
		double Actual;
		double Expected;
	};
	const FValue Values[] = {
		{"noise loudness", Projectile->NoiseLoudness, 3.0},
		{"noise range", Projectile->NoiseRange, 3000.0},
		{"physics force", Projectile->PhysicsForce, 100.0},
		{"hit damage", Projectile->HitDamage, 25.0},
		{"explosion radius", Projectile->ExplosionRadius, 500.0},
	};
	// One loop checks all the settings, and the name tells which row failed.
	for (const FValue& Value : Values)
	{
		EXPECT_NEAR(Value.Actual, Value.Expected, 1e-6) << Value.Name;
	}
	EXPECT_EQ(Projectile->NoiseTag, FName(TEXT("Projectile")));
	EXPECT_EQ(Projectile->HitDamageType, UDamageType::StaticClass());
	EXPECT_FALSE(Projectile->bDamageOwner);
	EXPECT_FALSE(Projectile->bExplodeOnHit);
}

TEST_F(ShooterProjectileTest, AFlyingProjectileDamagesTheCharacterItHitsOnceAndMakesANoise)
{
	// The shooter stands 500 cm behind the muzzle point, out of the line of flight.
	ATestShooterNPC* Shooter = SpawnTarget(FVector(-500.0, 0.0, 100.0));
	ATestShooterNPC* Target = SpawnTarget(FVector(400.0, 0.0, 100.0));
	ASSERT_NE(Target, nullptr);
	TArray<FName> NoiseTags;
	const FDelegateHandle Listening = GetOnNoiseMade().AddLambda([&NoiseTags](const FNoiseEvent& Noise) { NoiseTags.Add(Noise.Tag); });
	ATestShooterProjectile* Projectile = Fire(Shooter, FVector(0.0, 0.0, 100.0));
	ASSERT_NE(Projectile, nullptr);
	// At 3000 cm/s, 0.3 s is enough for 900 cm, and the target is only 400 cm away.
	TickFor(0.3f);
	GetOnNoiseMade().Remove(Listening);
	EXPECT_TRUE(Projectile->HasHit());
	EXPECT_EQ(Projectile->Hits, 1);
	EXPECT_FLOAT_EQ(Target->CurrentHP, 75.0f);
	// Collision goes off with the hit, so the spent projectile blocks nothing while it waits to be
	// destroyed.
	EXPECT_FALSE(Projectile->GetCollisionComponent()->IsCollisionEnabled());
	EXPECT_EQ(NoiseTags, (TArray<FName>{FName(TEXT("Projectile"))}));

	// A second hit report changes nothing.
	FHitResult Again;
	// With collision off no second hit would come by itself. Calling the handler directly shows
	// that it also refuses a repeat on its own account.
	Projectile->NotifyHit(Projectile->GetCollisionComponent(), Target, Target->GetCapsuleComponent(), true, FVector::ZeroVector,
		FVector::ZeroVector, FVector::ZeroVector, Again);
	EXPECT_EQ(Projectile->Hits, 1);
	EXPECT_FLOAT_EQ(Target->CurrentHP, 75.0f);

	// The 5 s run from the hit, which comes within about 0.13 s of firing. These checks fall 4.8 s
	// and 5.3 s after firing, on either side of the end.
	TickFor(4.5f);
	EXPECT_FALSE(Projectile->IsActorBeingDestroyed()) << "it stays for its destruction time";
	TickFor(0.5f);
	EXPECT_TRUE(Projectile->IsActorBeingDestroyed());
}

TEST_F(ShooterProjectileTest, TheOwnerIsHurtOnlyWhenTheProjectileMayHurtItAndSimulatedBodiesArePushed)
{
	struct FCase
	{
		const char* Name;
		bool bDamageOwner;
		float ExpectedHP;
	};
	const FCase Cases[] = {{"owner spared", false, 100.0f}, {"owner hurt", true, 75.0f}};
	for (const FCase& Case : Cases)
	{
		// Each case gets a fresh world. Tearing down first keeps the calls paired, because the
		// framework has already set up once before the test and will tear down once after it.
		TearDown();
		SetUp();
		ATestShooterNPC* Owner = SpawnTarget(FVector(400.0, 0.0, 100.0));
		// Only the owner is given, no instigator, so the flag set below decides the outcome.
		ATestShooterProjectile* Projectile =
			World->SpawnActorDeferred<ATestShooterProjectile>(ATestShooterProjectile::StaticClass(), FTransform(FVector(0.0, 0.0, 100.0)), Owner);
		Projectile->bDamageOwner = Case.bDamageOwner;
		Projectile->FinishSpawning(FTransform(FVector(0.0, 0.0, 100.0)));
		FHitResult Hit;
		// The impact lies 34 cm in front of the owner's centre, and the normal points back to
		// where the projectile came from.
		Hit.ImpactPoint = FVector(366.0, 0.0, 100.0);
		Hit.ImpactNormal = FVector(-1.0, 0.0, 0.0);
		Projectile->NotifyHit(Projectile->GetCollisionComponent(), Owner, Owner->GetCapsuleComponent(), true, Hit.ImpactPoint, Hit.ImpactNormal,
			FVector::ZeroVector, Hit);
		EXPECT_FLOAT_EQ(Owner->CurrentHP, Case.ExpectedHP) << Case.Name;
	}

	// From here on the test uses the world left by the last case.
	ATestShooterProjectile* Projectile = Fire(nullptr, FVector(0.0, 0.0, 100.0));
	// The crate reaches 20 cm from its centre at X 300, so the face that is hit lies at X 280.
	AActor* Crate = AddWall(FVector(300.0, 0.0, 100.0), FVector(20.0, 20.0, 20.0));
	UPrimitiveComponent* Body = Cast<UPrimitiveComponent>(Crate->GetRootComponent());
	// A push reaches only a body that simulates physics, so this has to be on before the hit is
	// reported.
	Body->SetSimulatePhysics(true);
	FHitResult Hit;
	Hit.ImpactPoint = FVector(280.0, 0.0, 100.0);
	Hit.ImpactNormal = FVector(-1.0, 0.0, 0.0);
	Projectile->NotifyHit(Projectile->GetCollisionComponent(), Crate, Body, true, Hit.ImpactPoint, Hit.ImpactNormal, FVector::ZeroVector, Hit);
	// The push goes against the impact normal: the normal is -X, so a force of 100 gives a
	// velocity of 100 along +X. No tick has run since, so gravity has not changed it.
	EXPECT_TRUE(Body->GetPhysicsLinearVelocity().Equals(FVector(100.0, 0.0, 0.0), 1e-3)) << "pushed away from the impact";
}

TEST_F(ShooterProjectileTest, AnExplosionHurtsEachActorInReachOnceAndSparesTheInstigator)
{
	// At 200 cm the shooter is well within the explosion radius of 500 cm, so only its being the
	// instigator spares it. The near enemy at 300 cm is in reach, the far one at 1500 cm is not.
	ATestShooterNPC* Shooter = SpawnTarget(FVector(0.0, 200.0, 100.0));
	ATestShooterNPC* Near = SpawnTarget(FVector(300.0, 0.0, 100.0));
	ATestShooterNPC* Far = SpawnTarget(FVector(1500.0, 0.0, 100.0));
	// A second pawn-type shape on the near enemy: overlapped twice, hurt once.
	UBoxComponent* Extra = NewObject<UBoxComponent>(Near);
	Extra->SetBoxExtent(FVector(20.0, 20.0, 20.0));
	Extra->SetupAttachment(Near->GetRootComponent());
	Extra->SetCollisionProfileName(FName(TEXT("Pawn")));
	// An unregistered component has no collision in the world, so without this the enemy would be
	// overlapped only once and the test would prove nothing.
	Extra->RegisterComponent();
	ATestShooterProjectile* Projectile = Fire(Shooter, FVector(0.0, 0.0, 100.0), true, 0.0f);
	FHitResult Hit;
	// The report names no actor, so any damage must come from the explosion and not from a direct
	// hit.
	Projectile->NotifyHit(Projectile->GetCollisionComponent(), nullptr, nullptr, true, FVector::ZeroVector, FVector::ZeroVector, FVector::ZeroVector, Hit);
	// One share of damage leaves 75; one for each overlapped shape would leave 50.
	EXPECT_FLOAT_EQ(Near->CurrentHP, 75.0f);
	EXPECT_FLOAT_EQ(Far->CurrentHP, 100.0f);
	EXPECT_FLOAT_EQ(Shooter->CurrentHP, 100.0f);
	EXPECT_TRUE(Projectile->IsActorBeingDestroyed()) << "no destruction time: it goes at once";
}

// A pickup whose row gives the test pistol.
class ShooterPickupTest : public FShooterTestWorld
{
protected:
	void SetUp() override
	{
		FShooterTestWorld::SetUp();
		Table = NewObject<UDataTable>(GetTransientPackage());
		// The fixture is no engine object, so its pointer does not keep the table alive. Rooting
		// does, until TearDown.
		Table->AddToRoot();
		// The row type comes first, because the table needs it to take and check rows.
		Table->RowStruct = FWeaponTableRow::StaticStruct();
		FWeaponTableRow Row;
		Row.WeaponToSpawn = ATestShooterPistol::StaticClass();
		ASSERT_TRUE(Table->AddRow(FName(TEXT("Pistol")), Row));
		Pickup = World->SpawnActorDeferred<ATestShooterPickup>(ATestShooterPickup::StaticClass(), FTransform(FVector(600.0, 0.0, 0.0)));
		ASSERT_NE(Pickup, nullptr);
		// The pickup looks up its weapon when it begins play, so table and row name must be set
		// before FinishSpawning.
		Pickup->WeaponType.DataTable = Table;
		Pickup->WeaponType.RowName = FName(TEXT("Pistol"));
		Pickup->FinishSpawning(FTransform(FVector(600.0, 0.0, 0.0)));
	}

	void TearDown() override
	{
		// The table is released while the base fixture is still up; left rooted, it would never be
		// collected.
		Table->RemoveFromRoot();
		FShooterTestWorld::TearDown();
	}

	// Calls the overlap handler directly, so a test can offer any actor to the pickup wherever it
	// stands. The handler is given no component and an empty hit.
	void Touch(AActor* Other)
	{
		FHitResult None;
		Pickup->OnOverlap(Pickup->GetSphereCollision(), Other, nullptr, 0, false, None);
	}

	UDataTable* Table = nullptr;
	ATestShooterPickup* Pickup = nullptr;
};

TEST_F(ShooterPickupTest, ThePickupIsAnOverlapSphereAboveItsRoot)
{
	const USphereComponent* Sphere = Pickup->GetSphereCollision();
	EXPECT_EQ(Sphere->GetName(), TEXT("Sphere Collision"));
	EXPECT_TRUE(Sphere->GetRelativeLocation().Equals(FVector(0.0, 0.0, 84.0)));
	EXPECT_EQ(Sphere->GetCollisionEnabled(), ECollisionEnabled::QueryOnly);
	EXPECT_EQ(Sphere->GetCollisionObjectType(), ECC_WorldStatic);
	EXPECT_EQ(Sphere->GetCollisionResponseToChannel(ECC_Pawn), ECR_Overlap);
	// Everything except pawns passes through unnoticed, so projectiles and loose bodies cannot set
	// off a pickup.
	for (const ECollisionChannel Channel : {ECC_WorldStatic, ECC_WorldDynamic, ECC_Visibility, ECC_PhysicsBody})
	{
		EXPECT_EQ(Sphere->GetCollisionResponseToChannel(Channel), ECR_Ignore) << static_cast<int32>(Channel);
	}
	EXPECT_TRUE(Sphere->bFillCollisionUnderneathForNavmesh);
	EXPECT_EQ(Pickup->GetMesh()->GetName(), TEXT("Mesh"));
	EXPECT_EQ(Pickup->GetMesh()->GetAttachParent(), Sphere);
	EXPECT_FALSE(Pickup->GetMesh()->IsCollisionEnabled());
	EXPECT_FLOAT_EQ(Pickup->RespawnTime, 4.0f);
	EXPECT_EQ(Pickup->GetWeaponClass(), ATestShooterPistol::StaticClass()) << "begin play reads the row";
}

TEST_F(ShooterPickupTest, WalkingIntoThePickupGrantsItsWeaponUntilItComesBack)
{
	ATestShooterCharacter* Character = SpawnPlayerCharacter(FVector(0.0, 0.0, 100.0));
	ASSERT_NE(Character, nullptr);
	// Moving the actor updates its overlaps within the call, so the weapon is there without a
	// tick.
	Character->SetActorLocation(FVector(600.0, 0.0, 100.0));
	ASSERT_NE(Character->GetCurrentWeapon(), nullptr) << "the sphere's overlap granted the weapon";
	EXPECT_TRUE(Character->GetCurrentWeapon()->IsA<ATestShooterPistol>());
	EXPECT_TRUE(Pickup->IsHidden());
	EXPECT_FALSE(Pickup->GetSphereCollision()->IsCollisionEnabled());
	EXPECT_FALSE(Pickup->GetActorEnableCollision());

	// The character walks on; one still standing there would take the returned pickup again.
	Character->SetActorLocation(FVector(0.0, 0.0, 100.0));
	// The checks at 3.9 s and 4.1 s lie on either side of the respawn time of 4 s.
	TickFor(3.9f);
	EXPECT_TRUE(Pickup->IsHidden());
	EXPECT_EQ(Pickup->Respawns, 0);
	TickFor(0.2f);
	EXPECT_FALSE(Pickup->IsHidden());
	EXPECT_EQ(Pickup->Respawns, 1);
	// Being visible again is not enough: without the sphere's collision the pickup could be seen
	// but never taken.
	EXPECT_TRUE(Pickup->GetSphereCollision()->IsCollisionEnabled()) << "the respawn event finished the respawn";
}

TEST_F(ShooterPickupTest, OnlyAuthorityAndWeaponHoldersTakePickups)
{
	AActor* Crate = AddWall(FVector(-600.0, 0.0, 100.0), FVector(10.0, 10.0, 10.0));
	Touch(Crate);
	EXPECT_FALSE(Pickup->IsHidden()) << "a crate carries no weapons";
	// Placed 900 cm from the pickup, so only the direct call below can touch it.
	ATestShooterCharacter* Character = SpawnPlayerCharacter(FVector(-300.0, 0.0, 100.0));
	// The character could hold weapons, so the lowered role is the only thing left to refuse the
	// grant. It is set before the touch, as the handler asks for authority at that moment.
	Pickup->SetRole(ROLE_SimulatedProxy);
	Touch(Character);
	EXPECT_FALSE(Pickup->IsHidden()) << "a client's copy grants nothing";
	EXPECT_EQ(Character->GetCurrentWeapon(), nullptr);
}

TEST_F(ShooterPickupTest, AMissingRowGivesNothingAndTheTableChecksItsRows)
{
	FWeaponTableRow Row;
	// A default FName is the none name, which the table refuses as a key.
	EXPECT_FALSE(Table->AddRow(FName(), Row)) << "a row needs a name";
	EXPECT_EQ(Table->FindRow<FWeaponTableRow>(FName(TEXT("Rifle")), TEXT("test")), nullptr);
	FDataTableRowHandle Handle;
	// The handle has neither a table nor a row name, and the lookup answers null.
	EXPECT_EQ(Handle.GetRow<FWeaponTableRow>(TEXT("test")), nullptr);

	// Spawned without a weapon row, so its weapon class stays null after begin play.
	ATestShooterPickup* Empty = Spawn<ATestShooterPickup>(ATestShooterPickup::StaticClass(), FVector(-900.0, 0.0, 0.0));
	ASSERT_NE(Empty, nullptr);
	EXPECT_EQ(Empty->GetWeaponClass(), nullptr);
	ATestShooterCharacter* Character = SpawnPlayerCharacter(FVector(-300.0, 0.0, 100.0));
	FHitResult None;
	// The character is a valid taker here, so the missing weapon class alone leaves it
	// empty-handed.
	Empty->OnOverlap(Empty->GetSphereCollision(), Character, nullptr, 0, false, None);
	EXPECT_TRUE(Character->GetOwnedWeapons().IsEmpty());
}
} // namespace
