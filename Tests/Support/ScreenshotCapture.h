#pragma once

#include "Core/Array.h"
#include "Core/Math/Color.h"
#include "Core/String.h"
#include "Render/SceneView.h"

class FSlateWindowElementList;
class FViewportRenderer;
class UWorld;

// Mean colour of a region of an image, in 0..255 per channel.
struct FRegionColor
{
	double R = 0.0;
	double G = 0.0;
	double B = 0.0;
	double Luma() const { return 0.2126 * R + 0.7152 * G + 0.0722 * B; }
};

// Mean colour of the part [X0, X1) x [Y0, Y1) of a Width x Height image, in fractions of its width and height.
FRegionColor MeanRegionColor(const TArray<FColor>& Pixels, int32 Width, int32 Height, double X0, double Y0, double X1, double Y1);

// How many pixels two pictures differ in (a pixel past the shorter's end counts as different).
int32 CountDifferentPixels(const TArray<FColor>& A, const TArray<FColor>& B);

// Renders one frame of the world from the view, with the interface's display list over it when given, and reads the
// pixels back through a screenshot listener (empty when none arrived).
TArray<FColor> CaptureFrame(FViewportRenderer& Renderer, UWorld* World, const FSceneView& View,
	const FSlateWindowElementList* Interface = nullptr, FRenderStats* OutStats = nullptr);

// Writes the image as a PNG file (its folder made if missing), for a person to look at; false when it could not.
bool SaveScreenshotPng(const TArray<FColor>& Pixels, int32 Width, int32 Height, const FString& Path);
