// The text forms of property values: export, import and their round trip.

#include "ReflectionTestTypes.h"

#include <gtest/gtest.h>

namespace
{
// One property by name, the text to import and the text expected back. Exported is null in the
// cases where the import itself must fail.
struct FTextCase
{
	const TCHAR* Property;
	const TCHAR* Imported;
	const TCHAR* Exported;
};

// Exports without a default to compare against, so a struct writes out all its fields, even those
// at their defaults. The cast is needed because the owner parameter is not const, while callers
// only hand over an object to read.
FString Export(const FProperty* Property, const UObject* Object)
{
	FString Text;
	Property->ExportTextItem_InContainer(Text, Object, nullptr, const_cast<UObject*>(Object), PPF_None);
	return Text;
}
} // namespace

TEST(PropertyTextTest, ImportThenExportGivesTheEngineForms)
{
	// The expected text often differs from the input, as it is the canonical form: 2.5 gains six
	// decimals, an enum loses its scope, and Yes becomes True. A string of its own is written
	// bare, but inside an array or struct it is quoted, so plain comes back as "plain". Fields the
	// text leaves out keep their defaults, which is where Y=2 comes from after only Z and X were
	// given.
	const FTextCase Cases[] = {
		{TEXT("Limit"), TEXT("-17"), TEXT("-17")},
		{TEXT("Health"), TEXT("2.5"), TEXT("2.500000")},
		{TEXT("Greeting"), TEXT("two words"), TEXT("two words")},
		{TEXT("Greeting"), TEXT("\"quoted \\\"text\\\"\""), TEXT("quoted \"text\"")},
		{TEXT("Mood"), TEXT("Alarmed"), TEXT("Alarmed")},
		{TEXT("Mood"), TEXT("ETestMood::Curious"), TEXT("Curious")},
		{TEXT("LegacyKind"), TEXT("TLK_Second"), TEXT("TLK_Second")},
		{TEXT("bPlain"), TEXT("true"), TEXT("True")},
		{TEXT("bFlagA"), TEXT("Yes"), TEXT("True")},
		{TEXT("Location"), TEXT("(X=1,Y=2,Z=3)"), TEXT("(X=1.000000,Y=2.000000,Z=3.000000)")},
		{TEXT("Location"), TEXT("( Z=9 , X=-1 )"), TEXT("(X=-1.000000,Y=2.000000,Z=9.000000)")},
		{TEXT("Numbers"), TEXT("(1,2,3)"), TEXT("(1,2,3)")},
		{TEXT("Numbers"), TEXT("()"), TEXT("()")},
		{TEXT("Tags"), TEXT("(\"a,b\",plain)"), TEXT("(\"a,b\",\"plain\")")},
		{TEXT("Inner"), TEXT("(Count=4,Label=\"x\")"), TEXT("(Count=4,Label=\"x\",Target=None)")},
		{TEXT("InnerList"), TEXT("((Count=1),(Label=\"y\"))"), TEXT("((Count=1,Label=\"\",Target=None),(Count=0,Label=\"y\",Target=None))")},
		{TEXT("SoftRef"), TEXT("/Game/Dir/Asset.Asset"), TEXT("/Game/Dir/Asset.Asset")},
		{TEXT("SomeClass"), TEXT("/Script/CoreUObjectTests.ReflectionTestObject"),
			TEXT("/Script/CoreUObject.Class'/Script/CoreUObjectTests.ReflectionTestObject'")},
		{TEXT("RawRef"), TEXT("None"), TEXT("None")},
	};
	for (const FTextCase& Case : Cases)
	{
		// A new object for each case, so that values left by an earlier import cannot stand in for
		// defaults.
		UReflectionTestObject* Object = NewObject<UReflectionTestObject>();
		FProperty* Property = FindFProperty<FProperty>(UReflectionTestObject::StaticClass(), Case.Property);
		ASSERT_NE(Property, nullptr) << TCHAR_TO_UTF8(Case.Property);
		// Import returns the position after the text it read, or null on failure. The export below
		// would mean nothing after a failed import, so the test stops here.
		ASSERT_NE(Property->ImportText_InContainer(Case.Imported, Object, Object, PPF_None), nullptr) << TCHAR_TO_UTF8(Case.Property) << " " << TCHAR_TO_UTF8(Case.Imported);
		EXPECT_EQ(Export(Property, Object), Case.Exported) << TCHAR_TO_UTF8(Case.Property);
	}
}

