#pragma once

// What the sources HeaderTool writes call to build the reflection of their types. Not for hand-written code.

#include "Core/Map.h"
#include "Core/Set.h"
#include "CoreUObject/Class.h"
#include "CoreUObject/CompiledInRegistry.h"
#include "CoreUObject/ContainerProperties.h"
#include "CoreUObject/DelegateProperties.h"
#include "CoreUObject/EnumAsByte.h"
#include "CoreUObject/Enum.h"
#include "CoreUObject/Function.h"
#include "CoreUObject/NumericProperties.h"
#include "CoreUObject/ObjectProperties.h"
#include "CoreUObject/ScriptDelegates.h"
#include "CoreUObject/ScriptInterface.h"
#include "CoreUObject/ScriptStruct.h"
#include "CoreUObject/SoftObjectPtr.h"
#include "CoreUObject/StringProperties.h"
#include "CoreUObject/StructProperty.h"
#include "CoreUObject/SubclassOf.h"

#include <new>
#include <type_traits>

namespace OstrelReflection
{
struct FClassParams
{
	const TCHAR* Package = nullptr;
	const TCHAR* CppName = nullptr;
	UClass* (*SuperClass)() = nullptr;
	int32 Size = 0;
	int32 Alignment = 1;
	EClassFlags Flags = CLASS_None;
	const TCHAR* ConfigName = nullptr;
	const TCHAR* WithinClassName = nullptr;
	UClass::ClassConstructorType Constructor = nullptr;
	UClass::ClassAddReferencedObjectsType AddReferencedObjects = nullptr;
	void (*BuildFields)(UClass*) = nullptr;
};
void ConstructNativeClass(const FClassParams& Params, UClass** OutClass);

struct FStructParams
{
	const TCHAR* Package = nullptr;
	const TCHAR* CppName = nullptr;
	const TCHAR* SuperCppName = nullptr;
	UScriptStruct::ICppStructOps* Ops = nullptr;
	void (*BuildFields)(UScriptStruct*) = nullptr;
};
void ConstructScriptStruct(const FStructParams& Params, UScriptStruct** OutStruct);

template <typename T>
UScriptStruct::ICppStructOps* MakeStructOps()
{
	static TCppStructOps<T> Ops;
	return &Ops;
}

struct FEnumEntryParams
{
	const TCHAR* Name;
	int64 Value;
	// Key, value, key, value..., nullptr.
	const TCHAR* const* Meta;
};

struct FEnumParams
{
	const TCHAR* Package;
	const TCHAR* Name;
	EEnumCppForm Form;
	const FEnumEntryParams* Entries;
	int32 NumEntries;
	bool bFlags;
	const TCHAR* const* Meta;
};
void ConstructEnum(const FEnumParams& Params, UEnum** OutEnum);

struct FFunctionParams
{
	const TCHAR* Name = nullptr;
	EFunctionFlags Flags = FUNC_None;
	int32 ParmsSize = 0;
	int32 ParmsAlignment = 1;
	UFunction::FParmsFuncPtr InitParms = nullptr;
	UFunction::FParmsFuncPtr DestroyParms = nullptr;
	UFunction::FNativeFuncPtr Native = nullptr;
	UFunction::FValidateFuncPtr Validate = nullptr;
};
UFunction* AddFunction(UClass* Owner, const FFunctionParams& Params);
UFunction* ConstructDelegateSignature(const TCHAR* Package, const FFunctionParams& Params, UFunction** OutFunction);
void FinishFunction(UFunction* Function);

void AddProperty(UStruct* Owner, FProperty* Property);
void AddInterface(UClass* Owner, const TCHAR* InterfaceCppName, void* (*CastToInterface)(UObject*));

// The params of a container's inner property: same name, offset 0, flags that propagate to inner properties.
FPropertyParams InnerParams(const FPropertyParams& Outer, const TCHAR* CppType);

template <typename T>
void InitParms(void* Memory)
{
	new (Memory) T{};
}

template <typename T>
void DestroyParms(void* Memory)
{
	static_cast<T*>(Memory)->~T();
}

template <typename T>
struct TContainerTraits;
template <typename T>
struct TContainerTraits<TArray<T>>
{
	using Element = T;
};
template <typename T>
struct TContainerTraits<TSet<T>>
{
	using Element = T;
};
template <typename K, typename V>
struct TContainerTraits<TMap<K, V>>
{
	using Key = K;
	using Value = V;
};
template <typename C>
using TArrayElementT = typename TContainerTraits<C>::Element;
template <typename C>
using TSetElementT = typename TContainerTraits<C>::Element;
template <typename C>
using TMapKeyT = typename TContainerTraits<C>::Key;
template <typename C>
using TMapValueT = typename TContainerTraits<C>::Value;

template <typename>
inline constexpr bool TAlwaysFalse = false;

template <typename T>
FNumericProperty* MakeNumeric(const FPropertyParams& Params)
{
	if constexpr (std::is_same_v<T, int8>)
	{
		return new FInt8Property(Params);
	}
	else if constexpr (std::is_same_v<T, uint8>)
	{
		return new FByteProperty(Params);
	}
	else if constexpr (std::is_same_v<T, int16>)
	{
		return new FInt16Property(Params);
	}
	else if constexpr (std::is_same_v<T, uint16>)
	{
		return new FUInt16Property(Params);
	}
	else if constexpr (std::is_same_v<T, int32>)
	{
		return new FIntProperty(Params);
	}
	else if constexpr (std::is_same_v<T, uint32>)
	{
		return new FUInt32Property(Params);
	}
	else if constexpr (std::is_same_v<T, int64>)
	{
		return new FInt64Property(Params);
	}
	else if constexpr (std::is_same_v<T, uint64>)
	{
		return new FUInt64Property(Params);
	}
	else if constexpr (std::is_same_v<T, float>)
	{
		return new FFloatProperty(Params);
	}
	else if constexpr (std::is_same_v<T, double>)
	{
		return new FDoubleProperty(Params);
	}
	else
	{
		static_assert(TAlwaysFalse<T>, "this number type cannot be reflected");
	}
}

template <typename T>
const FDelegatePropertyBase::FValueOps* GetDelegateValueOps()
{
	static const FDelegatePropertyBase::FValueOps Ops{
		[](void* Dest) { new (Dest) T(); },
		[](void* Dest) { static_cast<T*>(Dest)->~T(); },
		[](void* Dest, const void* Src) { *static_cast<T*>(Dest) = *static_cast<const T*>(Src); },
		[](const void* A, const void* B) { return *static_cast<const T*>(A) == *static_cast<const T*>(B); },
	};
	return &Ops;
}

// A property for a value type: numbers, bool, enums, strings, names, texts, dynamic delegates and structs.
template <typename T>
FProperty* MakeValue(const FPropertyParams& Params)
{
	if constexpr (std::is_same_v<T, bool>)
	{
		return new FBoolProperty(Params);
	}
	else if constexpr (std::is_arithmetic_v<T>)
	{
		return MakeNumeric<T>(Params);
	}
	else if constexpr (TIsEnumAsByte_V<T>)
	{
		FByteProperty* Property = new FByteProperty(Params);
		Property->EnumGetter = &StaticEnum<typename T::EnumType>;
		return Property;
	}
	else if constexpr (std::is_enum_v<T>)
	{
		FNumericProperty* Underlying = MakeNumeric<std::underlying_type_t<T>>(InnerParams(Params, TEXT("")));
		return new FEnumProperty(Params, static_cast<int32>(sizeof(T)), static_cast<int32>(alignof(T)), Underlying, &StaticEnum<T>);
	}
	else if constexpr (std::is_same_v<T, FString>)
	{
		return new FStrProperty(Params);
	}
	else if constexpr (std::is_same_v<T, FName>)
	{
		return new FNameProperty(Params);
	}
	else if constexpr (std::is_same_v<T, FText>)
	{
		return new FTextProperty(Params);
	}
	else if constexpr (std::is_base_of_v<FDynamicDelegateTag, T>)
	{
		if constexpr (T::bIsMulticast)
		{
			return new FMulticastDelegateProperty(Params, static_cast<int32>(sizeof(T)), static_cast<int32>(alignof(T)),
				GetDelegateValueOps<T>(), T::GetSignatureTypeName());
		}
		else
		{
			return new FDelegateProperty(Params, static_cast<int32>(sizeof(T)), static_cast<int32>(alignof(T)), GetDelegateValueOps<T>(),
				T::GetSignatureTypeName());
		}
	}
	else if constexpr (std::is_class_v<T>)
	{
		return new FStructProperty(Params, static_cast<int32>(sizeof(T)), static_cast<int32>(alignof(T)), &StaticStruct<T>);
	}
	else
	{
		static_assert(TAlwaysFalse<T>, "this type cannot be reflected");
	}
}

template <typename T>
FProperty* MakeObject(const FPropertyParams& Params, const TCHAR* ClassName)
{
	static_assert(sizeof(T) == sizeof(void*), "object references are one pointer");
	return new FObjectProperty(Params, ClassName);
}

template <typename T>
FProperty* MakeClass(const FPropertyParams& Params, const TCHAR* MetaClassName)
{
	static_assert(sizeof(T) == sizeof(void*), "class references are one pointer");
	return new FClassProperty(Params, MetaClassName);
}

template <typename T>
FProperty* MakeWeakObject(const FPropertyParams& Params, const TCHAR* ClassName)
{
	static_assert(sizeof(T) == sizeof(FWeakObjectPtr), "weak references are an FWeakObjectPtr");
	return new FWeakObjectProperty(Params, ClassName);
}

template <typename T>
FProperty* MakeSoftObject(const FPropertyParams& Params, const TCHAR* ClassName)
{
	static_assert(sizeof(T) == sizeof(FSoftObjectPtr), "soft references are an FSoftObjectPtr");
	return new FSoftObjectProperty(Params, ClassName);
}

template <typename T>
FProperty* MakeSoftClass(const FPropertyParams& Params, const TCHAR* MetaClassName)
{
	static_assert(sizeof(T) == sizeof(FSoftObjectPtr), "soft references are an FSoftObjectPtr");
	return new FSoftClassProperty(Params, MetaClassName);
}

template <typename T>
FProperty* MakeInterface(const FPropertyParams& Params, const TCHAR* InterfaceClassName)
{
	static_assert(sizeof(T) == sizeof(FScriptInterface), "interface references are an FScriptInterface");
	return new FInterfaceProperty(Params, InterfaceClassName);
}

FProperty* MakeBitfieldBool(const FPropertyParams& Params, FBoolProperty::FGetter Getter, FBoolProperty::FSetter Setter);

template <typename C>
void FillCommonOps(FScriptContainerOps& Ops)
{
	Ops.Construct = [](void* Container) { new (Container) C(); };
	Ops.Destruct = [](void* Container) { static_cast<C*>(Container)->~C(); };
	Ops.Copy = [](void* Dest, const void* Src) { *static_cast<C*>(Dest) = *static_cast<const C*>(Src); };
	Ops.Num = [](const void* Container) { return static_cast<const C*>(Container)->Num(); };
	Ops.Empty = [](void* Container) { static_cast<C*>(Container)->Empty(); };
}

template <typename C>
const FScriptContainerOps* GetArrayOps()
{
	static_assert(!std::is_same_v<TArrayElementT<C>, bool>, "TArray<bool> cannot be reflected (its elements have no address); use TArray<uint8>");
	static const FScriptContainerOps Ops = [] {
		FScriptContainerOps Result;
		FillCommonOps<C>(Result);
		Result.Resize = [](void* Container, int32 NewNum) { static_cast<C*>(Container)->SetNum(NewNum); };
		Result.GetElement = [](void* Container, int32 Index) -> void* { return static_cast<C*>(Container)->GetData() + Index; };
		return Result;
	}();
	return &Ops;
}

template <typename C>
const FScriptContainerOps* GetSetOps()
{
	using E = TSetElementT<C>;
	static const FScriptContainerOps Ops = [] {
		FScriptContainerOps Result;
		FillCommonOps<C>(Result);
		Result.GetEntries = [](void* Container, TArray<void*>& OutKeys, TArray<void*>& OutValues) {
			for (const E& Element : *static_cast<C*>(Container))
			{
				OutKeys.Add(const_cast<E*>(&Element));
			}
		};
		Result.Add = [](void* Container, const void* Key, const void*) { static_cast<C*>(Container)->Add(*static_cast<const E*>(Key)); };
		Result.Remove = [](void* Container, const void* Key) { static_cast<C*>(Container)->Remove(*static_cast<const E*>(Key)); };
		return Result;
	}();
	return &Ops;
}

template <typename C>
const FScriptContainerOps* GetMapOps()
{
	using K = TMapKeyT<C>;
	using V = TMapValueT<C>;
	static const FScriptContainerOps Ops = [] {
		FScriptContainerOps Result;
		FillCommonOps<C>(Result);
		Result.GetEntries = [](void* Container, TArray<void*>& OutKeys, TArray<void*>& OutValues) {
			for (auto& Pair : *static_cast<C*>(Container))
			{
				OutKeys.Add(const_cast<K*>(&Pair.Key));
				OutValues.Add(&Pair.Value);
			}
		};
		Result.Add = [](void* Container, const void* Key, const void* Value) {
			static_cast<C*>(Container)->Add(*static_cast<const K*>(Key), *static_cast<const V*>(Value));
		};
		Result.Remove = [](void* Container, const void* Key) { static_cast<C*>(Container)->Remove(*static_cast<const K*>(Key)); };
		return Result;
	}();
	return &Ops;
}

template <typename C>
FProperty* MakeArray(const FPropertyParams& Params, FProperty* Inner)
{
	return new FArrayProperty(Params, static_cast<int32>(sizeof(C)), static_cast<int32>(alignof(C)), GetArrayOps<C>(), Inner);
}

template <typename C>
FProperty* MakeSet(const FPropertyParams& Params, FProperty* Element)
{
	return new FSetProperty(Params, static_cast<int32>(sizeof(C)), static_cast<int32>(alignof(C)), GetSetOps<C>(), Element);
}

template <typename C>
FProperty* MakeMap(const FPropertyParams& Params, FProperty* Key, FProperty* Value)
{
	return new FMapProperty(Params, static_cast<int32>(sizeof(C)), static_cast<int32>(alignof(C)), GetMapOps<C>(), Key, Value);
}
} // namespace OstrelReflection
