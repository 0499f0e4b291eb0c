#pragma once

#include "Core/String.h"

enum class EGuidFormats : uint8
{
	// 32 uppercase hexadecimal digits: "00000000000000000000000000000000".
	Digits,
	DigitsLower,
	// 8-4-4-4-12 uppercase with hyphens: "00000000-0000-0000-0000-000000000000".
	DigitsWithHyphens,
	DigitsWithHyphensLower,
	// "{00000000-0000-0000-0000-000000000000}".
	DigitsWithHyphensInBraces,
};

// A 128-bit identifier as four 32-bit words; the words are what travels on the wire. All zero means "none".
struct FGuid
{
	uint32 A = 0;
	uint32 B = 0;
	uint32 C = 0;
	uint32 D = 0;

	constexpr FGuid() = default;
	constexpr FGuid(uint32 InA, uint32 InB, uint32 InC, uint32 InD) : A(InA), B(InB), C(InC), D(InD) {}

	// A random (version 4) GUID from the operating system's cryptographic source; never all zero.
	static FGuid NewGuid();

	bool IsValid() const { return (A | B | C | D) != 0; }
	void Invalidate() { A = B = C = D = 0; }

	// The hyphenated forms print the words as A, B>>16, B&0xFFFF, C>>16, C&0xFFFF then D.
	FString ToString(EGuidFormats Format = EGuidFormats::Digits) const;

	// Accepts the 32-digit, the hyphenated and the braced hyphenated forms, hexadecimal digits in either case.
	// False, with OutGuid untouched, for anything else (other lengths, white space, non-hex characters,
	// hyphens or braces out of place).
	static bool Parse(const FString& GuidString, FGuid& OutGuid);
	// Accepts only the layout of Format (digits in either case); OutGuid untouched on failure.
	static bool ParseExact(const FString& GuidString, EGuidFormats Format, FGuid& OutGuid);

	uint32& operator[](int32 Index);
	const uint32& operator[](int32 Index) const;

	friend constexpr bool operator==(const FGuid& X, const FGuid& Y)
	{
		return X.A == Y.A && X.B == Y.B && X.C == Y.C && X.D == Y.D;
	}
	friend constexpr bool operator!=(const FGuid& X, const FGuid& Y) { return !(X == Y); }
	// Orders by A, then B, C, D.
	friend constexpr bool operator<(const FGuid& X, const FGuid& Y)
	{
		if (X.A != Y.A)
		{
			return X.A < Y.A;
		}
		if (X.B != Y.B)
		{
			return X.B < Y.B;
		}
		if (X.C != Y.C)
		{
			return X.C < Y.C;
		}
		return X.D < Y.D;
	}
};

uint32 GetTypeHash(const FGuid& Guid);
FString LexToString(const FGuid& Guid);
