#pragma once

#include "Core/Json/JsonObject.h"
#include "Core/SharedPointer.h"
#include "Core/String.h"

class UPostProcessComponent;
struct FSceneView;

// The exposure review of the route into Level !: the level's post-process component is given four auto-exposure
// ranges in turn; each is left to settle, then the local player's final exposure is written down and the view is
// photographed; at the end the theme's own range is put back. This is the review's progress, one decision per update.
class FNetworkViewportExposureReview
{
public:
	static constexpr int32 ReviewCount = 4;
	// A range settles for at least this many updates and this long.
	static constexpr int32 SettleUpdates = 60;
	static constexpr double SettleSeconds = 4.0;

	struct FRange
	{
		float Min = 0.0f;
		float Max = 0.0f;
	};
	// The requested auto-exposure range of a review (0 to 3), in EV100.
	static FRange GetRequestedRange(int32 Review);

	enum class EAction : uint8
	{
		// Nothing more to do this update.
		Wait,
		// The current review has settled: write it down and photograph it (then SetPendingScreenshot).
		Capture,
		// Every review is written and the theme's range is back.
		Done,
	};
	// Moves the review on by one update at Now (platform seconds): waits for the pending screenshot to exist, then
	// starts the next review's range on Component, counts the settling and asks for the capture once it has settled;
	// after the last screenshot it puts ThemeRange back on Component.
	EAction Advance(UPostProcessComponent& Component, const FRange& ThemeRange, double Now, bool bPendingScreenshotExists);
	void SetPendingScreenshot(const FString& Path) { PendingScreenshot = Path; }
	const FString& GetPendingScreenshot() const { return PendingScreenshot; }
	int32 GetReviewNumber() const { return ReviewNumber; }

	// What a review writes down: with a fresh view of the local player (null when none could be calculated) its final
	// exposure, grading and eye adaptation, then the requested range and the component's weight and switch.
	static TSharedRef<FJsonObject> BuildReport(const FSceneView* View, const FRange& Requested, const UPostProcessComponent& Component);

private:
	int32 ReviewNumber = 0;
	// Platform seconds; 0 while no review is settling.
	double SettleStart = 0.0;
	int32 SettleUpdateCount = 0;
	FString PendingScreenshot;
};
