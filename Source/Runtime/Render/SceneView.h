#pragma once

#include "Core/CoreTypes.h"
#include "Engine/Rendering/SceneView.h"

// What a frame cost: draw calls and triangles sent for the scene, boxes and sections drawn, local lights in view, and
// the passes of its image effects.
struct FRenderStats
{
	int32 DrawCalls = 0;
	int32 PostProcessPasses = 0;
	int64 Triangles = 0;
	int32 DrawnBoxes = 0;
	int32 DrawnSections = 0;
	int32 VisibleLights = 0;
	// Local lights drawn with shadow cubes.
	int32 ShadowedLights = 0;
	// The exposure the frame was shown with (auto exposure, after the bias).
	float Exposure = 1.0f;
};
