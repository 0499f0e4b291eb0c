#pragma once

#include "CoreUObject/Object.h"
#include "CoreUObject/ObjectPtr.h"

#include <type_traits>

namespace OstrelCastPrivate
{
// Interface classes (IFoo) name their reflected class as UClassType and are not objects themselves.
template <typename T>
constexpr bool IsInterfaceType = requires { typename T::UClassType; } && !std::is_base_of_v<UObject, T>;

[[noreturn]] void CastCheckedFailed(const UObject* Object, const UClass* Target);
} // namespace OstrelCastPrivate

// The object as a T, or null when it is not one (interfaces: when its class does not implement T).
template <typename To, typename From>
To* Cast(From* Source)
{
	if constexpr (OstrelCastPrivate::IsInterfaceType<To>)
	{
		const UObject* Object = Source;
		return Object ? static_cast<To*>(Object->GetInterfaceAddress(To::UClassType::StaticClass())) : nullptr;
	}
	else
	{
		const UObject* Object = Source;
		return Object && Object->IsA(To::StaticClass()) ? static_cast<To*>(const_cast<UObject*>(Object)) : nullptr;
	}
}

template <typename To, typename From>
To* Cast(const TObjectPtr<From>& Source)
{
	return Cast<To>(Source.Get());
}

// As Cast; a null result is a programming error.
template <typename To, typename From>
To* CastChecked(From* Source)
{
	To* Result = Cast<To>(Source);
	if (!Result)
	{
		OstrelCastPrivate::CastCheckedFailed(Source, To::StaticClass());
	}
	return Result;
}

template <typename To, typename From>
To* CastChecked(const TObjectPtr<From>& Source)
{
	return CastChecked<To>(Source.Get());
}

template <typename To, typename From>
To* ExactCast(From* Source)
{
	const UObject* Object = Source;
	return Object && Object->GetClass() == To::StaticClass() ? static_cast<To*>(const_cast<UObject*>(Object)) : nullptr;
}
