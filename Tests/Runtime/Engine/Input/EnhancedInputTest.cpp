// Enhanced input: a local player's mapping contexts turn keys into action values through their modifiers, trigger
// states into Started, Triggered and Completed events, and a higher-priority context takes a key from a lower one.
// Mapping contexts load from content with their modifiers.

#include "CoreUObject/UObjectGlobals.h"
#include "Engine/GameFramework/LocalPlayer.h"
#include "Engine/GameFramework/PlayerController.h"
#include "Engine/Input/EnhancedInputComponent.h"
#include "Engine/Input/EnhancedInputSubsystems.h"
#include "Engine/Input/EnhancedPlayerInput.h"
#include "Engine/Input/InputAction.h"
#include "Engine/Input/InputMappingContext.h"
#include "Engine/Input/InputModifiers.h"
#include "Engine/Input/InputTriggers.h"
#include "EngineTestFixture.h"
#include "Input/InputTestTypes.h"
#include "Runtime/Engine/TestContentDir.h"
#include "Core/Logging.h"

#include <gtest/gtest.h>

namespace
{
// Joins a local player, its controller and one input component by hand, with no game mode or
// login. Tests send key events with Key and then call Frame, which turns them into action events;
// Receiver->Calls lists the handlers that ran, in order.
class EnhancedInputTest : public FEngineWorldTest
{
protected:
	void SetUp() override
	{
		FEngineWorldTest::SetUp();
		LocalPlayer = NewObject<ULocalPlayer>(GetTransientPackage());
		// Comes before GetSubsystem below and is paired with PlayerRemoved in TearDown. The player
		// gets no viewport, and its controller id is 0.
		LocalPlayer->PlayerAdded(nullptr, 0);
		Controller = Spawn<APlayerController>();
		Controller->SetPlayer(LocalPlayer);
		Subsystem = LocalPlayer->GetSubsystem<UEnhancedInputLocalPlayerSubsystem>();
		Receiver = NewObject<UInputTestReceiver>(GetTransientPackage());
		Component = NewObject<UEnhancedInputComponent>(Controller);
		// Frame passes this stack itself, so the bindings it serves are those of this one
		// component.
		Stack.Add(Component);

		Move = NewObject<UInputAction>(GetTransientPackage());
		Move->ValueType = EInputActionValueType::Axis2D;
		Jump = NewObject<UInputAction>(GetTransientPackage());
		Context = NewObject<UInputMappingContext>(GetTransientPackage());
		// W drives forward (the Y axis), A drives left (negative X).
		Context->MapKey(Move, EKeys::W).Modifiers.Add(NewObject<UInputModifierSwizzleAxis>(Context));
		Context->MapKey(Move, EKeys::A).Modifiers.Add(NewObject<UInputModifierNegate>(Context));
		// The third mapping, at index 2 of Context->Mappings. The pressed-trigger test reaches it
		// by that index, so the order of the MapKey calls matters.
		Context->MapKey(Jump, EKeys::SpaceBar);
	}

	// The player is removed while the world and the controller still exist.
	void TearDown() override
	{
		LocalPlayer->PlayerRemoved();
		FEngineWorldTest::TearDown();
	}

	// Passes the event to the controller; handlers run later, in Frame. A release carries the
	// amount 1.0 as well, and the event type tells it from a press.
	void Key(const FKey& Key, EInputEvent Event) { Controller->InputKey(FInputKeyParams(Key, Event, 1.0)); }
	// Runs the player input for one sixtieth of a second without ticking the world, so nothing
	// else moves between two checks. False means the game is not paused.
	void Frame() { Controller->PlayerInput->ProcessInputStack(Stack, 1.0f / 60.0f, false); }

