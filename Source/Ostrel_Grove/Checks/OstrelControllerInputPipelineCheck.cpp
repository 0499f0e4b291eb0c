// Feature check of the gamepad look path end to end: a raw right-stick sample goes through the player input, the
// official pawn's bindings and its controller to the camera's pitch. Full stick turns 240 degrees a second at every
// frame rate, walking or swimming, whatever the engine's legacy input scales, and only the player's inversion flips
// it; drift inside the dead zone leaves the camera still.

#include "Ostrel_Grove/Checks/OstrelCheckFrame.h"

#include "Core/Math/MathUtility.h"
#include "Engine/Components/CameraComponent.h"
#include "Engine/GameFramework/Engine.h"
#include "Engine/GameFramework/LocalPlayer.h"
#include "Engine/GameFramework/PlayerCameraManager.h"
#include "Engine/Input/EnhancedInputComponent.h"
#include "Engine/Input/EnhancedPlayerInput.h"
#include "Engine/Input/InputSettings.h"
#include "Engine/Movement/CharacterMovementComponent.h"
#include "Engine/World/World.h"
#include "Ostrel_Grove/Framework/OstrelPlayerController.h"
#include "Ostrel_Grove/Player/OstrelPlayer.h"
#include "Ostrel_Grove/UI/OstrelGameUserSettings.h"

namespace
{
// The _C suffix names the class the Blueprint generates rather than the Blueprint asset, and that
// class is what LoadClass has to be given.
constexpr const TCHAR* PawnClassPath = TEXT("/Game/Blueprints/BP_OstrelPlayer.BP_OstrelPlayer_C");
// Both the setting given to the game and the limit by which RunTest picks its expectation: a stick
// of 0.05 lies inside it, -1 and 1 lie outside.
constexpr float DeadZone = 0.12f;
// As a turn per frame this is 8 degrees at 30 frames a second, 4 at 60 and 2 at 120.
constexpr double FullStickDegreesPerSecond = 240.0;

// The settings the check changes, put back however it ends.
class FSavedInputSettings
{
public:
	// Takes its copies at construction, so it has to exist before the first setting is changed.
	// The legacy flag lives in the engine's shared input settings, not in the game's user
	// settings, and would otherwise carry over into whatever runs next in the editor.
	explicit FSavedInputSettings(UOstrelGameUserSettings& InSettings)
		: Settings(InSettings), Sensitivity(InSettings.ControllerSensitivity), LookDeadZone(InSettings.ControllerLookDeadZone),
		  bInvert(InSettings.bInvertControllerY), bLegacyScales(UInputSettings::GetInputSettings()->bEnableLegacyInputScales)
	{
	}
	// Runs on each return path of RunTest once the object exists, so a failed fixture restores the
	// settings as well.
	~FSavedInputSettings()
	{
		UInputSettings::GetInputSettings()->bEnableLegacyInputScales = bLegacyScales;
		Settings.bInvertControllerY = bInvert;
		Settings.ControllerSensitivity = Sensitivity;
		Settings.ControllerLookDeadZone = LookDeadZone;
	}

private:
	// A reference, so the destructor writes back into the same object that the check and RunFrame
	// change.
	UOstrelGameUserSettings& Settings;
	float Sensitivity;
	float LookDeadZone;
	bool bInvert;
	bool bLegacyScales;
};

struct FPipelinePass
{
	// MOVE_Flying is the swimming case: RunFrame derives the pawn's swimming flag from it.
	EMovementMode Mode;
	bool bLegacyScales;
	bool bInvert;
	double FramesPerSecond;
	// Raw axis value from -1 to 1, before any dead zone or inversion.
	float Stick;
};

// A local player controller with its own player, input and camera, possessing the official pawn.
class FInputPipelineFixture
{
public:
	// The order matters. The player is set before PlayerInput is assigned, so the object made here
	// is the one left in place; possession comes before the camera's view target and the input
	// bindings, which both need the pawn.
	FInputPipelineFixture(UWorld& InWorld, UClass& PawnClass) : World(InWorld)
	{
		Controller = World.SpawnActor<AOstrelPlayerController>();
		LocalPlayer = NewObject<ULocalPlayer>(GEngine);
		// The fixture is a plain C++ class, so the garbage collector does not see its pointer to
		// the player. Rooting keeps the player alive until the destructor removes it from the root
		// set.
		LocalPlayer->AddToRoot();
		LocalPlayer->PlayerController = Controller;
		Controller->SetPlayer(LocalPlayer);
		Controller->PlayerInput = NewObject<UEnhancedPlayerInput>(Controller);
		Pawn = World.SpawnActor<AOstrelPlayer>(&PawnClass, FVector(0.0, 0.0, 100.0), FRotator::ZeroRotator);
		// Leaves Pawn null, which IsReady reports. The player already exists by now, so the
		// destructor still has a valid object to release.
		if (!Pawn)
		{
			return;
		}
		Controller->Possess(Pawn);
		Pawn->GetCharacterMovement()->SetMovementMode(MOVE_Walking);
		APlayerCameraManager* Camera = World.SpawnActor<APlayerCameraManager>();
		// The manager has to be in place before SetViewTarget, which hands the target on to it.
		Controller->PlayerCameraManager = Camera;
		Camera->InitializeFor(Controller);
		Controller->SetViewTarget(Pawn);
		UEnhancedInputComponent* Input = NewObject<UEnhancedInputComponent>(Pawn);
		// Input processing finds a pawn's bindings through this member, so the component is stored
		// here as well as passed to the setup call that fills it.
		Pawn->InputComponent = Input;
		Pawn->SetupPlayerInputComponent(Input);
	}
	~FInputPipelineFixture()
	{
		// The fixture is destroyed before the check's world, so the link to the controller is cut
		// while that actor's world still exists.
		LocalPlayer->PlayerController = nullptr;
		LocalPlayer->RemoveFromRoot();
	}

