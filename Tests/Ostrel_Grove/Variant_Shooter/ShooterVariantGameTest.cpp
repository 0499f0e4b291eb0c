// The shooter sample started from its map: the spawner brings its enemies in turn; an enemy's state tree senses the
// player, faces it and shoots while it sees it, and stops when a wall comes between them; the team scores count the
// deaths of either side.

#include "Ostrel_Grove/Framework/VariantGameTest.h"

#include "Engine/AI/StateTreeAIComponent.h"
#include "Engine/Components/StaticMeshComponent.h"
#include "Engine/GameFramework/GameplayStatics.h"
#include "Engine/GameFramework/StaticMeshActor.h"
#include "Engine/World/ActorIterator.h"
#include "CoreUObject/UObjectGlobals.h"
#include "Engine/Assets/StaticMesh.h"
#include "Ostrel_Grove/Variant_Shooter/AI/ShooterAIController.h"
#include "Ostrel_Grove/Variant_Shooter/ShooterCharacter.h"
#include "Ostrel_Grove/Variant_Shooter/ShooterGameMode.h"
#include "Ostrel_Grove/Variant_Shooter/ShooterNPC.h"

namespace
{
class ShooterVariantGameTest : public FVariantGameTest
{
protected:
	// A dead enemy can stay in the world for a while, so enemies tagged "Dead" are left out as
	// well as those being destroyed.
	TArray<AShooterNPC*> LivingEnemies() const
	{
		TArray<AShooterNPC*> Enemies;
		for (TActorIterator<AShooterNPC> It(World); It; ++It)
		{
			if (!It->IsActorBeingDestroyed() && !It->ActorHasTag(FName(TEXT("Dead"))))
			{
				Enemies.Add(*It);
			}
		}
		return Enemies;
	}

	// Gives an empty list when the enemy has no controller or one of another class, so callers can
	// ask about a dead enemy too.
	static TArray<FName> StatesOf(const AShooterNPC& Enemy)
	{
		const AShooterAIController* AI = Cast<AShooterAIController>(Enemy.GetController());
		return AI ? AI->GetStateTreeAI()->GetActiveStateNames() : TArray<FName>();
	}

