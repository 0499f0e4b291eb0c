/*
 * Converts keys to and from text, writing the bare name.
 */
#include "Engine/Input/InputCoreTypes.h"

#include "CoreUObject/ObjectMacros.h"
#include "CoreUObject/PropertyText.h"

void TStructTextFormat<FKey>::Export(FString& Out, const FKey& Value, int32 PortFlags)
{
	Out += Value.KeyName.ToString();
}

bool TStructTextFormat<FKey>::Import(const TCHAR*& Buffer, FKey& Value, int32 PortFlags)
{
	FString Text;
	const TCHAR* End = PropertyText::ReadStringValue(Buffer, Text, PortFlags);
	if (!End)
	{
		return false;
	}
	// The struct form "(KeyName=W)" is read too.
	Text.TrimStartAndEndInline();
	if (Text.StartsWith(TEXT("(KeyName=")) && Text.EndsWith(TEXT(")")))
	{
		// The prefix has 9 characters and the bracket one more: "(KeyName=W)" has 11, so one
		// character, "W", is kept.
		Text = Text.Mid(9, Text.Len() - 10).TrimQuotes();
	}
	Value = FKey(FName(Text));
	// Buffer advances only on success.
	Buffer = End;
	return true;
}
