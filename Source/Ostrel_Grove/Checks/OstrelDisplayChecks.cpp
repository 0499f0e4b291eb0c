// Feature checks of the user settings that touch the display: the settings panel's per-section resets, the timed
// display preview with its rollback, the performance presets and graphics detail groups, and the console variables
// they drive. The reset and preview checks work on a private settings object in a private configuration, in a
// process that never renders, so nothing reaches the user's desktop or settings file. The preset switch runs in a
// rendered game client on the live settings, where the renderer's own scalability step has the last word on a
// preset's render features until the player's choices are applied again.

#include "Ostrel_Grove/Checks/OstrelCheckFrame.h"

#include "Core/CommandLine.h"
#include "Core/ConfigCacheIni.h"
#include "Core/ConsoleManager.h"
#include "Core/Math/MathUtility.h"
#include "Core/Parse.h"
#include "Core/PlatformTime.h"
#include "CoreUObject/FieldIterator.h"
#include "CoreUObject/NumericProperties.h"
#include "CoreUObject/Package.h"
#include "CoreUObject/UObjectGlobals.h"
#include "Ostrel_Grove/UI/OstrelGameUserSettings.h"

#include <limits>
#include <memory>

namespace
{
// Section under which the settings object's config properties are stored in the user settings
// file. The Saved and Save helpers below go through it, so it has to match the path of the
// settings class.
constexpr const TCHAR* SettingsSection = TEXT("/Script/Ostrel_Grove.OstrelGameUserSettings");
constexpr float Near = 0.0001f;

// The check tool never opens a renderer unless it runs as a game client; -NullRHI forbids one anywhere. Asked once.
bool IsNeverRenderingProcess()
{
	// Evaluated on the first call and kept for the life of the process. With neither switch, or
	// with both, the answer is true; with -game alone it is false, since that is the one case in
	// which a renderer may open.
	static const bool bNeverRenders = FParse::Param(FCommandLine::Get(), TEXT("nullrhi")) || !FParse::Param(FCommandLine::Get(), TEXT("game"));
	return bNeverRenders;
}

// Yields -1 for a variable that does not exist. The checks expect 0, 1 or 3, so a missing variable
// fails the comparison instead of passing for a feature that is switched off.
int32 ConsoleInt(const TCHAR* Name)
{
	const IConsoleVariable* Variable = IConsoleManager::Get().FindConsoleVariable(Name);
	return Variable ? Variable->GetInt() : -1;
}

// Resolutions are compared as text so that a failed check prints both sizes, such as X=1280 Y=720
// against X=1920 Y=1080.
FString Describe(const FIntPoint& Resolution)
{
	return FString::Printf(TEXT("X=%d Y=%d"), Resolution.X, Resolution.Y);
}

// A private configuration holding copies of the global one's settings branches, installed as the global one; the
// class defaults of the settings, put back as they were; and the working settings object S.
class FIsolatedSettings
{
public:
	FIsolatedSettings() : Previous(GConfig), Private(std::make_unique<FConfigCacheIni>(EConfigCacheType::Temporary))
	{
		// A branch the global configuration does not hold is left out of the private one, and with
		// no global configuration at all the private one starts empty.
		for (const FString* Branch : {&GGameUserSettingsIni, &GEditorSettingsIni, &GScalabilityIni, &GEngineIni})
		{
			if (const FConfigFile* File = Previous ? Previous->FindConfigFile(*Branch) : nullptr)
			{
				Private->SetFile(*Branch, File);
			}
		}
		// The swap comes before the settings objects are made, so whatever they read or write
		// through the global configuration from here on goes to the private one.
		GConfig = Private.get();
		// The class default object is shared by the whole process. Its config values are kept in a
		// second object because the settings code under check may alter them, and the destructor
		// puts them back.
		UOstrelGameUserSettings* Defaults = GetMutableDefault<UOstrelGameUserSettings>();
		SavedDefaults = NewObject<UOstrelGameUserSettings>(GetTransientPackage());
		// Both objects are held by raw pointers in a plain C++ class, which the garbage collector
		// does not see. The root set keeps them alive until the destructor takes them out again.
		SavedDefaults->AddToRoot();
		CopyConfigProperties(*SavedDefaults, *Defaults);
		Settings = NewObject<UOstrelGameUserSettings>(GetTransientPackage());
		Settings->AddToRoot();
	}
	~FIsolatedSettings()
	{
		// A preview still pending is ended first, while the settings object is rooted and the
		// private configuration is still installed, so that any rollback or save it causes stays
		// inside the isolation.
		Settings->CancelDisplayPreview();
		Settings->RemoveFromRoot();
		CopyConfigProperties(*GetMutableDefault<UOstrelGameUserSettings>(), *SavedDefaults);
		SavedDefaults->RemoveFromRoot();
		// Done in the destructor body, before the members are destroyed. The global pointer
		// therefore no longer refers to the private configuration when its unique_ptr frees it.
		GConfig = Previous;
	}
	// A copy would restore the globals and unroot the same objects a second time.
	FIsolatedSettings(const FIsolatedSettings&) = delete;
	FIsolatedSettings& operator=(const FIsolatedSettings&) = delete;

