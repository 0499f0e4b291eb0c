#pragma once

#include "Core/Json/JsonTypes.h"
#include "Core/SharedPointer.h"
#include "Core/String.h"

#include <string>
#include <type_traits>
#include <vector>

class FJsonSerializer;

namespace JsonPrivate
{
inline bool IsHighSurrogate(char16_t Unit)
{
	return Unit >= 0xD800 && Unit <= 0xDBFF;
}
inline bool IsLowSurrogate(char16_t Unit)
{
	return Unit >= 0xDC00 && Unit <= 0xDFFF;
}

// Appends Text as a quoted JSON string: \" \\ \b \f \n \r \t, other control characters as \u00xx, everything
// else as it is. An unpaired surrogate becomes U+FFFD, so the text always reads back.
void AppendQuotedString(std::u16string& Out, std::u16string_view Text);
// Integral values within 2^53 without a decimal point ("1", "-3", "1500000"); other numbers in the shortest
// form that reads back to the same double ("0.1", "1e+300"); NaN and infinities, which JSON cannot hold, as null.
void AppendNumber(std::u16string& Out, double Value);
void AppendInteger(std::u16string& Out, int64 Value);
void AppendUnsigned(std::u16string& Out, uint64 Value);
} // namespace JsonPrivate

// The engine's pretty form: one value per line, tab indentation, ": " after a member name, "[]" and "{}" when
// empty. Lines end in CR LF, the line ending of the server's record files, kept the same on every platform so a
// record reads identically wherever it was written.
template <typename CharType = TCHAR>
struct TPrettyJsonPrintPolicy
{
	static void WriteLineTerminator(std::u16string& Out) { Out.append(u"\r\n"); }
	static void WriteTabs(std::u16string& Out, int32 Count) { Out.append(static_cast<size_t>(Count > 0 ? Count : 0), u'\t'); }
	static void WriteSpace(std::u16string& Out) { Out.push_back(u' '); }
};

// The engine's condensed form: no white space at all, {"a":1,"b":[true,null]}.
template <typename CharType = TCHAR>
struct TCondensedJsonPrintPolicy
{
	static void WriteLineTerminator(std::u16string&) {}
	static void WriteTabs(std::u16string&, int32) {}
	static void WriteSpace(std::u16string&) {}
};

// Streaming JSON writer into an FString. Members are written as they are called; Close() stores the text in the
// output string (replacing its content) and tells whether exactly one complete, well-formed value was written.
// A call out of place (a member without a name inside an object, a named value inside an array, an end that does
// not match, a second top-level value, nesting deeper than JsonMaxDepth) is ignored and makes Close() return false.
template <typename CharType = TCHAR, typename PrintPolicy = TPrettyJsonPrintPolicy<CharType>>
class TJsonWriter
{
	static_assert(std::is_same_v<CharType, TCHAR>, "JSON is written as TCHAR text (FString)");

public:
	explicit TJsonWriter(FString* InOut, int32 InitialIndentLevel = 0) : Out(InOut), IndentLevel(InitialIndentLevel) {}

	void WriteObjectStart() { OpenScope(nullptr, true); }
	void WriteObjectStart(const FString& Identifier) { OpenScope(&Identifier, true); }
	void WriteObjectEnd() { CloseScope(true); }
	void WriteArrayStart() { OpenScope(nullptr, false); }
	void WriteArrayStart(const FString& Identifier) { OpenScope(&Identifier, false); }
	void WriteArrayEnd() { CloseScope(false); }

	template <typename T>
		requires std::is_arithmetic_v<T>
	void WriteValue(T Value)
	{
		WriteScalar(nullptr, Value);
	}
	void WriteValue(const FString& Value) { WriteString(nullptr, Value.View()); }
	void WriteValue(const TCHAR* Value) { WriteString(nullptr, Value ? std::u16string_view(Value) : std::u16string_view()); }
	void WriteNull() { WriteLiteral(nullptr, u"null"); }

	template <typename T>
		requires std::is_arithmetic_v<T>
	void WriteValue(const FString& Identifier, T Value)
	{
		WriteScalar(&Identifier, Value);
	}
	void WriteValue(const FString& Identifier, const FString& Value) { WriteString(&Identifier, Value.View()); }
	void WriteValue(const FString& Identifier, const TCHAR* Value)
	{
		WriteString(&Identifier, Value ? std::u16string_view(Value) : std::u16string_view());
	}
	void WriteNull(const FString& Identifier) { WriteLiteral(&Identifier, u"null"); }