	// Runs until the enemy's tree is in the state, at most Seconds.
	bool RunUntilState(const AShooterNPC& Enemy, const TCHAR* State, double Seconds)
	{
		// The state is checked before each frame is run, so a tree already in the state returns
		// true without moving time on.
		for (double Time = 0.0; Time < Seconds; Time += FrameTime)
		{
			if (StatesOf(Enemy).Contains(FName(State)))
			{
				return true;
			}
			Run(FrameTime);
		}
		// The loop ends after running a frame, and this check covers the state which that last
		// frame led to.
		return StatesOf(Enemy).Contains(FName(State));
	}
};

TEST_F(ShooterVariantGameTest, AnEnemySensesFacesAndShootsThePlayerWhileItSeesIt)
{
	StartGame(TEXT("/Game/Variant_Shooter/Maps/Lvl_Shooter"));
	AShooterCharacter* Player = Cast<AShooterCharacter>(Controller->GetPawn());
	ASSERT_NE(Player, nullptr);
	EXPECT_TRUE(Player->ActorHasTag(FName(TEXT("Player"))));
	EXPECT_TRUE(LivingEnemies().IsEmpty()) << "the spawner waits its initial delay";
	// Long enough for the initial delay to pass and the first enemy to appear.
	Run(1.5);
	TArray<AShooterNPC*> Enemies = LivingEnemies();
	ASSERT_EQ(Enemies.Num(), 1) << "one enemy at a time";
	AShooterNPC* Enemy = Enemies[0];
	const AShooterAIController* AI = Cast<AShooterAIController>(Enemy->GetController());
	ASSERT_NE(AI, nullptr) << "the enemy is possessed by its state tree controller";
	EXPECT_TRUE(AI->GetStateTreeAI()->IsRunning());

	// The loops below depend on the attack having begun, so a failure here ends the test.
	ASSERT_TRUE(RunUntilState(*Enemy, TEXT("Attack"), 3.0)) << "it sees the player 12 m ahead";
	EXPECT_EQ(AI->GetCurrentEnemy(), Player);
	EXPECT_EQ(AI->GetFocusActor(), Player) << "it faces its target";
	EXPECT_TRUE(Enemy->IsShooting());
	// Read once the attack has begun; the loop below waits for a single drop below this value, for
	// at most 3 seconds.
	const float FullHealth = Player->GetCurrentHP();
	for (double Time = 0.0; Time < 3.0 && Player->GetCurrentHP() >= FullHealth; Time += FrameTime)
	{
		Run(FrameTime);
	}
	EXPECT_LT(Player->GetCurrentHP(), FullHealth) << "its shots hit the player";

	// A wall between them: the line of sight is lost, the enemy stops shooting and waits.
	const FVector Between = (Player->GetActorLocation() + Enemy->GetActorLocation()) / 2.0;
	AStaticMeshActor* Wall = World->SpawnActor<AStaticMeshActor>(AStaticMeshActor::StaticClass(), Between, FRotator::ZeroRotator);
	ASSERT_NE(Wall, nullptr);
	Wall->GetStaticMeshComponent()->SetStaticMesh(LoadObject<UStaticMesh>(nullptr, TEXT("/Engine/BasicShapes/Cube.Cube")));
	// The basic cube is 100 units wide, so this makes a wall 0.5 m thick along X, 10 m wide and 6
	// m high. It blocks the view as long as the two stand apart mainly along X.
	Wall->SetActorScale3D(FVector(0.5, 10.0, 6.0));
	ASSERT_TRUE(RunUntilState(*Enemy, TEXT("Idle"), 2.0)) << "the wall hides the player";
	EXPECT_FALSE(Enemy->IsShooting());
	// Read only after the tree is in Idle, so damage taken before that does not count against the
	// enemy.
	const float Hidden = Player->GetCurrentHP();
	Run(1.0);
	EXPECT_FLOAT_EQ(Player->GetCurrentHP(), Hidden) << "no shots while the player is hidden";

	// The wall goes: it sees the player again and fights on until the player falls, a point for the player's team.
	Wall->Destroy();
	// A longer limit than for the first sighting, as the enemy has to go from Idle back to Attack.
	ASSERT_TRUE(RunUntilState(*Enemy, TEXT("Attack"), 5.0));
	AShooterGameMode* GameMode = Cast<AShooterGameMode>(World->GetAuthGameMode());
	ASSERT_NE(GameMode, nullptr);
	// Being still zero here ties the point checked at the end to the player's death.
	EXPECT_EQ(GameMode->GetTeamScore(Player->TeamByte), 0);
	// Ends as soon as the player falls; the 10 seconds only keep a fight that never ends from
	// hanging the test.
	for (double Time = 0.0; Time < 10.0 && Player->IsAlive(); Time += FrameTime)
	{
		Run(FrameTime);
	}
	EXPECT_FALSE(Player->IsAlive());
	EXPECT_EQ(GameMode->GetTeamScore(Player->TeamByte), 1) << "a death scores for the dead one's team";
}

TEST_F(ShooterVariantGameTest, TheSpawnerBringsTheNextEnemyWhenOneFallsAndScoresItsTeam)
{
	StartGame(TEXT("/Game/Variant_Shooter/Maps/Lvl_Shooter"));
	Run(1.5);
	TArray<AShooterNPC*> Enemies = LivingEnemies();
	ASSERT_EQ(Enemies.Num(), 1);
	AShooterNPC* First = Enemies[0];
	AShooterGameMode* GameMode = Cast<AShooterGameMode>(World->GetAuthGameMode());
	ASSERT_NE(GameMode, nullptr);
	// The damage is meant to kill in one blow. No frame is run before the checks below, so the
	// score, the "Dead" tag and the loss of the controller must all come about within this call.
	UGameplayStatics::ApplyDamage(First, 1000.0f, Controller, Controller->GetPawn(), nullptr);
	EXPECT_EQ(GameMode->GetTeamScore(First->TeamByte), 1);
	EXPECT_TRUE(LivingEnemies().IsEmpty());
	// The cast gives null for a missing controller, and would also do so for one of another class.
	EXPECT_EQ(Cast<AShooterAIController>(First->GetController()), nullptr) << "a dead enemy's controller is gone";
	Run(2.5);
	Enemies = LivingEnemies();
	ASSERT_EQ(Enemies.Num(), 1) << "the second enemy comes after the respawn delay";
	// Only the addresses are compared; First is not dereferenced once time has moved on, as the
	// actor may be gone.
	EXPECT_NE(Enemies[0], First);
	UGameplayStatics::ApplyDamage(Enemies[0], 1000.0f, Controller, Controller->GetPawn(), nullptr);
	// The score is looked up by the second enemy's team, so reaching 2 needs both enemies to be on
	// the same team.
	EXPECT_EQ(GameMode->GetTeamScore(Enemies[0]->TeamByte), 2);
	// Longer than the 2.5 seconds that were enough for the second enemy, so a third would have
	// shown up by now.
	Run(3.0);
	EXPECT_TRUE(LivingEnemies().IsEmpty()) << "two enemies were all the spawner had";
}
} // namespace
