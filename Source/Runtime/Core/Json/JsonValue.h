#pragma once

#include "Core/Array.h"
#include "Core/Json/JsonTypes.h"
#include "Core/SharedPointer.h"
#include "Core/String.h"

class FJsonObject;

// One JSON value. The typed readers are strict: TryGet... succeeds only for a value of that kind (a number is
// never read as a string, nor a string as a number), so a reply carrying "5" where a number belongs is refused.
// The As... readers log an error and give a neutral value (empty, 0, false) when the kind is wrong.
class FJsonValue
{
public:
	virtual ~FJsonValue() = default;

	EJson Type = EJson::None;

	FString AsString() const;
	double AsNumber() const;
	bool AsBool() const;
	// An empty array when this is not an array.
	const TArray<TSharedPtr<FJsonValue>>& AsArray() const;
	// A new empty object when this is not an object, so chained reads stay safe.
	TSharedPtr<FJsonObject> AsObject() const;

	virtual bool TryGetString(FString& OutString) const { return false; }
	virtual bool TryGetNumber(double& OutNumber) const { return false; }
	// The integer forms fail unless the number is integral and inside the type's range; never rounded or clamped.
	bool TryGetNumber(int32& OutNumber) const;
	bool TryGetNumber(int64& OutNumber) const;
	bool TryGetNumber(uint32& OutNumber) const;
	bool TryGetNumber(uint64& OutNumber) const;
	bool TryGetNumber(float& OutNumber) const;
	virtual bool TryGetBool(bool& OutBool) const { return false; }
	virtual bool TryGetArray(const TArray<TSharedPtr<FJsonValue>>*& OutArray) const { return false; }
	// Fails also for an object value that holds no object.
	virtual bool TryGetObject(const TSharedPtr<FJsonObject>*& OutObject) const { return false; }

	bool IsNull() const { return Type == EJson::Null || Type == EJson::None; }

	// Deep comparison: same kind, same text (exact case), same numbers, same members in any order.
	static bool CompareEqual(const FJsonValue& Lhs, const FJsonValue& Rhs);

protected:
	explicit FJsonValue(EJson InType) : Type(InType) {}

private:
	void LogWrongType(const TCHAR* Wanted) const;
};

class FJsonValueString : public FJsonValue
{
public:
	explicit FJsonValueString(const FString& InValue) : FJsonValue(EJson::String), Value(InValue) {}
	bool TryGetString(FString& OutString) const override;

private:
	FString Value;
};

class FJsonValueNumber : public FJsonValue
{
public:
	explicit FJsonValueNumber(double InValue) : FJsonValue(EJson::Number), Value(InValue) {}
	using FJsonValue::TryGetNumber;
	bool TryGetNumber(double& OutNumber) const override;

private:
	double Value;
};

class FJsonValueBoolean : public FJsonValue
{
public:
	explicit FJsonValueBoolean(bool bInValue) : FJsonValue(EJson::Boolean), bValue(bInValue) {}
	bool TryGetBool(bool& OutBool) const override;

private:
	bool bValue;
};

class FJsonValueArray : public FJsonValue
{
public:
	explicit FJsonValueArray(const TArray<TSharedPtr<FJsonValue>>& InValue) : FJsonValue(EJson::Array), Value(InValue) {}
	explicit FJsonValueArray(TArray<TSharedPtr<FJsonValue>>&& InValue) : FJsonValue(EJson::Array), Value(std::move(InValue)) {}
	bool TryGetArray(const TArray<TSharedPtr<FJsonValue>>*& OutArray) const override;

private:
	TArray<TSharedPtr<FJsonValue>> Value;
};

class FJsonValueObject : public FJsonValue
{
public:
	explicit FJsonValueObject(const TSharedPtr<FJsonObject>& InValue) : FJsonValue(EJson::Object), Value(InValue) {}
	bool TryGetObject(const TSharedPtr<FJsonObject>*& OutObject) const override;

private:
	TSharedPtr<FJsonObject> Value;
};

class FJsonValueNull : public FJsonValue
{
public:
	FJsonValueNull() : FJsonValue(EJson::Null) {}
};

// The kind's name as messages show it ("String", "Number"...).
const TCHAR* LexToString(EJson Type);
