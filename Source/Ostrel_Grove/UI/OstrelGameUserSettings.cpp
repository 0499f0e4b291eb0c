/*
 * Holds the player's settings on top of the engine's own, and validates, applies and saves them.
 * Tables of member pointers give the ranges and defaults, so validation, resets and setters share
 * one source. Graphics changes go through ApplyNonResolutionSettings, which lets the engine write
 * its scalability values first and then puts the personal choices over them. A display change runs
 * as a timed preview that is either kept or reverted, and while it is pending SaveSettings writes
 * the previous display to the file.
 */
#include "Ostrel_Grove/UI/OstrelGameUserSettings.h"

#include "Audio/AudioDeviceManager.h"

#include "Core/ConsoleManager.h"
#include "Core/Math/MathUtility.h"
#include "Core/PlatformTime.h"
#include "CoreUObject/Casts.h"
#include "Engine/GameFramework/Engine.h"
#include "Engine/GameFramework/GameInstance.h"
#include "Engine/Rendering/RendererScalability.h"
#include "Engine/World/World.h"
#include "Engine/World/WorldContext.h"
#include "Ostrel_Grove/Audio/OstrelAudioSubsystem.h"

#include <cmath>

namespace
{
// Also the last valid index into Presets, as MaxDetailLevel is for the fog tables in
// ApplyNonResolutionSettings. Raising either one needs a further table entry.
constexpr int32 MaxPreset = 3;
constexpr int32 MaxDetailLevel = 3;
constexpr int32 BalancedPreset = 1;
// Shared by the preset table and the first-run setup, so that fresh settings are recognised as the
// balanced preset.
constexpr float BalancedResolutionScale = 83.333f;
constexpr float DefaultFrameRateLimit = 60.0f;

// What a preset sets besides the scalability groups (all at the preset's level, anti-aliasing at least 1).
struct FPreset
{
	float ResolutionScale;
	float GenerationBudgetMilliseconds;
	int32 RoomRenderRadius;
};
constexpr FPreset Presets[MaxPreset + 1] = {
	{66.667f, 2.0f, 4},
	{BalancedResolutionScale, 2.0f, 5},
	{100.0f, 4.0f, 7},
	{100.0f, 4.0f, 9},
};

// A float key's valid range, the value a non-finite one becomes (also its default) and the section that resets it.
struct FFloatKey
{
	float UOstrelGameUserSettings::*Field;
	float Min;
	float Max;
	float Default;
};
// In validation order.
constexpr FFloatKey FloatKeys[] = {
	{&UOstrelGameUserSettings::ControllerLookDeadZone, 0.0f, 0.4f, 0.12f},
	{&UOstrelGameUserSettings::VoiceActivationThreshold, 0.005f, 0.2f, 0.02f},
	{&UOstrelGameUserSettings::VoiceIncomingVolume, 0.0f, 2.0f, 1.0f},
	{&UOstrelGameUserSettings::GenerationBudgetMilliseconds, 1.0f, 4.0f, 2.0f},
	{&UOstrelGameUserSettings::ControllerSensitivity, 0.25f, 3.0f, 1.0f},
	{&UOstrelGameUserSettings::MouseSensitivity, 0.25f, 3.0f, 1.0f},
	{&UOstrelGameUserSettings::FieldOfView, 75.0f, 110.0f, 90.0f},
	{&UOstrelGameUserSettings::MasterVolume, 0.0f, 1.0f, 1.0f},
	{&UOstrelGameUserSettings::AmbienceVolume, 0.0f, 1.0f, 0.7f},
	{&UOstrelGameUserSettings::EffectsVolume, 0.0f, 1.0f, 1.0f},
	{&UOstrelGameUserSettings::MenuMusicVolume, 0.0f, 1.0f, 0.5f},
	{&UOstrelGameUserSettings::CameraBobStrength, 0.0f, 1.0f, 1.0f},
};

// Integers have no non-finite case, so Default serves only SetToDefaults; validation just clamps.
struct FIntKey
{
	int32 UOstrelGameUserSettings::*Field;
	int32 Min;
	int32 Max;
	int32 Default;
};
constexpr FIntKey IntKeys[] = {
	{&UOstrelGameUserSettings::RoomRenderRadius, 3, 12, 5},
	{&UOstrelGameUserSettings::AtmosphereQuality, 0, 3, 1},
};

// Either value of a switch is valid, so there is no range and ValidateSettings passes over these
// keys.
struct FBoolKey
{
	bool UOstrelGameUserSettings::*Field;
	bool Default;
};
// Every switch but bGraphicsInitialized, which only the first load sets.
constexpr FBoolKey BoolKeys[] = {
	{&UOstrelGameUserSettings::bMotionBlurEnabled, false},
	{&UOstrelGameUserSettings::bFilmGrainEnabled, true},
	{&UOstrelGameUserSettings::bShowPerformanceStats, false},
	{&UOstrelGameUserSettings::bInvertControllerY, false},
	{&UOstrelGameUserSettings::bInvertMouseY, false},
	{&UOstrelGameUserSettings::bVoiceEnabled, true},
	{&UOstrelGameUserSettings::bVoiceOpenMic, false},
	{&UOstrelGameUserSettings::bAnimatedMenuBackground, true},
	{&UOstrelGameUserSettings::bMenuCameraMotion, true},
};

// The member has to be listed in FloatKeys. The return after the check only gives the function a
// valid reference where checks are compiled out.
const FFloatKey& FindFloatKey(float UOstrelGameUserSettings::*Field)
{
	for (const FFloatKey& Key : FloatKeys)
	{
		if (Key.Field == Field)
		{
			return Key;
		}
	}
	check(false);
	return FloatKeys[0];
}

// The finite test comes first because comparisons with NaN are false, so a clamp cannot be relied
// on to catch it. For FieldOfView, 130 becomes 110 and NaN becomes 90.
float ClampKey(const FFloatKey& Key, float Value)
{
	return FMath::IsFinite(Value) ? FMath::Clamp(Value, Key.Min, Key.Max) : Key.Default;
}

// Changes the stored value only; applying and saving are left to the caller.
void ResetFloat(UOstrelGameUserSettings& Settings, float UOstrelGameUserSettings::*Field)
{
	Settings.*Field = FindFloatKey(Field).Default;
}

// Unlike the float lookup, a member missing from the table is left unchanged without a check.
void ResetBool(UOstrelGameUserSettings& Settings, bool UOstrelGameUserSettings::*Field)
{
	for (const FBoolKey& Key : BoolKeys)
	{
		if (Key.Field == Field)
		{
			Settings.*Field = Key.Default;
		}
	}
}

// The rendering features this class drives; a value it set earlier is withdrawn before the engine's own pass.
const TCHAR* const MotionBlurVariable = TEXT("r.MotionBlurQuality");
const TCHAR* const FogVariable = TEXT("r.VolumetricFog");
const TCHAR* const FogPixelSizeVariable = TEXT("r.VolumetricFog.GridPixelSize");
const TCHAR* const FogSliceVariable = TEXT("r.VolumetricFog.GridSizeZ");
const TCHAR* const DrivenVariables[] = {MotionBlurVariable, FogVariable, FogPixelSizeVariable, FogSliceVariable};

// A variable that is not registered is skipped. The value carries game-setting priority, so one
// set from a stronger source, such as the console, stays in force.
void SetGameSetting(const TCHAR* Name, int32 Value)
{
	if (IConsoleVariable* Variable = IConsoleManager::Get().FindConsoleVariable(Name))
	{
		Variable->Set(*FString::Printf(TEXT("%d"), Value), ECVF_SetByGameSetting);
	}
}

// Both limits are inclusive: 1280 by 720 in mode 2 passes, 640 by 200 fails on height.
bool IsWithinPreviewLimits(FIntPoint Resolution, int32 WindowMode)
{
	return Resolution.X >= 640 && Resolution.X <= 16384 && Resolution.Y >= 360 && Resolution.Y <= 16384 && WindowMode >= 0 && WindowMode <= 2;
}
} // namespace

