/*
 * Reads and writes the named fields of a JSON object, all kept in Values. The TryGet methods look
 * the field up with TryGetField and leave the conversion to the value itself. The matching Get
 * methods wrap them, and on failure call LogFieldError and return a neutral result. The setters
 * wrap their argument in a value object of the right kind and store it through SetField, which
 * replaces null pointers so that a null from TryGetField can stand for a missing field.
 */
#include "Core/Json/JsonObject.h"

#include <cmath>
#include <limits>

TSharedPtr<FJsonValue> FJsonObject::TryGetField(const FString& FieldName) const
{
	const TSharedPtr<FJsonValue>* Field = Values.Find(FieldName);
	// Returns a shared pointer rather than the address inside the map, so the value stays alive
	// for the caller even if the field is later replaced or removed.
	return Field ? *Field : TSharedPtr<FJsonValue>();
}

bool FJsonObject::HasField(const FString& FieldName) const
{
	// A field holding JSON null counts as present, because its value is a real FJsonValueNull
	// object.
	return TryGetField(FieldName).IsValid();
}

void FJsonObject::SetField(const FString& FieldName, const TSharedPtr<FJsonValue>& Value)
{
	Values.Add(FieldName, Value.IsValid() ? Value : TSharedPtr<FJsonValue>(MakeShared<FJsonValueNull>()));
}

void FJsonObject::RemoveField(const FString& FieldName)
{
	Values.Remove(FieldName);
}

double FJsonObject::GetNumberField(const FString& FieldName) const
{
	// This is what a missing field yields, as TryGetNumberField then returns before touching the
	// output.
	double Number = 0.0;
	if (!TryGetNumberField(FieldName, Number))
	{
		LogFieldError(FieldName, EJson::Number);
	}
	return Number;
}

int32 FJsonObject::GetIntegerField(const FString& FieldName) const
{
	// A missing field or wrong kind has already been logged by this call, so nothing more is
	// logged here.
	const double Number = GetNumberField(FieldName);
	// Must precede the clamp: fmax ignores a NaN operand and would turn it into the lowest int32
	// instead of 0.
	if (std::isnan(Number))
	{
		return 0;
	}
	constexpr double Lowest = std::numeric_limits<int32>::lowest();
	constexpr double Highest = std::numeric_limits<int32>::max();
	// Clamping comes before the cast because converting an out-of-range double to int32 is
	// undefined. 3000000000 gives 2147483647, and -2.7 gives -2.
	return static_cast<int32>(std::trunc(std::fmin(std::fmax(Number, Lowest), Highest)));
}

bool FJsonObject::TryGetNumberField(const FString& FieldName, double& OutNumber) const
{
	const TSharedPtr<FJsonValue> Field = TryGetField(FieldName);
	return Field.IsValid() && Field->TryGetNumber(OutNumber);
}

bool FJsonObject::TryGetNumberField(const FString& FieldName, float& OutNumber) const
{
	const TSharedPtr<FJsonValue> Field = TryGetField(FieldName);
	return Field.IsValid() && Field->TryGetNumber(OutNumber);
}

bool FJsonObject::TryGetNumberField(const FString& FieldName, int32& OutNumber) const
{
	const TSharedPtr<FJsonValue> Field = TryGetField(FieldName);
	// The type of OutNumber selects the overload and with it the accepted range: 3000000000 is
	// refused here but fits the uint32 form.
	return Field.IsValid() && Field->TryGetNumber(OutNumber);
}

bool FJsonObject::TryGetNumberField(const FString& FieldName, int64& OutNumber) const
{
	const TSharedPtr<FJsonValue> Field = TryGetField(FieldName);
	return Field.IsValid() && Field->TryGetNumber(OutNumber);
}

bool FJsonObject::TryGetNumberField(const FString& FieldName, uint32& OutNumber) const
{
	const TSharedPtr<FJsonValue> Field = TryGetField(FieldName);
	return Field.IsValid() && Field->TryGetNumber(OutNumber);
}

bool FJsonObject::TryGetNumberField(const FString& FieldName, uint64& OutNumber) const
{
	const TSharedPtr<FJsonValue> Field = TryGetField(FieldName);
	return Field.IsValid() && Field->TryGetNumber(OutNumber);
}

void FJsonObject::SetNumberField(const FString& FieldName, double Number)
{
	// Numbers are stored as double, so integers beyond 2^53 may be rounded: 9007199254740993 is
	// kept as 9007199254740992.
	SetField(FieldName, MakeShared<FJsonValueNumber>(Number));
}