	UOstrelGameUserSettings& S() const { return *Settings; }
	bool HasSavedBranch() const { return Private->FindConfigFile(GGameUserSettingsIni) != nullptr; }
	// INT32_MIN, and NAN in the float reader below, stand for a missing key. Neither can match an
	// expected value, as NAN fails even a comparison with a tolerance, so a value that was not
	// saved cannot pass as a saved one.
	int32 SavedInt(const TCHAR* Key) const { return Private->GetIntOrDefault(SettingsSection, Key, INT32_MIN, GGameUserSettingsIni); }
	float SavedFloat(const TCHAR* Key) const { return Private->GetFloatOrDefault(SettingsSection, Key, NAN, GGameUserSettingsIni); }
	// A missing key reads as false, so this reader proves something only for a value that is
	// expected to be true.
	bool SavedBool(const TCHAR* Key) const { return Private->GetBoolOrDefault(SettingsSection, Key, false, GGameUserSettingsIni); }
	void SaveInt(const TCHAR* Key, int32 Value) const { Private->SetInt(SettingsSection, Key, Value, GGameUserSettingsIni); }
	void SaveFloat(const TCHAR* Key, float Value) const { Private->SetFloat(SettingsSection, Key, Value, GGameUserSettingsIni); }

	// Walks the fields of the class and of its base classes, so inherited engine settings such as
	// the resolution are copied too. Fields without the config flag keep the value they have in
	// the target.
	static void CopyConfigProperties(UOstrelGameUserSettings& To, const UOstrelGameUserSettings& From)
	{
		for (TFieldIterator<FProperty> It(UOstrelGameUserSettings::StaticClass()); It; ++It)
		{
			if (It->HasAnyPropertyFlags(CPF_Config))
			{
				It->CopyCompleteValue_InContainer(&To, &From);
			}
		}
	}

private:
	FConfigCacheIni* Previous;
	std::unique_ptr<FConfigCacheIni> Private;
	UOstrelGameUserSettings* SavedDefaults = nullptr;
	UOstrelGameUserSettings* Settings = nullptr;
};

// The configuration keys a section reset may change.
TArray<FName> SectionKeys(int32 Section)
{
	TArray<const TCHAR*> Names;
	switch (Section)
	{
	case 1:
		Names = {TEXT("FrameRateLimit"), TEXT("bUseVSync"), TEXT("bShowPerformanceStats"), TEXT("AtmosphereQuality"), TEXT("RoomRenderRadius"),
			TEXT("GenerationBudgetMilliseconds"), TEXT("DesiredScreenWidth"), TEXT("DesiredScreenHeight"), TEXT("LastUserConfirmedDesiredScreenWidth"),
			TEXT("LastUserConfirmedDesiredScreenHeight")};
		break;
	case 2:
		Names = {TEXT("MouseSensitivity"), TEXT("bInvertMouseY"), TEXT("FieldOfView"), TEXT("ControllerSensitivity"), TEXT("bInvertControllerY"),
			TEXT("ControllerLookDeadZone")};
		break;
	case 3:
		Names = {TEXT("MasterVolume"), TEXT("AmbienceVolume"), TEXT("EffectsVolume"), TEXT("MenuMusicVolume"), TEXT("bVoiceEnabled"), TEXT("bVoiceOpenMic"),
			TEXT("VoiceActivationThreshold"), TEXT("VoiceIncomingVolume")};
		break;
	default:
		Names = {TEXT("CameraBobStrength"), TEXT("bAnimatedMenuBackground"), TEXT("bMenuCameraMotion"), TEXT("bMotionBlurEnabled"), TEXT("bFilmGrainEnabled")};
		break;
	}
	TArray<FName> Keys;
	for (const TCHAR* Name : Names)
	{
		Keys.Add(FName(Name));
	}
	return Keys;
}

// Every value a section reset must not touch: personal choices away from their defaults and a confirmed display.
void PrepareForSectionReset(UOstrelGameUserSettings& S)
{
	// The same object serves all four sections, so each pass begins again from the defaults and
	// nothing left by the previous reset can hide a change.
	S.SetToDefaults();
	S.UpdateVersion();
	S.bGraphicsInitialized = true;
	// Setting and then confirming the mode makes 1920 by 1080 windowed the one a rollback returns
	// to. The preview the check starts afterwards, 1280 by 720 fullscreen, differs from it in both
	// size and mode.
	S.SetScreenResolution(FIntPoint(1920, 1080));
	S.SetFullscreenMode(EWindowMode::Windowed);
	S.ConfirmVideoMode();
	// Preset 3 is away from the Balanced preset, 1, that a graphics reset has to select. The
	// values below follow the same idea: a cap of 120 against 60, a view of 105 degrees against
	// 90, an ambience volume of 0.2 against 0.7.
	S.ApplyPerformancePreset(3);
	S.SetFrameRateLimit(120.0f);
	S.SetVSyncEnabled(true);
	S.bFilmGrainEnabled = false;
	S.bShowPerformanceStats = true;
	S.MouseSensitivity = 2.0f;
	S.ControllerSensitivity = 2.5f;
	S.FieldOfView = 105.0f;
	S.bInvertControllerY = true;
	S.bInvertMouseY = true;
	S.ControllerLookDeadZone = 0.3f;
	S.MasterVolume = 0.4f;
	S.AmbienceVolume = 0.2f;
	S.EffectsVolume = 0.3f;
	S.MenuMusicVolume = 0.1f;
	S.bVoiceEnabled = false;
	S.bVoiceOpenMic = true;
	S.VoiceIncomingVolume = 0.6f;
	S.VoiceActivationThreshold = 0.1f;
	S.CameraBobStrength = 0.25f;
	S.bAnimatedMenuBackground = false;
	S.bMenuCameraMotion = false;
	S.bMotionBlurEnabled = true;
}
} // namespace

