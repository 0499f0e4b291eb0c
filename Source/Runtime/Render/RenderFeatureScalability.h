#pragma once

#include "Core/Delegate.h"

namespace Scalability
{
struct FQualityLevels;
}

// The renderer's own scalability step, registered for as long as the object lives (one per renderer): a set of
// quality levels gives the render features this renderer draws. No level turns motion blur on, which only the player
// may choose; volumetric fog is drawn above the lowest shadow quality. The step withdraws the settings' personal
// values of these features and writes its own with the scalability priority, so they hold until the settings apply
// their choices again.
class FRenderFeatureScalability
{
public:
	FRenderFeatureScalability();
	~FRenderFeatureScalability();
	FRenderFeatureScalability(const FRenderFeatureScalability&) = delete;
	FRenderFeatureScalability& operator=(const FRenderFeatureScalability&) = delete;

	static void Apply(const Scalability::FQualityLevels& Levels);

private:
	FDelegateHandle Registration;
};
