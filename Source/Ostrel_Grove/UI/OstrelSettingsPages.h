#pragma once

#include "Core/Array.h"
#include "Core/Math/IntPoint.h"
#include "Core/SharedPointer.h"
#include "Core/String.h"

class FOstrelDeferredSettingCommit;
class SWidget;
enum class EOstrelGraphicsDetail : uint8;

// The display modes the Display page offers, one set per built panel. Choosing in its combo boxes changes only
// these, never the settings; "Test display change" previews the choice.
struct FOstrelDisplayChoices
{
	TArray<TSharedPtr<FString>> ResolutionLabels;
	// Parallel to ResolutionLabels.
	TArray<FIntPoint> Resolutions;
	// "Fullscreen", "Borderless", "Windowed": the window modes 0, 1 and 2.
	TArray<TSharedPtr<FString>> WindowModeLabels;
	int32 SelectedResolution = 0;
	int32 SelectedWindowMode = 2;
};

// The section pages of the settings panel, each a vertical list of rows.
namespace OstrelSettingsPages
{
// The current and desktop resolutions (1920 x 1080 without settings), then 1920 x 1080, 1600 x 900 and 1280 x 720,
// each once and only from 640 x 360 up; the current window mode chosen.
TSharedRef<FOstrelDisplayChoices> MakeDisplayChoices();
TSharedRef<SWidget> BuildDisplayPage(const TSharedRef<FOstrelDisplayChoices>& Choices);
// "Keep display" and "Revert" with the countdown, shown while a display preview waits.
TSharedRef<SWidget> BuildDisplayConfirmation();
TSharedRef<SWidget> BuildGraphicsPage(const TSharedRef<FOstrelDeferredSettingCommit>& Commit);
TSharedRef<SWidget> BuildControlsPage(const TSharedRef<FOstrelDeferredSettingCommit>& Commit);
TSharedRef<SWidget> BuildSoundPage(const TSharedRef<FOstrelDeferredSettingCommit>& Commit);
TSharedRef<SWidget> BuildComfortPage(const TSharedRef<FOstrelDeferredSettingCommit>& Commit);

// What the Graphics page shows and writes.
// "Low" (or "Minimal" for the atmosphere) up to 0, "Balanced", "High", and "Ultra" from 3.
FString GraphicsLevelName(EOstrelGraphicsDetail Group, int32 Level);
// The level a click on a group's button cycles to; edge smoothing skips Low.
int32 NextGraphicsLevel(EOstrelGraphicsDetail Group, int32 Level);
// Each side of the display times the scale percent, rounded half up.
FIntPoint ScaledResolution(FIntPoint Display, float ScalePercent);
// The room radius for a slider position: 3 tiles at 0 to 12 at 1.
int32 RoomRadiusFromPosition(float Position);
} // namespace OstrelSettingsPages
