// The Sound & chat section: the four volumes, proximity voice and the text chat keys.

#include "Core/Math/MathUtility.h"
#include "Ostrel_Grove/UI/OstrelDeferredSettingCommit.h"
#include "Ostrel_Grove/UI/OstrelGameUserSettings.h"
#include "Ostrel_Grove/UI/OstrelMicrophoneCheck.h"
#include "Ostrel_Grove/UI/OstrelSettingsPages.h"
#include "Ostrel_Grove/UI/OstrelSettingsRows.h"
#include "Slate/Widgets/SBoxPanel.h"
#include "Slate/Widgets/STextBlock.h"

namespace
{
using namespace OstrelSettingsRows;

// A volume shown as a percentage; the setter (when given) applies it at once, else the value is stored clamped.
void AddVolume(SVerticalBox& Page, const TCHAR* Name, float UOstrelGameUserSettings::*Field, float Fallback,
	void (UOstrelGameUserSettings::*Setter)(float), const TSharedRef<FOstrelDeferredSettingCommit>& Commit, float LabelMargin)
{
	// Copied into a string the label's lambda can own, so the text does not depend on the caller's
	// pointer later on.
	const FString NameText = Name;
	const TSharedRef<STextBlock> Label = MakeText(BindText([NameText, Field, Fallback](const UOstrelGameUserSettings* Settings) {
		// The stored volume is a fraction: 0.7 shows as "Ambience: 70%". Fallback is also passed
		// to the slider below, so label and thumb agree when there are no settings.
		return FString::Printf(TEXT("%s: %.0f%%"), *NameText, (Settings ? Settings->*Field : Fallback) * 100.0f);
	}),
		false, 14.0f);
	Page.AddSlot().AutoHeight().Padding(0.0f, LabelMargin)[Label];
	// Field is a member pointer, which lets one function serve every volume. A step of 0.05 is 5
	// percentage points on the label.
	AddSlider(
		Page, 0.05f, [Field](const UOstrelGameUserSettings& Settings) { return Settings.*Field; }, Fallback,
		[Field, Setter](UOstrelGameUserSettings& Settings, float Position) {
			if (Setter)
			{
				(Settings.*Setter)(Position);
			}
			else
			{
				// Without a setter nothing else limits the value on this path, so it is held to 0
				// to 1 here.
				Settings.*Field = FMath::Clamp(Position, 0.0f, 1.0f);
			}
		},
		Commit);
}

// Serves both as the state of the "Enable voice" box and as the enabling test of the rows that
// depend on voice.
bool IsVoiceOn(const UOstrelGameUserSettings& Settings)
{
	return Settings.bVoiceEnabled;
}
} // namespace

