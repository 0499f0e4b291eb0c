/*
 * Keeps timers in reusable slots and fires them in order of expiry from a heap. AddTimer fills a
 * slot and either schedules it or parks it in PendingTimers; Tick advances the clock, schedules
 * the parked timers and hands each due one to ExecuteTimer, which reschedules or removes it.
 * Clearing and pausing leave the heap alone, so an entry counts only while its slot is Active with
 * the same Sequence. Callbacks may change the timers, so references into Timers must not be used
 * after a call.
 */
#include "Engine/World/TimerManager.h"

#include "Core/Logging.h"
#include "Core/Math/MathUtility.h"

#include <algorithm>

namespace
{
// A handle keeps 24 bits for the slot; more timers than that at once is a runaway loop, not a game.
constexpr int32 MaxTimerSlots = 1 << 24;
} // namespace

const void* FTimerManager::FTimerTarget::GetBoundObject() const
{
	// A callback is bound to no object, so ClearAllTimersForObject does not reach it.
	return Callback ? nullptr : Delegate.GetObjectForTimerManager();
}

void FTimerManager::FTimerTarget::Execute() const
{
	if (Callback)
	{
		Callback();
	}
	else
	{
		Delegate.ExecuteIfBound();
	}
}

FTimerManager::FTimerManager() = default;
FTimerManager::~FTimerManager() = default;

void FTimerManager::SetTimer(FTimerHandle& InOutHandle, const FTimerDelegate& InDelegate, float InRate, bool bInLoop, float InFirstDelay)
{
	SetTimerInternal(InOutHandle, FTimerTarget{InDelegate, nullptr}, InRate, bInLoop, InFirstDelay);
}

void FTimerManager::SetTimer(FTimerHandle& InOutHandle, TFunction<void()>&& Callback, float InRate, bool bInLoop, float InFirstDelay)
{
	SetTimerInternal(InOutHandle, FTimerTarget{FTimerDelegate(), std::move(Callback)}, InRate, bInLoop, InFirstDelay);
}

void FTimerManager::SetTimer(const FTimerDelegate& InDelegate, float InRate, bool bInLoop, float InFirstDelay)
{
	FTimerHandle Discarded;
	SetTimer(Discarded, InDelegate, InRate, bInLoop, InFirstDelay);
}

FTimerHandle FTimerManager::SetTimerForNextTick(const FTimerDelegate& InDelegate)
{
	// The zero rate is never divided by, since ExecuteTimer uses the rate only for looping timers.
	return AddTimer(FTimerTarget{InDelegate, nullptr}, 0.0, false, 0.0, true);
}

FTimerHandle FTimerManager::SetTimerForNextTick(TFunction<void()>&& Callback)
{
	return AddTimer(FTimerTarget{FTimerDelegate(), std::move(Callback)}, 0.0, false, 0.0, true);
}

void FTimerManager::SetTimerInternal(FTimerHandle& InOutHandle, FTimerTarget&& Target, float InRate, bool bInLoop, float InFirstDelay)
{
	// Cleared before the rate is checked, so a rejected rate still stops the old timer and leaves
	// the handle invalid.
	ClearTimer(InOutHandle);
	// Written as a negated comparison so that NaN is rejected too.
	if (!(InRate > 0.0f) || !FMath::IsFinite(InRate))
	{
		return;
	}
	// Zero is a valid first delay: the timer is due at once, and if it is set from inside a timer
	// call it fires in the same Tick. Negative or non-finite values fall back to the rate.
	const double FirstDelay = InFirstDelay >= 0.0f && FMath::IsFinite(InFirstDelay) ? InFirstDelay : InRate;
	InOutHandle = AddTimer(std::move(Target), InRate, bInLoop, FirstDelay, false);
}

