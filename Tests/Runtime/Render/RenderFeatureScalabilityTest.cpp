// The renderer's own scalability step: what a set of quality levels gives the render features, over the settings'
// personal values, for exactly as long as a renderer lives.

#include "Render/RenderFeatureScalability.h"

#include "Core/ConsoleManager.h"
#include "Engine/Rendering/RendererScalability.h"
#include "Render/ViewportRenderer.h"

#include <gtest/gtest.h>

namespace
{
IConsoleVariable& Variable(const TCHAR* Name)
{
	IConsoleVariable* Found = IConsoleManager::Get().FindConsoleVariable(Name);
	EXPECT_NE(Found, nullptr) << FString(Name).ToUtf8();
	return *Found;
}

TEST(RenderFeatureScalabilityTest, NoLevelTurnsMotionBlurOnAndFogNeedsMoreThanTheLowestShadows)
{
	IConsoleVariable& Blur = Variable(TEXT("r.MotionBlurQuality"));
	IConsoleVariable& Fog = Variable(TEXT("r.VolumetricFog"));
	const FRenderFeatureScalability Renderer;
	struct FCase
	{
		int32 Level;
		int32 Fog;
	};
	for (const FCase Case : {FCase{0, 0}, FCase{1, 1}, FCase{4, 1}})
	{
		SCOPED_TRACE(Case.Level);
		// The settings' personal choices, which the step replaces.
		Blur.Set(3, ECVF_SetByGameSetting);
		Fog.Set(1 - Case.Fog, ECVF_SetByGameSetting);
		Scalability::FQualityLevels Levels;
		Levels.SetFromSingleQualityLevel(Case.Level);
		ASSERT_TRUE(Scalability::ApplyToRenderers(Levels));
		EXPECT_EQ(Blur.GetInt(), 0);
		EXPECT_EQ(Fog.GetInt(), Case.Fog);
		EXPECT_EQ(Fog.GetFlags() & ECVF_SetByMask, ECVF_SetByScalability);
	}
	// A value a higher priority than the settings' set stays.
	Blur.Set(2, ECVF_SetByConsole);
	Scalability::ApplyToRenderers(Scalability::FQualityLevels());
	EXPECT_EQ(Blur.GetInt(), 2);
	Blur.Unset(ECVF_SetByConsole);
}

TEST(RenderFeatureScalabilityTest, TheStepLastsAsLongAsItsRenderer)
{
	EXPECT_FALSE(Scalability::ApplyToRenderers(Scalability::FQualityLevels()));
	{
		const std::unique_ptr<FViewportRenderer> Renderer = FViewportRenderer::CreateHeadless(FIntPoint(64, 64));
		ASSERT_NE(Renderer, nullptr) << "no headless OpenGL 4.5 context";
		EXPECT_TRUE(Scalability::ApplyToRenderers(Scalability::FQualityLevels()));
	}
	EXPECT_FALSE(Scalability::ApplyToRenderers(Scalability::FQualityLevels()));
	IConsoleVariable& Blur = Variable(TEXT("r.MotionBlurQuality"));
	Blur.Set(3, ECVF_SetByGameSetting);
	Scalability::ApplyToRenderers(Scalability::FQualityLevels());
	EXPECT_EQ(Blur.GetInt(), 3) << "no renderer withdraws a personal choice";
	Blur.Unset(ECVF_SetByGameSetting);
}
} // namespace