IMPLEMENT_SIMPLE_AUTOMATION_TEST(FOstrelGraphicsSwitchRuntimeTest, "Ostrel.Diagnostics.GraphicsPresetSwitch", OstrelChecks::ClientCheckFlags)

bool FOstrelGraphicsSwitchRuntimeTest::RunTest(const FString& Parameters)
{
	// Reported as an error and not skipped, so a run in the wrong kind of process cannot look like
	// a pass. The extra switch is required because the check changes the live settings and leaves
	// the choices of its last pass in place.
	if (IsNeverRenderingProcess() || !FParse::Param(FCommandLine::Get(), TEXT("OstrelSettingsProbe")))
	{
		AddError(TEXT("Requires an isolated rendered -game process with -OstrelSettingsProbe and a disposable UserDir."));
		return false;
	}
	UOstrelGameUserSettings* Settings = UOstrelGameUserSettings::GetOstrelGameUserSettings();
	// The variables are looked up directly here, so that a missing one ends the check at once
	// instead of giving -1 in each pass.
	const IConsoleVariable* Fog = IConsoleManager::Get().FindConsoleVariable(TEXT("r.VolumetricFog"));
	const IConsoleVariable* Blur = IConsoleManager::Get().FindConsoleVariable(TEXT("r.MotionBlurQuality"));
	if (!TestNotNull(TEXT("Runtime settings"), Settings) || !TestNotNull(TEXT("Runtime fog"), Fog) || !TestNotNull(TEXT("Runtime blur"), Blur))
	{
		return false;
	}
	// Set once before the loop and compared at the end of every pass, to show that neither the
	// preset nor the individual choices move the cap.
	Settings->SetFrameRateLimit(120.0f);
	// Alternating twice covers the switch in both directions, and the second round starts from
	// custom choices left by an earlier pass.
	for (const int32 Preset : {3, 0, 3, 0})
	{
		// The blur choice of the previous pass is still set when the next preset applies.
		Settings->ApplyPerformancePreset(Preset);
		TestEqual(TEXT("Actual preset applies"), Settings->GetActivePerformancePreset(), Preset);
		TestEqual(TEXT("Effective fog follows the preset"), Fog->GetInt(), Preset > 0 ? 1 : 0);
		TestEqual(TEXT("Effective blur stays disabled"), Blur->GetInt(), 0);
		// The atmosphere choice is the opposite of what the preset gives: after preset 0, where
		// fog is 0, detail 3 must bring it to 1, and after preset 3, where fog is 1, detail 0 must
		// bring it to 0. A value left over from the preset therefore cannot satisfy the check
		// below.
		Settings->SetQualityDetail(EOstrelGraphicsDetail::Atmosphere, Preset == 0 ? 3 : 0);
		Settings->bMotionBlurEnabled = true;
		// Sends the stored choices to the console variables again. Assigning the blur field above
		// only changes the settings object, so the new value shows up in the variable after this
		// call.
		Settings->ApplyNonResolutionSettings();
		TestEqual(TEXT("Independent fog choice applies after scalability"), Fog->GetInt(), Preset == 0 ? 1 : 0);
		TestEqual(TEXT("Independent blur choice applies after scalability"), Blur->GetInt(), 3);
		TestEqual(TEXT("Changing graphics retains FPS cap"), Settings->GetFrameRateLimit(), 120.0f, Near);
	}
	return true;
}

