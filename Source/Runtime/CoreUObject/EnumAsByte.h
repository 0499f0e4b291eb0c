/*
 * Keeps an enum's value in a single uint8 by casting on the way in and out, and provides a
 * compile-time test by which templates such as BuildValue recognise the wrapper.
 */
#pragma once

#include "Core/CoreTypes.h"
#include "Core/TypeHash.h"

// An enum stored in one byte, for old-style (unscoped) enums used as properties.
template <typename TEnum>
class TEnumAsByte
{
public:
	using EnumType = TEnum;

	TEnumAsByte() = default;
	TEnumAsByte(TEnum InValue) : Value(static_cast<uint8>(InValue)) {}
	// Explicit, so a bare integer never becomes the wrapper unnoticed. The cast keeps the low 8
	// bits: 257 is stored as 1.
	explicit TEnumAsByte(int32 InValue) : Value(static_cast<uint8>(InValue)) {}

	operator TEnum() const { return static_cast<TEnum>(Value); }
	TEnum GetValue() const { return static_cast<TEnum>(Value); }
	uint8 GetIntValue() const { return Value; }
	TEnumAsByte& operator=(TEnum InValue)
	{
		Value = static_cast<uint8>(InValue);
		return *this;
	}
	bool operator==(TEnum Other) const { return Value == static_cast<uint8>(Other); }
	bool operator==(const TEnumAsByte& Other) const { return Value == Other.Value; }
	friend uint32 GetTypeHash(const TEnumAsByte& Enum) { return Enum.Value; }

private:
	uint8 Value = 0;
};

// Matches the exact wrapper type only, so a const-qualified one yields false.
template <typename T>
inline constexpr bool TIsEnumAsByte_V = false;
template <typename TEnum>
inline constexpr bool TIsEnumAsByte_V<TEnumAsByte<TEnum>> = true;
