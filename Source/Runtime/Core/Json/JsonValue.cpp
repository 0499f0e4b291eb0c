/*
 * Implements the typed reads, conversions and deep comparison of JSON values. Each concrete kind
 * overrides the one virtual TryGet reader that matches it, while the base versions return false.
 * The As readers, the integer reads and the float read are built on those virtuals, so a wrong
 * kind is detected in one place. Array and object reads hand out pointers into the value itself,
 * which callers may use only while that value lives.
 */
#include "Core/Json/JsonValue.h"

#include "Core/Json/JsonObject.h"

#include <cmath>
#include <limits>

DEFINE_LOG_CATEGORY(LogJson);

namespace
{
template <typename IntType>
bool ToIntegral(double Number, IntType& OutNumber)
{
	// Max + 1 is a power of two, so the upper bound is exact in double even where Max itself is not.
	constexpr double Lowest = static_cast<double>(std::numeric_limits<IntType>::lowest());
	// Halving first avoids the integer overflow of max() + 1. For int32 this is (1073741823 + 1) *
	// 2.0 = 2147483648.0.
	constexpr double AboveMax = static_cast<double>(std::numeric_limits<IntType>::max() / 2 + 1) * 2.0;
	// The range test has to come before the cast below, since converting an out-of-range double to
	// an integer is undefined behaviour.
	if (!std::isfinite(Number) || std::trunc(Number) != Number || Number < Lowest || Number >= AboveMax)
	{
		return false;
	}
	OutNumber = static_cast<IntType>(Number);
	return true;
}

template <typename IntType>
bool TryGetIntegral(const FJsonValue& Value, IntType& OutNumber)
{
	// Must be a double: that selects the virtual overload, whereas passing an IntType would call
	// back into this function without end.
	double Number = 0.0;
	return Value.TryGetNumber(Number) && ToIntegral(Number, OutNumber);
}
} // namespace

FString FJsonValue::AsString() const
{
	FString Result;
	if (!TryGetString(Result))
	{
		LogWrongType(TEXT("String"));
	}
	return Result;
}

double FJsonValue::AsNumber() const
{
	double Result = 0.0;
	if (!TryGetNumber(Result))
	{
		LogWrongType(TEXT("Number"));
	}
	return Result;
}

bool FJsonValue::AsBool() const
{
	bool bResult = false;
	if (!TryGetBool(bResult))
	{
		LogWrongType(TEXT("Boolean"));
	}
	return bResult;
}

const TArray<TSharedPtr<FJsonValue>>& FJsonValue::AsArray() const
{
	// Shared by all failing calls and never destroyed before program exit, so the returned
	// reference stays valid.
	static const TArray<TSharedPtr<FJsonValue>> Empty;
	const TArray<TSharedPtr<FJsonValue>>* Result = &Empty;
	if (!TryGetArray(Result))
	{
		LogWrongType(TEXT("Array"));
		return Empty;
	}
	return *Result;
}

TSharedPtr<FJsonObject> FJsonValue::AsObject() const
{
	const TSharedPtr<FJsonObject>* Result = nullptr;
	if (!TryGetObject(Result))
	{
		LogWrongType(TEXT("Object"));
		// Also reached by an object value that holds no object. A new object per call keeps
		// changes made by one caller from showing up for another.
		return MakeShared<FJsonObject>();
	}
	return *Result;
}

bool FJsonValue::TryGetNumber(int32& OutNumber) const
{
	return TryGetIntegral(*this, OutNumber);
}

bool FJsonValue::TryGetNumber(int64& OutNumber) const
{
	return TryGetIntegral(*this, OutNumber);
}

bool FJsonValue::TryGetNumber(uint32& OutNumber) const
{
	return TryGetIntegral(*this, OutNumber);
}

bool FJsonValue::TryGetNumber(uint64& OutNumber) const
{
	return TryGetIntegral(*this, OutNumber);
}

bool FJsonValue::TryGetNumber(float& OutNumber) const
{
	double Number = 0.0;
	// A number too large for float, such as 1e300, turns infinite in the cast and is refused. Lost
	// precision is accepted: 0.1 yields the nearest float.
	if (!TryGetNumber(Number) || !std::isfinite(static_cast<float>(Number)))
	{
		return false;
	}
	OutNumber = static_cast<float>(Number);
	return true;
}

