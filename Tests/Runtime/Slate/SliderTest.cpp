// The slider: its handle drawn at the value's place on the bar, keys stepping it (with and without the controller
// lock), and the pointer dragging it, always inside its range.

#include "Runtime/Slate/SlateTestSupport.h"

#include "Slate/Widgets/SBox.h"
#include "Slate/Widgets/SOverlay.h"
#include "Slate/Widgets/SSlider.h"

namespace
{
// A 208 px slider at the window's top-left corner; the default handle is 8 px wide, so the track is 200 px long.
class SlateSliderTest : public ::testing::Test
{
protected:
	// Called by each fixture test itself rather than from SetUp, because range, step and lock
	// differ. The slider reads Value through one lambda and reports through the other, so the
	// fixture owns the value and a key or drag shows up in both Value and Changes.
	void Build(float Min, float Max, float Step, bool bControllerLock)
	{
		Root = SNew(SOverlay) + SOverlay::Slot().HAlign(HAlign_Left).VAlign(VAlign_Top)
			[SNew(SBox).WidthOverride(208.0f).HeightOverride(20.0f)
				[SAssignNew(Slider, SSlider).MinValue(Min).MaxValue(Max).StepSize(Step).RequiresControllerLock(bControllerLock).Value_Lambda([this]() {
					return Value;
				}).OnValueChanged_Lambda([this](float NewValue) {
					Value = NewValue;
					++Changes;
				})]];
		// Registering and painting come last, once the tree is complete, so that the pointer
		// positions in the tests match a finished layout.
		FSlateApplication::Get().RegisterGameViewport(Root.ToSharedRef());
		PaintTree(Root.ToSharedRef(), FVector2D(800, 600));
	}
	void TearDown() override
	{
		// The application is shared between tests, and the slider's lambdas capture this fixture,
		// so focus and viewport are released before the fixture is destroyed.
		FSlateApplication::Get().ClearKeyboardFocus();
		FSlateApplication::Get().UnregisterGameViewport();
	}
	// The handle's left edge in the display list.
	double ThumbX()
	{
		const FSlateWindowElementList Elements = PaintTree(Root.ToSharedRef(), FVector2D(800, 600));
		// A full slider paints two elements, the bar and then the handle. With another count the
		// result is -1, which no case expects, so the test fails without indexing past the list.
		return Elements.GetElements().Num() == 2 ? Elements.GetElements()[1].Position.X : -1.0;
	}

