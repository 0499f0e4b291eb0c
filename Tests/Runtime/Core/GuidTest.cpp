/*
 * Pins down how FGuid turns its four 32-bit words into text and back, and how it behaves as a
 * value and as a key. One sample goes through the supported layouts, while a table of near misses
 * must be refused without touching the output. Generated identifiers are checked for their version
 * and variant digits, a lossless round trip and absence of repeats.
 */
#include "Core/Guid.h"
#include "Core/Map.h"
#include "Core/Set.h"

#include <gtest/gtest.h>

namespace
{
// Two words begin with a zero digit, so lost padding would show, and all words differ, so a
// swapped order would show too.
constexpr FGuid Sample(0x01234567u, 0x89ABCDEFu, 0x0BADF00Du, 0xDEADBEEFu);

// Compares case-sensitively, because some of the layouts differ only in the case of their letters.
void ExpectText(const FString& Actual, const TCHAR* Expected)
{
	EXPECT_TRUE(Actual.Equals(Expected, ESearchCase::CaseSensitive)) << Actual.ToUtf8() << " vs " << FString(Expected).ToUtf8();
}

TEST(Guid, StringFormsPlaceTheWordsAsTheEngineDoes)
{
	struct FCase
	{
		EGuidFormats Format;
		const TCHAR* Expected;
	};
	const FCase Cases[] = {
		{EGuidFormats::Digits, TEXT("0123456789ABCDEF0BADF00DDEADBEEF")},
		{EGuidFormats::DigitsLower, TEXT("0123456789abcdef0badf00ddeadbeef")},
		{EGuidFormats::DigitsWithHyphens, TEXT("01234567-89AB-CDEF-0BAD-F00DDEADBEEF")},
		{EGuidFormats::DigitsWithHyphensLower, TEXT("01234567-89ab-cdef-0bad-f00ddeadbeef")},
		{EGuidFormats::DigitsWithHyphensInBraces, TEXT("{01234567-89AB-CDEF-0BAD-F00DDEADBEEF}")},
	};
	for (const FCase& Case : Cases)
	{
		ExpectText(Sample.ToString(Case.Format), Case.Expected);
		FGuid Parsed;
		// Parse has to recognise the layout by itself, whereas ParseExact below is told which one
		// to expect.
		EXPECT_TRUE(FGuid::Parse(Case.Expected, Parsed)) << FString(Case.Expected).ToUtf8();
		EXPECT_EQ(Parsed, Sample);
		FGuid Exact;
		EXPECT_TRUE(FGuid::ParseExact(Case.Expected, Case.Format, Exact));
		EXPECT_EQ(Exact, Sample);
	}
	ExpectText(Sample.ToString(), TEXT("0123456789ABCDEF0BADF00DDEADBEEF"));
	ExpectText(LexToString(Sample), TEXT("0123456789ABCDEF0BADF00DDEADBEEF"));
	ExpectText(FGuid().ToString(EGuidFormats::DigitsWithHyphens), TEXT("00000000-0000-0000-0000-000000000000"));
	FGuid Mixed;
	EXPECT_TRUE(FGuid::Parse(TEXT("01234567-89aB-CdEf-0bAd-F00dDeAdBeEf"), Mixed));
	EXPECT_EQ(Mixed, Sample);
}

TEST(Guid, ParseRefusesEverythingElseAndLeavesTheOutputUntouched)
{
	// These are near misses: one digit too few or too many, signs, spaces and a 0x prefix that a
	// lenient number parser might take, a non-ASCII digit, and misplaced hyphens.
	// "0123456-789AB-..." still has 36 characters, so a length check alone is not enough.
	const TCHAR* Refused[] = {
		TEXT(""),
		TEXT("0123456789ABCDEF0BADF00DDEADBEE"),
		TEXT("0123456789ABCDEF0BADF00DDEADBEEF0"),
		TEXT("0123456789ABCDEF0BADF00DDEADBEEG"),
		TEXT(" 123456789ABCDEF0BADF00DDEADBEEF"),
		TEXT("+123456789ABCDEF0BADF00DDEADBEEF"),
		TEXT("0x23456789ABCDEF0BADF00DDEADBEEF"),
		TEXT("0123456789ABCDEF0BADF00DDEADBEE\u0669"),
		TEXT("0123456-789AB-CDEF-0BAD-F00DDEADBEEF"),
		TEXT("01234567-89ABC-DEF-0BAD-F00DDEADBEEF"),
		TEXT("01234567-89AB-CDEF-0BADF-00DDEADBEEF"),
		TEXT("01234567_89AB_CDEF_0BAD_F00DDEADBEEF"),
		TEXT("0123456789AB-CDEF-0BAD-F00DDEADBEEF--"),
		TEXT("01234567-89AB-CDEF-0BAD-F00DDEADBEE "),
		TEXT("-1234567-89AB-CDEF-0BAD-F00DDEADBEEF"),
		TEXT("{01234567-89AB-CDEF-0BAD-F00DDEADBEEF)"),
		TEXT("(01234567-89AB-CDEF-0BAD-F00DDEADBEEF)"),
		TEXT("[01234567-89AB-CDEF-0BAD-F00DDEADBEEF]"),
		TEXT("{0123456789ABCDEF0BADF00DDEADBEEF}"),
	};
	for (const TCHAR* Text : Refused)
	{
		// The recognisable starting value reveals a parser that stores some words before it finds
		// the error.
		FGuid Output(1, 2, 3, 4);
		EXPECT_FALSE(FGuid::Parse(Text, Output)) << FString(Text).ToUtf8();
		EXPECT_EQ(Output, FGuid(1, 2, 3, 4)) << FString(Text).ToUtf8();
	}
}

TEST(Guid, ParseExactAcceptsOnlyTheNamedLayout)
{
	// One output is shared by all four refusals, so the single check at the end covers each of
	// them.
	FGuid Output(1, 2, 3, 4);
	EXPECT_FALSE(FGuid::ParseExact(TEXT("01234567-89AB-CDEF-0BAD-F00DDEADBEEF"), EGuidFormats::Digits, Output));
	EXPECT_FALSE(FGuid::ParseExact(TEXT("0123456789ABCDEF0BADF00DDEADBEEF"), EGuidFormats::DigitsWithHyphens, Output));
	EXPECT_FALSE(FGuid::ParseExact(TEXT("{01234567-89AB-CDEF-0BAD-F00DDEADBEEF}"), EGuidFormats::DigitsWithHyphens, Output));
	EXPECT_FALSE(FGuid::ParseExact(TEXT("01234567-89AB-CDEF-0BAD-F00DDEADBEEF"), EGuidFormats::DigitsWithHyphensInBraces, Output));
	EXPECT_EQ(Output, FGuid(1, 2, 3, 4));
}

TEST(Guid, NewGuidIsRandomVersionFourAndNeverZero)
{
	TSet<FGuid> Seen;
	for (int32 Index = 0; Index < 200; ++Index)
	{
		const FGuid Guid = FGuid::NewGuid();
		ASSERT_TRUE(Guid.IsValid());
		const FString Hyphenated = Guid.ToString(EGuidFormats::DigitsWithHyphens);
		// With hyphens, index 14 (8+1+4+1) is the first digit of the third group, which holds the
		// version. Index 19 starts the fourth group, whose top bits 10 allow only 8, 9, A or B.
		EXPECT_EQ(Hyphenated[14], u'4');
		EXPECT_TRUE(FString(TEXT("89AB")).Contains(FString::Chr(Hyphenated[19]), ESearchCase::CaseSensitive));
		FGuid Back;
		ASSERT_TRUE(FGuid::Parse(Hyphenated, Back));
		EXPECT_EQ(Back, Guid);
		Seen.Add(Guid);
	}
	// The set drops duplicates, so a count of 200 means that no identifier repeated.
	EXPECT_EQ(Seen.Num(), 200);
}

TEST(Guid, ValidityComparisonAndHashing)
{
	FGuid Guid = Sample;
	EXPECT_TRUE(Guid.IsValid());
	// One non-zero word is enough to be valid; only the all-zero value is invalid.
	EXPECT_TRUE(FGuid(0, 0, 0, 1).IsValid());
	Guid.Invalidate();
	EXPECT_FALSE(Guid.IsValid());
	EXPECT_EQ(Guid, FGuid());

	EXPECT_TRUE(FGuid(1, 0, 0, 0) < FGuid(2, 0, 0, 0));
	// Earlier words decide first: the second words 0 and 1 settle the order, and the 9 in the last
	// word does not count.
	EXPECT_TRUE(FGuid(1, 0, 0, 9) < FGuid(1, 1, 0, 0));
	EXPECT_TRUE(FGuid(1, 1, 1, 1) < FGuid(1, 1, 1, 2));
	EXPECT_FALSE(Sample < Sample);
	EXPECT_NE(Sample, FGuid(0x01234567u, 0x89ABCDEFu, 0x0BADF00Du, 0xDEADBEEEu));

	EXPECT_EQ(GetTypeHash(Sample), GetTypeHash(FGuid(Sample.A, Sample.B, Sample.C, Sample.D)));
	// The same words in reverse order must hash differently, which a plain sum or exclusive-or of
	// the words would not achieve.
	EXPECT_NE(GetTypeHash(FGuid(1, 2, 3, 4)), GetTypeHash(FGuid(4, 3, 2, 1)));
	TMap<FGuid, int32> Map;
	Map.Add(Sample, 7);
	EXPECT_EQ(Map.FindRef(FGuid(Sample.A, Sample.B, Sample.C, Sample.D)), 7);

	FGuid Words;
	Words[0] = 10;
	Words[3] = 40;
	EXPECT_EQ(Words, FGuid(10, 0, 0, 40));
}
} // namespace
