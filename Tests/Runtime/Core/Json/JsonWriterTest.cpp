/*
 * Fixes the exact text that the JSON writers produce and checks that the reader accepts it. Pretty
 * and Condensed serialise whole objects with the two print policies, while other tests drive
 * TJsonWriter call by call. A streamed document has to be finished with Close, which reports
 * whether the sequence of calls formed one complete value. Numbers, escapes and nesting depth get
 * special care, because there the writer must not emit anything the reader would refuse or read
 * differently.
 */
#include "Core/Json/JsonSerializer.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace
{
using FCondensedWriterFactory = TJsonWriterFactory<TCHAR, TCondensedJsonPrintPolicy<TCHAR>>;

// Prints both texts in full on a mismatch, because differences in white space are hard to spot
// from a bare failure.
void ExpectText(const FString& Actual, const FString& Expected)
{
	EXPECT_TRUE(Actual.Equals(Expected, ESearchCase::CaseSensitive)) << "actual:\n" << Actual.ToUtf8() << "\nexpected:\n" << Expected.ToUtf8();
}

// Uses the factory's default print policy. It checks with EXPECT because GoogleTest's ASSERT
// macros return without a value and so cannot be used in a function returning a string.
FString Pretty(const TSharedRef<FJsonObject>& Object)
{
	FString Out;
	EXPECT_TRUE(FJsonSerializer::Serialize(Object, TJsonWriterFactory<>::Create(&Out)));
	return Out;
}

// Same as Pretty, but with the condensed policy; a failure is recorded while the text written so
// far is still returned for comparison.
FString Condensed(const TSharedRef<FJsonObject>& Object)
{
	FString Out;
	EXPECT_TRUE(FJsonSerializer::Serialize(Object, FCondensedWriterFactory::Create(&Out)));
	return Out;
}

// {"a":1,"b":[true,null],"o":{"k":"v"},"e":[],"f":{}} built through the object interface.
TSharedRef<FJsonObject> MakeFixture()
{
	TSharedRef<FJsonObject> Object = MakeShared<FJsonObject>();
	Object->SetNumberField(TEXT("a"), 1);
	Object->SetArrayField(TEXT("b"), {MakeShared<FJsonValueBoolean>(true), MakeShared<FJsonValueNull>()});
	TSharedRef<FJsonObject> Inner = MakeShared<FJsonObject>();
	Inner->SetStringField(TEXT("k"), TEXT("v"));
	Object->SetObjectField(TEXT("o"), Inner);
	// An empty array and an empty object are included because the pretty form treats them
	// differently from filled ones.
	Object->SetArrayField(TEXT("e"), {});
	Object->SetObjectField(TEXT("f"), MakeShared<FJsonObject>());
	return Object;
}

TEST(JsonWriter, CondensedFormHasNoWhiteSpace)
{
	ExpectText(Condensed(MakeFixture()), TEXT("{\"a\":1,\"b\":[true,null],\"o\":{\"k\":\"v\"},\"e\":[],\"f\":{}}"));
	ExpectText(Condensed(MakeShared<FJsonObject>()), TEXT("{}"));
}

TEST(JsonWriter, PrettyFormUsesTabsCrLfAndASpaceAfterEachColon)
{
	// Filled containers put each element on its own line, one tab deeper, while empty ones stay
	// closed up as [] and {}. No line break follows the last brace.
	ExpectText(Pretty(MakeFixture()), TEXT("{\r\n"
										   "\t\"a\": 1,\r\n"
										   "\t\"b\": [\r\n"
										   "\t\ttrue,\r\n"
										   "\t\tnull\r\n"
										   "\t],\r\n"
										   "\t\"o\": {\r\n"
										   "\t\t\"k\": \"v\"\r\n"
										   "\t},\r\n"
										   "\t\"e\": [],\r\n"
										   "\t\"f\": {}\r\n"
										   "}"));
	ExpectText(Pretty(MakeShared<FJsonObject>()), TEXT("{}"));

	FString Out;
	TArray<TSharedPtr<FJsonValue>> Array{MakeShared<FJsonValueObject>(MakeFixture()->GetObjectField(TEXT("o"))),
		MakeShared<FJsonValueNumber>(2.5)};
	ASSERT_TRUE(FJsonSerializer::Serialize(Array, TJsonWriterFactory<>::Create(&Out)));
	// An object inside an array has no name before it, so its brace starts the line at the array's
	// indent.
	ExpectText(Out, TEXT("[\r\n\t{\r\n\t\t\"k\": \"v\"\r\n\t},\r\n\t2.5\r\n]"));
}

TEST(JsonWriter, OutboxRecordKeepsMemberOrderAndEmbedsTheBodyAsOneString)
{
	TSharedRef<FJsonObject> Body = MakeShared<FJsonObject>();
	Body->SetStringField(TEXT("account_id"), TEXT("acc-1"));
	Body->SetNumberField(TEXT("life_id"), 3);
	Body->SetNumberField(TEXT("revision"), 12);
	// The body is pretty-printed first and then stored as ordinary text. Its line breaks, tabs and
	// quotes therefore appear as escapes in the record and do not add to the record's own layout.
	const FString BodyText = Pretty(Body);

	TSharedRef<FJsonObject> Record = MakeShared<FJsonObject>();
	Record->SetStringField(TEXT("operation"), TEXT("save"));
	Record->SetStringField(TEXT("account"), TEXT("acc-1"));
	Record->SetStringField(TEXT("body"), BodyText);
	ExpectText(Pretty(Record), TEXT("{\r\n"
									"\t\"operation\": \"save\",\r\n"
									"\t\"account\": \"acc-1\",\r\n"
									"\t\"body\": \"{\\r\\n\\t\\\"account_id\\\": \\\"acc-1\\\",\\r\\n\\t\\\"life_id\\\": 3,\\r\\n"
									"\\t\\\"revision\\\": 12\\r\\n}\"\r\n"
									"}"));

	// The body comes back byte for byte.
	TSharedPtr<FJsonObject> Read;
	ASSERT_TRUE(FJsonSerializer::Deserialize(TJsonReaderFactory<>::Create(Pretty(Record)), Read));
	ExpectText(Read->GetStringField(TEXT("body")), BodyText);
}

TEST(JsonWriter, NumbersAreIntegralWithoutAPointOtherwiseShortestRoundTrip)
{
	struct FCase
	{
		double Value;
		const TCHAR* Expected;
	};
	// 9007199254740992 is 2^53 and still prints as plain digits, while 1e20 switches to an
	// exponent. One third needs 16 digits to read back as the same double. JSON has no form for
	// NaN or infinity, so those become null.
	const FCase Cases[] = {
		{1.0, TEXT("1")},
		{-3.0, TEXT("-3")},
		{1500000.0, TEXT("1500000")},
		{2147483648.0, TEXT("2147483648")},
		{-2147483648.0, TEXT("-2147483648")},
		{9007199254740992.0, TEXT("9007199254740992")},
		{-0.0, TEXT("0")},
		{0.5, TEXT("0.5")},
		{0.1, TEXT("0.1")},
		{-179.5, TEXT("-179.5")},
		{1.0 / 3.0, TEXT("0.3333333333333333")},
		{299.9, TEXT("299.9")},
		{1e-7, TEXT("1e-07")},
		{1e20, TEXT("1e+20")},
		{1e300, TEXT("1e+300")},
		{std::numeric_limits<double>::quiet_NaN(), TEXT("null")},
		{std::numeric_limits<double>::infinity(), TEXT("null")},
		{-std::numeric_limits<double>::infinity(), TEXT("null")},
	};
	for (const FCase& Case : Cases)
	{
		TSharedRef<FJsonObject> Object = MakeShared<FJsonObject>();
		Object->SetNumberField(TEXT("n"), Case.Value);
		const FString Text = Condensed(Object);
		ExpectText(Text, FString(TEXT("{\"n\":")) + Case.Expected + TEXT("}"));

		TSharedPtr<FJsonObject> Read;
		ASSERT_TRUE(FJsonSerializer::Deserialize(TJsonReaderFactory<>::Create(Text), Read)) << Text.ToUtf8();
		double Back = 0.0;
		// Non-finite values cannot be compared after reading, since they were written as null and
		// NaN never equals itself.
		if (std::isfinite(Case.Value))
		{
			ASSERT_TRUE(Read->TryGetNumberField(TEXT("n"), Back));
			// Negative zero passes although its sign is lost in the text, because 0.0 and -0.0
			// compare equal.
			EXPECT_EQ(Back, Case.Value) << Text.ToUtf8();
		}
		else
		{
			EXPECT_TRUE(Read->HasTypedField<EJson::Null>(TEXT("n")));
		}
	}
}

TEST(JsonWriter, StreamingWriterKeepsWideIntegersExact)
{
	FString Out;
	TSharedRef<TJsonWriter<TCHAR, TCondensedJsonPrintPolicy<TCHAR>>> Writer = FCondensedWriterFactory::Create(&Out);
	Writer->WriteObjectStart();
	Writer->WriteValue(TEXT("seed"), int32(-7));
	// This is 2^53 + 1, which a double cannot hold. Passing through one would print
	// 9007199254740992, so the writer must format integers directly.
	Writer->WriteValue(TEXT("big"), int64(9007199254740993));
	Writer->WriteValue(TEXT("max"), std::numeric_limits<uint64>::max());
	Writer->WriteValue(TEXT("f"), 0.25f);
	Writer->WriteValue(TEXT("ok"), true);
	Writer->WriteValue(TEXT("s"), FString(TEXT("x")));
	// A text literal is a pointer, and C++ prefers converting a pointer to bool over building an
	// FString. The expected "y" shows that text is written and not true.
	Writer->WriteValue(TEXT("t"), TEXT("y"));
	Writer->WriteNull(TEXT("z"));
	Writer->WriteArrayStart(TEXT("list"));
	// Inside an array values carry no name, whereas the members above had to give one.
	Writer->WriteValue(1);
	Writer->WriteValue(TEXT("two"));
	Writer->WriteObjectStart();
	Writer->WriteObjectEnd();
	Writer->WriteArrayEnd();
	Writer->WriteObjectEnd();
	ASSERT_TRUE(Writer->Close());
	ExpectText(Out, TEXT("{\"seed\":-7,\"big\":9007199254740993,\"max\":18446744073709551615,\"f\":0.25,\"ok\":true,"
						 "\"s\":\"x\",\"t\":\"y\",\"z\":null,\"list\":[1,\"two\",{}]}"));
}

TEST(JsonWriter, StringsAreEscapedAndReadBackUnchanged)
{
	// Mixes characters with short escapes, control characters without one, a slash and 0x7F that
	// pass through unescaped, and characters beyond ASCII. The NUL comes last, where code relying
	// on a terminator would drop it.
	const FString Tricky = FString(TEXT("q\"b\\s/n\nr\rt\tb\bf\f")) + FString::Chr(0x01) + FString::Chr(0x1F) + FString::Chr(0x7F) +
						   FString::FromUtf8("\xC3\xA9\xF0\x9F\x98\x80") + FString::Chr(0);
	TSharedRef<FJsonObject> Object = MakeShared<FJsonObject>();
	// The member name contains a quote, so names have to be escaped just like values.
	Object->SetStringField(TEXT("k\"ey"), Tricky);
	const FString Text = Condensed(Object);
	ExpectText(Text, FString(TEXT("{\"k\\\"ey\":\"q\\\"b\\\\s/n\\nr\\rt\\tb\\bf\\f\\u0001\\u001f")) + FString::Chr(0x7F) +
						 FString::FromUtf8("\xC3\xA9\xF0\x9F\x98\x80") + TEXT("\\u0000\"}"));

	TSharedPtr<FJsonObject> Read;
	ASSERT_TRUE(FJsonSerializer::Deserialize(TJsonReaderFactory<>::Create(Text), Read));
	FString Back;
	ASSERT_TRUE(Read->TryGetStringField(TEXT("k\"ey"), Back));
	ExpectText(Back, Tricky);
}

TEST(JsonWriter, UnpairedSurrogatesBecomeReplacementCharactersSoTheRecordStaysReadable)
{
	TSharedRef<FJsonObject> Object = MakeShared<FJsonObject>();
	// A high and a low surrogate stand apart, separated by "b", so neither has a partner.
	Object->SetStringField(TEXT("name"), FString(TEXT("a")) + FString::Chr(0xD800) + TEXT("b") + FString::Chr(0xDC00));
	const FString Text = Condensed(Object);
	// Each lone surrogate becomes one U+FFFD. The reader refuses unpaired surrogates, so keeping
	// them would make the whole record unreadable.
	ExpectText(Text, TEXT("{\"name\":\"a\uFFFDb\uFFFD\"}"));
	TSharedPtr<FJsonObject> Read;
	EXPECT_TRUE(FJsonSerializer::Deserialize(TJsonReaderFactory<>::Create(Text), Read));
}

TEST(JsonWriter, MisuseIsIgnoredAndReportedByClose)
{
	using FWriter = TJsonWriter<TCHAR, TCondensedJsonPrintPolicy<TCHAR>>;
	struct FCase
	{
		const char* Why;
		// A plain function pointer is enough, since the lambdas in the table capture nothing.
		void (*Write)(FWriter&);
	};
	// Each row breaks one rule of the call order. The writer must survive the bad call and any
	// calls after it, and the caller learns of the mistake only from Close.
	const FCase Cases[] = {
		{"value without a name inside an object", [](FWriter& W) { W.WriteObjectStart(); W.WriteValue(1); W.WriteObjectEnd(); }},
		{"named value inside an array", [](FWriter& W) { W.WriteArrayStart(); W.WriteValue(TEXT("a"), 1); W.WriteArrayEnd(); }},
		{"named top-level value", [](FWriter& W) { W.WriteObjectStart(TEXT("a")); W.WriteObjectEnd(); }},
		{"mismatched end", [](FWriter& W) { W.WriteObjectStart(); W.WriteArrayEnd(); }},
		{"end without start", [](FWriter& W) { W.WriteObjectEnd(); }},
		{"unclosed object", [](FWriter& W) { W.WriteObjectStart(); }},
		{"two top-level values", [](FWriter& W) { W.WriteValue(1); W.WriteValue(2); }},
		{"nothing written", [](FWriter&) {}},
	};
	for (const FCase& Case : Cases)
	{
		FString Out;
		// Every case gets a new writer, so an error from one row cannot make the next one fail.
		FWriter Writer(&Out);
		Case.Write(Writer);
		EXPECT_FALSE(Writer.Close()) << Case.Why;
	}
}

TEST(JsonWriter, NestingIsLimitedSoEverythingWrittenCanBeRead)
{
	// Returns an array nested Depth levels deep. Depth 1 skips the loop and gives []; Depth 3
	// wraps twice and gives [[[]]].
	auto Nest = [](int32 Depth) {
		TArray<TSharedPtr<FJsonValue>> Value;
		for (int32 Level = 1; Level < Depth; ++Level)
		{
			Value = {MakeShared<FJsonValueArray>(Value)};
		}
		return Value;
	};
	FString Deepest;
	ASSERT_TRUE(FJsonSerializer::Serialize(Nest(JsonMaxDepth), FCondensedWriterFactory::Create(&Deepest)));
	TArray<TSharedPtr<FJsonValue>> Read;
	// What is written at the limit must also be readable, so reader and writer have to share the
	// same JsonMaxDepth.
	EXPECT_TRUE(FJsonSerializer::Deserialize(TJsonReaderFactory<>::Create(Deepest), Read));
	FString TooDeep;
	EXPECT_FALSE(FJsonSerializer::Serialize(Nest(JsonMaxDepth + 1), FCondensedWriterFactory::Create(&TooDeep)));

	// An object that contains itself ends at the limit instead of recursing for ever.
	TSharedRef<FJsonObject> Loop = MakeShared<FJsonObject>();
	Loop->SetObjectField(TEXT("self"), Loop);
	// With two self-references, a writer that carried on after reaching the limit would double its
	// work at every level, so it has to give up at the first failure.
	Loop->SetObjectField(TEXT("again"), Loop);
	FString Out;
	EXPECT_FALSE(FJsonSerializer::Serialize(Loop, FCondensedWriterFactory::Create(&Out)));
	// The object holds shared references to itself. Unless they are removed, its count never
	// reaches zero and it is never freed.
	Loop->RemoveField(TEXT("self"));
	Loop->RemoveField(TEXT("again"));
}

TEST(JsonWriter, SerializeWritesSingleValuesAndRefusesANullObject)
{
	FString Out;
	// The empty string is the name argument, which a top-level value does not have.
	ASSERT_TRUE(FJsonSerializer::Serialize(TSharedPtr<FJsonValue>(MakeShared<FJsonValueString>(TEXT("x"))), FString(),
		FCondensedWriterFactory::Create(&Out)));
	ExpectText(Out, TEXT("\"x\""));

	FString Unused(TEXT("kept"));
	EXPECT_FALSE(FJsonSerializer::Serialize(TSharedPtr<FJsonObject>(), FCondensedWriterFactory::Create(&Unused)));
	// The refusal comes before any output, so text already in the target string stays as it was.
	ExpectText(Unused, TEXT("kept"));

	// A value that holds nothing, or an object value without its object, is written as null.
	TSharedRef<FJsonObject> Object = MakeShared<FJsonObject>();
	// Adding to Values directly goes around SetField, which would store a JSON null in place of
	// the empty pointer, so the writer itself has to cope with it.
	Object->Values.Add(TEXT("missing"), TSharedPtr<FJsonValue>());
	Object->Values.Add(TEXT("hollow"), MakeShared<FJsonValueObject>(TSharedPtr<FJsonObject>()));
	ExpectText(Condensed(Object), TEXT("{\"missing\":null,\"hollow\":null}"));
}
} // namespace
