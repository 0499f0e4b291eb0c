// Sound classes and mixes as the audio thread applies them: the class tree, mix fades, pushes counted against pops,
// timed mixes, and class overrides fading to new values and back.

#include "Audio/SoundMixState.h"

#include <gtest/gtest.h>

namespace
{
// Class ids start at 1 because a parent id of 0 marks a class without a parent.
constexpr uint32 Music = 1;
constexpr uint32 Ambience = 2;
constexpr uint32 Hum = 3;
constexpr uint32 Mix = 10;

class SoundMixStateTest : public ::testing::Test
{
protected:
	void SetUp() override
	{
		// Hum sits under ambience; music stands alone.
		State.SetClasses({{Music, 0, 0.8f, 1.0f}, {Ambience, 0, 0.5f, 1.0f}, {Hum, Ambience, 1.0f, 1.0f}});
	}

	// Builds a mix whose one adjuster halves the ambience volume. A negative Duration keeps the
	// mix up until it is popped; a positive one ends it after that many seconds.
	FMixerMixParams MakeMix(float FadeIn, float FadeOut, float Duration, bool bApplyToChildren) const
	{
		FMixerMixParams Params;
		Params.MixId = Mix;
		Params.FadeInTime = FadeIn;
		Params.FadeOutTime = FadeOut;
		Params.Duration = Duration;
		Params.Adjusters = {{Ambience, 0.5f, 1.0f, bApplyToChildren}};
		return Params;
	}

	float Volume(uint32 ClassId) const { return State.GetClassProperties(ClassId).Volume; }