IMPLEMENT_SIMPLE_AUTOMATION_TEST(FOstrelDisplayPreviewTest, "Ostrel.Foundation.DisplayPreview", OstrelChecks::EditorCheckFlags)

IMPLEMENT_SIMPLE_AUTOMATION_TEST(FOstrelSectionDefaultsTest, "Ostrel.Foundation.SectionDefaults", OstrelChecks::EditorCheckFlags)

bool FOstrelSectionDefaultsTest::RunTest(const FString& Parameters)
{
	// A fullscreen preview in a process with a renderer could change the user's desktop, so the
	// check fails here before it touches any settings.
	if (!IsNeverRenderingProcess())
	{
		AddError(TEXT("Use an isolated -NullRHI process to test reset/display isolation."));
		return false;
	}
	FIsolatedSettings Isolated;
	UOstrelGameUserSettings& S = Isolated.S();
	for (int32 Section = 1; Section <= 4; ++Section)
	{
		PrepareForSectionReset(S);
		// The reset is run while a display change is waiting for confirmation, the state in which
		// it could most easily confirm, cancel or save the wrong resolution.
		TestTrue(TEXT("Display preview starts before a section reset"), S.PreviewDisplayChange(FIntPoint(1280, 720), EWindowMode::Fullscreen));
		// Made with the settings object as its template, so it takes over the values of this
		// moment: after the preview has begun and before the reset. Taken earlier, it would report
		// the preview's own changes as damage done by the reset.
		UOstrelGameUserSettings* Snapshot = NewObject<UOstrelGameUserSettings>(GetTransientPackage(), NAME_None, RF_NoFlags, &S);
		Snapshot->AddToRoot();

		TestTrue(TEXT("The requested section restores defaults"), S.RestoreSectionDefaults(static_cast<uint8>(Section)));
		TestTrue(TEXT("Reset leaves unconfirmed display changes pending"), S.bDisplayPreviewPending);
		TestEqual(TEXT("Reset does not change the current candidate resolution"), Describe(S.GetScreenResolution()), Describe(FIntPoint(1280, 720)));
		const TArray<FName> Keys = SectionKeys(Section);
		for (TFieldIterator<FProperty> It(UOstrelGameUserSettings::StaticClass()); It; ++It)
		{
			// A field is at fault when it is stored in the configuration, is not on the section's
			// list and differs from the snapshot. If a controls reset changed MasterVolume, the
			// message would read "Section 2 preserves unrelated MasterVolume".
			if (It->HasAnyPropertyFlags(CPF_Config) && !Keys.Contains(It->GetFName()) && !It->Identical_InContainer(&S, Snapshot))
			{
				AddError(FString::Printf(TEXT("Section %d preserves unrelated %s"), Section, *It->GetName()));
			}
		}
		// The reset also saves. At this point the live width is the candidate's 1280, and the file
		// must still hold the 1920 that was confirmed.
		TestEqual(TEXT("Section reset persists the confirmed resolution, not the pending one"), Isolated.SavedInt(TEXT("ResolutionSizeX")), 1920);
		switch (Section)
		{
		case 1:
			TestEqual(TEXT("Graphics reset selects Balanced"), S.GetActivePerformancePreset(), 1);
			TestEqual(TEXT("Graphics reset restores a 60 FPS cap"), S.GetFrameRateLimit(), 60.0f, Near);
			TestFalse(TEXT("Graphics reset turns VSync off"), S.IsVSyncEnabled());
			break;
		case 2:
			TestEqual(TEXT("Controls reset restores the 90-degree view"), S.FieldOfView, 90.0f, Near);
			break;
		case 3:
			TestFalse(TEXT("Sound reset returns to push-to-talk, never open mic"), S.bVoiceOpenMic);
			TestTrue(TEXT("Sound reset enables voice"), S.bVoiceEnabled);
			// Read back from the private configuration, where the prepared value was 0.2, so this
			// shows that the reset is stored as well as applied to the object.
			TestEqual(TEXT("Default ambience volume is saved"), Isolated.SavedFloat(TEXT("AmbienceVolume")), 0.7f, Near);
			break;
		default:
			TestEqual(TEXT("Comfort reset restores normal walking motion"), S.CameraBobStrength, 1.0f, Near);
			// The preparation switched the preference on. Reading the console variable shows that
			// the reset applies the setting and does not only clear the field.
			TestEqual(TEXT("Comfort reset disables the actual motion-blur CVar"), ConsoleInt(TEXT("r.MotionBlurQuality")), 0);
			break;
		}
		// Ends the preview so that the next pass can start its own; a request made while one is
		// pending is refused. It also shows that the rollback mode outlived the reset.
		S.CancelDisplayPreview();
		TestEqual(TEXT("Revert still restores the confirmed resolution after reset"), Describe(S.GetScreenResolution()), Describe(FIntPoint(1920, 1080)));
		Snapshot->RemoveFromRoot();
	}
	// Section 0 lies outside the four tested above and 255 is far beyond them. Both have to be
	// refused by the return value.
	TestFalse(TEXT("Display does not bypass its preview workflow through a generic reset"), S.RestoreSectionDefaults(0));
	TestFalse(TEXT("Invalid sections cannot reset settings"), S.RestoreSectionDefaults(255));
	return true;
}

