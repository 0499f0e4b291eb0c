#pragma once

#include "Core/Array.h"
#include "Core/Math/Color.h"
#include "Core/String.h"

// Image files of captured pixels.
class FImageUtils
{
public:
	// An 8-bit RGBA PNG of Width x Height pixels (rows from the top); false when the pixel count does not match the
	// size or the encoder fails.
	static bool PNGCompressImageArray(int32 Width, int32 Height, const TArray<FColor>& Pixels, TArray<uint8>& OutPng);
	// Decodes a PNG of any colour type and depth into 8-bit pixels (rows from the top); false, with OutError saying
	// why, for bytes that are not a whole PNG or an image larger than MaxPngSide on a side.
	static bool PNGDecompressImage(const TArray<uint8>& Png, int32& OutWidth, int32& OutHeight, TArray<FColor>& OutPixels, FString& OutError);
	static constexpr int32 MaxPngSide = 8192;
};
