/*
 * Pins down how switches, values and tokens are read from command-line text. Table-driven tests
 * cover the matching rules, and the typed tests cover conversion. Outputs are preset to a
 * recognisable value, so that a failed read can be shown to leave them alone.
 */
#include "Core/Parse.h"

#include <gtest/gtest.h>

namespace
{
struct FParamCase
{
	const TCHAR* Stream;
	const TCHAR* Switch;
	bool bExpected;
};

TEST(Parse, ParamMatchesWholeSwitchTokensOnly)
{
	// A switch counts when its dash or slash starts a token outside quotes and its name runs up to
	// a blank or the end, ignoring case. In "-SavedDir=/tmp/-server" the second dash is in the
	// middle of a token, so nothing matches. A tab separates tokens just as a space does.
	const FParamCase Cases[] = {
		{TEXT("-server -log"), TEXT("server"), true},
		{TEXT("Map -log -SERVER"), TEXT("server"), true},
		{TEXT("/server"), TEXT("server"), true},
		{TEXT("-serverX"), TEXT("server"), false},
		{TEXT("-server=1"), TEXT("server"), false},
		{TEXT("x-server"), TEXT("server"), false},
		{TEXT("--server"), TEXT("server"), false},
		{TEXT("server"), TEXT("server"), false},
		{TEXT("-SavedDir=/tmp/-server"), TEXT("server"), false},
		{TEXT("-Title=\"a -server b\" -log"), TEXT("server"), false},
		{TEXT("\"-server\""), TEXT("server"), false},
		{TEXT("-log\t-server"), TEXT("server"), true},
		{TEXT(""), TEXT("server"), false},
		{TEXT("-server"), TEXT(""), false},
	};
	for (const FParamCase& Case : Cases)
	{
		EXPECT_EQ(FParse::Param(Case.Stream, Case.Switch), Case.bExpected) << FString(Case.Stream).ToUtf8();
	}
	EXPECT_FALSE(FParse::Param(nullptr, TEXT("server")));
}

struct FValueCase
{
	const TCHAR* Stream;
	const TCHAR* Match;
	bool bFound;
	const char* Expected;
	// When true, a comma or closing bracket also ends an unquoted value: "(X=1,Y=2)" gives "1" for
	// "X=". When false only a blank does, so "/a,b)" stays whole.
	bool bStopOnSeparator = true;
};

TEST(Parse, ValueEndsAtTheFirstBlankUnlessQuoted)
{
	// A match may follow a dash, bracket or comma but not other letters, so "SavedDir=" is not
	// found in "-MySavedDir=". Quoted text is skipped, and of two matches the first wins. An empty
	// value still counts as found.
	const FValueCase Cases[] = {
		{TEXT("-SavedDir=/tmp/a -log"), TEXT("-SavedDir="), true, "/tmp/a"},
		{TEXT("-SavedDir=\"/tmp/a b\" -log"), TEXT("-SavedDir="), true, "/tmp/a b"},
		{TEXT("-saveddir=/x"), TEXT("-SavedDir="), true, "/x"},
		{TEXT("-log -SavedDir="), TEXT("-SavedDir="), true, ""},
		{TEXT("-SavedDir=\"unterminated value"), TEXT("-SavedDir="), true, "unterminated value"},
		{TEXT("-MySavedDir=/bad"), TEXT("SavedDir="), false, ""},
		{TEXT("-Title=\"-Port=1\" -Port=2"), TEXT("Port="), true, "2"},
		{TEXT("-Port=1 -Port=2"), TEXT("Port="), true, "1"},
		{TEXT("(X=1,Y=2)"), TEXT("Y="), true, "2"},
		{TEXT("(X=1,Y=2)"), TEXT("X="), true, "1"},
		{TEXT("-Dir=/a,b) -x"), TEXT("Dir="), true, "/a,b)", false},
		{TEXT("-log"), TEXT("-SavedDir="), false, ""},
	};
	for (const FValueCase& Case : Cases)
	{
		FString Value(TEXT("unchanged"));
		const bool bFound = FParse::Value(Case.Stream, Case.Match, Value, Case.bStopOnSeparator);
		EXPECT_EQ(bFound, Case.bFound) << FString(Case.Stream).ToUtf8();
		EXPECT_EQ(Value.ToUtf8(), Case.bFound ? Case.Expected : "unchanged") << FString(Case.Stream).ToUtf8();
	}
}

TEST(Parse, NumericValuesRefuseTextThatIsNotANumber)
{
	const TCHAR* Stream = TEXT("-Port=7777 -Bad=abc -Scale=1.5 -Big=4294967295 -Neg=-5 -Secs=0.25 -Huge=9999999999 -Mixed=12ab");
	int32 Port = 0;
	EXPECT_TRUE(FParse::Value(Stream, TEXT("Port="), Port));
	EXPECT_EQ(Port, 7777);

	// The preset 13 has to survive all four failed reads. "12ab" is refused rather than cut to 12,
	// and 9999999999 is above the int32 maximum of 2147483647.
	int32 Bad = 13;
	EXPECT_FALSE(FParse::Value(Stream, TEXT("Bad="), Bad));
	EXPECT_EQ(Bad, 13);
	EXPECT_FALSE(FParse::Value(Stream, TEXT("Mixed="), Bad));
	EXPECT_FALSE(FParse::Value(Stream, TEXT("Huge="), Bad));
	EXPECT_FALSE(FParse::Value(Stream, TEXT("Missing="), Bad));
	EXPECT_EQ(Bad, 13);

	float Scale = 0.0f;
	EXPECT_TRUE(FParse::Value(Stream, TEXT("Scale="), Scale));
	EXPECT_FLOAT_EQ(Scale, 1.5f);
	double Seconds = 0.0;
	EXPECT_TRUE(FParse::Value(Stream, TEXT("Secs="), Seconds));
	EXPECT_DOUBLE_EQ(Seconds, 0.25);

	uint32 Big = 0;
	EXPECT_TRUE(FParse::Value(Stream, TEXT("Big="), Big));
	EXPECT_EQ(Big, 4294967295u);
	uint32 Negative = 9;
	// A negative number is refused for an unsigned output instead of wrapping round to a large
	// one.
	EXPECT_FALSE(FParse::Value(Stream, TEXT("Neg="), Negative));
	EXPECT_EQ(Negative, 9u);
	int64 Huge = 0;
	// The text that was refused as int32 fits into 64 bits.
	EXPECT_TRUE(FParse::Value(Stream, TEXT("Huge="), Huge));
	EXPECT_EQ(Huge, 9999999999);
}

TEST(Parse, BoolReadsTheEngineWords)
{
	const TCHAR* Stream = TEXT("-A=true -B=Off -C=YES -D=0 -E=maybe -F=2");
	bool Value = false;
	EXPECT_TRUE(FParse::Bool(Stream, TEXT("A="), Value));
	EXPECT_TRUE(Value);
	EXPECT_TRUE(FParse::Bool(Stream, TEXT("B="), Value));
	EXPECT_FALSE(Value);
	EXPECT_TRUE(FParse::Value(Stream, TEXT("C="), Value));
	EXPECT_TRUE(Value);
	EXPECT_TRUE(FParse::Bool(Stream, TEXT("D="), Value));
	EXPECT_FALSE(Value);
	// Set to true so that a stray write of false by the failed read would show.
	Value = true;
	EXPECT_FALSE(FParse::Bool(Stream, TEXT("E="), Value));
	EXPECT_TRUE(Value) << "an unknown word leaves the output alone";
	EXPECT_TRUE(FParse::Bool(Stream, TEXT("F="), Value));
	EXPECT_TRUE(Value);
}

TEST(Parse, NameValue)
{
	FName Name;
	EXPECT_TRUE(FParse::Value(TEXT("-Map=Level0 -x"), TEXT("Map="), Name));
	EXPECT_TRUE(Name == FName(TEXT("level0")));
}

TEST(Parse, TokenSplitsOnBlanksAndKeepsQuotedParts)
{
	const TCHAR* Cursor = TEXT("  -server \"two words\" -Key=\"a b\" \"esc\\\"aped\" last");
	TArray<FString> Tokens;
	FString Token;
	// Each call moves Cursor past the token it read, and the loop ends when none is left. The last
	// argument turns on backslash escapes.
	while (FParse::Token(Cursor, Token, true))
	{
		Tokens.Add(Token);
	}
	ASSERT_EQ(Tokens.Num(), 5);
	EXPECT_EQ(Tokens[0].ToUtf8(), "-server");
	EXPECT_EQ(Tokens[1].ToUtf8(), "two words");
	// Quotes around a whole token are dropped, but quotes that begin inside one are kept.
	EXPECT_EQ(Tokens[2].ToUtf8(), "-Key=\"a b\"");
	EXPECT_EQ(Tokens[3].ToUtf8(), "esc\"aped");
	EXPECT_EQ(Tokens[4].ToUtf8(), "last");
	EXPECT_TRUE(FParse::Token(Cursor, false).IsEmpty());

	const TCHAR* Unescaped = TEXT("\"esc\\\"aped\"");
	// Without escapes the backslash is an ordinary character, so the quote after it closes the
	// token and leaves "esc\".
	EXPECT_EQ(FParse::Token(Unescaped, false).ToUtf8(), "esc\\");
}
} // namespace