	ULocalPlayer* LocalPlayer = nullptr;
	APlayerController* Controller = nullptr;
	UEnhancedInputLocalPlayerSubsystem* Subsystem = nullptr;
	UInputTestReceiver* Receiver = nullptr;
	UEnhancedInputComponent* Component = nullptr;
	TArray<UInputComponent*> Stack;
	UInputAction* Move = nullptr;
	UInputAction* Jump = nullptr;
	UInputMappingContext* Context = nullptr;
};

TEST_F(EnhancedInputTest, ALocalPlayerHasTheSubsystemAndItsControllerTheEnhancedInput)
{
	ASSERT_NE(Subsystem, nullptr);
	// Mapping contexts take effect through this kind of player input, so the controller must have
	// created it and not the plain one.
	EXPECT_NE(Cast<UEnhancedPlayerInput>(Controller->PlayerInput.Get()), nullptr);
	Subsystem->AddMappingContext(Context, 1);
	// Starts at a value that was never added, which shows that HasMappingContext wrote the 1.
	int32 Priority = -1;
	EXPECT_TRUE(Subsystem->HasMappingContext(Context, Priority));
	EXPECT_EQ(Priority, 1);
	Subsystem->AddMappingContext(Context, 3);
	EXPECT_EQ(Subsystem->GetAppliedContextsByPriority().Num(), 1) << "adding again changes the priority";
	EXPECT_EQ(Subsystem->GetAppliedContextsByPriority()[0].Priority, 3);
	Subsystem->RemoveMappingContext(Context);
	EXPECT_FALSE(Subsystem->HasMappingContext(Context));
}

TEST_F(EnhancedInputTest, KeysBecomeActionValuesThroughTheirModifiers)
{
	Subsystem->AddMappingContext(Context, 0);
	Component->BindAction(Move, ETriggerEvent::Triggered, Receiver, &UInputTestReceiver::OnMove);
	// Frame one has W alone: the key's 1 on X is swizzled to Y, giving (0,1). In frame two W is
	// still held and A adds (-1,0), so the sum is (-1,1). In frame three both keys are up and
	// Triggered does not fire, which leaves two calls.
	Key(EKeys::W, IE_Pressed);
	Frame();
	Key(EKeys::A, IE_Pressed);
	Frame();
	Key(EKeys::W, IE_Released);
	Key(EKeys::A, IE_Released);
	Frame();
	EXPECT_EQ(Receiver->Calls, (TArray<FString>{TEXT("Move:(0,1)"), TEXT("Move:(-1,1)")}));
}

TEST_F(EnhancedInputTest, AnActionStartsTriggersWhileHeldAndCompletesOnRelease)
{
	Subsystem->AddMappingContext(Context, 0);
	Component->BindAction(Jump, ETriggerEvent::Triggered, Receiver, &UInputTestReceiver::OnJump);
	Component->BindAction(Jump, ETriggerEvent::Started, Receiver, &UInputTestReceiver::OnStarted);
	Component->BindAction(Jump, ETriggerEvent::Completed, Receiver, &UInputTestReceiver::OnCompleted);
	// Frame one gives Started and then Jump, although Triggered was bound first. Frame two gives
	// Jump again for the held key, frame three gives Completed, and frame four adds nothing.
	Key(EKeys::SpaceBar, IE_Pressed);
	Frame();
	Frame();
	Key(EKeys::SpaceBar, IE_Released);
	Frame();
	Frame();
	EXPECT_EQ(Receiver->Calls, (TArray<FString>{TEXT("Started"), TEXT("Jump"), TEXT("Jump"), TEXT("Completed")}));
}

// A key pressed and let go between two frames (a quick tap) still starts its action, which completes the frame after.
TEST_F(EnhancedInputTest, AKeyTappedWithinOneFrameStartsAndCompletesItsAction)
{
	Subsystem->AddMappingContext(Context, 0);
	Component->BindAction(Jump, ETriggerEvent::Started, Receiver, &UInputTestReceiver::OnStarted);
	Component->BindAction(Jump, ETriggerEvent::Completed, Receiver, &UInputTestReceiver::OnCompleted);
	// The key is already up when the frame is processed, so looking at its current state alone
	// would miss the tap; the press has to be remembered until then.
	Key(EKeys::SpaceBar, IE_Pressed);
	Key(EKeys::SpaceBar, IE_Released);
	Frame();
	EXPECT_EQ(Receiver->Calls, (TArray<FString>{TEXT("Started")}));
	Frame();
	// The extra frame shows that Completed is not sent a second time.
	Frame();
	EXPECT_EQ(Receiver->Calls, (TArray<FString>{TEXT("Started"), TEXT("Completed")}));
}

TEST_F(EnhancedInputTest, APressedTriggerFiresOnceAndAContextThatIsGoneFiresNothing)
{
	// Index 2 is the space bar mapping from SetUp. The trigger goes in before the context is
	// applied, so it is part of the mapping from the start.
	Context->Mappings[2].Triggers.Add(NewObject<UInputTriggerPressed>(Context));
	Subsystem->AddMappingContext(Context, 0);
	Component->BindAction(Jump, ETriggerEvent::Triggered, Receiver, &UInputTestReceiver::OnJump);
	Key(EKeys::SpaceBar, IE_Pressed);
	Frame();
	// The key is still held here. Without the trigger this frame would add a second Jump, as it
	// does in the test of a held action.
	Frame();
	EXPECT_EQ(Receiver->Calls, (TArray<FString>{TEXT("Jump")}));

	// The release gets a frame of its own so that the next press counts as new. It would fire
	// again if the context were still applied, so the unchanged count comes from the removal.
	Key(EKeys::SpaceBar, IE_Released);
	Frame();
	Subsystem->RemoveMappingContext(Context);
	Key(EKeys::SpaceBar, IE_Pressed);
	Frame();
	EXPECT_EQ(Receiver->Calls.Num(), 1);
}

TEST_F(EnhancedInputTest, AHigherPriorityContextTakesTheKey)
{
	UInputAction* Flashlight = NewObject<UInputAction>(GetTransientPackage());
	UInputMappingContext* Menu = NewObject<UInputMappingContext>(GetTransientPackage());
	Menu->MapKey(Flashlight, EKeys::SpaceBar);
	Subsystem->AddMappingContext(Context, 0);
	Subsystem->AddMappingContext(Menu, 5);
	// The handlers tell the two actions apart: OnJump would log "Jump" for the lower context,
	// while Flashlight logs "Started". A list with "Started" alone means priority 5 took the key
	// from priority 0.
	Component->BindAction(Jump, ETriggerEvent::Started, Receiver, &UInputTestReceiver::OnJump);
	Component->BindAction(Flashlight, ETriggerEvent::Started, Receiver, &UInputTestReceiver::OnStarted);
	Key(EKeys::SpaceBar, IE_Pressed);
	Frame();
	EXPECT_EQ(Receiver->Calls, (TArray<FString>{TEXT("Started")}));
}

TEST_F(EnhancedInputTest, MappingContextsLoadFromContentWithTheirModifiers)
{
	UInputMappingContext* Loaded = LoadObject<UInputMappingContext>(nullptr, TEXT("/Game/Input/IMC_Default.IMC_Default"));
	ASSERT_NE(Loaded, nullptr);
	// Points into Loaded->Mappings, so it holds for as long as that array is left unchanged.
	const FEnhancedActionKeyMapping* Backward = nullptr;
	for (const FEnhancedActionKeyMapping& Mapping : Loaded->Mappings)
	{
		// The loop does not stop at the S key, so every mapping in the asset is checked for an
		// action that loaded.
		ASSERT_NE(Mapping.Action, nullptr);
		if (Mapping.Key == EKeys::S)
		{
			Backward = &Mapping;
		}
	}
	ASSERT_NE(Backward, nullptr);
	EXPECT_EQ(Backward->Action->ValueType, EInputActionValueType::Axis2D);
	ASSERT_EQ(Backward->Modifiers.Num(), 2);
	EXPECT_NE(Cast<UInputModifierSwizzleAxis>(Backward->Modifiers[0].Get()), nullptr);
	EXPECT_NE(Cast<UInputModifierNegate>(Backward->Modifiers[1].Get()), nullptr);
	EXPECT_EQ(Backward->Modifiers[0]->GetOuter(), Loaded) << "modifiers belong to their context";

	// The loaded modifiers are now put to work: S gives 1 on X, the swizzle makes it (0,1) and the
	// negation (0,-1).
	Subsystem->AddMappingContext(Loaded, 0);
	Component->BindAction(Backward->Action, ETriggerEvent::Triggered, Receiver, &UInputTestReceiver::OnMove);
	Key(EKeys::S, IE_Pressed);
	Frame();
	EXPECT_EQ(Receiver->Calls, (TArray<FString>{TEXT("Move:(0,-1)")}));
}
TEST(EnhancedInputContentTest, AMappingWithABrokenModifierKeepsTheRestAndWarns)
{
	const FTestContentDir Content;
	// Written before the context that refers to it, so that the action can be found when the
	// context loads.
	Content.Write("Input/IA_Jump", R"({"Class": "/Script/Engine.InputAction"})");
	// Of the four modifier entries one is good. The others name an unknown class, name a real
	// class of the wrong kind, and are not an object at all. The trigger has properties but no
	// class.
	const FString Path = Content.Write("Input/IMC_Broken", R"({
  "Class": "/Script/Engine.InputMappingContext",
  "Properties": {"Mappings": [
    {"Action": "/Game/Input/IA_Jump.IA_Jump", "Key": "SpaceBar",
     "Modifiers": [{"Class": "/Script/Engine.NoSuchModifier"}, {"Class": "/Script/Engine.InputModifierNegate"},
                   {"Class": "/Script/Engine.InputTriggerPressed"}, "not an object"],
     "Triggers": [{"Properties": {"ActuationThreshold": 0.2}}]}
  ]}
})");
	// Capturing starts before the load, since that is when the warning is logged.
	FLogCapture Log;
	UInputMappingContext* Loaded = LoadObject<UInputMappingContext>(nullptr, *Path);
	ASSERT_NE(Loaded, nullptr);
	ASSERT_EQ(Loaded->Mappings.Num(), 1);
	const FEnhancedActionKeyMapping& Mapping = Loaded->Mappings[0];
	EXPECT_NE(Mapping.Action, nullptr);
	EXPECT_EQ(Mapping.Key, EKeys::SpaceBar);
	int32 Negates = 0;
	for (const UInputModifier* Modifier : Mapping.Modifiers)
	{
		// Counts matches instead of checking an index, so it holds whether a broken entry is left
		// out or kept as null: Cast turns null into null, which adds 0.
		Negates += Cast<UInputModifierNegate>(Modifier) ? 1 : 0;
	}
	EXPECT_EQ(Negates, 1) << "the good modifier stays; a trigger is no modifier";
	// Passes for an empty array as well as for null entries; what must not appear is a trigger
	// object built without a class.
	for (const UInputTrigger* Trigger : Mapping.Triggers)
	{
		EXPECT_EQ(Trigger, nullptr) << "an instanced object needs its class";
	}
	EXPECT_TRUE(Log.Contains(TEXT("an instanced object needs the \"Class\" of a concrete subclass of the property's class")));
}
} // namespace
