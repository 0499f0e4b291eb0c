#pragma once

#include "CoreUObject/Class.h"
#include "CoreUObject/Function.h"
#include "CoreUObject/Property.h"

#include <type_traits>

namespace EFieldIteratorFlags
{
enum SuperClassFlags
{
	ExcludeSuper,
	IncludeSuper,
};
}

// Walks the properties (or, for UFunction, the functions) of a struct: its own first, in declaration order, then
// those of its super struct. Iterating FObjectProperty (or another kind) visits only properties of that kind.
template <typename T>
class TFieldIterator
{
public:
	explicit TFieldIterator(const UStruct* Struct, EFieldIteratorFlags::SuperClassFlags SuperFlags = EFieldIteratorFlags::IncludeSuper)
	{
		for (const UStruct* Level = Struct; Level; Level = Level->GetSuperStruct())
		{
			if constexpr (std::is_same_v<T, UFunction>)
			{
				if (const UClass* Class = Cast<UClass>(const_cast<UStruct*>(Level)))
				{
					Fields.Append(Class->GetOwnFunctions());
				}
			}
			else
			{
				for (FProperty* Property : Level->GetOwnProperties())
				{
					if (T* Typed = dynamic_cast<T*>(Property))
					{
						Fields.Add(Typed);
					}
				}
			}
			if (SuperFlags == EFieldIteratorFlags::ExcludeSuper)
			{
				break;
			}
		}
	}

	explicit operator bool() const { return Index < Fields.Num(); }
	bool operator!() const { return !static_cast<bool>(*this); }
	TFieldIterator& operator++()
	{
		++Index;
		return *this;
	}
	T* operator*() const { return Fields[Index]; }
	T* operator->() const { return Fields[Index]; }

private:
	TArray<T*> Fields;
	int32 Index = 0;
};

// The property of that name (in the struct or its supers) if it is a T.
template <typename T = FProperty>
T* FindFProperty(const UStruct* Owner, FName FieldName)
{
	return Owner ? dynamic_cast<T*>(Owner->FindPropertyByName(FieldName)) : nullptr;
}

template <typename T = FProperty>
T* FindFProperty(const UStruct* Owner, const TCHAR* FieldName)
{
	return FindFProperty<T>(Owner, FName(FieldName));
}
