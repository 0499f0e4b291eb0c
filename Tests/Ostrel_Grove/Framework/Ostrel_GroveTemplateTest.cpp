// The first-person sample classes: what the character is made of, its input acting on it through the mapping
// contexts its controller applies, the camera's pitch limits and the touch controls.

#include "Core/Logging.h"
#include "Engine/Components/CameraComponent.h"
#include "Engine/Components/CapsuleComponent.h"
#include "Engine/Components/SkeletalMeshComponent.h"
#include "Engine/Input/EnhancedInputComponent.h"
#include "Engine/Input/EnhancedInputSubsystems.h"
#include "Engine/Input/InputComponent.h"
#include "Engine/Input/InputModifiers.h"
#include "Engine/Input/InputSettings.h"
#include "Engine/Movement/CharacterMovementComponent.h"
#include "Ostrel_Grove/Framework/Ostrel_GroveCameraManager.h"
#include "Ostrel_Grove/Framework/TemplateTestTypes.h"
#include "Ostrel_Grove/Framework/TemplateTestWorld.h"

#include <functional>

namespace
{
using Ostrel_GroveTemplateTest = FTemplateTestWorld;

TEST_F(Ostrel_GroveTemplateTest, TheCharacterIsBuiltAsAFirstPersonView)
{
	const ATestTemplateCharacter* Character = Spawn<ATestTemplateCharacter>(ATestTemplateCharacter::StaticClass());
	ASSERT_NE(Character, nullptr);
	const USkeletalMeshComponent* Arms = Character->GetFirstPersonMesh();
	const UCameraComponent* Camera = Character->GetFirstPersonCameraComponent();
	ASSERT_NE(Arms, nullptr);
	ASSERT_NE(Camera, nullptr);
	EXPECT_EQ(Arms->GetName(), TEXT("First Person Mesh"));
	EXPECT_EQ(Camera->GetName(), TEXT("First Person Camera"));

	struct FValue
	{
		const char* Name;
		double Actual;
		double Expected;
	};
	const FValue Values[] = {
		{"capsule radius", Character->GetCapsuleComponent()->GetUnscaledCapsuleRadius(), 34.0},
		{"capsule half height", Character->GetCapsuleComponent()->GetUnscaledCapsuleHalfHeight(), 96.0},
		{"camera X", Camera->GetRelativeLocation().X, -2.8},
		{"camera Y", Camera->GetRelativeLocation().Y, 5.89},
		{"camera Z", Camera->GetRelativeLocation().Z, 0.0},
		{"camera pitch", Camera->GetRelativeRotation().Pitch, 0.0},
		{"camera yaw", Camera->GetRelativeRotation().Yaw, 90.0},
		{"camera roll", Camera->GetRelativeRotation().Roll, -90.0},
		{"first-person field of view", Camera->FirstPersonFieldOfView, 70.0},
		{"first-person scale", Camera->FirstPersonScale, 0.6},
		{"falling braking deceleration", Character->GetCharacterMovement()->BrakingDecelerationFalling, 1500.0},
		{"air control", Character->GetCharacterMovement()->AirControl, 0.5},
	};
	for (const FValue& Value : Values)
	{
		EXPECT_NEAR(Value.Actual, Value.Expected, 1e-4) << Value.Name;
	}

	EXPECT_EQ(Arms->GetAttachParent(), Character->GetMesh());
	EXPECT_TRUE(Arms->bOnlyOwnerSee);
	EXPECT_EQ(Arms->FirstPersonPrimitiveType, EFirstPersonPrimitiveType::FirstPerson);
	EXPECT_EQ(Arms->GetCollisionProfileName(), FName(TEXT("NoCollision")));
	EXPECT_FALSE(Arms->IsCollisionEnabled());
	EXPECT_EQ(Camera->GetAttachParent(), Arms);
	EXPECT_EQ(Camera->GetAttachSocketName(), FName(TEXT("head")));
	EXPECT_TRUE(Camera->bUsePawnControlRotation);
	EXPECT_TRUE(Camera->bEnableFirstPersonFieldOfView);
	EXPECT_TRUE(Camera->bEnableFirstPersonScale);
	EXPECT_TRUE(Character->GetMesh()->bOwnerNoSee);
	EXPECT_FALSE(Character->GetMesh()->bOnlyOwnerSee);
	EXPECT_EQ(Character->GetMesh()->FirstPersonPrimitiveType, EFirstPersonPrimitiveType::WorldSpaceRepresentation);
}

// A possessed sample character whose actions are mapped: D / W move (right / forward), the right stick's X looks
// sideways, the mouse's Y looks up and down, the space bar jumps.
class Ostrel_GroveTemplateInputTest : public FTemplateTestWorld
{
protected:
	void SetUp() override
	{
		FTemplateTestWorld::SetUp();
		Context = NewObject<UInputMappingContext>(GetTransientPackage());
		Move = NewObject<UInputAction>(GetTransientPackage());
		Move->ValueType = EInputActionValueType::Axis2D;
		Context->MapKey(Move, EKeys::D);
		Context->MapKey(Move, EKeys::W).Modifiers.Add(NewObject<UInputModifierSwizzleAxis>(Context));
		Look = MapAction(*Context, EKeys::Gamepad_RightX, EInputActionValueType::Axis2D);
		MouseLook = NewObject<UInputAction>(GetTransientPackage());
		MouseLook->ValueType = EInputActionValueType::Axis2D;
		Context->MapKey(MouseLook, EKeys::MouseY).Modifiers.Add(NewObject<UInputModifierSwizzleAxis>(Context));
		Jump = MapAction(*Context, EKeys::SpaceBar);

		Controller = SpawnLocalController<ATestTemplatePlayerController>(ATestTemplatePlayerController::StaticClass(),
			[this](ATestTemplatePlayerController& PC) { PC.DefaultMappingContexts.Add(Context); });
		ASSERT_NE(Controller, nullptr);
		Character = World->SpawnActorDeferred<ATestTemplateCharacter>(ATestTemplateCharacter::StaticClass(), FTransform(FVector(0.0, 0.0, 100.0)));
		ASSERT_NE(Character, nullptr);
		Character->MoveAction = Move;
		Character->LookAction = Look;
		Character->MouseLookAction = MouseLook;
		Character->JumpAction = Jump;
		Character->FinishSpawning(FTransform(FVector(0.0, 0.0, 100.0)));
		Controller->Possess(Character);
	}

