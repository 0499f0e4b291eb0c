/*
 * Turns the text held by a reader into a tree of FJsonValue nodes. Read clears the reader's old
 * error and calls ParseText, which scans the UTF-16 units, converts them to UTF-8 and lets the
 * nlohmann parser drive FJsonTreeBuilder event by event. The builder keeps a stack of open
 * containers and leaves the finished value in Root. A callback that returns false stops the parse,
 * and its reason travels back through ParseText into the reader's ErrorMessage. Output values are
 * assigned last, so a failed read leaves them untouched.
 */
#include "Core/Json/JsonSerializer.h"

#include <nlohmann/json.hpp>

#include <exception>
#include <string>
#include <vector>

namespace
{
using FNlohmannJson = nlohmann::ordered_json;

// The first unit JSON text can never hold, with the reason, or -1. Unpaired surrogates have no UTF-8 form and
// would be silently altered; a raw NUL is never valid JSON, and the parser would take it for the end of the input
// and accept whatever follows it.
int32 FindInvalidUnit(const FString& Text, const TCHAR*& OutReason)
{
	const std::u16string_view Units = Text.View();
	for (size_t Index = 0; Index < Units.size(); ++Index)
	{
		const char16_t Unit = Units[Index];
		if (JsonPrivate::IsHighSurrogate(Unit) && Index + 1 < Units.size() && JsonPrivate::IsLowSurrogate(Units[Index + 1]))
		{
			// Steps over the low half of a valid pair; otherwise the next pass would see it alone
			// and report it as unpaired.
			++Index;
		}
		else if (JsonPrivate::IsHighSurrogate(Unit) || JsonPrivate::IsLowSurrogate(Unit))
		{
			OutReason = TEXT("unpaired surrogate");
			return static_cast<int32>(Index);
		}
		else if (Unit == 0)
		{
			// The offset counts UTF-16 units from 0, quotes included: in a quoted string holding
			// a, NUL, b, the NUL is at offset 2.
			OutReason = TEXT("NUL character");
			return static_cast<int32>(Index);
		}
	}
	return -1;
}

// Builds FJsonValue trees straight from the parser's events, refusing what the tree could not hold faithfully.
class FJsonTreeBuilder final : public nlohmann::json_sax<FNlohmannJson>
{
public:
	TSharedPtr<FJsonValue> Root;
	FString Error;

	bool null() override { return Add(MakeShared<FJsonValueNull>()); }
	bool boolean(bool bValue) override { return Add(MakeShared<FJsonValueBoolean>(bValue)); }
	// The parser reports negative integers here and non-negative ones through number_unsigned;
	// both end in the same double-based node as fractions.
	bool number_integer(number_integer_t Value) override { return Add(MakeShared<FJsonValueNumber>(static_cast<double>(Value))); }
	bool number_unsigned(number_unsigned_t Value) override { return Add(MakeShared<FJsonValueNumber>(static_cast<double>(Value))); }
	bool number_float(number_float_t Value, const string_t&) override { return Add(MakeShared<FJsonValueNumber>(Value)); }
	bool string(string_t& Value) override { return Add(MakeShared<FJsonValueString>(FString::FromUtf8(Value))); }
	bool binary(binary_t&) override
	{
		Error = TEXT("Binary values are not JSON.");
		return false;
	}

	bool start_object(std::size_t) override { return Open(true); }
	bool key(string_t& Name) override
	{
		// The parser announces names only inside an object, after start_object, so a frame exists
		// and its Object is set.
		FFrame& Frame = Frames.back();
		FString Key = FString::FromUtf8(Name);
		if (Frame.Object->Values.Contains(Key))
		{
			Error = FString::Printf(TEXT("Duplicate member name \"%s\" (names compare ignoring case)."), *Key);
			return false;
		}
		// Held until the member's value arrives. For a nested container, that is when its own
		// frame closes.
		Frame.Key = std::move(Key);
		return true;
	}
	bool end_object() override { return CloseFrame(); }
	bool start_array(std::size_t) override { return Open(false); }
	bool end_array() override { return CloseFrame(); }

