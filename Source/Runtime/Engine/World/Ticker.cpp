/*
 * Calls delegates by a clock that advances only in Tick. Elements owns the tickers and handles are
 * weak pointers to them, so taking one off the list is what ends it. Tick collects the due tickers
 * under Lock, calls them without it, then takes it again to reschedule or remove each.
 */
#include "Engine/World/Ticker.h"

#include "Core/Math/MathUtility.h"

FTSTicker& FTSTicker::GetCoreTicker()
{
	static FTSTicker CoreTicker;
	return CoreTicker;
}

FTSTicker::FDelegateHandle FTSTicker::AddTicker(const FTickerDelegate& InDelegate, float InDelay)
{
	if (!InDelegate.IsBound())
	{
		return FDelegateHandle();
	}
	// A negative or non-finite delay becomes 0, which runs on every tick.
	const double Delay = FMath::IsFinite(InDelay) ? FMath::Max(static_cast<double>(InDelay), 0.0) : 0.0;
	const std::lock_guard<std::recursive_mutex> Guard(Lock);
	auto Element = std::make_shared<FElement>(this, InDelegate, static_cast<float>(Delay), CurrentTime + Delay);
	Elements.Add(Element);
	return Element;
}

FTSTicker::FDelegateHandle FTSTicker::AddTicker(const TCHAR* InName, float InDelay, TFunction<bool(float)> Function)
{
	if (!Function)
	{
		return FDelegateHandle();
	}
	return AddTicker(FTickerDelegate::CreateLambda(std::move(Function)), InDelay);
}

void FTSTicker::RemoveTicker(FDelegateHandle Handle)
{
	if (const std::shared_ptr<FElement> Element = Handle.lock())
	{
		Element->Owner->Remove(Element);
	}
}

void FTSTicker::Remove(const std::shared_ptr<FElement>& Element)
{
	const std::lock_guard<std::recursive_mutex> Guard(Lock);
	// Taking it off the list is not enough: a tick in progress may still hold it in Due, and only
	// the flag stops that call.
	Element->bRemoved = true;
	Elements.RemoveSingle(Element);
}

int32 FTSTicker::GetNumTickers() const
{
	const std::lock_guard<std::recursive_mutex> Guard(Lock);
	return Elements.Num();
}

void FTSTicker::Tick(float DeltaTime)
{
	TArray<std::shared_ptr<FElement>> Due;
	{
		const std::lock_guard<std::recursive_mutex> Guard(Lock);
		if (FMath::IsFinite(DeltaTime) && DeltaTime > 0.0f)
		{
			CurrentTime += DeltaTime;
		}
		for (const std::shared_ptr<FElement>& Element : Elements)
		{
			if (Element->FireTime <= CurrentTime)
			{
				Due.Add(Element);
			}
		}
	}
	// Called without the lock, so a ticker may add or remove tickers (itself included).
	for (const std::shared_ptr<FElement>& Element : Due)
	{
		if (Element->bRemoved)
		{
			continue;
		}
		const bool bKeep = Element->Delegate.IsBound() && Element->Delegate.Execute(DeltaTime);
		const std::lock_guard<std::recursive_mutex> Guard(Lock);
		if (!bKeep)
		{
			if (!Element->bRemoved)
			{
				Remove(Element);
			}
		}
		else
		{
			// Counted from the clock now, not from the missed time: a ticker with delay 1 due at
			// 1.0 and run at 1.3 runs next at 2.3.
			Element->FireTime = CurrentTime + Element->DelayTime;
		}
	}
}
