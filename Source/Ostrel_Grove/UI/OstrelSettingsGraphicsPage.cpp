// The Graphics section: presets, the eight graphics groups, render scale, nearby room detail, the frame-rate cap,
// VSync and the FPS counter.

#include "Core/Math/MathUtility.h"
#include "Ostrel_Grove/UI/OstrelDeferredSettingCommit.h"
#include "Ostrel_Grove/UI/OstrelGameUserSettings.h"
#include "Ostrel_Grove/UI/OstrelSettingsPages.h"
#include "Ostrel_Grove/UI/OstrelSettingsRows.h"
#include "Slate/Widgets/SBoxPanel.h"
#include "Slate/Widgets/SButton.h"
#include "Slate/Widgets/STextBlock.h"

#include <cmath>

namespace
{
using namespace OstrelSettingsRows;

// Holds only pointers to string literals, so copying it into a lambda is cheap and the copy stays
// valid.
struct FPresetText
{
	const TCHAR* Name;
	const TCHAR* Description;
};
// The index is the preset number that goes to ApplyPerformancePreset and comes back from
// GetActivePerformancePreset. Reordering the entries would put the wrong name on a button.
const FPresetText PresetTexts[] = {
	{TEXT("Low"), TEXT("For older GPUs. 67% rendering, reduced lighting and effects.")},
	{TEXT("Balanced"), TEXT("83% rendering, with a balance of detail and performance.")},
	{TEXT("High"), TEXT("100% rendering, richer lighting and more nearby detail.")},
	{TEXT("Ultra"), TEXT("100% rendering, highest effects and widest nearby detail.")},
};

// By EOstrelGraphicsDetail.
const FPresetText GroupTexts[] = {
	{TEXT("Indirect lighting"), TEXT("Light bouncing between surfaces. High and Ultra can be expensive.")},
	{TEXT("Shadows"), TEXT("Shadow definition and distance. Reduce this first on an older GPU.")},
	{TEXT("Reflections: water & tiles"), TEXT("Water and glossy surface reflections. Higher settings cost GPU time.")},
	{TEXT("Texture detail"), TEXT("Surface texture detail. Higher settings need more graphics memory.")},
	{TEXT("Visual effects"), TEXT("Material and particle detail, including water effects.")},
	{TEXT("Post-processing"), TEXT("Bloom, exposure and image effects. Motion blur and grain have separate switches.")},
	{TEXT("Edge smoothing"), TEXT("Smooths railings, tiles and streaming transitions. Balanced is the minimum.")},
	{TEXT("Mist & light shafts"), TEXT("Volumetric mist lighting and mist particles. Minimal retains the level's visibility fog.")},
};

// Zero means no cap and is labelled Unlimited. BuildGraphicsPage reads the four entries by fixed
// index.
constexpr int32 FrameRateCaps[] = {30, 60, 120, 0};
constexpr int32 MinRoomRadius = 3;
// With the minimum of 3 this gives a radius of 3 to 12 tiles. The slider's step and its fallback
// are fractions of this span.
constexpr int32 RoomRadiusSpan = 9;

// The inner padding is 4 on each side, giving a gap of 8 between two halves of equal width.
TSharedRef<SHorizontalBox> MakePair(const TSharedRef<SWidget>& Left, const TSharedRef<SWidget>& Right)
{
	return SNew(SHorizontalBox) + SHorizontalBox::Slot().FillWidth(1.0f).Padding(0.0f, 0.0f, 4.0f, 4.0f)[Left]
		+ SHorizontalBox::Slot().FillWidth(1.0f).Padding(4.0f, 0.0f, 0.0f, 4.0f)[Right];
}

// Preset indexes PresetTexts without a check, so it must be 0 to 3.
TSharedRef<SWidget> MakePresetButton(int32 Preset)
{
	// Captured by copy in the attributes below, which outlive this call. They ask again on each
	// evaluation, so the mark and the colour move when another button or a fine-tune change alters
	// the active preset.
	const auto IsActive = [Preset] {
		const UOstrelGameUserSettings* Settings = UOstrelGameUserSettings::GetOstrelGameUserSettings();
		return Settings && Settings->GetActivePerformancePreset() == Preset;
	};
	const TSharedRef<STextBlock> Label = MakeText(TAttribute<FText>::CreateLambda([Preset, IsActive] {
		const TCHAR* Name = PresetTexts[Preset].Name;
		return FText::FromString(IsActive() ? FString::Printf(TEXT("%s (active)"), Name) : FString(Name));
	}),
		true, 15.0f);
	Label->SetColorAndOpacity(TAttribute<FSlateColor>::CreateLambda([IsActive] { return FSlateColor(IsActive() ? AmberColor : ChoiceColor); }));
	const TSharedRef<STextBlock> Description = MakeText(FText::FromString(PresetTexts[Preset].Description), false, 12.0f);
	Description->SetColorAndOpacity(TintedColor);
	return MakeSettingsButton(SNew(SVerticalBox) + SVerticalBox::Slot().AutoHeight()[Label] + SVerticalBox::Slot().AutoHeight().Padding(0.0f, 5.0f, 0.0f, 0.0f)[Description],
		FMargin(12.0f, 10.0f), [Preset](UOstrelGameUserSettings& Settings) {
			// Where a renderer draws it writes the preset's render features last; the player's motion blur applies after it.
			Settings.ApplyPerformancePreset(Preset);
			// Puts the chosen values into effect without changing the window mode or the output
			// resolution. It has to follow the preset, or the old values would be applied.
			Settings.ApplyNonResolutionSettings();
		});
}

// One click moves the group one level on, and there is no way back except round the cycle. The
// label reads the level from the settings rather than counting clicks, so a refused change is not
// shown as done.
TSharedRef<SWidget> MakeGroupButton(EOstrelGraphicsDetail Group)
{
	// The enum value is the index into GroupTexts, so the two orders must match.
	const FPresetText& Texts = GroupTexts[static_cast<int32>(Group)];
	// Texts is a reference here, but the capture copies the struct, so the lambda doesn't depend
	// on this call's variables. Without settings it shows level 1.
	const TSharedRef<STextBlock> Label = MakeText(BindText([Group, Texts](const UOstrelGameUserSettings* Settings) {
		const int32 Level = Settings ? Settings->GetQualityDetail(Group) : 1;
		return FString::Printf(TEXT("%s: %s"), Texts.Name, *OstrelSettingsPages::GraphicsLevelName(Group, Level));
	}),
		true, 13.0f);
	const TSharedRef<STextBlock> Description = MakeText(FText::FromString(Texts.Description), false, 11.0f);
	Description->SetColorAndOpacity(TintedColor);
	const TSharedRef<SButton> Button =
		MakeSettingsButton(SNew(SVerticalBox) + SVerticalBox::Slot().AutoHeight()[Label] + SVerticalBox::Slot().AutoHeight().Padding(0.0f, 4.0f, 0.0f, 0.0f)[Description],
			FMargin(10.0f), [Group](UOstrelGameUserSettings& Settings) {
				// A refused level changes nothing.
				Settings.SetQualityDetail(Group, OstrelSettingsPages::NextGraphicsLevel(Group, Settings.GetQualityDetail(Group)));
			});
	Button->SetToolTipText(FText::FromString(Texts.Description));
	return Button;
}

TSharedRef<SWidget> MakeCapButton(int32 Cap)
{
	const auto IsActive = [Cap] {
		const UOstrelGameUserSettings* Settings = UOstrelGameUserSettings::GetOstrelGameUserSettings();
		// The tolerance is so small that this is in effect an exact match. Whole numbers such as
		// 60 are exact in a float; a limit of 60.5 from elsewhere marks none of the buttons as
		// active.
		return Settings && std::abs(Settings->GetFrameRateLimit() - static_cast<float>(Cap)) <= 1e-8f;
	};
	const TSharedRef<STextBlock> Label = MakeText(TAttribute<FText>::CreateLambda([Cap, IsActive] {
		const FString Name = Cap == 0 ? FString(TEXT("Unlimited")) : FString::Printf(TEXT("%d FPS"), Cap);
		return FText::FromString(IsActive() ? Name + TEXT(" (active)") : Name);
	}),
		false, 14.0f, false);
	Label->SetColorAndOpacity(TAttribute<FSlateColor>::CreateLambda([IsActive] { return FSlateColor(IsActive() ? AmberColor : ChoiceColor); }));
	return MakeSettingsButton(Label, FMargin(3.0f, 6.0f), [Cap](UOstrelGameUserSettings& Settings) {
		// The limit must be stored before ApplySettings, which puts the stored values into effect.
		Settings.SetFrameRateLimit(static_cast<float>(Cap));
		// False skips the check for command-line overrides.
		Settings.ApplySettings(false);
	});
}

FString DescribeRenderScale(const UOstrelGameUserSettings* Settings)
{
	if (!Settings)
	{
		// Returned as it stands rather than through Printf, so the percent sign is single here and
		// doubled in the text below.
		return TEXT("Lower scale reduces GPU work. 100% gives the sharpest image.");
	}
	// A borderless window covers the desktop whatever resolution is stored, so the desktop size is
	// the right base for the estimate in that mode.
	const FIntPoint Display =
		Settings->GetFullscreenModeValue() == EWindowMode::WindowedFullscreen ? UGameUserSettings::GetDesktopResolution() : Settings->GetScreenResolution();
	// At 67% a 1920 x 1080 display gives 1286 x 724.
	const FIntPoint Scene = OstrelSettingsPages::ScaledResolution(Display, Settings->GetResolutionScaleValueEx());
	return FString::Printf(TEXT("Approx. %d x %d scene, displayed at %d x %d. Lower scale reduces GPU work; 100%% gives the sharpest image."), Scene.X, Scene.Y,
		Display.X, Display.Y);
}
} // namespace