// Null when the engine's settings object is missing or of another class, so callers have to check
// the result.
UOstrelGameUserSettings* UOstrelGameUserSettings::GetOstrelGameUserSettings()
{
	return Cast<UOstrelGameUserSettings>(UGameUserSettings::GetGameUserSettings());
}

// Without a settings object the given intensity passes through unchanged, the same as with film
// grain switched on.
float UOstrelGameUserSettings::ResolveFilmGrainIntensity(float Intensity)
{
	const UOstrelGameUserSettings* Settings = GetOstrelGameUserSettings();
	return !Settings || Settings->bFilmGrainEnabled ? Intensity : 0.0f;
}

void UOstrelGameUserSettings::ApplyPerformancePreset(int32 Quality)
{
	ValidateGraphicsSettings();
	// Out-of-range requests are clamped rather than refused: 7 applies preset 3 and -1 applies
	// preset 0.
	const int32 Level = FMath::Clamp(Quality, 0, MaxPreset);
	const FPreset& Preset = Presets[Level];
	AtmosphereQuality = Level;
	// Must precede the anti-aliasing call: it sets the groups to one level, and at level 0 the
	// next call raises edge smoothing back to 1.
	SetOverallScalabilityLevel(Level);
	// No preset turns edge smoothing off.
	SetAntiAliasingQuality(FMath::Max(Level, 1));
	SetResolutionScaleValueEx(Preset.ResolutionScale);
	GenerationBudgetMilliseconds = Preset.GenerationBudgetMilliseconds;
	RoomRenderRadius = Preset.RoomRenderRadius;
	ApplyNonResolutionSettings();
	SaveSettings();
	// Where a renderer draws, its own scalability step writes the preset's render features last (no motion blur, fog
	// by shadow quality); the player's motion blur and atmosphere return with the next ApplyNonResolutionSettings, as
	// the settings panel calls after a preset. A process without a renderer keeps the personal choices throughout.
	Scalability::ApplyToRenderers(GetQualityLevels());
}

