/*
 * Converts GUIDs, asset paths and ids, and transforms to and from property text. Export appends to
 * the caller's string, while Import reads at Buffer and moves it past the consumed text only when
 * it succeeds. The path and id types share the two string helpers, with PortFlags deciding how the
 * text is delimited. FTransform is instead parsed field by field, handing each nested value to the
 * reflected FQuat or FVector.
 */
#include "CoreUObject/CoreStructTextFormats.h"

#include "CoreUObject/ObjectMacros.h"
#include "CoreUObject/PropertyText.h"

namespace
{
void ExportString(FString& Out, const FString& Value, int32 PortFlags)
{
	if (PortFlags & PPF_Delimited)
	{
		PropertyText::AppendQuoted(Out, Value);
	}
	else
	{
		Out += Value;
	}
}

// ReadStringValue gives the position after the text, or null on failure, in which case Buffer
// stays where it was.
bool ImportString(const TCHAR*& Buffer, FString& Value, int32 PortFlags)
{
	const TCHAR* End = PropertyText::ReadStringValue(Buffer, Value, PortFlags);
	if (!End)
	{
		return false;
	}
	Buffer = End;
	return true;
}

void ExportVector(FString& Out, const FVector& V)
{
	// %f prints six decimals, so 0.1234567 is written as 0.123457.
	Out += FString::Printf(TEXT("(X=%f,Y=%f,Z=%f)"), V.X, V.Y, V.Z);
}

void ExportQuat(FString& Out, const FQuat& Q)
{
	Out += FString::Printf(TEXT("(X=%f,Y=%f,Z=%f,W=%f)"), Q.X, Q.Y, Q.Z, Q.W);
}
} // namespace

void TStructTextFormat<FGuid>::Export(FString& Out, const FGuid& Value, int32 PortFlags)
{
	Out += Value.ToString(EGuidFormats::Digits);
}

bool TStructTextFormat<FGuid>::Import(const TCHAR*& Buffer, FGuid& Value, int32 PortFlags)
{
	FString Text;
	// ImportString moves its cursor before the digits are parsed. Working on a copy keeps Buffer
	// in place when the text reads but is not a GUID.
	const TCHAR* Cursor = Buffer;
	// Export ignores PortFlags, so Import forces the delimited form to read the digits the same
	// way for every caller.
	if (!ImportString(Cursor, Text, PortFlags | PPF_Delimited) || !FGuid::Parse(Text, Value))
	{
		return false;
	}
	Buffer = Cursor;
	return true;
}

void TStructTextFormat<FSoftObjectPath>::Export(FString& Out, const FSoftObjectPath& Value, int32 PortFlags)
{
	ExportString(Out, Value.ToString(), PortFlags);
}

bool TStructTextFormat<FSoftObjectPath>::Import(const TCHAR*& Buffer, FSoftObjectPath& Value, int32 PortFlags)
{
	FString Text;
	if (!ImportString(Buffer, Text, PortFlags))
	{
		return false;
	}
	Value.SetPath(Text);
	return true;
}

void TStructTextFormat<FPrimaryAssetId>::Export(FString& Out, const FPrimaryAssetId& Value, int32 PortFlags)
{
	ExportString(Out, Value.ToString(), PortFlags);
}

bool TStructTextFormat<FPrimaryAssetId>::Import(const TCHAR*& Buffer, FPrimaryAssetId& Value, int32 PortFlags)
{
	FString Text;
	if (!ImportString(Buffer, Text, PortFlags))
	{
		return false;
	}
	Value = FPrimaryAssetId(Text);
	return true;
}

void TStructTextFormat<FPrimaryAssetType>::Export(FString& Out, const FPrimaryAssetType& Value, int32 PortFlags)
{
	ExportString(Out, Value.ToString(), PortFlags);
}

bool TStructTextFormat<FPrimaryAssetType>::Import(const TCHAR*& Buffer, FPrimaryAssetType& Value, int32 PortFlags)
{
	FString Text;
	if (!ImportString(Buffer, Text, PortFlags))
	{
		return false;
	}
	Value = FPrimaryAssetType(FName(Text));
	return true;
}

void TStructTextFormat<FTransform>::Export(FString& Out, const FTransform& Value, int32 PortFlags)
{
	Out += TEXT("(Rotation=");
	ExportQuat(Out, Value.GetRotation());
	Out += TEXT(",Translation=");
	ExportVector(Out, Value.GetTranslation());
	Out += TEXT(",Scale3D=");
	ExportVector(Out, Value.GetScale3D());
	Out += TEXT(")");
}

bool TStructTextFormat<FTransform>::Import(const TCHAR*& Buffer, FTransform& Value, int32 PortFlags)
{
	// Read through the reflected FQuat and FVector so that field order and spacing follow the general struct rules.
	const TCHAR* Cursor = PropertyText::SkipWhitespace(Buffer);
	if (*Cursor != TCHAR('('))
	{
		return false;
	}
	++Cursor;
	// Start from the current parts so that a field absent from the text keeps its value:
	// "(Translation=(X=1,Y=2,Z=3))" leaves rotation and scale as they were.
	FQuat Rotation = Value.GetRotation();
	FVector Translation = Value.GetTranslation();
	FVector Scale = Value.GetScale3D();
	for (;;)
	{
		Cursor = PropertyText::SkipWhitespace(Cursor);
		// Testing for the closing parenthesis before a field name accepts "()" and a comma after
		// the last field.
		if (*Cursor == TCHAR(')'))
		{
			++Cursor;
			break;
		}
		FString Field;
		Cursor = PropertyText::ReadIdentifier(Cursor, Field);
		Cursor = PropertyText::SkipWhitespace(Cursor);
		if (Field.IsEmpty() || *Cursor != TCHAR('='))
		{
			return false;
		}
		++Cursor;
		if (Field.Equals(TEXT("Rotation"), ESearchCase::IgnoreCase))
		{
			Cursor = StaticStruct<FQuat>()->ImportText(Cursor, &Rotation, nullptr, PortFlags, nullptr, TEXT("Quat"));
		}
		else if (Field.Equals(TEXT("Translation"), ESearchCase::IgnoreCase))
		{
			Cursor = StaticStruct<FVector>()->ImportText(Cursor, &Translation, nullptr, PortFlags, nullptr, TEXT("Vector"));
		}
		else if (Field.Equals(TEXT("Scale3D"), ESearchCase::IgnoreCase))
		{
			Cursor = StaticStruct<FVector>()->ImportText(Cursor, &Scale, nullptr, PortFlags, nullptr, TEXT("Vector"));
		}
		else
		{
			// Unknown fields are skipped rather than rejected, and the rest of the text is still
			// read.
			Cursor = PropertyText::SkipValue(Cursor);
		}
		// One check covers all four branches; it must come before SkipWhitespace reads through the
		// cursor.
		if (!Cursor)
		{
			return false;
		}
		Cursor = PropertyText::SkipWhitespace(Cursor);
		if (*Cursor == TCHAR(','))
		{
			++Cursor;
		}
		else if (*Cursor != TCHAR(')'))
		{
			return false;
		}
	}
	// Value and Buffer are written only here, so a failure in a later field leaves no half-read
	// transform behind.
	Value = FTransform(Rotation, Translation, Scale);
	Buffer = Cursor;
	return true;
}

bool TStructTextFormat<FTransform>::Identical(const FTransform& A, const FTransform& B)
{
	return A.GetRotation() == B.GetRotation() && A.GetTranslation() == B.GetTranslation() && A.GetScale3D() == B.GetScale3D();
}
