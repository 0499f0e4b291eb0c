/*
 * Plays a timed full-screen title card for a level and then removes itself from the screen.
 * SetupTransition stores the texts and threat class, RebuildWidget builds the Slate tree fully
 * transparent, and NativeConstruct fills in the texts and starts the clock. From then on
 * NativeTick adds up the elapsed time and UpdateColors derives every opacity from it, so the
 * animation changes colours and never the layout. SetupTransition has to come before construction,
 * because the texts are copied into the widgets only there.
 */
#include "Ostrel_Grove/UI/OstrelLevelTransition.h"

#include "Slate/Styling/CoreStyle.h"
#include "Slate/Widgets/SBorder.h"
#include "Slate/Widgets/SBox.h"
#include "Slate/Widgets/SBoxPanel.h"
#include "Slate/Widgets/SOverlay.h"
#include "Slate/Widgets/SScaleBox.h"
#include "Slate/Widgets/SSpacer.h"
#include "Slate/Widgets/STextBlock.h"

#include <algorithm>

namespace
{
// The fade-out ends at 6.2 seconds, so the card is already invisible for the last 0.3 seconds
// before it is removed.
constexpr float CardDuration = 6.5f;
// Texts start with zero alpha, so nothing flashes up before the first UpdateColors.
const FLinearColor HiddenWhite(1.0f, 1.0f, 1.0f, 0.0f);

const FSlateBrush* GetWhiteBox()
{
	return FCoreStyle::Get().GetBrush(FName(TEXT("GenericWhiteBox")));
}

// Replaces the alpha instead of multiplying it, so the alpha of the colour passed in has no
// effect.
FLinearColor WithAlpha(const FLinearColor& Color, float Alpha)
{
	return FLinearColor(Color.R, Color.G, Color.B, Alpha);
}

// The handle goes out through the parameter so that UpdateColors can recolour the border later.
// The brush is plain white, so the background colour set on it shows unaltered.
TSharedRef<SBorder> MakeCardBorder(TSharedPtr<SBorder>& OutBorder)
{
	return SAssignNew(OutBorder, SBorder).BorderImage(GetWhiteBox()).BorderBackgroundColor(FLinearColor::Transparent).Padding(FMargin(0.0f));
}

// A threat row: the label, then the value 6 to its right.
TSharedRef<SWidget> MakeThreatRow(TSharedPtr<STextBlock>& OutLabel, TSharedPtr<STextBlock>& OutValue)
{
	return SNew(SHorizontalBox)
		+ SHorizontalBox::Slot().AutoWidth()[SAssignNew(OutLabel, STextBlock)
												 .Font(FCoreStyle::GetDefaultFontStyle(FName(TEXT("Bold")), 22.0f))
												 .ColorAndOpacity(HiddenWhite)]
		+ SHorizontalBox::Slot().AutoWidth().Padding(6.0f, 0.0f, 0.0f, 0.0f)[SAssignNew(OutValue, STextBlock)
																				.Font(FCoreStyle::GetDefaultFontStyle(FName(TEXT("Regular")), 22.0f))
																				.ColorAndOpacity(HiddenWhite)];
}

// The wrap width equals the 1080 wide box that RebuildWidget puts around the texts; change the two
// together.
TSharedRef<STextBlock> MakeCentredText(TSharedPtr<STextBlock>& OutText, const TCHAR* Typeface, float Size)
{
	return SAssignNew(OutText, STextBlock)
		.Font(FCoreStyle::GetDefaultFontStyle(FName(Typeface), Size))
		.ColorAndOpacity(HiddenWhite)
		.Justification(ETextJustify::Center)
		.AutoWrapText(true)
		.WrapTextAt(1080.0f);
}
} // namespace

// Only stores the values. A later call does not alter texts already on screen, though the threat
// colour would follow, since UpdateColors reads ThreatClass on every tick.
void UOstrelLevelTransition::SetupTransition(const FText& InLevelName, const FText& InSubtitle, int32 InThreatClass,
	const FString& InSafety, const FString& InStability, const FString& InEntities)
{
	LevelName = InLevelName;
	Subtitle = InSubtitle;
	ThreatClass = InThreatClass;
	Safety = InSafety;
	Stability = InStability;
	Entities = InEntities;
}

FLinearColor UOstrelLevelTransition::GetThreatClassColor(int32 InThreatClass)
{
	switch (InThreatClass)
	{
	case 0:
		return FLinearColor(0.30f, 0.75f, 0.35f, 1.0f);
	case 1:
		return FLinearColor(0.55f, 0.78f, 0.25f, 1.0f);
	case 2:
		return FLinearColor(1.00f, 0.75f, 0.00f, 1.0f);
	case 3:
		return FLinearColor(1.00f, 0.45f, 0.10f, 1.0f);
	case 4:
		return FLinearColor(0.95f, 0.20f, 0.15f, 1.0f);
	case 5:
		return FLinearColor(0.70f, 0.08f, 0.08f, 1.0f);
	default:
		// Takes every class outside 0 to 5, negative ones included. The difficulty line still
		// prints the number as it was given.
		return FLinearColor(0.55f, 0.10f, 0.65f, 1.0f);
	}
}

