#include "Core/Name.h"

#include <gtest/gtest.h>

TEST(Name, TextsComeBackAsWrittenAndOnlyPlainNumberSuffixesAreKeptApart)
{
	struct FCase
	{
		const TCHAR* Text;
		bool bNumbered;
	};
	const FCase Cases[] = {
		{TEXT("WallBox_G0_41872"), true},
		{TEXT("Wall_0"), true},
		{TEXT("Wall_2147483646"), true},
		// A leading zero, a sign, no digits, no base or a number past int32 stay part of the interned text.
		{TEXT("Wall_07"), false},
		{TEXT("Wall_-3"), false},
		{TEXT("Wall_"), false},
		{TEXT("_5"), false},
		{TEXT("Wall_2147483647"), false},
		{TEXT("Wall_99999999999"), false},
		{TEXT("Wall7"), false},
	};
	for (const FCase& Case : Cases)
	{
		const FName Name(Case.Text);
		EXPECT_EQ(Name.ToString(), FString(Case.Text)) << FString(Case.Text).ToUtf8();
		EXPECT_EQ(Name.GetNumber() != 0, Case.bNumbered) << FString(Case.Text).ToUtf8();
		EXPECT_EQ(Name, FName(FString(Case.Text))) << FString(Case.Text).ToUtf8();
		EXPECT_FALSE(Name.IsNone()) << FString(Case.Text).ToUtf8();
	}
}

TEST(Name, NumberedNamesShareTheirBaseButStayDistinct)
{
	const FName Seven(TEXT("PoolStep_3_4_7"));
	const FName Eight(TEXT("poolstep_3_4_8"));
	EXPECT_EQ(Seven.GetComparisonIndex(), Eight.GetComparisonIndex());
	EXPECT_NE(Seven, Eight);
	EXPECT_NE(GetTypeHash(Seven), GetTypeHash(Eight));
	EXPECT_NE(Seven, FName(TEXT("PoolStep_3_4")));
	// The base keeps its first spelling, whatever the case of later ones; names still compare ignoring case.
	EXPECT_EQ(Eight.ToString(), FString(TEXT("PoolStep_3_4_8")));
	EXPECT_EQ(FName(TEXT("POOLSTEP_3_4_7")), Seven);
	EXPECT_TRUE(Seven.LexicalLess(Eight));
	EXPECT_TRUE(FName(TEXT("None")).IsNone());
	EXPECT_FALSE(FName(TEXT("None_1")).IsNone());
}
