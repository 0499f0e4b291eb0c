#pragma once

#include "Slate/Application/SlateApplication.h"

#include <gtest/gtest.h>

#include <ostream>

namespace UE::Math
{
template <typename T>
void PrintTo(const TVector2<T>& Vector, std::ostream* Stream)
{
	*Stream << "(" << Vector.X << ", " << Vector.Y << ")";
}
} // namespace UE::Math

// A key event without modifiers, as the platform sends a press or, with bRepeat, a held key's repeat.
inline FKeyEvent MakeKey(const FKey& Key, bool bRepeat = false)
{
	return FKeyEvent(Key, FModifierKeysState(), 0, bRepeat);
}

// Lays out and paints a tree in a window of that size and returns the display list.
inline FSlateWindowElementList PaintTree(const TSharedRef<SWidget>& Root, const FVector2D& WindowSize)
{
	FSlateWindowElementList Elements;
	FSlateApplication::Get().PaintWidgetTree(Root, WindowSize, Elements);
	return Elements;
}

inline void ExpectSize(const FVector2D& Actual, double X, double Y, const char* What)
{
	EXPECT_NEAR(Actual.X, X, 1e-3) << What;
	EXPECT_NEAR(Actual.Y, Y, 1e-3) << What;
}