TSharedRef<SWidget> OstrelSettingsPages::BuildSoundPage(const TSharedRef<FOstrelDeferredSettingCommit>& Commit)
{
	const TSharedRef<SVerticalBox> Page = SNew(SVerticalBox);
	AddHeading(*Page, TEXT("Game sound"), 18.0f);
	// The fall-backs given to these volumes repeat the defaults named in the panel's Sound & chat
	// text and need to be kept in step with it.
	AddVolume(*Page, TEXT("Overall volume"), &UOstrelGameUserSettings::MasterVolume, 1.0f, &UOstrelGameUserSettings::SetMasterVolume, Commit, 0.0f);
	AddText(*Page,
		FText::FromString(TEXT("Changes immediately and saves automatically. Controls all game sound, including hum, water, effects and incoming voice. At 0%, you "
							   "cannot hear nearby players.")),
		12.0f);
	AddVolume(*Page, TEXT("Ambience"), &UOstrelGameUserSettings::AmbienceVolume, 0.7f, &UOstrelGameUserSettings::SetAmbienceVolume, Commit, 8.0f);
	AddVolume(*Page, TEXT("Effects"), &UOstrelGameUserSettings::EffectsVolume, 1.0f, &UOstrelGameUserSettings::SetEffectsVolume, Commit, 8.0f);
	AddText(*Page,
		FText::FromString(TEXT("Ambience controls room hum, background water and level ambience. Effects controls footsteps, splashes, items and entities. These "
							   "controls do not change nearby voice or main menu music; Overall volume still controls everything.")),
		12.0f);
	// With a null setter the slider only stores the clamped value in MenuMusicVolume and schedules
	// the save.
	AddVolume(*Page, TEXT("Main menu music"), &UOstrelGameUserSettings::MenuMusicVolume, 0.5f, nullptr, Commit, 0.0f);

	AddHeading(*Page, TEXT("Proximity voice"), 18.0f);
	AddText(*Page,
		FText::FromString(TEXT("Nearby players in your level hear you within 30 m. Hold V / D-pad down to speak. Open mic is optional. Voice pauses while a menu "
							   "is open.")),
		14.0f);
	Page->AddSlot().AutoHeight().Padding(0.0f, 8.0f)[SNew(SOstrelMicrophoneCheck)];
	// Enabled without a test, so voice can be switched back on after it is turned off. The null
	// Commit is fine because the box saves at once.
	AddCheckBox(
		*Page, TEXT("Enable voice"), IsVoiceOn, true, [](UOstrelGameUserSettings& Settings, bool bOn) { Settings.bVoiceEnabled = bOn; }, ESave::AtOnce, nullptr,
		BindEnabled(), 6.0f);
	// Turning voice off greys this box out but leaves bVoiceOpenMic as it was, so the choice
	// returns when voice is turned on again.
	AddCheckBox(
		*Page, TEXT("Open mic"), [](const UOstrelGameUserSettings& Settings) { return Settings.bVoiceOpenMic; }, false,
		[](UOstrelGameUserSettings& Settings, bool bOn) { Settings.bVoiceOpenMic = bOn; }, ESave::AtOnce, nullptr, BindEnabled(IsVoiceOn), 6.0f);
	const TSharedRef<STextBlock> Incoming = MakeText(BindText([](const UOstrelGameUserSettings* Settings) {
		// The 1.0 here and the slider's fall-back position of 0.5 are the same volume; they must
		// change together.
		return FString::Printf(TEXT("Incoming voice: %.0f%%"), (Settings ? Settings->VoiceIncomingVolume : 1.0f) * 100.0f);
	}),
		false, 14.0f);
	Page->AddSlot().AutoHeight().Padding(0.0f, 6.0f)[Incoming];
	// The volume runs from 0 to 2 over a slider of 0 to 1, so the middle is 100% and the right end
	// 200%. Position 0.75 stores 1.5 and shows as 150%, and one step of 0.01 moves the label by 2
	// points.
	AddSlider(
		*Page, 0.01f, [](const UOstrelGameUserSettings& Settings) { return Settings.VoiceIncomingVolume / 2.0f; }, 0.5f,
		[](UOstrelGameUserSettings& Settings, float Position) { Settings.VoiceIncomingVolume = 2.0f * Position; }, Commit, BindEnabled(IsVoiceOn));
	AddText(*Page, FText::FromString(TEXT("Open mic sensitivity: left picks up quieter speech. Available when Open mic is enabled.")), 14.0f);
	// Maps thresholds from 0.005 to 0.2 onto the slider. A threshold of 0.02 sits at 0.015 /
	// 0.195, about 0.077, and position 1 stores 0.005 + 0.195 = 0.2. The read and write formulas
	// must stay exact inverses, or the thumb would jump away from where the player put it. The row
	// needs both voice and open mic on.
	AddSlider(
		*Page, 0.01f, [](const UOstrelGameUserSettings& Settings) { return (Settings.VoiceActivationThreshold - 0.005f) / 0.195f; }, (0.02f - 0.005f) / 0.195f,
		[](UOstrelGameUserSettings& Settings, float Position) { Settings.VoiceActivationThreshold = 0.005f + 0.195f * Position; }, Commit,
		BindEnabled([](const UOstrelGameUserSettings& Settings) { return Settings.bVoiceEnabled && Settings.bVoiceOpenMic; }));

	// Built by hand instead of with AddHeading, whose fixed margin of 4 leaves no way to ask for
	// the 20 above this heading.
	const TSharedRef<STextBlock> ChatHeading = MakeText(FText::FromString(TEXT("Text chat")), true, 18.0f);
	Page->AddSlot().AutoHeight().Padding(0.0f, 20.0f, 0.0f, 6.0f)[ChatHeading];
	AddText(*Page,
		FText::FromString(TEXT("T: local chat within 30 m in your level. Y: global chat. View / touchpad: open chat on controller. Check the channel before sending "
							   "a message. Escape / B / Circle closes chat.")),
		14.0f);
	return Page;
}
