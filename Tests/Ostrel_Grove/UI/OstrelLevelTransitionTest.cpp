// The level transition card on a headless game viewport: its texts, its fades at set times, its colours per
// threat class, its removal, and its size on small and large screens.

#include "Ostrel_Grove/UI/OstrelLevelTransition.h"

#include "Engine/GameFramework/GameInstance.h"
#include "Engine/GameFramework/GameViewportClient.h"
#include "CoreUObject/UObjectGlobals.h"
#include "Engine/World/WorldContext.h"
#include "Slate/Application/SlateApplication.h"

#include <gtest/gtest.h>

namespace
{
// Plays the transition card without a window, by ticking a viewport by hand and reading back what
// it paints. ShowCard fills a card and puts it on the viewport, PlayUntil moves the clock on and
// repaints into Elements, and FindText and Boxes look things up in that last paint, so they are of
// use only after PlayUntil. Played counts the seconds ticked since the test began, not the age of
// a card, which matters when a card is added late.
class OstrelLevelTransitionTest : public ::testing::Test
{
protected:
	void SetUp() override
	{
		Viewport = NewObject<UGameViewportClient>();
		// The context must hold the viewport before InitializeWithContext receives it below.
		Context.GameViewport = Viewport;
		GameInstance = NewObject<UGameInstance>();
		GameInstance->InitializeWithContext(Context);
	}
	// Most tests end with the card still playing, so it is taken off here.
	void TearDown() override { Viewport->RemoveAllViewportWidgets(); }

	UOstrelLevelTransition* ShowCard(int32 ThreatClass = 1, const TCHAR* Subtitle = TEXT("The Lobby"))
	{
		UOstrelLevelTransition* Card = CreateWidget<UOstrelLevelTransition>(GameInstance);
		// The title goes in as "Level 0" and is looked up as "LEVEL 0": the card puts it in
		// capitals itself. The setup comes before AddToViewport, so the first paint already has
		// these texts.
		Card->SetupTransition(FText::FromString(TEXT("Level 0")), FText::FromString(Subtitle), ThreatClass, TEXT("Safe"),
			TEXT("Stable"), TEXT("Few Entities"));
		Card->AddToViewport(100);
		return Card;
	}

	// Ticks the viewport up to the time in tenth-of-a-second frames and paints it.
	const FSlateWindowElementList& PlayUntil(float Time)
	{
		// Stops within half a frame of the target, so rounding in the summed steps cannot add a
		// sliver of a frame: 3.0 takes 30 steps of 0.1. A time already reached ticks nothing and
		// only repaints, which the tests use for t = 0 and after a change of screen size.
		while (Played + 0.05f < Time)
		{
			const float Step = std::min(0.1f, Time - Played);
			Viewport->Tick(Step);
			Played += Step;
		}
		// Elements must hold this paint alone: the removal test paints a visible card first and
		// then expects an empty list.
		Viewport->PaintViewportWidgets(Elements);
		return Elements;
	}

	// Gives the first match, or null when the text was not painted. Use the pointer before the
	// next PlayUntil, which refills the list it was found in.
	const FSlateDrawElement* FindText(const FString& Text) const
	{
		const TArray<const FSlateDrawElement*> Found = Elements.FindTexts(Text);
		return Found.IsEmpty() ? nullptr : Found[0];
	}
	// Keeps the paint order, which AlphasFollowTheTimeline relies on when it tells backdrop, bars
	// and accent line apart by index.
	TArray<const FSlateDrawElement*> Boxes() const
	{
		TArray<const FSlateDrawElement*> Found;
		for (const FSlateDrawElement& Element : Elements.GetElements())
		{
			if (Element.Type == ESlateDrawElementType::Box)
			{
				Found.Add(&Element);
			}
		}
		return Found;
	}

