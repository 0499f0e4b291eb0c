/*
 * Hooks a static step into the scalability delegate for as long as the object lives; the step
 * turns quality levels into two console variables.
 */
#include "Render/RenderFeatureScalability.h"

#include "Core/ConsoleManager.h"
#include "Engine/Rendering/RendererScalability.h"

namespace
{
void SetFeature(const TCHAR* Name, int32 Value)
{
	if (IConsoleVariable* Variable = IConsoleManager::Get().FindConsoleVariable(Name))
	{
		// Must come before Set, since a value held at the game-setting priority would outrank the
		// scalability one.
		Variable->Unset(ECVF_SetByGameSetting);
		Variable->Set(Value, ECVF_SetByScalability);
	}
}
} // namespace

FRenderFeatureScalability::FRenderFeatureScalability()
	: Registration(Scalability::OnApplyRendererScalability().AddStatic(&FRenderFeatureScalability::Apply))
{
}

FRenderFeatureScalability::~FRenderFeatureScalability()
{
	Scalability::OnApplyRendererScalability().Remove(Registration);
}

void FRenderFeatureScalability::Apply(const Scalability::FQualityLevels& Levels)
{
	SetFeature(TEXT("r.MotionBlurQuality"), 0);
	SetFeature(TEXT("r.VolumetricFog"), Levels.ShadowQuality >= 1 ? 1 : 0);
}