FTimerHandle FTimerManager::AddTimer(FTimerTarget&& Target, double Rate, bool bLoop, double FirstDelay, bool bForNextTick)
{
	FTimerHandle Handle;
	if (!Target.IsBound())
	{
		return Handle;
	}
	int32 Index = INDEX_NONE;
	if (!FreeIndices.IsEmpty())
	{
		Index = FreeIndices.Pop();
	}
	else if (Timers.Num() < MaxTimerSlots)
	{
		Index = Timers.AddDefaulted();
	}
	else
	{
		UE_LOG(LogTemp, Error, TEXT("FTimerManager: %d timers exist at once; the new timer was not set."), Timers.Num());
		return Handle;
	}

	FTimerData& Timer = Timers[Index];
	Timer.Target = std::move(Target);
	// Serials start at 1, so even slot 0 gives a nonzero handle. Slot 5 with serial 3 packs to 3 *
	// 16777216 + 5 = 50331653.
	Timer.SerialNumber = NextSerialNumber++;
	Timer.bLoop = bLoop;
	Timer.Rate = Rate;
	Timer.Period = FirstDelay;
	Timer.BoundObject = Timer.Target.GetBoundObject();
	if (Timer.BoundObject)
	{
		TimersByObject.FindOrAdd(Timer.BoundObject).Add(Index);
	}
	++NumTimers;
	Handle.SetIndexAndSerialNumber(Index, Timer.SerialNumber);
	if (bForNextTick)
	{
		Timer.Status = ETimerStatus::Pending;
		Timer.ExpireTime = 0.0;
		PendingTimers.Add(Handle);
	}
	else
	{
		Timer.ExpireTime = InternalTime + FirstDelay;
		Schedule(Index);
	}
	return Handle;
}

void FTimerManager::Schedule(int32 Index)
{
	FTimerData& Timer = Timers[Index];
	Timer.Status = ETimerStatus::Active;
	// A fresh number on each scheduling makes older heap entries of the slot stale, even when the
	// timer is active again after a pause.
	Timer.Sequence = NextSequence++;
	// std's heap functions build a max-heap; the comparison is inverted so the earliest expiry is on top.
	Heap.push_back(FHeapEntry{Timer.ExpireTime, Timer.Sequence, Index});
	std::push_heap(Heap.begin(), Heap.end(), [](const FHeapEntry& A, const FHeapEntry& B) {
		return A.ExpireTime != B.ExpireTime ? A.ExpireTime > B.ExpireTime : A.Sequence > B.Sequence;
	});
}

FTimerManager::FTimerData* FTimerManager::FindTimer(FTimerHandle InHandle)
{
	return const_cast<FTimerData*>(static_cast<const FTimerManager*>(this)->FindTimer(InHandle));
}

const FTimerManager::FTimerData* FTimerManager::FindTimer(FTimerHandle InHandle) const
{
	if (!InHandle.IsValid())
	{
		return nullptr;
	}
	const int32 Index = InHandle.GetIndex();
	if (!Timers.IsValidIndex(Index))
	{
		return nullptr;
	}
	const FTimerData& Timer = Timers[Index];
	return Timer.Status != ETimerStatus::Free && Timer.SerialNumber == InHandle.GetSerialNumber() ? &Timer : nullptr;
}

void FTimerManager::RemoveTimer(int32 Index)
{
	FTimerData& Timer = Timers[Index];
	// A slot freed twice would enter FreeIndices twice and be given to two timers.
	if (Timer.Status == ETimerStatus::Free)
	{
		return;
	}
	if (Timer.BoundObject)
	{
		if (TArray<int32>* Slots = TimersByObject.Find(Timer.BoundObject))
		{
			Slots->RemoveSwap(Index);
			if (Slots->IsEmpty())
			{
				TimersByObject.Remove(Timer.BoundObject);
			}
		}
	}
	// Heap entries of the slot go stale by the status change; they are dropped when they reach the top.
	Timer = FTimerData();
	FreeIndices.Add(Index);
	--NumTimers;
}

