#pragma once

// What the sources HeaderTool writes use to describe their types, and what builds the types from those tables.
// Not for hand-written code. The build compiles generated sources without the warnings that constant tables of
// offsets raise (offsetof on classes with virtual functions, rows that leave trailing members at the defaults).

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

#include <cstddef>
#include <new>
#include <type_traits>

namespace OstrelReflection
{
// The reflection of one header is a set of constant tables, one per type, that HeaderTool writes and the
// registration loop below walks: nothing in them runs before a type is first asked for. Every table of rows ends
// with a row whose first member is null, so rows under a preprocessor condition need no count.

struct FTypeDesc;
// Builds the property of one C++ type from the params of the property and the type's own row.
using FPropertyBuilder = FProperty* (*)(const FPropertyParams& Params, const FTypeDesc& Type);

// How a declared C++ type becomes a property: its builder, its text, the class an object-like reference names,
// and the rows of a container's element (or key) and a map's value.
struct FTypeDesc
{
	FPropertyBuilder Build = nullptr;
	const TCHAR* CppType = nullptr;
	const TCHAR* ClassName = nullptr;
	const FTypeDesc* Inner = nullptr;
	const FTypeDesc* Value = nullptr;
};

// One property of a class or struct, or one parameter of a function (offset into the parameter block). The
// replication condition is the owner's to give at run time (GetLifetimeReplicatedProps); the config section is
// the owning class's.
struct FPropertyDesc
{
	const TCHAR* Name = nullptr;
	int32 Offset = 0;
	EPropertyFlags Flags = CPF_None;
	int32 ArrayDim = 1;
	FTypeDesc Type;
	const TCHAR* Category = nullptr;
	const TCHAR* RepNotify = nullptr;
	// A bitfield has no address: it is read and written through these.
	FBoolProperty::FGetter BitfieldGet = nullptr;
	FBoolProperty::FSetter BitfieldSet = nullptr;
};

// Metadata of a type (Field null) or of one of its properties, functions or enum entries (Field names it).
struct FMetaDesc
{
	const TCHAR* Field = nullptr;
	const TCHAR* Key = nullptr;
	const TCHAR* Value = nullptr;
};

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

// The size, alignment and lifetime of one parameter block type.
struct FParmsLayout
{
	int32 Size = 0;
	int32 Alignment = 1;
	UFunction::FParmsFuncPtr Init = nullptr;
	UFunction::FParmsFuncPtr Destroy = nullptr;
};
template <typename T>
inline constexpr FParmsLayout ParmsLayoutOf{sizeof(T), alignof(T), &InitParms<T>, &DestroyParms<T>};

// One function: its flags carry the remote kind (FUNC_NetServer/Client/Multicast), reliability and validation;
// the parameter rows give the layout of its parameter block.
struct FFunctionDesc
{
	const TCHAR* Name = nullptr;
	EFunctionFlags Flags = FUNC_None;
	FParmsLayout Parms;
	UFunction::FNativeFuncPtr Native = nullptr;
	UFunction::FValidateFuncPtr Validate = nullptr;
	const FPropertyDesc* Params = nullptr;
};

struct FInterfaceDesc
{
	const TCHAR* CppName = nullptr;
	void* (*CastToInterface)(UObject*) = nullptr;
};

struct FClassDesc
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
	const FPropertyDesc* Properties = nullptr;
	const FFunctionDesc* Functions = nullptr;
	const FInterfaceDesc* Interfaces = nullptr;
	const FMetaDesc* Meta = nullptr;
	// Where the built class is kept, so StaticClass() builds it once.
	UClass** Instance = nullptr;
};

struct FStructDesc
{
	const TCHAR* Package = nullptr;
	const TCHAR* CppName = nullptr;
	const TCHAR* SuperCppName = nullptr;
	UScriptStruct::ICppStructOps* (*Ops)() = nullptr;
	const FPropertyDesc* Properties = nullptr;
	const FMetaDesc* Meta = nullptr;
	UScriptStruct** Instance = nullptr;
};

struct FEnumEntryDesc
{
	const TCHAR* Name = nullptr;
	int64 Value = 0;
};

struct FEnumDesc
{
	const TCHAR* Package = nullptr;
	const TCHAR* Name = nullptr;
	EEnumCppForm Form = EEnumCppForm::Regular;
	bool bFlags = false;
	const FEnumEntryDesc* Entries = nullptr;
	const FMetaDesc* Meta = nullptr;
	UEnum** Instance = nullptr;
};

