#pragma once

#include "Core/Math/Color.h"

// A widget colour: a fixed linear colour, or "use the foreground colour" that the widget's ancestors set.
struct FSlateColor
{
	FSlateColor() = default;
	FSlateColor(const FLinearColor& InColor) : SpecifiedColor(InColor) {}

	static FSlateColor UseForeground()
	{
		FSlateColor Color;
		Color.bUseForeground = true;
		return Color;
	}

	// The colour to draw with, given the inherited foreground colour.
	const FLinearColor& GetColor(const FLinearColor& InheritedForeground) const
	{
		return bUseForeground ? InheritedForeground : SpecifiedColor;
	}
	const FLinearColor& GetSpecifiedColor() const { return SpecifiedColor; }
	bool IsColorSpecified() const { return !bUseForeground; }
	bool operator==(const FSlateColor& Other) const
	{
		return bUseForeground == Other.bUseForeground && SpecifiedColor == Other.SpecifiedColor;
	}

private:
	FLinearColor SpecifiedColor = FLinearColor::White;
	bool bUseForeground = false;
};