	bool IsReady() const { return Controller && Pawn; }
	// One frame of the pass; the camera's pitch after it.
	double RunFrame(const FPipelinePass& Pass, UOstrelGameUserSettings& Settings, FString& OutLine);

	AOstrelPlayerController* Controller = nullptr;
	AOstrelPlayer* Pawn = nullptr;

private:
	UWorld& World;
	ULocalPlayer* LocalPlayer = nullptr;
};

// Steps one frame by hand instead of ticking the world: set the pass's conditions, clear the last
// pass, feed one sample, then read the value at each stage. OutLine records all the stages, so a
// failed pass shows where the value went wrong.
double FInputPipelineFixture::RunFrame(const FPipelinePass& Pass, UOstrelGameUserSettings& Settings, FString& OutLine)
{
	const float DeltaTime = static_cast<float>(1.0 / Pass.FramesPerSecond);
	// Swimming is set both as the pawn's flag and as the movement mode, so the two agree in each
	// pass.
	Pawn->bIsSwimming = Pass.Mode == MOVE_Flying;
	Pawn->GetCharacterMovement()->SetMovementMode(Pass.Mode);
	UInputSettings::GetInputSettings()->bEnableLegacyInputScales = Pass.bLegacyScales;
	Settings.bInvertControllerY = Pass.bInvert;
	// Nothing ticks this world during the pass, so its frame time is written directly for any code
	// that asks the world instead of using the DeltaTime argument.
	World.DeltaTimeSeconds = DeltaTime;

	// Key state, pending rotation and control rotation all start from zero, so the pitch read
	// below is the turn of this frame alone. Without the reset, the 8 degrees of one pass would be
	// added to the next.
	Controller->PlayerInput->FlushPressedKeys();
	Controller->ClearRotationInput();
	Controller->SetControlRotation(FRotator::ZeroRotator);

	FInputKeyParams Sample(EKeys::Gamepad_RightY, IE_Axis, Pass.Stick, true);
	Sample.DeltaTime = DeltaTime;
	Sample.NumSamples = 1;
	// InputKey only records the sample; ProcessPlayerInput evaluates it and calls the pawn's
	// bindings, so the two must run in this order.
	Controller->InputKey(Sample);
	Controller->ProcessPlayerInput(DeltaTime, false);

	const float KeyValue = Controller->PlayerInput->GetKeyValue(EKeys::Gamepad_RightY);
	// The pending turn left by the bindings, read before UpdateRotation applies it to the control
	// rotation.
	const double RotationInput = Controller->GetRotationInput().Pitch;
	Controller->UpdateRotation(DeltaTime);
	const double ControlPitch = Controller->GetControlRotation().Pitch;
	FMinimalViewInfo View;
	Pawn->CalcCamera(DeltaTime, View);
	// Brings the angle into -180 to 180, so a downward pitch stored as 352 reads as -8 and the
	// caller's sign test works.
	const double CameraPitch = FRotator::NormalizeAxis(View.Rotation.Pitch);
	OutLine = FString::Printf(
		TEXT("Controller pipeline mode=%d fps=%.0f legacy=%d invert=%d axis=%.2f key_value=%.3f rotation_input=%.3f control_pitch=%.3f camera_pitch=%.3f"),
		static_cast<int32>(Pass.Mode), Pass.FramesPerSecond, Pass.bLegacyScales ? 1 : 0, Pass.bInvert ? 1 : 0, Pass.Stick, KeyValue, RotationInput,
		ControlPitch, CameraPitch);
	return CameraPitch;
}
} // namespace

