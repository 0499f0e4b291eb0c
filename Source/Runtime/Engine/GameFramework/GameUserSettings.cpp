/*
 * Moves the user's display, pacing and quality choices between the configuration file, the fields
 * of the settings object and the running engine. LoadSettings fills the fields as stored,
 * ValidateSettings repairs them as a separate step, and ApplySettings puts them in force and saves
 * them. Resolution and window mode go out through an event, the rest through console variables.
 * One table, GroupFields, drives the loading, saving, clamping, comparing and applying of the
 * quality groups.
 */
#include "Engine/GameFramework/GameUserSettings.h"

#include "Core/CommandLine.h"
#include "Core/ConfigCacheIni.h"
#include "Core/ConsoleManager.h"
#include "Core/Math/MathUtility.h"
#include "Core/Parse.h"
#include "Engine/GameFramework/Engine.h"

#include <algorithm>

namespace
{
FIntPoint GDesktopResolution(1920, 1080);

// The built-in display and pacing (the class default object carries what the configuration gave it).
constexpr FIntPoint DefaultResolution(1920, 1080);
constexpr int32 DefaultWindowMode = EWindowMode::Windowed;
constexpr float DefaultFrameRateLimit = 0.0f;

// The groups in the order they are stored, each with its key in the scalability section and its console variable.
struct FGroupField
{
	const TCHAR* Name;
	// A pointer to member, so one loop can reach the matching field of whichever FQualityLevels it
	// is applied to.
	int32 Scalability::FQualityLevels::*Level;
};
constexpr FGroupField GroupFields[] = {
	{TEXT("sg.ViewDistanceQuality"), &Scalability::FQualityLevels::ViewDistanceQuality},
	{TEXT("sg.AntiAliasingQuality"), &Scalability::FQualityLevels::AntiAliasingQuality},
	{TEXT("sg.ShadowQuality"), &Scalability::FQualityLevels::ShadowQuality},
	{TEXT("sg.GlobalIlluminationQuality"), &Scalability::FQualityLevels::GlobalIlluminationQuality},
	{TEXT("sg.ReflectionQuality"), &Scalability::FQualityLevels::ReflectionQuality},
	{TEXT("sg.PostProcessQuality"), &Scalability::FQualityLevels::PostProcessQuality},
	{TEXT("sg.TextureQuality"), &Scalability::FQualityLevels::TextureQuality},
	{TEXT("sg.EffectsQuality"), &Scalability::FQualityLevels::EffectsQuality},
	{TEXT("sg.FoliageQuality"), &Scalability::FQualityLevels::FoliageQuality},
	{TEXT("sg.ShadingQuality"), &Scalability::FQualityLevels::ShadingQuality},
	{TEXT("sg.LandscapeQuality"), &Scalability::FQualityLevels::LandscapeQuality},
};
// Kept apart from GroupFields because the scale is a float and the table holds int32 members.
const TCHAR* const ResolutionQualityKey = TEXT("sg.ResolutionQuality");

// A name without a registered console variable is skipped silently.
void SetIfExists(const TCHAR* Name, const FString& Value, EConsoleVariableFlags SetBy)
{
	if (IConsoleVariable* Variable = IConsoleManager::Get().FindConsoleVariable(Name))
	{
		Variable->Set(*Value, SetBy);
	}
}
} // namespace

EWindowMode::Type EWindowMode::ConvertIntToWindowMode(int32 InWindowMode)
{
	switch (InWindowMode)
	{
	case Fullscreen:
		return Fullscreen;
	case WindowedFullscreen:
		return WindowedFullscreen;
	default:
		return Windowed;
	}
}

void Scalability::FQualityLevels::SetFromSingleQualityLevel(int32 Level)
{
	// Stored without a range check: a level of 7 stays 7 until Clamp brings it down to 4.
	for (const FGroupField& Field : GroupFields)
	{
		this->*Field.Level = Level;
	}
}

int32 Scalability::FQualityLevels::GetSingleQualityLevel() const
{
	// The first group is the reference: all at 3 gives 3, while a single group at 2 among them
	// gives -1.
	const int32 First = this->*GroupFields[0].Level;
	const bool bUniform = std::all_of(std::begin(GroupFields), std::end(GroupFields), [&](const FGroupField& Field) { return this->*Field.Level == First; });
	return bUniform ? First : -1;
}

