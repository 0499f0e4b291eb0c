/*
 * Gets a rendered frame as an array of pixels and measures, compares or saves such arrays.
 * CaptureFrame makes the array the other functions take; it carries no dimensions, so callers pass
 * the picture's width and height along with it where they are needed.
 */
#include "Support/ScreenshotCapture.h"

#include "Core/FileHelper.h"
#include "Core/Math/MathUtility.h"
#include "Engine/GameFramework/GameViewportClient.h"
#include "Engine/GameFramework/ScreenshotRequest.h"
#include "Engine/Rendering/ImageUtils.h"
#include "Render/ViewportRenderer.h"

#include <filesystem>

FRegionColor MeanRegionColor(const TArray<FColor>& Pixels, int32 Width, int32 Height, double X0, double Y0, double X1, double Y1)
{
	FRegionColor Mean;
	// An empty capture or a wrong size gives black instead of reading out of range.
	if (Pixels.Num() != Width * Height)
	{
		return Mean;
	}
	int64 Count = 0;
	// Bounds are cut down to whole pixels and the end is excluded, so regions that share an edge
	// share no pixel: with Height 101, 0.5 becomes row 50. The fractions must stay within 0 and 1.
	for (int32 Y = static_cast<int32>(Y0 * Height); Y < static_cast<int32>(Y1 * Height); ++Y)
	{
		for (int32 X = static_cast<int32>(X0 * Width); X < static_cast<int32>(X1 * Width); ++X)
		{
			const FColor& Pixel = Pixels[Y * Width + X];
			Mean.R += Pixel.R;
			Mean.G += Pixel.G;
			Mean.B += Pixel.B;
			++Count;
		}
	}
	if (Count > 0)
	{
		Mean.R /= Count;
		Mean.G /= Count;
		Mean.B /= Count;
	}
	return Mean;
}

TArray<FColor> CaptureFrame(FViewportRenderer& Renderer, UWorld* World, const FSceneView& View, const FSlateWindowElementList* Interface,
	FRenderStats* OutStats)
{
	TArray<FColor> Pixels;
	// The listener is in place before the request and the render, and is removed before returning
	// because it refers to the local Pixels.
	const FDelegateHandle Handle = UGameViewportClient::OnScreenshotCaptured().AddLambda(
		[&Pixels](int32, int32, const TArray<FColor>& Captured) { Pixels = Captured; });
	FScreenshotRequest::RequestScreenshot(TEXT("capture"), Interface != nullptr, false);
	const FRenderStats Stats = Renderer.RenderFrame(World, View, Interface);
	UGameViewportClient::OnScreenshotCaptured().Remove(Handle);
	if (OutStats)
	{
		*OutStats = Stats;
	}
	return Pixels;
}

bool SaveScreenshotPng(const TArray<FColor>& Pixels, int32 Width, int32 Height, const FString& Path)
{
	TArray<uint8> Png;
	if (!FImageUtils::PNGCompressImageArray(Width, Height, Pixels, Png))
	{
		return false;
	}
	// Taking an error code keeps a folder failure from throwing; it then shows as a failed save.
	std::error_code Ignored;
	std::filesystem::create_directories(std::filesystem::path(Path.ToUtf8()).parent_path(), Ignored);
	return FFileHelper::SaveArrayToFile(Png, *Path);
}

int32 CountDifferentPixels(const TArray<FColor>& A, const TArray<FColor>& B)
{
	// Starts from the difference in length: 10 pixels against 7 begin at 3, then the first 7 are
	// compared.
	int32 Count = FMath::Abs(A.Num() - B.Num());
	for (int32 Index = 0; Index < FMath::Min(A.Num(), B.Num()); ++Index)
	{
		Count += A[Index] == B[Index] ? 0 : 1;
	}
	return Count;
}
