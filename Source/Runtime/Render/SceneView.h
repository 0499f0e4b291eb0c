#pragma once

#include "Core/Math/Color.h"
#include "Core/Math/IntPoint.h"
#include "Core/Math/Rotator.h"
#include "Core/Math/Vector.h"
#include "Engine/Components/PostProcessSettings.h"

class AActor;

// Where a frame is seen from and how big it is. FOVDegrees is the horizontal field of view, as the engine's cameras
// give it. The camera's own post-process settings are laid over the world's with their weight.
struct FSceneView
{
	FVector Location = FVector::ZeroVector;
	FRotator Rotation = FRotator::ZeroRotator;
	float FOVDegrees = 90.0f;
	FIntPoint Size = FIntPoint(1920, 1080);
	float TimeSeconds = 0.0f;
	FPostProcessSettings CameraPostProcess;
	float CameraPostProcessWeight = 0.0f;
	// The camera's fade over the world (not over the widgets): 0 none, 1 the fade colour alone.
	FLinearColor FadeColor = FLinearColor::Black;
	float FadeAmount = 0.0f;
	// Whose eyes these are (the player's view target): its owner-only parts show, its owner-hidden ones do not.
	const AActor* ViewActor = nullptr;
};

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
