// The shooter enemies' AI: the controller's make-up, possession and death, its perception relays, the target
// query context, and the state tree nodes with their instance data.

#include "Engine/AI/AIPerceptionComponent.h"
#include "Engine/AI/EnvQueryItemType_Actor.h"
#include "Engine/AI/StateTreeAIComponent.h"
#include "Engine/AI/StateTreeExecutionContext.h"
#include "Ostrel_Grove/Variant_Shooter/AI/EnvQueryContext_Target.h"
#include "Ostrel_Grove/Variant_Shooter/AI/ShooterStateTreeUtility.h"
#include "Ostrel_Grove/Variant_Shooter/ShooterTestWorld.h"

#include <functional>

namespace
{
// Checks the enemy AI with a live controller, the enemy it possesses and a player character 10 m
// ahead. Several tests run state tree nodes by hand: they fill a node's instance data, enter, test
// or exit it through an execution context, and read the outcome from the returned status, the
// data, the controller or the enemy. For the sensing tests a task is already running, and stimuli
// given to the perception component reach its data through the controller's relays. Tables whose
// rows move actors or add walls rebuild the fixture for each row.
class ShooterAITest : public FShooterTestWorld
{
public:
	void SetUp() override
	{
		FShooterTestWorld::SetUp();
		NPC = Spawn<ATestShooterNPC>(ATestShooterNPC::StaticClass(), FVector(0.0, 0.0, 100.0));
		ASSERT_NE(NPC, nullptr);
		Controller = Spawn<ATestShooterAIController>(ATestShooterAIController::StaticClass(), FVector::ZeroVector);
		ASSERT_NE(Controller, nullptr);
		Controller->Possess(NPC);
		Player = Spawn<ATestShooterCharacter>(ATestShooterCharacter::StaticClass(), FVector(1000.0, 0.0, 100.0));
		ASSERT_NE(Player, nullptr);
		Player->Tags.Add(FName(TEXT("Player")));
	}

protected:
	// Describes an entry into a state that was already active. The tasks answer it without fresh
	// work: no focus is set and no new number is drawn.
	FStateTreeTransitionResult Sustained() const
	{
		FStateTreeTransitionResult Transition;
		Transition.ChangeType = EStateTreeStateChangeType::Sustained;
		return Transition;
	}

public:
	// Public because the table rows' lambdas reach these through a ShooterAITest reference, and
	// C++ refuses a derived test class protected access through a reference to its base.
	ATestShooterNPC* NPC = nullptr;
	ATestShooterAIController* Controller = nullptr;
	ATestShooterCharacter* Player = nullptr;
};

TEST_F(ShooterAITest, PossessingAnEnemyTagsItAndStartsTheTree)
{
	const UStateTreeAIComponent* Tree = Controller->GetStateTreeAI();
	ASSERT_NE(Tree, nullptr);
	EXPECT_EQ(Tree->GetName(), TEXT("StateTreeAI"));
	EXPECT_FALSE(Tree->bStartLogicAutomatically);
	EXPECT_EQ(Controller->GetAIPerception()->GetName(), TEXT("AIPerception"));
	EXPECT_EQ(Controller->TeamTag, FName(TEXT("Enemy")));
	EXPECT_TRUE(NPC->ActorHasTag(FName(TEXT("Enemy"))));
	EXPECT_TRUE(Tree->IsRunning());

	ATestShooterAIController* Other = Spawn<ATestShooterAIController>(ATestShooterAIController::StaticClass(), FVector::ZeroVector);
	EXPECT_FALSE(Other->GetStateTreeAI()->IsRunning()) << "the tree waits for an enemy to drive";
	Other->Possess(Player);
	EXPECT_FALSE(Other->GetStateTreeAI()->IsRunning()) << "a player character is not an enemy";
}

TEST_F(ShooterAITest, TheControllerOfADeadEnemyStopsItsTreeAndGoes)
{
	FStateTreeShootAtTargetTask Shoot;
	FStateTreeShootAtTargetInstanceData Data;
	Data.Character = NPC;
	Data.Target = Player;
	// The shooting task is entered through the tree's own context, so that stopping the tree also
	// exits it; a separate context would not show that.
	FStateTreeExecutionContext& Context = Controller->GetStateTreeAI()->GetExecutionContext();
	ASSERT_EQ(Context.EnterState(Shoot, Data), EStateTreeRunStatus::Running);
	// Without this the later check that shooting has stopped would prove nothing.
	ASSERT_TRUE(NPC->IsShooting());

	UGameplayStatics::ApplyDamage(NPC, 500.0f, nullptr, nullptr, nullptr);
	EXPECT_FALSE(Controller->GetStateTreeAI()->IsRunning());
	EXPECT_FALSE(NPC->IsShooting()) << "stopping the tree left its shooting task";
	EXPECT_EQ(NPC->GetController(), nullptr);
	// The destroyed controller can still be asked, because Unreal frees the object later, at
	// garbage collection.
	EXPECT_TRUE(Controller->IsActorBeingDestroyed());
}

TEST_F(ShooterAITest, PerceptionReachesOnlyTheBoundRelays)
{
	TArray<FString> Calls;
	FAIStimulus Stimulus;
	Controller->GetAIPerception()->RegisterStimulus(Player, Stimulus);
	Controller->GetAIPerception()->ForgetActor(Player);
	EXPECT_TRUE(Calls.IsEmpty());
	Controller->PerceptionUpdatedRelay.BindLambda([&Calls](AActor* Actor, const FAIStimulus& Seen) { Calls.Add(TEXT("updated ") + Actor->GetName()); });
	Controller->PerceptionForgottenRelay.BindLambda([&Calls](AActor* Actor) { Calls.Add(TEXT("forgotten ") + Actor->GetName()); });
	Controller->GetAIPerception()->RegisterStimulus(Player, Stimulus);
	Controller->GetAIPerception()->ForgetActor(Player);
	Controller->GetAIPerception()->ForgetActor(Player);
	EXPECT_EQ(Calls, (TArray<FString>{TEXT("updated ") + Player->GetName(), TEXT("forgotten ") + Player->GetName()}))
		<< "an actor no longer known is not forgotten twice";
}

TEST_F(ShooterAITest, TheTargetContextNamesTheCurrentEnemyOrTheControllerItself)
{
	const UEnvQueryContext_Target* Target = GetDefault<UEnvQueryContext_Target>();
	struct FCase
	{
		const char* Name;
		// Functions, not values, because calling one can also arrange the enemy, and that has to
		// happen when the row runs.
		std::function<UObject*()> Querier;
		std::function<AActor*()> Expected;
	};
	// The fixture is not rebuilt between rows: the row that destroys the player comes after those
	// that need it alive, and the last row does not use it.
	const FCase Cases[] = {
		{"enemy known", [this] { Controller->SetCurrentEnemy(Player); return Controller; }, [this] { return Player; }},
		{"no enemy", [this] { Controller->SetCurrentEnemy(nullptr); return Controller; }, [this] { return Controller; }},
		{"enemy gone", [this] { Controller->SetCurrentEnemy(Player); Player->Destroy(); return Controller; }, [this] { return Controller; }},
		{"another querier", [this] { return NPC; }, [] { return nullptr; }},
	};
	for (const FCase& Case : Cases)
	{
		FEnvQueryInstance Query;
		// Sets or clears the enemy as a side effect in most rows, so it comes before
		// ProvideContext.
		Query.Owner = Case.Querier();
		FEnvQueryContextData Data;
		Target->ProvideContext(Query, Data);
		AActor* Expected = Case.Expected();
		if (!Expected)
		{
			EXPECT_EQ(Data.NumValues, 0) << Case.Name;
			continue;
		}
		ASSERT_EQ(Data.NumValues, 1) << Case.Name;
		EXPECT_EQ(Data.ValueType, UEnvQueryItemType_Actor::StaticClass()) << Case.Name;
		EXPECT_EQ(Data.Actors[0].Get(), Expected) << Case.Name;
	}
}

TEST_F(ShooterAITest, FacingTasksSetAndClearTheGameplayFocus)
{
	FStateTreeExecutionContext Context(Controller);
	FStateTreeFaceActorTask FaceActor;
	FStateTreeFaceActorInstanceData ActorData;
	EXPECT_EQ(Context.EnterState(FaceActor, ActorData), EStateTreeRunStatus::Failed) << "no controller";
	ActorData.Controller = Controller;
	ActorData.ActorToFaceTowards = Player;
	EXPECT_EQ(Context.EnterState(FaceActor, ActorData, Sustained()), EStateTreeRunStatus::Running);
	EXPECT_EQ(Controller->GetFocusActor(), nullptr) << "a sustained state does nothing";
	EXPECT_EQ(Context.EnterState(FaceActor, ActorData), EStateTreeRunStatus::Running);
	EXPECT_EQ(Controller->GetFocusActorForPriority(EAIFocusPriority::Gameplay), Player);
	Context.ExitState(FaceActor);
	EXPECT_EQ(Controller->GetFocusActor(), nullptr);

	FStateTreeFaceLocationTask FaceLocation;
	FStateTreeFaceLocationInstanceData LocationData;
	EXPECT_EQ(Context.EnterState(FaceLocation, LocationData), EStateTreeRunStatus::Failed);
	LocationData.Controller = Controller;
	LocationData.FaceLocation = FVector(0.0, 700.0, 100.0);
	EXPECT_EQ(Context.EnterState(FaceLocation, LocationData), EStateTreeRunStatus::Running);
	EXPECT_TRUE(Controller->GetFocalPointForPriority(EAIFocusPriority::Gameplay).Equals(FVector(0.0, 700.0, 100.0)));
	// The controller turns its enemy toward the point.
	Tick();
	// The point lies along +Y from the enemy at (0, 0, 100), so the yaw is atan2(700, 0) = 90
	// degrees.
	EXPECT_NEAR(NPC->GetActorRotation().Yaw, 90.0, 1.0);
	Context.ExitState(FaceLocation);
	EXPECT_TRUE(Controller->GetFocalPoint().IsZero());
}

TEST_F(ShooterAITest, TheRandomNumberTaskPutsItsBoundsInOrder)
{
	FStateTreeExecutionContext Context(Controller);
	FStateTreeSetRandomFloatTask Random;
	FStateTreeSetRandomFloatData Data;
	// The bounds start reversed. The first entry swaps them in the data itself, so the draws after
	// it begin with 1 and 5 in order.
	Data.MinValue = 5.0f;
	Data.MaxValue = 1.0f;
	for (int32 Draw = 0; Draw < 50; ++Draw)
	{
		EXPECT_EQ(Context.EnterState(Random, Data), EStateTreeRunStatus::Running);
		Context.ExitState(Random);
		EXPECT_FLOAT_EQ(Data.MinValue, 1.0f);
		EXPECT_FLOAT_EQ(Data.MaxValue, 5.0f);
		EXPECT_GE(Data.OutValue, 1.0f);
		EXPECT_LE(Data.OutValue, 5.0f);
	}
	// This value lies outside 1 to 5, so a fresh draw could not go unnoticed.
	Data.OutValue = -1.0f;
	Context.EnterState(Random, Data, Sustained());
	EXPECT_FLOAT_EQ(Data.OutValue, -1.0f);
}

TEST_F(ShooterAITest, TheShootingTaskNeedsItsEnemyAndTarget)
{
	FStateTreeExecutionContext Context(Controller);
	FStateTreeShootAtTargetTask Shoot;
	FStateTreeShootAtTargetInstanceData Data;
	Data.Character = NPC;
	EXPECT_EQ(Context.EnterState(Shoot, Data), EStateTreeRunStatus::Failed);
	EXPECT_FALSE(NPC->IsShooting());
	Data.Target = Player;
	EXPECT_EQ(Context.EnterState(Shoot, Data), EStateTreeRunStatus::Running);
	EXPECT_TRUE(NPC->IsShooting());
	EXPECT_EQ(NPC->GetCurrentAimTarget(), Player);
	Context.ExitState(Shoot);
	EXPECT_FALSE(NPC->IsShooting());
}

// The sensing task running for the enemy, which faces +X with the player 10 m ahead.
class ShooterSenseTest : public ShooterAITest
{
public:
	void SetUp() override
	{
		ShooterAITest::SetUp();
		Context = std::make_unique<FStateTreeExecutionContext>(Controller);
		// The table test calls SetUp again on the same object, so what an earlier row left in the
		// data has to go.
		Data = FStateTreeSenseEnemiesInstanceData();
		Data.Controller = Controller;
		Data.Character = NPC;
		Data.SenseTag = FName(TEXT("Player"));
		Data.DirectLineOfSightCone = 60.0f;
		// Entering binds the controller's relays, and the task goes on writing to Data as stimuli
		// arrive, so Data and Sense have to outlive this call and are members, not locals.
		ASSERT_EQ(Context->EnterState(Sense, Data), EStateTreeRunStatus::Running);
	}