float UOstrelLevelTransition::SmoothStep(float A, float B, float T)
{
	// The two early returns also protect the division below: when A equals B, one of them applies
	// and B - A is never used as a zero divisor.
	if (T <= A)
	{
		return 0.0f;
	}
	if (T >= B)
	{
		return 1.0f;
	}
	const float X = (T - A) / (B - A);
	// The curve is flat at both ends, so fades start and stop softly. A quarter of the way gives
	// 0.0625 * 2.5, about 0.16, and halfway gives exactly 0.5.
	return X * X * (3.0f - 2.0f * X);
}

float UOstrelLevelTransition::FadeOut(float T)
{
	// Shared by all elements so that they vanish together: 0 up to 5.0 seconds, 0.5 at 5.6 and 1
	// from 6.2 on.
	return SmoothStep(5.0f, 6.2f, T);
}

float UOstrelLevelTransition::Window(float A, float B, float T)
{
	// Takes the lower of the fade-in and what the fade-out leaves. For the title, rising from 0.6
	// to 1.3, that is 0.5 at 0.95 seconds, 1 during the hold and 0.5 again at 5.6. The fade-ins
	// used here end by 2.7, well before the fade-out begins.
	return std::clamp(std::min(SmoothStep(A, B, T), 1.0f - FadeOut(T)), 0.0f, 1.0f);
}

TSharedRef<SWidget> UOstrelLevelTransition::RebuildWidget()
{
	// The full-screen backdrop must not swallow the clicks meant for a menu opened during the card.
	SetVisibility(ESlateVisibility::HitTestInvisible);
	// Overlay slots paint in the order they are added, so the backdrop must come first and the
	// texts last. The vertical padding of 104 keeps the texts 24 clear of the 80 high bars.
	return SNew(SOverlay)
		// Backdrop over the whole screen.
		+ SOverlay::Slot()[MakeCardBorder(BackdropBorder)]
		// Cinematic bars.
		+ SOverlay::Slot().VAlign(VAlign_Top)[SNew(SBox).HeightOverride(80.0f)[MakeCardBorder(TopBarBorder)]]
		+ SOverlay::Slot().VAlign(VAlign_Bottom)[SNew(SBox).HeightOverride(80.0f)[MakeCardBorder(BottomBarBorder)]]
		// The card's texts, shrunk to fit a small screen and never grown.
		+ SOverlay::Slot().Padding(48.0f, 104.0f, 48.0f, 104.0f)
			  [SNew(SScaleBox).Stretch(EStretch::ScaleToFit).StretchDirection(EStretchDirection::DownOnly)
					  [SNew(SBox).WidthOverride(1080.0f)
							  [SNew(SVerticalBox)
								  + SVerticalBox::Slot().AutoHeight().HAlign(HAlign_Center).Padding(0.0f, 0.0f, 0.0f, 2.0f)
										[MakeCentredText(TitleText, TEXT("Bold"), 96.0f)]
								  + SVerticalBox::Slot().AutoHeight().HAlign(HAlign_Center).Padding(0.0f, 0.0f, 0.0f, 18.0f)
										[MakeCentredText(SubtitleText, TEXT("Light"), 36.0f)]
								  + SVerticalBox::Slot().AutoHeight().HAlign(HAlign_Center).Padding(0.0f, 0.0f, 0.0f, 18.0f)
										[SNew(SBox).WidthOverride(260.0f).HeightOverride(2.0f)[MakeCardBorder(AccentBorder)]]
								  + SVerticalBox::Slot().AutoHeight().HAlign(HAlign_Center).Padding(0.0f, 0.0f, 0.0f, 14.0f)
										[MakeCentredText(DifficultyText, TEXT("Bold"), 28.0f)]
								  + SVerticalBox::Slot().AutoHeight().HAlign(HAlign_Center).Padding(0.0f, 3.0f)
										[MakeThreatRow(SafetyLabelText, SafetyValueText)]
								  + SVerticalBox::Slot().AutoHeight().HAlign(HAlign_Center).Padding(0.0f, 3.0f)
										[MakeThreatRow(StabilityLabelText, StabilityValueText)]
								  + SVerticalBox::Slot().AutoHeight().HAlign(HAlign_Center).Padding(0.0f, 3.0f)
										[MakeThreatRow(EntitiesLabelText, EntitiesValueText)]]]];
}