void FTimerManager::ClearTimer(FTimerHandle& InHandle)
{
	if (FindTimer(InHandle))
	{
		RemoveTimer(InHandle.GetIndex());
	}
	InHandle.Invalidate();
}

void FTimerManager::ClearAllTimersForObject(const void* Object)
{
	const TArray<int32>* Slots = Object ? TimersByObject.Find(Object) : nullptr;
	if (!Slots)
	{
		return;
	}
	// Copied because RemoveTimer shrinks this list and finally drops it from the map.
	const TArray<int32> Bound = *Slots;
	for (const int32 Index : Bound)
	{
		RemoveTimer(Index);
	}
}

void FTimerManager::PauseTimer(FTimerHandle InHandle)
{
	FTimerData* Timer = FindTimer(InHandle);
	if (!Timer || Timer->Status == ETimerStatus::Paused)
	{
		return;
	}
	switch (Timer->Status)
	{
	case ETimerStatus::Active:
		// Turns the expiry from a clock value into seconds left: expiry 10 at clock 7 keeps 3, and
		// unpausing at clock 20 then expires at 23.
		Timer->ExpireTime = FMath::Max(Timer->ExpireTime - InternalTime, 0.0);
		break;
	case ETimerStatus::Executing:
		// Paused from its own call: a looping timer waits a whole period once unpaused.
		Timer->Period = Timer->Rate;
		Timer->ExpireTime = Timer->Rate;
		break;
	// A pending timer already stores 0 seconds left; the new status makes ActivatePendingTimers
	// pass it over.
	default:
		break;
	}
	Timer->Status = ETimerStatus::Paused;
}

void FTimerManager::UnPauseTimer(FTimerHandle InHandle)
{
	FTimerData* Timer = FindTimer(InHandle);
	if (!Timer || Timer->Status != ETimerStatus::Paused)
	{
		return;
	}
	Timer->ExpireTime = InternalTime + Timer->ExpireTime;
	Schedule(InHandle.GetIndex());
}

float FTimerManager::GetTimerRate(FTimerHandle InHandle) const
{
	const FTimerData* Timer = FindTimer(InHandle);
	return Timer ? static_cast<float>(Timer->Rate) : -1.0f;
}

float FTimerManager::GetTimerRemaining(FTimerHandle InHandle) const
{
	const FTimerData* Timer = FindTimer(InHandle);
	if (!Timer)
	{
		return -1.0f;
	}
	switch (Timer->Status)
	{
	case ETimerStatus::Active:
		return static_cast<float>(FMath::Max(Timer->ExpireTime - InternalTime, 0.0));
	case ETimerStatus::Executing:
		return 0.0f;
	default:
		return static_cast<float>(Timer->ExpireTime);
	}
}

float FTimerManager::GetTimerElapsed(FTimerHandle InHandle) const
{
	const FTimerData* Timer = FindTimer(InHandle);
	if (!Timer)
	{
		return -1.0f;
	}
	// A first delay of 5 with 2 seconds remaining gives 3 elapsed; Period keeps this right when
	// the first delay differs from the rate.
	return static_cast<float>(FMath::Max(Timer->Period - GetTimerRemaining(InHandle), 0.0));
}

bool FTimerManager::IsTimerActive(FTimerHandle InHandle) const
{
	const FTimerData* Timer = FindTimer(InHandle);
	return Timer && Timer->Status != ETimerStatus::Paused;
}

bool FTimerManager::IsTimerPaused(FTimerHandle InHandle) const
{
	const FTimerData* Timer = FindTimer(InHandle);
	return Timer && Timer->Status == ETimerStatus::Paused;
}

bool FTimerManager::IsTimerPending(FTimerHandle InHandle) const
{
	const FTimerData* Timer = FindTimer(InHandle);
	return Timer && Timer->Status == ETimerStatus::Pending;
}

