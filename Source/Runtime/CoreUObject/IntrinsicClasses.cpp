// The object system's own classes, declared by hand: they exist before any generated table can be registered.

#include "CoreUObject/Class.h"
#include "CoreUObject/Enum.h"
#include "CoreUObject/Function.h"
#include "CoreUObject/GeneratedCodeHelpers.h"
#include "CoreUObject/Interface.h"
#include "CoreUObject/Package.h"
#include "CoreUObject/ScriptStruct.h"

#define IMPLEMENT_INTRINSIC_CLASS(TClass, TSuperGetter, TFlags)                                                            \
	UClass* TClass::StaticClass()                                                                                          \
	{                                                                                                                      \
		static UClass* Class = nullptr;                                                                                    \
		if (!Class)                                                                                                        \
		{                                                                                                                  \
			OstrelReflection::FClassParams Params;                                                                         \
			Params.Package = TEXT("/Script/CoreUObject");                                                                  \
			Params.CppName = TEXT(#TClass);                                                                                \
			Params.SuperClass = TSuperGetter;                                                                              \
			Params.Size = static_cast<int32>(sizeof(TClass));                                                              \
			Params.Alignment = static_cast<int32>(alignof(TClass));                                                        \
			Params.Flags = CLASS_Native | CLASS_Intrinsic | TFlags;                                                        \
			Params.Constructor = &TClass::__OstrelConstruct;                                                               \
			Params.AddReferencedObjects = &TClass::AddReferencedObjects;                                                   \
			OstrelReflection::ConstructNativeClass(Params, &Class);                                                        \
		}                                                                                                                  \
		return Class;                                                                                                      \
	}                                                                                                                      \
	static const FCompiledInRegistration Z_Register_##TClass(ECompiledInKind::Class, TEXT(#TClass), TEXT("/Script/CoreUObject"), \
		[]() -> UObject* { return TClass::StaticClass(); });

IMPLEMENT_INTRINSIC_CLASS(UObject, nullptr, CLASS_None)
IMPLEMENT_INTRINSIC_CLASS(UField, &UObject::StaticClass, CLASS_Abstract)
IMPLEMENT_INTRINSIC_CLASS(UStruct, &UField::StaticClass, CLASS_None)
IMPLEMENT_INTRINSIC_CLASS(UScriptStruct, &UStruct::StaticClass, CLASS_None)
IMPLEMENT_INTRINSIC_CLASS(UClass, &UStruct::StaticClass, CLASS_None)
IMPLEMENT_INTRINSIC_CLASS(UFunction, &UStruct::StaticClass, CLASS_None)
IMPLEMENT_INTRINSIC_CLASS(UEnum, &UField::StaticClass, CLASS_None)
IMPLEMENT_INTRINSIC_CLASS(UPackage, &UObject::StaticClass, CLASS_Transient)
IMPLEMENT_INTRINSIC_CLASS(UInterface, &UObject::StaticClass, CLASS_Interface | CLASS_Abstract)
