/*
 * Builds the rounded button styles and flat bar brushes that the menus share, and hands them out
 * by reference. The two button makers pass four state looks to MakeStyle, which lays them over a
 * copy of the engine's style and returns a fresh value. The getters keep their results in
 * function-local statics, so a returned reference stays valid until the program shuts down;
 * widgets that hold a pointer to a style rely on that.
 */
#include "Ostrel_Grove/UI/OstrelMenuStyle.h"

#include "Slate/Styling/CoreStyle.h"

namespace
{
// The looks further down are brace-initialised by position, so the order fill, outline, outline
// width must stay as it is.
struct FStateLook
{
	FLinearColor Fill;
	FLinearColor Outline;
	float OutlineWidth;
};

constexpr float CornerRadius = 5.0f;

// The engine's "Button" style with its four state brushes replaced; padding, sounds and image size stay the
// copied style's.
FButtonStyle MakeStyle(const FStateLook& Normal, const FStateLook& Hovered, const FStateLook& Pressed, const FStateLook& Disabled)
{
	FButtonStyle Style = FCoreStyle::Get().GetWidgetStyle<FButtonStyle>(FName(TEXT("Button")));
	const auto Replace = [](FSlateBrush& Brush, const FStateLook& Look) {
		// Assigning the new brush overwrites the whole struct, image size included, so the copied
		// size is saved first and put back afterwards.
		const FVector2D ImageSize = Brush.ImageSize;
		Brush = FSlateRoundedBoxBrush(Look.Fill, CornerRadius, Look.Outline, Look.OutlineWidth);
		Brush.ImageSize = ImageSize;
	};
	Replace(Style.Normal, Normal);
	Replace(Style.Hovered, Hovered);
	Replace(Style.Pressed, Pressed);
	Replace(Style.Disabled, Disabled);
	return Style;
}

struct FSharedButtonStyles
{
	FButtonStyle Accent = OstrelMenuStyle::MakeAccentButtonStyle();
	FButtonStyle Plain = OstrelMenuStyle::MakeButtonStyle();
};

// Both styles are made together, once; a function-local static is built exactly once even when several threads
// ask at the same time.
const FSharedButtonStyles& GetSharedButtonStyles()
{
	static const FSharedButtonStyles Styles;
	return Styles;
}

FProgressBarStyle MakeCardBrushes()
{
	FProgressBarStyle Style = FCoreStyle::Get().GetWidgetStyle<FProgressBarStyle>(FName(TEXT("ProgressBar")));
	// The fill is pure white so that a bar's own tint shows unchanged: white multiplied by a tint
	// gives that tint.
	Style.SetBackgroundImage(FSlateColorBrush(FLinearColor(0.07f, 0.09f, 0.08f, 1.0f))).SetFillImage(FSlateColorBrush(FLinearColor(1.0f, 1.0f, 1.0f, 1.0f)));
	return Style;
}
} // namespace

FButtonStyle OstrelMenuStyle::MakeAccentButtonStyle()
{
	return MakeStyle({FLinearColor(0.085f, 0.072f, 0.04f, 0.85f), FLinearColor(0.75f, 0.61f, 0.3f, 1.0f), 1.5f},
		{FLinearColor(0.15f, 0.12f, 0.055f, 0.92f), FLinearColor(0.95f, 0.8f, 0.43f, 1.0f), 1.5f},
		{FLinearColor(0.055f, 0.048f, 0.03f, 1.0f), FLinearColor(0.95f, 0.8f, 0.43f, 1.0f), 1.5f},
		{FLinearColor(0.035f, 0.032f, 0.025f, 0.45f), FLinearColor(0.4f, 0.36f, 0.24f, 1.0f), 1.0f});
}

FButtonStyle OstrelMenuStyle::MakeButtonStyle()
{
	return MakeStyle({FLinearColor(0.025f, 0.032f, 0.035f, 0.65f), FLinearColor(0.28f, 0.31f, 0.29f, 1.0f), 1.0f},
		{FLinearColor(0.06f, 0.065f, 0.045f, 0.85f), FLinearColor(0.7f, 0.62f, 0.4f, 1.0f), 1.0f},
		{FLinearColor(0.018f, 0.025f, 0.028f, 1.0f), FLinearColor(0.85f, 0.73f, 0.4f, 1.0f), 1.0f},
		{FLinearColor(0.025f, 0.032f, 0.035f, 0.35f), FLinearColor(0.22f, 0.25f, 0.23f, 1.0f), 1.0f});
}

const FButtonStyle& OstrelMenuStyle::GetButtonStyle(bool bAccent)
{
	const FSharedButtonStyles& Styles = GetSharedButtonStyles();
	return bAccent ? Styles.Accent : Styles.Plain;
}

const FProgressBarStyle& OstrelMenuStyle::GetCardBrushes()
{
	static const FProgressBarStyle CardBrushes = MakeCardBrushes();
	return CardBrushes;
}