bool FTimerManager::TimerExists(FTimerHandle InHandle) const
{
	return FindTimer(InHandle) != nullptr;
}

void FTimerManager::ActivatePendingTimers()
{
	// Timers set for the next tick from inside this tick wait for the one after.
	const TArray<FTimerHandle> Activating = std::move(PendingTimers);
	PendingTimers.Reset();
	for (const FTimerHandle& Handle : Activating)
	{
		FTimerData* Timer = FindTimer(Handle);
		if (Timer && Timer->Status == ETimerStatus::Pending)
		{
			// Due at the advanced clock, so it fires in this Tick, after timers whose expiry is
			// earlier.
			Timer->ExpireTime = InternalTime;
			Schedule(Handle.GetIndex());
		}
	}
}

void FTimerManager::Tick(float DeltaTime)
{
	// A zero, negative or non-finite delta leaves the clock still, but pending and already due
	// timers are run all the same.
	if (FMath::IsFinite(DeltaTime) && DeltaTime > 0.0f)
	{
		InternalTime += DeltaTime;
	}
	ActivatePendingTimers();

	// Must match the comparison in Schedule, or the heap's order breaks.
	const auto Later = [](const FHeapEntry& A, const FHeapEntry& B) {
		return A.ExpireTime != B.ExpireTime ? A.ExpireTime > B.ExpireTime : A.Sequence > B.Sequence;
	};
	// The top is read afresh each round, because a call may schedule a timer that is already due.
	while (!Heap.empty() && Heap.front().ExpireTime <= InternalTime)
	{
		std::pop_heap(Heap.begin(), Heap.end(), Later);
		const FHeapEntry Entry = Heap.back();
		Heap.pop_back();
		const FTimerData& Timer = Timers[Entry.Index];
		if (Timer.Status == ETimerStatus::Active && Timer.Sequence == Entry.Sequence)
		{
			ExecuteTimer(Entry.Index);
		}
	}
}

void FTimerManager::ExecuteTimer(int32 Index)
{
	FTimerData& Timer = Timers[Index];
	const uint64 SerialNumber = Timer.SerialNumber;
	// With rate 1, expiry 1.0 and clock 3.5 this is trunc(2.5) + 1 = 3, for the periods ending at
	// 1, 2 and 3.
	const int32 CallCount = Timer.bLoop ? FMath::TruncToInt((InternalTime - Timer.ExpireTime) / Timer.Rate) + 1 : 1;
	// The call may set or clear timers (this one included) and so move the array; the copy keeps the target alive.
	const FTimerTarget Target = Timer.Target;
	Timer.Status = ETimerStatus::Executing;

	// False once the call has cleared, paused or rescheduled the timer, or another timer has taken
	// the slot; the remaining calls are then skipped.
	const auto StillExecuting = [this, Index, SerialNumber] {
		const FTimerData& Current = Timers[Index];
		return Current.SerialNumber == SerialNumber && Current.Status == ETimerStatus::Executing;
	};
	for (int32 Call = 0; Call < CallCount && StillExecuting(); ++Call)
	{
		if (!Target.IsBound())
		{
			// Its object is gone: the timer can never run again.
			RemoveTimer(Index);
			return;
		}
		Target.Execute();
	}

	FTimerData& After = Timers[Index];
	if (After.SerialNumber != SerialNumber)
	{
		return;
	}
	// A timer paused and unpaused within its own call is already Active and scheduled, so neither
	// branch touches it.
	if (After.Status == ETimerStatus::Executing && After.bLoop)
	{
		// Advanced from the old expiry, not from the clock, so the cadence does not drift: 1.0
		// plus three periods of 1 gives 4.0.
		After.ExpireTime += CallCount * After.Rate;
		After.Period = After.Rate;
		Schedule(Index);
	}
	else if (After.Status == ETimerStatus::Executing || (After.Status == ETimerStatus::Paused && !After.bLoop))
	{
		RemoveTimer(Index);
	}
}
