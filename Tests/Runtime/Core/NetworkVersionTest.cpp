/*
 * Checks that the static version values read back as set, and that the default compatibility rule
 * accepts equal numbers only. The values are shared by the whole process, so the test that changes
 * them puts the earlier ones back.
 */
#include "Core/NetworkVersion.h"

#include <gtest/gtest.h>

namespace
{
TEST(NetworkVersion, KeepsTheValuesTheGameSets)
{
	const FString PreviousProject = FNetworkVersion::GetProjectVersion();
	const uint32 PreviousProtocol = FNetworkVersion::GetGameNetworkProtocolVersion();
	const uint32 PreviousCompatible = FNetworkVersion::GetGameCompatibleNetworkProtocolVersion();

	FNetworkVersion::SetProjectVersion(TEXT("2026.10.22.35"));
	FNetworkVersion::SetGameNetworkProtocolVersion(2026102235);
	FNetworkVersion::SetGameCompatibleNetworkProtocolVersion(2026102234);
	EXPECT_EQ(FNetworkVersion::GetProjectVersion().ToUtf8(), "2026.10.22.35");
	EXPECT_EQ(FNetworkVersion::GetGameNetworkProtocolVersion(), 2026102235u);
	EXPECT_EQ(FNetworkVersion::GetGameCompatibleNetworkProtocolVersion(), 2026102234u);

	// EXPECT checks do not leave the test on failure, so the restore also runs after a mismatch.
	FNetworkVersion::SetProjectVersion(*PreviousProject);
	FNetworkVersion::SetGameNetworkProtocolVersion(PreviousProtocol);
	FNetworkVersion::SetGameCompatibleNetworkProtocolVersion(PreviousCompatible);
}

TEST(NetworkVersion, DefaultCompatibilityIsEquality)
{
	EXPECT_TRUE(FNetworkVersion::IsNetworkCompatible(2026102235, 2026102235));
	// Being one apart is already incompatible, and zero is no wildcard.
	EXPECT_FALSE(FNetworkVersion::IsNetworkCompatible(2026102235, 2026102234));
	EXPECT_FALSE(FNetworkVersion::IsNetworkCompatible(0, 2026102235));
}
} // namespace
