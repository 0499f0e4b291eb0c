// The progress bar's fill, the switcher's single active child and the scroll box's clipped, bounded offset, its
// following of a growing end and its scrolling of a descendant into view.

#include "Runtime/Slate/SlateTestSupport.h"

#include "Slate/Widgets/SBox.h"
#include "Slate/Widgets/SOverlay.h"
#include "Slate/Widgets/SProgressBar.h"
#include "Slate/Widgets/SScrollBox.h"
#include "Slate/Widgets/SSpacer.h"
#include "Slate/Widgets/SWidgetSwitcher.h"

namespace
{
TEST(SlateProgressBar, FillsItsFractionAndNeverPastTheBar)
{
	float Fraction = 0.25f;
	// The border padding is zero so that the fill is measured against the full 200 units, and the
	// fraction is bound so that each paint reads its current value.
	const TSharedRef<SWidget> Root = SNew(SBox).WidthOverride(200.0f).HeightOverride(10.0f)
		[SNew(SProgressBar).BorderPadding(FVector2D::ZeroVector).FillColorAndOpacity(FLinearColor(0.72f, 0.63f, 0.38f, 1.0f)).Percent_Lambda([&Fraction]() {
			return TOptional<float>(Fraction);
		})];
	const auto FillWidth = [&]() {
		const FSlateWindowElementList Elements = PaintTree(SNew(SOverlay) + SOverlay::Slot().HAlign(HAlign_Left).VAlign(VAlign_Top)[Root], FVector2D(800, 600));
		// The bar draws its background first and its fill second. Any other number of elements is
		// taken as no fill and gives 0.
		return Elements.GetElements().Num() == 2 ? Elements.GetElements()[1].Size.X : 0.0;
	};
	// 0.25 of 200 is 50. Below, 3.0 is held to the full 200 and -1.0 gives no width.
	EXPECT_NEAR(FillWidth(), 50.0, 1e-3);
	Fraction = 3.0f;
	EXPECT_NEAR(FillWidth(), 200.0, 1e-3);
	Fraction = -1.0f;
	EXPECT_NEAR(FillWidth(), 0.0, 1e-3);
}

// The first child is a spacer, which draws nothing, and the second holds a progress bar, so
// whether the display list is empty tells which child was painted.
TEST(SlateWidgetSwitcher, OnlyTheActiveChildIsLaidOutAndDrawn)
{
	TSharedPtr<SWidgetSwitcher> Switcher;
	const TSharedRef<SWidget> Root = SNew(SOverlay) + SOverlay::Slot().HAlign(HAlign_Left).VAlign(VAlign_Top)
		[SAssignNew(Switcher, SWidgetSwitcher) + SWidgetSwitcher::Slot()[SNew(SSpacer).Size(FVector2D(10, 10))] +
			SWidgetSwitcher::Slot()[SNew(SBox).WidthOverride(300.0f).HeightOverride(40.0f)[SNew(SProgressBar)]]];
	EXPECT_EQ(Switcher->GetChildren()->Num(), 2) << "the tree walk sees every child";
	EXPECT_TRUE(PaintTree(Root, FVector2D(800, 600)).GetElements().IsEmpty());
	// The size is read after a paint, so it belongs to the child that was active in that paint.
	ExpectSize(Switcher->GetDesiredSize(), 10, 10, "first child");

	Switcher->SetActiveWidgetIndex(1);
	EXPECT_FALSE(PaintTree(Root, FVector2D(800, 600)).GetElements().IsEmpty());
	ExpectSize(Switcher->GetDesiredSize(), 300, 40, "second child");
	EXPECT_EQ(Switcher->GetActiveWidget(), Switcher->GetWidget(1));

	// Index 5 is past the two children. It is not pulled back to the last one: there is no active
	// widget, and nothing is drawn.
	Switcher->SetActiveWidgetIndex(5);
	EXPECT_FALSE(Switcher->GetActiveWidget());
	EXPECT_TRUE(PaintTree(Root, FVector2D(800, 600)).GetElements().IsEmpty());
}

// Ten rows of 50 make 500 units of content in a 200 unit box, so the largest offset is 300.
TEST(SlateScrollBox, ScrollsWithinItsContentAndClipsToItself)
{
	TSharedPtr<SScrollBox> Scroll;
	TSharedPtr<SWidget> Last;
	const TSharedRef<SScrollBox> List = SAssignNew(Scroll, SScrollBox);
	for (int32 Index = 0; Index < 10; ++Index)
	{
		TSharedRef<SWidget> Row = SNew(SBox).HeightOverride(50.0f)[SNew(SProgressBar)];
		List->AddSlot()[Row];
		Last = Row;
	}
	const TSharedRef<SWidget> Root = SNew(SOverlay) + SOverlay::Slot().HAlign(HAlign_Left).VAlign(VAlign_Top)[SNew(SBox).WidthOverride(100.0f).HeightOverride(200.0f)[List]];
	FSlateWindowElementList Elements = PaintTree(Root, FVector2D(800, 600));
	ASSERT_FALSE(Elements.GetElements().IsEmpty());
	// The clip is pushed first and popped last, so whatever the rows draw lies between the two.
	EXPECT_EQ(Elements.GetElements()[0].Type, ESlateDrawElementType::PushClip);
	EXPECT_EQ(Elements.GetElements()[0].ClipRect, FSlateRect(0, 0, 100, 200));
	EXPECT_EQ(Elements.GetElements().Last().Type, ESlateDrawElementType::PopClip);
	EXPECT_NEAR(Scroll->GetScrollOffsetOfEnd(), 300.0f, 1e-3);

	Scroll->ScrollToEnd();
	// The row's cached position is that of the last paint, so it is stale until the tree is
	// painted at the new offset. The last row starts at 450 in the content, and 450 less 300 is
	// 150.
	PaintTree(Root, FVector2D(800, 600));
	EXPECT_NEAR(Last->GetCachedGeometry().GetAbsolutePosition().Y, 150.0, 1e-3) << "the last row ends at the box's bottom";

	// Offsets are held between 0 and 300, so 1000 gives 300 and -5 gives 0.
	Scroll->SetScrollOffset(1000.0f);
	EXPECT_NEAR(Scroll->GetScrollOffset(), 300.0f, 1e-3);
	Scroll->SetScrollOffset(-5.0f);
	EXPECT_NEAR(Scroll->GetScrollOffset(), 0.0f, 1e-3);

	// The handler is called directly, so no viewport is needed. A wheel delta of -1 moves towards
	// the end, by 48 units from the start.
	EXPECT_TRUE(Scroll->OnMouseWheel(Scroll->GetCachedGeometry(), FPointerEvent(FVector2D(50, 50), EKeys::Invalid, -1.0f)).IsEventHandled());
	EXPECT_NEAR(Scroll->GetScrollOffset(), 48.0f, 1e-3);
}

TEST(SlateScrollBox, ScrollsADescendantIntoViewByTheLeastAmount)
{
	TSharedPtr<SScrollBox> Scroll;
	TArray<TSharedRef<SWidget>> Rows;
	const TSharedRef<SScrollBox> List = SAssignNew(Scroll, SScrollBox);
	for (int32 Index = 0; Index < 10; ++Index)
	{
		Rows.Add(SNew(SBox).HeightOverride(50.0f)[SNew(SProgressBar)]);
		// The padding adds 5 units above and below, so each slot is 60 high and row n starts at
		// 60n + 5 in the content.
		List->AddSlot().Padding(0.0f, 5.0f)[Rows.Last()];
	}
	const TSharedRef<SWidget> Root = SNew(SOverlay) + SOverlay::Slot().HAlign(HAlign_Left).VAlign(VAlign_Top)[SNew(SBox).WidthOverride(100.0f).HeightOverride(200.0f)[List]];
	PaintTree(Root, FVector2D(800, 600));

	// Row 5 spans 305..355 of the content: it ends at the box's bottom.
	Scroll->ScrollDescendantIntoView(Rows[5]);
	// Row 5 ends at 355, and 355 less the box height of 200 is 155.
	EXPECT_NEAR(Scroll->GetScrollOffset(), 155.0f, 1e-3);
	// Without a layout in between, a row above lands at the top, one already in view changes nothing.
	Scroll->ScrollDescendantIntoView(Rows[2]);
	// Row 2 starts at 125, above the current offset of 155, so the offset becomes 125. Row 3 then
	// spans 185 to 235, inside the visible 125 to 325, and needs no move.
	EXPECT_NEAR(Scroll->GetScrollOffset(), 125.0f, 1e-3);
	Scroll->ScrollDescendantIntoView(Rows[3]);
	EXPECT_NEAR(Scroll->GetScrollOffset(), 125.0f, 1e-3);
	PaintTree(Root, FVector2D(800, 600));
	EXPECT_NEAR(Rows[2]->GetCachedGeometry().GetAbsolutePosition().Y, 0.0, 1e-3);
	// Row 0 starts at 5, and a padding of 10 would ask for -5, which is held to 0.
	Scroll->ScrollDescendantIntoView(Rows[0], 10.0f);
	EXPECT_NEAR(Scroll->GetScrollOffset(), 0.0f, 1e-3) << "never before the start";

	// A widget outside the box is not followed.
	const TSharedRef<SWidget> Stranger = SNew(SBox).HeightOverride(50.0f);
	Scroll->ScrollDescendantIntoView(Stranger);
	// A null widget is accepted and leaves the offset alone, just as the unrelated one does.
	Scroll->ScrollDescendantIntoView(nullptr);
	EXPECT_NEAR(Scroll->GetScrollOffset(), 0.0f, 1e-3);
}

// A list of 50-unit rows in a 200-unit box, painted at the top-left of the window.
struct FScrollFixture
{
	FScrollFixture()
	{
		List = SNew(SScrollBox);
		for (int32 Index = 0; Index < 10; ++Index)
		{
			AddRow();
		}
		Root = SNew(SOverlay) + SOverlay::Slot().HAlign(HAlign_Left).VAlign(VAlign_Top)[SNew(SBox).WidthOverride(100.0f).HeightOverride(200.0f)[List.ToSharedRef()]];
	}
	// Keeps Rows in step with the slots, so row n spans 50n to 50n + 50 in the content. It also
	// serves to grow the list after it has been laid out.
	TSharedRef<SWidget> AddRow()
	{
		const TSharedRef<SWidget> Row = SNew(SBox).HeightOverride(50.0f)[SNew(SProgressBar)];
		List->AddSlot()[Row];
		Rows.Add(Row);
		return Row;
	}
	// Paints before ticking, so the tick sees the geometry of the current content. A tick alone
	// does not bring a row into view that has not been painted yet.
	void Frame()
	{
		PaintTree(Root.ToSharedRef(), FVector2D(800, 600));
		FSlateApplication::Get().TickWidgetTree(Root.ToSharedRef(), FVector2D(800, 600), 0.0, 0.016f);
	}