	// The controller's input frame alone (the movement does not consume the input yet).
	void InputFrame() { Controller->PlayerTick(1.0f / 60.0f); }

	UInputMappingContext* Context = nullptr;
	UInputAction* Move = nullptr;
	UInputAction* Look = nullptr;
	UInputAction* MouseLook = nullptr;
	UInputAction* Jump = nullptr;
	ATestTemplatePlayerController* Controller = nullptr;
	ATestTemplateCharacter* Character = nullptr;
};

TEST_F(Ostrel_GroveTemplateInputTest, MoveKeysPushAlongTheCharactersRightAndForward)
{
	// The character turns with the controller's yaw.
	Controller->SetControlRotation(FRotator(0.0, 90.0, 0.0));
	Character->SetActorRotation(FRotator(0.0, 90.0, 0.0));
	Key(Controller, EKeys::W, IE_Pressed);
	InputFrame();
	const FVector Forward = Character->GetPendingMovementInputVector();
	EXPECT_NEAR(Forward.X, 0.0, 1e-4);
	EXPECT_NEAR(Forward.Y, 1.0, 1e-4) << "facing +Y, forward is +Y";
	Key(Controller, EKeys::W, IE_Released);
	Character->ConsumeMovementInputVector();

	Key(Controller, EKeys::D, IE_Pressed);
	InputFrame();
	const FVector Right = Character->GetPendingMovementInputVector();
	EXPECT_NEAR(Right.X, -1.0, 1e-4) << "facing +Y, right is -X";
	EXPECT_NEAR(Right.Y, 0.0, 1e-4);
}

TEST_F(Ostrel_GroveTemplateInputTest, LookActionsTurnTheControllerWithinTheCameraLimits)
{
	ASSERT_NE(Cast<AOstrel_GroveCameraManager>(Controller->PlayerCameraManager), nullptr);
	Axis(Controller, EKeys::Gamepad_RightX, 30.0);
	InputFrame();
	EXPECT_NEAR(Controller->GetControlRotation().Yaw, 30.0, 1e-3);
	Axis(Controller, EKeys::Gamepad_RightX, 0.0);

	struct FCase
	{
		double PitchInput;
		double ExpectedPitch;
	};
	const FCase Cases[] = {{20.0, 20.0}, {100.0, 80.0}, {-100.0, -70.0}};
	for (const FCase& Case : Cases)
	{
		Controller->SetControlRotation(FRotator::ZeroRotator);
		// The mouse moves by counts, each worth the engine's default mouse scale in degrees.
		Axis(Controller, EKeys::MouseY, Case.PitchInput / UInputSettings::DefaultMouseAxisSensitivity);
		InputFrame();
		Axis(Controller, EKeys::MouseY, 0.0);
		EXPECT_NEAR(FRotator::NormalizeAxis(Controller->GetControlRotation().Pitch), Case.ExpectedPitch, 1e-3) << Case.PitchInput;
	}
}

TEST_F(Ostrel_GroveTemplateInputTest, TheJumpKeyStartsAndEndsTheJump)
{
	Key(Controller, EKeys::SpaceBar, IE_Pressed);
	InputFrame();
	EXPECT_TRUE(Character->bPressedJump);
	Key(Controller, EKeys::SpaceBar, IE_Released);
	InputFrame();
	EXPECT_FALSE(Character->bPressedJump);
}

TEST_F(Ostrel_GroveTemplateInputTest, WithoutAControllerActionsDoNothing)
{
	Controller->UnPossess();
	Character->DoMove(1.0f, 1.0f);
	Character->DoAim(10.0f, 10.0f);
	EXPECT_TRUE(Character->GetPendingMovementInputVector().IsNearlyZero());
	EXPECT_TRUE(Controller->GetRotationInput().IsNearlyZero(0.0));
}

TEST_F(Ostrel_GroveTemplateTest, UnsetActionsAreSkippedAndAPlainInputComponentIsRefused)
{
	ATestTemplateCharacter* Character = Spawn<ATestTemplateCharacter>(ATestTemplateCharacter::StaticClass());
	ASSERT_NE(Character, nullptr);
	Character->MoveAction = NewObject<UInputAction>(GetTransientPackage());
	UEnhancedInputComponent* Enhanced = NewObject<UEnhancedInputComponent>(Character);
	Character->SetupPlayerInputComponent(Enhanced);
	EXPECT_EQ(Enhanced->GetActionEventBindings().Num(), 1) << "only the move action is set";

	FLogCapture Capture;
	UInputComponent* Plain = NewObject<UInputComponent>(Character, UInputComponent::StaticClass());
	Character->SetupPlayerInputComponent(Plain);
	EXPECT_TRUE(Capture.Contains(FString::Printf(TEXT("'%s' failed to find an Enhanced Input Component."), *Character->GetName()), ELogVerbosity::Error));
}

TEST_F(Ostrel_GroveTemplateTest, TouchControlsDecideTheMappingContextsAndTheOnScreenWidget)
{
	UInputMappingContext* Always = NewObject<UInputMappingContext>(GetTransientPackage());
	UInputMappingContext* DesktopOnly = NewObject<UInputMappingContext>(GetTransientPackage());
	struct FCase
	{
		const char* Name;
		bool bForceTouch;
		bool bWidgetClass;
		bool bExpectDesktopContext;
		bool bExpectWidget;
	};
	const FCase Cases[] = {
		{"desktop", false, true, true, false},
		{"forced touch", true, true, false, true},
		{"forced touch without a widget class", true, false, false, false},
	};
	for (const FCase& Case : Cases)
	{
		TearDown();
		SetUp();
		UEnhancedInputLocalPlayerSubsystem* Subsystem = LocalPlayer->GetSubsystem<UEnhancedInputLocalPlayerSubsystem>();
		ASSERT_NE(Subsystem, nullptr);
		ATestTemplatePlayerController* Controller = SpawnLocalController<ATestTemplatePlayerController>(
			ATestTemplatePlayerController::StaticClass(), [&](ATestTemplatePlayerController& PC) {
				PC.DefaultMappingContexts = {Always, nullptr};
				PC.MobileExcludedMappingContexts = {nullptr, DesktopOnly};
				PC.bForceTouchControls = Case.bForceTouch;
				PC.MobileControlsWidgetClass = Case.bWidgetClass ? UTestTouchControls::StaticClass() : nullptr;
			});
		ASSERT_NE(Controller, nullptr) << Case.Name;
		EXPECT_EQ(Controller->UsesTouchControls(), Case.bForceTouch) << Case.Name;
		int32 Priority = -1;
		EXPECT_TRUE(Subsystem->HasMappingContext(Always, Priority)) << Case.Name;
		EXPECT_EQ(Priority, 0) << Case.Name;
		EXPECT_EQ(Subsystem->HasMappingContext(DesktopOnly), Case.bExpectDesktopContext) << Case.Name;
		EXPECT_EQ(Subsystem->GetAppliedContextsByPriority().Num(), Case.bExpectDesktopContext ? 2 : 1) << Case.Name;
		ASSERT_EQ(Controller->MobileControlsWidget != nullptr, Case.bExpectWidget) << Case.Name;
		if (Case.bExpectWidget)
		{
			EXPECT_TRUE(Controller->MobileControlsWidget->IsA<UTestTouchControls>()) << Case.Name;
			EXPECT_TRUE(Controller->MobileControlsWidget->IsInViewport()) << Case.Name;
			EXPECT_EQ(Controller->MobileControlsWidget->GetOwningPlayer(), Controller) << Case.Name;
		}
	}
}
} // namespace