int32 UOstrelGameUserSettings::GetActivePerformancePreset() const
{
	const Scalability::FQualityLevels& Levels = GetQualityLevels();
	// View distance is the group that SetQualityDetail cannot change, so it still tells which
	// preset the other values should be compared with.
	const int32 Level = Levels.ViewDistanceQuality;
	if (Level < 0 || Level > MaxPreset)
	{
		return -1;
	}
	Scalability::FQualityLevels Expected = Levels;
	Expected.SetFromSingleQualityLevel(Level);
	// Has to repeat the rule of ApplyPerformancePreset, or preset 0 would never be recognised: it
	// is stored with anti-aliasing 1.
	Expected.AntiAliasingQuality = FMath::Max(Level, 1);
	const FPreset& Preset = Presets[Level];
	// The floats are compared with a tolerance, so a scale of 66.7 still counts as 66.667. A
	// single changed detail, such as shadows raised from 2 to 3, makes the result -1.
	const bool bMatches = Expected == Levels && AtmosphereQuality == Level &&
		std::abs(GetResolutionScaleValueEx() - Preset.ResolutionScale) <= 0.05f && RoomRenderRadius == Preset.RoomRenderRadius &&
		std::abs(GenerationBudgetMilliseconds - Preset.GenerationBudgetMilliseconds) <= 0.001f;
	return bMatches ? Level : -1;
}

int32 UOstrelGameUserSettings::GetQualityDetail(EOstrelGraphicsDetail Group) const
{
	switch (Group)
	{
	case EOstrelGraphicsDetail::Lighting:
		return GetGlobalIlluminationQuality();
	case EOstrelGraphicsDetail::Shadows:
		return GetShadowQuality();
	case EOstrelGraphicsDetail::Reflections:
		return GetReflectionQuality();
	case EOstrelGraphicsDetail::Textures:
		return GetTextureQuality();
	case EOstrelGraphicsDetail::Effects:
		return GetVisualEffectQuality();
	case EOstrelGraphicsDetail::PostProcessing:
		return GetPostProcessingQuality();
	case EOstrelGraphicsDetail::EdgeSmoothing:
		return GetAntiAliasingQuality();
	case EOstrelGraphicsDetail::Atmosphere:
		return AtmosphereQuality;
	}
	// Reached only by a value outside the listed groups. SetQualityDetail relies on this -1 to
	// refuse such a group.
	return -1;
}