	bool parse_error(std::size_t, const std::string&, const nlohmann::detail::exception& Exception) override
	{
		Error = FString::FromUtf8(Exception.what());
		return false;
	}

private:
	struct FFrame
	{
		// Set for an object frame and null for an array frame; Add and CloseFrame tell the two
		// kinds apart by this alone.
		TSharedPtr<FJsonObject> Object;
		TArray<TSharedPtr<FJsonValue>> Array;
		FString Key;
	};

	// Attaches a finished value to the innermost open container, or makes it the root when none is
	// open.
	bool Add(const TSharedPtr<FJsonValue>& Value)
	{
		if (Frames.empty())
		{
			Root = Value;
		}
		else if (Frames.back().Object.IsValid())
		{
			Frames.back().Object->Values.Add(Frames.back().Key, Value);
		}
		else
		{
			Frames.back().Array.Add(Value);
		}
		return true;
	}

	bool Open(bool bObject)
	{
		// Checked before the push, so with a limit of 512 the 512th nested container opens and the
		// 513th is refused.
		if (static_cast<int32>(Frames.size()) >= JsonMaxDepth)
		{
			Error = FString::Printf(TEXT("Nesting deeper than %d levels."), JsonMaxDepth);
			return false;
		}
		Frames.emplace_back();
		if (bObject)
		{
			Frames.back().Object = MakeShared<FJsonObject>();
		}
		return true;
	}

	bool CloseFrame()
	{
		// The frame must leave the stack before Add runs, so that the container lands in its
		// parent and not in itself. For [1,[2]], closing the inner array pops its frame and adds
		// [2] to the outer one; closing the outer array finds the stack empty and sets Root.
		FFrame Done = std::move(Frames.back());
		Frames.pop_back();
		if (Done.Object.IsValid())
		{
			return Add(MakeShared<FJsonValueObject>(Done.Object));
		}
		return Add(MakeShared<FJsonValueArray>(std::move(Done.Array)));
	}

	std::vector<FFrame> Frames;
};

bool ParseText(const FString& Text, TSharedPtr<FJsonValue>& OutValue, FString& OutError)
{
	const TCHAR* Reason = nullptr;
	const int32 BadUnit = FindInvalidUnit(Text, Reason);
	if (BadUnit >= 0)
	{
		OutError = FString::Printf(TEXT("Invalid JSON text: %s at offset %d."), Reason, BadUnit);
		return false;
	}
	try
	{
		const std::string Utf8 = Text.ToUtf8();
		FJsonTreeBuilder Builder;
		// Trailing text also makes sax_parse return false, because it is strict by default.
		if (!FNlohmannJson::sax_parse(Utf8.begin(), Utf8.end(), &Builder) || !Builder.Root.IsValid())
		{
			OutError = Builder.Error.IsEmpty() ? FString(TEXT("Invalid JSON.")) : Builder.Error;
			return false;
		}
		OutValue = Builder.Root;
		return true;
	}
	catch (const std::exception& Exception)
	{
		OutError = FString::FromUtf8(Exception.what());
	}
	catch (...)
	{
		OutError = TEXT("Invalid JSON.");
	}
	return false;
}
} // namespace

bool FJsonSerializer::Read(TJsonReader<TCHAR>& Reader, TSharedPtr<FJsonValue>& OutValue, EJson Wanted)
{
	Reader.ErrorMessage.Empty();
	TSharedPtr<FJsonValue> Value;
	FString Error;
	if (!ParseText(Reader.Text, Value, Error))
	{
		Reader.ErrorMessage = Error;
		return false;
	}
	// Value can be dereferenced here because ParseText succeeds only with a valid root. Asking for
	// an Object with the text [1] fails, naming Array as the kind found.
	if (Wanted != EJson::None && Value->Type != Wanted)
	{
		Reader.ErrorMessage = FString::Printf(TEXT("Expected a JSON %s at the top level, found %s."), LexToString(Wanted), LexToString(Value->Type));
		return false;
	}
	OutValue = Value;
	return true;
}
