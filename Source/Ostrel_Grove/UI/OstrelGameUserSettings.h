#pragma once

#include "Engine/GameFramework/GameUserSettings.h"
#include "Engine/World/Ticker.h"

#include "OstrelGameUserSettings.generated.h"

// The graphics groups the settings panel offers one by one. The first seven are engine scalability groups.
UENUM(BlueprintType)
enum class EOstrelGraphicsDetail : uint8
{
	Lighting,
	Shadows,
	Reflections,
	Textures,
	Effects,
	PostProcessing,
	// Anti-aliasing; never turned off.
	EdgeSmoothing,
	// AtmosphereQuality.
	Atmosphere,
};

// The player's own settings: graphics extras the level generator reads, controls, field of view, voice, the four
// sound volumes and the comfort switches, on top of the engine's display and scalability settings. Its readers read
// the fields when they use them. Adds four performance presets (Low, Balanced, High, Ultra), per-group graphics
// detail, per-section resets of the settings panel and a 15-second display preview that reverts unless kept.
UCLASS(Config = GameUserSettings)
class UOstrelGameUserSettings : public UGameUserSettings
{
	GENERATED_BODY()

public:
	UOstrelGameUserSettings() = default;

	// The panel's sections, by the numbers RestoreSectionDefaults takes.
	static constexpr uint8 DisplaySection = 0;
	static constexpr uint8 GraphicsSection = 1;
	static constexpr uint8 ControlsSection = 2;
	static constexpr uint8 SoundSection = 3;
	static constexpr uint8 ComfortSection = 4;
	// How long a display preview waits for Keep before it reverts.
	static constexpr double DisplayPreviewSeconds = 15.0;

	// The engine's settings object when it is the game's; none otherwise.
	static UOstrelGameUserSettings* GetOstrelGameUserSettings();
	// The film grain to use: the intensity asked for, or 0 while the player has film grain off.
	static float ResolveFilmGrainIntensity(float Intensity);

	// ---- Presets and graphics groups ----
	// Preset Quality (clamped to 0..3) for the scalability groups, resolution scale, generation budget, room radius
	// and atmosphere; the frame cap, VSync, display and personal choices stay. Applies and saves.
	UFUNCTION(BlueprintCallable, Category = "Settings")
	void ApplyPerformancePreset(int32 Quality);
	// 0..3 when the current values are exactly one preset's; -1 ("Custom") otherwise.
	int32 GetActivePerformancePreset() const;
	// The group's level; -1 for a value outside the enumeration.
	int32 GetQualityDetail(EOstrelGraphicsDetail Group) const;
	// Sets one group to a level 0..3 (edge smoothing 1..3), applies and saves; false, changing nothing, when refused.
	bool SetQualityDetail(EOstrelGraphicsDetail Group, int32 Level);
	// Resets one panel section (1 Graphics, 2 Controls, 3 Sound & chat, 4 Camera & comfort) and saves; false for the
	// Display section and any other number.
	bool RestoreSectionDefaults(uint8 Section);
	// ValidateSettings that keeps the frame-rate limit, VSync, resolution and window mode as they are.
	void ValidateGraphicsSettings();

	// ---- Volumes (applied at once, not saved) ----
	void SetMasterVolume(float Volume);
	void SetAmbienceVolume(float Volume);
	void SetEffectsVolume(float Volume);
	// Clamps MasterVolume again and hands it on.
	void ApplyMasterVolume();

	// ---- Display preview ----
	// Shows a resolution and window mode for DisplayPreviewSeconds, reverting unless kept; false, starting nothing,
	// when one already runs, the mode is out of range or it would change nothing.
	bool PreviewDisplayChange(FIntPoint Resolution, int32 WindowMode);
	// The previewed mode becomes the confirmed one and is saved; false without a preview or after its deadline (which
	// reverts).
	bool KeepDisplayPreview();
	// Puts the display from before the preview back and saves; nothing without a preview.
	void CancelDisplayPreview();
	// Whole seconds (rounded up) until the preview reverts; 0 without one.
	int32 GetDisplayPreviewSecondsRemaining() const;
	// The preview's core-ticker callback; false unregisters it.
	bool TickDisplayPreview(float DeltaSeconds);
	bool IsDisplayPreviewActive() const { return bDisplayPreviewPending; }

