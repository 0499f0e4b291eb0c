#pragma once

#include "Engine/GameFramework/GameUserSettings.h"

#include "OstrelGameUserSettings.generated.h"

// The player's own settings: controls, view, sound, voice and the generator's budget. The pawn reads its controls and
// view fields fresh at every use.
UCLASS(Config = GameUserSettings)
class UOstrelGameUserSettings : public UGameUserSettings
{
	GENERATED_BODY()

public:
	UOstrelGameUserSettings() = default;

	// The engine's settings object when it is the game's; none otherwise.
	static UOstrelGameUserSettings* GetOstrelGameUserSettings();
	// The film grain to use: the intensity asked for, or 0 while the player has film grain off.
	static float ResolveFilmGrainIntensity(float Intensity);

	// ---- Controls ----
	UPROPERTY(Config)
	float MouseSensitivity = 1.0f;
	UPROPERTY(Config)
	bool bInvertMouseY = false;
	UPROPERTY(Config)
	float FieldOfView = 90.0f;
	UPROPERTY(Config)
	float ControllerSensitivity = 1.0f;
	UPROPERTY(Config)
	bool bInvertControllerY = false;
	UPROPERTY(Config)
	float ControllerLookDeadZone = 0.12f;

	// ---- View ----
	UPROPERTY(Config)
	int32 AtmosphereQuality = 1;
	UPROPERTY(Config)
	bool bMotionBlurEnabled = false;
	UPROPERTY(Config)
	bool bFilmGrainEnabled = true;
	UPROPERTY(Config)
	bool bShowPerformanceStats = false;
	UPROPERTY(Config)
	float CameraBobStrength = 1.0f;

	// ---- Generation ----
	UPROPERTY(Config)
	float GenerationBudgetMilliseconds = 2.0f;
	UPROPERTY(Config)
	int32 RoomRenderRadius = 5;

	// ---- Voice and sound ----
	UPROPERTY(Config)
	bool bVoiceEnabled = true;
	UPROPERTY(Config)
	bool bVoiceOpenMic = false;
	UPROPERTY(Config)
	float VoiceActivationThreshold = 0.02f;
	UPROPERTY(Config)
	float VoiceIncomingVolume = 1.0f;
	UPROPERTY(Config)
	float MasterVolume = 1.0f;
	UPROPERTY(Config)
	float AmbienceVolume = 0.7f;
	UPROPERTY(Config)
	float EffectsVolume = 1.0f;

	// ---- Menu ----
	UPROPERTY(Config)
	bool bAnimatedMenuBackground = true;
	UPROPERTY(Config)
	bool bMenuCameraMotion = true;
	UPROPERTY(Config)
	float MenuMusicVolume = 0.5f;
};