	FWorldContext Context;
	UGameViewportClient* Viewport = nullptr;
	UGameInstance* GameInstance = nullptr;
	FSlateWindowElementList Elements;
	// Adding a card does not reset this. A test that starts over with a new card has to set it to
	// zero itself.
	float Played = 0.0f;
};

TEST_F(OstrelLevelTransitionTest, ShowsItsTexts)
{
	ShowCard();
	PlayUntil(3.0f);
	// Besides the capitals, the card adds the quotation marks round the subtitle and the dash
	// after each row label; the values passed in have neither.
	for (const TCHAR* Text : {TEXT("LEVEL 0"), TEXT("“The Lobby”"), TEXT("SURVIVAL DIFFICULTY: CLASS 1"), TEXT("Safety —"), TEXT("Safe"),
			 TEXT("Stability —"), TEXT("Stable"), TEXT("Entities —"), TEXT("Few Entities")})
	{
		EXPECT_NE(FindText(Text), nullptr) << FString(Text).ToUtf8();
	}
	const FSlateDrawElement* Title = FindText(TEXT("LEVEL 0"));
	ASSERT_NE(Title, nullptr);
	EXPECT_EQ(Title->Font.TypefaceFontName, FName(TEXT("Bold")));
	EXPECT_FLOAT_EQ(Title->Font.Size, 96.0f);
	EXPECT_EQ(FindText(TEXT("“The Lobby”"))->Font.TypefaceFontName, FName(TEXT("Light")));
	EXPECT_FLOAT_EQ(FindText(TEXT("Safe"))->Font.Size, 22.0f);
}

TEST_F(OstrelLevelTransitionTest, ACardNeverSetUpShowsClassOneAndTheDefaultRows)
{
	// SetupTransition is left out on purpose, so the class and the three row values come from the
	// card's own defaults, which differ from those of ShowCard ("Unstable" here, "Stable" there).
	UOstrelLevelTransition* Card = CreateWidget<UOstrelLevelTransition>(GameInstance);
	Card->AddToViewport(100);
	PlayUntil(3.0f);
	ASSERT_NE(FindText(TEXT("SURVIVAL DIFFICULTY: CLASS 1")), nullptr);
	EXPECT_EQ(FindText(TEXT("SURVIVAL DIFFICULTY: CLASS 1"))->Tint, UOstrelLevelTransition::GetThreatClassColor(1));
	EXPECT_NE(FindText(TEXT("Safe")), nullptr);
	EXPECT_NE(FindText(TEXT("Unstable")), nullptr);
	EXPECT_NE(FindText(TEXT("Devoid of Entities")), nullptr);
	EXPECT_EQ(Elements.FindTexts(TEXT("")).Num(), 0) << "the empty title and subtitle draw nothing";
}

// The card takes no input: nothing of it, backdrop, bars or texts, is under the pointer anywhere on the screen.
TEST_F(OstrelLevelTransitionTest, NothingOfThePlayingCardIsUnderThePointer)
{
	UOstrelLevelTransition* Card = ShowCard();
	PlayUntil(3.0f);
	const TSharedRef<SWidget> Root = Card->TakeWidget();
	// On the 1920 by 1080 screen these are the middle, a corner inside the 80 high top bar, and a
	// point inside the bottom bar, which starts at 1000. The backdrop lies under all three.
	for (const FVector2D Point : {FVector2D(960.0, 540.0), FVector2D(10.0, 10.0), FVector2D(960.0, 1070.0)})
	{
		EXPECT_TRUE(FSlateApplication::FindWidgetsUnderPoint(Root, Point).IsEmpty()) << Point.X << ", " << Point.Y;
	}
}

TEST_F(OstrelLevelTransitionTest, AnEmptySubtitleShowsNoQuotationMarks)
{
	ShowCard(1, TEXT(""));
	PlayUntil(3.0f);
	// Looks for either mark in every element, so a lone mark or an empty pair is caught wherever
	// it is drawn.
	for (const FSlateDrawElement& Element : Elements.GetElements())
	{
		EXPECT_FALSE(Element.Text.Contains(TEXT("“")) || Element.Text.Contains(TEXT("”"))) << Element.Text.ToUtf8();
	}
}

TEST_F(OstrelLevelTransitionTest, AlphasFollowTheTimeline)
{
	// Class 2 gives the accent line the amber that is compared below.
	ShowCard(2);
	// At the start only transparent elements are on screen.
	PlayUntil(0.0f);
	// An empty list would let the loop below pass without checking anything.
	ASSERT_FALSE(Elements.GetElements().IsEmpty());
	for (const FSlateDrawElement& Element : Elements.GetElements())
	{
		EXPECT_FLOAT_EQ(Element.Tint.A, 0.0f) << "t = 0: " << Element.Text.ToUtf8();
	}

	// At 3 s everything is fully visible: the backdrop at 0.82, the accent line at 0.8.
	PlayUntil(3.0f);
	const TArray<const FSlateDrawElement*> Shown = Boxes();
	ASSERT_EQ(Shown.Num(), 4) << "backdrop, two bars, accent line";
	EXPECT_NEAR(Shown[0]->Tint.A, 0.82f, 1e-5) << "backdrop";
	EXPECT_EQ(Shown[0]->Size, FVector2D(1920, 1080));
	EXPECT_NEAR(Shown[1]->Tint.A, 1.0f, 1e-5) << "top bar";
	EXPECT_EQ(Shown[1]->Size, FVector2D(1920, 80));
	EXPECT_EQ(Shown[1]->Position, FVector2D(0, 0));
	EXPECT_NEAR(Shown[2]->Tint.A, 1.0f, 1e-5) << "bottom bar";
	// The 80 high bar ends at the lower edge: 1080 - 80 = 1000.
	EXPECT_EQ(Shown[2]->Position, FVector2D(0, 1000));
	EXPECT_EQ(Shown[3]->Size, FVector2D(260, 2)) << "accent line";
	// The colour is that of threat class 2, with the line's own 0.8 in place of full alpha.
	EXPECT_EQ(Shown[3]->Tint, FLinearColor(1.0f, 0.75f, 0.0f, 0.8f));
	EXPECT_EQ(FindText(TEXT("LEVEL 0"))->Tint, FLinearColor(1.0f, 0.95f, 0.85f, 1.0f));
	EXPECT_EQ(FindText(TEXT("“The Lobby”"))->Tint, FLinearColor(0.8f, 0.78f, 0.75f, 1.0f));
	EXPECT_EQ(FindText(TEXT("Safety —"))->Tint, FLinearColor(0.55f, 0.53f, 0.5f, 1.0f));
	EXPECT_EQ(FindText(TEXT("Few Entities"))->Tint, FLinearColor(0.9f, 0.88f, 0.82f, 1.0f));

	// By 6.2 s everything has faded out again.
	PlayUntil(6.2f);
	// The card stays on the viewport for a short while after its fade, until about 6.5 s, so it
	// still paints elements here, all transparent.
	ASSERT_FALSE(Elements.GetElements().IsEmpty());
	for (const FSlateDrawElement& Element : Elements.GetElements())
	{
		EXPECT_NEAR(Element.Tint.A, 0.0f, 1e-5) << "t = 6.2: " << Element.Text.ToUtf8();
	}
}

TEST_F(OstrelLevelTransitionTest, RowsFadeInOneAfterAnother)
{
	ShowCard();
	// 2.2 s is 0.3 s into the first row's window from 1.9 to 2.3 s, so that row is still partly
	// transparent and the order of the three alphas can be seen. At 3 s all of them would be 1.
	PlayUntil(2.2f);
	const float Safety = FindText(TEXT("Safe"))->Tint.A;
	const float Stability = FindText(TEXT("Stable"))->Tint.A;
	const float Entities = FindText(TEXT("Few Entities"))->Tint.A;
	EXPECT_GT(Safety, Stability);
	EXPECT_GT(Stability, Entities);
	EXPECT_FLOAT_EQ(FindText(TEXT("Safety —"))->Tint.A, Safety) << "label and value share the row's alpha";
	// The expected value comes from the card's own Window function, so this pins the row's start
	// and end times and not the shape of the curve.
	EXPECT_NEAR(Safety, UOstrelLevelTransition::Window(1.9f, 2.3f, 2.2f), 1e-5);
}

TEST_F(OstrelLevelTransitionTest, RemovesItselfAfterSixAndAHalfSeconds)
{
	UOstrelLevelTransition* Card = ShowCard();
	// 6.4 and 6.6 lie one frame either side of the 6.5 s limit, so the result does not hang on how
	// the summed frame times round at the limit itself.
	PlayUntil(6.4f);
	EXPECT_TRUE(Card->IsInViewport());
	EXPECT_TRUE(Card->IsPlaying());
	PlayUntil(6.6f);
	EXPECT_FALSE(Card->IsInViewport());
	EXPECT_FALSE(Card->IsPlaying());
	EXPECT_TRUE(Elements.GetElements().IsEmpty());
}

TEST_F(OstrelLevelTransitionTest, ASecondCardPlaysOnTopOfTheFirst)
{
	ShowCard();
	// The first card gets a head start of one second. At 4.0 s it is four seconds old and not yet
	// gone, while the second is three seconds old and fully shown.
	PlayUntil(1.0f);
	UOstrelLevelTransition* Second = CreateWidget<UOstrelLevelTransition>(GameInstance);
	Second->SetupTransition(FText::FromString(TEXT("Poolrooms")), FText(), 2, TEXT("Safe"), TEXT("Stable"), TEXT("None"));
	// The same order value as the first card's, so only the later addition can put this one on
	// top.
	Second->AddToViewport(100);
	PlayUntil(4.0f);
	ASSERT_NE(FindText(TEXT("LEVEL 0")), nullptr);
	ASSERT_NE(FindText(TEXT("POOLROOMS")), nullptr);
	EXPECT_GT(FindText(TEXT("POOLROOMS"))->LayerId, FindText(TEXT("LEVEL 0"))->LayerId);
	// The second card counts from its own start: 4.0 - 1.0 = 3.0, give or take a frame.
	EXPECT_GT(Second->GetElapsed(), 2.9f);
	EXPECT_LT(Second->GetElapsed(), 3.1f);
}

TEST(OstrelLevelTransitionColours, ThreatClassesHaveTheirColours)
{
	// Classes 0 to 5 each have a colour of their own. 6 and 7 above that range and -1 below it
	// share one purple.
	const struct
	{
		int32 ThreatClass;
		FLinearColor Colour;
	} Cases[] = {{0, FLinearColor(0.30f, 0.75f, 0.35f)}, {1, FLinearColor(0.55f, 0.78f, 0.25f)}, {2, FLinearColor(1.00f, 0.75f, 0.00f)},
		{3, FLinearColor(1.00f, 0.45f, 0.10f)}, {4, FLinearColor(0.95f, 0.20f, 0.15f)}, {5, FLinearColor(0.70f, 0.08f, 0.08f)},
		{6, FLinearColor(0.55f, 0.10f, 0.65f)}, {7, FLinearColor(0.55f, 0.10f, 0.65f)}, {-1, FLinearColor(0.55f, 0.10f, 0.65f)}};
	for (const auto& Case : Cases)
	{
		EXPECT_EQ(UOstrelLevelTransition::GetThreatClassColor(Case.ThreatClass), Case.Colour) << Case.ThreatClass;
	}
}

TEST_F(OstrelLevelTransitionTest, AnyOtherClassShowsPurple)
{
	for (const int32 ThreatClass : {7, -1})
	{
		Viewport->RemoveAllViewportWidgets();
		// Without this reset the second round's PlayUntil would find 3.0 s already played and tick
		// nothing, leaving the new card at its transparent start.
		Played = 0.0f;
		ShowCard(ThreatClass);
		PlayUntil(3.0f);
		// The number is shown as given, not clamped: "CLASS -1" is expected beside the purple.
		const FString Line = FString::Printf(TEXT("SURVIVAL DIFFICULTY: CLASS %d"), ThreatClass);
		ASSERT_NE(FindText(Line), nullptr) << Line.ToUtf8();
		EXPECT_EQ(FindText(Line)->Tint, FLinearColor(0.55f, 0.10f, 0.65f, 1.0f));
	}
}

TEST_F(OstrelLevelTransitionTest, ContentShrinksOnASmallScreenAndKeepsItsSizeOnALargeOne)
{
	ShowCard();
	// Reads Elements when called, so the same lambda gives the size in the small paint and later
	// in the large one.
	const auto TitleSize = [this]() { return FindText(TEXT("LEVEL 0"))->Font.Size; };
	Viewport->SetViewportSize(FVector2D(640, 360));
	PlayUntil(3.0f);
	EXPECT_LT(TitleSize(), 96.0f * 0.5f) << "shrunk to fit";
	for (const FSlateDrawElement& Element : Elements.GetElements())
	{
		// Boxes are left out because the backdrop and bars span the whole width; only texts keep
		// the 48 unit side margins, here between 48 and 592.
		if (Element.Type == ESlateDrawElementType::Text)
		{
			EXPECT_GE(Element.Position.X, 48.0 - 1e-3) << Element.Text.ToUtf8();
			EXPECT_LE(Element.Position.X + Element.Size.X, 640.0 - 48.0 + 1e-3) << Element.Text.ToUtf8();
		}
	}
	Viewport->SetViewportSize(FVector2D(3840, 2160));
	// The time is already reached, so this only repaints the same moment at the new size.
	PlayUntil(3.0f);
	EXPECT_FLOAT_EQ(TitleSize(), 96.0f) << "never grown";
	EXPECT_NEAR(FindText(TEXT("LEVEL 0"))->Position.X + FindText(TEXT("LEVEL 0"))->Size.X / 2.0, 1920.0, 1.0) << "centred";
}
} // namespace
