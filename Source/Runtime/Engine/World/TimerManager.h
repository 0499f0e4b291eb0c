#pragma once

#include "Core/Array.h"
#include "Core/Delegate.h"
#include "Core/Function.h"
#include "Core/Map.h"
#include "CoreUObject/DelegateObjectLifetime.h"
#include "Engine/World/TimerHandle.h"

#include <vector>

// What a timer calls. BindUObject and BindWeakLambda hold their object weakly: once it is gone the timer is dropped
// without being called.
DECLARE_DELEGATE(FTimerDelegate);

// Game-thread timers of one world (or one game instance), advanced by Tick with the frame's delta time.
//
// A timer counts from the moment it is set: with rate R and no first delay it first fires R seconds after SetTimer,
// a looping one every R seconds after that. A tick longer than several periods fires a looping timer once per
// elapsed period, in order, so a looping timer's call count follows time and not the frame rate. Timers due in the
// same tick fire in order of expiry, and timers with the same expiry in the order they were scheduled.
class FTimerManager
{
public:
	FTimerManager();
	~FTimerManager();
	FTimerManager(const FTimerManager&) = delete;
	FTimerManager& operator=(const FTimerManager&) = delete;

	// Advances the timers' clock and runs the timers that became due.
	void Tick(float DeltaTime);

	// (Re)sets the timer in InOutHandle: an existing one is cleared first. A rate of zero or less only clears.
	// InFirstDelay >= 0 replaces the rate for the first call.
	void SetTimer(FTimerHandle& InOutHandle, const FTimerDelegate& InDelegate, float InRate, bool bInLoop, float InFirstDelay = -1.0f);
	void SetTimer(FTimerHandle& InOutHandle, TFunction<void()>&& Callback, float InRate, bool bInLoop, float InFirstDelay = -1.0f);
	template <typename UserClass>
	void SetTimer(FTimerHandle& InOutHandle, UserClass* InObj, void (UserClass::*InTimerMethod)(), float InRate, bool bInLoop = false,
		float InFirstDelay = -1.0f)
	{
		SetTimer(InOutHandle, FTimerDelegate::CreateUObject(InObj, InTimerMethod), InRate, bInLoop, InFirstDelay);
	}
	template <typename UserClass>
	void SetTimer(FTimerHandle& InOutHandle, UserClass* InObj, void (UserClass::*InTimerMethod)() const, float InRate,
		bool bInLoop = false, float InFirstDelay = -1.0f)
	{
		SetTimer(InOutHandle, FTimerDelegate::CreateUObject(InObj, InTimerMethod), InRate, bInLoop, InFirstDelay);
	}
	// A timer nobody needs to name again.
	void SetTimer(const FTimerDelegate& InDelegate, float InRate, bool bInLoop, float InFirstDelay = -1.0f);

	// Runs once at the start of the next Tick, whatever its delta time.
	FTimerHandle SetTimerForNextTick(const FTimerDelegate& InDelegate);
	FTimerHandle SetTimerForNextTick(TFunction<void()>&& Callback);
	template <typename UserClass>
	FTimerHandle SetTimerForNextTick(UserClass* InObj, void (UserClass::*InTimerMethod)())
	{
		return SetTimerForNextTick(FTimerDelegate::CreateUObject(InObj, InTimerMethod));
	}

	// Removes the timer (also from inside its own call) and invalidates the handle.
	void ClearTimer(FTimerHandle& InHandle);
	// Removes every timer whose delegate calls into Object.
	void ClearAllTimersForObject(const void* Object);

	// A paused timer keeps its remaining time until it is unpaused.
	void PauseTimer(FTimerHandle InHandle);
	void UnPauseTimer(FTimerHandle InHandle);

	// -1 for a handle that names no timer.
	float GetTimerRate(FTimerHandle InHandle) const;
	// Seconds since the current period began, and until it ends; -1 for a handle that names no timer.
	float GetTimerElapsed(FTimerHandle InHandle) const;
	float GetTimerRemaining(FTimerHandle InHandle) const;
	// Set and not paused (also while it runs, and while waiting for the next tick).
	bool IsTimerActive(FTimerHandle InHandle) const;
	bool IsTimerPaused(FTimerHandle InHandle) const;
	// Waiting for the next tick to start counting.
	bool IsTimerPending(FTimerHandle InHandle) const;
	bool TimerExists(FTimerHandle InHandle) const;

	// Timers that exist (active, pending, paused or running).
	int32 GetNumTimers() const { return NumTimers; }
	// The timers' own clock: the sum of every delta time ticked so far.
	double GetInternalTime() const { return InternalTime; }

private:
	enum class ETimerStatus : uint8
	{
		Free,
		Pending,
		Active,
		Paused,
		Executing,
	};

	// Either kind of target; a TFunction target never expires.
	struct FTimerTarget
	{
		FTimerDelegate Delegate;
		TFunction<void()> Callback;

		bool IsBound() const { return Callback ? true : Delegate.IsBound(); }
		// The object the delegate calls into; null for callbacks and free lambdas.
		const void* GetBoundObject() const;
		void Execute() const;
	};

	struct FTimerData
	{
		FTimerTarget Target;
		uint64 SerialNumber = 0;
		ETimerStatus Status = ETimerStatus::Free;
		bool bLoop = false;
		double Rate = 0.0;
		// The length of the current period: the first delay, then the rate.
		double Period = 0.0;
		// Active: the clock value at which it fires. Pending and paused: the seconds it still has to wait.
		double ExpireTime = 0.0;
		// Orders timers that expire together, and tells the live heap entry from stale ones.
		uint64 Sequence = 0;
		const void* BoundObject = nullptr;
	};

	struct FHeapEntry
	{
		double ExpireTime;
		uint64 Sequence;
		int32 Index;
	};

	FTimerHandle AddTimer(FTimerTarget&& Target, double Rate, bool bLoop, double FirstDelay, bool bForNextTick);
	void SetTimerInternal(FTimerHandle& InOutHandle, FTimerTarget&& Target, float InRate, bool bInLoop, float InFirstDelay);
	FTimerData* FindTimer(FTimerHandle InHandle);
	const FTimerData* FindTimer(FTimerHandle InHandle) const;
	void RemoveTimer(int32 Index);
	void Schedule(int32 Index);
	void ActivatePendingTimers();
	// Runs the timer at the top of the heap for every period that has elapsed.
	void ExecuteTimer(int32 Index);

	TArray<FTimerData> Timers;
	TArray<int32> FreeIndices;
	std::vector<FHeapEntry> Heap;
	TArray<FTimerHandle> PendingTimers;
	// The slots of the timers bound to each object, so ClearAllTimersForObject does not walk every timer.
	TMap<const void*, TArray<int32>> TimersByObject;
	double InternalTime = 0.0;
	uint64 NextSerialNumber = 1;
	uint64 NextSequence = 1;
	int32 NumTimers = 0;
};
