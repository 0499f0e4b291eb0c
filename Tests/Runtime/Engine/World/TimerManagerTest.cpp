// Timers: cadence under fixed frames, one-shots and first delays, clearing and re-arming from inside a call,
// pausing, remaining and elapsed time, timers bound to objects that go away, next-tick timers.

#include "Runtime/Engine/EngineTestFixture.h"
#include "Runtime/Engine/EngineTestTypes.h"

#include "Engine/GameFramework/PlayerState.h"
#include "Engine/World/TimerManager.h"
#include "Engine/World/WorldSettings.h"

namespace
{
// Ticks Manager with fixed frames until Seconds of set time have passed.
void TickFor(FTimerManager& Manager, double Seconds, float Frame)
{
	// Adding 0.5 rounds to the nearest frame count. 0.05f lies slightly above 0.05, so 10.05 /
	// 0.05f comes to just under 201, and a bare cast would drop a frame.
	const int32 Frames = static_cast<int32>(Seconds / Frame + 0.5);
	for (int32 Index = 0; Index < Frames; ++Index)
	{
		Manager.Tick(Frame);
	}
}

TEST(TimerManager, LoopingSecondTimerFiresTenTimesInTenPointZeroFiveSeconds)
{
	// The run ends a little past the tenth expiry, so rounding in the summed frames cannot move
	// that call out of the window. At 1/30 the quotient is just under 301.5, which gives 301
	// frames or about 10.03 seconds, still past ten.
	for (const float Frame : {1.0f / 60.0f, 1.0f / 30.0f, 0.05f, 0.01f})
	{
		FTimerManager Manager;
		int32 Calls = 0;
		FTimerHandle Handle;
		Manager.SetTimer(Handle, [&Calls] { ++Calls; }, 1.0f, true);
		TickFor(Manager, 10.05, Frame);
		EXPECT_EQ(Calls, 10) << "frame " << Frame;
		EXPECT_TRUE(Manager.IsTimerActive(Handle));
	}
}

TEST(TimerManager, OneLongTickFiresALoopingTimerOncePerElapsedPeriod)
{
	FTimerManager Manager;
	int32 Calls = 0;
	FTimerHandle Handle;
	Manager.SetTimer(Handle, [&Calls] { ++Calls; }, 1.0f, true);
	// One tick spans ten whole periods, and each must be called rather than folded into one. The
	// next expiry is at 11.0, so 11.0 - 10.05 leaves 0.95.
	Manager.Tick(10.05f);
	EXPECT_EQ(Calls, 10);
	EXPECT_NEAR(Manager.GetTimerRemaining(Handle), 0.95f, 1e-4f);
}

TEST(TimerManager, OneShotsAndFirstDelays)
{
	FTimerManager Manager;
	TArray<FString> Calls;
	FTimerHandle OneShot;
	FTimerHandle Delayed;
	Manager.SetTimer(OneShot, [&Calls] { Calls.Add(TEXT("once")); }, 0.5f, false);
	// The last argument replaces only the first wait, so calls fall at 0.25, 1.25, 2.25 and so on.
	// Quarter-second ticks are exact in binary, so this also checks that a timer due exactly at
	// the current time fires.
	Manager.SetTimer(Delayed, [&Calls] { Calls.Add(TEXT("loop")); }, 1.0f, true, 0.25f);
	Manager.Tick(0.25f);
	EXPECT_EQ(Calls, (TArray<FString>{TEXT("loop")}));
	Manager.Tick(0.25f);
	EXPECT_EQ(Calls, (TArray<FString>{TEXT("loop"), TEXT("once")}));
	EXPECT_FALSE(Manager.TimerExists(OneShot));
	// A one-shot is gone once called, and -1 is the answer for a handle without a timer.
	EXPECT_FLOAT_EQ(Manager.GetTimerRemaining(OneShot), -1.0f);
	// After the first delay, the loop keeps its rate: next at 1.25.
	Manager.Tick(0.7f);
	EXPECT_EQ(Calls.Num(), 2);
	// The clock goes from 1.2 to 1.3 here and so passes the expiry at 1.25.
	Manager.Tick(0.1f);
	EXPECT_EQ(Calls.Num(), 3);
	EXPECT_EQ(Manager.GetNumTimers(), 1);
}

TEST(TimerManager, TimersDueTogetherFireInExpiryThenSetOrder)
{
	FTimerManager Manager;
	TArray<int32> Order;
	FTimerHandle A;
	FTimerHandle B;
	FTimerHandle C;
	Manager.SetTimer(A, [&Order] { Order.Add(1); }, 0.3f, false);
	Manager.SetTimer(B, [&Order] { Order.Add(2); }, 0.2f, false);
	Manager.SetTimer(C, [&Order] { Order.Add(3); }, 0.2f, false);
	// A single tick reaches all three expiries, so the manager has to sort them: B and C at 0.2 in
	// the order they were set, then A at 0.3, though A was set first.
	Manager.Tick(1.0f);
	EXPECT_EQ(Order, (TArray<int32>{2, 3, 1}));
}

TEST(TimerManager, RemainingElapsedAndStates)
{
	FTimerManager Manager;
	FTimerHandle Handle;
	Manager.SetTimer(Handle, [] {}, 2.0f, false);
	Manager.Tick(0.5f);
	EXPECT_FLOAT_EQ(Manager.GetTimerRate(Handle), 2.0f);
	EXPECT_FLOAT_EQ(Manager.GetTimerRemaining(Handle), 1.5f);
	EXPECT_FLOAT_EQ(Manager.GetTimerElapsed(Handle), 0.5f);
	EXPECT_TRUE(Manager.IsTimerActive(Handle));
	EXPECT_FALSE(Manager.IsTimerPaused(Handle));

	Manager.PauseTimer(Handle);
	EXPECT_FALSE(Manager.IsTimerActive(Handle));
	EXPECT_TRUE(Manager.IsTimerPaused(Handle));
	// Five seconds is longer than the 1.5 left, so a pause that only held back the call would show
	// up in the remaining time.
	Manager.Tick(5.0f);
	EXPECT_FLOAT_EQ(Manager.GetTimerRemaining(Handle), 1.5f) << "a paused timer keeps its remaining time";
	Manager.UnPauseTimer(Handle);
	Manager.Tick(1.0f);
	EXPECT_FLOAT_EQ(Manager.GetTimerRemaining(Handle), 0.5f);
	// This uses up the last 0.5, and the one-shot then stops existing.
	Manager.Tick(0.5f);
	EXPECT_FALSE(Manager.TimerExists(Handle));

	// A handle that was never passed to SetTimer gets the same -1 and false answers as one whose
	// timer has ended.
	const FTimerHandle Never;
	EXPECT_FLOAT_EQ(Manager.GetTimerRemaining(Never), -1.0f);
	EXPECT_FLOAT_EQ(Manager.GetTimerElapsed(Never), -1.0f);
	EXPECT_FALSE(Manager.IsTimerActive(Never));
}

TEST(TimerManager, ANonPositiveRateOnlyClears)
{
	FTimerManager Manager;
	int32 Calls = 0;
	FTimerHandle Handle;
	Manager.SetTimer(Handle, [&Calls] { ++Calls; }, 1.0f, true);
	// Setting through a handle in use first drops its old timer. A rate of zero then adds none, so
	// neither lambda runs and the handle comes back invalid.
	Manager.SetTimer(Handle, [&Calls] { ++Calls; }, 0.0f, true);
	EXPECT_FALSE(Handle.IsValid());
	Manager.Tick(5.0f);
	EXPECT_EQ(Calls, 0);
	EXPECT_EQ(Manager.GetNumTimers(), 0);
}

TEST(TimerManager, AHandleOfAClearedTimerNeverNamesTheTimerInItsSlot)
{
	FTimerManager Manager;
	FTimerHandle First;
	Manager.SetTimer(First, [] {}, 1.0f, true);
	// ClearTimer invalidates the handle it is given, so the old value has to be copied before the
	// clear.
	const FTimerHandle Stale = First;
	Manager.ClearTimer(First);
	EXPECT_FALSE(First.IsValid());
	FTimerHandle Second;
	Manager.SetTimer(Second, [] {}, 3.0f, true);
	EXPECT_FALSE(Manager.TimerExists(Stale));
	FTimerHandle CopyOfStale = Stale;
	// Clearing through the outdated handle must leave Second alone, even if Second took over the
	// storage of the first timer.
	Manager.ClearTimer(CopyOfStale);
	EXPECT_TRUE(Manager.TimerExists(Second));
}

TEST(TimerManager, ACallMayClearOrReArmItsOwnTimer)
{
	FTimerManager Manager;
	int32 Cleared = 0;
	FTimerHandle Self;
	// The lambda captures Self by reference, so it clears the handle that SetTimer filled in. The
	// tick below covers ten periods of 0.1, and the clear in the first call cancels the other
	// nine.
	Manager.SetTimer(Self, [&] {
		++Cleared;
		Manager.ClearTimer(Self);
	}, 0.1f, true);
	Manager.Tick(1.0f);
	EXPECT_EQ(Cleared, 1) << "the remaining periods of the long tick are not called after the clear";

	// Flicker-style: a one-shot that sets itself again from its own call.
	int32 Rearmed = 0;
	FTimerHandle Flicker;
	// Arm is declared before it is assigned because its body refers to itself by reference. It
	// must outlive the ticks below, since each timer calls back through that reference.
	TFunction<void()> Arm;
	Arm = [&] {
		++Rearmed;
		Manager.SetTimer(Flicker, [&] { Arm(); }, 0.2f, false);
	};
	Manager.SetTimer(Flicker, [&] { Arm(); }, 0.2f, false);
	for (int32 Frame = 0; Frame < 10; ++Frame)
	{
		Manager.Tick(0.1f);
	}
	// Ten ticks of 0.1 hold five waits of 0.2, each started by the call before. The fifth call has
	// armed a sixth timer, so the handle still names one.
	EXPECT_EQ(Rearmed, 5);
	EXPECT_TRUE(Manager.TimerExists(Flicker));
}

TEST(TimerManager, WeakLambdaTimerDoesNothingAfterItsOwnerIsGone)
{
	FTimerManager Manager;
	UEngineTestTimerTarget* Owner = NewObject<UEngineTestTimerTarget>();
	int32 Calls = 0;
	FTimerHandle Handle;
	Manager.SetTimer(Handle, FTimerDelegate::CreateWeakLambda(Owner, [&Calls] { ++Calls; }), 0.5f, true);
	Manager.Tick(0.5f);
	ASSERT_EQ(Calls, 1);

	// Marking the owner is enough to silence the delegate, before any collection. The five-second
	// tick after the collection would otherwise make ten more calls.
	Owner->MarkAsGarbage();
	Manager.Tick(0.5f);
	CollectGarbage();
	Manager.Tick(5.0f);
	EXPECT_EQ(Calls, 1);
	EXPECT_FALSE(Manager.TimerExists(Handle)) << "a timer whose object is gone is dropped";
}

TEST(TimerManager, ObjectTimersStopWithTheirObject)
{
	FTimerManager Manager;
	UEngineTestTimerTarget* Target = NewObject<UEngineTestTimerTarget>();
	// Only a local pointer refers to the target, which does not protect it from garbage
	// collection; the root set does until the end of the test.
	Target->AddToRoot();
	FTimerHandle Handle;
	Manager.SetTimer(Handle, Target, &UEngineTestTimerTarget::OnTimer, 1.0f, true);
	Manager.Tick(2.0f);
	EXPECT_EQ(Target->Calls, 2);

	FTimerHandle Other;
	Manager.SetTimer(Other, Target, &UEngineTestTimerTarget::OnTimer, 1.0f, true);
	// Handle is still looping after its two calls, so this has to remove two timers of the same
	// object and not just the latest.
	Manager.ClearAllTimersForObject(Target);
	EXPECT_EQ(Manager.GetNumTimers(), 0);
	Target->RemoveFromRoot();
}

TEST(TimerManager, NextTickTimersRunOnTheNextTickWhateverItsLength)
{
	FTimerManager Manager;
	TArray<FString> Calls;
	Manager.SetTimerForNextTick([&] {
		Calls.Add(TEXT("first"));
		// Set from inside a tick: waits for the one after.
		Manager.SetTimerForNextTick([&] { Calls.Add(TEXT("second")); });
	});
	const FTimerHandle Pending = Manager.SetTimerForNextTick([] {});
	EXPECT_TRUE(Manager.IsTimerPending(Pending));
	// A tick of zero length moves no time, yet it runs the timers waiting for the next tick. The
	// one set during this call must not run within it, or a timer that re-arms itself would never
	// let the tick end.
	Manager.Tick(0.0f);
	EXPECT_EQ(Calls, (TArray<FString>{TEXT("first")}));
	Manager.Tick(0.0f);
	EXPECT_EQ(Calls, (TArray<FString>{TEXT("first"), TEXT("second")}));
	EXPECT_EQ(Manager.GetNumTimers(), 0);
}

using WorldTimerTest = FEngineWorldTest;

TEST_F(WorldTimerTest, ActorTimersEndWithTheActorAndStopWhilePaused)
{
	StartPlay();
	AEngineTestSceneActor* Actor = Spawn<AEngineTestSceneActor>();
	int32 Calls = 0;
	FTimerHandle Handle;
	Actor->GetWorldTimerManager().SetTimer(Handle, FTimerDelegate::CreateWeakLambda(Actor, [&Calls] { ++Calls; }), 0.5f, true);
	// Ten frames of 0.1 make one second, which holds two periods of 0.5.
	TickFrames(10, 0.1f);
	EXPECT_EQ(Calls, 2);

	APlayerState* Pauser = Spawn<APlayerState>();
	World->GetWorldSettings()->SetPauserPlayerState(Pauser);
	TickFrames(10, 0.1f);
	EXPECT_EQ(Calls, 2) << "timers wait while the game is paused";
	World->GetWorldSettings()->SetPauserPlayerState(nullptr);

	World->DestroyActor(Actor);
	// The call count alone could not show this, because the weak lambda falls silent by itself
	// once its actor is gone. The timer must be removed from the world's manager.
	EXPECT_FALSE(World->GetTimerManager().TimerExists(Handle)) << "ending play clears the actor's timers";
	TickFrames(10, 0.1f);
	EXPECT_EQ(Calls, 2);
}
} // namespace
