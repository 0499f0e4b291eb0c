#pragma once

#include "Core/Json/JsonValue.h"
#include "Core/Map.h"

// A JSON object: members in insertion order, which is the order they are written in.
//
// Member names are FString keys and so, as in the engine, compare ignoring ASCII case: "Life_Id" finds "life_id",
// and setting "A" replaces "a". To keep that unambiguous the reader refuses a document whose object has two
// members with names that differ only in case (or not at all), rather than silently keeping one of them.
//
// Typed getters never throw: TryGet... returns false for a missing field or a value of another kind; Get...
// logs an error and returns a neutral value.
class FJsonObject
{
public:
	TMap<FString, TSharedPtr<FJsonValue>> Values;

	// The field when present and of kind JsonType (EJson::None accepts any kind); otherwise logs an error and
	// returns a JSON null value.
	template <EJson JsonType>
	TSharedPtr<FJsonValue> GetField(const FString& FieldName) const
	{
		const TSharedPtr<FJsonValue> Field = TryGetField(FieldName);
		if (Field.IsValid() && (JsonType == EJson::None || Field->Type == JsonType))
		{
			return Field;
		}
		LogFieldError(FieldName, JsonType);
		return MakeShared<FJsonValueNull>();
	}

	// The field, or null when absent.
	TSharedPtr<FJsonValue> TryGetField(const FString& FieldName) const;
	bool HasField(const FString& FieldName) const;
	template <EJson JsonType>
	bool HasTypedField(const FString& FieldName) const
	{
		const TSharedPtr<FJsonValue> Field = TryGetField(FieldName);
		return Field.IsValid() && Field->Type == JsonType;
	}

	// Adds the field at the end, or replaces the value of an existing one in place. A null pointer stores JSON null.
	void SetField(const FString& FieldName, const TSharedPtr<FJsonValue>& Value);
	void RemoveField(const FString& FieldName);

	double GetNumberField(const FString& FieldName) const;
	// The number truncated toward zero and clamped to the int32 range (0 for a missing field or wrong kind).
	int32 GetIntegerField(const FString& FieldName) const;
	bool TryGetNumberField(const FString& FieldName, double& OutNumber) const;
	bool TryGetNumberField(const FString& FieldName, float& OutNumber) const;
	// Integer forms: false for a fractional number or one outside the type's range.
	bool TryGetNumberField(const FString& FieldName, int32& OutNumber) const;
	bool TryGetNumberField(const FString& FieldName, int64& OutNumber) const;
	bool TryGetNumberField(const FString& FieldName, uint32& OutNumber) const;
	bool TryGetNumberField(const FString& FieldName, uint64& OutNumber) const;
	void SetNumberField(const FString& FieldName, double Number);

	FString GetStringField(const FString& FieldName) const;
	bool TryGetStringField(const FString& FieldName, FString& OutString) const;
	void SetStringField(const FString& FieldName, const FString& StringValue);

	bool GetBoolField(const FString& FieldName) const;
	bool TryGetBoolField(const FString& FieldName, bool& OutBool) const;
	void SetBoolField(const FString& FieldName, bool bValue);

	const TArray<TSharedPtr<FJsonValue>>& GetArrayField(const FString& FieldName) const;
	bool TryGetArrayField(const FString& FieldName, const TArray<TSharedPtr<FJsonValue>>*& OutArray) const;
	void SetArrayField(const FString& FieldName, const TArray<TSharedPtr<FJsonValue>>& Array);

	// A new empty object when the field is missing or not an object.
	TSharedPtr<FJsonObject> GetObjectField(const FString& FieldName) const;
	bool TryGetObjectField(const FString& FieldName, const TSharedPtr<FJsonObject>*& OutObject) const;
	// A null pointer stores JSON null.
	void SetObjectField(const FString& FieldName, const TSharedPtr<FJsonObject>& JsonObject);

private:
	void LogFieldError(const FString& FieldName, EJson Wanted) const;
};
