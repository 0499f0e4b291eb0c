/*
 * Checks that a newly created theme has a RoomSize of 1000.
 */
#include "Ostrel_Grove/OstrelLevelTheme.h"
#include <gtest/gtest.h>
TEST(LevelThemeDefaults, Smoke)
{
	UOstrelLevelTheme* Theme = NewObject<UOstrelLevelTheme>();
	EXPECT_EQ(Theme->RoomSize, 1000.0f);
}
