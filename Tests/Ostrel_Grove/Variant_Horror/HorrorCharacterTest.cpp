// The horror sample: the head lamp, the sprint meter's rules step by step and on its timer, the sprint input, and
// the sprint meter widget the controller shows for a possessed horror character.

#include "Engine/Components/CameraComponent.h"
#include "Engine/Components/SpotLightComponent.h"
#include "Engine/Movement/CharacterMovementComponent.h"
#include "Ostrel_Grove/Framework/Ostrel_GroveCameraManager.h"
#include "Ostrel_Grove/Framework/TemplateTestWorld.h"
#include "Ostrel_Grove/Variant_Horror/HorrorTestTypes.h"

namespace
{
// Drives a horror character in a test world and checks its sprint meter, speed limit, head lamp
// and the widget events that go with them. Setup spawns the character and binds a recording widget
// to it, so a test can change the sprint, advance the meter by hand and compare the character's
// state with what the widget wrote down. The timer test lets world time pass instead. The
// controller tests possess the same character but look at the controller's own widget, not the
// fixture's.
class HorrorCharacterTest : public FTemplateTestWorld
{
protected:
	void SetUp() override
	{
		FTemplateTestWorld::SetUp();
		Character = Spawn<ATestHorrorCharacter>(ATestHorrorCharacter::StaticClass());
		ASSERT_NE(Character, nullptr);
		Widget = NewObject<UTestHorrorUI>(GetTransientPackage());
		// Binding sends no event by itself, so both recorded lists start empty and the tests can
		// count exact entries.
		Widget->BindToCharacter(Character);
	}

	// This is the movement component's limit, not the current velocity, and it tells the states
	// apart: 250 walking, 600 sprinting, 150 recovering.
	float MaxWalkSpeed() const { return Character->GetCharacterMovement()->MaxWalkSpeed; }
	// Meter updates with the character moving at that speed.
	void Steps(int32 Count, double Speed)
	{
		for (int32 Step = 0; Step < Count; ++Step)
		{
			// The meter looks at the velocity at the moment of the update, so it is set again
			// before every step.
			Character->GetCharacterMovement()->Velocity = FVector(Speed, 0.0, 0.0);
			Character->UpdateSprintMeter();
		}
	}
	// Updates at sprinting speed until the meter runs empty; how many it took.
	int32 SprintUntilExhausted()
	{
		int32 Count = 0;
		// A full meter takes about 3.0 / 0.03333 = 90 updates; the cap of 1000 ends the loop if
		// the meter never empties, instead of hanging the run.
		while (!Character->IsSprintExhausted() && Count < 1000)
		{
			Steps(1, Character->SprintSpeed);
			++Count;
		}
		return Count;
	}