// A dynamic delegate's signature function, registered in the package under "<Name>__DelegateSignature".
struct FDelegateDesc
{
	const TCHAR* Package = nullptr;
	// The declared name ("FOnChanged"), by which properties of the delegate type find the signature.
	const TCHAR* CppName = nullptr;
	FFunctionDesc Signature;
	UFunction** Instance = nullptr;
};

// Build a type on first use; later calls return the kept object.
UClass* ConstructNativeClass(const FClassDesc& Desc);
UScriptStruct* ConstructScriptStruct(const FStructDesc& Desc);
UEnum* ConstructEnum(const FEnumDesc& Desc);
UFunction* ConstructDelegateSignature(const FDelegateDesc& Desc);

inline UClass* GetNativeClass(const FClassDesc& Desc)
{
	return *Desc.Instance ? *Desc.Instance : ConstructNativeClass(Desc);
}

template <typename T>
UScriptStruct::ICppStructOps* MakeStructOps()
{
	static TCppStructOps<T> Ops;
	return &Ops;
}

// The params of a container's inner property: same name, offset 0, flags that propagate to inner properties.
FPropertyParams InnerParams(const FPropertyParams& Outer, const TCHAR* CppType);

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

// The builders a property row names, one instantiation per C++ type.

// A property for a value type: numbers, bool, enums, strings, names, texts, dynamic delegates and structs.
template <typename T>
FProperty* BuildValue(const FPropertyParams& Params, const FTypeDesc&)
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
FProperty* BuildObject(const FPropertyParams& Params, const FTypeDesc& Type)
{
	static_assert(sizeof(T) == sizeof(void*), "object references are one pointer");
	return new FObjectProperty(Params, Type.ClassName);
}

template <typename T>
FProperty* BuildClass(const FPropertyParams& Params, const FTypeDesc& Type)
{
	static_assert(sizeof(T) == sizeof(void*), "class references are one pointer");
	return new FClassProperty(Params, Type.ClassName);
}

template <typename T>
FProperty* BuildWeakObject(const FPropertyParams& Params, const FTypeDesc& Type)
{
	static_assert(sizeof(T) == sizeof(FWeakObjectPtr), "weak references are an FWeakObjectPtr");
	return new FWeakObjectProperty(Params, Type.ClassName);
}

template <typename T>
FProperty* BuildSoftObject(const FPropertyParams& Params, const FTypeDesc& Type)
{
	static_assert(sizeof(T) == sizeof(FSoftObjectPtr), "soft references are an FSoftObjectPtr");
	return new FSoftObjectProperty(Params, Type.ClassName);
}

template <typename T>
FProperty* BuildSoftClass(const FPropertyParams& Params, const FTypeDesc& Type)
{
	static_assert(sizeof(T) == sizeof(FSoftObjectPtr), "soft references are an FSoftObjectPtr");
	return new FSoftClassProperty(Params, Type.ClassName);
}

template <typename T>
FProperty* BuildInterface(const FPropertyParams& Params, const FTypeDesc& Type)
{
	static_assert(sizeof(T) == sizeof(FScriptInterface), "interface references are an FScriptInterface");
	return new FInterfaceProperty(Params, Type.ClassName);
}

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

// A container's element, key or value, built from its own row.
FProperty* BuildInner(const FPropertyParams& Outer, const FTypeDesc& Inner);

template <typename C>
FProperty* BuildArray(const FPropertyParams& Params, const FTypeDesc& Type)
{
	return new FArrayProperty(Params, static_cast<int32>(sizeof(C)), static_cast<int32>(alignof(C)), GetArrayOps<C>(), BuildInner(Params, *Type.Inner));
}

template <typename C>
FProperty* BuildSet(const FPropertyParams& Params, const FTypeDesc& Type)
{
	return new FSetProperty(Params, static_cast<int32>(sizeof(C)), static_cast<int32>(alignof(C)), GetSetOps<C>(), BuildInner(Params, *Type.Inner));
}

template <typename C>
FProperty* BuildMap(const FPropertyParams& Params, const FTypeDesc& Type)
{
	FProperty* Key = BuildInner(Params, *Type.Inner);
	FProperty* Value = BuildInner(Params, *Type.Value);
	return new FMapProperty(Params, static_cast<int32>(sizeof(C)), static_cast<int32>(alignof(C)), GetMapOps<C>(), Key, Value);
}
} // namespace OstrelReflection