bool UOstrelGameUserSettings::SetQualityDetail(EOstrelGraphicsDetail Group, int32 Level)
{
	const int32 MinLevel = Group == EOstrelGraphicsDetail::EdgeSmoothing ? 1 : 0;
	// Refused instead of clamped, and before anything is touched, so false means that the settings
	// are unchanged.
	if (GetQualityDetail(Group) < 0 || Level < MinLevel || Level > MaxDetailLevel)
	{
		return false;
	}
	ValidateGraphicsSettings();
	switch (Group)
	{
	case EOstrelGraphicsDetail::Lighting:
		SetGlobalIlluminationQuality(Level);
		break;
	case EOstrelGraphicsDetail::Shadows:
		SetShadowQuality(Level);
		break;
	case EOstrelGraphicsDetail::Reflections:
		SetReflectionQuality(Level);
		break;
	case EOstrelGraphicsDetail::Textures:
		SetTextureQuality(Level);
		break;
	case EOstrelGraphicsDetail::Effects:
		SetVisualEffectQuality(Level);
		break;
	case EOstrelGraphicsDetail::PostProcessing:
		SetPostProcessingQuality(Level);
		break;
	case EOstrelGraphicsDetail::EdgeSmoothing:
		SetAntiAliasingQuality(Level);
		break;
	case EOstrelGraphicsDetail::Atmosphere:
		AtmosphereQuality = Level;
		break;
	}
	// Applied before saving, and for every group alike, so a changed atmosphere level reaches the
	// fog variables through the same call.
	ApplyNonResolutionSettings();
	SaveSettings();
	return true;
}

bool UOstrelGameUserSettings::RestoreSectionDefaults(uint8 Section)
{
	switch (Section)
	{
	case GraphicsSection:
		// These three are set first because ApplyPerformancePreset ends up saving the file. Its
		// validation step carries the frame rate limit and VSync over.
		SetFrameRateLimit(DefaultFrameRateLimit);
		SetVSyncEnabled(false);
		bShowPerformanceStats = false;
		ApplyPerformancePreset(BalancedPreset);
		return true;
	case ControlsSection:
		for (float UOstrelGameUserSettings::*Field : {&UOstrelGameUserSettings::MouseSensitivity, &UOstrelGameUserSettings::FieldOfView,
				 &UOstrelGameUserSettings::ControllerSensitivity, &UOstrelGameUserSettings::ControllerLookDeadZone})
		{
			ResetFloat(*this, Field);
		}
		ResetBool(*this, &UOstrelGameUserSettings::bInvertMouseY);
		ResetBool(*this, &UOstrelGameUserSettings::bInvertControllerY);
		SaveSettings();
		return true;
	case SoundSection:
		for (float UOstrelGameUserSettings::*Field :
			{&UOstrelGameUserSettings::MasterVolume, &UOstrelGameUserSettings::AmbienceVolume, &UOstrelGameUserSettings::EffectsVolume,
				&UOstrelGameUserSettings::MenuMusicVolume, &UOstrelGameUserSettings::VoiceActivationThreshold,
				&UOstrelGameUserSettings::VoiceIncomingVolume})
		{
			ResetFloat(*this, Field);
		}
		ResetBool(*this, &UOstrelGameUserSettings::bVoiceEnabled);
		ResetBool(*this, &UOstrelGameUserSettings::bVoiceOpenMic);
		// Also refreshes the audio mixes, so the restored ambience and effects volumes are heard
		// without a call of their own.
		ApplyMasterVolume();
		SaveSettings();
		return true;
	case ComfortSection:
		ResetFloat(*this, &UOstrelGameUserSettings::CameraBobStrength);
		for (bool UOstrelGameUserSettings::*Field : {&UOstrelGameUserSettings::bAnimatedMenuBackground, &UOstrelGameUserSettings::bMenuCameraMotion,
				 &UOstrelGameUserSettings::bMotionBlurEnabled, &UOstrelGameUserSettings::bFilmGrainEnabled})
		{
			ResetBool(*this, Field);
		}
		// Motion blur acts through a console variable, so resetting the field alone would not
		// change the picture.
		ApplyNonResolutionSettings();
		SaveSettings();
		return true;
	default:
		// The display changes only through the preview.
		return false;
	}
}