FString FJsonObject::GetStringField(const FString& FieldName) const
{
	FString Result;
	if (!TryGetStringField(FieldName, Result))
	{
		LogFieldError(FieldName, EJson::String);
	}
	return Result;
}

bool FJsonObject::TryGetStringField(const FString& FieldName, FString& OutString) const
{
	const TSharedPtr<FJsonValue> Field = TryGetField(FieldName);
	return Field.IsValid() && Field->TryGetString(OutString);
}

void FJsonObject::SetStringField(const FString& FieldName, const FString& StringValue)
{
	SetField(FieldName, MakeShared<FJsonValueString>(StringValue));
}

bool FJsonObject::GetBoolField(const FString& FieldName) const
{
	// A missing field also reads as false; callers that must tell the two apart need
	// TryGetBoolField.
	bool bResult = false;
	if (!TryGetBoolField(FieldName, bResult))
	{
		LogFieldError(FieldName, EJson::Boolean);
	}
	return bResult;
}

bool FJsonObject::TryGetBoolField(const FString& FieldName, bool& OutBool) const
{
	const TSharedPtr<FJsonValue> Field = TryGetField(FieldName);
	return Field.IsValid() && Field->TryGetBool(OutBool);
}

void FJsonObject::SetBoolField(const FString& FieldName, bool bValue)
{
	SetField(FieldName, MakeShared<FJsonValueBoolean>(bValue));
}

const TArray<TSharedPtr<FJsonValue>>& FJsonObject::GetArrayField(const FString& FieldName) const
{
	// The array lives in the field's value, which this object keeps alive.
	const TArray<TSharedPtr<FJsonValue>>* Array = nullptr;
	if (TryGetArrayField(FieldName, Array))
	{
		return *Array;
	}
	LogFieldError(FieldName, EJson::Array);
	// Static, so the returned reference stays valid after the call; every failed lookup shares
	// this one array.
	static const TArray<TSharedPtr<FJsonValue>> Empty;
	return Empty;
}

bool FJsonObject::TryGetArrayField(const FString& FieldName, const TArray<TSharedPtr<FJsonValue>>*& OutArray) const
{
	// This local reference ends on return. OutArray stays usable because Values still holds the
	// value, so don't keep the pointer across a change to the field.
	const TSharedPtr<FJsonValue> Field = TryGetField(FieldName);
	return Field.IsValid() && Field->TryGetArray(OutArray);
}

void FJsonObject::SetArrayField(const FString& FieldName, const TArray<TSharedPtr<FJsonValue>>& Array)
{
	SetField(FieldName, MakeShared<FJsonValueArray>(Array));
}

TSharedPtr<FJsonObject> FJsonObject::GetObjectField(const FString& FieldName) const
{
	const TSharedPtr<FJsonObject>* Object = nullptr;
	if (TryGetObjectField(FieldName, Object))
	{
		// Shares the stored object, so edits made through the result show up in this one.
		return *Object;
	}
	LogFieldError(FieldName, EJson::Object);
	// This object is not attached to the field, so anything written to it is lost to this one
	// unless the caller stores it with SetObjectField.
	return MakeShared<FJsonObject>();
}

bool FJsonObject::TryGetObjectField(const FString& FieldName, const TSharedPtr<FJsonObject>*& OutObject) const
{
	const TSharedPtr<FJsonValue> Field = TryGetField(FieldName);
	return Field.IsValid() && Field->TryGetObject(OutObject);
}

void FJsonObject::SetObjectField(const FString& FieldName, const TSharedPtr<FJsonObject>& JsonObject)
{
	// Without this branch a null pointer would be wrapped as a value of kind object with no object
	// behind it.
	if (JsonObject.IsValid())
	{
		SetField(FieldName, MakeShared<FJsonValueObject>(JsonObject));
	}
	else
	{
		SetField(FieldName, MakeShared<FJsonValueNull>());
	}
}

void FJsonObject::LogFieldError(const FString& FieldName, EJson Wanted) const
{
	// Looks the field up again, on the failure path alone, to tell a value of the wrong kind from
	// a missing one.
	const TSharedPtr<FJsonValue> Field = TryGetField(FieldName);
	if (Field.IsValid())
	{
		UE_LOG(LogJson, Error, TEXT("Field %s is of type %s, not %s."), *FieldName, LexToString(Field->Type), LexToString(Wanted));
	}
	else
	{
		UE_LOG(LogJson, Error, TEXT("Field %s was not found."), *FieldName);
	}
}