// Levels below 0 read like 0 and levels above 3 like 3, so an odd value still gets a name. Only
// the lowest level differs between groups.
FString OstrelSettingsPages::GraphicsLevelName(EOstrelGraphicsDetail Group, int32 Level)
{
	if (Level <= 0)
	{
		return Group == EOstrelGraphicsDetail::Atmosphere ? TEXT("Minimal") : TEXT("Low");
	}
	return Level == 1 ? TEXT("Balanced") : (Level == 2 ? TEXT("High") : TEXT("Ultra"));
}

int32 OstrelSettingsPages::NextGraphicsLevel(EOstrelGraphicsDetail Group, int32 Level)
{
	// The lower bound of -1 makes a negative level advance to 0 and keeps the remainder from going
	// negative. Level 3 wraps: (3 + 1) % 4 = 0.
	const int32 Next = (FMath::Max(Level, -1) + 1) % 4;
	// Edge smoothing cycles Balanced, High, Ultra, Balanced.
	return Group == EOstrelGraphicsDetail::EdgeSmoothing && Next == 0 ? 1 : Next;
}

FIntPoint OstrelSettingsPages::ScaledResolution(FIntPoint Display, float ScalePercent)
{
	// Adding 0.5 before the floor rounds to the nearest pixel: 1080 at 67% is 723.6 and becomes
	// 724, where plain truncation would give 723.
	const auto Scale = [ScalePercent](int32 Side) { return static_cast<int32>(std::floor(Side * ScalePercent / 100.0 + 0.5)); };
	return FIntPoint(Scale(Display.X), Scale(Display.Y));
}

