#pragma once

#include "Core/Delegate.h"
#include "Engine/GameFramework/GameUserSettings.h"

namespace Scalability
{
// The renderers' own scalability step. A renderer that draws in this process registers here for as long as it lives;
// the step writes the render features a set of quality levels gives (motion blur, volumetric fog) over whatever
// personal choice the user settings set for them, until the settings apply their choices again. A process that never
// renders has no renderer here, so the settings' personal choices stand.
DECLARE_MULTICAST_DELEGATE_OneParam(FOnApplyRendererScalability, const FQualityLevels&);
FOnApplyRendererScalability& OnApplyRendererScalability();

// Runs every registered renderer's step with the levels; false when no renderer listens.
bool ApplyToRenderers(const FQualityLevels& Levels);
} // namespace Scalability