TEST(PropertyTextTest, MalformedTextFailsWithoutCrashing)
{
	// Each text breaks in its own way. 1.5.5 begins with a good number, so reading just the front
	// of it must not count as success; others lack a value, a closing bracket or a closing quote,
	// or name something the type does not know.
	const FTextCase Cases[] = {
		{TEXT("Limit"), TEXT("twelve"), nullptr},
		{TEXT("Health"), TEXT("1.5.5"), nullptr},
		{TEXT("Mood"), TEXT("Furious"), nullptr},
		{TEXT("Location"), TEXT("(X=1,Y="), nullptr},
		{TEXT("Numbers"), TEXT("(1,2"), nullptr},
		{TEXT("Greeting"), TEXT("\"unterminated"), nullptr},
		{TEXT("bPlain"), TEXT("maybe"), nullptr},
	};
	for (const FTextCase& Case : Cases)
	{
		UReflectionTestObject* Object = NewObject<UReflectionTestObject>();
		FProperty* Property = FindFProperty<FProperty>(UReflectionTestObject::StaticClass(), Case.Property);
		EXPECT_EQ(Property->ImportText_InContainer(Case.Imported, Object, Object, PPF_None), nullptr) << TCHAR_TO_UTF8(Case.Property);
	}
}

TEST(PropertyTextTest, MapsSetsAndObjectReferencesRoundTrip)
{
	UReflectionTestObject* Object = NewObject<UReflectionTestObject>();
	// A fixed name makes the object's path predictable, so the exported text can be compared
	// literally and later imported by path.
	UReflectionTestObject* Target = NewObject<UReflectionTestObject>(GetTransientPackage(), FName(TEXT("TextTarget")));
	Object->ObjectMap.Add(FName(TEXT("Left")), Target);
	Object->ObjectSet.Add(Target);
	FProperty* Map = FindFProperty<FProperty>(UReflectionTestObject::StaticClass(), TEXT("ObjectMap"));
	const FString MapText = Export(Map, Object);
	// A map is a list of bracketed key and value pairs, and an object reference is its class path
	// followed by the quoted object path.
	EXPECT_EQ(MapText, TEXT("((\"Left\",/Script/CoreUObjectTests.ReflectionTestObject'/Engine/Transient.TextTarget'))"));

	UReflectionTestObject* Copy = NewObject<UReflectionTestObject>();
	ASSERT_NE(Map->ImportText_InContainer(*MapText, Copy, Copy, PPF_None), nullptr);
	// The import looks up the existing object by its path, so the copy refers to the very same
	// Target.
	EXPECT_EQ(Copy->ObjectMap.FindRef(FName(TEXT("Left"))), Target);
	EXPECT_TRUE(Map->Identical_InContainer(Object, Copy));

	FProperty* Set = FindFProperty<FProperty>(UReflectionTestObject::StaticClass(), TEXT("ObjectSet"));
	ASSERT_NE(Set->ImportText_InContainer(*Export(Set, Object), Copy, Copy, PPF_None), nullptr);
	EXPECT_TRUE(Copy->ObjectSet.Contains(Target));

	FProperty* Raw = FindFProperty<FProperty>(UReflectionTestObject::StaticClass(), TEXT("RawRef"));
	// A bare path without the class in front is accepted as well.
	ASSERT_NE(Raw->ImportText_InContainer(TEXT("/Engine/Transient.TextTarget"), Copy, Copy, PPF_None), nullptr);
	EXPECT_EQ(Copy->RawRef, Target);

	// An object that is not a class does not fit a class reference: cleared, with a warning.
	FProperty* ClassProperty = FindFProperty<FProperty>(UReflectionTestObject::StaticClass(), TEXT("SomeClass"));
	// Set beforehand, so that null afterwards proves the import cleared the reference and did not
	// just leave it empty.
	Copy->SomeClass = UReflectionTestObject::StaticClass();
	FLogCapture Capture;
	// The text is well formed, so the import still succeeds; only the reference it names is
	// refused.
	ASSERT_NE(ClassProperty->ImportText_InContainer(TEXT("/Engine/Transient.TextTarget"), Copy, Copy, PPF_None), nullptr);
	EXPECT_EQ(Copy->SomeClass.Get(), nullptr);
	EXPECT_TRUE(Capture.Contains(TEXT("the reference is cleared")));
}