bool FJsonValue::CompareEqual(const FJsonValue& Lhs, const FJsonValue& Rhs)
{
	// None and Null differ here, although IsNull accepts both. Past this test both sides have one
	// kind, so the As reads below match it.
	if (Lhs.Type != Rhs.Type)
	{
		return false;
	}
	switch (Lhs.Type)
	{
	case EJson::None:
	case EJson::Null:
		return true;
	case EJson::String:
		return Lhs.AsString().Equals(Rhs.AsString(), ESearchCase::CaseSensitive);
	case EJson::Number:
		// Plain double equality: no tolerance, 0.0 equals -0.0, and NaN is unequal even to itself.
		return Lhs.AsNumber() == Rhs.AsNumber();
	case EJson::Boolean:
		return Lhs.AsBool() == Rhs.AsBool();
	case EJson::Array:
	{
		const TArray<TSharedPtr<FJsonValue>>& Left = Lhs.AsArray();
		const TArray<TSharedPtr<FJsonValue>>& Right = Rhs.AsArray();
		if (Left.Num() != Right.Num())
		{
			return false;
		}
		for (int32 Index = 0; Index < Left.Num(); ++Index)
		{
			// Missing elements match only missing elements at the same index; the validity test
			// comes first so that neither side is dereferenced when null.
			if (Left[Index].IsValid() != Right[Index].IsValid() ||
				(Left[Index].IsValid() && !CompareEqual(*Left[Index], *Right[Index])))
			{
				return false;
			}
		}
		return true;
	}
	case EJson::Object:
	{
		const TSharedPtr<FJsonObject>* Left = nullptr;
		const TSharedPtr<FJsonObject>* Right = nullptr;
		const bool bLeft = Lhs.TryGetObject(Left);
		const bool bRight = Rhs.TryGetObject(Right);
		// Two object values that both hold no object are equal; one with and one without are not.
		if (!bLeft || !bRight)
		{
			return bLeft == bRight;
		}
		// With equal counts, finding each left member on the right is enough, and no second pass
		// from right to left is needed. {"a":1,"b":2} equals {"b":2,"a":1}.
		if ((*Left)->Values.Num() != (*Right)->Values.Num())
		{
			return false;
		}
		for (const auto& Pair : (*Left)->Values)
		{
			const TSharedPtr<FJsonValue>* Other = (*Right)->Values.Find(Pair.Key);
			if (!Other || Pair.Value.IsValid() != Other->IsValid() || (Pair.Value.IsValid() && !CompareEqual(*Pair.Value, **Other)))
			{
				return false;
			}
		}
		return true;
	}
	}
	return false;
}

void FJsonValue::LogWrongType(const TCHAR* Wanted) const
{
	UE_LOG(LogJson, Error, TEXT("Json Value of type '%s' used as a '%s'."), LexToString(Type), Wanted);
}

bool FJsonValueString::TryGetString(FString& OutString) const
{
	OutString = Value;
	return true;
}

bool FJsonValueNumber::TryGetNumber(double& OutNumber) const
{
	OutNumber = Value;
	return true;
}

bool FJsonValueBoolean::TryGetBool(bool& OutBool) const
{
	OutBool = bValue;
	return true;
}

bool FJsonValueArray::TryGetArray(const TArray<TSharedPtr<FJsonValue>>*& OutArray) const
{
	OutArray = &Value;
	return true;
}

bool FJsonValueObject::TryGetObject(const TSharedPtr<FJsonObject>*& OutObject) const
{
	// Success therefore promises a non-null object, which lets callers dereference twice without
	// another check.
	if (!Value.IsValid())
	{
		return false;
	}
	OutObject = &Value;
	return true;
}

const TCHAR* LexToString(EJson Type)
{
	switch (Type)
	{
	case EJson::None:
		return TEXT("None");
	case EJson::Null:
		return TEXT("Null");
	case EJson::String:
		return TEXT("String");
	case EJson::Number:
		return TEXT("Number");
	case EJson::Boolean:
		return TEXT("Boolean");
	case EJson::Array:
		return TEXT("Array");
	case EJson::Object:
		return TEXT("Object");
	}
	// Reached only when Type holds a number outside the enumerators.
	return TEXT("Unknown");
}