namespace
{
// The stages share one settings object and run in the order RunTest calls them. Some rely on what
// an earlier one leaves behind: the saving stage needs the preview that the first stage started,
// and the expiry stage ends it.
class FDisplayPreviewRun
{
public:
	FDisplayPreviewRun(FAutomationTestBase& InCheck, FIsolatedSettings& InIsolated) : Check(InCheck), Isolated(InIsolated), S(InIsolated.S()) {}

	void PreviewRequests();
	void SavingDuringThePreview();
	void ExpiryConfirmationAndRevert();
	void PresetsKeepPersonalChoices();
	void DetailGroups();
	void EffectiveConsoleVariables();
	void Migration();

private:
	void ExpectResolution(const TCHAR* Caption, const FIntPoint& Expected) { Check.TestEqual(Caption, Describe(S.GetScreenResolution()), Describe(Expected)); }
	// Moves the deadline one second into the past of the same clock, so that an expiry can be
	// checked without waiting out the confirmation window.
	void Expire() { S.DisplayPreviewDeadline = FPlatformTime::Seconds() - 1.0; }

	FAutomationTestBase& Check;
	FIsolatedSettings& Isolated;
	UOstrelGameUserSettings& S;
};

void FDisplayPreviewRun::PreviewRequests()
{
	S.UpdateVersion();
	S.SetScreenResolution(FIntPoint(1920, 1080));
	S.SetFullscreenMode(EWindowMode::Windowed);
	S.ConfirmVideoMode();
	// The three refused requests come before the accepted one. While a preview is pending every
	// request would be refused for that reason alone, and these would show nothing about the size
	// or the mode.
	Check.TestFalse(TEXT("No-op does not start a preview"), S.PreviewDisplayChange(FIntPoint(1920, 1080), EWindowMode::Windowed));
	Check.TestFalse(TEXT("Invalid size rejected"), S.PreviewDisplayChange(FIntPoint(-1, 720), EWindowMode::Windowed));
	Check.TestFalse(TEXT("Invalid mode rejected"), S.PreviewDisplayChange(FIntPoint(1280, 720), 99));
	Check.TestTrue(TEXT("Display change starts a preview"), S.PreviewDisplayChange(FIntPoint(1280, 720), EWindowMode::Fullscreen));
	Check.TestTrue(TEXT("Preview needs explicit confirmation"), S.bDisplayPreviewPending);
	const int32 Remaining = S.GetDisplayPreviewSecondsRemaining();
	Check.TestTrue(TEXT("Confirmation window is at most 15 seconds"), Remaining >= 1 && Remaining <= 15);
	// Were this accepted, the unconfirmed 1280 by 720 fullscreen mode could become the one a
	// rollback returns to. The first preview stays pending for the next stage.
	Check.TestFalse(TEXT("A second request cannot replace the working rollback mode"), S.PreviewDisplayChange(FIntPoint(1600, 900), EWindowMode::Windowed));
}

void FDisplayPreviewRun::SavingDuringThePreview()
{
	S.ControllerSensitivity = 2.25f;
	S.bVoiceOpenMic = true;
	S.SaveSettings();
	// The reads below depend on the saved branch, so a save that produced none is reported once
	// instead of as a series of wrong values.
	if (Check.TestTrue(TEXT("Auto-save populates the isolated config cache"), Isolated.HasSavedBranch()))
	{
		Check.TestEqual(TEXT("Auto-save persists the working width"), Isolated.SavedInt(TEXT("ResolutionSizeX")), 1920);
		Check.TestEqual(TEXT("Auto-save persists the working height"), Isolated.SavedInt(TEXT("ResolutionSizeY")), 1080);
		// The number 2 is EWindowMode::Windowed, the confirmed mode. The pending candidate is
		// fullscreen, whose value is 0.
		Check.TestEqual(TEXT("Auto-save persists the working window mode"), Isolated.SavedInt(TEXT("FullscreenMode")), 2);
		Check.TestEqual(TEXT("Controller changes still save during preview"), Isolated.SavedFloat(TEXT("ControllerSensitivity")), 2.25f, Near);
		Check.TestTrue(TEXT("Voice changes still save during preview"), Isolated.SavedBool(TEXT("bVoiceOpenMic")));
	}
	ExpectResolution(TEXT("Saving does not cancel the live candidate"), FIntPoint(1280, 720));
}

void FDisplayPreviewRun::ExpiryConfirmationAndRevert()
{
	Expire();
	// A core ticker drops a callback that returns false. The check calls it by hand, and the
	// deadline moved by Expire is what makes it end the preview.
	Check.TestFalse(TEXT("Expired core ticker stops without depending on a world/menu"), S.TickDisplayPreview(0.1f));
	Check.TestFalse(TEXT("Expired preview clears its state"), S.bDisplayPreviewPending);
	ExpectResolution(TEXT("Timeout restores previous resolution"), FIntPoint(1920, 1080));
	Check.TestEqual(TEXT("Timeout restores previous window mode"), S.GetFullscreenModeValue(), 2);

	// From here on the confirmed mode changes: keeping 1600 by 900 makes it the new rollback
	// target, and the later rollbacks must return there and not to 1920 by 1080.
	Check.TestTrue(TEXT("A new preview can start after rollback"), S.PreviewDisplayChange(FIntPoint(1600, 900), EWindowMode::Windowed));
	Check.TestTrue(TEXT("An on-time confirmation succeeds"), S.KeepDisplayPreview());
	Check.TestEqual(TEXT("Confirmation records the new resolution"), Describe(S.GetLastConfirmedScreenResolution()), Describe(FIntPoint(1600, 900)));
	Check.TestEqual(TEXT("Only confirmed candidate is saved"), Isolated.SavedInt(TEXT("ResolutionSizeX")), 1600);

	Check.TestTrue(TEXT("Another candidate can be tested"), S.PreviewDisplayChange(FIntPoint(1280, 720), EWindowMode::Windowed));
	Expire();
	// Keeping fails once the deadline has passed, and the same call performs the rollback,
	// although no tick has run since the expiry.
	Check.TestFalse(TEXT("Late confirmation cannot defeat the timeout"), S.KeepDisplayPreview());
	ExpectResolution(TEXT("Late confirmation restores the last kept mode"), FIntPoint(1600, 900));

	Check.TestTrue(TEXT("Manual revert candidate starts"), S.PreviewDisplayChange(FIntPoint(1280, 720), EWindowMode::Windowed));
	S.CancelDisplayPreview();
	ExpectResolution(TEXT("Manual revert restores kept resolution"), FIntPoint(1600, 900));
	Check.TestFalse(TEXT("Confirm with no pending change has no effect"), S.KeepDisplayPreview());
}

void FDisplayPreviewRun::PresetsKeepPersonalChoices()
{
	// One set of values away from their defaults, written once before the loop. All four presets
	// are applied over them, so a preset that resets any of them is caught in the same pass.
	S.SetFrameRateLimit(120.0f);
	S.SetVSyncEnabled(true);
	S.ControllerSensitivity = 2.25f;
	S.bVoiceOpenMic = true;
	S.CameraBobStrength = 0.3f;
	S.bMenuCameraMotion = false;
	S.AmbienceVolume = 0.35f;
	S.EffectsVolume = 0.6f;
	for (int32 Preset = 0; Preset <= 3; ++Preset)
	{
		S.ApplyPerformancePreset(Preset);
		// Holds for the lowest preset as well. The detail groups keep the same rule by refusing
		// quality 0 for edge smoothing.
		Check.TestTrue(TEXT("All graphics presets retain edge reconstruction"), S.GetAntiAliasingQuality() > 0);
		Check.TestEqual(TEXT("Applied preset is recognized across all its graphics fields"), S.GetActivePerformancePreset(), Preset);
		Check.TestEqual(TEXT("Graphics preset preserves chosen FPS cap"), S.GetFrameRateLimit(), 120.0f, Near);
		Check.TestTrue(TEXT("Graphics preset preserves VSync"), S.IsVSyncEnabled());
		Check.TestEqual(TEXT("Graphics preset preserves controller preference"), S.ControllerSensitivity, 2.25f, Near);
		Check.TestTrue(TEXT("Graphics preset preserves open-mic preference"), S.bVoiceOpenMic);
		Check.TestEqual(TEXT("Graphics preset preserves walking camera comfort"), S.CameraBobStrength, 0.3f, Near);
		Check.TestFalse(TEXT("Graphics preset preserves menu camera preference"), S.bMenuCameraMotion);
		Check.TestEqual(TEXT("Graphics preset preserves ambience volume"), S.AmbienceVolume, 0.35f, Near);
		Check.TestEqual(TEXT("Graphics preset preserves effects volume"), S.EffectsVolume, 0.6f, Near);

		// The remainder keeps the value within 0 to 3 and different from the preset's own number:
		// preset 0 gives 1 and preset 3 gives 0. A result of -1 stands for Custom, a mix that
		// matches no preset.
		S.SetShadowQuality((Preset + 1) % 4);
		Check.TestEqual(TEXT("Mixed quality settings report Custom"), S.GetActivePerformancePreset(), -1);
		// The preset is applied again before every single deviation, so that each one has to be
		// recognized by itself and not because of the one before.
		S.ApplyPerformancePreset(Preset);
		S.SetResolutionScaleValueEx(75.0f);
		Check.TestEqual(TEXT("Manual render scale reports Custom"), S.GetActivePerformancePreset(), -1);
		S.ApplyPerformancePreset(Preset);
		S.RoomRenderRadius += 1;
		Check.TestEqual(TEXT("Manual room radius reports Custom"), S.GetActivePerformancePreset(), -1);
		S.ApplyPerformancePreset(Preset);
		// Blur takes no part in recognizing a preset. The flag stays on after this loop, and the
		// console variable stage later reads it as the retained preference.
		S.bMotionBlurEnabled = true;
		Check.TestEqual(TEXT("Motion blur is a personal preference separate from quality"), S.GetActivePerformancePreset(), Preset);
		S.ApplyPerformancePreset(Preset);
		Check.TestTrue(TEXT("Graphics preset preserves motion blur preference"), S.bMotionBlurEnabled);
	}
}

void FDisplayPreviewRun::DetailGroups()
{
	S.SetFrameRateLimit(0.0f);
	for (int32 Group = 0; Group < 8; ++Group)
	{
		const EOstrelGraphicsDetail Detail = static_cast<EOstrelGraphicsDetail>(Group);
		// Every group starts from the Balanced preset, so exactly one detail is out of line when
		// Custom is expected. The cap and VSync are set again for the same reason.
		S.ApplyPerformancePreset(1);
		S.SetFrameRateLimit(120.0f);
		S.SetVSyncEnabled(true);
		Check.TestTrue(TEXT("Individual graphics control applies"), S.SetQualityDetail(Detail, 3));
		Check.TestEqual(TEXT("Individual quality is readable"), S.GetQualityDetail(Detail), 3);
		Check.TestEqual(TEXT("Individual change reports Custom"), S.GetActivePerformancePreset(), -1);
		Check.TestEqual(TEXT("Individual detail preserves FPS"), S.GetFrameRateLimit(), 120.0f, Near);
		Check.TestTrue(TEXT("Individual detail preserves VSync"), S.IsVSyncEnabled());
		// Quality runs from 0 to 3, so 4 is the first value past the end. The value read back must
		// still be the 3 set before.
		Check.TestFalse(TEXT("Invalid quality is rejected"), S.SetQualityDetail(Detail, 4));
		Check.TestEqual(TEXT("Rejected quality preserves value"), S.GetQualityDetail(Detail), 3);
	}
	Check.TestFalse(TEXT("Invalid graphics feature is rejected"), S.SetQualityDetail(static_cast<EOstrelGraphicsDetail>(255), 1));
	Check.TestFalse(TEXT("Edge reconstruction cannot be silently disabled"), S.SetQualityDetail(EOstrelGraphicsDetail::EdgeSmoothing, 0));
}

void FDisplayPreviewRun::EffectiveConsoleVariables()
{
	for (const int32 Preset : {3, 0, 3, 0})
	{
		S.ApplyPerformancePreset(Preset);
		Check.TestEqual(TEXT("Preset changes update effective volumetric fog"), ConsoleInt(TEXT("r.VolumetricFog")), Preset > 0 ? 1 : 0);
		// The expected value follows the flag, which earlier stages may have changed: 3 when blur
		// is on, 0 when it is off.
		Check.TestEqual(TEXT("Preset applies the retained motion blur preference"), ConsoleInt(TEXT("r.MotionBlurQuality")), S.bMotionBlurEnabled ? 3 : 0);
		S.SetQualityDetail(EOstrelGraphicsDetail::Atmosphere, Preset == 0 ? 3 : 0);
		S.bMotionBlurEnabled = true;
		S.ApplyNonResolutionSettings();
		Check.TestEqual(TEXT("Custom atmosphere survives the scalability pass"), ConsoleInt(TEXT("r.VolumetricFog")), Preset == 0 ? 1 : 0);
		Check.TestEqual(TEXT("Custom motion blur survives the scalability pass"), ConsoleInt(TEXT("r.MotionBlurQuality")), 3);
	}
	// A cap of 0 means unlimited. It is tested apart because code that takes zero for an unset
	// value would replace it.
	S.SetFrameRateLimit(0.0f);
	S.ApplyPerformancePreset(0);
	Check.TestEqual(TEXT("Unlimited frame cap survives Low preset"), S.GetFrameRateLimit(), 0.0f, Near);
}

void FDisplayPreviewRun::Migration()
{
	// The version belongs to the engine's base class and is reached through reflection. The cast
	// gives null if the property is gone or is not an integer, and the stage then ends.
	const FIntProperty* Version = CastField<FIntProperty>(UOstrelGameUserSettings::StaticClass()->FindPropertyByName(FName(TEXT("Version"))));
	if (!Check.TestNotNull(TEXT("Engine settings version is reflected"), Version))
	{
		return;
	}
	for (const float Limit : {30.0f, 120.0f, 0.0f})
	{
		const int32 Preset = Limit == 120.0f ? 3 : 0;
		// Plants an outdated file whose cap, 60, equals none of the three limits tried. If
		// applying the preset went back to the stored settings, the live cap would turn into 60
		// and the checks below would show it.
		Isolated.SaveInt(TEXT("Version"), 0);
		Isolated.SaveFloat(TEXT("FrameRateLimit"), 60.0f);
		// The live object is made outdated too, and only then receives the player's choices. They
		// have to come through the preset call, whichever way it handles the old version.
		Version->SetPropertyValue_InContainer(&S, 0);
		S.SetFrameRateLimit(Limit);
		S.SetVSyncEnabled(true);
		S.SetScreenResolution(FIntPoint(1600, 900));
		S.SetFullscreenMode(EWindowMode::Windowed);
		S.ApplyPerformancePreset(Preset);
		Check.TestEqual(TEXT("Preset keeps the live FPS choice through settings migration"), S.GetFrameRateLimit(), Limit, Near);
		Check.TestTrue(TEXT("Preset keeps VSync through settings migration"), S.IsVSyncEnabled());
		ExpectResolution(TEXT("Preset preserves display resolution through settings migration"), FIntPoint(1600, 900));
		Check.TestEqual(TEXT("Preset preserves window mode through settings migration"), S.GetFullscreenModeValue(), 2);
		Check.TestEqual(TEXT("Requested quality survives settings migration"), S.GetActivePerformancePreset(), Preset);
		// The planted 60 must have been replaced: in the first pass the file has to hold 30, and
		// in the last one 0, the unlimited cap.
		Check.TestEqual(TEXT("The selected FPS cap is persisted after preset application"), Isolated.SavedFloat(TEXT("FrameRateLimit")), Limit, Near);
	}
}
} // namespace

