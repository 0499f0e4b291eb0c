#pragma once

#include "Core/SharedPointer.h"
#include "Core/String.h"

class FAutomationTestBase;
class SWidget;

// Walks a code-built menu tree as a player's clicks would.
namespace OstrelMenuChecks
{
// Clicks the first visible button, depth first, whose label text block reads Label (ASCII letter case ignored); a
// hidden or collapsed widget is passed over with everything under it. True when a button was clicked.
bool ClickLabelledButton(const FString& Label, const TSharedRef<SWidget>& Widget);
// Clicks one of the settings navigation actions ("Settings & controls", "Sound & chat", "Graphics", "Back to
// overview") under Root and expects it to be there; any other label is refused without an expectation.
bool ExpectNavigationAction(FAutomationTestBase& Check, const TSharedRef<SWidget>& Root, const FString& Label);
} // namespace OstrelMenuChecks