	void TearDown() override
	{
		Context.reset();
		ShooterAITest::TearDown();
	}

protected:
	// Sends a stimulus down the full path: the perception component passes it to the controller,
	// whose relay calls the sensing task.
	void Sensed(AActor* Actor, const FVector& Where, float Strength = 1.0f)
	{
		FAIStimulus Stimulus;
		Stimulus.StimulusLocation = Where;
		Stimulus.Strength = Strength;
		Controller->GetAIPerception()->RegisterStimulus(Actor, Stimulus);
	}

public:
	std::unique_ptr<FStateTreeExecutionContext> Context;
	FStateTreeSenseEnemiesTask Sense;
	FStateTreeSenseEnemiesInstanceData Data;
};

TEST_F(ShooterSenseTest, ATaggedActorSeenAheadBecomesTheTarget)
{
	Data.bHasInvestigateLocation = true;
	Sensed(Player, Player->GetActorLocation());
	EXPECT_EQ(Data.TargetActor, Player);
	EXPECT_TRUE(Data.bHasTarget);
	EXPECT_FALSE(Data.bHasInvestigateLocation);
	EXPECT_EQ(Controller->GetCurrentEnemy(), Player);
}

TEST_F(ShooterSenseTest, AnActorWithoutTheTagIsIgnored)
{
	Player->Tags.Reset();
	// Even a strength of 5, well above the helper's default of 1, leaves no place to investigate.
	Sensed(Player, Player->GetActorLocation(), 5.0f);
	EXPECT_EQ(Data.TargetActor, nullptr);
	EXPECT_FALSE(Data.bHasTarget);
	EXPECT_FALSE(Data.bHasInvestigateLocation);
	EXPECT_EQ(Controller->GetCurrentEnemy(), nullptr);
}

TEST_F(ShooterSenseTest, WhatIsNotSeenDirectlyLeavesThePlaceOfTheStrongestStimulus)
{
	struct FCase
	{
		const char* Name;
		std::function<void(ShooterSenseTest&)> Arrange;
		FVector Where;
	};
	const FCase Cases[] = {
		{"behind", [](ShooterSenseTest& T) { T.Player->SetActorLocation(FVector(-1000.0, 0.0, 100.0)); }, FVector(-1000.0, 0.0, 100.0)},
		{"behind a wall", [](ShooterSenseTest& T) { T.AddWall(FVector(500.0, 0.0, 150.0), FVector(20.0, 400.0, 300.0)); }, FVector(1000.0, 0.0, 100.0)},
	};
	for (const FCase& Case : Cases)
	{
		// A fresh fixture removes the moved player or wall and the remembered strength. Without it
		// the 0.9 that ends the first row would outrank the 0.5 that opens the second, and no new
		// place would be stored.
		TearDown();
		SetUp();
		Case.Arrange(*this);
		Sensed(Player, Case.Where, 0.5f);
		EXPECT_EQ(Data.TargetActor, nullptr) << Case.Name;
		EXPECT_TRUE(Data.bHasInvestigateLocation) << Case.Name;
		EXPECT_TRUE(Data.InvestigateLocation.Equals(Case.Where)) << Case.Name;
		EXPECT_FLOAT_EQ(Data.LastStimulusStrength, 0.5f) << Case.Name;
		// The place is shifted 3 m sideways so that a wrongly accepted stimulus would show: 0.4 is
		// below the remembered 0.5, while the 0.9 further down beats it and moves the place.
		Sensed(Player, Case.Where + FVector(0.0, 300.0, 0.0), 0.4f);
		EXPECT_TRUE(Data.InvestigateLocation.Equals(Case.Where)) << Case.Name << ": a weaker stimulus does not move it";
		Sensed(Player, Case.Where + FVector(0.0, 300.0, 0.0), 0.9f);
		EXPECT_TRUE(Data.InvestigateLocation.Equals(Case.Where + FVector(0.0, 300.0, 0.0))) << Case.Name;
	}
}

TEST_F(ShooterSenseTest, ForgettingTheTargetClearsWhatTheTaskKnew)
{
	Sensed(Player, Player->GetActorLocation());
	Controller->SetFocus(Player);
	ATestShooterCharacter* Other = Spawn<ATestShooterCharacter>(ATestShooterCharacter::StaticClass(), FVector(0.0, 900.0, 100.0));
	FAIStimulus Stimulus;
	// Forgetting an actor that perception does not know sends nothing, so this one has to be
	// registered first.
	Controller->GetAIPerception()->RegisterStimulus(Other, Stimulus);
	Controller->GetAIPerception()->ForgetActor(Other);
	EXPECT_EQ(Data.TargetActor, Player) << "forgetting someone else keeps the target";
	Controller->GetAIPerception()->ForgetActor(Player);
	EXPECT_EQ(Data.TargetActor, nullptr);
	EXPECT_FALSE(Data.bHasTarget);
	EXPECT_FALSE(Data.bHasInvestigateLocation);
	// Back at zero, so that old stimuli do not outrank whatever is sensed next.
	EXPECT_FLOAT_EQ(Data.LastStimulusStrength, 0.0f);
	EXPECT_EQ(Controller->GetCurrentEnemy(), nullptr);
	EXPECT_EQ(Controller->GetFocusActor(), nullptr);
}

TEST_F(ShooterSenseTest, AfterTheTaskEndsItsRelaysAreFreeAndItsDataUntouched)
{
	Context->ExitState(Sense);
	EXPECT_FALSE(Controller->PerceptionUpdatedRelay.IsBound());
	EXPECT_FALSE(Controller->PerceptionForgottenRelay.IsBound());

	// A handler kept from the task's time does nothing once the task is over.
	ASSERT_EQ(Context->EnterState(Sense, Data), EStateTreeRunStatus::Running);
	// The copy keeps the task's handler after ExitState has unbound the relay itself.
	const FShooterPerceptionUpdatedDelegate Kept = Controller->PerceptionUpdatedRelay;
	Context->ExitState(Sense);
	FAIStimulus Stimulus;
	Stimulus.StimulusLocation = Player->GetActorLocation();
	// The player still stands in plain view, so a task still active would take it as its target.
	Kept.ExecuteIfBound(Player, Stimulus);
	EXPECT_EQ(Data.TargetActor, nullptr);
	EXPECT_EQ(Controller->GetCurrentEnemy(), nullptr);

	// A failed entry is still left like any other.
	FStateTreeSenseEnemiesInstanceData Missing;
	// The data has been given neither a controller nor an enemy. The node counts as active even
	// after a failed entry, so it still needs its ExitState.
	EXPECT_EQ(Context->EnterState(Sense, Missing), EStateTreeRunStatus::Failed);
	EXPECT_TRUE(Context->IsNodeActive(Sense));
	Context->ExitState(Sense);
	EXPECT_FALSE(Context->IsNodeActive(Sense));
}

TEST_F(ShooterAITest, LineOfSightLooksWithinTheConeFromTheTopOfTheTargetDown)
{
	struct FCase
	{
		const char* Name;
		std::function<void(ShooterAITest&)> Arrange;
		int32 Checks;
		// The condition holds when line of sight equals this flag: with the player behind there is
		// none, so true gives false and false gives true.
		bool bMust;
		bool bExpected;
	};
	// A low wall hides the player's legs, a high bar its head.
	auto LowWall = [](ShooterAITest& T) { T.AddWall(FVector(500.0, 0.0, 50.0), FVector(20.0, 400.0, 50.0)); };
	// The bar stands 10 cm in front of the player at head height, so the topmost line is blocked
	// while lower ones pass beneath it.
	auto HighBar = [](ShooterAITest& T) { T.AddWall(FVector(990.0, 0.0, 190.0), FVector(5.0, 400.0, 10.0)); };
	const FCase Cases[] = {
		{"in sight", [](ShooterAITest&) {}, 5, true, true},
		{"in sight, reversed", [](ShooterAITest&) {}, 5, false, false},
		{"behind", [](ShooterAITest& T) { T.Player->SetActorLocation(FVector(-1000.0, 0.0, 100.0)); }, 5, true, false},
		{"behind, reversed", [](ShooterAITest& T) { T.Player->SetActorLocation(FVector(-1000.0, 0.0, 100.0)); }, 5, false, true},
		{"walled off", [](ShooterAITest& T) { T.AddWall(FVector(500.0, 0.0, 200.0), FVector(20.0, 400.0, 400.0)); }, 5, true, false},
		{"legs hidden", LowWall, 5, true, true},
		{"head hidden, one check from the top", HighBar, 1, true, false},
		{"head hidden, no checks still makes one", HighBar, 0, true, false},
		{"head hidden, lower checks see", HighBar, 5, true, true},
	};
	for (const FCase& Case : Cases)
	{
		TearDown();
		SetUp();
		Case.Arrange(*this);
		// Made after the rebuild, which replaces the controller, so it cannot be shared between
		// rows.
		FStateTreeExecutionContext Context(Controller);
		FStateTreeLineOfSightToTargetCondition Condition;
		FStateTreeLineOfSightToTargetConditionInstanceData Data;
		Data.Character = NPC;
		Data.Target = Player;
		// Straight ahead is 0 degrees off the enemy's facing and behind it is 180, so no row
		// depends on how the cone is measured.
		Data.LineOfSightConeAngle = 45.0f;
		Data.NumberOfVerticalLineOfSightChecks = Case.Checks;
		Data.bMustHaveLineOfSight = Case.bMust;
		EXPECT_EQ(Context.TestCondition(Condition, Data), Case.bExpected) << Case.Name;
		Data.Target = nullptr;
		// A missing target counts as no line of sight, so the result is true just when the flag is
		// false.
		EXPECT_EQ(Context.TestCondition(Condition, Data), !Case.bMust) << Case.Name << " without a target";
	}
}
} // namespace
