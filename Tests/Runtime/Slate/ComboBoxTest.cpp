// The combo box: its list opens by click and by accept keys, is drawn after (above) the rest of the window, moves
// its highlight with up and down, picks by key or click, and closes unchanged on Escape or a click elsewhere.

#include "Runtime/Slate/SlateTestSupport.h"

#include "Slate/Widgets/SBox.h"
#include "Slate/Widgets/SComboBox.h"
#include "Slate/Widgets/SOverlay.h"
#include "Slate/Widgets/STextBlock.h"

#include <utility>
#include <vector>

namespace
{
FString S(const char* Text)
{
	return FString(Text);
}

// A 200 by 30 combo box sits in the window's top left corner with "Medium", index 1, selected. Its
// content reads the selection through a bound text, so a pick shows at the next paint, and the
// handler records each report with its cause. Tests open the list by input or by call and then
// check the display list, the highlight and the recorded picks.
class SlateComboBoxTest : public ::testing::Test
{
protected:
	void SetUp() override
	{
		// Filled before the widget is built, because the combo box receives only the array's
		// address along with an initial selection that should be among the options.
		Options = {S("Low"), S("Medium"), S("High"), S("Epic")};
		Root = SNew(SOverlay) +
			SOverlay::Slot().HAlign(HAlign_Left).VAlign(VAlign_Top)
				[SNew(SBox).WidthOverride(200.0f).HeightOverride(30.0f)
					[SAssignNew(Combo, SComboBox<FString>)
							.OptionsSource(&Options)
							.InitiallySelectedItem(S("Medium"))
							.OnGenerateWidget_Lambda([](FString Option) -> TSharedRef<SWidget> { return SNew(STextBlock).Text(FText::FromString(Option)); })
							.OnSelectionChanged_Lambda([this](FString Option, ESelectInfo::Type Info) { Picks.emplace_back(Option, Info); })
						[SNew(STextBlock).Text_Lambda([this]() { return FText::FromString(Combo->GetSelectedItem().IsSet() ? Combo->GetSelectedItem().GetValue() : FString()); })]]] +
			// Drawn after the combo box, so the open list must still land above it.
			SOverlay::Slot().HAlign(HAlign_Left).VAlign(VAlign_Top).Padding(FMargin(0.0f, 40.0f, 0.0f, 0.0f))[SNew(STextBlock).Text(FText::FromString(S("Below")))];
		FSlateApplication::Get().RegisterGameViewport(Root.ToSharedRef());
		Paint();
	}
	void TearDown() override
	{
		FSlateApplication::Get().ClearKeyboardFocus();
		FSlateApplication::Get().UnregisterGameViewport();
	}
	// Lays the tree out as well as drawing it, so a test that needs the rows' positions must paint
	// after opening the list.
	FSlateWindowElementList Paint() { return PaintTree(Root.ToSharedRef(), FVector2D(800, 600)); }
	// The centre of an option's row in the last paint of the open list.
	FVector2D RowCentre(const char* Option)
	{
		// Kept in a local because the pointers found below point into it.
		const FSlateWindowElementList Elements = Paint();
		const TArray<const FSlateDrawElement*> Found = Elements.FindTexts(S(Option));
		// The last match is the row: a selected option's text appears twice, first in the combo
		// box's own content and then in the list, which is drawn later. An option that is not
		// drawn gives (-1, -1), a point outside the window, so a click there cannot hit a row by
		// accident.
		return Found.IsEmpty() ? FVector2D(-1, -1) : Found.Last()->Position + Found.Last()->Size * 0.5;
	}