void UOstrelLevelTransition::NativeConstruct()
{
	// UMG has run RebuildWidget by this point, so the text handles used below are set.
	Super::NativeConstruct();

	// Title: the level's name in capitals.
	TitleText->SetText(FText::FromString(LevelName.ToString().ToUpper()));

	// Subtitle in typographic quotes; an empty one stays empty.
	SubtitleText->SetText(Subtitle.IsEmpty() ? FText::GetEmpty() : FText::FromString(FString::Printf(TEXT("“%s”"), *Subtitle.ToString())));

	// Difficulty line.
	DifficultyText->SetText(FText::FromString(FString::Printf(TEXT("SURVIVAL DIFFICULTY: CLASS %d"), ThreatClass)));

	// Threat rows.
	SafetyLabelText->SetText(FText::FromString(TEXT("Safety —")));
	SafetyValueText->SetText(FText::FromString(Safety));
	StabilityLabelText->SetText(FText::FromString(TEXT("Stability —")));
	StabilityValueText->SetText(FText::FromString(Stability));
	EntitiesLabelText->SetText(FText::FromString(TEXT("Entities —")));
	EntitiesValueText->SetText(FText::FromString(Entities));

	// Start playing.
	Elapsed = 0.0f;
	// With the clock back at zero, a card that is constructed again plays from the beginning.
	bPlaying = true;
}

void UOstrelLevelTransition::NativeTick(const FGeometry& MyGeometry, float InDeltaTime)
{
	Super::NativeTick(MyGeometry, InDeltaTime);
	if (!bPlaying)
	{
		return;
	}
	Elapsed += InDeltaTime;
	// Colours are updated before the end test. If one long frame jumps past 6.5 seconds, the card
	// is first made transparent and then removed.
	UpdateColors();
	if (Elapsed >= CardDuration)
	{
		// Cleared before the removal, so a further tick returns early and does not remove the
		// widget a second time.
		bPlaying = false;
		RemoveFromParent();
	}
}

void UOstrelLevelTransition::UpdateColors()
{
	const float T = Elapsed;
	// The switch at 5.0 seconds causes no jump: the fade-in has long reached 1, and 1 -
	// FadeOut(5.0) is 1 as well.
	const float BarAlpha = T < 5.0f ? SmoothStep(0.0f, 0.5f, T) : 1.0f - FadeOut(T);
	// The backdrop starts 0.2 seconds after the bars and peaks at 0.82, so the scene behind stays
	// faintly visible. At 0.45 seconds it is halfway, at 0.41.
	const float BackdropAlpha = 0.82f * (T < 5.0f ? SmoothStep(0.2f, 0.7f, T) : 1.0f - FadeOut(T));
	const FLinearColor ThreatColor = GetThreatClassColor(ThreatClass);
	const FLinearColor LabelColor(0.55f, 0.53f, 0.5f, 1.0f);
	const FLinearColor ValueColor(0.9f, 0.88f, 0.82f, 1.0f);

	TopBarBorder->SetBorderBackgroundColor(WithAlpha(FLinearColor::Black, BarAlpha));
	BottomBarBorder->SetBorderBackgroundColor(WithAlpha(FLinearColor::Black, BarAlpha));
	BackdropBorder->SetBorderBackgroundColor(WithAlpha(FLinearColor::Black, BackdropAlpha));
	TitleText->SetColorAndOpacity(FLinearColor(1.0f, 0.95f, 0.85f, Window(0.6f, 1.3f, T)));
	SubtitleText->SetColorAndOpacity(FLinearColor(0.8f, 0.78f, 0.75f, Window(1.1f, 1.6f, T)));
	// The accent line uses the threat colour like the difficulty text, but peaks at 0.8 opacity.
	AccentBorder->SetBorderBackgroundColor(WithAlpha(ThreatColor, 0.8f * Window(1.4f, 1.9f, T)));
	DifficultyText->SetColorAndOpacity(WithAlpha(ThreatColor, Window(1.7f, 2.1f, T)));

	// The raw pointers live only for this call, while the members keep the widgets alive. Each row
	// fades in over 0.4 seconds and starts 0.2 after the one above, so the last is full at 2.7 and
	// all three stay readable until 5.0.
	const struct
	{
		STextBlock* Label;
		STextBlock* Value;
		float Start;
		float End;
	} Rows[] = {{SafetyLabelText.Get(), SafetyValueText.Get(), 1.9f, 2.3f}, {StabilityLabelText.Get(), StabilityValueText.Get(), 2.1f, 2.5f},
		{EntitiesLabelText.Get(), EntitiesValueText.Get(), 2.3f, 2.7f}};
	for (const auto& Row : Rows)
	{
		// Label and value share one opacity, so a row appears as a unit although its two colours
		// differ.
		const float RowAlpha = Window(Row.Start, Row.End, T);
		Row.Label->SetColorAndOpacity(WithAlpha(LabelColor, RowAlpha));
		Row.Value->SetColorAndOpacity(WithAlpha(ValueColor, RowAlpha));
	}
}
