#pragma once

#include "Core/Delegate.h"
#include "Core/Math/IntPoint.h"
#include "CoreUObject/Object.h"

#include "GameUserSettings.generated.h"

// How the game's window covers the screen.
namespace EWindowMode
{
enum Type : int32
{
	Fullscreen = 0,
	// A borderless window the size of the desktop.
	WindowedFullscreen = 1,
	Windowed = 2,
};
// 0, 1 and 2 name their modes; any other number is Windowed.
Type ConvertIntToWindowMode(int32 InWindowMode);
} // namespace EWindowMode

namespace Scalability
{
// The lowest and highest level of a scalability group (low, medium, high, epic, cinematic).
constexpr int32 MinQualityLevel = 0;
constexpr int32 MaxQualityLevel = 4;
// The range of the render resolution, in percent of the output resolution.
constexpr float MinResolutionScale = 50.0f;
constexpr float MaxResolutionScale = 100.0f;

// The levels of the engine's scalability groups and the render resolution scale.
struct FQualityLevels
{
	float ResolutionQuality = MaxResolutionScale;
	int32 ViewDistanceQuality = 3;
	int32 AntiAliasingQuality = 3;
	int32 ShadowQuality = 3;
	int32 GlobalIlluminationQuality = 3;
	int32 ReflectionQuality = 3;
	int32 PostProcessQuality = 3;
	int32 TextureQuality = 3;
	int32 EffectsQuality = 3;
	int32 FoliageQuality = 3;
	int32 ShadingQuality = 3;
	int32 LandscapeQuality = 3;

	// Every group (not the resolution scale) to one level.
	void SetFromSingleQualityLevel(int32 Level);
	// That level when every group has it; -1 otherwise.
	int32 GetSingleQualityLevel() const;
	// Each group clamped to the level range and the scale to its range (a non-finite scale becomes the maximum).
	void Clamp();
	bool operator==(const FQualityLevels& Other) const;
};
} // namespace Scalability

DECLARE_MULTICAST_DELEGATE(FOnGameUserSettingsUINeedsUpdate);
DECLARE_MULTICAST_DELEGATE_TwoParams(FOnResolutionSettingsApplied, FIntPoint, EWindowMode::Type);

// The user's own settings, kept in the user-settings configuration file (GameUserSettings.ini): the display (screen
// resolution, window mode and the last mode the user confirmed), the frame-rate limit, VSync, the render resolution
// scale and the scalability groups (section "ScalabilityGroups"). The engine holds one object of the configured class
// (UEngine::GetGameUserSettings); games extend it with their own fields.
UCLASS(Config = GameUserSettings)
class UGameUserSettings : public UObject
{
	GENERATED_BODY()

public:
	UGameUserSettings() = default;

	// The version this build writes; a file of another version is reset by ValidateSettings.
	static constexpr int32 CurrentVersion = 1;
	// The section the scalability groups are kept in.
	static const TCHAR* const ScalabilitySection;

	virtual void LoadSettings(bool bForceReload = false);
	virtual void SaveSettings();
	// Resets a file of another version to the defaults, then repairs out-of-range display, frame-rate and
	// scalability values.
	virtual void ValidateSettings();
	virtual void SetToDefaults();
	// The resolution settings, then the rest, then the settings-changed notification, then a save.
	void ApplySettings(bool bCheckForCommandLineOverrides);
	// Hands the screen resolution and window mode to the game window (see OnResolutionSettingsApplied).
	void ApplyResolutionSettings(bool bCheckForCommandLineOverrides);
	// Scalability, frame-rate limit and VSync through their console variables.
	virtual void ApplyNonResolutionSettings();

	bool IsVersionValid() const { return Version == CurrentVersion; }
	// Marks the settings as written by this build.
	void UpdateVersion() { Version = CurrentVersion; }

	// ---- Display ----
	// The size the display is in: the one a -ResX= / -ResY= start gave this run's window, else the saved one.
	FIntPoint GetScreenResolution() const;
	// A size chosen in the settings; it replaces a size the command line gave.
	void SetScreenResolution(FIntPoint Resolution);
	FIntPoint GetLastConfirmedScreenResolution() const { return FIntPoint(LastUserConfirmedResolutionSizeX, LastUserConfirmedResolutionSizeY); }
	EWindowMode::Type GetFullscreenMode() const { return EWindowMode::ConvertIntToWindowMode(FullscreenMode); }
	// The stored number as it is, also when it names no mode.
	int32 GetFullscreenModeValue() const { return FullscreenMode; }
	void SetFullscreenMode(EWindowMode::Type InFullscreenMode) { FullscreenMode = InFullscreenMode; }
	EWindowMode::Type GetLastConfirmedFullscreenMode() const { return EWindowMode::ConvertIntToWindowMode(LastConfirmedFullscreenMode); }
	// The current resolution and window mode become the last confirmed ones.
	void ConfirmVideoMode();
	// The size of the desktop the game runs on, as the platform reported it (1920 x 1080 until it does).
	static FIntPoint GetDesktopResolution();
	static void SetDesktopResolution(FIntPoint Resolution);
	// Raised by ApplyResolutionSettings with the mode to show; the platform window follows it.
	static FOnResolutionSettingsApplied& OnResolutionSettingsApplied();

