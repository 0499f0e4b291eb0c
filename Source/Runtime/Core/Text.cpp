/*
 * Builds texts by copying strings into Display; numbers and formatted patterns pass through
 * FromString as well. Format reads its pattern and arguments without changing them and returns a
 * new text.
 */
#include "Core/Text.h"

FText FText::FromString(const FString& Source)
{
	FText Result;
	Result.Display = Source;
	return Result;
}

FText FText::AsNumber(int64 Value)
{
	return FromString(LexToString(Value));
}

const FText& FText::GetEmpty()
{
	static const FText Empty;
	return Empty;
}

FText FText::Format(const FText& Pattern, const TArray<FText>& Arguments)
{
	// One pass over the pattern, so braces inside an argument are never taken as placeholders.
	const FString& Source = Pattern.Display;
	FString Result;
	for (int32 Index = 0; Index < Source.Len(); ++Index)
	{
		int32 Close = INDEX_NONE;
		// Braces with nothing between them, a non-numeric name or an index beyond the arguments
		// fall through and are copied literally.
		if (Source[Index] == u'{' && Source.Mid(Index + 1).FindChar(u'}', Close) && Close > 0)
		{
			int32 ArgumentIndex = 0;
			if (LexTryParseString(ArgumentIndex, *Source.Mid(Index + 1, Close)) && Arguments.IsValidIndex(ArgumentIndex))
			{
				Result += Arguments[ArgumentIndex].Display;
				// For "{0}" at Index 0, Close is 1, so Index becomes 2 and the loop's increment
				// steps past the brace.
				Index += Close + 1;
				continue;
			}
		}
		Result += Source[Index];
	}
	return FromString(Result);
}
