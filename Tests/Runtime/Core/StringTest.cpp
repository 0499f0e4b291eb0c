/*
 * Checks FString formatting, UTF-8 conversion, comparison, search, slicing, splitting and the Lex
 * parsing helpers against fixed results. The tests share no state and can run in any order. Since
 * == on strings ignores ASCII case, checks where case matters go through Equals instead.
 */
#include "Core/String.h"

#include <gtest/gtest.h>

namespace
{
// Actual is formatted while the table is built, so Format serves only as the label in a failure
// message and may be shorter than the format really used, as in the "%s" row.
struct FPrintfCase
{
	const TCHAR* Format;
	FString Expected;
	FString Actual;
};

TEST(String, PrintfFormatsEachConversionLikeC)
{
	// -1 read as an unsigned 32-bit number is 4294967295, and 1 << 40 needs the 64-bit conversion.
	// 2.25000001 lies just above the midpoint, so one decimal gives 2.3.
	const FPrintfCase Cases[] = {
		{TEXT("%d"), TEXT("-42"), FString::Printf(TEXT("%d"), -42)},
		{TEXT("%u"), TEXT("4294967295"), FString::Printf(TEXT("%u"), -1)},
		{TEXT("%lld"), TEXT("1099511627776"), FString::Printf(TEXT("%lld"), int64(1) << 40)},
		{TEXT("%s"), TEXT("[héllo]"), FString::Printf(TEXT("[%s]"), TEXT("héllo"))},
		{TEXT("%f"), TEXT("1.500000"), FString::Printf(TEXT("%f"), 1.5f)},
		{TEXT("%.1f"), TEXT("2.3"), FString::Printf(TEXT("%.1f"), 2.25000001)},
		{TEXT("%3.3f"), TEXT("X=0.125"), FString::Printf(TEXT("X=%3.3f"), 0.125)},
		{TEXT("%.6g"), TEXT("0.333333"), FString::Printf(TEXT("%.6g"), 1.0 / 3.0)},
		{TEXT("%5s|%-3d|"), TEXT("   ab|7  |"), FString::Printf(TEXT("%5s|%-3d|"), TEXT("ab"), 7)},
		{TEXT("%%"), TEXT("100%"), FString::Printf(TEXT("%d%%"), 100)},
		{TEXT("%02X"), TEXT("0A"), FString::Printf(TEXT("%02X"), 10)},
	};
	for (const FPrintfCase& Case : Cases)
	{
		// With == a result of "0a" would pass for "0A".
		EXPECT_TRUE(Case.Actual.Equals(Case.Expected, ESearchCase::CaseSensitive))
			<< Case.Actual.ToUtf8() << " from " << FString(Case.Format).ToUtf8();
	}
}

TEST(String, LengthCountsUtf16UnitsAndUtf8RoundTrips)
{
	const FString Emoji = FString::FromUtf8("a\xF0\x9F\x98\x80z");
	// The four-byte sequence becomes a surrogate pair, so the length is 1 + 2 + 1 units.
	EXPECT_EQ(Emoji.Len(), 4);
	EXPECT_EQ(Emoji.ToUtf8(), "a\xF0\x9F\x98\x80z");
	// A truncated sequence becomes a replacement character instead of swallowing the next byte.
	EXPECT_EQ(FString::FromUtf8("\xE2\x82z").ToUtf8(), "\xEF\xBF\xBD\xEF\xBF\xBDz");
}

TEST(String, EqualityAndSearchIgnoreAsciiCaseOnlyWhenAsked)
{
	EXPECT_TRUE(FString(TEXT("Level0")) == FString(TEXT("LEVEL0")));
	// Without a search case Equals is case-sensitive, unlike ==.
	EXPECT_FALSE(FString(TEXT("Level0")).Equals(TEXT("LEVEL0")));
	EXPECT_TRUE(FString(TEXT("Level0")).Equals(TEXT("LEVEL0"), ESearchCase::IgnoreCase));
	// Case is folded for ASCII letters alone, so these two differ even when case is ignored.
	EXPECT_FALSE(FString(TEXT("Ä")).Equals(TEXT("ä"), ESearchCase::IgnoreCase));
	EXPECT_TRUE(FString(TEXT("PoolRooms")).StartsWith(TEXT("pool")));
	EXPECT_FALSE(FString(TEXT("PoolRooms")).StartsWith(TEXT("pool"), ESearchCase::CaseSensitive));
	EXPECT_TRUE(FString(TEXT("save.json.pending")).EndsWith(TEXT(".PENDING")));
	// Searching from the end still returns an index counted from the start: 4, where a forward
	// search would give 1.
	EXPECT_EQ(FString(TEXT("abcabc")).Find(TEXT("BC"), ESearchCase::IgnoreCase, ESearchDir::FromEnd), 4);
	// Strings that are equal under == must hash alike, or a map lookup with other casing would
	// miss its key.
	EXPECT_EQ(GetTypeHash(FString(TEXT("TheHub"))), GetTypeHash(FString(TEXT("thehub"))));
	// A star gives back what it took when the rest of the pattern does not match after it.
	EXPECT_TRUE(FString(TEXT("Translucency/SLW_Water")).MatchesWildcard(TEXT("*slw*")));
	EXPECT_FALSE(FString(TEXT("Translucency/SLW_Water")).MatchesWildcard(TEXT("*slw*"), ESearchCase::CaseSensitive));
	// Stopping at the first "b" leaves "bZ" unmatched after "?", so the star has to grow to "XbY"
	// and let "b?" take "bZ".
	EXPECT_TRUE(FString(TEXT("aXbYbZ")).MatchesWildcard(TEXT("a*b?")));
	EXPECT_FALSE(FString(TEXT("aXbYbZ")).MatchesWildcard(TEXT("a*c")));
	EXPECT_TRUE(FString().MatchesWildcard(TEXT("**")));
	EXPECT_FALSE(FString(TEXT("BasePass")).MatchesWildcard(TEXT("")));
}

TEST(String, SlicingClampsOutOfRangeRequests)
{
	const FString Text(TEXT("abcdef"));
	EXPECT_EQ(Text.Left(2), TEXT("ab"));
	EXPECT_EQ(Text.Left(99), TEXT("abcdef"));
	EXPECT_EQ(Text.Right(2), TEXT("ef"));
	EXPECT_EQ(Text.Mid(4), TEXT("ef"));
	EXPECT_EQ(Text.Mid(4, 99), TEXT("ef"));
	EXPECT_TRUE(Text.Mid(10, 2).IsEmpty());
	// The range is clamped, not moved: -2 with count 4 covers -2 to 1, of which 0 and 1 exist.
	// Moving the start to 0 would give "abcd".
	EXPECT_EQ(Text.Mid(-2, 4), TEXT("ab"));
	EXPECT_EQ(Text.LeftChop(2), TEXT("abcd"));
	EXPECT_EQ(Text.RightChop(2), TEXT("cdef"));
	EXPECT_EQ(FString(TEXT("  \t x y \r\n")).TrimStartAndEnd(), TEXT("x y"));
}

TEST(String, SplitReplaceAndParse)
{
	FString Left, Right;
	ASSERT_TRUE(FString(TEXT("Key=Value=More")).Split(TEXT("="), &Left, &Right));
	EXPECT_EQ(Left, TEXT("Key"));
	EXPECT_EQ(Right, TEXT("Value=More"));
	// From the end the last separator splits, giving "a.b" and "c".
	ASSERT_TRUE(FString(TEXT("a.b.c")).Split(TEXT("."), &Left, &Right, ESearchCase::IgnoreCase, ESearchDir::FromEnd));
	EXPECT_EQ(Left, TEXT("a.b"));
	EXPECT_FALSE(FString(TEXT("abc")).Split(TEXT("="), &Left, &Right));

	EXPECT_EQ(FString(TEXT("aAa")).Replace(TEXT("a"), TEXT("b"), ESearchCase::CaseSensitive), TEXT("bAb"));
	// Replaced text is not searched again; each "a" turns into two, once, for six in total.
	EXPECT_TRUE(FString(TEXT("aaa")).Replace(TEXT("a"), TEXT("aa")).Equals(TEXT("aaaaaa")));

	TArray<FString> Pieces;
	// Culling drops the empty pieces and leaves "a" and "b"; without it the pieces are "a", "",
	// "b" and "". The second call also has to clear the array, or Pieces[1] would still be "b".
	EXPECT_EQ(FString(TEXT("a,,b,")).ParseIntoArray(Pieces, TEXT(","), true), 2);
	EXPECT_EQ(FString(TEXT("a,,b,")).ParseIntoArray(Pieces, TEXT(","), false), 4);
	EXPECT_TRUE(Pieces[1].IsEmpty());
}

TEST(String, LexConversions)
{
	int32 Number = 7;
	EXPECT_TRUE(LexTryParseString(Number, TEXT(" 42 ")));
	EXPECT_EQ(Number, 42);
	// A failed try-parse leaves Number as it was. Trailing text fails it, and so does 99999999999,
	// which is above the int32 maximum of 2147483647.
	EXPECT_FALSE(LexTryParseString(Number, TEXT("42abc")));
	EXPECT_FALSE(LexTryParseString(Number, TEXT("99999999999")));
	EXPECT_EQ(Number, 42);
	// Unlike the try form, this takes the leading digits and gives 0 when there are none.
	LexFromString(Number, TEXT("12abc"));
	EXPECT_EQ(Number, 12);
	LexFromString(Number, TEXT("abc"));
	EXPECT_EQ(Number, 0);

	bool bFlag = false;
	LexFromString(bFlag, TEXT("True"));
	EXPECT_TRUE(bFlag);
	EXPECT_EQ(LexToString(true), TEXT("true"));
	EXPECT_TRUE(LexToString(0.5f).Equals(TEXT("0.5")));
	EXPECT_TRUE(FString::SanitizeFloat(3.0).Equals(TEXT("3.0")));
	// Widened to double, 0.1f is about 0.1000000015, so the digits must be rounded before trailing
	// zeros are cut.
	EXPECT_TRUE(FString::SanitizeFloat(0.1f).Equals(TEXT("0.1")));
	// A tiny negative number that rounds to zero must lose its sign too, not print as "-0.0".
	EXPECT_TRUE(FString::SanitizeFloat(-0.0000001).Equals(TEXT("0.0")));
	EXPECT_TRUE(FString::SanitizeFloat(2.5, 0).Equals(TEXT("2.5")));
	// The second argument is the least number of decimals: 0 lets "2" stand bare but does not
	// shorten 2.5.
	EXPECT_TRUE(FString::SanitizeFloat(2.0, 0).Equals(TEXT("2")));
}
} // namespace
