// Keys reach the focused widget after a preview pass from its outermost ancestor down; unhandled keys bubble up.
// Buttons are clicked by the pointer, by keys and by a walk of the tree that finds them by their label.

#include "Runtime/Slate/SlateTestSupport.h"

#include "Slate/Widgets/SBorder.h"
#include "Slate/Widgets/SBoxPanel.h"
#include "Slate/Widgets/SButton.h"
#include "Slate/Widgets/SOverlay.h"
#include "Slate/Widgets/STextBlock.h"

#include <vector>

namespace
{
// Records the key events it sees and handles those it is told to.
class SKeyRecorder : public SCompoundWidget
{
public:
	// With both keys left at Invalid, a recorder logs what it sees and answers Unhandled to real
	// keys, so routing carries on past it.
	SLATE_BEGIN_ARGS(SKeyRecorder) : _HandlePreviewOf(EKeys::Invalid), _HandleKeyDownOf(EKeys::Invalid), _IsFocusable(false) {}
	SLATE_DEFAULT_SLOT(FArguments, Content)
	SLATE_ARGUMENT(FKey, HandlePreviewOf)
	SLATE_ARGUMENT(FKey, HandleKeyDownOf)
	SLATE_ARGUMENT(bool, IsFocusable)
	SLATE_END_ARGS()

	void Construct(const FArguments& InArgs)
	{
		HandlePreviewOf = InArgs._HandlePreviewOf;
		HandleKeyDownOf = InArgs._HandleKeyDownOf;
		bIsFocusable = InArgs._IsFocusable;
		ChildSlot[InArgs._Content.Widget];
	}

	// Focus is opt-in. Of the fixture's recorders only the innermost asks for it, and a later test
	// relies on Inner being refused.
	bool SupportsKeyboardFocus() const override { return bIsFocusable; }
	FReply OnPreviewKeyDown(const FGeometry&, const FKeyEvent& InKeyEvent) override
	{
		// The entry is written before the reply is chosen, so an event that is handled here still
		// shows in the log. The tag is what tells the recorders apart, so a recorder without one
		// would log an ambiguous entry.
		Seen.push_back("preview " + GetTag().ToString().ToUtf8());
		return InKeyEvent.GetKey() == HandlePreviewOf ? FReply::Handled() : FReply::Unhandled();
	}
	FReply OnKeyDown(const FGeometry&, const FKeyEvent& InKeyEvent) override
	{
		Seen.push_back("down " + GetTag().ToString().ToUtf8());
		// Repeats grows in the key-down stage and not in the preview, so an empty list proves that
		// the key never got as far as this widget's OnKeyDown.
		Repeats.push_back(InKeyEvent.IsRepeat());
		return InKeyEvent.GetKey() == HandleKeyDownOf ? FReply::Handled() : FReply::Unhandled();
	}

	// Static, so that all recorders append to one list and the order of calls across widgets can
	// be compared. Repeats is kept per widget instead, because it is checked for one recorder at a
	// time.
	static std::vector<std::string> Seen;
	std::vector<bool> Repeats;

private:
	FKey HandlePreviewOf;
	FKey HandleKeyDownOf;
	bool bIsFocusable = false;
};
std::vector<std::string> SKeyRecorder::Seen;

class SlateFocusTest : public ::testing::Test
{
protected:
	void SetUp() override
	{
		// The log outlives a single test because it is static; without this, entries from an
		// earlier test would break the exact comparisons.
		SKeyRecorder::Seen.clear();
		// A chain of three, where each recorder handles a different key at a different stage:
		// outer takes Escape in the preview, inner takes Tab on the way up, focused takes Enter at
		// once. The key a test sends therefore decides where routing stops.
		Root = SAssignNew(Outer, SKeyRecorder).Tag(FName(TEXT("outer"))).HandlePreviewOf(EKeys::Escape)
			[SAssignNew(Inner, SKeyRecorder).Tag(FName(TEXT("inner"))).HandleKeyDownOf(EKeys::Tab)
				[SAssignNew(Focused, SKeyRecorder).Tag(FName(TEXT("focused"))).IsFocusable(true).HandleKeyDownOf(EKeys::Enter)]];
		PaintTree(Root.ToSharedRef(), FVector2D(800, 600));
		// A fatal failure in SetUp makes GoogleTest skip the test body, so the tests can take it
		// for granted that Focused holds the focus.
		ASSERT_TRUE(FSlateApplication::Get().SetKeyboardFocus(Focused));
	}
	// The application is a shared instance, so focus left behind would carry over into the next
	// test.
	void TearDown() override { FSlateApplication::Get().ClearKeyboardFocus(); }

