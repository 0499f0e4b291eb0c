// The check box: its box brush follows the state, its label sits right of the box, and it toggles by pointer and by
// accept keys, keeping its own state only while IsChecked is not bound.

#include "Runtime/Slate/SlateTestSupport.h"

#include "Slate/Widgets/SCheckBox.h"
#include "Slate/Widgets/SOverlay.h"
#include "Slate/Widgets/SSpacer.h"

namespace
{
// The fixture owns the state: the check box reads State through its bound lambda, and the change
// handler writes the new value back. Without that write-back a toggle would be reported but never
// show, because a bound check box keeps no state of its own.
class SlateCheckBoxTest : public ::testing::Test
{
protected:
	void SetUp() override
	{
		Root = SNew(SOverlay) + SOverlay::Slot().HAlign(HAlign_Left).VAlign(VAlign_Top)
			[SAssignNew(CheckBox, SCheckBox).IsChecked_Lambda([this]() { return State; }).OnCheckStateChanged_Lambda([this](ECheckBoxState NewState) {
				Reported.Add(NewState);
				State = NewState;
			})[SNew(SSpacer).Size(FVector2D(100, 10))]];
		// Input sent to the application reaches this tree through the viewport, and the first
		// paint gives the widgets the geometry that the click test hits without painting again.
		FSlateApplication::Get().RegisterGameViewport(Root.ToSharedRef());
		PaintTree(Root.ToSharedRef(), FVector2D(800, 600));
	}
	void TearDown() override
	{
		// The application is one object shared by the tests, so focus and viewport are dropped
		// here or the next test would start with this tree still attached.
		FSlateApplication::Get().ClearKeyboardFocus();
		FSlateApplication::Get().UnregisterGameViewport();
	}