	TSharedPtr<SScrollBox> List;
	TSharedPtr<SWidget> Root;
	TArray<TSharedRef<SWidget>> Rows;
};

TEST(SlateScrollBox, ScrollingToTheEndFollowsTheContentUntilScrolledAgain)
{
	FScrollFixture Fixture;
	Fixture.Frame();
	Fixture.List->ScrollToEnd();
	// The row is added after the request but before the frame. Eleven rows make 550, so the end is
	// at 350; an end fixed at the time of the request would give 300.
	Fixture.AddRow();
	Fixture.Frame();
	EXPECT_NEAR(Fixture.List->GetScrollOffset(), 350.0f, 1e-3) << "the row added after the request is in view too";

	// With the twelfth row the end moves to 400, so an offset that stays at 100 shows that the
	// list no longer follows it.
	Fixture.List->SetScrollOffset(100.0f);
	Fixture.AddRow();
	Fixture.Frame();
	EXPECT_NEAR(Fixture.List->GetScrollOffset(), 100.0f, 1e-3) << "an offset set by hand ends the following";
}

TEST(SlateScrollBox, ADescendantIsScrolledJustIntoView)
{
	FScrollFixture Fixture;
	Fixture.Frame();
	Fixture.List->ScrollDescendantIntoView(Fixture.Rows[6]);
	Fixture.Frame();
	EXPECT_NEAR(Fixture.List->GetScrollOffset(), 150.0f, 1e-3) << "row 6 (300 to 350) ends at the box's bottom";

	// Row 4 spans 200 to 250, inside the visible 150 to 350.
	Fixture.List->ScrollDescendantIntoView(Fixture.Rows[4]);
	Fixture.Frame();
	EXPECT_NEAR(Fixture.List->GetScrollOffset(), 150.0f, 1e-3) << "a row already in view moves nothing";

	// Row 1 starts at 50, above the offset of 150, so its start becomes the new offset.
	Fixture.List->ScrollDescendantIntoView(Fixture.Rows[1]);
	Fixture.Frame();
	EXPECT_NEAR(Fixture.List->GetScrollOffset(), 50.0f, 1e-3) << "a row above starts at the box's top";

	// A row not yet laid out waits for its first paint.
	const TSharedRef<SWidget> Added = Fixture.AddRow();
	Fixture.List->ScrollDescendantIntoView(Added);
	// Ticks without painting: the new row has no geometry yet, so the request must wait instead of
	// scrolling to a wrong place.
	FSlateApplication::Get().TickWidgetTree(Fixture.Root.ToSharedRef(), FVector2D(800, 600), 0.0, 0.016f);
	EXPECT_NEAR(Fixture.List->GetScrollOffset(), 50.0f, 1e-3);
	Fixture.Frame();
	// The new row is the eleventh and spans 500 to 550, and 550 less 200 is 350.
	EXPECT_NEAR(Fixture.List->GetScrollOffset(), 350.0f, 1e-3);
}
} // namespace
