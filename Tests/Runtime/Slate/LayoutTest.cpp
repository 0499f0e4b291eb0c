// Desired sizes and arrangements of the layout widgets, measured through a real paint pass.

#include "Runtime/Slate/SlateTestSupport.h"

#include "Slate/Widgets/SBorder.h"
#include "Slate/Widgets/SBox.h"
#include "Slate/Widgets/SBoxPanel.h"
#include "Slate/Widgets/SOverlay.h"
#include "Slate/Widgets/SScaleBox.h"
#include "Slate/Widgets/SSpacer.h"

#include <functional>

namespace
{
// One row of the parameterised test. Build is a function and not a finished widget, so the widgets
// are created while the test runs and not during the initialisation of the static table.
struct FLayoutCase
{
	const char* Name;
	// Builds the widget under test; Probe is the child whose arranged size is checked.
	std::function<TSharedRef<SWidget>(TSharedPtr<SWidget>& Probe)> Build;
	// In each row the window is at least as large as the expected desired size, so the arranged
	// size can be expected to equal the desired one.
	FVector2D Window;
	FVector2D ExpectedDesired;
	// The probe's size on screen (local size times the scale it was given).
	FVector2D ExpectedProbeSize;
};

// Returns the new spacer for use as a slot's content and stores the same widget in Probe, so that
// the test can measure it after painting. Rows with a second spacer pass a throwaway pointer for
// it, otherwise the probe could be overwritten by the wrong child.
TSharedRef<SWidget> Spacer(TSharedPtr<SWidget>& Probe, double X, double Y)
{
	TSharedRef<SWidget> Widget = SNew(SSpacer).Size(FVector2D(X, Y));
	Probe = Widget;
	return Widget;
}

// After the builder come the window, the desired size and the probe's size. In the first row
// padding counts on both sides: 30 + 2 * 10 = 50 wide and 20 + 2 * 10 = 40 high, while the child
// keeps its 30 by 20.
const FLayoutCase LayoutCases[] = {
	{"border adds its padding", [](TSharedPtr<SWidget>& Probe) -> TSharedRef<SWidget> { return SNew(SBorder).Padding(10.0f)[Spacer(Probe, 30, 20)]; },
		FVector2D(800, 600), FVector2D(50, 40), FVector2D(30, 20)},
	{"box overrides win over content",
		[](TSharedPtr<SWidget>& Probe) -> TSharedRef<SWidget> { return SNew(SBox).WidthOverride(100.0f).HeightOverride(50.0f)[Spacer(Probe, 10, 10)]; },
		FVector2D(800, 600), FVector2D(100, 50), FVector2D(100, 50)},
	{"box maximum caps the content",
		[](TSharedPtr<SWidget>& Probe) -> TSharedRef<SWidget> { return SNew(SBox).MaxDesiredWidth(20.0f)[Spacer(Probe, 50, 10)]; },
		FVector2D(800, 600), FVector2D(20, 10), FVector2D(20, 10)},
	{"box minimum grows the content",
		[](TSharedPtr<SWidget>& Probe) -> TSharedRef<SWidget> { return SNew(SBox).MinDesiredHeight(40.0f)[Spacer(Probe, 50, 10)]; },
		FVector2D(800, 600), FVector2D(50, 40), FVector2D(50, 40)},
	{"scale box shrinks to fit a small space",
		[](TSharedPtr<SWidget>& Probe) -> TSharedRef<SWidget> {
			// The fit takes the smaller ratio: 400 / 800 = 0.5 against 300 / 200 = 1.5. At 0.5 the
			// 800 by 200 child covers 400 by 100 on screen.
			return SNew(SBox).WidthOverride(400.0f).HeightOverride(300.0f)
				[SNew(SScaleBox).Stretch(EStretch::ScaleToFit).StretchDirection(EStretchDirection::DownOnly)[Spacer(Probe, 800, 200)]];
		},
		FVector2D(1000, 1000), FVector2D(400, 300), FVector2D(400, 100)},
	{"down-only scale box keeps its size in a large space",
		[](TSharedPtr<SWidget>& Probe) -> TSharedRef<SWidget> {
			// The ratios are 1600 / 800 = 2 and 1200 / 200 = 6, so fitting would enlarge by 2.
			// DownOnly limits the scale to 1 and the child stays at 800 by 200.
			return SNew(SBox).WidthOverride(1600.0f).HeightOverride(1200.0f)
				[SNew(SScaleBox).Stretch(EStretch::ScaleToFit).StretchDirection(EStretchDirection::DownOnly)[Spacer(Probe, 800, 200)]];
		},
		FVector2D(2000, 2000), FVector2D(1600, 1200), FVector2D(800, 200)},
	{"scale box in both directions grows to fit",
		[](TSharedPtr<SWidget>& Probe) -> TSharedRef<SWidget> {
			// The same space and child as in the row above, but without a direction the scale of 2
			// applies: 1600 by 400.
			return SNew(SBox).WidthOverride(1600.0f).HeightOverride(1200.0f)[SNew(SScaleBox).Stretch(EStretch::ScaleToFit)[Spacer(Probe, 800, 200)]];
		},
		FVector2D(2000, 2000), FVector2D(1600, 1200), FVector2D(1600, 400)},
	{"vertical box stacks auto slots with their padding",
		[](TSharedPtr<SWidget>& Probe) -> TSharedRef<SWidget> {
			TSharedPtr<SWidget> Unused;
			// Heights add up with the padding, 10 + 5 + 20 = 35, while the width is that of the
			// widest child, 50.
			return SNew(SVerticalBox) + SVerticalBox::Slot().AutoHeight().Padding(0.0f, 0.0f, 0.0f, 5.0f)[Spacer(Unused, 30, 10)] +
				SVerticalBox::Slot().AutoHeight()[Spacer(Probe, 50, 20)];
		},
		FVector2D(800, 600), FVector2D(50, 35), FVector2D(50, 20)},
	{"vertical box fill slot takes the rest",
		[](TSharedPtr<SWidget>& Probe) -> TSharedRef<SWidget> {
			TSharedPtr<SWidget> Unused;
			// The auto slot takes its 30 first, leaving 300 - 30 = 270 for the fill slot. The
			// probe asks for a width of 5 but is stretched to the column's 30, which comes from
			// its sibling.
			return SNew(SBox).HeightOverride(300.0f)
				[SNew(SVerticalBox) + SVerticalBox::Slot().AutoHeight()[Spacer(Unused, 30, 30)] + SVerticalBox::Slot().FillHeight(1.0f)[Spacer(Probe, 5, 5)]];
		},
		FVector2D(800, 600), FVector2D(30, 300), FVector2D(30, 270)},
	{"horizontal box shares by fill weights",
		[](TSharedPtr<SWidget>& Probe) -> TSharedRef<SWidget> {
			TSharedPtr<SWidget> Unused;
			// The weights add up to 4, so the probe gets 3 / 4 of 400 = 300. The children's own
			// width of 1 plays no part in the split.
			return SNew(SBox).WidthOverride(400.0f)
				[SNew(SHorizontalBox) + SHorizontalBox::Slot().FillWidth(1.0f)[Spacer(Unused, 1, 10)] +
					SHorizontalBox::Slot().FillWidth(3.0f)[Spacer(Probe, 1, 10)]];
		},
		FVector2D(800, 600), FVector2D(400, 10), FVector2D(300, 10)},
	{"centred slot keeps the child's size",
		[](TSharedPtr<SWidget>& Probe) -> TSharedRef<SWidget> {
			// The slot is 400 wide, and by default a child would be stretched across it, as in the
			// fill row above. Centring leaves the probe at its own 60.
			return SNew(SBox).WidthOverride(400.0f)[SNew(SVerticalBox) + SVerticalBox::Slot().AutoHeight().HAlign(HAlign_Center)[Spacer(Probe, 60, 10)]];
		},
		FVector2D(800, 600), FVector2D(400, 10), FVector2D(60, 10)},
	{"overlay takes its largest child",
		[](TSharedPtr<SWidget>& Probe) -> TSharedRef<SWidget> {
			TSharedPtr<SWidget> Unused;
			// Width and height are taken separately, 60 from one child and 80 from the other, so
			// the result matches neither. The probe's alignment keeps it from being stretched to
			// 60 by 80.
			return SNew(SOverlay) + SOverlay::Slot()[Spacer(Unused, 30, 80)] + SOverlay::Slot().HAlign(HAlign_Left).VAlign(VAlign_Top)[Spacer(Probe, 60, 10)];
		},
		FVector2D(800, 600), FVector2D(60, 80), FVector2D(60, 10)},
};

// GoogleTest finds this overload by argument-dependent lookup and uses it to print a failing
// parameter, which would otherwise show up as raw bytes.
void PrintTo(const FLayoutCase& Case, std::ostream* Stream)
{
	*Stream << Case.Name;
}

class SlateLayoutTest : public ::testing::TestWithParam<FLayoutCase>
{
};

TEST_P(SlateLayoutTest, DesiredAndArrangedSizes)
{
	const FLayoutCase& Case = GetParam();
	TSharedPtr<SWidget> Probe;
	// Build fills in Probe as a side effect, so nothing may read the probe before this call.
	const TSharedRef<SWidget> UnderTest = Case.Build(Probe);
	// Placed at its desired size in the window's corner.
	const TSharedRef<SWidget> Root = SNew(SOverlay) + SOverlay::Slot().HAlign(HAlign_Left).VAlign(VAlign_Top)[UnderTest];
	PaintTree(Root, Case.Window);

	ExpectSize(UnderTest->GetDesiredSize(), Case.ExpectedDesired.X, Case.ExpectedDesired.Y, "desired size");
	ExpectSize(UnderTest->GetCachedGeometry().GetAbsoluteSize(), Case.ExpectedDesired.X, Case.ExpectedDesired.Y, "arranged size");
	// Stops a row whose builder never handed Probe to a spacer before the null pointer is
	// dereferenced.
	ASSERT_TRUE(Probe);
	ExpectSize(Probe->GetCachedGeometry().GetAbsoluteSize(), Case.ExpectedProbeSize.X, Case.ExpectedProbeSize.Y, "child size");
}

// GoogleTest accepts letters, digits and underscores in parameter names and needs them to be
// unique, so two cases must differ in more than punctuation. "border adds its padding" becomes
// "border_adds_its_padding".
INSTANTIATE_TEST_SUITE_P(Widgets, SlateLayoutTest, ::testing::ValuesIn(LayoutCases), [](const ::testing::TestParamInfo<FLayoutCase>& Info) {
	std::string Name = Info.param.Name;
	for (char& Character : Name)
	{
		// std::isalnum is undefined for negative values other than EOF, which a plain char can
		// hold, hence the cast.
		if (!std::isalnum(static_cast<unsigned char>(Character)))
		{
			Character = '_';
		}
	}
	return Name;
});

TEST(SlateLayout, BoundAttributesAreReadAgainAtEveryLayout)
{
	float Width = 100.0f;
	const TSharedRef<SBox> Box = SNew(SBox).WidthOverride_Lambda([&Width]() { return FOptionalSize(Width); });
	const TSharedRef<SWidget> Root = SNew(SOverlay) + SOverlay::Slot().HAlign(HAlign_Left).VAlign(VAlign_Top)[Box];
	PaintTree(Root, FVector2D(800, 600));
	EXPECT_NEAR(Box->GetCachedGeometry().GetLocalSize().X, 100.0, 1e-3);
	// Nothing tells the box about the change; painting again has to be enough for the new width to
	// be picked up.
	Width = 250.0f;
	PaintTree(Root, FVector2D(800, 600));
	EXPECT_NEAR(Box->GetCachedGeometry().GetLocalSize().X, 250.0, 1e-3);
}

TEST(SlateLayout, CollapsedChildrenTakeNoSpaceAndHiddenOnesAreNotDrawn)
{
	EVisibility FirstVisibility = EVisibility::Collapsed;
	TSharedPtr<SWidget> Second;
	// The box takes up 40 in height and the border inside it supplies its drawn element. Space and
	// drawing can therefore be checked apart as the visibility changes.
	const TSharedRef<SVerticalBox> Column = SNew(SVerticalBox) +
		SVerticalBox::Slot().AutoHeight()[SNew(SBox)
												.HeightOverride(40.0f)
												.Visibility(TAttribute<EVisibility>::CreateLambda([&]() { return FirstVisibility; }))[SNew(SBorder)]] +
		SVerticalBox::Slot().AutoHeight()[SAssignNew(Second, SBorder).Padding(5.0f)];
	const TSharedRef<SWidget> Root = SNew(SOverlay) + SOverlay::Slot().HAlign(HAlign_Left).VAlign(VAlign_Top)[Column];
	FSlateWindowElementList Elements = PaintTree(Root, FVector2D(800, 600));
	// Just the second border counts: its padding of 5 above and below makes 10. The collapsed
	// box's 40 would have made it 50.
	EXPECT_NEAR(Column->GetDesiredSize().Y, 10.0, 1e-3);
	EXPECT_NEAR(Second->GetCachedGeometry().GetAbsolutePosition().Y, 0.0, 1e-3);
	ASSERT_EQ(Elements.GetElements().Num(), 1) << "only the visible border draws";

	FirstVisibility = EVisibility::Hidden;
	Elements = PaintTree(Root, FVector2D(800, 600));
	EXPECT_NEAR(Second->GetCachedGeometry().GetAbsolutePosition().Y, 40.0, 1e-3) << "a hidden child keeps its space";
	EXPECT_EQ(Elements.GetElements().Num(), 1) << "but draws nothing";

	FirstVisibility = EVisibility::Visible;
	Elements = PaintTree(Root, FVector2D(800, 600));
	// Both borders are now drawn, which shows that the count of 1 above came from the visibility
	// and not from a border that never draws.
	EXPECT_EQ(Elements.GetElements().Num(), 2);
}

TEST(SlateLayout, OverlaySlotsStackByZOrder)
{
	const TSharedRef<SOverlay> Overlay = SNew(SOverlay);
	const TSharedRef<SBorder> Top = SNew(SBorder).Tag(FName(TEXT("Top")));
	const TSharedRef<SBorder> Bottom = SNew(SBorder).Tag(FName(TEXT("Bottom")));
	const TSharedRef<SBorder> Middle = SNew(SBorder).Tag(FName(TEXT("Middle")));
	// Added with the highest order first, so insertion order and Z order differ and the checks
	// below can tell them apart.
	Overlay->AddSlot(20)[Top];
	Overlay->AddSlot(10)[Bottom];
	Overlay->AddSlot(10)[Middle];
	ASSERT_EQ(Overlay->GetChildren()->Num(), 3);
	EXPECT_EQ(Overlay->GetChildren()->GetChildAt(0), Bottom);
	EXPECT_EQ(Overlay->GetChildren()->GetChildAt(1), Middle) << "equal orders stack in the order added";
	EXPECT_EQ(Overlay->GetChildren()->GetChildAt(2), Top);

	EXPECT_TRUE(Overlay->RemoveSlot(Middle));
	// Removing a widget that is no longer there reports false and leaves the remaining two slots
	// alone.
	EXPECT_FALSE(Overlay->RemoveSlot(Middle));
	EXPECT_EQ(Overlay->GetChildren()->Num(), 2);
	// The local reference keeps Middle alive after its slot is gone, so its parent link can still
	// be queried.
	EXPECT_FALSE(Middle->IsParentValid()) << "a removed child forgets its parent";
}
} // namespace