IMPLEMENT_SIMPLE_AUTOMATION_TEST(FOstrelControllerInputPipelineTest, "Ostrel.Foundation.ControllerInputPipeline", OstrelChecks::EditorCheckFlags)

bool FOstrelControllerInputPipelineTest::RunTest(const FString& Parameters)
{
	UClass* PawnClass = LoadClass<AOstrelPlayer>(nullptr, PawnClassPath);
	if (!TestNotNull(TEXT("Official player Blueprint"), PawnClass))
	{
		return false;
	}
	UOstrelGameUserSettings* Settings = UOstrelGameUserSettings::GetOstrelGameUserSettings();
	if (!TestNotNull(TEXT("Actual game settings"), Settings))
	{
		return false;
	}
	// Declared before the world and the fixture, so it is destroyed after both and restores the
	// settings last.
	FSavedInputSettings Saved(*Settings);
	OstrelChecks::FCheckWorld World(true);
	if (!TestNotNull(TEXT("Controller pipeline fixture has a world"), World.Get()))
	{
		return false;
	}
	FInputPipelineFixture Fixture(*World.Get(), *PawnClass);
	if (!TestTrue(TEXT("Controller pipeline fixture spawns the official pawn"), Fixture.IsReady()))
	{
		return false;
	}
	TestTrue(TEXT("Fixture uses a local player controller"), Fixture.Controller->IsLocalPlayerController());
	TestTrue(TEXT("Fixture controller possesses the official pawn"), Fixture.Pawn->GetController() == Fixture.Controller);
	// With a sensitivity of 1 the measured rate is the unscaled one, which the 240 degrees are
	// compared with.
	Settings->ControllerSensitivity = 1.0f;
	Settings->ControllerLookDeadZone = DeadZone;

	// The loops make 72 passes on a single pawn and controller, which relies on RunFrame resetting
	// what the previous pass left.
	for (const EMovementMode Mode : {MOVE_Walking, MOVE_Flying})
	{
		for (const bool bLegacyScales : {false, true})
		{
			for (const bool bInvert : {false, true})
			{
				for (const double FramesPerSecond : {30.0, 60.0, 120.0})
				{
					for (const float Stick : {-1.0f, 0.05f, 1.0f})
					{
						const FPipelinePass Pass{Mode, bLegacyScales, bInvert, FramesPerSecond, Stick};
						FString Line;
						const double Pitch = Fixture.RunFrame(Pass, *Settings, Line);
						AddInfo(Line);
						if (FMath::Abs(Stick) >= DeadZone)
						{
							// Legacy scales are left out of the expected sign on purpose: both
							// settings must give the same direction. For example, full stick up
							// with inversion at 30 frames a second gives a pitch of -8, and -1 * 1
							// * -8 is positive.
							const double Sign = bInvert ? -1.0 : 1.0;
							TestTrue(TEXT("Bound stick direction and explicit inversion reach the camera correctly"), Sign * Stick * Pitch > 0.0);
							// Turns the one-frame pitch back into a rate, 2 * 120 = 240 for
							// example. The margin of 0.02 is per second, so at 120 frames a single
							// frame may be off by less than 0.00017 degrees.
							TestTrue(TEXT("Bound full-stick rate remains 240 degrees/second across frame rates"),
								FMath::Abs(FMath::Abs(Pitch) * FramesPerSecond - FullStickDegreesPerSecond) < 0.02);
						}
						else
						{
							TestTrue(TEXT("Bound controller drift leaves camera still"), FMath::Abs(Pitch) < 0.001);
						}
					}
				}
			}
		}
	}
	return true;
}
