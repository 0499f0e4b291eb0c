/*
 * Puts engine-style method names over std::optional, which does the storing and destroying.
 */
#pragma once

#include "Core/CoreTypes.h"

#include <optional>
#include <utility>

// A value that may be unset, with the engine's interface.
template <typename T>
class TOptional
{
public:
	TOptional() = default;
	TOptional(const T& InValue) : Value(InValue) {}
	TOptional(T&& InValue) : Value(std::move(InValue)) {}

	bool IsSet() const { return Value.has_value(); }
	explicit operator bool() const { return IsSet(); }
	const T& GetValue() const
	{
		// Callers test IsSet first, or use Get, which falls back to a default.
		check(IsSet());
		return *Value;
	}
	T Get(const T& DefaultValue) const { return Value.value_or(DefaultValue); }
	void Reset() { Value.reset(); }
	T& Emplace(const T& InValue) { return Value.emplace(InValue); }

	// Two unset values are equal; an unset one never equals a set one.
	bool operator==(const TOptional& Other) const { return Value == Other.Value; }

private:
	std::optional<T> Value;
};