	TSharedPtr<SWidget> Root;
	TSharedPtr<SSlider> Slider;
	float Value = 0.0f;
	int32 Changes = 0;
};

TEST_F(SlateSliderTest, HandleSitsAtTheValuesPlaceAndStaysOnTheBar)
{
	Build(10.0f, 20.0f, 1.0f, false);
	struct FCase
	{
		float Value;
		double ExpectedX;
	};
	// The place is the value's share of the range times the 200 px track: (15 - 10) / (20 - 10) *
	// 200 = 100. The last two values lie outside the range and must land on its ends, 0 and 200.
	for (const FCase& Case : {FCase{10.0f, 0.0}, FCase{15.0f, 100.0}, FCase{20.0f, 200.0}, FCase{-5.0f, 0.0}, FCase{99.0f, 200.0}})
	{
		// Written straight to the bound variable, so no change is reported; the paint inside
		// ThumbX reads it.
		Value = Case.Value;
		EXPECT_NEAR(ThumbX(), Case.ExpectedX, 1e-3) << Case.Value;
	}
	const FSlateWindowElementList Elements = PaintTree(Root.ToSharedRef(), FVector2D(800, 600));
	const FSlateDrawElement& Bar = Elements.GetElements()[0];
	EXPECT_EQ(Bar.Brush, FSliderStyle::GetDefault().NormalBarImage);
	// Half of the 8 px handle is 4, so the bar spans 4 to 204. The handle's left edge runs from 0
	// to 200, which puts its centre over the same span.
	EXPECT_NEAR(Bar.Position.X, 4.0, 1e-3) << "the bar starts under the handle's centre";
	ExpectSize(Bar.Size, 200, 2, "bar");
	EXPECT_GT(Elements.GetElements()[1].LayerId, Bar.LayerId) << "the handle is drawn over the bar";
}

TEST_F(SlateSliderTest, KeysStepTheValueWithinTheRange)
{
	Build(0.0f, 1.0f, 0.25f, false);
	FSlateApplication& Application = FSlateApplication::Get();
	ASSERT_TRUE(Application.SetKeyboardFocus(Slider));
	struct FCase
	{
		FKey Key;
		bool bRepeat;
		float Expected;
	};
	// The rows build on one another, so their order matters: starting from 0, each expected value
	// is the previous one plus or minus 0.25, held within 0 and 1.
	const FCase Cases[] = {
		{EKeys::Right, false, 0.25f},
		{EKeys::Right, true, 0.5f},
		{EKeys::Gamepad_DPad_Right, false, 0.75f},
		{EKeys::Right, true, 1.0f},
		{EKeys::Right, true, 1.0f},
		{EKeys::Left, false, 0.75f},
		{EKeys::Gamepad_DPad_Left, true, 0.5f},
	};
	for (const FCase& Case : Cases)
	{
		// The key counts as handled even at the end of the range, where the value stays at 1.0.
		// That is why seven keys give six changes.
		EXPECT_TRUE(Application.ProcessKeyDownEvent(MakeKey(Case.Key, Case.bRepeat))) << Case.Key.ToString().ToUtf8();
		EXPECT_FLOAT_EQ(Value, Case.Expected) << Case.Key.ToString().ToUtf8();
	}
	EXPECT_EQ(Changes, 6) << "a step at the end changes nothing";
	EXPECT_FALSE(Application.ProcessKeyDownEvent(MakeKey(EKeys::Up))) << "up and down navigate away from a horizontal slider";
}

TEST_F(SlateSliderTest, ControllerLockMakesKeysWaitForAGrab)
{
	Build(0.0f, 1.0f, 0.1f, true);
	FSlateApplication& Application = FSlateApplication::Get();
	ASSERT_TRUE(Application.SetKeyboardFocus(Slider));
	EXPECT_FALSE(Application.ProcessKeyDownEvent(MakeKey(EKeys::Right))) << "an ungrabbed slider lets navigation pass";
	EXPECT_EQ(Changes, 0);
	EXPECT_TRUE(Application.ProcessKeyDownEvent(MakeKey(EKeys::Virtual_Accept)));
	// The repeat arrives while the lock is already held and must leave it in place, otherwise the
	// Right key below would pass through unhandled.
	EXPECT_TRUE(Application.ProcessKeyDownEvent(MakeKey(EKeys::Virtual_Accept, true))) << "a held accept does not let go";
	EXPECT_TRUE(Slider->HasControllerLock());
	EXPECT_TRUE(Application.ProcessKeyDownEvent(MakeKey(EKeys::Right)));
	EXPECT_FLOAT_EQ(Value, 0.1f);
	Application.ClearKeyboardFocus();
	EXPECT_FALSE(Slider->HasControllerLock()) << "losing focus lets go";
}

TEST_F(SlateSliderTest, DraggingFollowsThePointerAndClampsAtTheEnds)
{
	Build(0.0f, 1.0f, 0.01f, false);
	FSlateApplication& Application = FSlateApplication::Get();
	// The track starts at 4 and is 200 long, so x = 54 gives (54 - 4) / 200 = 0.25. The press
	// alone already moves the value.
	Application.ProcessMouseButtonDownEvent(FPointerEvent(FVector2D(54, 10), EKeys::LeftMouseButton));
	EXPECT_TRUE(Slider->HasKeyboardFocus());
	EXPECT_TRUE(Slider->IsDragging());
	EXPECT_FLOAT_EQ(Value, 0.25f) << "the track starts at the handle's half width";
	// (154 - 4) / 200 = 0.75. The y of 300 is far below the 20 px high slider, so the move arrives
	// through the capture and not through hit testing.
	Application.ProcessMouseMoveEvent(FPointerEvent(FVector2D(154, 300), EKeys::Invalid));
	EXPECT_FLOAT_EQ(Value, 0.75f) << "the captured slider follows the pointer off its bounds";
	Application.ProcessMouseMoveEvent(FPointerEvent(FVector2D(700, 10), EKeys::Invalid));
	// Unclamped, (700 - 4) / 200 would be 3.48.
	EXPECT_FLOAT_EQ(Value, 1.0f);
	Application.ProcessMouseButtonUpEvent(FPointerEvent(FVector2D(700, 10), EKeys::LeftMouseButton));
	EXPECT_FALSE(Slider->IsDragging());
	const int32 ChangesAfterDrag = Changes;
	// x = 4 is the start of the track, so a drag still going on would set the value to 0 and raise
	// the count.
	Application.ProcessMouseMoveEvent(FPointerEvent(FVector2D(4, 10), EKeys::Invalid));
	EXPECT_EQ(Changes, ChangesAfterDrag) << "moving without the button changes nothing";
}

TEST(SlateSlider, EmptyRangeAndUnboundValue)
{
	const TSharedRef<SSlider> Slider = SNew(SSlider).MinValue(5.0f).MaxValue(5.0f).Value(5.0f);
	// With minimum and maximum equal the range is zero wide, and dividing by it would give NaN;
	// the result has to be a plain 0.
	EXPECT_EQ(Slider->GetNormalizedValue(), 0.0f);
	const TSharedRef<SSlider> Own = SNew(SSlider).Value(0.5f).StepSize(0.1f).RequiresControllerLock(false);
	// The handler is called directly, without focus, viewport or layout, so stepping by key must
	// not depend on the geometry. The lock is switched off above because a locked slider would let
	// the key pass.
	EXPECT_TRUE(Own->OnKeyDown(FGeometry(), MakeKey(EKeys::Right)).IsEventHandled());
	EXPECT_FLOAT_EQ(Own->GetValue(), 0.6f) << "an unbound value is kept by the slider";
	Own->SetEnabled(false);
	EXPECT_FALSE(Own->OnKeyDown(FGeometry(), MakeKey(EKeys::Right)).IsEventHandled());
}
} // namespace