	TSharedPtr<SWidget> Root;
	TSharedPtr<SKeyRecorder> Outer;
	TSharedPtr<SKeyRecorder> Inner;
	TSharedPtr<SKeyRecorder> Focused;
};

TEST_F(SlateFocusTest, AKeyHandledInThePreviewNeverReachesTheFocusedWidget)
{
	EXPECT_TRUE(FSlateApplication::Get().ProcessKeyDownEvent(MakeKey(EKeys::Escape)));
	// The comparison is exact: one entry means that neither the previews further down nor any
	// key-down ran after outer handled the key.
	EXPECT_EQ(SKeyRecorder::Seen, std::vector<std::string>({"preview outer"}));
	EXPECT_TRUE(Focused->Repeats.empty());
}

TEST_F(SlateFocusTest, PreviewRunsDownThenTheKeyBubblesUpUntilHandled)
{
	EXPECT_TRUE(FSlateApplication::Get().ProcessKeyDownEvent(MakeKey(EKeys::Tab)));
	// No preview handles Tab, so all three run, outermost first. The key-down then starts at
	// focused, which handles only Enter, and climbs to inner, which handles Tab. "down outer" is
	// absent because the bubbling ended there.
	EXPECT_EQ(SKeyRecorder::Seen,
		std::vector<std::string>({"preview outer", "preview inner", "preview focused", "down focused", "down inner"}));

	SKeyRecorder::Seen.clear();
	EXPECT_FALSE(FSlateApplication::Get().ProcessKeyDownEvent(MakeKey(EKeys::A))) << "nobody handles it: it is the game's";
	// No recorder is set to handle A, so the key must climb past inner as well; the last entry
	// shows that it reached the top of the chain.
	EXPECT_EQ(SKeyRecorder::Seen.back(), "down outer");
}

TEST_F(SlateFocusTest, ARepeatedKeyCarriesTheRepeatFlag)
{
	FSlateApplication::Get().ProcessKeyDownEvent(MakeKey(EKeys::Enter));
	FSlateApplication::Get().ProcessKeyDownEvent(MakeKey(EKeys::Enter, true));
	// Focused handles Enter itself, so each event adds one flag to its list: false for the press,
	// true for the repeat.
	EXPECT_EQ(Focused->Repeats, std::vector<bool>({false, true}));
}

TEST_F(SlateFocusTest, WithoutFocusKeysGoNowhere)
{
	FSlateApplication::Get().ClearKeyboardFocus();
	// Outer would handle Escape in its preview if the event entered the tree at all, so a false
	// result together with the empty log shows that no routing took place.
	EXPECT_FALSE(FSlateApplication::Get().ProcessKeyDownEvent(MakeKey(EKeys::Escape)));
	EXPECT_TRUE(SKeyRecorder::Seen.empty());
	EXPECT_FALSE(FSlateApplication::Get().SetKeyboardFocus(Inner)) << "a widget that takes no focus is refused";
	// The refused request must not leave Inner, or anything else, holding the focus.
	EXPECT_FALSE(FSlateApplication::Get().GetKeyboardFocusedWidget());
}

// Depth-first, parents before children: every button whose content is a text block showing the label (ASCII case
// ignored) is clicked through its own handling.
int32 ClickButtonsLabelled(const TSharedRef<SWidget>& Widget, const FString& Label)
{
	int32 Clicked = 0;
	// The type name is what justifies the static_cast below, since nothing else checks the
	// widget's class. A widget reporting another type name is not clicked, but its children are
	// still walked.
	if (Widget->GetType() == FName(TEXT("SButton")))
	{
		SButton& Button = static_cast<SButton&>(Widget.Get());
		// The content's type has to be tested first, because the second operand casts it to a text
		// block. A button with other content, such as a box around a text, does not match.
		if (Button.GetContent()->GetType() == FName(TEXT("STextBlock")) &&
			static_cast<STextBlock&>(Button.GetContent().Get()).GetText().ToString().Equals(Label, ESearchCase::IgnoreCase))
		{
			// The count goes up whether or not the button acts on the click, so the result is the
			// number of matching buttons and not of handlers run.
			Button.SimulateClick();
			++Clicked;
		}
	}
	// The walk goes on below a button that has just been clicked, so a button nested in another
	// one's content is found too.
	FChildren* Children = Widget->GetChildren();
	for (int32 Index = 0; Index < Children->Num(); ++Index)
	{
		Clicked += ClickButtonsLabelled(Children->GetChildAt(Index), Label);
	}
	return Clicked;
}

TEST(SlateButtons, AWalkOfTheTreeFindsEveryButtonByItsLabelAndClicksIt)
{
	std::vector<std::string> Clicks;
	// Clicks is captured by reference and What as a pointer. The vector must outlive the menu's
	// handlers, and the names passed in are string literals, which last for the whole program.
	const auto Record = [&Clicks](const char* What) { return FOnClicked::CreateLambda([&Clicks, What]() { Clicks.push_back(What); return FReply::Handled(); }); };
	bool bQuitEnabled = false;
	const TSharedRef<SWidget> Menu = SNew(SBorder)
		[SNew(SVerticalBox) + SVerticalBox::Slot().AutoHeight()[SNew(SButton).OnClicked(Record("play"))[SNew(STextBlock).Text(FText::FromString(TEXT("Play")))]] +
			SVerticalBox::Slot().AutoHeight()[SNew(SButton).Text(FText::FromString(TEXT("Settings"))).OnClicked(Record("settings"))] +
			SVerticalBox::Slot().AutoHeight()[SNew(SButton)
												  .IsEnabled(TAttribute<bool>::CreateLambda([&]() { return bQuitEnabled; }))
												  .OnClicked(Record("quit"))[SNew(STextBlock).Text(FText::FromString(TEXT("Quit")))]]];

	EXPECT_EQ(ClickButtonsLabelled(Menu, TEXT("PLAY")), 1);
	EXPECT_EQ(ClickButtonsLabelled(Menu, TEXT("settings")), 1) << "a button made with a label has a text block as its content";
	// The result is 1 although the button is disabled: the walk found it by its label, while
	// Clicks below still holds just the two earlier entries.
	EXPECT_EQ(ClickButtonsLabelled(Menu, TEXT("Quit")), 1);
	EXPECT_EQ(Clicks, std::vector<std::string>({"play", "settings"})) << "a disabled button ignores the click";
	// The menu is not rebuilt. IsEnabled is bound to a lambda reading this variable, so the next
	// click sees the new state.
	bQuitEnabled = true;
	ClickButtonsLabelled(Menu, TEXT("Quit"));
	EXPECT_EQ(Clicks.back(), "quit");
	EXPECT_EQ(ClickButtonsLabelled(Menu, TEXT("Exit")), 0);
}

TEST(SlateButtons, PointerAndKeysClickTheButton)
{
	int32 Clicks = 0;
	TSharedPtr<SButton> Button;
	// Centring puts the button around the middle of the window and leaves the corner empty, which
	// the two pointer positions below depend on.
	const TSharedRef<SWidget> Root = SNew(SOverlay) +
		SOverlay::Slot().HAlign(HAlign_Center).VAlign(VAlign_Center)
			[SAssignNew(Button, SButton).Text(FText::FromString(TEXT("Join"))).OnClicked_Lambda([&Clicks]() { ++Clicks; return FReply::Handled(); })];
	FSlateApplication& Application = FSlateApplication::Get();
	// The tree is registered and then painted before any pointer event is sent, as the coordinates
	// used below refer to that 800 by 600 layout.
	Application.RegisterGameViewport(Root);
	const FSlateWindowElementList Elements = PaintTree(Root, FVector2D(800, 600));
	const FSlateBrush* NormalBrush = &Button->GetButtonStyle()->Normal;
	ASSERT_FALSE(Elements.GetElements().IsEmpty());
	// The button's background is the first element of the display list, so index 0 shows which
	// brush its state selected.
	EXPECT_EQ(Elements.GetElements()[0].Brush, *NormalBrush);

	const FVector2D Centre(400, 300);
	const FVector2D Outside(10, 10);
	Application.ProcessMouseMoveEvent(FPointerEvent(Centre, EKeys::Invalid));
	EXPECT_TRUE(Button->IsHovered());
	EXPECT_TRUE(Application.ProcessMouseButtonDownEvent(FPointerEvent(Centre, EKeys::LeftMouseButton)));
	EXPECT_TRUE(Button->IsPressed());
	EXPECT_TRUE(Button->HasKeyboardFocus()) << "a press focuses the button";
	// The brush is chosen while painting, so the pressed look needs a fresh display list; Elements
	// still holds the earlier one.
	EXPECT_EQ(PaintTree(Root, FVector2D(800, 600)).GetElements()[0].Brush, Button->GetButtonStyle()->Pressed);
	Application.ProcessMouseButtonUpEvent(FPointerEvent(Centre, EKeys::LeftMouseButton));
	EXPECT_EQ(Clicks, 1);

	// Released away from the button: no click.
	Application.ProcessMouseButtonDownEvent(FPointerEvent(Centre, EKeys::LeftMouseButton));
	Application.ProcessMouseButtonUpEvent(FPointerEvent(Outside, EKeys::LeftMouseButton));
	EXPECT_EQ(Clicks, 1);
	// The release must end the mouse capture even when it makes no click, or later pointer events
	// would still go to this button.
	EXPECT_FALSE(Application.GetMouseCaptor());

	// Enter while focused clicks on release; a held key's repeats do not click again.
	Application.ProcessKeyDownEvent(MakeKey(EKeys::Enter));
	// The button still has the focus from the pointer presses. Press, repeat and release together
	// must add one click, taking the count from 1 to 2.
	Application.ProcessKeyDownEvent(MakeKey(EKeys::Enter, true));
	Application.ProcessKeyUpEvent(MakeKey(EKeys::Enter));
	EXPECT_EQ(Clicks, 2);

	// The root, the button and the counter its handler refers to are all local, so the shared
	// application has to let go of them before the test ends.
	Application.ClearKeyboardFocus();
	Application.UnregisterGameViewport();
}
} // namespace
