/*
 * Checks the colour scale computed from a temperature and a tint: neutral input changes nothing, a
 * higher temperature raises red and lowers blue, and tint moves green against the other two. Most
 * checks compare one scale with another, so they pin directions and limits rather than an exact
 * curve.
 */
#include "Render/WhiteBalance.h"

#include <gtest/gtest.h>

#include <limits>

namespace
{
double Luminance(const FLinearColor& Scale)
{
	// The Rec. 709 weights for linear colour. They add up to 1, so a scale of (1, 1, 1) gives 1
	// and the result is the brightness a white of 1 would end up with.
	return 0.2126 * Scale.R + 0.7152 * Scale.G + 0.0722 * Scale.B;
}

TEST(WhiteBalanceTest, SixtyFiveHundredKelvinWithoutTintLeavesThePictureAlone)
{
	const FLinearColor Scale = FWhiteBalance::ComputeScale(FWhiteBalance::NeutralTemp, 0.0f);
	EXPECT_FLOAT_EQ(Scale.R, 1.0f);
	EXPECT_FLOAT_EQ(Scale.G, 1.0f);
	EXPECT_FLOAT_EQ(Scale.B, 1.0f);
	EXPECT_FLOAT_EQ(Scale.A, 1.0f);
}

TEST(WhiteBalanceTest, BalancingForABluerWhiteWarmsThePictureAndForARedderOneCoolsIt)
{
	// Temperatures in rising order, across the change from the black-body to the daylight locus at 4000 K.
	const float Temps[] = {3000.0f, 3900.0f, 4100.0f, 5000.0f, 6000.0f, 6500.0f, 7200.0f, 9000.0f, 12000.0f};
	// Each temperature is compared with its neighbour, so a jump the wrong way between 3900 and
	// 4100 K, where the locus changes, would fail.
	FLinearColor Previous = FWhiteBalance::ComputeScale(Temps[0], 0.0f);
	for (int32 Index = 1; Index < static_cast<int32>(std::size(Temps)); ++Index)
	{
		SCOPED_TRACE(Temps[Index]);
		const FLinearColor Scale = FWhiteBalance::ComputeScale(Temps[Index], 0.0f);
		EXPECT_GT(Scale.R, Previous.R);
		EXPECT_LT(Scale.B, Previous.B);
		// A balance moves colour, not brightness: grey keeps its luminance within a few percent.
		if (Temps[Index] >= 4000.0f)
		{
			EXPECT_NEAR(Luminance(Scale), 1.0, 0.03);
		}
		Previous = Scale;
	}
	const FLinearColor Warm = FWhiteBalance::ComputeScale(7200.0f, 0.0f);
	EXPECT_GT(Warm.R, 1.03f);
	EXPECT_LT(Warm.B, 0.93f);
}

TEST(WhiteBalanceTest, APositiveTintBalancesForAMagentaWhiteSoThePictureTurnsGreener)
{
	for (const float Temp : {4500.0f, 6500.0f, 9000.0f})
	{
		SCOPED_TRACE(Temp);
		const FLinearColor Plain = FWhiteBalance::ComputeScale(Temp, 0.0f);
		const FLinearColor Green = FWhiteBalance::ComputeScale(Temp, 0.3f);
		const FLinearColor Magenta = FWhiteBalance::ComputeScale(Temp, -0.3f);
		// Ratios are compared because a tint may move all three channels at once; green against
		// red and blue shows the shift in hue alone.
		EXPECT_GT(Green.G / Green.R, Plain.G / Plain.R);
		EXPECT_GT(Green.G / Green.B, Plain.G / Plain.B);
		EXPECT_LT(Magenta.G / Magenta.R, Plain.G / Plain.R);
		EXPECT_LT(Magenta.G / Magenta.B, Plain.G / Plain.B);
	}
}

TEST(WhiteBalanceTest, OutOfRangeAndBrokenValuesStayUsable)
{
	// Each row pairs an input with the ordinary one that must give the same scale. Temperatures
	// clamp to 1000 to 15000 and tints to -1 to 1, so 40000 acts as 15000. NaN and infinity become
	// the neutral 6500 and 0 instead: infinity is not clamped to 15000.
	const struct
	{
		float Temp;
		float Tint;
		float SameTemp;
		float SameTint;
	} Cases[] = {
		{500.0f, 0.0f, 1000.0f, 0.0f},
		{40000.0f, 0.0f, 15000.0f, 0.0f},
		{6500.0f, 3.0f, 6500.0f, 1.0f},
		{6500.0f, -3.0f, 6500.0f, -1.0f},
		{std::numeric_limits<float>::quiet_NaN(), 0.0f, 6500.0f, 0.0f},
		{std::numeric_limits<float>::infinity(), std::numeric_limits<float>::quiet_NaN(), 6500.0f, 0.0f},
	};
	for (const auto& Case : Cases)
	{
		SCOPED_TRACE(Case.Temp);
		const FLinearColor Scale = FWhiteBalance::ComputeScale(Case.Temp, Case.Tint);
		const FLinearColor Same = FWhiteBalance::ComputeScale(Case.SameTemp, Case.SameTint);
		EXPECT_FLOAT_EQ(Scale.R, Same.R);
		EXPECT_FLOAT_EQ(Scale.G, Same.G);
		EXPECT_FLOAT_EQ(Scale.B, Same.B);
		// No channel is ever pushed below black.
		EXPECT_GE(Scale.R, 0.0f);
		EXPECT_GE(Scale.G, 0.0f);
		EXPECT_GE(Scale.B, 0.0f);
	}
	EXPECT_FLOAT_EQ(FWhiteBalance::ComputeScale(1000.0f, 0.0f).R, 0.0f) << "the coolest white takes all of red";
}
} // namespace
