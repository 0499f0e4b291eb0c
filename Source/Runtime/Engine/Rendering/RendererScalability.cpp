/*
 * Holds the one process-wide event that renderers bind to and broadcasts quality levels through
 * it, reporting whether anything was bound.
 */
#include "Engine/Rendering/RendererScalability.h"

namespace Scalability
{
FOnApplyRendererScalability& OnApplyRendererScalability()
{
	static FOnApplyRendererScalability Event;
	return Event;
}

bool ApplyToRenderers(const FQualityLevels& Levels)
{
	FOnApplyRendererScalability& Event = OnApplyRendererScalability();
	if (!Event.IsBound())
	{
		return false;
	}
	Event.Broadcast(Levels);
	return true;
}
} // namespace Scalability
