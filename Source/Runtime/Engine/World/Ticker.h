#pragma once

#include "Core/Array.h"
#include "Core/Delegate.h"
#include "Core/Function.h"
#include "Core/SharedPointer.h"

#include <atomic>
#include <memory>
#include <mutex>

// Returns true to keep ticking, false to be removed.
DECLARE_DELEGATE_RetVal_OneParam(bool, FTickerDelegate, float);

// Work that runs every frame (or every Delay seconds) outside any world: the engine loop ticks the core ticker once
// per frame, before the worlds. Tickers may be added and removed from any thread and from inside a ticker call; a
// ticker added during a tick first runs on the next one.
class FTSTicker
{
public:
	class FElement;
	// Names one ticker; it stops naming anything once the ticker is removed or has returned false.
	using FDelegateHandle = std::weak_ptr<FElement>;

	FTSTicker() = default;
	FTSTicker(const FTSTicker&) = delete;
	FTSTicker& operator=(const FTSTicker&) = delete;

	// The ticker the engine loop runs.
	static FTSTicker& GetCoreTicker();

	// The delegate runs on the first tick at least Delay seconds after it was added and then every Delay seconds
	// (every tick with Delay 0), receiving that tick's delta time.
	FDelegateHandle AddTicker(const FTickerDelegate& InDelegate, float InDelay = 0.0f);
	FDelegateHandle AddTicker(const TCHAR* InName, float InDelay, TFunction<bool(float)> Function);
	// Removes the ticker from whichever ticker holds it; it is not called again, even later in a tick in progress.
	static void RemoveTicker(FDelegateHandle Handle);

	void Tick(float DeltaTime);
	// Tickers waiting to run (those removed are not counted).
	int32 GetNumTickers() const;

	class FElement
	{
	public:
		FElement(FTSTicker* InOwner, FTickerDelegate InDelegate, float InDelay, double InFireTime)
			: Owner(InOwner), Delegate(std::move(InDelegate)), DelayTime(InDelay), FireTime(InFireTime)
		{
		}

	private:
		friend class FTSTicker;
		FTSTicker* Owner;
		FTickerDelegate Delegate;
		double DelayTime;
		double FireTime;
		// Read by the ticking thread while another thread may remove the ticker.
		std::atomic<bool> bRemoved{false};
	};

private:
	void Remove(const std::shared_ptr<FElement>& Element);

	mutable std::recursive_mutex Lock;
	TArray<std::shared_ptr<FElement>> Elements;
	double CurrentTime = 0.0;
};