// Wraps ValidateSettings so that it cannot alter the player's frame rate limit, VSync, resolution
// or window mode: all four are read before it and written back after it.
void UOstrelGameUserSettings::ValidateGraphicsSettings()
{
	const float FrameRate = GetFrameRateLimit();
	const bool bVSync = IsVSyncEnabled();
	const FIntPoint Resolution = GetScreenResolution();
	const int32 WindowMode = GetFullscreenModeValue();
	ValidateSettings();
	// A limit of 0 counts as valid and is kept; a negative or non-finite one becomes 60.
	SetFrameRateLimit(FMath::IsFinite(FrameRate) && FrameRate >= 0.0f ? FrameRate : DefaultFrameRateLimit);
	SetVSyncEnabled(bVSync);
	// A resolution that was not set yet is not written back, which leaves the one validation
	// produced.
	if (Resolution.X > 0 && Resolution.Y > 0)
	{
		SetScreenResolution(Resolution);
	}
	SetFullscreenMode(EWindowMode::ConvertIntToWindowMode(WindowMode));
}

// Takes effect at once but is not saved, so a slider can call it on every step and leave the write
// to its caller.
void UOstrelGameUserSettings::SetMasterVolume(float Volume)
{
	MasterVolume = ClampKey(FindFloatKey(&UOstrelGameUserSettings::MasterVolume), Volume);
	ApplyMasterVolume();
}

// Ambience and effects have no device volume of their own here; they reach the sound only through
// each world's mix.
void UOstrelGameUserSettings::SetAmbienceVolume(float Volume)
{
	AmbienceVolume = ClampKey(FindFloatKey(&UOstrelGameUserSettings::AmbienceVolume), Volume);
	RefreshPersonalAudioMixes();
}

void UOstrelGameUserSettings::SetEffectsVolume(float Volume)
{
	EffectsVolume = ClampKey(FindFloatKey(&UOstrelGameUserSettings::EffectsVolume), Volume);
	RefreshPersonalAudioMixes();
}

void UOstrelGameUserSettings::ApplyMasterVolume()
{
	// Clamped again because this also runs for values that did not come through the setter, such
	// as a reset or loaded one.
	MasterVolume = ClampKey(FindFloatKey(&UOstrelGameUserSettings::MasterVolume), MasterVolume);
	if (FAudioDeviceManager* Devices = FAudioDeviceManager::Get())
	{
		Devices->SetTransientPrimaryVolume(MasterVolume);
	}
	RefreshPersonalAudioMixes();
}

void UOstrelGameUserSettings::RefreshPersonalAudioMixes()
{
	if (!GEngine)
	{
		return;
	}
	// There is one settings object but there can be several worlds, so each world's audio
	// subsystem is told. Contexts without a world, game instance or subsystem are skipped.
	for (const std::unique_ptr<FWorldContext>& Context : GEngine->GetWorldContexts())
	{
		UWorld* World = Context ? Context->World() : nullptr;
		UGameInstance* GameInstance = IsValid(World) ? World->GetGameInstance() : nullptr;
		if (UOstrelAudioSubsystem* Mix = GameInstance ? GameInstance->GetSubsystem<UOstrelAudioSubsystem>() : nullptr)
		{
			Mix->ApplyPersonalMix(World);
		}
	}
}

