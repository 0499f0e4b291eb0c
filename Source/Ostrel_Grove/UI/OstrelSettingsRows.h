#pragma once

#include "Core/Function.h"
#include "Core/Math/Color.h"
#include "Core/SharedPointer.h"
#include "Core/String.h"
#include "Core/Text.h"
#include "Slate/Styling/SlateTypes.h"
#include "Slate/Types/Attribute.h"

class FOstrelDeferredSettingCommit;
class SButton;
class STextBlock;
class SVerticalBox;
class SWidget;
class UOstrelGameUserSettings;

// The row kinds the settings panel's pages are made of. What a row shows is bound to the settings object and read
// on every paint (its fall-back when there is none); what it changes is written straight into that object.
// Continuous controls save through the panel's deferred save; discrete ones save at once.
namespace OstrelSettingsRows
{
// The engine switches the switch rows drive, by number.
enum class ESwitch : int32
{
	VSync = 0,
	MotionBlur = 1,
	FilmGrain = 2,
	PerformanceStats = 3,
};

// How a check box saves its change.
enum class ESave : uint8
{
	AtOnce,
	Deferred,
};

// Colours the pages share.
inline const FLinearColor TintedColor(0.73f, 0.77f, 0.68f, 1.0f);
inline const FLinearColor AmberColor(0.90f, 0.79f, 0.45f, 1.0f);
inline const FLinearColor ChoiceColor(0.92f, 0.92f, 0.84f, 1.0f);

using FSettingsRead = TFunction<float(const UOstrelGameUserSettings&)>;
using FSettingsWrite = TFunction<void(UOstrelGameUserSettings&, float)>;
using FSettingsTest = TFunction<bool(const UOstrelGameUserSettings&)>;

// The engine's default font ("Regular" or "Bold") at a size.
FSlateFontInfo Font(bool bBold, float Size);
TSharedRef<STextBlock> MakeText(const TAttribute<FText>& Text, bool bBold, float Size, bool bWrap = true);
// A label bound to the settings object, formatted from it, or the fall-back text without one.
TAttribute<FText> BindText(TFunction<FString(const UOstrelGameUserSettings*)> Format);
// True while the settings object exists and the test (when given) holds.
TAttribute<bool> BindEnabled(FSettingsTest Test = nullptr);

// Appends a wrapping text; a heading is the bold font.
void AddHeading(SVerticalBox& Page, const TCHAR* Text, float Size);
void AddText(SVerticalBox& Page, const TAttribute<FText>& Text, float Size, const FLinearColor& Colour = FLinearColor::White);

// A slider whose position is Position(settings) (Fallback without settings) and whose change writes Write(settings,
// position) and then schedules the deferred save. Uses the settings slider style, without a controller lock.
void AddSlider(SVerticalBox& Page, float Step, FSettingsRead Position, float Fallback, FSettingsWrite Write,
	const TSharedRef<FOstrelDeferredSettingCommit>& Commit, const TAttribute<bool>& Enabled = true);
// A check box checked while Read(settings) (Fallback without settings); a change writes the new state and saves.
void AddCheckBox(SVerticalBox& Page, const TCHAR* Label, FSettingsTest Read, bool Fallback, TFunction<void(UOstrelGameUserSettings&, bool)> Write,
	ESave Save, const TSharedPtr<FOstrelDeferredSettingCommit>& Commit, const TAttribute<bool>& Enabled, float VerticalMargin = 0.0f);
// A check box for a numbered engine switch; a change writes it, then applies and saves the settings.
void AddSwitchRow(SVerticalBox& Page, const TCHAR* Label, ESwitch Switch);
// The current state of a numbered switch; false for an unknown number.
bool ReadSwitch(const UOstrelGameUserSettings& Settings, ESwitch Switch);

// A plain (or accent) menu button with the content given; the click runs only with a settings object.
TSharedRef<SButton> MakeSettingsButton(const TSharedRef<SWidget>& Content, const FMargin& Padding, TFunction<void(UOstrelGameUserSettings&)> OnClick,
	bool bAccent = false);

// The styles every row uses, built once and kept until the program exits.
const FSliderStyle& GetSettingsSliderStyle();
const FCheckBoxStyle& GetSettingsCheckBoxStyle();
} // namespace OstrelSettingsRows