	// ---- Frame pacing ----
	float GetFrameRateLimit() const { return FrameRateLimit; }
	// 0 means no cap.
	void SetFrameRateLimit(float NewLimit) { FrameRateLimit = NewLimit; }
	bool IsVSyncEnabled() const { return bUseVSync; }
	void SetVSyncEnabled(bool bEnable) { bUseVSync = bEnable; }

	// ---- Resolution scale (percent of the output resolution) ----
	float GetResolutionScaleValueEx() const { return ScalabilityQuality.ResolutionQuality; }
	void SetResolutionScaleValueEx(float NewScaleValue) { ScalabilityQuality.ResolutionQuality = NewScaleValue; }
	// The scale as a fraction of its range, 0 at the minimum and 1 at 100 %.
	float GetResolutionScaleNormalized() const;
	void SetResolutionScaleNormalized(float NewScaleNormalized);

	// ---- Scalability groups ----
	const Scalability::FQualityLevels& GetQualityLevels() const { return ScalabilityQuality; }
	// Every group to one level; the resolution scale stays.
	void SetOverallScalabilityLevel(int32 Value) { ScalabilityQuality.SetFromSingleQualityLevel(Value); }
	int32 GetOverallScalabilityLevel() const { return ScalabilityQuality.GetSingleQualityLevel(); }
	void SetViewDistanceQuality(int32 Value) { ScalabilityQuality.ViewDistanceQuality = Value; }
	int32 GetViewDistanceQuality() const { return ScalabilityQuality.ViewDistanceQuality; }
	void SetAntiAliasingQuality(int32 Value) { ScalabilityQuality.AntiAliasingQuality = Value; }
	int32 GetAntiAliasingQuality() const { return ScalabilityQuality.AntiAliasingQuality; }
	void SetShadowQuality(int32 Value) { ScalabilityQuality.ShadowQuality = Value; }
	int32 GetShadowQuality() const { return ScalabilityQuality.ShadowQuality; }
	void SetGlobalIlluminationQuality(int32 Value) { ScalabilityQuality.GlobalIlluminationQuality = Value; }
	int32 GetGlobalIlluminationQuality() const { return ScalabilityQuality.GlobalIlluminationQuality; }
	void SetReflectionQuality(int32 Value) { ScalabilityQuality.ReflectionQuality = Value; }
	int32 GetReflectionQuality() const { return ScalabilityQuality.ReflectionQuality; }
	void SetPostProcessingQuality(int32 Value) { ScalabilityQuality.PostProcessQuality = Value; }
	int32 GetPostProcessingQuality() const { return ScalabilityQuality.PostProcessQuality; }
	void SetTextureQuality(int32 Value) { ScalabilityQuality.TextureQuality = Value; }
	int32 GetTextureQuality() const { return ScalabilityQuality.TextureQuality; }
	void SetVisualEffectQuality(int32 Value) { ScalabilityQuality.EffectsQuality = Value; }
	int32 GetVisualEffectQuality() const { return ScalabilityQuality.EffectsQuality; }
	void SetFoliageQuality(int32 Value) { ScalabilityQuality.FoliageQuality = Value; }
	int32 GetFoliageQuality() const { return ScalabilityQuality.FoliageQuality; }
	void SetShadingQuality(int32 Value) { ScalabilityQuality.ShadingQuality = Value; }
	int32 GetShadingQuality() const { return ScalabilityQuality.ShadingQuality; }
	void SetLandscapeQuality(int32 Value) { ScalabilityQuality.LandscapeQuality = Value; }
	int32 GetLandscapeQuality() const { return ScalabilityQuality.LandscapeQuality; }

	// Raised by ApplySettings once the settings took effect.
	FOnGameUserSettingsUINeedsUpdate OnGameUserSettingsUINeedsUpdate;

	// The engine's settings object; none without an engine.
	static UGameUserSettings* GetGameUserSettings();

protected:
	UPROPERTY(Config)
	int32 Version = 0;
	UPROPERTY(Config)
	int32 ResolutionSizeX = 1920;
	UPROPERTY(Config)
	int32 ResolutionSizeY = 1080;
	// The window size the command line gave this run (zero when none did); never saved.
	FIntPoint CommandLineResolution = FIntPoint(0, 0);
	UPROPERTY(Config)
	int32 LastUserConfirmedResolutionSizeX = 1920;
	UPROPERTY(Config)
	int32 LastUserConfirmedResolutionSizeY = 1080;
	UPROPERTY(Config)
	int32 FullscreenMode = EWindowMode::Windowed;
	UPROPERTY(Config)
	int32 LastConfirmedFullscreenMode = EWindowMode::Windowed;
	UPROPERTY(Config)
	float FrameRateLimit = 0.0f;
	UPROPERTY(Config)
	bool bUseVSync = false;

	Scalability::FQualityLevels ScalabilityQuality;

private:
	void LoadScalability();
	void SaveScalability() const;
};
