/*
 * Wraps one display string in a value type whose factories and macros all end in FromString.
 * Comparison and emptiness tests look at that string alone, so texts from different sources with
 * equal characters are equal.
 */
#pragma once

#include "Core/Name.h"
#include "Core/String.h"

// Text shown to a player. There is no localisation table here, so a text is its display string.
class FText
{
public:
	FText() = default;

	static FText FromString(const FString& Source);
	static FText FromName(const FName& Source) { return FromString(Source.ToString()); }
	static FText AsCultureInvariant(const FString& Source) { return FromString(Source); }
	static FText AsNumber(int64 Value);
	static const FText& GetEmpty();
	// Replaces {0}, {1}... with the arguments' display strings.
	static FText Format(const FText& Pattern, const TArray<FText>& Arguments);
	template <typename... ArgTypes>
	static FText Format(const FText& Pattern, const ArgTypes&... Arguments)
	{
		// The array fits both overloads equally well, and the non-template one is then preferred,
		// so this does not call itself.
		return Format(Pattern, TArray<FText>{Arguments...});
	}

	const FString& ToString() const { return Display; }
	bool IsEmpty() const { return Display.IsEmpty(); }
	bool IsEmptyOrWhitespace() const { return Display.TrimStartAndEnd().IsEmpty(); }
	bool EqualTo(const FText& Other) const { return Display.Equals(Other.Display, ESearchCase::CaseSensitive); }
	bool IdenticalTo(const FText& Other) const { return EqualTo(Other); }

private:
	FString Display;
};

// Namespace and Key are dropped on expansion, so two entries with different keys and the same
// Source compare equal.
#define NSLOCTEXT(Namespace, Key, Source) FText::FromString(FString(TEXT(Source)))
#define LOCTEXT(Key, Source) FText::FromString(FString(TEXT(Source)))
#define INVTEXT(Source) FText::FromString(FString(TEXT(Source)))