	// True while the innermost open scope is an object, where every value needs a member name.
	bool IsInObject() const { return !Scopes.empty() && Scopes.back().bObject; }

	bool Close()
	{
		if (Out)
		{
			*Out = FString(std::u16string(Buffer));
		}
		return !bError && bWroteRoot && Scopes.empty();
	}

private:
	friend class FJsonSerializer;

	struct FScope
	{
		bool bObject = false;
		bool bEmpty = true;
	};

	// Separator, line break, indentation and member name before a value; false when the value is out of place.
	bool BeginValue(const FString* Identifier)
	{
		if (bError)
		{
			return false;
		}
		if (Scopes.empty())
		{
			bError = bWroteRoot || Identifier != nullptr;
			bWroteRoot = true;
			return !bError;
		}
		FScope& Scope = Scopes.back();
		if (Scope.bObject != (Identifier != nullptr))
		{
			bError = true;
			return false;
		}
		if (!Scope.bEmpty)
		{
			Buffer.push_back(u',');
		}
		Scope.bEmpty = false;
		PrintPolicy::WriteLineTerminator(Buffer);
		PrintPolicy::WriteTabs(Buffer, IndentLevel);
		if (Identifier)
		{
			JsonPrivate::AppendQuotedString(Buffer, Identifier->View());
			Buffer.push_back(u':');
			PrintPolicy::WriteSpace(Buffer);
		}
		return true;
	}

	void OpenScope(const FString* Identifier, bool bObject)
	{
		if (static_cast<int32>(Scopes.size()) >= JsonMaxDepth)
		{
			bError = true;
			return;
		}
		if (BeginValue(Identifier))
		{
			Buffer.push_back(bObject ? u'{' : u'[');
			Scopes.push_back(FScope{bObject, true});
			++IndentLevel;
		}
	}

	void CloseScope(bool bObject)
	{
		if (bError)
		{
			return;
		}
		if (Scopes.empty() || Scopes.back().bObject != bObject)
		{
			bError = true;
			return;
		}
		const bool bEmpty = Scopes.back().bEmpty;
		Scopes.pop_back();
		--IndentLevel;
		if (!bEmpty)
		{
			PrintPolicy::WriteLineTerminator(Buffer);
			PrintPolicy::WriteTabs(Buffer, IndentLevel);
		}
		Buffer.push_back(bObject ? u'}' : u']');
	}

	template <typename T>
	void WriteScalar(const FString* Identifier, T Value)
	{
		if (!BeginValue(Identifier))
		{
			return;
		}
		if constexpr (std::is_same_v<T, bool>)
		{
			Buffer.append(Value ? u"true" : u"false");
		}
		else if constexpr (std::is_floating_point_v<T>)
		{
			JsonPrivate::AppendNumber(Buffer, static_cast<double>(Value));
		}
		else if constexpr (std::is_signed_v<T>)
		{
			JsonPrivate::AppendInteger(Buffer, static_cast<int64>(Value));
		}
		else
		{
			JsonPrivate::AppendUnsigned(Buffer, static_cast<uint64>(Value));
		}
	}

	void WriteString(const FString* Identifier, std::u16string_view Value)
	{
		if (BeginValue(Identifier))
		{
			JsonPrivate::AppendQuotedString(Buffer, Value);
		}
	}

	void WriteLiteral(const FString* Identifier, const char16_t* Literal)
	{
		if (BeginValue(Identifier))
		{
			Buffer.append(Literal);
		}
	}

	FString* Out = nullptr;
	std::u16string Buffer;
	std::vector<FScope> Scopes;
	int32 IndentLevel = 0;
	bool bWroteRoot = false;
	bool bError = false;
};

template <typename CharType = TCHAR, typename PrintPolicy = TPrettyJsonPrintPolicy<CharType>>
class TJsonWriterFactory
{
public:
	// Close() (FJsonSerializer::Serialize does it) stores the text in *Out.
	static TSharedRef<TJsonWriter<CharType, PrintPolicy>> Create(FString* Out, int32 InitialIndentLevel = 0)
	{
		return MakeShared<TJsonWriter<CharType, PrintPolicy>>(Out, InitialIndentLevel);
	}
};
