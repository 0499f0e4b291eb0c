#pragma once

#include "Core/Json/JsonObject.h"
#include "Core/Json/JsonReader.h"
#include "Core/Json/JsonValue.h"
#include "Core/Json/JsonWriter.h"

// Reads and writes whole JSON documents. Reading is strict RFC 8259 (nlohmann's parser): invalid UTF-16 in the
// text, invalid escapes, trailing commas, comments, NaN, trailing text after the value, nesting deeper than
// JsonMaxDepth and objects with duplicate member names all fail cleanly with the reason in the reader's
// GetErrorMessage(). No exception leaves these functions, and the outputs are only written on success.
class FJsonSerializer
{
public:
	// True when the text is one JSON object.
	template <class CharType>
	static bool Deserialize(const TSharedRef<TJsonReader<CharType>>& Reader, TSharedPtr<FJsonObject>& OutObject)
	{
		TSharedPtr<FJsonValue> Value;
		const TSharedPtr<FJsonObject>* Object = nullptr;
		if (!Read(*Reader, Value, EJson::Object) || !Value->TryGetObject(Object))
		{
			return false;
		}
		OutObject = *Object;
		return true;
	}

	// True when the text is one JSON array.
	template <class CharType>
	static bool Deserialize(const TSharedRef<TJsonReader<CharType>>& Reader, TArray<TSharedPtr<FJsonValue>>& OutArray)
	{
		TSharedPtr<FJsonValue> Value;
		const TArray<TSharedPtr<FJsonValue>>* Array = nullptr;
		if (!Read(*Reader, Value, EJson::Array) || !Value->TryGetArray(Array))
		{
			return false;
		}
		OutArray = *Array;
		return true;
	}

	// True when the text is any one JSON value (scalars included).
	template <class CharType>
	static bool Deserialize(const TSharedRef<TJsonReader<CharType>>& Reader, TSharedPtr<FJsonValue>& OutValue)
	{
		TSharedPtr<FJsonValue> Value;
		if (!Read(*Reader, Value, EJson::None))
		{
			return false;
		}
		OutValue = Value;
		return true;
	}

	// Writes the object; with bCloseWriter (the default) also closes the writer, storing the text. False when
	// the writer was misused before or the document could not be completed (nesting beyond JsonMaxDepth).
	template <class CharType, class PrintPolicy>
	static bool Serialize(const TSharedRef<FJsonObject>& Object, const TSharedRef<TJsonWriter<CharType, PrintPolicy>>& Writer,
		bool bCloseWriter = true)
	{
		WriteObject(*Writer, nullptr, *Object);
		return Finish(*Writer, bCloseWriter);
	}

	// As above; a null object writes nothing and fails.
	template <class CharType, class PrintPolicy>
	static bool Serialize(const TSharedPtr<FJsonObject>& Object, const TSharedRef<TJsonWriter<CharType, PrintPolicy>>& Writer,
		bool bCloseWriter = true)
	{
		return Object.IsValid() && Serialize(Object.ToSharedRef(), Writer, bCloseWriter);
	}

	template <class CharType, class PrintPolicy>
	static bool Serialize(const TArray<TSharedPtr<FJsonValue>>& Array, const TSharedRef<TJsonWriter<CharType, PrintPolicy>>& Writer,
		bool bCloseWriter = true)
	{
		WriteArray(*Writer, nullptr, Array);
		return Finish(*Writer, bCloseWriter);
	}

	// Writes one value; Identifier names it when the writer is inside an object and is ignored elsewhere.
	template <class CharType, class PrintPolicy>
	static bool Serialize(const TSharedPtr<FJsonValue>& Value, const FString& Identifier,
		const TSharedRef<TJsonWriter<CharType, PrintPolicy>>& Writer, bool bCloseWriter = true)
	{
		WriteJsonValue(*Writer, Writer->IsInObject() ? &Identifier : nullptr, Value.Get());
		return Finish(*Writer, bCloseWriter);
	}

private:
	// Parses the reader's text; on failure records the reason in the reader. Wanted (unless None) is the kind the
	// top-level value must have.
	static bool Read(TJsonReader<TCHAR>& Reader, TSharedPtr<FJsonValue>& OutValue, EJson Wanted);

	template <class WriterType>
	static bool Finish(WriterType& Writer, bool bCloseWriter)
	{
		return bCloseWriter ? Writer.Close() : !Writer.bError;
	}

	template <class WriterType>
	static void WriteObject(WriterType& Writer, const FString* Identifier, const FJsonObject& Object)
	{
		Writer.OpenScope(Identifier, true);
		for (const auto& Pair : Object.Values)
		{
			WriteJsonValue(Writer, &Pair.Key, Pair.Value.Get());
		}
		Writer.CloseScope(true);
	}

	template <class WriterType>
	static void WriteArray(WriterType& Writer, const FString* Identifier, const TArray<TSharedPtr<FJsonValue>>& Array)
	{
		Writer.OpenScope(Identifier, false);
		for (const TSharedPtr<FJsonValue>& Element : Array)
		{
			WriteJsonValue(Writer, nullptr, Element.Get());
		}
		Writer.CloseScope(false);
	}

	// A missing value, or a container value without its container, is written as null.
	template <class WriterType>
	static void WriteJsonValue(WriterType& Writer, const FString* Identifier, const FJsonValue* Value)
	{
		// Stops the walk once the writer failed, which also bounds a structure that contains itself.
		if (Writer.bError)
		{
			return;
		}
		FString Text;
		double Number = 0.0;
		bool bFlag = false;
		const TArray<TSharedPtr<FJsonValue>>* Array = nullptr;
		const TSharedPtr<FJsonObject>* Object = nullptr;
		if (Value && Value->TryGetString(Text))
		{
			Writer.WriteString(Identifier, Text.View());
		}
		else if (Value && Value->TryGetNumber(Number))
		{
			Writer.WriteScalar(Identifier, Number);
		}
		else if (Value && Value->TryGetBool(bFlag))
		{
			Writer.WriteScalar(Identifier, bFlag);
		}
		else if (Value && Value->TryGetArray(Array))
		{
			WriteArray(Writer, Identifier, *Array);
		}
		else if (Value && Value->TryGetObject(Object))
		{
			WriteObject(Writer, Identifier, **Object);
		}
		else
		{
			Writer.WriteLiteral(Identifier, u"null");
		}
	}
};