void Scalability::FQualityLevels::Clamp()
{
	for (const FGroupField& Field : GroupFields)
	{
		this->*Field.Level = FMath::Clamp(this->*Field.Level, MinQualityLevel, MaxQualityLevel);
	}
	// Finiteness is tested first because comparisons with NaN are false, so clamping alone could
	// let it through. Even negative infinity becomes the maximum, not the minimum.
	ResolutionQuality = FMath::IsFinite(ResolutionQuality) ? FMath::Clamp(ResolutionQuality, MinResolutionScale, MaxResolutionScale) : MaxResolutionScale;
}

bool Scalability::FQualityLevels::operator==(const FQualityLevels& Other) const
{
	// The scale is compared exactly, so values that differ only by rounding are unequal.
	return ResolutionQuality == Other.ResolutionQuality &&
		std::all_of(std::begin(GroupFields), std::end(GroupFields), [&](const FGroupField& Field) { return this->*Field.Level == Other.*Field.Level; });
}

const TCHAR* const UGameUserSettings::ScalabilitySection = TEXT("ScalabilityGroups");

void UGameUserSettings::LoadSettings(bool bForceReload)
{
	if (bForceReload)
	{
		ReloadConfig();
	}
	else
	{
		LoadConfig();
	}
	// ScalabilityQuality is not a config property, so it needs its own read.
	LoadScalability();
}

void UGameUserSettings::SaveSettings()
{
	// The groups go into the cache first, so the one flush of SaveConfig writes both sections.
	SaveScalability();
	SaveConfig();
}

void UGameUserSettings::LoadScalability()
{
	if (!GConfig)
	{
		return;
	}
	for (const FGroupField& Field : GroupFields)
	{
		GConfig->GetInt(ScalabilitySection, Field.Name, ScalabilityQuality.*Field.Level, GGameUserSettingsIni);
	}
	GConfig->GetFloat(ScalabilitySection, ResolutionQualityKey, ScalabilityQuality.ResolutionQuality, GGameUserSettingsIni);
}

void UGameUserSettings::SaveScalability() const
{
	if (!GConfig)
	{
		return;
	}
	for (const FGroupField& Field : GroupFields)
	{
		GConfig->SetInt(ScalabilitySection, Field.Name, ScalabilityQuality.*Field.Level, GGameUserSettingsIni);
	}
	GConfig->SetFloat(ScalabilitySection, ResolutionQualityKey, ScalabilityQuality.ResolutionQuality, GGameUserSettingsIni);
}

void UGameUserSettings::ValidateSettings()
{
	// Version starts at 0, so settings that were never stored also fail this test and get the
	// defaults.
	if (!IsVersionValid())
	{
		SetToDefaults();
		// SetToDefaults leaves Version alone; without this line the next validation would reset
		// everything again.
		Version = CurrentVersion;
	}
	// One bad side replaces both, so 2560 x 0 becomes 1920 x 1080 and not a mixed size.
	if (ResolutionSizeX <= 0 || ResolutionSizeY <= 0)
	{
		SetScreenResolution(DefaultResolution);
	}
	// Comes after the repair above, since it copies those fields.
	if (LastUserConfirmedResolutionSizeX <= 0 || LastUserConfirmedResolutionSizeY <= 0)
	{
		LastUserConfirmedResolutionSizeX = ResolutionSizeX;
		LastUserConfirmedResolutionSizeY = ResolutionSizeY;
	}
	// The stored numbers are rewritten too, so GetFullscreenModeValue agrees with
	// GetFullscreenMode: a 7 becomes 2.
	FullscreenMode = EWindowMode::ConvertIntToWindowMode(FullscreenMode);
	LastConfirmedFullscreenMode = EWindowMode::ConvertIntToWindowMode(LastConfirmedFullscreenMode);
	if (!FMath::IsFinite(FrameRateLimit) || FrameRateLimit < 0.0f)
	{
		FrameRateLimit = DefaultFrameRateLimit;
	}
	ScalabilityQuality.Clamp();
}

void UGameUserSettings::SetToDefaults()
{
	SetScreenResolution(DefaultResolution);
	FullscreenMode = DefaultWindowMode;
	// Has to follow the size and mode above, which it copies as the confirmed ones.
	ConfirmVideoMode();
	FrameRateLimit = DefaultFrameRateLimit;
	bUseVSync = false;
	ScalabilityQuality = Scalability::FQualityLevels();
}

void UGameUserSettings::ApplySettings(bool bCheckForCommandLineOverrides)
{
	ApplyResolutionSettings(bCheckForCommandLineOverrides);
	ApplyNonResolutionSettings();
	OnGameUserSettingsUINeedsUpdate.Broadcast();
	// Saving last means that changes listeners make to the settings during the broadcast are
	// written as well.
	SaveSettings();
}

