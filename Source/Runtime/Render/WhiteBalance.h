#pragma once

#include "Core/Math/Color.h"

// The camera's white balance, as a colour scale on the linear scene before grading.
//
// WhiteTemp (Kelvin) and WhiteTint (-1 … 1) name the white the picture is balanced for: light of that colour is shown
// neutral, so a higher temperature (a bluer white) warms the picture and a lower one cools it. The white lies on the
// daylight locus from 4000 K up and on the black-body locus below; a positive tint moves it off the black-body locus
// towards magenta by up to 0.05 in CIE 1960 uv, so the picture turns greener. A Bradford adaptation carries that white
// to the white of 6500 K without tint, so the defaults leave the picture as it is.
//
// The full adaptation is a 3x3 matrix on linear sRGB. The renderer grades with a per-channel scale, so this is the
// matrix applied to grey: exact for greys and whites, close for other colours.
struct FWhiteBalance
{
	static constexpr float NeutralTemp = 6500.0f;

	// The per-channel scale (alpha 1). Temperatures are clamped to 1000 … 15000 K and tints to -1 … 1; a value that
	// is not finite counts as neutral.
	static FLinearColor ComputeScale(float WhiteTemp, float WhiteTint);
};
