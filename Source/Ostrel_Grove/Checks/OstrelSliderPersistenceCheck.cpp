// Foundation check of the settings panel's deferred save: a slider that moves every frame shows its value at once
// but writes the settings only once the value has settled, once, and again when the panel closes on an unsettled
// change.

#include "Ostrel_Grove/Checks/OstrelCheckFrame.h"

#include "Ostrel_Grove/UI/OstrelDeferredSettingCommit.h"

namespace
{
// The save the panel schedules, reduced to what the check counts.
struct FSliderWrites
{
	int32 Current = 0;
	int32 Written = -1;
	int32 Count = 0;

	void Change(FOstrelDeferredSettingCommit& Commit, int32 Value, double Now)
	{
		Current = Value;
		Commit.PendingCommit = [this] {
			++Count;
			Written = Current;
		};
		Commit.LastChangeSeconds = Now;
	}
};

// The commit object's own tick rule at a given time.
void TickAt(FOstrelDeferredSettingCommit& Commit, double Now)
{
	if (Commit.IsPending() && Now - Commit.LastChangeSeconds >= FOstrelDeferredSettingCommit::SettleSeconds)
	{
		Commit.Flush();
	}
}
} // namespace

IMPLEMENT_SIMPLE_AUTOMATION_TEST(FOstrelSliderPersistenceTest, "Ostrel.Foundation.SliderPersistence", OstrelChecks::EditorCheckFlags)

bool FOstrelSliderPersistenceTest::RunTest(const FString& Parameters)
{
	FSliderWrites Slider;
	TSharedPtr<FOstrelDeferredSettingCommit> Commit = MakeShared<FOstrelDeferredSettingCommit>();
	for (int32 Step = 0; Step < 100; ++Step)
	{
		Slider.Change(*Commit, Step, Step * 0.01);
		TickAt(*Commit, Step * 0.01);
	}
	TestEqual(TEXT("Continuous slider adjustment does not persist each frame"), Slider.Count, 0);
	TestEqual(TEXT("Current slider value updates before persistence"), Slider.Current, 99);
	TickAt(*Commit, 1.28);
	TestEqual(TEXT("Saving waits until the last change settles"), Slider.Count, 0);
	TickAt(*Commit, 1.30);
	TestEqual(TEXT("One settled adjustment writes once"), Slider.Count, 1);
	TestEqual(TEXT("Settled write stores the latest value"), Slider.Written, 99);
	TickAt(*Commit, 2.00);
	TestEqual(TEXT("Idle ticks do not write again"), Slider.Count, 1);

	Slider.Change(*Commit, 100, 3.0);
	Commit.Reset();
	TestEqual(TEXT("Closing the panel flushes an unsettled final change"), Slider.Count, 2);
	TestEqual(TEXT("Panel close preserves the latest adjustment"), Slider.Written, 100);
	return true;
}
