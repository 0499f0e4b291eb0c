// Navigation keys no widget takes move the keyboard focus between a menu's controls: the arrows, the d-pad and the
// left stick to the nearest control that way, Tab and Shift+Tab through the menu's order; disabled, collapsed and
// hidden-page controls are never reached, and a key with nowhere to go stays unhandled.

#include "Runtime/Slate/SlateTestSupport.h"

#include "Slate/Widgets/SBox.h"
#include "Slate/Widgets/SBoxPanel.h"
#include "Slate/Widgets/SButton.h"
#include "Slate/Widgets/SWidgetSwitcher.h"

#include <map>
#include <string>

namespace
{
// A small menu:        [A] [B]
//                      [   C   ]
//                      [D: disabled] [E]        (F: collapsed, beside E)
//                      [G] (its hidden page holds H)
class SlateNavigationTest : public ::testing::Test
{
protected:
	void SetUp() override
	{
		const auto Button = [this](const char* Name) {
			TSharedPtr<SButton> Made;
			SAssignNew(Made, SButton).Text(FText::FromString(FString(Name)));
			Buttons[Name] = Made;
			return Made.ToSharedRef();
		};
		const auto Sized = [](const TSharedRef<SWidget>& Content, float Width) { return SNew(SBox).WidthOverride(Width).HeightOverride(40.0f)[Content]; };
		Root = SNew(SVerticalBox)
			+ SVerticalBox::Slot().AutoHeight()
				  [SNew(SHorizontalBox) + SHorizontalBox::Slot().AutoWidth()[Sized(Button("A"), 100.0f)]
					  + SHorizontalBox::Slot().AutoWidth().Padding(20.0f, 0.0f, 0.0f, 0.0f)[Sized(Button("B"), 100.0f)]]
			+ SVerticalBox::Slot().AutoHeight().Padding(0.0f, 20.0f, 0.0f, 0.0f)[Sized(Button("C"), 220.0f)]
			+ SVerticalBox::Slot().AutoHeight().Padding(0.0f, 20.0f, 0.0f, 0.0f)
				  [SNew(SHorizontalBox) + SHorizontalBox::Slot().AutoWidth()[Sized(Button("D"), 100.0f)]
					  + SHorizontalBox::Slot().AutoWidth().Padding(20.0f, 0.0f, 0.0f, 0.0f)[Sized(Button("E"), 100.0f)]
					  + SHorizontalBox::Slot().AutoWidth().Padding(20.0f, 0.0f, 0.0f, 0.0f)[Sized(Button("F"), 100.0f)]]
			+ SVerticalBox::Slot().AutoHeight().Padding(0.0f, 20.0f, 0.0f, 0.0f)
				  [SNew(SWidgetSwitcher).WidgetIndex(0) + SWidgetSwitcher::Slot()[Sized(Button("G"), 100.0f)]
					  + SWidgetSwitcher::Slot()[Sized(Button("H"), 100.0f)]];
		Buttons["D"]->SetEnabled(false);
		Buttons["F"]->SetVisibility(EVisibility::Collapsed);
		PaintTree(Root.ToSharedRef(), FVector2D(800, 600));
	}
	void TearDown() override { FSlateApplication::Get().ClearKeyboardFocus(); }

	// The name of the focused button, or "" when the focus is on none of them.
	std::string Focused() const
	{
		const TSharedPtr<SWidget> Focus = FSlateApplication::Get().GetKeyboardFocusedWidget();
		for (const auto& [Name, Button] : Buttons)
		{
			if (Focus == StaticCastSharedPtr<SWidget>(Button))
			{
				return Name;
			}
		}
		return "";
	}
	bool Press(const FKey& Key, bool bShift = false)
	{
		FModifierKeysState Modifiers;
		Modifiers.bIsShiftDown = bShift;
		return FSlateApplication::Get().ProcessKeyDownEvent(FKeyEvent(Key, Modifiers, 0, false));
	}

	TSharedPtr<SWidget> Root;
	std::map<std::string, TSharedPtr<SButton>> Buttons;
};

TEST_F(SlateNavigationTest, DirectionalKeysGoToTheNearestEnabledControlThatWay)
{
	struct FCase
	{
		const char* From;
		FKey Key;
		const char* To; // "" when nothing lies that way: the key stays unhandled and the focus where it was
	};
	const FCase Cases[] = {
		{"A", EKeys::Right, "B"},
		{"B", EKeys::Left, "A"},
		{"A", EKeys::Down, "C"},
		{"B", EKeys::Gamepad_DPad_Down, "C"},
		{"C", EKeys::Gamepad_LeftStick_Down, "E"}, // past the disabled D
		{"E", EKeys::Up, "C"},
		{"E", EKeys::Down, "G"},
		{"G", EKeys::Gamepad_LeftStick_Up, "E"},
		{"E", EKeys::Left, "A"},                   // the disabled D beside it is passed over
		{"E", EKeys::Gamepad_DPad_Right, ""},      // only the collapsed F lies right
		{"A", EKeys::Up, ""},
		{"G", EKeys::Down, ""},                    // the hidden page's H is not there
	};
	for (const FCase& Case : Cases)
	{
		ASSERT_TRUE(FSlateApplication::Get().SetKeyboardFocus(Buttons[Case.From]));
		const bool bMoved = Press(Case.Key);
		const std::string Expected = *Case.To ? Case.To : Case.From;
		EXPECT_EQ(bMoved, *Case.To != '\0') << Case.From << " " << Case.Key.ToString().ToUtf8();
		EXPECT_EQ(Focused(), Expected) << Case.From << " " << Case.Key.ToString().ToUtf8();
	}
}

TEST_F(SlateNavigationTest, TabAndShiftTabStepThroughTheMenuInOrderAndWrap)
{
	ASSERT_TRUE(FSlateApplication::Get().SetKeyboardFocus(Buttons["A"]));
	std::string Order;
	for (int32 Step = 0; Step < 5; ++Step)
	{
		EXPECT_TRUE(Press(EKeys::Tab));
		Order += Focused();
	}
	EXPECT_EQ(Order, "BCEGA");
	EXPECT_TRUE(Press(EKeys::Tab, true));
	EXPECT_EQ(Focused(), "G");
}

// A key the focused control takes itself is not a move.
TEST_F(SlateNavigationTest, AKeyTheFocusedControlHandlesMovesNothing)
{
	ASSERT_TRUE(FSlateApplication::Get().SetKeyboardFocus(Buttons["A"]));
	EXPECT_TRUE(Press(EKeys::Enter));
	EXPECT_EQ(Focused(), "A");
}
} // namespace
