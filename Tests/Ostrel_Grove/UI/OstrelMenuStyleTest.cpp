// The shared menu styles: both button families with their state brushes, the card brushes, each built once.

#include "Ostrel_Grove/UI/OstrelMenuStyle.h"

#include "Slate/Styling/CoreStyle.h"

#include <gtest/gtest.h>

#include <thread>
#include <vector>

namespace
{
// One row of a colour table: what a button's brush must look like in one state. State names the
// row in failure messages, and Fill, Outline and Width are compared with the brush's tint and
// outline.
struct FExpectedState
{
	const char* State;
	FLinearColor Fill;
	FLinearColor Outline;
	float Width;
};

// The rounded box shape and the corner radius of 5 are the same for every state and both families,
// so they are fixed here and not held in the tables.
void ExpectStateBrush(const FSlateBrush& Brush, const FExpectedState& Expected)
{
	SCOPED_TRACE(Expected.State);
	EXPECT_EQ(Brush.DrawAs, ESlateBrushDrawType::RoundedBox);
	EXPECT_EQ(Brush.TintColor.GetSpecifiedColor(), Expected.Fill);
	EXPECT_EQ(Brush.OutlineSettings.Color.GetSpecifiedColor(), Expected.Outline);
	EXPECT_FLOAT_EQ(Brush.OutlineSettings.Width, Expected.Width);
	EXPECT_EQ(Brush.OutlineSettings.CornerRadii, FVector4(5.0, 5.0, 5.0, 5.0));
}

// The rows are taken in the order normal, hovered, pressed, disabled. The parameter is a reference
// to an array of exactly four, so a table of another size does not compile.
void ExpectStyle(const FButtonStyle& Style, const FExpectedState (&States)[4])
{
	ExpectStateBrush(Style.Normal, States[0]);
	ExpectStateBrush(Style.Hovered, States[1]);
	ExpectStateBrush(Style.Pressed, States[2]);
	ExpectStateBrush(Style.Disabled, States[3]);
	// Padding and sounds stay those of the engine's button.
	const FButtonStyle& Engine = FCoreStyle::Get().GetWidgetStyle<FButtonStyle>(FName(TEXT("Button")));
	EXPECT_EQ(Style.NormalPadding, Engine.NormalPadding);
	EXPECT_EQ(Style.PressedPadding, Engine.PressedPadding);
	EXPECT_EQ(Style.PressedSlateSound, Engine.PressedSlateSound);
	EXPECT_EQ(Style.Normal.ImageSize, Engine.Normal.ImageSize);
}

// The outline is 1.5 wide except on a disabled button, where it drops to 1.0. Hovered and pressed
// share an outline colour and differ only in their fill.
const FExpectedState AccentStates[4] = {
	{"normal", FLinearColor(0.085f, 0.072f, 0.04f, 0.85f), FLinearColor(0.75f, 0.61f, 0.3f, 1.0f), 1.5f},
	{"hovered", FLinearColor(0.15f, 0.12f, 0.055f, 0.92f), FLinearColor(0.95f, 0.8f, 0.43f, 1.0f), 1.5f},
	{"pressed", FLinearColor(0.055f, 0.048f, 0.03f, 1.0f), FLinearColor(0.95f, 0.8f, 0.43f, 1.0f), 1.5f},
	{"disabled", FLinearColor(0.035f, 0.032f, 0.025f, 0.45f), FLinearColor(0.4f, 0.36f, 0.24f, 1.0f), 1.0f},
};

// The outline stays 1.0 wide in all four states, so here only the colours tell the states apart.
const FExpectedState PlainStates[4] = {
	{"normal", FLinearColor(0.025f, 0.032f, 0.035f, 0.65f), FLinearColor(0.28f, 0.31f, 0.29f, 1.0f), 1.0f},
	{"hovered", FLinearColor(0.06f, 0.065f, 0.045f, 0.85f), FLinearColor(0.7f, 0.62f, 0.4f, 1.0f), 1.0f},
	{"pressed", FLinearColor(0.018f, 0.025f, 0.028f, 1.0f), FLinearColor(0.85f, 0.73f, 0.4f, 1.0f), 1.0f},
	{"disabled", FLinearColor(0.025f, 0.032f, 0.035f, 0.35f), FLinearColor(0.22f, 0.25f, 0.23f, 1.0f), 1.0f},
};

TEST(OstrelMenuStyle, TheTwoButtonFamiliesHaveTheirColours)
{
	{
		SCOPED_TRACE("accent");
		// The freshly made style and the shared one are held to the same table, so the two cannot
		// drift apart unnoticed.
		ExpectStyle(OstrelMenuStyle::MakeAccentButtonStyle(), AccentStates);
		ExpectStyle(OstrelMenuStyle::GetButtonStyle(true), AccentStates);
	}
	{
		SCOPED_TRACE("plain");
		ExpectStyle(OstrelMenuStyle::MakeButtonStyle(), PlainStates);
		ExpectStyle(OstrelMenuStyle::GetButtonStyle(false), PlainStates);
	}
}

TEST(OstrelMenuStyle, CardBrushesAreFlatColours)
{
	// The progress bar style serves as a holder for two brushes, the background and the fill. Both
	// must be plain images, without the rounded box and outline of the buttons.
	const FProgressBarStyle& Cards = OstrelMenuStyle::GetCardBrushes();
	EXPECT_EQ(Cards.BackgroundImage.DrawAs, ESlateBrushDrawType::Image);
	EXPECT_EQ(Cards.BackgroundImage.TintColor.GetSpecifiedColor(), FLinearColor(0.07f, 0.09f, 0.08f, 1.0f));
	EXPECT_EQ(Cards.FillImage.DrawAs, ESlateBrushDrawType::Image);
	EXPECT_EQ(Cards.FillImage.TintColor.GetSpecifiedColor(), FLinearColor(1.0f, 1.0f, 1.0f, 1.0f));
}

TEST(OstrelMenuStyle, SharedStylesAreBuiltOnceEvenWhenThreadsAskTogether)
{
	constexpr int32 ThreadCount = 8;
	// The vectors have their full size before any thread starts, and each thread writes only its
	// own elements, so no lock is needed. They hold untyped addresses because only identity is
	// compared.
	std::vector<const void*> Accent(ThreadCount), Plain(ThreadCount), Cards(ThreadCount);
	std::vector<std::thread> Threads;
	for (int32 Index = 0; Index < ThreadCount; ++Index)
	{
		// Index is captured by value because the loop goes on changing it. The vectors are
		// captured by reference and must outlive the threads, which the joins below make sure of.
		Threads.emplace_back([&, Index]() {
			Accent[Index] = &OstrelMenuStyle::GetButtonStyle(true);
			Plain[Index] = &OstrelMenuStyle::GetButtonStyle(false);
			Cards[Index] = &OstrelMenuStyle::GetCardBrushes();
		});
	}
	for (std::thread& Thread : Threads)
	{
		Thread.join();
	}
	for (int32 Index = 0; Index < ThreadCount; ++Index)
	{
		// Equal addresses mean that every thread got the same object as this later call, so no
		// thread was given a copy of its own.
		EXPECT_EQ(Accent[Index], &OstrelMenuStyle::GetButtonStyle(true));
		EXPECT_EQ(Plain[Index], &OstrelMenuStyle::GetButtonStyle(false));
		EXPECT_EQ(Cards[Index], &OstrelMenuStyle::GetCardBrushes());
	}
	EXPECT_NE(Accent[0], Plain[0]);
	ExpectStyle(OstrelMenuStyle::GetButtonStyle(true), AccentStates);
}
} // namespace