TEST(PropertyTextTest, StructsCopyAndCompareThroughTheirReflection)
{
	FTestInner A;
	A.Count = 3;
	A.Label = TEXT("same");
	FTestInner B;
	UScriptStruct* Struct = FTestInner::StaticStruct();
	// B still has its defaults and so differs from A, which shows that the later match comes from
	// the copy.
	EXPECT_FALSE(Struct->CompareScriptStruct(&A, &B));
	Struct->CopyScriptStruct(&B, &A);
	EXPECT_TRUE(Struct->CompareScriptStruct(&A, &B));
	EXPECT_EQ(B.Label, TEXT("same"));
	// Comparison of string fields minds letter case.
	B.Label = TEXT("SAME");
	EXPECT_FALSE(Struct->CompareScriptStruct(&A, &B));

	FString Guid;
	// Four distinct parts show both order and padding: each becomes eight hex digits without
	// separators, so 3 gives 00000003 and 0xABCDEF gives 00ABCDEF. This struct has a text form of
	// its own, not the usual list of fields.
	const FGuid Value(1, 2, 3, 0xABCDEF);
	StaticStruct<FGuid>()->ExportText(Guid, &Value, nullptr, nullptr, PPF_None);
	EXPECT_EQ(Guid, TEXT("00000001000000020000000300ABCDEF"));
	FGuid Parsed;
	ASSERT_NE(StaticStruct<FGuid>()->ImportText(*Guid, &Parsed, nullptr, PPF_None, nullptr, TEXT("Guid")), nullptr);
	EXPECT_EQ(Parsed, Value);

	FString Transform;
	const FTransform Moved(FVector(1.0, 2.0, 3.0));
	StaticStruct<FTransform>()->ExportText(Transform, &Moved, nullptr, nullptr, PPF_None);
	// Only a translation was given, so the rotation is the identity, with W=1, and the scale is 1
	// on each axis.
	EXPECT_EQ(Transform, TEXT("(Rotation=(X=0.000000,Y=0.000000,Z=0.000000,W=1.000000),Translation=(X=1.000000,Y=2.000000,Z=3.000000),"
							  "Scale3D=(X=1.000000,Y=1.000000,Z=1.000000))"));
	FTransform Read;
	ASSERT_NE(StaticStruct<FTransform>()->ImportText(*Transform, &Read, nullptr, PPF_None, nullptr, TEXT("Transform")), nullptr);
	// Compared through reflection, so every field must have survived the trip through text.
	EXPECT_TRUE(StaticStruct<FTransform>()->CompareScriptStruct(&Read, &Moved));

	FString Color;
	const FColor Red(255, 0, 0, 255);
	StaticStruct<FColor>()->ExportText(Color, &Red, nullptr, nullptr, PPF_None);
	// The fields come out as B, G, R, A, not in the order the constructor takes them.
	EXPECT_EQ(Color, TEXT("(B=0,G=0,R=255,A=255)"));
}
