// The walking camera bob and its comfort setting: a bob only while walking on the ground, scaled exactly by the
// setting, and the stable eye point at once when the setting is off, while swimming or in the air.

#include "Engine/Components/CameraComponent.h"
#include "Engine/Movement/CharacterMovementComponent.h"
#include "Ostrel_Grove/Checks/OstrelCheckFrame.h"
#include "Ostrel_Grove/Player/OstrelPlayer.h"
#include "Ostrel_Grove/UI/OstrelGameUserSettings.h"

#include <cmath>

namespace
{
constexpr float BobStep = 0.1f;

// The camera's height over the stable eye point after one bob step from phase zero.
double BobOffset(AOstrelPlayer& Player)
{
	Player.CameraBobPhase = 0.0f;
	Player.UpdateCameraBob(BobStep);
	return Player.CameraComponent->GetRelativeLocation().Z - Player.GetStanceCameraOffset().Z;
}

bool IsAtStableEye(const AOstrelPlayer& Player)
{
	return Player.CameraComponent->GetRelativeLocation().Equals(Player.GetStanceCameraOffset(), OstrelChecks::Tolerance);
}
} // namespace

IMPLEMENT_SIMPLE_AUTOMATION_TEST(FOstrelCameraComfortTest, "Ostrel.Foundation.CameraComfort", OstrelChecks::EditorCheckFlags)

bool FOstrelCameraComfortTest::RunTest(const FString& Parameters)
{
	UOstrelGameUserSettings* Settings = UOstrelGameUserSettings::GetOstrelGameUserSettings();
	if (!TestNotNull(TEXT("Game comfort settings are available"), Settings))
	{
		return false;
	}
	const float SavedStrength = Settings->CameraBobStrength;
	Settings->CameraBobStrength = 1.0f;

	OstrelChecks::FCheckWorld World(true);
	AOstrelPlayer* Player = World ? World.Spawn<AOstrelPlayer>() : nullptr;
	if (TestNotNull(TEXT("Comfort player spawned"), Player))
	{
		UCharacterMovementComponent* Movement = Player->GetCharacterMovement();
		Movement->SetMovementMode(MOVE_Walking);
		Movement->Velocity = FVector(200.0, 0.0, 0.0);

		const double FullOffset = BobOffset(*Player);
		TestTrue(TEXT("Normal walking has visible camera bob"), std::fabs(FullOffset) > 0.01);
		Settings->CameraBobStrength = 0.25f;
		TestEqual(TEXT("Reduced motion changes the actual camera amplitude"), BobOffset(*Player), 0.25 * FullOffset, 0.001);
		Settings->CameraBobStrength = 0.0f;
		Player->UpdateCameraBob(BobStep);
		TestTrue(TEXT("Off restores the stable eye position immediately"), IsAtStableEye(*Player));

		Settings->CameraBobStrength = 1.0f;
		Player->bIsSwimming = true;
		Player->UpdateCameraBob(BobStep);
		TestTrue(TEXT("Swimming never applies walking bob"), IsAtStableEye(*Player));
		Player->bIsSwimming = false;
		Movement->SetMovementMode(MOVE_Falling);
		Player->UpdateCameraBob(BobStep);
		TestTrue(TEXT("Airborne movement never applies walking bob"), IsAtStableEye(*Player));
	}
	World.Destroy();
	Settings->CameraBobStrength = SavedStrength;
	return true;
}
