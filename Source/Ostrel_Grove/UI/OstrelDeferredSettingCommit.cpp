/*
 * Delays saving the settings until changes stop arriving. Each Schedule call replaces the waiting
 * save and restarts the quiet period, a core ticker checks it, and Flush runs the save from the
 * tick or from the destructor.
 */
#include "Ostrel_Grove/UI/OstrelDeferredSettingCommit.h"

#include "Core/PlatformTime.h"
#include "CoreUObject/WeakObjectPtr.h"
#include "Ostrel_Grove/UI/OstrelGameUserSettings.h"

#include <utility>

FOstrelDeferredSettingCommit::~FOstrelDeferredSettingCommit()
{
	FTSTicker::RemoveTicker(TickerHandle);
	// The panel is going: an unsettled last change is written now, once.
	Flush();
}

void FOstrelDeferredSettingCommit::StartTicker()
{
	// AsShared needs an object already owned by a shared pointer, so this cannot move into the
	// constructor. Once the object is gone, the callback returns false, which ends the ticker.
	const TWeakPtr<FOstrelDeferredSettingCommit> WeakThis = AsShared();
	TickerHandle = FTSTicker::GetCoreTicker().AddTicker(TEXT("OstrelDeferredSettingCommit"), TickIntervalSeconds, [WeakThis](float DeltaSeconds) {
		const TSharedPtr<FOstrelDeferredSettingCommit> Commit = WeakThis.Pin();
		return Commit && Commit->Tick(DeltaSeconds);
	});
}

void FOstrelDeferredSettingCommit::Schedule(UOstrelGameUserSettings* Settings)
{
	const TWeakObjectPtr<UOstrelGameUserSettings> WeakSettings = Settings;
	PendingCommit = [WeakSettings] {
		if (UOstrelGameUserSettings* Live = WeakSettings.Get())
		{
			Live->SaveSettings();
		}
	};
	// Changes at 0.0, 0.2 and 0.4 s therefore give one save, at about 0.7 s.
	LastChangeSeconds = FPlatformTime::Seconds();
}

bool FOstrelDeferredSettingCommit::Tick(float DeltaSeconds)
{
	if (PendingCommit && FPlatformTime::Seconds() - LastChangeSeconds >= SettleSeconds)
	{
		Flush();
	}
	return true;
}

void FOstrelDeferredSettingCommit::Flush()
{
	// Cleared before it runs, so a second flush cannot save again.
	TFunction<void()> Commit = std::move(PendingCommit);
	PendingCommit = nullptr;
	if (Commit)
	{
		Commit();
	}
}
