/*
 * Covers the in-memory JSON model: objects with typed fields, and the values they hold. Most
 * object tests start from MakeEveryKind or a single number field and read it back through two
 * families of getters. The TryGet family reports failure and leaves its output alone, while the
 * plain getters return a neutral value and log an error. Other tests settle member order, name
 * matching, null storage, deep comparison and the limits of number conversion.
 */
#include "Core/Json/JsonObject.h"
#include "Core/Logging.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace
{
// One field of every kind, named after its kind.
TSharedRef<FJsonObject> MakeEveryKind()
{
	TSharedRef<FJsonObject> Object = MakeShared<FJsonObject>();
	// The text "5" looks like the number stored next to it, so a getter that converted between
	// kinds would be caught.
	Object->SetStringField(TEXT("string"), TEXT("5"));
	Object->SetNumberField(TEXT("number"), 5);
	Object->SetBoolField(TEXT("bool"), true);
	Object->SetArrayField(TEXT("array"), {MakeShared<FJsonValueNumber>(5)});
	Object->SetObjectField(TEXT("object"), MakeShared<FJsonObject>());
	Object->SetField(TEXT("null"), MakeShared<FJsonValueNull>());
	return Object;
}

TEST(JsonObject, TypedGettersSucceedOnlyForTheirOwnKind)
{
	const TSharedRef<FJsonObject> Object = MakeEveryKind();
	// "missing" is never set by MakeEveryKind; it separates an absent field from one that is
	// present and null.
	const TCHAR* Fields[] = {TEXT("string"), TEXT("number"), TEXT("bool"), TEXT("array"), TEXT("object"), TEXT("null"), TEXT("missing")};
	for (const TCHAR* Field : Fields)
	{
		const FString Name(Field);
		FString String;
		double Number = 0.0;
		int32 Integer = 0;
		bool bFlag = false;
		const TArray<TSharedPtr<FJsonValue>>* Array = nullptr;
		const TSharedPtr<FJsonObject>* Child = nullptr;
		// Each getter must succeed exactly when the field name equals its own kind, so seven names
		// against six getters test every wrong pairing as well.
		EXPECT_EQ(Object->TryGetStringField(Name, String), Name.Equals(TEXT("string"))) << Name.ToUtf8();
		EXPECT_EQ(Object->TryGetNumberField(Name, Number), Name.Equals(TEXT("number"))) << Name.ToUtf8();
		EXPECT_EQ(Object->TryGetNumberField(Name, Integer), Name.Equals(TEXT("number"))) << Name.ToUtf8();
		EXPECT_EQ(Object->TryGetBoolField(Name, bFlag), Name.Equals(TEXT("bool"))) << Name.ToUtf8();
		EXPECT_EQ(Object->TryGetArrayField(Name, Array), Name.Equals(TEXT("array"))) << Name.ToUtf8();
		EXPECT_EQ(Object->TryGetObjectField(Name, Child), Name.Equals(TEXT("object"))) << Name.ToUtf8();
		// A field holding null still counts as present.
		EXPECT_EQ(Object->HasField(Name), !Name.Equals(TEXT("missing")));
	}
	EXPECT_TRUE(Object->HasTypedField<EJson::Null>(TEXT("null")));
	EXPECT_FALSE(Object->HasTypedField<EJson::Number>(TEXT("string")));
	EXPECT_TRUE(Object->HasTypedField<EJson::Array>(TEXT("array")));
}

TEST(JsonObject, IntegerGettersRefuseFractionsAndOutOfRangeNumbers)
{
	struct FCase
	{
		double Value;
		bool bInt32;
		bool bInt64;
		bool bUInt32;
	};
	// Rows sit on both sides of each limit. 2147483648 is one above the int32 maximum but fits
	// int64 and uint32; 9223372036854775808 is 2^63, one above the int64 maximum, while its
	// negative is exactly the minimum and fits.
	const FCase Cases[] = {
		{0.0, true, true, true},
		{-0.0, true, true, true},
		{1.5, false, false, false},
		{-1.0, true, true, false},
		{2147483647.0, true, true, true},
		{-2147483648.0, true, true, false},
		{2147483648.0, false, true, true},
		{-2147483649.0, false, true, false},
		{4294967295.0, false, true, true},
		{4294967296.0, false, true, false},
		{9223372036854775808.0, false, false, false},
		{-9223372036854775808.0, false, true, false},
		{std::numeric_limits<double>::infinity(), false, false, false},
		{std::numeric_limits<double>::quiet_NaN(), false, false, false},
	};
	for (const FCase& Case : Cases)
	{
		TSharedRef<FJsonObject> Object = MakeShared<FJsonObject>();
		Object->SetNumberField(TEXT("n"), Case.Value);
		// 77 marks an untouched output, since no row contains that value.
		int32 Int32 = 77;
		int64 Int64 = 77;
		uint32 UInt32 = 77;
		EXPECT_EQ(Object->TryGetNumberField(TEXT("n"), Int32), Case.bInt32) << Case.Value;
		EXPECT_EQ(Object->TryGetNumberField(TEXT("n"), Int64), Case.bInt64) << Case.Value;
		EXPECT_EQ(Object->TryGetNumberField(TEXT("n"), UInt32), Case.bUInt32) << Case.Value;
		// The conversion runs only when the value fits; casting an out-of-range double to an
		// integer is undefined behaviour in C++.
		EXPECT_EQ(Int32, Case.bInt32 ? static_cast<int32>(Case.Value) : 77) << Case.Value;
		EXPECT_EQ(Int64, Case.bInt64 ? static_cast<int64>(Case.Value) : 77) << Case.Value;
		EXPECT_EQ(UInt32, Case.bUInt32 ? static_cast<uint32>(Case.Value) : 77u) << Case.Value;
	}
}

TEST(JsonObject, PlainGettersGiveNeutralValuesAndLogWhenTheKindIsWrong)
{
	const TSharedRef<FJsonObject> Object = MakeEveryKind();
	// The capture must exist before the reads below, because their log messages are what it
	// counts.
	FLogCapture Capture;
	EXPECT_TRUE(Object->GetStringField(TEXT("number")).IsEmpty());
	EXPECT_EQ(Object->GetNumberField(TEXT("string")), 0.0);
	EXPECT_FALSE(Object->GetBoolField(TEXT("missing")));
	EXPECT_EQ(Object->GetArrayField(TEXT("object")).Num(), 0);
	// Chained reads through a missing object stay safe.
	EXPECT_TRUE(Object->GetObjectField(TEXT("missing"))->GetStringField(TEXT("x")).IsEmpty());
	// A wrong kind yields a null-kind value, not an empty pointer, so the result can be used
	// directly.
	EXPECT_TRUE(Object->GetField<EJson::String>(TEXT("number"))->IsNull());
	EXPECT_TRUE(Object->TryGetField(TEXT("missing")) == nullptr);
	// EJson::None accepts a value of any kind, so no type error arises here.
	EXPECT_EQ(Object->GetField<EJson::None>(TEXT("number"))->AsNumber(), 5.0);
	EXPECT_TRUE(Object->GetField<EJson::None>(TEXT("null"))->AsString().IsEmpty());
	EXPECT_EQ(Capture.Count(TEXT("was not found")), 3);
	EXPECT_TRUE(Capture.Contains(TEXT("Field number is of type Number, not String."), ELogVerbosity::Error));
	EXPECT_TRUE(Capture.Contains(TEXT("Json Value of type 'Null' used as a 'String'."), ELogVerbosity::Error));

	EXPECT_EQ(Object->GetStringField(TEXT("string")).ToUtf8(), "5");
	EXPECT_EQ(Object->GetArrayField(TEXT("array")).Num(), 1);
}

TEST(JsonObject, GetIntegerFieldTruncatesAndClamps)
{
	TSharedRef<FJsonObject> Object = MakeShared<FJsonObject>();
	// Fractions are cut toward zero, so -2.9 becomes -2 and not -3; values beyond int32 stop at
	// its nearest limit.
	const double Inputs[] = {2.9, -2.9, 1e20, -1e20};
	const int32 Expected[] = {2, -2, std::numeric_limits<int32>::max(), std::numeric_limits<int32>::lowest()};
	for (int32 Index = 0; Index < 4; ++Index)
	{
		Object->SetNumberField(TEXT("n"), Inputs[Index]);
		EXPECT_EQ(Object->GetIntegerField(TEXT("n")), Expected[Index]);
	}
}

TEST(JsonObject, FieldsKeepInsertionOrderAndNamesIgnoreAsciiCase)
{
	TSharedRef<FJsonObject> Object = MakeShared<FJsonObject>();
	Object->SetNumberField(TEXT("life_id"), 1);
	Object->SetNumberField(TEXT("revision"), 2);
	Object->SetNumberField(TEXT("stamina"), 3);
	EXPECT_TRUE(Object->HasField(TEXT("LIFE_ID")));
	// This matches the existing "revision": the value and the spelling are replaced, but the
	// member keeps its second place.
	Object->SetNumberField(TEXT("Revision"), 20);
	// Removal must close the gap without reordering, so "sanity" then lands third, at the end.
	Object->RemoveField(TEXT("STAMINA"));
	Object->SetNumberField(TEXT("sanity"), 4);

	TArray<FString> Keys;
	Object->Values.GetKeys(Keys);
	ASSERT_EQ(Keys.Num(), 3);
	EXPECT_TRUE(Keys[0].Equals(TEXT("life_id")));
	EXPECT_TRUE(Keys[1].Equals(TEXT("Revision")));
	EXPECT_TRUE(Keys[2].Equals(TEXT("sanity")));
	EXPECT_EQ(Object->GetNumberField(TEXT("revision")), 20.0);
}

TEST(JsonObject, NullPointersAreStoredAsJsonNull)
{
	TSharedRef<FJsonObject> Object = MakeShared<FJsonObject>();
	Object->SetField(TEXT("a"), nullptr);
	Object->SetObjectField(TEXT("b"), nullptr);
	EXPECT_TRUE(Object->HasTypedField<EJson::Null>(TEXT("a")));
	EXPECT_TRUE(Object->HasTypedField<EJson::Null>(TEXT("b")));
	const TSharedPtr<FJsonObject>* Child = nullptr;
	// The field exists but holds null, so asking for an object fails instead of returning an empty
	// pointer.
	EXPECT_FALSE(Object->TryGetObjectField(TEXT("b"), Child));
}

TEST(JsonValue, CompareEqualIsDeepAndOrderFreeForMembers)
{
	TSharedRef<FJsonObject> Left = MakeEveryKind();
	TSharedRef<FJsonObject> Right = MakeShared<FJsonObject>();
	for (const auto& Pair : Left->Values)
	{
		Right->Values.Add(Pair.Key, Pair.Value);
	}
	// Removing and adding "string" again moves it from first to last place, so the equality below
	// shows that member order is ignored.
	Right->RemoveField(TEXT("string"));
	Right->SetStringField(TEXT("string"), TEXT("5"));
	EXPECT_TRUE(FJsonValue::CompareEqual(FJsonValueObject(Left), FJsonValueObject(Right)));
	Right->SetStringField(TEXT("string"), TEXT("6"));
	EXPECT_FALSE(FJsonValue::CompareEqual(FJsonValueObject(Left), FJsonValueObject(Right)));
	// Field names ignore case, but string values do not.
	EXPECT_FALSE(FJsonValue::CompareEqual(FJsonValueString(TEXT("a")), FJsonValueString(TEXT("A"))));
	EXPECT_FALSE(FJsonValue::CompareEqual(FJsonValueNumber(1), FJsonValueBoolean(true)));
	EXPECT_TRUE(FJsonValue::CompareEqual(FJsonValueNull(), FJsonValueNull()));
}

TEST(JsonValue, NumbersConvertOnlyWhenTheTargetHoldsThemExactly)
{
	uint64 Wide = 0;
	// 18446744073709549568 is 2^64 - 2048, the largest double below 2^64. The next double is 2^64
	// itself, which uint64 cannot hold, so it is refused below.
	EXPECT_TRUE(FJsonValueNumber(18446744073709549568.0).TryGetNumber(Wide));
	EXPECT_EQ(Wide, 18446744073709549568ull);
	EXPECT_FALSE(FJsonValueNumber(18446744073709551616.0).TryGetNumber(Wide));
	float Narrow = 0.0f;
	EXPECT_TRUE(FJsonValueNumber(0.25).TryGetNumber(Narrow));
	EXPECT_EQ(Narrow, 0.25f);
	// 1e300 lies far beyond the float range and must be refused instead of turning into infinity.
	EXPECT_FALSE(FJsonValueNumber(1e300).TryGetNumber(Narrow));
	EXPECT_FALSE(FJsonValueString(TEXT("5")).TryGetNumber(Narrow));
	FString Text;
	EXPECT_FALSE(FJsonValueNumber(5).TryGetString(Text));
	EXPECT_FALSE(FJsonValueBoolean(true).TryGetNumber(Wide));
	EXPECT_TRUE(FJsonValueNull().IsNull());
	EXPECT_FALSE(FJsonValueNumber(0).IsNull());
}
} // namespace
