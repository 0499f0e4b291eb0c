/*
 * Ready-made brushes that differ only in the base fields their constructors fill in, so copying
 * one into a plain FSlateBrush, as the style setters do, loses nothing.
 */
#include "Slate/Styling/SlateBrush.h"

FSlateColorBrush::FSlateColorBrush(const FLinearColor& InColor)
{
	DrawAs = ESlateBrushDrawType::Image;
	TintColor = InColor;
	ImageSize = FVector2D(16.0, 16.0);
}

FSlateImageBrush::FSlateImageBrush(FName InResourceName, const FVector2D& InImageSize, const FSlateColor& InTint)
{
	DrawAs = ESlateBrushDrawType::Image;
	ResourceName = InResourceName;
	ImageSize = InImageSize;
	TintColor = InTint;
}

// No outline: width 0 with a transparent colour.
FSlateRoundedBoxBrush::FSlateRoundedBoxBrush(const FSlateColor& InFillColor, float InRadius)
	: FSlateRoundedBoxBrush(InFillColor, InRadius, FLinearColor::Transparent, 0.0f)
{
}

// The one radius goes to all four corners, so 8 becomes (8, 8, 8, 8).
FSlateRoundedBoxBrush::FSlateRoundedBoxBrush(
	const FSlateColor& InFillColor, float InRadius, const FSlateColor& InOutlineColor, float InOutlineWidth)
	: FSlateRoundedBoxBrush(InFillColor, FVector4(InRadius, InRadius, InRadius, InRadius), InOutlineColor, InOutlineWidth)
{
}

FSlateRoundedBoxBrush::FSlateRoundedBoxBrush(
	const FSlateColor& InFillColor, const FVector4& InRadii, const FSlateColor& InOutlineColor, float InOutlineWidth)
{
	DrawAs = ESlateBrushDrawType::RoundedBox;
	TintColor = InFillColor;
	OutlineSettings.CornerRadii = InRadii;
	OutlineSettings.Color = InOutlineColor;
	OutlineSettings.Width = InOutlineWidth;
	// Replaces the 32 by 32 default, so a rounded box brings no natural size.
	ImageSize = FVector2D::ZeroVector;
}
