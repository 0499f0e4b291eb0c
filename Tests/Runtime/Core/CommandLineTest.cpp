/*
 * Checks that an argument vector is joined into one command line that the parser can take apart
 * again, and that the shared command line can be set, extended and cleared.
 */
#include "Core/CommandLine.h"
#include "Core/Parse.h"

#include "Runtime/Core/PlatformTestSupport.h"

#include <gtest/gtest.h>

namespace
{
TEST(CommandLine, BuildFromArgVQuotesArgumentsWithBlanks)
{
	const char* Arguments[] = {"/opt/game/OstrelGrove", "-server", "-SavedDir=/tmp/a b", "two words", "-Title=\"kept\"", "-ExitAfterSeconds=1"};
	const FString Built = FCommandLine::BuildFromArgV(6, Arguments);
	// Entry 0, the program path, is dropped. A blank calls for quotes, placed after the '=' when
	// there is one, and quotes already present are not doubled.
	EXPECT_EQ(Built.ToUtf8(), "-server -SavedDir=\"/tmp/a b\" \"two words\" -Title=\"kept\" -ExitAfterSeconds=1");

	FString SavedDir;
	EXPECT_TRUE(FParse::Value(*Built, TEXT("-SavedDir="), SavedDir));
	EXPECT_EQ(SavedDir.ToUtf8(), "/tmp/a b");
	EXPECT_TRUE(FParse::Param(*Built, TEXT("server")));
	EXPECT_FALSE(FParse::Param(*Built, TEXT("words")));
	EXPECT_TRUE(FCommandLine::BuildFromArgV(1, Arguments).IsEmpty());
}

TEST(CommandLine, SetGetAndAppend)
{
	PlatformTest::FScopedCommandLine Scoped(TEXT("-server"));
	EXPECT_TRUE(FCommandLine::IsInitialized());
	EXPECT_EQ(FString(FCommandLine::Get()).ToUtf8(), "-server");
	FCommandLine::Append(TEXT(" -log"));
	EXPECT_TRUE(FParse::Param(FCommandLine::Get(), TEXT("log")));
	FCommandLine::Set(nullptr);
	EXPECT_EQ(FString(FCommandLine::Get()).ToUtf8(), "");
}
} // namespace