	ATestHorrorCharacter* Character = nullptr;
	UTestHorrorUI* Widget = nullptr;
};

TEST_F(HorrorCharacterTest, TheHeadLampAndTheSprintDefaults)
{
	const USpotLightComponent* Lamp = Character->GetSpotLight();
	ASSERT_NE(Lamp, nullptr);
	EXPECT_EQ(Lamp->GetName(), TEXT("SpotLight"));
	EXPECT_EQ(Lamp->GetAttachParent(), Character->GetFirstPersonCameraComponent());
	EXPECT_EQ(Lamp->IntensityUnits, ELightUnits::Lumens);
	struct FValue
	{
		const char* Name;
		double Actual;
		double Expected;
	};
	const FValue Values[] = {
		{"lamp X", Lamp->GetRelativeLocation().X, 30.0},
		{"lamp Y", Lamp->GetRelativeLocation().Y, 17.5},
		{"lamp Z", Lamp->GetRelativeLocation().Z, -5.0},
		{"lamp pitch", Lamp->GetRelativeRotation().Pitch, -18.6},
		{"lamp yaw", Lamp->GetRelativeRotation().Yaw, -1.3},
		{"lamp roll", Lamp->GetRelativeRotation().Roll, 5.26},
		{"intensity", Lamp->Intensity, 0.5},
		{"attenuation radius", Lamp->AttenuationRadius, 1050.0},
		{"inner cone", Lamp->InnerConeAngle, 18.7},
		{"outer cone", Lamp->OuterConeAngle, 45.24},
		{"walk speed", Character->WalkSpeed, 250.0},
		{"sprint tick", Character->SprintFixedTickTime, 0.03333},
		{"sprint time", Character->SprintTime, 3.0},
		{"sprint speed", Character->SprintSpeed, 600.0},
		{"recovering speed", Character->RecoveringWalkSpeed, 150.0},
		{"begin play fills the meter", Character->GetSprintMeterSeconds(), 3.0},
		{"begin play walks", MaxWalkSpeed(), 250.0},
	};
	for (const FValue& Value : Values)
	{
		EXPECT_NEAR(Value.Actual, Value.Expected, 1e-4) << Value.Name;
	}
}

TEST_F(HorrorCharacterTest, StartingAndEndingTheSprintChangesTheSpeedUnlessExhausted)
{
	Character->DoStartSprint();
	EXPECT_TRUE(Character->IsSprintHeld());
	EXPECT_FLOAT_EQ(MaxWalkSpeed(), 600.0f);
	Character->DoEndSprint();
	EXPECT_FALSE(Character->IsSprintHeld());
	EXPECT_FLOAT_EQ(MaxWalkSpeed(), 250.0f);
	EXPECT_EQ(Widget->SprintStates, (std::vector<bool>{true, false}));

	Character->DoStartSprint();
	SprintUntilExhausted();
	// Drops the events of the drain, so the list shows that neither call below sends one while
	// exhausted.
	Widget->SprintStates.clear();
	Character->DoEndSprint();
	Character->DoStartSprint();
	EXPECT_FLOAT_EQ(MaxWalkSpeed(), 150.0f) << "an exhausted character stays at the recovering speed";
	EXPECT_TRUE(Widget->SprintStates.empty());
}

TEST_F(HorrorCharacterTest, HoldingSprintWhileStandingStillDoesNotDrain)
{
	Character->DoStartSprint();
	// Removes the entry from starting the sprint, which leaves exactly one per update to count.
	Widget->SprintStates.clear();
	Steps(30, 0.0);
	EXPECT_FLOAT_EQ(Character->GetSprintMeterSeconds(), 3.0f);
	EXPECT_FALSE(Character->IsSprintExhausted());
	// A full meter confirms the sprint state on every update.
	EXPECT_EQ(Widget->SprintStates.size(), 30u);
	EXPECT_TRUE(Widget->SprintStates.back());
	EXPECT_FLOAT_EQ(Widget->MeterPercents.Last(), 1.0f);
	// Walking speed does not drain either: only faster than walking does.
	Steps(10, Character->WalkSpeed);
	EXPECT_FLOAT_EQ(Character->GetSprintMeterSeconds(), 3.0f);
}

TEST_F(HorrorCharacterTest, ThreeSecondsOfSprintEmptyTheMeterAndAFullRefillSprintsAgain)
{
	Character->DoStartSprint();
	const int32 DrainSteps = SprintUntilExhausted();
	// Two ticks of slack accept 89 to 92 updates, since the float sum of 0.03333 steps need not
	// reach 3.0 exactly on one.
	EXPECT_NEAR(DrainSteps * Character->SprintFixedTickTime, 3.0, 2.0 * Character->SprintFixedTickTime);
	EXPECT_FLOAT_EQ(Character->GetSprintMeterSeconds(), 0.0f);
	EXPECT_FLOAT_EQ(MaxWalkSpeed(), 150.0f);
	EXPECT_FLOAT_EQ(Widget->MeterPercents.Last(), 0.0f);

	// Still holding sprint and moving: the meter refills at the recovering speed.
	Widget->SprintStates.clear();
	int32 RefillSteps = 0;
	while (Character->IsSprintExhausted() && RefillSteps < 1000)
	{
		// Checked before the update, because the one that fills the meter also restores the sprint
		// speed and ends the loop.
		EXPECT_FLOAT_EQ(MaxWalkSpeed(), 150.0f);
		Steps(1, Character->RecoveringWalkSpeed);
		++RefillSteps;
	}
	EXPECT_NEAR(RefillSteps * Character->SprintFixedTickTime, 3.0, 2.0 * Character->SprintFixedTickTime);
	EXPECT_FLOAT_EQ(MaxWalkSpeed(), 600.0f) << "sprint is still held";
	// One entry for the whole refill: the state is reported when the meter becomes full, not while
	// it climbs.
	EXPECT_EQ(Widget->SprintStates, (std::vector<bool>{true}));
	EXPECT_FLOAT_EQ(Widget->MeterPercents.Last(), 1.0f);
}

TEST_F(HorrorCharacterTest, ReleasingWhileExhaustedWalksOnlyOnceTheMeterIsFull)
{
	Character->DoStartSprint();
	SprintUntilExhausted();
	Character->DoEndSprint();
	Steps(45, Character->RecoveringWalkSpeed);
	EXPECT_TRUE(Character->IsSprintExhausted());
	EXPECT_FLOAT_EQ(MaxWalkSpeed(), 150.0f);
	// 45 updates refill about 45 * 0.03333 = 1.5 s of the 3.0 s, which is half.
	EXPECT_NEAR(Widget->MeterPercents.Last(), 0.5f, 0.02f);
	Widget->SprintStates.clear();
	Steps(50, Character->RecoveringWalkSpeed);
	EXPECT_FALSE(Character->IsSprintExhausted());
	EXPECT_FLOAT_EQ(MaxWalkSpeed(), 250.0f);
	ASSERT_FALSE(Widget->SprintStates.empty());
	// The 95 updates overshoot the roughly 90 a refill takes, and those past the full mark report
	// the state again, so the first entry is the one the refill itself sent.
	EXPECT_FALSE(Widget->SprintStates[0]);
}

TEST_F(HorrorCharacterTest, TheMeterRunsOnItsTimerUntilTheCharacterEnds)
{
	TickFor(1.0f);
	// About 30 updates a second (one every 0.03333 s).
	EXPECT_GE(Widget->MeterPercents.Num(), 29);
	EXPECT_LE(Widget->MeterPercents.Num(), 31);
	Character->Destroy();
	Widget->MeterPercents.Reset();
	TickFor(0.5f);
	// A timer still running would have added about 15 entries in this half second.
	EXPECT_TRUE(Widget->MeterPercents.IsEmpty());
}

TEST_F(HorrorCharacterTest, BindingTwiceForwardsEachEventOnce)
{
	Widget->BindToCharacter(Character);
	Character->DoStartSprint();
	Character->UpdateSprintMeter();
	// One entry comes from starting the sprint and one from the update with a full meter; a
	// doubled binding would give four.
	EXPECT_EQ(Widget->SprintStates, (std::vector<bool>{true, true}));
	EXPECT_EQ(Widget->MeterPercents.Num(), 1);
}

TEST_F(HorrorCharacterTest, TheControllerShowsOneMeterWidgetAndBindsEveryHorrorCharacterItPossesses)
{
	UInputMappingContext* Context = NewObject<UInputMappingContext>(GetTransientPackage());
	UInputAction* Sprint = MapAction(*Context, EKeys::LeftShift);
	// A pawn sets up its input when it is possessed, so the action has to be assigned before
	// Possess.
	Character->SprintAction = Sprint;
	ATestHorrorPlayerController* Controller = SpawnLocalController<ATestHorrorPlayerController>(ATestHorrorPlayerController::StaticClass(),
		[Context](ATestHorrorPlayerController& PC) {
			PC.HorrorUIClass = UTestHorrorUI::StaticClass();
			// The null entry shows that an unset context does not keep the others from working.
			PC.DefaultMappingContexts = {Context, nullptr};
		});
	ASSERT_NE(Controller, nullptr);
	EXPECT_NE(Cast<AOstrel_GroveCameraManager>(Controller->PlayerCameraManager), nullptr);
	EXPECT_EQ(Controller->HorrorUI, nullptr);
	Controller->Possess(Character);
	UTestHorrorUI* Shown = Cast<UTestHorrorUI>(Controller->HorrorUI);
	ASSERT_NE(Shown, nullptr);
	EXPECT_TRUE(Shown->IsInViewport());

	// The sprint key reaches the possessed character and its widget.
	Key(Controller, EKeys::LeftShift, IE_Pressed);
	// Key events wait until the controller's tick processes them, so the press and the release
	// each get a tick of their own.
	Controller->PlayerTick(1.0f / 60.0f);
	EXPECT_TRUE(Character->IsSprintHeld());
	Key(Controller, EKeys::LeftShift, IE_Released);
	Controller->PlayerTick(1.0f / 60.0f);
	EXPECT_FALSE(Character->IsSprintHeld());
	EXPECT_EQ(Shown->SprintStates, (std::vector<bool>{true, false}));

	ATestHorrorCharacter* Second = Spawn<ATestHorrorCharacter>(ATestHorrorCharacter::StaticClass(), FVector(300.0, 0.0, 100.0));
	ASSERT_NE(Second, nullptr);
	Controller->Possess(Second);
	EXPECT_EQ(Controller->HorrorUI, Shown) << "the widget is made once";
	Second->DoStartSprint();
	EXPECT_EQ(Shown->SprintStates.back(), true);
}

TEST_F(HorrorCharacterTest, WithoutAWidgetClassPossessionShowsNothing)
{
	ATestHorrorPlayerController* Controller = SpawnLocalController<ATestHorrorPlayerController>(ATestHorrorPlayerController::StaticClass());
	ASSERT_NE(Controller, nullptr);
	Controller->Possess(Character);
	// The missing class costs the widget, not the possession.
	EXPECT_EQ(Controller->GetPawn(), Character);
	EXPECT_EQ(Controller->HorrorUI, nullptr);
}
} // namespace
