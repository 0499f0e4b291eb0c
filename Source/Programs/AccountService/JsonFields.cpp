/*
 * Turns request text into a JSON object and reads typed members from it. ParseJsonObject checks
 * the nesting of the raw text, then parses with exceptions off. The field readers share FindMember
 * and give nothing for a missing member, a wrong type or a value that is not an object, so callers
 * only test an optional.
 */
#include "JsonFields.h"

#include <cmath>

namespace AccountService
{
namespace
{
// One pass without recursion, counting brackets that open outside strings: {"a":"[["} has depth 1.
// It does not check that brackets pair up; the parser does that afterwards.
bool NestsDeeperThan(std::string_view Text, int Limit)
{
	int Depth = 0;
	bool bInString = false;
	bool bEscaped = false;
	for (char C : Text)
	{
		if (bInString)
		{
			if (bEscaped)
			{
				// The character after a backslash is skipped whatever it is, so an escaped quote
				// does not end the string.
				bEscaped = false;
			}
			else if (C == '\\')
			{
				bEscaped = true;
			}
			else if (C == '"')
			{
				bInString = false;
			}
			continue;
		}
		if (C == '"')
		{
			bInString = true;
		}
		else if (C == '{' || C == '[')
		{
			if (++Depth > Limit)
			{
				return true;
			}
		}
		else if (C == '}' || C == ']')
		{
			--Depth;
		}
	}
	return false;
}

const FJson* FindMember(const FJson& Object, std::string_view Key)
{
	if (!Object.is_object())
	{
		return nullptr;
	}
	const auto Found = Object.find(std::string(Key));
	return Found == Object.end() ? nullptr : &*Found;
}
} // namespace

std::optional<FJson> ParseJsonObject(std::string_view Text)
{
	if (NestsDeeperThan(Text, MaxJsonDepth))
	{
		return std::nullopt;
	}
	FJson Parsed = FJson::parse(Text, nullptr, false);
	if (Parsed.is_discarded() || !Parsed.is_object())
	{
		return std::nullopt;
	}
	return Parsed;
}

std::optional<std::string> StringField(const FJson& Object, std::string_view Key)
{
	const FJson* Member = FindMember(Object, Key);
	if (!Member || !Member->is_string())
	{
		return std::nullopt;
	}
	return Member->get<std::string>();
}

std::optional<bool> BoolField(const FJson& Object, std::string_view Key)
{
	const FJson* Member = FindMember(Object, Key);
	if (!Member || !Member->is_boolean())
	{
		return std::nullopt;
	}
	return Member->get<bool>();
}

std::optional<double> NumberField(const FJson& Object, std::string_view Key)
{
	const FJson* Member = FindMember(Object, Key);
	if (!Member || !Member->is_number())
	{
		return std::nullopt;
	}
	const double Value = Member->get<double>();
	if (!std::isfinite(Value))
	{
		return std::nullopt;
	}
	return Value;
}

std::optional<int64_t> IntegralField(const FJson& Object, std::string_view Key, int64_t Min, int64_t Max)
{
	const FJson* Member = FindMember(Object, Key);
	if (!Member || !Member->is_number())
	{
		return std::nullopt;
	}
	if (Member->is_number_integer() || Member->is_number_unsigned())
	{
		// Read as int64_t, a larger unsigned value would turn negative and could then pass the
		// range check below.
		if (Member->is_number_unsigned() && Member->get<uint64_t>() > static_cast<uint64_t>(INT64_MAX))
		{
			return std::nullopt;
		}
		const int64_t Value = Member->get<int64_t>();
		return Value >= Min && Value <= Max ? std::optional<int64_t>(Value) : std::nullopt;
	}
	const double Value = Member->get<double>();
	// 3.0 gives 3, while 3.5 gives nothing. The range is tested before the cast because converting
	// a double that does not fit int64_t is undefined.
	if (!std::isfinite(Value) || std::trunc(Value) != Value || Value < static_cast<double>(Min) || Value > static_cast<double>(Max))
	{
		return std::nullopt;
	}
	return static_cast<int64_t>(Value);
}
} // namespace AccountService