	// Declared before the widgets so that it is destroyed after them, as the combo box points at
	// it.
	TArray<FString> Options;
	TSharedPtr<SWidget> Root;
	TSharedPtr<SComboBox<FString>> Combo;
	// The cause is kept with each option, so a test can tell a pick by key from a pick by click.
	std::vector<std::pair<FString, ESelectInfo::Type>> Picks;
};

TEST_F(SlateComboBoxTest, ClosedShowsOnlyItsContent)
{
	const FSlateWindowElementList Elements = Paint();
	// The single match is the combo box's content; an open list would add a second one for the
	// row.
	EXPECT_EQ(Elements.FindTexts(S("Medium")).Num(), 1);
	EXPECT_TRUE(Elements.FindTexts(S("Low")).IsEmpty());
	EXPECT_EQ(Combo->GetHighlightedIndex(), INDEX_NONE);
}

TEST_F(SlateComboBoxTest, OpenListIsDrawnBelowTheComboAndAboveEverythingElse)
{
	FSlateApplication& Application = FSlateApplication::Get();
	// (100, 15) is the centre of the 200 by 30 combo box.
	Application.ProcessMouseButtonDownEvent(FPointerEvent(FVector2D(100, 15), EKeys::LeftMouseButton));
	Application.ProcessMouseButtonUpEvent(FPointerEvent(FVector2D(100, 15), EKeys::LeftMouseButton));
	ASSERT_TRUE(Combo->IsOpen());
	EXPECT_EQ(Combo->GetHighlightedIndex(), 1) << "the selected option is highlighted first";
	// While open, the combo box holds the pointer, so a press far away from it still reaches it
	// and can close the list.
	EXPECT_EQ(Application.GetMouseCaptor(), StaticCastSharedPtr<SWidget>(Combo));
	const FSlateWindowElementList Elements = Paint();
	const TArray<FSlateDrawElement>& All = Elements.GetElements();
	const TArray<const FSlateDrawElement*> Low = Elements.FindTexts(S("Low"));
	const TArray<const FSlateDrawElement*> Below = Elements.FindTexts(S("Below"));
	ASSERT_EQ(Low.Num(), 1);
	ASSERT_EQ(Below.Num(), 1);
	EXPECT_GE(Low[0]->Position.Y, 30.0) << "the list starts under the combo box";
	// Both pointers point into the same element array, so subtracting its start gives each
	// element's place in the drawing order.
	EXPECT_GT(Low[0] - All.GetData(), Below[0] - All.GetData()) << "the list is drawn after the later sibling";
	EXPECT_GT(Low[0]->LayerId, Below[0]->LayerId);
	int32 Highlights = 0;
	// Counts over the whole display list instead of stopping at the first match, so a second
	// highlighted row would fail the test.
	for (const FSlateDrawElement& Element : All)
	{
		Highlights += Element.Brush == FComboBoxStyle::GetDefault().RowHighlightImage ? 1 : 0;
	}
	EXPECT_EQ(Highlights, 1);
}

TEST_F(SlateComboBoxTest, KeysOpenMoveAndPick)
{
	FSlateApplication& Application = FSlateApplication::Get();
	// Key events go to the focused widget, so focus has to come before the first key.
	ASSERT_TRUE(Application.SetKeyboardFocus(Combo));
	Application.ProcessKeyDownEvent(MakeKey(EKeys::Enter));
	Application.ProcessKeyUpEvent(MakeKey(EKeys::Enter));
	ASSERT_TRUE(Combo->IsOpen());
	struct FCase
	{
		FKey Key;
		bool bRepeat;
		int32 Highlighted;
	};
	// The highlight starts on "Medium", index 1. Down gives 2, a repeated pad press gives 3,
	// another Down stays at 3 because the list does not wrap round, and Up gives 2, which is
	// "High". Each case continues from the one before, so their order matters.
	for (const FCase& Case : {FCase{EKeys::Down, false, 2}, FCase{EKeys::Gamepad_DPad_Down, true, 3}, FCase{EKeys::Down, true, 3},
			 FCase{EKeys::Up, false, 2}})
	{
		EXPECT_TRUE(Application.ProcessKeyDownEvent(MakeKey(Case.Key, Case.bRepeat)));
		EXPECT_EQ(Combo->GetHighlightedIndex(), Case.Highlighted) << Case.Key.ToString().ToUtf8();
	}
	EXPECT_TRUE(Picks.empty()) << "moving the highlight picks nothing";
	// The pick happens on the press. The matching release then goes to a closed combo box and must
	// be left alone, since a press and release of Enter is also what opens the list.
	EXPECT_TRUE(Application.ProcessKeyDownEvent(MakeKey(EKeys::Enter)));
	EXPECT_FALSE(Application.ProcessKeyUpEvent(MakeKey(EKeys::Enter))) << "the pick's release does not open the list again";
	EXPECT_FALSE(Combo->IsOpen());
	ASSERT_EQ(Picks.size(), 1u);
	EXPECT_EQ(Picks[0].first, S("High"));
	EXPECT_EQ(Picks[0].second, ESelectInfo::OnKeyPress);
	EXPECT_FALSE(Application.GetMouseCaptor());
	// One match also shows that the list is gone, as an open list would draw "High" a second time.
	EXPECT_EQ(Paint().FindTexts(S("High")).Num(), 1) << "the content shows the new choice";
}

TEST_F(SlateComboBoxTest, EscapeAndClicksElsewhereCloseUnchanged)
{
	FSlateApplication& Application = FSlateApplication::Get();
	ASSERT_TRUE(Application.SetKeyboardFocus(Combo));
	// Opened by call, so no key or click is involved before Escape.
	Combo->SetIsOpen(true);
	EXPECT_TRUE(Application.ProcessKeyDownEvent(MakeKey(EKeys::Escape)));
	EXPECT_FALSE(Combo->IsOpen());
	// Opening again by click shows that closing with Escape leaves the combo box usable.
	Application.ProcessMouseButtonDownEvent(FPointerEvent(FVector2D(100, 15), EKeys::LeftMouseButton));
	Application.ProcessMouseButtonUpEvent(FPointerEvent(FVector2D(100, 15), EKeys::LeftMouseButton));
	ASSERT_TRUE(Combo->IsOpen());
	// Gives the open list its geometry before the next press is tested against it.
	Paint();
	// The point is outside both combo box and list, and the press alone closes it, with no release
	// sent.
	Application.ProcessMouseButtonDownEvent(FPointerEvent(FVector2D(600, 500), EKeys::LeftMouseButton));
	EXPECT_FALSE(Combo->IsOpen());
	EXPECT_FALSE(Application.GetMouseCaptor());
	EXPECT_TRUE(Picks.empty());
	EXPECT_EQ(Combo->GetSelectedItem().GetValue(), S("Medium"));
}

TEST_F(SlateComboBoxTest, ClickOnARowPicksItAndTheSameChoiceReportsNothing)
{
	FSlateApplication& Application = FSlateApplication::Get();
	const auto OpenByClick = [&]() {
		Application.ProcessMouseButtonDownEvent(FPointerEvent(FVector2D(100, 15), EKeys::LeftMouseButton));
		Application.ProcessMouseButtonUpEvent(FPointerEvent(FVector2D(100, 15), EKeys::LeftMouseButton));
	};
	OpenByClick();
	const FVector2D Epic = RowCentre("Epic");
	// A move carries no button, hence the invalid key.
	Application.ProcessMouseMoveEvent(FPointerEvent(Epic, EKeys::Invalid));
	EXPECT_EQ(Combo->GetHighlightedIndex(), 3) << "the pointer highlights the row under it";
	Application.ProcessMouseButtonDownEvent(FPointerEvent(Epic, EKeys::LeftMouseButton));
	Application.ProcessMouseButtonUpEvent(FPointerEvent(Epic, EKeys::LeftMouseButton));
	ASSERT_EQ(Picks.size(), 1u);
	EXPECT_EQ(Picks[0].first, S("Epic"));
	EXPECT_EQ(Picks[0].second, ESelectInfo::OnMouseClick);
	EXPECT_FALSE(Combo->IsOpen());

	OpenByClick();
	// "Epic" is now both content and row, so this relies on the helper taking the last match; the
	// first would be the combo box itself.
	const FVector2D EpicAgain = RowCentre("Epic");
	Application.ProcessMouseButtonDownEvent(FPointerEvent(EpicAgain, EKeys::LeftMouseButton));
	// The second press lands on the row already selected, so the count from the first pick must
	// not grow.
	EXPECT_EQ(Picks.size(), 1u) << "picking the selected option changes nothing";
}

TEST(SlateComboBox, NoOptionsNeverOpensAndOptionsCanChangeWhileOpen)
{
	TArray<int32> Options;
	const TSharedRef<SComboBox<int32>> Combo = SNew(SComboBox<int32>).OptionsSource(&Options);
	Combo->SetIsOpen(true);
	EXPECT_FALSE(Combo->IsOpen()) << "an empty list has nothing to pick";
	// The array is changed after construction and no refresh is called, so opening has to look at
	// the options through the pointer at that moment.
	Options = {1, 2, 3};
	Combo->SetIsOpen(true);
	ASSERT_TRUE(Combo->IsOpen());
	Combo->SetSelectedItem(TOptional<int32>(3));
	Options = {7};
	// Option 3 was at index 2, which no longer exists once the array holds a single entry. The
	// refresh has to bring the highlight back into range, here to 0.
	Combo->RefreshOptions();
	EXPECT_EQ(Combo->GetHighlightedIndex(), 0) << "the highlight stays on an option that exists";
	Combo->SetIsOpen(false);
}
} // namespace
