// The checks' menu walker clicks what a player could click: a visible button by its label, letter case aside.

#include "Ostrel_Grove/Checks/OstrelMenuCheckWalkers.h"

#include "Slate/Widgets/SBox.h"
#include "Slate/Widgets/SBoxPanel.h"
#include "Slate/Widgets/SButton.h"
#include "Slate/Widgets/STextBlock.h"

#include <gtest/gtest.h>

namespace
{
// Builds a button whose content is a text block with the label. The click handler holds Clicks by
// reference, so the counter must outlive the button; each test variable therefore counts the
// clicks of one button only.
TSharedRef<SButton> LabelledButton(const TCHAR* Label, int32& Clicks)
{
	return SNew(SButton).OnClicked_Lambda([&Clicks] {
		++Clicks;
		return FReply::Handled();
	})[SNew(STextBlock).Text(FText::FromString(Label))];
}

TEST(OstrelMenuCheckWalkerTest, ClicksTheFirstVisibleButtonWithTheLabel)
{
	int32 Hidden = 0;
	int32 Shown = 0;
	int32 Later = 0;
	int32 Other = 0;
	// The collapsed box holds an exact match and comes first in Root, so Hidden stays 0 only if
	// the walker respects a container's visibility.
	const TSharedRef<SBox> Collapsed = SNew(SBox)[LabelledButton(TEXT("Sound & chat"), Hidden)];
	Collapsed->SetVisibility(EVisibility::Collapsed);
	const TSharedRef<SWidget> Root = SNew(SVerticalBox) + SVerticalBox::Slot()[Collapsed] +
		SVerticalBox::Slot()[LabelledButton(TEXT("Graphics"), Other)] + SVerticalBox::Slot()[LabelledButton(TEXT("SOUND & Chat"), Shown)] +
		SVerticalBox::Slot()[LabelledButton(TEXT("Sound & chat"), Later)];

	EXPECT_TRUE(OstrelMenuChecks::ClickLabelledButton(TEXT("Sound & chat"), Root));
	EXPECT_EQ(Hidden, 0) << "a button inside a collapsed container is not found";
	EXPECT_EQ(Shown, 1) << "letter case does not matter";
	EXPECT_EQ(Later, 0) << "the first match wins";
	EXPECT_EQ(Other, 0);
	// "Sound" begins three of the labels, so a prefix match would click something here.
	EXPECT_FALSE(OstrelMenuChecks::ClickLabelledButton(TEXT("Sound"), Root)) << "the whole label must match";
	// The collapsed box is now the starting widget itself, so its own visibility must count too.
	EXPECT_FALSE(OstrelMenuChecks::ClickLabelledButton(TEXT("Sound & chat"), Collapsed));
}
} // namespace
