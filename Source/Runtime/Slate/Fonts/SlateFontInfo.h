#pragma once

#include "Core/Name.h"

// A font to draw text with: a typeface of the default family ("Regular", "Bold", "Light") and a size in points.
struct FSlateFontInfo
{
	FSlateFontInfo() = default;
	FSlateFontInfo(FName InTypefaceFontName, float InSize) : TypefaceFontName(InTypefaceFontName), Size(InSize) {}

	FName TypefaceFontName = FName(TEXT("Regular"));
	float Size = 24.0f;

	bool operator==(const FSlateFontInfo& Other) const
	{
		return TypefaceFontName == Other.TypefaceFontName && Size == Other.Size;
	}
};
