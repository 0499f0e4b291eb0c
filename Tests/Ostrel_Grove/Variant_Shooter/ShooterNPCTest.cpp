// Shooter enemies, their spawner and the team scores: the enemy's weapon and shooting, its loose aim, its single
// death, the spawner's turns and the score board.

#include "Engine/Components/ArrowComponent.h"
#include "Engine/Components/CapsuleComponent.h"
#include "Engine/Components/SkeletalMeshComponent.h"
#include "Ostrel_Grove/Variant_Shooter/ShooterNPCSpawner.h"
#include "Ostrel_Grove/Variant_Shooter/ShooterTestWorld.h"

#include <cmath>

namespace
{
// The fixture for enemies and their spawner, which it places straight into the world without a
// player character. Tests order an enemy to shoot, ask it for aim points or apply damage to it,
// then step time and read the enemy, the projectiles in the world, the Recorder and the game
// mode's scores. Several waits are split just before and just after a delay, so that an event
// coming too early fails as well as one coming too late.
class ShooterNPCTest : public FShooterTestWorld
{
protected:
	ATestShooterNPC* SpawnArmed(const FVector& Location = FVector(0.0, 0.0, 100.0))
	{
		// The weapon class has to be set between the two spawning steps, because the enemy makes
		// its weapon as it begins play. The Recorder joins only after that. A failed spawn returns
		// null to the caller.
		ATestShooterNPC* NPC = World->SpawnActorDeferred<ATestShooterNPC>(ATestShooterNPC::StaticClass(), FTransform(Location));
		if (NPC)
		{
			NPC->WeaponClass = ATestShooterPistol::StaticClass();
			NPC->FinishSpawning(FTransform(Location));
			Recorder->Listen(NPC);
		}
		return NPC;
	}
};

TEST_F(ShooterNPCTest, AnEnemyCarriesItsWeaponClass)
{
	ATestShooterNPC* NPC = SpawnArmed();
	ASSERT_NE(NPC, nullptr);
	AShooterWeapon* Weapon = NPC->GetWeapon();
	ASSERT_NE(Weapon, nullptr);
	EXPECT_EQ(Weapon->GetOwner(), NPC);
	EXPECT_EQ(Weapon->GetInstigator(), NPC);
	EXPECT_EQ(Weapon->GetFirstPersonMesh()->GetAttachParent(), NPC->GetFirstPersonMesh());
	EXPECT_EQ(Weapon->GetThirdPersonMesh()->GetAttachParent(), NPC->GetMesh());
	EXPECT_EQ(NPC->TeamByte, 1);
	EXPECT_FLOAT_EQ(NPC->CurrentHP, 100.0f);
	EXPECT_FLOAT_EQ(NPC->AimRange, 10000.0f);
	EXPECT_FLOAT_EQ(NPC->AimVarianceHalfAngle, 10.0f);
	// Both offsets point downwards: the enemy aims between 35 and 60 cm below its target's
	// location, and the minimum is the smaller drop.
	EXPECT_FLOAT_EQ(NPC->MinAimOffsetZ, -35.0f);
	EXPECT_FLOAT_EQ(NPC->MaxAimOffsetZ, -60.0f);
	EXPECT_EQ(NPC->RagdollCollisionProfile, FName(TEXT("Ragdoll")));

	// Spawned in one step, so its weapon class is still unset when it begins play.
	ATestShooterNPC* Unarmed = Spawn<ATestShooterNPC>(ATestShooterNPC::StaticClass(), FVector(500.0, 0.0, 100.0));
	ASSERT_NE(Unarmed, nullptr);
	EXPECT_EQ(Unarmed->GetWeapon(), nullptr);
	Unarmed->BeginShootingAt(NPC);
	// The flag records the order to shoot, not that a shot was fired.
	EXPECT_TRUE(Unarmed->IsShooting()) << "shooting without a weapon is harmless";
}

TEST_F(ShooterNPCTest, ASemiAutomaticEnemyFiresAgainAfterEachRefireWhileItKeepsShooting)
{
	ATestShooterNPC* NPC = SpawnArmed();
	ATestShooterNPC* Target = SpawnArmed(FVector(3000.0, 0.0, 100.0));
	NPC->BeginShootingAt(Target);
	EXPECT_EQ(NPC->GetCurrentAimTarget(), Target);
	// The first shot is fired inside BeginShootingAt, before any time passes.
	EXPECT_EQ(CountActors<ATestShooterProjectile>(), 1);
	TickFor(1.05f);
	// The weapon is the semi-automatic pistol, which gives the player one shot for each pull. An
	// enemy keeps using it at the refire rate for as long as it is shooting.
	EXPECT_EQ(CountActors<ATestShooterProjectile>(), 3) << "shots at 0, 0.5 and 1 s";
	NPC->EndShooting();
	EXPECT_FALSE(NPC->IsShooting());
	// Two refire times pass, so a shot still pending after EndShooting would show up in the count.
	TickFor(1.0f);
	EXPECT_EQ(CountActors<ATestShooterProjectile>(), 3);
}

TEST_F(ShooterNPCTest, TheEnemyAimsBelowItsTargetWithinItsCone)
{
	// Unarmed, so that no projectile of its own stands in its view.
	ATestShooterNPC* NPC = Spawn<ATestShooterNPC>(ATestShooterNPC::StaticClass(), FVector(0.0, 0.0, 100.0));
	ATestShooterNPC* Target = Spawn<ATestShooterNPC>(ATestShooterNPC::StaticClass(), FVector(2000.0, 0.0, 100.0));
	NPC->BeginShootingAt(Target);
	const FVector Eye = NPC->GetFirstPersonViewLocation();
	// The cone's half angle is 10 degrees. The 2 added degrees cover the random drop, which strays
	// up to 12.5 cm from the middle used below, about 0.36 degrees at 2000 cm.
	const double ConeCosine = std::cos(FMath::DegreesToRadians(10.0 + 2.0));
	// Both extremes start beyond any possible height, so the first sample replaces them.
	double LowestZ = 1e9;
	double HighestZ = -1e9;
	for (int32 Sample = 0; Sample < 200; ++Sample)
	{
		const FVector Aim = NPC->ComputeAimPoint();
		// 47.5 is the middle of the 35 to 60 cm drop.
		const FVector Centre = Target->GetActorLocation() - FVector(0.0, 0.0, 47.5);
		EXPECT_GE((Aim - Eye).GetSafeNormal() | (Centre - Eye).GetSafeNormal(), ConeCosine);
		const FVector Along = (Aim - Eye).GetSafeNormal();
		// The aim point may lie in front of or behind the target, so its ray is stretched or
		// shortened to the target's X before heights are compared. The division holds because the
		// narrow cone keeps the ray close to +X.
		const double ZAtTarget = Eye.Z + Along.Z * ((Target->GetActorLocation().X - Eye.X) / Along.X);
		LowestZ = FMath::Min(LowestZ, ZAtTarget);
		HighestZ = FMath::Max(HighestZ, ZAtTarget);
	}
	// The spread is the cone's (about 350 cm either way at 20 m), around a point below the target's centre.
	EXPECT_LT(LowestZ, Target->GetActorLocation().Z - 150.0);
	// An aim without spread would stay 35 to 60 cm below the target's location and fail both
	// limits. Seen from the middle of that drop, the limits lie 102.5 cm down and 147.5 cm up,
	// well inside the cone's reach.
	EXPECT_GT(HighestZ, Target->GetActorLocation().Z + 100.0);

	// Without a target the enemy aims along its view.
	ATestShooterNPC* Idle = Spawn<ATestShooterNPC>(ATestShooterNPC::StaticClass(), FVector(0.0, 800.0, 100.0));
	const FVector Forward = Idle->GetFirstPersonViewDirection();
	// No target means no drop to allow for, so half a degree of slack is enough.
	EXPECT_GE((Idle->ComputeAimPoint() - Idle->GetFirstPersonViewLocation()).GetSafeNormal() | Forward, std::cos(FMath::DegreesToRadians(10.5)));
}

TEST_F(ShooterNPCTest, AnEnemyDiesOnceFallsAsARagdollAndGoesAfterItsTime)
{
	ATestShooterNPC* NPC = SpawnArmed();
	EXPECT_FLOAT_EQ(UGameplayStatics::ApplyDamage(NPC, 60.0f, nullptr, nullptr, nullptr), 60.0f);
	EXPECT_FALSE(NPC->IsDead());
	// 40 health is left, yet the call returns the full 60, as with the player character.
	EXPECT_FLOAT_EQ(UGameplayStatics::ApplyDamage(NPC, 60.0f, nullptr, nullptr, nullptr), 60.0f);
	EXPECT_TRUE(NPC->IsDead());
	EXPECT_EQ(Recorder->Deaths, 1);
	EXPECT_TRUE(NPC->ActorHasTag(FName(TEXT("Dead"))));
	EXPECT_EQ(GameMode->GetTeamScore(1), 1);
	// The capsule stops colliding and the mesh takes over with its own profile; otherwise the
	// falling body would still stand inside an upright capsule.
	EXPECT_FALSE(NPC->GetCapsuleComponent()->IsCollisionEnabled());
	EXPECT_EQ(NPC->GetMesh()->GetCollisionProfileName(), FName(TEXT("Ragdoll")));
	EXPECT_TRUE(NPC->GetMesh()->IsSimulatingPhysics());
	EXPECT_FLOAT_EQ(UGameplayStatics::ApplyDamage(NPC, 60.0f, nullptr, nullptr, nullptr), 0.0f);
	EXPECT_EQ(Recorder->Deaths, 1);
	// The blow after death adds neither a second death nor a second point.
	EXPECT_EQ(GameMode->GetTeamScore(1), 1);
	TickFor(4.9f);
	EXPECT_FALSE(NPC->IsActorBeingDestroyed());
	TickFor(0.2f);
	EXPECT_TRUE(NPC->IsActorBeingDestroyed());
}

TEST_F(ShooterNPCTest, TheSpawnerBringsItsEnemiesInTurn)
{
	AShooterNPCSpawner* Spawner = World->SpawnActorDeferred<AShooterNPCSpawner>(AShooterNPCSpawner::StaticClass(), FTransform(FVector(1000.0, 0.0, 0.0)));
	ASSERT_NE(Spawner, nullptr);
	// The class and the count must be in place before play begins for the spawner.
	Spawner->NPCClass = ATestShooterNPC::StaticClass();
	Spawner->SpawnCount = 3;
	Spawner->FinishSpawning(FTransform(FVector(1000.0, 0.0, 0.0)));
	EXPECT_EQ(Spawner->GetSpawnCapsule()->GetName(), TEXT("Spawn Capsule"));
	// The half height is also 90, so the capsule's lower end rests at the spawner's origin.
	EXPECT_TRUE(Spawner->GetSpawnCapsule()->GetRelativeLocation().Equals(FVector(0.0, 0.0, 90.0)));
	EXPECT_FLOAT_EQ(Spawner->GetSpawnCapsule()->GetUnscaledCapsuleRadius(), 35.0f);
	EXPECT_FLOAT_EQ(Spawner->GetSpawnCapsule()->GetUnscaledCapsuleHalfHeight(), 90.0f);
	EXPECT_FALSE(Spawner->GetSpawnCapsule()->IsCollisionEnabled());
	EXPECT_EQ(Spawner->GetSpawnDirection()->GetName(), TEXT("Spawn Direction"));

	// A dead enemy stays in the world for 5 s as a body, so counting actors would mix bodies with
	// the living. This collects only those not dead.
	auto Living = [this] {
		TArray<AActor*> Found;
		UGameplayStatics::GetAllActorsOfClass(World, ATestShooterNPC::StaticClass(), Found);
		TArray<ATestShooterNPC*> Alive;
		for (AActor* Actor : Found)
		{
			if (!Cast<ATestShooterNPC>(Actor)->IsDead())
			{
				Alive.Add(Cast<ATestShooterNPC>(Actor));
			}
		}
		return Alive;
	};
	TickFor(4.9f);
	EXPECT_TRUE(Living().IsEmpty());
	TickFor(0.2f);
	// Each turn kills the one living enemy and checks that the next does not come within 4.9 s but
	// is there by 5.1 s. After the third death the same wait brings nobody.
	for (int32 Turn = 0; Turn < 3; ++Turn)
	{
		TArray<ATestShooterNPC*> Alive = Living();
		ASSERT_EQ(Alive.Num(), 1) << Turn;
		// The distance is flat because the enemy appears above the spawner's origin, in its raised
		// capsule.
		EXPECT_LT(FVector::Dist2D(Alive[0]->GetActorLocation(), FVector(1000.0, 0.0, 0.0)), 1.0) << Turn;
		UGameplayStatics::ApplyDamage(Alive[0], 200.0f, nullptr, nullptr, nullptr);
		TickFor(4.9f);
		EXPECT_TRUE(Living().IsEmpty()) << Turn;
		TickFor(0.2f);
	}
	EXPECT_TRUE(Living().IsEmpty()) << "three enemies in all";
	TickFor(10.0f);
	EXPECT_TRUE(Living().IsEmpty());
}

TEST_F(ShooterNPCTest, WithoutAnEnemyClassTheSpawnerMakesNothing)
{
	ASSERT_NE(Spawn<AShooterNPCSpawner>(AShooterNPCSpawner::StaticClass(), FVector::ZeroVector), nullptr);
	// Longer than the 5 s after which a spawner with a class brings its first enemy.
	TickFor(6.0f);
	EXPECT_EQ(CountActors<AShooterNPC>(), 0);
}

// The score board needs the first player in place when the game mode begins play.
class ShooterScoreTest : public FShooterTestWorld
{
protected:
	void SetUp() override
	{
		// The hook has to be stored before the base set-up, which runs it just ahead of begin
		// play. The player and the widget class must exist by then, since the game mode makes its
		// board at that moment.
		BeforeBeginPlay = [this] {
			FirstPlayer = World->SpawnActor<APlayerController>(APlayerController::StaticClass());
			FirstPlayer->SetPlayer(LocalPlayer);
			World->GetAuthGameMode<AShooterGameMode>()->ShooterUIClass = UTestShooterUI::StaticClass();
		};
		FShooterTestWorld::SetUp();
	}

