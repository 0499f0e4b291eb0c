/*
 * Checks what FJsonSerializer::Deserialize accepts and refuses when it reads through a
 * TJsonReader. Accepted texts are examined through the resulting objects, and one is written out
 * again in condensed form. Refused texts must leave the caller's target unchanged and give the
 * reader an error message. Nesting is tested on both sides of JsonMaxDepth, and the target type
 * decides which top-level kinds are allowed.
 */
#include "Core/Json/JsonSerializer.h"

#include <gtest/gtest.h>

namespace
{
using FCondensedWriterFactory = TJsonWriterFactory<TCHAR, TCondensedJsonPrintPolicy<TCHAR>>;

// Builds deeply nested input from a repeated opening or closing piece; a count of zero gives an
// empty string.
FString Repeat(const TCHAR* Unit, int32 Count)
{
	FString Text;
	for (int32 Index = 0; Index < Count; ++Index)
	{
		Text += Unit;
	}
	return Text;
}

TEST(JsonReader, ReadsEveryKindAndKeepsMemberOrder)
{
	const FString Text = FString::FromUtf8(
		"\xEF\xBB\xBF{ \"z\": \"h\xC3\xA9llo \\u00e9\\ud83d\\ude00\", \"a\": -12.5e1, \"m\": [1, {\"k\": null}, false], \"b\": true }");
	TSharedPtr<FJsonObject> Object;
	const TSharedRef<TJsonReader<>> Reader = TJsonReaderFactory<>::Create(Text);
	ASSERT_TRUE(FJsonSerializer::Deserialize(Reader, Object)) << Reader->GetErrorMessage().ToUtf8();
	EXPECT_TRUE(Reader->GetErrorMessage().IsEmpty());

	TArray<FString> Keys;
	Object->Values.GetKeys(Keys);
	ASSERT_EQ(Keys.Num(), 4);
	EXPECT_TRUE(Keys[0].Equals(TEXT("z")) && Keys[1].Equals(TEXT("a")) && Keys[2].Equals(TEXT("m")) && Keys[3].Equals(TEXT("b")));
	EXPECT_EQ(Object->GetStringField(TEXT("z")).ToUtf8(), "h\xC3\xA9llo \xC3\xA9\xF0\x9F\x98\x80");
	// -12.5e1 is -12.5 times 10, and the condensed output further down writes it as plain -125.
	EXPECT_EQ(Object->GetNumberField(TEXT("a")), -125.0);
	EXPECT_TRUE(Object->GetBoolField(TEXT("b")));
	const TArray<TSharedPtr<FJsonValue>>& List = Object->GetArrayField(TEXT("m"));
	ASSERT_EQ(List.Num(), 3);
	EXPECT_EQ(List[0]->AsNumber(), 1.0);
	EXPECT_TRUE(List[1]->AsObject()->HasTypedField<EJson::Null>(TEXT("k")));
	EXPECT_EQ(List[2]->Type, EJson::Boolean);

	FString Condensed;
	ASSERT_TRUE(FJsonSerializer::Serialize(Object.ToSharedRef(), FCondensedWriterFactory::Create(&Condensed)));
	EXPECT_EQ(Condensed.ToUtf8(),
		"{\"z\":\"h\xC3\xA9llo \xC3\xA9\xF0\x9F\x98\x80\",\"a\":-125,\"m\":[1,{\"k\":null},false],\"b\":true}");
}

TEST(JsonReader, WorldAnchorFormsAreAccepted)
{
	// White space is allowed around the document and between any tokens, including before a colon
	// and inside an empty array.
	const TCHAR* Texts[] = {
		TEXT("{\"version\":1,\"seed\":-7}\n"),
		TEXT("{\r\n\t\"seed\" : 2147483647 ,\r\n\t\"version\": 1, \"extra\": [ ] }"),
	};
	for (const TCHAR* Text : Texts)
	{
		TSharedPtr<FJsonObject> Object;
		ASSERT_TRUE(FJsonSerializer::Deserialize(TJsonReaderFactory<>::Create(Text), Object)) << FString(Text).ToUtf8();
		int32 Seed = 0;
		EXPECT_TRUE(Object->TryGetNumberField(TEXT("seed"), Seed));
		EXPECT_EQ(Object->GetIntegerField(TEXT("version")), 1);
	}
}

TEST(JsonReader, MalformedInputFailsCleanlyWithAReason)
{
	struct FCase
	{
		FString Text;
		const char* Why;
	};
	// Each row breaks one rule, and its second field names that rule in the failure message. The
	// NUL rows show that the reader goes by the string's length and does not stop at a terminator.
	// The last row opens 100001 objects and must be stopped by the depth limit, not by running out
	// of stack.
	const FCase Cases[] = {
		{TEXT(""), "empty text"},
		{TEXT("   \r\n"), "white space only"},
		{TEXT("{\"a\":1"), "truncated object"},
		{TEXT("{\"a\":\"unterminated}"), "truncated string"},
		{TEXT("{\"a\":1,}"), "trailing comma in an object"},
		{TEXT("{\"a\":[1,2,]}"), "trailing comma in an array"},
		{TEXT("{\"a\":\"\\x\"}"), "bad escape"},
		{TEXT("{\"a\":\"\\u12\"}"), "short unicode escape"},
		{TEXT("{\"a\":\"\\ud800\"}"), "escaped lone high surrogate"},
		{TEXT("{\"a\":\"\\udc00x\"}"), "escaped lone low surrogate"},
		{FString(TEXT("{\"a\":\"")) + FString::Chr(0xD800) + TEXT("\"}"), "raw unpaired surrogate"},
		{TEXT("{\"a\":\"line\nbreak\"}"), "raw control character in a string"},
		{TEXT("{'a':1}"), "single quotes"},
		{TEXT("{a:1}"), "unquoted member name"},
		{TEXT("{\"a\":1} // note"), "comment"},
		{TEXT("{\"a\":NaN}"), "NaN"},
		{TEXT("{\"a\":Infinity}"), "Infinity"},
		{TEXT("{\"a\":01}"), "leading zero"},
		{TEXT("{\"a\":1e400}"), "number out of double range"},
		{TEXT("{\"a\":tru}"), "bad literal"},
		{TEXT("{} x"), "trailing garbage"},
		{TEXT("{}{}"), "two documents"},
		{FString(TEXT("{}")) + FString::Chr(0), "trailing NUL"},
		{FString(TEXT("{\"a\":1}")) + FString::Chr(0) + TEXT("{\"b\":2}"), "text hidden after a NUL"},
		{TEXT("[1,2]"), "array where an object is required"},
		{TEXT("\"text\""), "string where an object is required"},
		{TEXT("{\"a\":1,\"a\":2}"), "duplicate member"},
		{TEXT("{\"life_id\":1,\"Life_Id\":2}"), "members differing only in case"},
		{Repeat(TEXT("{\"a\":"), JsonMaxDepth + 1) + TEXT("1") + Repeat(TEXT("}"), JsonMaxDepth + 1), "nesting beyond the limit"},
		{TEXT("{\"a\":") + Repeat(TEXT("{\"a\":"), 100000), "depth bomb"},
	};
	for (const FCase& Case : Cases)
	{
		// The target starts out pointing at a known object, so the pointer comparison below shows
		// whether a failed read replaced it.
		const TSharedPtr<FJsonObject> Sentinel = MakeShared<FJsonObject>();
		TSharedPtr<FJsonObject> Object = Sentinel;
		const TSharedRef<TJsonReader<>> Reader = TJsonReaderFactory<>::Create(Case.Text);
		EXPECT_FALSE(FJsonSerializer::Deserialize(Reader, Object)) << Case.Why;
		EXPECT_TRUE(Object == Sentinel) << Case.Why;
		// Callers rely on the message to log a reason, so failing without one is an error too.
		EXPECT_FALSE(Reader->GetErrorMessage().IsEmpty()) << Case.Why;
	}
}

TEST(JsonReader, NestingUpToTheLimitIsAccepted)
{
	TArray<TSharedPtr<FJsonValue>> Array;
	// Exactly JsonMaxDepth arrays are open at the deepest point. The refusal table uses
	// JsonMaxDepth + 1, so the two tests together fix the limit.
	ASSERT_TRUE(FJsonSerializer::Deserialize(
		TJsonReaderFactory<>::Create(Repeat(TEXT("["), JsonMaxDepth) + Repeat(TEXT("]"), JsonMaxDepth)), Array));
	// The outermost array holds one element, the next array inward.
	EXPECT_EQ(Array.Num(), 1);
}

TEST(JsonReader, ValueAndArrayTargetsTakeTheirOwnTopLevelKinds)
{
	TSharedPtr<FJsonValue> Value;
	// A value target takes any top-level kind, here a bare number surrounded by spaces and then an
	// object.
	ASSERT_TRUE(FJsonSerializer::Deserialize(TJsonReaderFactory<>::Create(TEXT(" 5 ")), Value));
	EXPECT_EQ(Value->AsNumber(), 5.0);
	ASSERT_TRUE(FJsonSerializer::Deserialize(TJsonReaderFactory<>::Create(TEXT("{\"k\":[]}")), Value));
	EXPECT_EQ(Value->Type, EJson::Object);

	TArray<TSharedPtr<FJsonValue>> Array{MakeShared<FJsonValueNull>()};
	// An object cannot fill an array target, and the element put there beforehand must survive the
	// failure.
	EXPECT_FALSE(FJsonSerializer::Deserialize(TJsonReaderFactory<>::Create(TEXT("{}")), Array));
	EXPECT_EQ(Array.Num(), 1);
	ASSERT_TRUE(FJsonSerializer::Deserialize(TJsonReaderFactory<>::Create(TEXT("[\"a\", 2]")), Array));
	// A successful read replaces the old content; appending would have given three elements.
	ASSERT_EQ(Array.Num(), 2);
	EXPECT_EQ(Array[0]->AsString().ToUtf8(), "a");

	// Integers beyond 64 bits still read, as the nearest double.
	ASSERT_TRUE(FJsonSerializer::Deserialize(TJsonReaderFactory<>::Create(TEXT("[18446744073709551616, -9223372036854775809]")), Array));
	// 2^64 is itself a double, so this exact comparison is valid although the number does not fit
	// 64 bits.
	EXPECT_EQ(Array[0]->AsNumber(), 18446744073709551616.0);
}
} // namespace
