#pragma once

#include "Core/Function.h"
#include "Core/SharedPointer.h"
#include "Engine/World/Ticker.h"

class UOstrelGameUserSettings;

// The settings panel's deferred save. Continuous controls change a setting on every step; this writes the file once
// the value has been still for SettleSeconds, and once more when the panel goes if a change has not settled yet.
// One per built panel, shared by every row that defers; its core-ticker callback holds it only weakly.
class FOstrelDeferredSettingCommit : public TSharedFromThis<FOstrelDeferredSettingCommit>
{
public:
	static constexpr float TickIntervalSeconds = 0.1f;
	static constexpr double SettleSeconds = 0.3;

	FOstrelDeferredSettingCommit() = default;
	~FOstrelDeferredSettingCommit();
	FOstrelDeferredSettingCommit(const FOstrelDeferredSettingCommit&) = delete;
	FOstrelDeferredSettingCommit& operator=(const FOstrelDeferredSettingCommit&) = delete;

	// Registers the ticker callback; called once, right after creation.
	void StartTicker();
	// A save of these settings replaces whichever one was waiting (it would write the same file).
	void Schedule(UOstrelGameUserSettings* Settings);
	// Saves once the latest change has settled; false when this object is gone.
	bool Tick(float DeltaSeconds);
	// Runs and clears the waiting save, if any.
	void Flush();
	bool IsPending() const { return static_cast<bool>(PendingCommit); }

	// The waiting save and the platform seconds of the latest scheduled change; a check drives them by hand.
	TFunction<void()> PendingCommit;
	double LastChangeSeconds = 0.0;

private:
	FTSTicker::FDelegateHandle TickerHandle;
};