	FSoundMixState State;
};

TEST_F(SoundMixStateTest, ClassesTakeTheirParentsVolumeAndUnknownClassesPlayAtFullVolume)
{
	EXPECT_FLOAT_EQ(Volume(Music), 0.8f);
	// Hum's own 1.0 times its parent's 0.5.
	EXPECT_FLOAT_EQ(Volume(Hum), 0.5f);
	EXPECT_FLOAT_EQ(Volume(99), 1.0f);
	EXPECT_FLOAT_EQ(Volume(0), 1.0f);
	// A loop in a broken tree ends instead of hanging the audio thread.
	State.SetClasses({{4, 5, 0.5f, 1.0f}, {5, 4, 0.5f, 1.0f}});
	// Class 4 takes its own 0.5 times the 0.5 of class 5, and the walk stops on coming back to
	// class 4. Each class in the loop counts once.
	EXPECT_FLOAT_EQ(Volume(4), 0.25f);
}

TEST_F(SoundMixStateTest, AMixFadesInReachesChildrenOnlyWhenAskedAndFadesOutWhenPopped)
{
	for (const bool bApplyToChildren : {false, true})
	{
		// Each pass works on a copy, so the mix pushed in one pass can't affect the next.
		FSoundMixState Fresh = State;
		Fresh.PushMix(MakeMix(1.0f, 2.0f, -1.0f, bApplyToChildren));
		Fresh.Advance(0.5f);
		// The adjuster moves from 1 towards 0.5, so half way it is 0.75, and 0.5 * 0.75 = 0.375.
		EXPECT_FLOAT_EQ(Fresh.GetClassProperties(Ambience).Volume, 0.5f * 0.75f) << "half way into the fade-in";
		Fresh.Advance(0.5f);
		EXPECT_FLOAT_EQ(Fresh.GetClassProperties(Ambience).Volume, 0.25f);
		// The adjuster works on the final volume of its class, not on the value children inherit.
		// Without the flag Hum stays at 0.5 although its parent has dropped to 0.25.
		EXPECT_FLOAT_EQ(Fresh.GetClassProperties(Hum).Volume, bApplyToChildren ? 0.25f : 0.5f);
		EXPECT_FLOAT_EQ(Fresh.GetClassProperties(Music).Volume, 0.8f);
		Fresh.PopMix(Mix);
		// A popped mix stops counting as active at once, though its fade-out still shapes volumes
		// for two more seconds.
		EXPECT_FALSE(Fresh.IsMixActive(Mix));
		Fresh.Advance(1.0f);
		EXPECT_FLOAT_EQ(Fresh.GetClassProperties(Ambience).Volume, 0.5f * 0.75f) << "half way out";
		Fresh.Advance(1.0f);
		EXPECT_FLOAT_EQ(Fresh.GetClassProperties(Ambience).Volume, 0.5f);
	}
}

TEST_F(SoundMixStateTest, AMixPushedTwiceStaysUntilPoppedTwiceAndATimedMixEndsByItself)
{
	State.PushMix(MakeMix(0.0f, 0.0f, -1.0f, false));
	State.PushMix(MakeMix(0.0f, 0.0f, -1.0f, false));
	State.Advance(0.01f);
	State.PopMix(Mix);
	State.Advance(0.01f);
	EXPECT_TRUE(State.IsMixActive(Mix));
	// Two pushes raise a count but don't stack the effect: 0.5 * 0.5 = 0.25, not 0.125.
	EXPECT_FLOAT_EQ(Volume(Ambience), 0.25f);
	State.PopMix(Mix);
	State.Advance(0.01f);
	EXPECT_FLOAT_EQ(Volume(Ambience), 0.5f);

	State.PushMix(MakeMix(0.0f, 0.0f, 2.0f, false));
	State.Advance(1.0f);
	EXPECT_TRUE(State.IsMixActive(Mix));
	State.Advance(1.0f);
	// The small extra step carries the clock past the 2 s duration, so the result doesn't hang on
	// what happens exactly at the boundary.
	State.Advance(0.01f);
	EXPECT_FALSE(State.IsMixActive(Mix));
	EXPECT_FLOAT_EQ(Volume(Ambience), 0.5f);
}

TEST_F(SoundMixStateTest, AnOverrideFadesFromTheCurrentValueAndClearingReturnsToTheMixsOwn)
{
	State.PushMix(MakeMix(0.0f, 0.0f, -1.0f, false));
	State.Advance(0.01f);
	State.SetClassOverride(Mix, Ambience, 1.0f, 1.0f, 0.1f, true);
	State.Advance(0.05f);
	// After 0.05 s of a 0.1 s fade the adjuster is half way from 0.5 to 1, at 0.75.
	EXPECT_NEAR(Volume(Ambience), 0.5f * 0.75f, 1e-6f) << "from the mix's 0.5 half way to 1";
	State.Advance(0.05f);
	// The override replaces the mix's adjuster instead of multiplying it. At 1.0 the class is back
	// at its own 0.5; stacked on the mix it would be 0.25.
	EXPECT_FLOAT_EQ(Volume(Ambience), 0.5f);
	// A second override starts from where the first one got to.
	State.SetClassOverride(Mix, Ambience, 0.0f, 1.0f, 0.1f, true);
	State.Advance(0.05f);
	// Half way from 1 to 0 the adjuster is 0.5, and 0.5 * 0.5 = 0.25. Starting again from the
	// mix's 0.5 would give 0.125.
	EXPECT_NEAR(Volume(Ambience), 0.25f, 1e-6f);
	EXPECT_NEAR(Volume(Hum), 0.25f, 1e-6f) << "the override reaches children";
	State.ClearClassOverride(Mix, Ambience, 0.0f);
	State.Advance(0.01f);
	EXPECT_FLOAT_EQ(Volume(Ambience), 0.25f);
	EXPECT_FLOAT_EQ(Volume(Hum), 0.5f) << "the mix's own adjuster does not reach children";
}

TEST_F(SoundMixStateTest, AnOverrideOfAMixThatIsNotPushedWaitsForThePush)
{
	State.SetClassOverride(Mix, Music, 0.5f, 1.0f, 0.0f, false);
	// The override is remembered but has no effect while its mix is not pushed, so music keeps its
	// 0.8.
	State.Advance(0.01f);
	EXPECT_FLOAT_EQ(Volume(Music), 0.8f);
	State.PushMix(MakeMix(0.0f, 0.0f, -1.0f, false));
	State.Advance(0.01f);
	// The pushed mix has no adjuster for music, so 0.8 * 0.5 = 0.4 can only come from the stored
	// override.
	EXPECT_FLOAT_EQ(Volume(Music), 0.4f);
}
} // namespace
