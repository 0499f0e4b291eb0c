// The Controls and Camera & comfort sections. Their values are read live by the pawn's camera and look input and by
// the hub scene, so a change applies while playing.

#include "Core/Math/MathUtility.h"
#include "Ostrel_Grove/UI/OstrelDeferredSettingCommit.h"
#include "Ostrel_Grove/UI/OstrelGameUserSettings.h"
#include "Ostrel_Grove/UI/OstrelSettingsPages.h"
#include "Ostrel_Grove/UI/OstrelSettingsRows.h"
#include "Slate/Widgets/SBoxPanel.h"

namespace
{
using namespace OstrelSettingsRows;

// A value that maps linearly onto the slider, written unclamped (the slider keeps its position within 0..1).
struct FLinearSlider
{
	// A pointer to member lets one pair of read and write lambdas serve different settings; it
	// names the field and holds no settings object.
	float UOstrelGameUserSettings::*Field;
	float Min;
	// The distance from the lowest to the highest value, not the highest value itself, and a
	// divisor, so it must not be zero.
	float Span;
	// Measured in slider position, not in the setting's unit: 0.05 over a span of 2.75 moves the
	// value by 0.1375.
	float Step;
	// Held in the setting's own unit; AddLinearSlider turns it into a position.
	float Fallback;
};
// Covers 0.25 to 3.0. The fallback of 1.0 sits at 0.75 / 2.75, about 0.27 of the way along.
constexpr FLinearSlider MouseSensitivity{&UOstrelGameUserSettings::MouseSensitivity, 0.25f, 2.75f, 0.025f, 1.0f};
// Covers 75 to 110 degrees. A step of 1/35 over a span of 35 is one whole degree, which suits the
// caption's format without decimals.
constexpr FLinearSlider FieldOfView{&UOstrelGameUserSettings::FieldOfView, 75.0f, 35.0f, 1.0f / 35.0f, 90.0f};
constexpr FLinearSlider LookSensitivity{&UOstrelGameUserSettings::ControllerSensitivity, 0.25f, 2.75f, 0.05f, 1.0f};

// The two lambdas are inverses and must stay so, or the handle would jump after a change. Row is
// captured by value because the lambdas run long after this call has returned.
void AddLinearSlider(SVerticalBox& Page, const FLinearSlider& Row, const TSharedRef<FOstrelDeferredSettingCommit>& Commit)
{
	// With the field of view row, 90 degrees gives (90 - 75) / 35, about 0.43, and position 1
	// writes 75 + 35 = 110.
	AddSlider(
		Page, Row.Step, [Row](const UOstrelGameUserSettings& Settings) { return (Settings.*Row.Field - Row.Min) / Row.Span; },
		(Row.Fallback - Row.Min) / Row.Span, [Row](UOstrelGameUserSettings& Settings, float Position) { Settings.*Row.Field = Row.Min + Row.Span * Position; },
		Commit);
}

// Makes a caption that follows a float setting. Format must hold exactly one floating-point
// conversion, since one number is passed to it. Fallback is in the stored unit and is scaled like
// the real value.
TAttribute<FText> BindValue(const TCHAR* Format, float UOstrelGameUserSettings::*Field, float Scale, float Fallback)
{
	// The lambda needs its own copy of the text, so the caller's pointer only has to be valid
	// during this call.
	const FString FormatText = Format;
	return BindText([FormatText, Field, Scale, Fallback](const UOstrelGameUserSettings* Settings) {
		// For the dead zone, a stored 0.12 times a scale of 100 prints as 12%.
		return FString::Printf(*FormatText, (Settings ? Settings->*Field : Fallback) * Scale);
	});
}
} // namespace