	TSharedPtr<SWidget> Root;
	TSharedPtr<SCheckBox> CheckBox;
	ECheckBoxState State = ECheckBoxState::Unchecked;
	// Holds the states passed to the handler, in order, so a test can count toggles apart from the
	// final value of State.
	TArray<ECheckBoxState> Reported;
};

TEST_F(SlateCheckBoxTest, LabelSitsRightOfTheBoxAndTheBoxFollowsTheState)
{
	const FCheckBoxStyle& Style = FCoreStyle::Get().GetWidgetStyle<FCheckBoxStyle>(FName(TEXT("Checkbox")));
	// 16 px box, 6 px gap, 100 px label; the box is as tall as the label is not.
	ExpectSize(CheckBox->GetDesiredSize(), 16 + 6 + 100, 16, "check box");
	struct FCase
	{
		ECheckBoxState State;
		const FSlateBrush* Expected;
	};
	for (const FCase& Case : {FCase{ECheckBoxState::Unchecked, &Style.UncheckedImage}, FCase{ECheckBoxState::Checked, &Style.CheckedImage},
			 FCase{ECheckBoxState::Undetermined, &Style.UndeterminedImage}})
	{
		// Writing State directly bypasses the handler, so the expected brush can only appear if
		// the paint reads the binding again.
		State = Case.State;
		const FSlateWindowElementList Elements = PaintTree(Root.ToSharedRef(), FVector2D(800, 600));
		ASSERT_EQ(Elements.GetElements().Num(), 1) << "the spacer draws nothing";
		EXPECT_EQ(Elements.GetElements()[0].Brush, *Case.Expected) << static_cast<int>(Case.State);
		ExpectSize(Elements.GetElements()[0].Size, 16, 16, "box");
	}
}

TEST_F(SlateCheckBoxTest, AcceptKeysToggleOnceOnReleaseAndOtherKeysPass)
{
	FSlateApplication& Application = FSlateApplication::Get();
	ASSERT_TRUE(Application.SetKeyboardFocus(CheckBox));
	for (const FKey& Key : {EKeys::Enter, EKeys::SpaceBar, EKeys::Virtual_Accept})
	{
		// Taken anew for each key, since each pass leaves the state flipped: from Unchecked the
		// three keys give Checked, Unchecked, Checked.
		const ECheckBoxState Before = State;
		EXPECT_TRUE(Application.ProcessKeyDownEvent(MakeKey(Key)));
		EXPECT_TRUE(Application.ProcessKeyDownEvent(MakeKey(Key, true))) << "a repeat is taken";
		EXPECT_EQ(State, Before) << "nothing toggles before the release";
		EXPECT_TRUE(Application.ProcessKeyUpEvent(MakeKey(Key)));
		EXPECT_NE(State, Before) << Key.ToString().ToUtf8();
	}
	// One report per key: neither the first press nor the repeat added one.
	EXPECT_EQ(Reported.Num(), 3);
	EXPECT_FALSE(Application.ProcessKeyDownEvent(MakeKey(EKeys::Tab)));
	EXPECT_FALSE(Application.ProcessKeyUpEvent(MakeKey(EKeys::Enter))) << "a release without a press toggles nothing";
	EXPECT_EQ(Reported.Num(), 3);
}

TEST_F(SlateCheckBoxTest, ClickTogglesAndAReleaseElsewhereDoesNot)
{
	FSlateApplication& Application = FSlateApplication::Get();
	// The box covers x 0 to 16 and the label x 22 to 122, so x 60 is on the label; y 8 is the
	// middle of the 16 px height.
	const FVector2D OnLabel(60, 8);
	Application.ProcessMouseButtonDownEvent(FPointerEvent(OnLabel, EKeys::LeftMouseButton));
	EXPECT_TRUE(CheckBox->HasKeyboardFocus());
	EXPECT_TRUE(CheckBox->IsPressed());
	Application.ProcessMouseButtonUpEvent(FPointerEvent(OnLabel, EKeys::LeftMouseButton));
	EXPECT_EQ(State, ECheckBoxState::Checked);
	// The state is Checked by now, so a wrongly accepted release would show as Unchecked.
	Application.ProcessMouseButtonDownEvent(FPointerEvent(OnLabel, EKeys::LeftMouseButton));
	Application.ProcessMouseButtonUpEvent(FPointerEvent(FVector2D(500, 500), EKeys::LeftMouseButton));
	EXPECT_EQ(State, ECheckBoxState::Checked);
	// The release outside must still end the press, or the check box would go on holding the
	// pointer.
	EXPECT_FALSE(Application.GetMouseCaptor());
	EXPECT_FALSE(CheckBox->IsPressed());
}

TEST_F(SlateCheckBoxTest, DisabledCheckBoxIgnoresInput)
{
	CheckBox->SetEnabled(false);
	FSlateApplication& Application = FSlateApplication::Get();
	// Disabling does not stop focus from being set, so the key events below do have a target and
	// it is the check box that declines them.
	ASSERT_TRUE(Application.SetKeyboardFocus(CheckBox));
	EXPECT_FALSE(Application.ProcessKeyDownEvent(MakeKey(EKeys::Enter)));
	Application.ProcessKeyUpEvent(MakeKey(EKeys::Enter));
	// Toggling by a direct call is covered too, as it does not pass through the key handling.
	CheckBox->ToggleCheckedState();
	EXPECT_TRUE(Reported.IsEmpty());
}

TEST(SlateCheckBox, UnboundStateIsKeptByTheCheckBox)
{
	int32 Changes = 0;
	const TSharedRef<SCheckBox> CheckBox = SNew(SCheckBox).OnCheckStateChanged_Lambda([&Changes](ECheckBoxState) { ++Changes; });
	EXPECT_FALSE(CheckBox->IsChecked());
	CheckBox->ToggleCheckedState();
	EXPECT_TRUE(CheckBox->IsChecked());
	CheckBox->SetIsChecked(ECheckBoxState::Undetermined);
	CheckBox->ToggleCheckedState();
	EXPECT_EQ(CheckBox->GetCheckedState(), ECheckBoxState::Checked) << "undetermined becomes checked";
	// The two toggles are reported; the SetIsChecked call between them is not, which is why the
	// count is 2 and not 3.
	EXPECT_EQ(Changes, 2);
}
} // namespace