	// ---- Engine overrides ----
	void ApplyNonResolutionSettings() override;
	void ValidateSettings() override;
	void LoadSettings(bool bForceReload = false) override;
	void SaveSettings() override;
	void SetToDefaults() override;
	void BeginDestroy() override;

	// ---- Keys (in the order the file lists them) ----
	// Set once, by the first load on this machine.
	UPROPERTY(Config)
	bool bGraphicsInitialized = false;
	// 0 minimal to 3; volumetric mist and light shafts.
	UPROPERTY(Config, BlueprintReadOnly, Category = "Graphics")
	int32 AtmosphereQuality = 1;
	UPROPERTY(Config, BlueprintReadWrite, Category = "Graphics")
	bool bMotionBlurEnabled = false;
	UPROPERTY(Config, BlueprintReadWrite, Category = "Graphics")
	bool bFilmGrainEnabled = true;
	UPROPERTY(Config, BlueprintReadWrite, Category = "Graphics")
	bool bShowPerformanceStats = false;
	// The level generator's building time per frame.
	UPROPERTY(Config, BlueprintReadWrite, Category = "Graphics")
	float GenerationBudgetMilliseconds = 2.0f;
	// Rooms kept built around the player, in tiles.
	UPROPERTY(Config, BlueprintReadOnly, Category = "Graphics")
	int32 RoomRenderRadius = 5;
	UPROPERTY(Config, BlueprintReadWrite, Category = "Controls")
	float ControllerSensitivity = 1.0f;
	UPROPERTY(Config, BlueprintReadWrite, Category = "Controls")
	bool bInvertControllerY = false;
	UPROPERTY(Config, BlueprintReadWrite, Category = "Controls")
	float ControllerLookDeadZone = 0.12f;
	UPROPERTY(Config, BlueprintReadWrite, Category = "Controls")
	float MouseSensitivity = 1.0f;
	UPROPERTY(Config, BlueprintReadWrite, Category = "Controls")
	bool bInvertMouseY = false;
	// Degrees.
	UPROPERTY(Config, BlueprintReadWrite, Category = "Controls")
	float FieldOfView = 90.0f;
	UPROPERTY(Config, BlueprintReadWrite, Category = "Voice")
	bool bVoiceEnabled = true;
	// Off is push-to-talk.
	UPROPERTY(Config, BlueprintReadWrite, Category = "Voice")
	bool bVoiceOpenMic = false;
	UPROPERTY(Config, BlueprintReadWrite, Category = "Voice")
	float VoiceActivationThreshold = 0.02f;
	// Up to 2: nearby voices may be boosted.
	UPROPERTY(Config, BlueprintReadWrite, Category = "Voice")
	float VoiceIncomingVolume = 1.0f;
	UPROPERTY(Config, BlueprintReadWrite, Category = "Sound")
	float MasterVolume = 1.0f;
	UPROPERTY(Config, BlueprintReadWrite, Category = "Sound")
	float AmbienceVolume = 0.7f;
	UPROPERTY(Config, BlueprintReadWrite, Category = "Sound")
	float EffectsVolume = 1.0f;
	UPROPERTY(Config, BlueprintReadWrite, Category = "Comfort")
	bool bAnimatedMenuBackground = true;
	UPROPERTY(Config, BlueprintReadWrite, Category = "Comfort")
	bool bMenuCameraMotion = true;
	// Walking camera bob, 0 (off) to 1.
	UPROPERTY(Config, BlueprintReadWrite, Category = "Comfort")
	float CameraBobStrength = 1.0f;
	UPROPERTY(Config, BlueprintReadWrite, Category = "Sound")
	float MenuMusicVolume = 0.5f;

	// ---- Display preview (not saved) ----
	// Set while a display change waits for confirmation, until DisplayPreviewDeadline (platform seconds).
	bool bDisplayPreviewPending = false;
	double DisplayPreviewDeadline = 0.0;

private:
	// The first-run graphics: Balanced levels and render scale, a 60 FPS cap.
	void SetBalancedFirstRunGraphics();
	void RemoveDisplayPreviewTicker();
	// The display before the preview returns as the confirmed one, applied and saved.
	void RevertDisplayPreview();

	// ---- Display preview (not saved) ----
	FIntPoint PreviewPreviousResolution = FIntPoint(0, 0);
	int32 PreviewPreviousWindowMode = EWindowMode::Windowed;
	FTSTicker::FDelegateHandle DisplayPreviewTickerHandle;
};