// The sliders share the caller's Commit because one drag can produce many changes. The check boxes
// here change once per click, use ESave::AtOnce and therefore pass null instead of a commit.
TSharedRef<SWidget> OstrelSettingsPages::BuildControlsPage(const TSharedRef<FOstrelDeferredSettingCommit>& Commit)
{
	const TSharedRef<SVerticalBox> Page = SNew(SVerticalBox);
	AddHeading(*Page, TEXT("Mouse & camera"), 20.0f);
	// The caption's fallback repeats the one in the slider's row. Change both together, or text
	// and handle disagree when there are no settings.
	AddText(*Page, BindValue(TEXT("Mouse sensitivity: %.2fx"), &UOstrelGameUserSettings::MouseSensitivity, 1.0f, 1.0f), 14.0f);
	AddLinearSlider(*Page, MouseSensitivity, Commit);
	AddCheckBox(
		*Page, TEXT("Invert mouse Y"), [](const UOstrelGameUserSettings& Settings) { return Settings.bInvertMouseY; }, false,
		[](UOstrelGameUserSettings& Settings, bool bOn) { Settings.bInvertMouseY = bOn; }, ESave::AtOnce, nullptr, BindEnabled(), 8.0f);
	AddText(*Page, BindValue(TEXT("Field of view: %.0f\u00b0"), &UOstrelGameUserSettings::FieldOfView, 1.0f, 90.0f), 14.0f);
	AddLinearSlider(*Page, FieldOfView, Commit);
	AddText(*Page, FText::FromString(TEXT("A wider view shows more of the room and can cost performance. Camera changes apply while playing.")), 12.0f);

	AddHeading(*Page, TEXT("Controller"), 18.0f);
	AddText(*Page,
		FText::FromString(TEXT("Swimming: aim to steer. Hold Jump / A / Cross to surface, Ctrl / LT / L2 to dive. Hold Sprint (LB / L3) to swim faster. Stamina "
							   "is unlimited in the Poolrooms; other levels may drain it.")),
		14.0f);
	AddText(*Page,
		FText::FromString(TEXT("On dry ground: C / B / Circle toggles crouch. Z / right-stick click toggles prone. Press C while prone to crouch; Jump first "
							   "requests standing. You stay low if there is no room to rise. Low stances cannot sprint; swimming and forced chase movement "
							   "take priority.")),
		12.0f);
	AddText(*Page, BindValue(TEXT("Look sensitivity: %.2fx"), &UOstrelGameUserSettings::ControllerSensitivity, 1.0f, 1.0f), 14.0f);
	AddLinearSlider(*Page, LookSensitivity, Commit);
	// The doubled percent sign prints as one, because this string goes through Printf.
	AddText(*Page,
		BindValue(TEXT("Look dead zone: %.0f%% - raise to stop stick drift; lower for fine aiming"), &UOstrelGameUserSettings::ControllerLookDeadZone, 100.0f, 0.12f),
		14.0f);
	// Position 0 to 1 stands for a dead zone of 0 to 0.4, so 2.5 is the inverse of 0.4. The
	// fallback 0.12 sits at 0.3, and a step of 0.025 changes the dead zone by 0.01, one percent in
	// the caption.
	AddSlider(
		*Page, 0.025f, [](const UOstrelGameUserSettings& Settings) { return 2.5f * Settings.ControllerLookDeadZone; }, 2.5f * 0.12f,
		[](UOstrelGameUserSettings& Settings, float Position) { Settings.ControllerLookDeadZone = 0.4f * FMath::Clamp(Position, 0.0f, 1.0f); }, Commit);
	AddCheckBox(
		*Page, TEXT("Invert controller Y"), [](const UOstrelGameUserSettings& Settings) { return Settings.bInvertControllerY; }, false,
		[](UOstrelGameUserSettings& Settings, bool bOn) { Settings.bInvertControllerY = bOn; }, ESave::AtOnce, nullptr, BindEnabled());
	AddText(*Page, FText::FromString(TEXT("D-pad / stick: navigate. A / Cross: select. Left / right: adjust sliders.")), 12.0f);
	return Page;
}

// Unlike the check boxes of the controls page, those here save through Commit, so they pass it
// along with ESave::Deferred.
TSharedRef<SWidget> OstrelSettingsPages::BuildComfortPage(const TSharedRef<FOstrelDeferredSettingCommit>& Commit)
{
	const TSharedRef<SVerticalBox> Page = SNew(SVerticalBox);
	AddHeading(*Page, TEXT("Camera & comfort"), 20.0f);
	AddText(*Page,
		FText::FromString(TEXT("Changes apply immediately and save automatically. Graphics presets keep these personal choices, your FPS cap and your controls.")),
		13.0f);
	AddText(*Page, BindText([](const UOstrelGameUserSettings* Settings) {
		const float Strength = Settings ? Settings->CameraBobStrength : 1.0f;
		// Off appears only when the strength is not above zero; a tiny value such as 0.004 still
		// prints as 0%.
		return Strength > 0.0f ? FString::Printf(TEXT("Walking camera motion: %.0f%%"), Strength * 100.0f) : FString(TEXT("Walking camera motion: Off"));
	}),
		14.0f);
	// Strength and slider position are the same number here, so no mapping is needed, only the
	// clamp on writing.
	AddSlider(
		*Page, 0.05f, [](const UOstrelGameUserSettings& Settings) { return Settings.CameraBobStrength; }, 1.0f,
		[](UOstrelGameUserSettings& Settings, float Position) { Settings.CameraBobStrength = FMath::Clamp(Position, 0.0f, 1.0f); }, Commit);
	AddText(*Page,
		FText::FromString(TEXT("Reduce the up-and-down movement while walking. At Off, your camera stays level. Walking bob is also disabled while swimming or "
							   "airborne.")),
		12.0f);
	AddCheckBox(
		*Page, TEXT("Animate main menu scene"), [](const UOstrelGameUserSettings& Settings) { return Settings.bAnimatedMenuBackground; }, true,
		[](UOstrelGameUserSettings& Settings, bool bOn) { Settings.bAnimatedMenuBackground = bOn; }, ESave::Deferred, Commit, BindEnabled());
	// The last argument ties this box to the one above: it can be used only while the menu scene
	// is animated. Turning the animation off does not write this setting, so the earlier choice is
	// still there when the animation returns.
	AddCheckBox(
		*Page, TEXT("Automatic menu camera movement"), [](const UOstrelGameUserSettings& Settings) { return Settings.bMenuCameraMotion; }, true,
		[](UOstrelGameUserSettings& Settings, bool bOn) { Settings.bMenuCameraMotion = bOn; }, ESave::Deferred, Commit,
		BindEnabled([](const UOstrelGameUserSettings& Settings) { return Settings.bAnimatedMenuBackground; }));
	AddText(*Page,
		FText::FromString(TEXT("Turn off camera movement to hold the current view while workers continue their tasks. Turn off the entire scene animation for a "
							   "still background. Menu music has its own volume under Sound & chat.")),
		12.0f);
	AddSwitchRow(*Page, TEXT("Motion blur"), ESwitch::MotionBlur);
	AddSwitchRow(*Page, TEXT("Film grain"), ESwitch::FilmGrain);
	return Page;
}