bool FOstrelDisplayPreviewTest::RunTest(const FString& Parameters)
{
	// Passes with a note here, where the section check fails, so a run with a renderer goes on
	// without touching the display.
	if (!IsNeverRenderingProcess())
	{
		AddInfo(TEXT("Run display lifecycle verification with -NullRHI to avoid changing the user's desktop."));
		return true;
	}
	// Declared before the run, which keeps references to it and to its settings object, and so
	// destroyed after it.
	FIsolatedSettings Isolated;
	FDisplayPreviewRun Run(*this, Isolated);
	Run.PreviewRequests();
	Run.SavingDuringThePreview();
	Run.ExpiryConfirmationAndRevert();
	Run.PresetsKeepPersonalChoices();
	Run.DetailGroups();
	Run.EffectiveConsoleVariables();
	Run.Migration();
	// NaN compares false with any bound, so a plain range clamp can let it through. The validation
	// has to recognize it and put the default of 2 in its place.
	Isolated.S().GenerationBudgetMilliseconds = std::numeric_limits<float>::quiet_NaN();
	Isolated.S().ValidateSettings();
	TestEqual(TEXT("Malformed streaming budget falls back to finite default"), Isolated.S().GenerationBudgetMilliseconds, 2.0f, Near);
	return true;
}
