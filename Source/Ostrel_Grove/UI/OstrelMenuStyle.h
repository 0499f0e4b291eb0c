#pragma once

#include "Slate/Styling/SlateTypes.h"

// The look every code-built menu of the game shares: dark, slightly transparent rounded buttons with a thin
// outline (a grey-green family and an amber accent family) and the flat card brushes.
namespace OstrelMenuStyle
{
// A new copy of the amber accent button style.
FButtonStyle MakeAccentButtonStyle();
// A new copy of the grey-green button style with its amber highlight.
FButtonStyle MakeButtonStyle();
// The shared style (accent or plain), built once for the whole run on first use, from any thread.
const FButtonStyle& GetButtonStyle(bool bAccent);
// The shared pair of flat card brushes: the dark green-grey card background and plain white; a progress bar
// draws them as its background and fill.
const FProgressBarStyle& GetCardBrushes();
} // namespace OstrelMenuStyle