void UGameUserSettings::ApplyResolutionSettings(bool bCheckForCommandLineOverrides)
{
	// Applying the settings puts their own size in force; only a start with -ResX= / -ResY= sets another.
	FIntPoint Resolution(ResolutionSizeX, ResolutionSizeY);
	// Cleared up front, so applying without the command-line check drops an earlier override.
	CommandLineResolution = FIntPoint(0, 0);
	if (bCheckForCommandLineOverrides)
	{
		// Starts from the saved size, so one option alone keeps the other side: 1920 x 1080 with
		// -ResX=1280 asks for 1280 x 1080.
		FIntPoint Asked = Resolution;
		FParse::Value(FCommandLine::Get(), TEXT("ResX="), Asked.X);
		FParse::Value(FCommandLine::Get(), TEXT("ResY="), Asked.Y);
		// A size given on the command line is the window's for this run; a nonsensical one is ignored.
		if (Asked.X > 0 && Asked.Y > 0)
		{
			Resolution = Asked;
			// A size equal to the saved one is recorded as no override. The saved fields stay
			// untouched, so the save does not pick up the override.
			CommandLineResolution = Asked == FIntPoint(ResolutionSizeX, ResolutionSizeY) ? FIntPoint(0, 0) : Asked;
		}
	}
	OnResolutionSettingsApplied().Broadcast(Resolution, GetFullscreenMode());
}

void UGameUserSettings::ApplyNonResolutionSettings()
{
	for (const FGroupField& Field : GroupFields)
	{
		SetIfExists(Field.Name, FString::Printf(TEXT("%d"), ScalabilityQuality.*Field.Level), ECVF_SetByScalability);
	}
	SetIfExists(TEXT("r.ScreenPercentage"), FString::Printf(TEXT("%g"), ScalabilityQuality.ResolutionQuality), ECVF_SetByScalability);
	SetIfExists(TEXT("t.MaxFPS"), FString::Printf(TEXT("%g"), FrameRateLimit), ECVF_SetByGameSetting);
	SetIfExists(TEXT("r.VSync"), bUseVSync ? TEXT("1") : TEXT("0"), ECVF_SetByGameSetting);
}

FIntPoint UGameUserSettings::GetScreenResolution() const
{
	// Testing X is enough: ApplyResolutionSettings stores an override with both sides positive or
	// both zero.
	return CommandLineResolution.X > 0 ? CommandLineResolution : FIntPoint(ResolutionSizeX, ResolutionSizeY);
}

void UGameUserSettings::SetScreenResolution(FIntPoint Resolution)
{
	// Otherwise GetScreenResolution would go on returning the override instead of the new size.
	CommandLineResolution = FIntPoint(0, 0);
	ResolutionSizeX = Resolution.X;
	ResolutionSizeY = Resolution.Y;
}

void UGameUserSettings::ConfirmVideoMode()
{
	LastUserConfirmedResolutionSizeX = ResolutionSizeX;
	LastUserConfirmedResolutionSizeY = ResolutionSizeY;
	LastConfirmedFullscreenMode = FullscreenMode;
}

FIntPoint UGameUserSettings::GetDesktopResolution()
{
	return GDesktopResolution;
}

void UGameUserSettings::SetDesktopResolution(FIntPoint Resolution)
{
	GDesktopResolution = Resolution;
}

FOnResolutionSettingsApplied& UGameUserSettings::OnResolutionSettingsApplied()
{
	// Built on first use, so a subscriber gets a constructed event however early it asks.
	static FOnResolutionSettingsApplied Event;
	return Event;
}

float UGameUserSettings::GetResolutionScaleNormalized() const
{
	using namespace Scalability;
	// A scale of 75 gives (75 - 50) / (100 - 50) = 0.5; a stored scale outside the range reads as
	// 0 or 1.
	return FMath::Clamp((GetResolutionScaleValueEx() - MinResolutionScale) / (MaxResolutionScale - MinResolutionScale), 0.0f, 1.0f);
}

void UGameUserSettings::SetResolutionScaleNormalized(float NewScaleNormalized)
{
	using namespace Scalability;
	// A non-finite input counts as full scale, matching Clamp; 0.5 becomes 50 + 0.5 * 50 = 75.
	const float Normalized = FMath::IsFinite(NewScaleNormalized) ? FMath::Clamp(NewScaleNormalized, 0.0f, 1.0f) : 1.0f;
	SetResolutionScaleValueEx(MinResolutionScale + Normalized * (MaxResolutionScale - MinResolutionScale));
}

UGameUserSettings* UGameUserSettings::GetGameUserSettings()
{
	return GEngine ? GEngine->GetGameUserSettings() : nullptr;
}
