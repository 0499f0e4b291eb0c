// Text entry: character events typed at the caret, caret keys and selection, committing on Enter and on focus loss,
// the hint and the password bullets in the display list, and the box that hands its focus to its text.

#include "Runtime/Slate/SlateTestSupport.h"

#include "Slate/Fonts/FontMeasure.h"
#include "Slate/Widgets/SBox.h"
#include "Slate/Widgets/SButton.h"
#include "Slate/Widgets/SBoxPanel.h"
#include "Slate/Widgets/SEditableTextBox.h"
#include "Slate/Widgets/SOverlay.h"

#include <string>
#include <vector>

namespace
{
// Builds a key press that is not a repeat, with just Shift and Control to choose from. It carries
// no character, as typed text is sent separately by Type.
FKeyEvent MakeModifiedKey(const FKey& Key, bool bShift = false, bool bControl = false)
{
	FModifierKeysState Modifiers;
	Modifiers.bIsShiftDown = bShift;
	Modifiers.bIsControlDown = bControl;
	return FKeyEvent(Key, Modifiers, 0, false);
}

// Sends one character event per string unit to whichever widget has focus, so focus must be set
// first. A character made of two units arrives as two events, and an empty string sends nothing,
// which the case tables use for keys pressed without typing.
void Type(const FString& Text)
{
	for (int32 Index = 0; Index < Text.Len(); ++Index)
	{
		FSlateApplication::Get().ProcessKeyCharEvent(FCharacterEvent(Text[Index], FModifierKeysState(), 0, false));
	}
}

// Returned by reference because the tests compare the addresses of its images with the border
// image the box reports.
const FEditableTextBoxStyle& BoxStyle()
{
	return FCoreStyle::Get().GetWidgetStyle<FEditableTextBoxStyle>(FName(TEXT("NormalEditableTextBox")));
}

FString S(const char* Text)
{
	return FString(Text);
}

// Places a 300 wide text box above a button in a registered viewport. Tests focus the box, send
// keys and characters through the application, and check the text, the caret and the recorded
// callbacks. The button draws a text of its own and gives the focus somewhere else to go.
class SlateEditableTextTest : public ::testing::Test
{
protected:
	void SetUp() override
	{
		Root = SNew(SOverlay) + SOverlay::Slot().HAlign(HAlign_Left).VAlign(VAlign_Top)
			[SNew(SVerticalBox) +
				SVerticalBox::Slot().AutoHeight()
					[SNew(SBox).WidthOverride(300.0f)
						[SAssignNew(Box, SEditableTextBox)
								.HintText(FText::FromString(S("Local · Enter to send · Esc to close")))
								.OnTextChanged_Lambda([this](const FText& Text) { Changes.push_back(Text.ToString().ToUtf8()); })
								.OnTextCommitted_Lambda([this](const FText& Text, ETextCommit::Type Type) {
									Commits.push_back(Text.ToString().ToUtf8());
									CommitTypes.push_back(Type);
								})]] +
				SVerticalBox::Slot().AutoHeight()[SAssignNew(Other, SButton).Text(FText::FromString(S("Send")))]];
		FSlateApplication::Get().RegisterGameViewport(Root.ToSharedRef());
		PaintTree(Root.ToSharedRef(), FVector2D(800, 600));
	}
	void TearDown() override
	{
		// Dropping focus here may still commit the text, so it happens while the members that the
		// handlers write to are alive.
		FSlateApplication::Get().ClearKeyboardFocus();
		FSlateApplication::Get().UnregisterGameViewport();
	}
	FString Text() const { return Box->GetText().ToString(); }
	// The assertion returns from this helper only, so the calling test runs on after a failure.
	void Focus() { ASSERT_TRUE(FSlateApplication::Get().SetKeyboardFocus(Box)); }

