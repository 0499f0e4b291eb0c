#pragma once

#include "Core/Array.h"
#include "Core/Math/Color.h"

// Image files of captured pixels.
class FImageUtils
{
public:
	// An 8-bit RGBA PNG of Width x Height pixels (rows from the top); false when the pixel count does not match the
	// size or the encoder fails.
	static bool PNGCompressImageArray(int32 Width, int32 Height, const TArray<FColor>& Pixels, TArray<uint8>& OutPng);
};