bool UOstrelGameUserSettings::PreviewDisplayChange(FIntPoint Resolution, int32 WindowMode)
{
	// Only one preview at a time: a second one would record the unconfirmed display as the state
	// to go back to.
	if (bDisplayPreviewPending || !IsWithinPreviewLimits(Resolution, WindowMode))
	{
		return false;
	}
	ValidateSettings();
	const FIntPoint Current = GetScreenResolution();
	// Without a known current resolution there would be nothing to revert to, and an unchanged
	// display needs no confirmation.
	if (Current.X <= 0 || Current.Y <= 0 || (Resolution == Current && WindowMode == GetFullscreenMode()))
	{
		return false;
	}
	PreviewPreviousResolution = Current;
	PreviewPreviousWindowMode = GetFullscreenMode();
	// Marks the present mode as the confirmed one, so it has to happen before the candidate is
	// written below.
	ConfirmVideoMode();
	// Raised before the candidate is set, so any save from here on writes the previous display.
	bDisplayPreviewPending = true;
	DisplayPreviewDeadline = FPlatformTime::Seconds() + DisplayPreviewSeconds;
	SetScreenResolution(Resolution);
	SetFullscreenMode(EWindowMode::ConvertIntToWindowMode(WindowMode));
	ApplyResolutionSettings(false);
	// Bound weakly: the preview runs with or without a menu or world, and ends with this object.
	DisplayPreviewTickerHandle =
		FTSTicker::GetCoreTicker().AddTicker(FTickerDelegate::CreateUObject(this, &UOstrelGameUserSettings::TickDisplayPreview), 0.0f);
	return true;
}

bool UOstrelGameUserSettings::KeepDisplayPreview()
{
	if (!bDisplayPreviewPending)
	{
		return false;
	}
	// Tested here as well as in the ticker, because the confirmation can arrive after the deadline
	// but before the next tick.
	if (FPlatformTime::Seconds() >= DisplayPreviewDeadline)
	{
		// A late confirmation cannot keep the change.
		CancelDisplayPreview();
		return false;
	}
	RemoveDisplayPreviewTicker();
	// Must be cleared before SaveSettings, which would otherwise write the old display instead of
	// the one just kept.
	bDisplayPreviewPending = false;
	ConfirmVideoMode();
	SaveSettings();
	return true;
}

void UOstrelGameUserSettings::CancelDisplayPreview()
{
	if (bDisplayPreviewPending)
	{
		RevertDisplayPreview();
	}
}

// Clears the pending flag first, so the save at the end is a plain one, then restores both halves
// of the display before applying them together.
void UOstrelGameUserSettings::RevertDisplayPreview()
{
	RemoveDisplayPreviewTicker();
	bDisplayPreviewPending = false;
	SetScreenResolution(PreviewPreviousResolution);
	SetFullscreenMode(EWindowMode::ConvertIntToWindowMode(PreviewPreviousWindowMode));
	ConfirmVideoMode();
	ApplyResolutionSettings(false);
	SaveSettings();
}

int32 UOstrelGameUserSettings::GetDisplayPreviewSecondsRemaining() const
{
	if (!bDisplayPreviewPending)
	{
		return 0;
	}
	// Rounds up, so 9.2 s shows as 10 and the display reaches 0 only at the deadline. A deadline
	// already passed gives a negative value, raised to 0.
	return FMath::Max(0, FMath::CeilToInt(DisplayPreviewDeadline - FPlatformTime::Seconds()));
}

// Returning false ends the ticker. The deadline is checked against the platform clock rather than
// by adding up DeltaSeconds, so slow frames do not stretch the preview.
bool UOstrelGameUserSettings::TickDisplayPreview(float DeltaSeconds)
{
	if (!bDisplayPreviewPending)
	{
		return false;
	}
	if (FPlatformTime::Seconds() >= DisplayPreviewDeadline)
	{
		CancelDisplayPreview();
		return false;
	}
	return true;
}

// Resetting the handle allows repeated calls, including the one from BeginDestroy when no preview
// was started.
void UOstrelGameUserSettings::RemoveDisplayPreviewTicker()
{
	FTSTicker::RemoveTicker(DisplayPreviewTickerHandle);
	DisplayPreviewTickerHandle.reset();
}