	APlayerController* FirstPlayer = nullptr;
};

TEST_F(ShooterScoreTest, EachTeamPointIsCountedAndShown)
{
	UTestShooterUI* Board = Cast<UTestShooterUI>(GameMode->ShooterUI);
	ASSERT_NE(Board, nullptr);
	EXPECT_TRUE(Board->IsInViewport());
	EXPECT_EQ(Board->GetOwningPlayer(), FirstPlayer);
	GameMode->AddTeamPoint(1);
	GameMode->AddTeamPoint(0);
	GameMode->AddTeamPoint(1);
	EXPECT_EQ(GameMode->GetTeamScore(0), 1);
	EXPECT_EQ(GameMode->GetTeamScore(1), 2);
	// A team that never scored reads as 0.
	EXPECT_EQ(GameMode->GetTeamScore(7), 0);
	// Each point sends one "team:score" entry, for the scoring team only. Points for teams 1, 0
	// and 1 give 1:1, 0:1 and 1:2.
	EXPECT_EQ(Board->Scores, (TArray<FString>{TEXT("1:1"), TEXT("0:1"), TEXT("1:2")}));
}

TEST_F(ShooterNPCTest, WithoutAPlayerAtBeginPlayPointsAreCountedWithoutABoard)
{
	// This fixture installs no begin-play hook, so no player was there when the board would have
	// been made. The count is kept apart from the board and works without it.
	EXPECT_EQ(GameMode->ShooterUI, nullptr);
	GameMode->AddTeamPoint(3);
	EXPECT_EQ(GameMode->GetTeamScore(3), 1);
}
} // namespace