	TSharedPtr<SWidget> Root;
	TSharedPtr<SEditableTextBox> Box;
	TSharedPtr<SButton> Other;
	// One entry per reported text change, so its size counts the edits.
	std::vector<std::string> Changes;
	std::vector<std::string> Commits;
	// Filled together with Commits, so the same index gives a commit's text and its cause.
	std::vector<ETextCommit::Type> CommitTypes;
};

TEST_F(SlateEditableTextTest, FocusGivenToTheBoxGoesToItsEditableText)
{
	Focus();
	// Focus was asked for on the box, yet the focused widget is the editable text inside it, while
	// the box shows the focused border on its behalf.
	const TSharedPtr<SWidget> Focused = FSlateApplication::Get().GetKeyboardFocusedWidget();
	ASSERT_TRUE(Focused);
	EXPECT_EQ(Focused->GetTypeAsString(), S("SEditableText"));
	EXPECT_EQ(Box->GetTypeAsString(), S("SEditableTextBox"));
	EXPECT_TRUE(Box->GetEditableText()->IsEditing());
	EXPECT_EQ(Box->GetBorderImageForState(), &BoxStyle().BackgroundImageFocused);
}

TEST_F(SlateEditableTextTest, CharacterEventsTypeAtTheCaret)
{
	Focus();
	Type(S("hello world"));
	EXPECT_EQ(Text(), S("hello world"));
	// "hello world" has 11 characters, and each one is reported as a change of its own.
	EXPECT_EQ(Changes.size(), 11u);
	// Control characters (the platform sends BackSpace, Tab and Enter as characters too) type nothing.
	EXPECT_FALSE(FSlateApplication::Get().ProcessKeyCharEvent(FCharacterEvent(TCHAR(8), FModifierKeysState(), 0, false)));
	EXPECT_FALSE(FSlateApplication::Get().ProcessKeyCharEvent(FCharacterEvent(TCHAR(13), FModifierKeysState(), 0, false)));
	EXPECT_EQ(Text(), S("hello world"));
}

TEST_F(SlateEditableTextTest, CaretKeysAndSelectionEditTheText)
{
	Focus();
	Type(S("abcdef"));
	struct FCase
	{
		FKeyEvent Key;
		const char* Typed;
		const char* Expected;
		int32 Caret;
	};
	// Each row continues from the text and caret the row before left. For example, "abcdef" starts
	// with the caret at 6, Left moves it to 5 and BackSpace removes the "e", giving "abcdf" with
	// the caret at 4. Shift with Right twice then selects "bc" in "Xbcdf", and typing "Y" replaces
	// both. The last rows press BackSpace at the start and Delete at the end, where nothing is
	// left to remove.
	const FCase Cases[] = {
		{MakeModifiedKey(EKeys::Left), "", "abcdef", 5},
		{MakeModifiedKey(EKeys::BackSpace), "", "abcdf", 4},
		{MakeModifiedKey(EKeys::Home), "X", "Xabcdf", 1},
		{MakeModifiedKey(EKeys::Delete), "", "Xbcdf", 1},
		{MakeModifiedKey(EKeys::Right, true), "", "Xbcdf", 2},
		{MakeModifiedKey(EKeys::Right, true), "Y", "XYdf", 2},
		{MakeModifiedKey(EKeys::End, true), "", "XYdf", 4},
		{MakeModifiedKey(EKeys::BackSpace), "", "XY", 2},
		{MakeModifiedKey(EKeys::A, false, true), "Z", "Z", 1},
		{MakeModifiedKey(EKeys::Home), "", "Z", 0},
		{MakeModifiedKey(EKeys::BackSpace), "", "Z", 0},
		{MakeModifiedKey(EKeys::End), "", "Z", 1},
		{MakeModifiedKey(EKeys::Delete), "", "Z", 1},
	};
	for (const FCase& Case : Cases)
	{
		// The key counts as handled even when it changes nothing, as with BackSpace at the start,
		// so it does not go on to the parents.
		EXPECT_TRUE(FSlateApplication::Get().ProcessKeyDownEvent(Case.Key)) << Case.Key.GetKey().ToString().ToUtf8();
		Type(FString(Case.Typed));
		EXPECT_EQ(Text(), FString(Case.Expected)) << Case.Key.GetKey().ToString().ToUtf8() << " then '" << Case.Typed << "'";
		EXPECT_EQ(Box->GetEditableText()->GetCaretIndex(), Case.Caret) << Case.Expected;
	}
}

TEST_F(SlateEditableTextTest, CtrlArrowsMoveByWords)
{
	Focus();
	Type(S("go  north now"));
	struct FCase
	{
		FKeyEvent Key;
		int32 Caret;
		const char* Selected;
	};
	// In "go  north now" the words start at 0, 4 and 10 and end at 2, 9 and 13. Going left stops
	// at word starts, going right at word ends, so from 0 the caret goes to 2 and not to 4. Shift
	// keeps the starting point and selects, a move without Shift drops the selection, and at the
	// end of the text the caret stays at 13.
	const FCase Cases[] = {
		{MakeModifiedKey(EKeys::Left, false, true), 10, ""},
		{MakeModifiedKey(EKeys::Left, false, true), 4, ""},
		{MakeModifiedKey(EKeys::Left, true, true), 0, "go  "},
		{MakeModifiedKey(EKeys::Right, false, true), 2, ""},
		{MakeModifiedKey(EKeys::Right, true, true), 9, "  north"},
		{MakeModifiedKey(EKeys::Right, false, true), 13, ""},
		{MakeModifiedKey(EKeys::Right, false, true), 13, ""},
	};
	for (const FCase& Case : Cases)
	{
		FSlateApplication::Get().ProcessKeyDownEvent(Case.Key);
		EXPECT_EQ(Box->GetEditableText()->GetCaretIndex(), Case.Caret);
		EXPECT_EQ(Box->GetEditableText()->GetSelectedText(), FString(Case.Selected)) << Case.Caret;
	}
}

TEST_F(SlateEditableTextTest, CaretStepsOverACharacterOfTwoUnits)
{
	Focus();
	// The text has four units: "a", the two halves of a surrogate pair, and "b".
	FString Text16 = S("a");
	Text16 += TCHAR(0xD83D);
	Text16 += TCHAR(0xDE00);
	Text16 += TCHAR('b');
	Type(Text16);
	// The caret goes from 4 to 3 across "b", then from 3 to 1 across the pair. Stopping at 2 would
	// split the character.
	FSlateApplication::Get().ProcessKeyDownEvent(MakeModifiedKey(EKeys::Left));
	FSlateApplication::Get().ProcessKeyDownEvent(MakeModifiedKey(EKeys::Left));
	EXPECT_EQ(Box->GetEditableText()->GetCaretIndex(), 1) << "one step crosses the whole pair";
	// From 1, Delete must remove units 1 and 2 together, or half a pair would stay in the text.
	FSlateApplication::Get().ProcessKeyDownEvent(MakeModifiedKey(EKeys::Delete));
	EXPECT_EQ(Text(), S("ab")) << "both units go together";
}

TEST_F(SlateEditableTextTest, EnterCommitsOnceAndFocusLossCommitsWithItsCause)
{
	Focus();
	Type(S("hi"));
	EXPECT_TRUE(FSlateApplication::Get().ProcessKeyDownEvent(MakeModifiedKey(EKeys::Enter)));
	// Enter commits and also gives up focus, and losing focus commits by itself, so one entry
	// shows that the two do not add up.
	ASSERT_EQ(Commits.size(), 1u) << "giving up focus after Enter commits nothing more";
	EXPECT_EQ(Commits[0], "hi");
	EXPECT_EQ(CommitTypes[0], ETextCommit::OnEnter);
	EXPECT_FALSE(FSlateApplication::Get().GetKeyboardFocusedWidget()) << "Enter gives up focus";
	EXPECT_EQ(Text(), S("hi")) << "an unbound text keeps what was typed";

	// Focusing again puts the typed character after the existing text, so "hi" becomes "hi!".
	Focus();
	Type(S("!"));
	// Focus moving to another widget commits with a different cause than focus being cleared,
	// which is tried next.
	ASSERT_TRUE(FSlateApplication::Get().SetKeyboardFocus(Other));
	ASSERT_EQ(Commits.size(), 2u);
	EXPECT_EQ(Commits[1], "hi!");
	EXPECT_EQ(CommitTypes[1], ETextCommit::OnUserMovedFocus);

	Focus();
	// Nothing was typed since the last commit, but the loss of focus still commits.
	FSlateApplication::Get().ClearKeyboardFocus(EFocusCause::Cleared);
	ASSERT_EQ(Commits.size(), 3u);
	EXPECT_EQ(CommitTypes[2], ETextCommit::OnCleared);
}

TEST_F(SlateEditableTextTest, CommitHandlerMayTakeFocusBack)
{
	// Replaces the fixture's recording handler and asks for focus from inside the commit, while
	// Enter is still being handled. Giving up focus after Enter must not undo that request.
	Box->SetOnTextCommitted(FOnTextCommitted::CreateLambda([this](const FText&, ETextCommit::Type) {
		FSlateApplication::Get().SetKeyboardFocus(Box);
	}));
	Focus();
	Type(S("too long"));
	FSlateApplication::Get().ProcessKeyDownEvent(MakeModifiedKey(EKeys::Enter));
	EXPECT_TRUE(Box->GetEditableText()->IsEditing());
	EXPECT_EQ(Text(), S("too long")) << "the refused text is kept";
}

TEST_F(SlateEditableTextTest, KeysTheEntryDoesNotUseGoOnToItsParents)
{
	Focus();
	// The fixture does not ask for reverting on Escape, so the key is not used here and can, for
	// example, close a window around the entry.
	EXPECT_FALSE(FSlateApplication::Get().ProcessKeyDownEvent(MakeModifiedKey(EKeys::Escape)));
	EXPECT_FALSE(FSlateApplication::Get().ProcessKeyDownEvent(MakeModifiedKey(EKeys::Gamepad_FaceButton_Right)));
	// A key that types a character is kept from the game.
	EXPECT_TRUE(FSlateApplication::Get().ProcessKeyDownEvent(FKeyEvent(EKeys::T, FModifierKeysState(), 0, false, 't')));
	// Declining a key must not commit, and neither may the claimed letter key.
	EXPECT_TRUE(Commits.empty());
	// Tab is not the entry's: it moves the focus on to the next control.
	EXPECT_TRUE(FSlateApplication::Get().ProcessKeyDownEvent(MakeModifiedKey(EKeys::Tab)));
	// Checked against the button, the only other control in the tree that takes focus.
	EXPECT_EQ(FSlateApplication::Get().GetKeyboardFocusedWidget(), StaticCastSharedPtr<SWidget>(Other));
}

TEST_F(SlateEditableTextTest, HintShowsDimmedUntilTextIsTyped)
{
	// Returns copies because the display list they come from ends with the lambda.
	const auto TextElements = [this]() {
		TArray<FSlateDrawElement> Texts;
		const FSlateWindowElementList Elements = PaintTree(Root.ToSharedRef(), FVector2D(800, 600));
		for (const FSlateDrawElement& Element : Elements.GetElements())
		{
			if (Element.Type == ESlateDrawElementType::Text)
			{
				Texts.Add(Element);
			}
		}
		return Texts;
	};
	TArray<FSlateDrawElement> Texts = TextElements();
	// The two texts are the hint and the button's label, in the order of the tree.
	ASSERT_EQ(Texts.Num(), 2);
	EXPECT_EQ(Texts[0].Text.ToUtf8(), "Local · Enter to send · Esc to close");
	EXPECT_NEAR(Texts[0].Tint.A, 0.5f, 1e-4);
	Focus();
	Type(S("hey"));
	Texts = TextElements();
	// Still two: the typed text takes the hint's place and is not drawn along with it.
	ASSERT_EQ(Texts.Num(), 2);
	EXPECT_EQ(Texts[0].Text.ToUtf8(), "hey");
	EXPECT_NEAR(Texts[0].Tint.A, 1.0f, 1e-4);
}

TEST_F(SlateEditableTextTest, PasswordDrawsBulletsButKeepsTheText)
{
	// Changes only what is drawn, one bullet per character, so six bullets stand for "secret"
	// while the text itself stays readable to the program.
	Box->SetIsPassword(true);
	Focus();
	Type(S("secret"));
	EXPECT_EQ(Text(), S("secret"));
	const FSlateWindowElementList Elements = PaintTree(Root.ToSharedRef(), FVector2D(800, 600));
	EXPECT_TRUE(Elements.FindTexts(S("secret")).IsEmpty());
	EXPECT_EQ(Elements.FindTexts(FString::ChrN(6, TCHAR(0x2022))).Num(), 1);
}

TEST_F(SlateEditableTextTest, SelectionAndCaretAreDrawnWhileEditing)
{
	Focus();
	Type(S("abc"));
	// Shift with Home selects all of "abc" and moves the caret from its end to its start.
	FSlateApplication::Get().ProcessKeyDownEvent(MakeModifiedKey(EKeys::Home, true));
	const FSlateWindowElementList Elements = PaintTree(Root.ToSharedRef(), FVector2D(800, 600));
	const FEditableTextStyle& Style = FEditableTextStyle::GetDefault();
	const FSlateDrawElement* Selection = nullptr;
	const FSlateDrawElement* Caret = nullptr;
	// The two elements are recognised by their brushes, and the pointers stay valid because the
	// display list lives until the end of the test.
	for (const FSlateDrawElement& Element : Elements.GetElements())
	{
		Selection = Element.Brush == Style.BackgroundImageSelected ? &Element : Selection;
		Caret = Element.Brush == Style.CaretImage ? &Element : Caret;
	}
	ASSERT_TRUE(Selection && Caret);
	const FSlateFontInfo Font = Box->GetEditableText()->GetFont();
	// The selection is as wide as the selected text measured in the entry's own font, so the test
	// holds for whatever font the style uses.
	EXPECT_NEAR(Selection->Size.X, FSlateFontMeasure::Get().Measure(S("abc"), Font).X, 1e-3);
	EXPECT_NEAR(Caret->Position.X, Selection->Position.X, 1e-3) << "the caret went home";
	EXPECT_LT(Selection->LayerId, Elements.FindTexts(S("abc"))[0]->LayerId) << "the selection is under the text";
}

TEST_F(SlateEditableTextTest, ClickPlacesTheCaretAndDragSelects)
{
	Focus();
	Type(S("abcdef"));
	// Positions come from the paint in SetUp; typing does not move the entry, so no new paint is
	// needed.
	const FGeometry& Geometry = Box->GetEditableText()->GetCachedGeometry();
	const FSlateFontInfo Font = Box->GetEditableText()->GetFont();
	// Gives the window point half a unit past the end of the prefix, so the nearest caret place is
	// right after it. The measured width keeps this independent of the font.
	const auto PointAt = [&](const char* Prefix) {
		return Geometry.LocalToAbsolute(FVector2D(FSlateFontMeasure::Get().Measure(FString(Prefix), Font).X + 0.5, 5.0));
	};
	FSlateApplication& Application = FSlateApplication::Get();
	Application.ProcessMouseButtonDownEvent(FPointerEvent(PointAt("ab"), EKeys::LeftMouseButton));
	EXPECT_EQ(Box->GetEditableText()->GetCaretIndex(), 2);
	// The press set the caret at 2 and the drag ends at 5, so units 2 to 4, "cde", are selected.
	Application.ProcessMouseMoveEvent(FPointerEvent(PointAt("abcde"), EKeys::Invalid));
	Application.ProcessMouseButtonUpEvent(FPointerEvent(PointAt("abcde"), EKeys::LeftMouseButton));
	EXPECT_EQ(Box->GetEditableText()->GetSelectedText(), S("cde"));
	EXPECT_FALSE(Application.GetMouseCaptor());
}

TEST_F(SlateEditableTextTest, ReadOnlyTextTakesNoEdits)
{
	// Set before the entry becomes read-only. As Changes must end up empty, this also shows that
	// setting the text from code is not reported as a change.
	Box->SetText(FText::FromString(S("fixed")));
	Box->SetIsReadOnly(true);
	// A read-only entry still takes focus, so the typing below does reach it and is refused there.
	Focus();
	Type(S("x"));
	FSlateApplication::Get().ProcessKeyDownEvent(MakeModifiedKey(EKeys::BackSpace));
	EXPECT_EQ(Text(), S("fixed"));
	EXPECT_TRUE(Changes.empty());
	// The read-only border wins over the focused one even though the box has focus.
	EXPECT_EQ(Box->GetBorderImageForState(), &BoxStyle().BackgroundImageReadOnly);
}

TEST(SlateEditableText, BoundTextIsReReadWhileNotEditingAndEscapeReverts)
{
	FString Source = S("first");
	// The text is bound to Source but nothing writes edits back to it, so while editing the entry
	// has to hold its own copy.
	const TSharedRef<SEditableText> Text = SNew(SEditableText).RevertTextOnEscape(true).Text_Lambda([&Source]() {
		return FText::FromString(Source);
	});
	const TSharedRef<SWidget> Root = SNew(SOverlay) + SOverlay::Slot()[Text];
	EXPECT_EQ(PaintTree(Root, FVector2D(400, 100)).FindTexts(S("first")).Num(), 1);
	// The new value shows at the next paint without any call to the entry.
	Source = S("second");
	EXPECT_EQ(PaintTree(Root, FVector2D(400, 100)).FindTexts(S("second")).Num(), 1);
	ASSERT_TRUE(FSlateApplication::Get().SetKeyboardFocus(Text));
	Type(S("!"));
	// The edit is visible in the entry while Source still holds "second".
	EXPECT_EQ(Text->GetText().ToString(), S("second!"));
	// Escape is taken here because reverting is switched on. It ends the editing, and the text is
	// again that of Source.
	EXPECT_TRUE(FSlateApplication::Get().ProcessKeyDownEvent(MakeModifiedKey(EKeys::Escape)));
	EXPECT_FALSE(Text->IsEditing());
	EXPECT_EQ(Text->GetText().ToString(), S("second"));
}

TEST(SlateEditableText, LongTextScrollsToKeepTheCaretInView)
{
	const TSharedRef<SEditableText> Text = SNew(SEditableText);
	// The entry gets only 60 units of width, far less than the line needs.
	const TSharedRef<SWidget> Root = SNew(SOverlay) + SOverlay::Slot().HAlign(HAlign_Left)[SNew(SBox).WidthOverride(60.0f)[Text]];
	PaintTree(Root, FVector2D(400, 100));
	ASSERT_TRUE(FSlateApplication::Get().SetKeyboardFocus(Text));
	// Typing leaves the caret at the end of the line, so that end has to stay visible.
	Type(S("a rather long line of chat"));
	const FSlateWindowElementList Elements = PaintTree(Root, FVector2D(400, 100));
	const FSlateDrawElement* Line = Elements.FindTexts(S("a rather long line of chat"))[0];
	EXPECT_LT(Line->Position.X, 0.0) << "the start scrolled out to the left";
	// One unit of the 60 is left for the caret, which stands after the last character, so the line
	// ends at 59.
	EXPECT_NEAR(Line->Position.X + Line->Size.X, 59.0, 1e-3) << "the end stays at the right edge, before the caret";
	ASSERT_FALSE(Elements.GetElements().IsEmpty());
	EXPECT_EQ(Elements.GetElements()[0].Type, ESlateDrawElementType::PushClip) << "the entry clips what it draws";
	// There is no fixture to do this here, and the shared application would otherwise carry the
	// focus into the next test.
	FSlateApplication::Get().ClearKeyboardFocus();
}
} // namespace