void UOstrelGameUserSettings::ApplyNonResolutionSettings()
{
	// Game-setting priority ranks above scalability. Values left from an earlier call would block
	// the engine's pass, so they are withdrawn first.
	for (const TCHAR* Name : DrivenVariables)
	{
		if (IConsoleVariable* Variable = IConsoleManager::Get().FindConsoleVariable(Name))
		{
			Variable->Unset(ECVF_SetByGameSetting);
		}
	}
	Super::ApplyNonResolutionSettings();
	// After the engine's scalability pass, so these choices hold over whatever it set.
	static constexpr int32 FogPixelSizes[] = {16, 16, 12, 8};
	// Smaller cells and more slices make a finer fog grid. Level 2 gives 12 pixels and 96 slices;
	// level 0 still writes its grid values but turns the fog off.
	static constexpr int32 FogSlices[] = {48, 64, 96, 128};
	// AtmosphereQuality is used as an array index below, so it is clamped here even if validation
	// has not run.
	const int32 Atmosphere = FMath::Clamp(AtmosphereQuality, 0, MaxDetailLevel);
	SetGameSetting(MotionBlurVariable, bMotionBlurEnabled ? 3 : 0);
	SetGameSetting(FogVariable, Atmosphere >= 1 ? 1 : 0);
	SetGameSetting(FogPixelSizeVariable, FogPixelSizes[Atmosphere]);
	SetGameSetting(FogSliceVariable, FogSlices[Atmosphere]);
	ApplyMasterVolume();
}

// Repairs values in place, whether they came from the file or from code: a room radius of 20
// becomes 12.
void UOstrelGameUserSettings::ValidateSettings()
{
	Super::ValidateSettings();
	for (const FFloatKey& Key : FloatKeys)
	{
		this->*Key.Field = ClampKey(Key, this->*Key.Field);
	}
	for (const FIntKey& Key : IntKeys)
	{
		this->*Key.Field = FMath::Clamp(this->*Key.Field, Key.Min, Key.Max);
	}
}

void UOstrelGameUserSettings::LoadSettings(bool bForceReload)
{
	Super::LoadSettings(bForceReload);
	if (!bGraphicsInitialized)
	{
		// The first run on this machine, or a file from before the key existed.
		SetBalancedFirstRunGraphics();
		// Stops later loads from replacing the player's graphics choices, provided the flag has
		// been saved with them.
		bGraphicsInitialized = true;
		AtmosphereQuality = 1;
	}
	// Runs for old and new files alike, since a scale of zero or less cannot be rendered with.
	if (GetResolutionScaleValueEx() <= 0.0f)
	{
		SetResolutionScaleValueEx(BalancedResolutionScale);
	}
}

// Sets values without applying or saving them. The atmosphere level is not included, so both
// callers set it themselves.
void UOstrelGameUserSettings::SetBalancedFirstRunGraphics()
{
	SetOverallScalabilityLevel(BalancedPreset);
	SetResolutionScaleValueEx(BalancedResolutionScale);
	SetFrameRateLimit(DefaultFrameRateLimit);
}

void UOstrelGameUserSettings::SaveSettings()
{
	if (!bDisplayPreviewPending)
	{
		Super::SaveSettings();
		return;
	}
	// The file keeps the display from before the preview; everything else is written at once.
	const FIntPoint Candidate = GetScreenResolution();
	const int32 CandidateMode = GetFullscreenModeValue();
	SetScreenResolution(PreviewPreviousResolution);
	SetFullscreenMode(EWindowMode::ConvertIntToWindowMode(PreviewPreviousWindowMode));
	Super::SaveSettings();
	// Only the stored values are swapped, with no call to apply them, so the screen does not
	// change. If 2560 by 1440 is previewed over 1920 by 1080 and a volume is saved, the file gets
	// the volume and 1920 by 1080.
	SetScreenResolution(Candidate);
	SetFullscreenMode(EWindowMode::ConvertIntToWindowMode(CandidateMode));
}

void UOstrelGameUserSettings::SetToDefaults()
{
	Super::SetToDefaults();
	// Comes after the base class, whose defaults would otherwise overwrite it. Together with the
	// key defaults of radius 5, budget 2 and atmosphere 1, the result matches the balanced preset.
	SetBalancedFirstRunGraphics();
	for (const FFloatKey& Key : FloatKeys)
	{
		this->*Key.Field = Key.Default;
	}
	for (const FIntKey& Key : IntKeys)
	{
		this->*Key.Field = Key.Default;
	}
	for (const FBoolKey& Key : BoolKeys)
	{
		this->*Key.Field = Key.Default;
	}
}

void UOstrelGameUserSettings::BeginDestroy()
{
	// A preview still running is neither kept nor reverted.
	RemoveDisplayPreviewTicker();
	Super::BeginDestroy();
}