// The inverse of the position that the room detail slider computes from the radius; change both
// together.
int32 OstrelSettingsPages::RoomRadiusFromPosition(float Position)
{
	// Rounding to the nearest tile matters because a position like 2/9 may come back slightly low;
	// 9 * 2/9 + 0.5 floors to 2, giving 5 tiles instead of 4. Position 0.5 gives 3 + 5 = 8. The
	// clamp holds the result within 3 to 12 even for a position outside 0 to 1.
	return FMath::Clamp(MinRoomRadius + static_cast<int32>(std::floor(RoomRadiusSpan * Position + 0.5f)), MinRoomRadius, MinRoomRadius + RoomRadiusSpan);
}

// The labels on this page read the settings whenever they are evaluated, so choosing a preset
// updates the group labels, the render scale and the caption without rebuilding the page.
TSharedRef<SWidget> OstrelSettingsPages::BuildGraphicsPage(const TSharedRef<FOstrelDeferredSettingCommit>& Commit)
{
	const TSharedRef<SVerticalBox> Page = SNew(SVerticalBox);
	AddHeading(*Page, TEXT("Graphics & performance"), 20.0f);
	AddText(*Page,
		FText::FromString(TEXT("Target: 1080p output at 60 FPS on older dedicated GPUs. Low reduces lighting, shadows and effects, and renders at 67% resolution. "
							   "Graphics, controller and voice settings save automatically.")),
		14.0f);
	AddText(*Page, BindText([](const UOstrelGameUserSettings* Settings) {
		const int32 Preset = Settings ? Settings->GetActivePerformancePreset() : -1;
		// The range test also guards the array access: -1, used when there are no settings, or any
		// number past 3 reads as Custom.
		return FString::Printf(TEXT("Graphics quality: %s"), Preset >= 0 && Preset <= 3 ? PresetTexts[Preset].Name : TEXT("Custom"));
	}),
		13.0f, AmberColor);
	Page->AddSlot().AutoHeight()[MakePair(MakePresetButton(0), MakePresetButton(1))];
	Page->AddSlot().AutoHeight()[MakePair(MakePresetButton(2), MakePresetButton(3))];

	AddHeading(*Page, TEXT("Fine-tune graphics"), 16.0f);
	AddText(*Page,
		FText::FromString(TEXT("Select a control to cycle its quality. Changes save automatically and show Custom above. Your FPS cap stays as selected. Ultra adds "
							   "detail to the authored map; it does not change water depth or gameplay.")),
		12.0f);
	// Takes two groups per row in enum order, so the bound must stay even and equal to the number
	// of GroupTexts entries; the last row holds groups 6 and 7.
	for (int32 Group = 0; Group < 8; Group += 2)
	{
		Page->AddSlot().AutoHeight()[MakePair(MakeGroupButton(static_cast<EOstrelGraphicsDetail>(Group)), MakeGroupButton(static_cast<EOstrelGraphicsDetail>(Group + 1)))];
	}

	AddText(*Page, BindText([](const UOstrelGameUserSettings* Settings) {
		return FString::Printf(TEXT("Render scale: %.0f%%"), Settings ? Settings->GetResolutionScaleValueEx() : 100.0f);
	}),
		14.0f);
	AddText(*Page, BindText(DescribeRenderScale), 12.0f, TintedColor);
	// Works in the settings' normalized scale, while the caption above shows the percentage; the
	// conversion belongs to the settings class.
	AddSlider(
		*Page, 0.025f, [](const UOstrelGameUserSettings& Settings) { return Settings.GetResolutionScaleNormalized(); }, 1.0f,
		[](UOstrelGameUserSettings& Settings, float Position) {
			Settings.SetResolutionScaleNormalized(Position);
			// The setter only stores the scale; this call makes it visible while the slider is
			// still being moved.
			Settings.ApplyNonResolutionSettings();
		},
		Commit);

	AddText(*Page, BindText([](const UOstrelGameUserSettings* Settings) {
		// The 5 shown without settings matches the slider's fallback below: 2/9 of the span is 2
		// tiles above the minimum of 3.
		return FString::Printf(TEXT("Nearby room detail: %d tiles (outdoor levels keep a wider horizon)"), Settings ? Settings->RoomRenderRadius : 5);
	}),
		14.0f);
	// A step of 1/9 is exactly one tile, so a single key or stick press always reaches the next
	// radius instead of being rounded back.
	AddSlider(
		*Page, 1.0f / RoomRadiusSpan,
		[](const UOstrelGameUserSettings& Settings) { return static_cast<float>(Settings.RoomRenderRadius - MinRoomRadius) / RoomRadiusSpan; }, 2.0f / RoomRadiusSpan,
		[](UOstrelGameUserSettings& Settings, float Position) { Settings.RoomRenderRadius = RoomRadiusFromPosition(Position); }, Commit);
	AddText(*Page,
		FText::FromString(TEXT("Lower room detail reduces nearby geometry and lights. Distant scenery stays visible. If turning or entering rooms stutters, try "
							   "3\u20134 tiles.")),
		12.0f);

	Page->AddSlot().AutoHeight()[MakePair(MakeCapButton(FrameRateCaps[0]), MakeCapButton(FrameRateCaps[1]))];
	Page->AddSlot().AutoHeight()[MakePair(MakeCapButton(FrameRateCaps[2]), MakeCapButton(FrameRateCaps[3]))];
	AddSwitchRow(*Page, TEXT("VSync"), ESwitch::VSync);
	AddSwitchRow(*Page, TEXT("Show FPS & frame time"), ESwitch::PerformanceStats);
	AddText(*Page,
		FText::FromString(TEXT("Shows a small counter while playing. At 60 FPS, a frame takes about 16.7 ms. If FPS stays below your cap, lower render scale or "
							   "graphics quality; for room-loading stutters, reduce nearby room detail. The counter reports overall frame time, not GPU time.")),
		12.0f, TintedColor);
	return Page;
}
