// The object system's own classes, declared by hand: they exist before any generated table can be registered.

#include "CoreUObject/Class.h"
#include "CoreUObject/Enum.h"
#include "CoreUObject/Function.h"
#include "CoreUObject/GeneratedCodeHelpers.h"
#include "CoreUObject/Interface.h"
#include "CoreUObject/Package.h"
#include "CoreUObject/ScriptStruct.h"

// Emits a null instance pointer, a constant-initialised descriptor that holds its address, and
// StaticClass(), which passes the descriptor to GetNativeClass. TSuperGetter is the address of a
// function rather than a UClass*, because no class object exists yet when the descriptor is built.
// TClass is pasted into identifiers, so it must be a plain, unqualified name. TFlags is inserted
// without parentheses: flags joined with | work, but an operator that binds more loosely, such as
// ?:, would regroup the whole expression.
#define IMPLEMENT_INTRINSIC_CLASS(TClass, TSuperGetter, TFlags)                                                            \
	namespace                                                                                                              \
	{                                                                                                                      \
	UClass* Z_Instance_##TClass = nullptr;                                                                                 \
	constinit const OstrelReflection::FClassDesc Z_Class_##TClass{                                                         \
		.Package = TEXT("/Script/CoreUObject"),                                                                            \
		.CppName = TEXT(#TClass),                                                                                          \
		.SuperClass = TSuperGetter,                                                                                        \
		.Size = sizeof(TClass),                                                                                            \
		.Alignment = alignof(TClass),                                                                                      \
		.Flags = CLASS_Native | CLASS_Intrinsic | TFlags,                                                                  \
		.Constructor = &TClass::__OstrelConstruct,                                                                         \
		.AddReferencedObjects = &TClass::AddReferencedObjects,                                                             \
		.Instance = &Z_Instance_##TClass,                                                                                  \
	};                                                                                                                     \
	}                                                                                                                      \
	UClass* TClass::StaticClass()                                                                                          \
	{                                                                                                                      \
		return OstrelReflection::GetNativeClass(Z_Class_##TClass);                                                         \
	}

// UObject is the root, hence the null super getter. The other lines name their parent by function
// address, so their order does not decide how the classes are linked. For UField the macro yields
// the name "UField" and the flags CLASS_Native | CLASS_Intrinsic | CLASS_Abstract.
IMPLEMENT_INTRINSIC_CLASS(UObject, nullptr, CLASS_None)
IMPLEMENT_INTRINSIC_CLASS(UField, &UObject::StaticClass, CLASS_Abstract)
IMPLEMENT_INTRINSIC_CLASS(UStruct, &UField::StaticClass, CLASS_None)
IMPLEMENT_INTRINSIC_CLASS(UScriptStruct, &UStruct::StaticClass, CLASS_None)
IMPLEMENT_INTRINSIC_CLASS(UClass, &UStruct::StaticClass, CLASS_None)
IMPLEMENT_INTRINSIC_CLASS(UFunction, &UStruct::StaticClass, CLASS_None)
IMPLEMENT_INTRINSIC_CLASS(UEnum, &UField::StaticClass, CLASS_None)
IMPLEMENT_INTRINSIC_CLASS(UPackage, &UObject::StaticClass, CLASS_Transient)
IMPLEMENT_INTRINSIC_CLASS(UInterface, &UObject::StaticClass, CLASS_Interface | CLASS_Abstract)

namespace
{
// A class implemented above but absent from this table still has a StaticClass(), yet is not
// handed to the registration below. New classes go before the empty entry that closes the list.
constinit const FCompiledInType Z_IntrinsicTypes[] = {
	Z_Class_UObject,
	Z_Class_UField,
	Z_Class_UStruct,
	Z_Class_UScriptStruct,
	Z_Class_UClass,
	Z_Class_UFunction,
	Z_Class_UEnum,
	Z_Class_UPackage,
	Z_Class_UInterface,
	{},
};
// Runs during static initialisation. The table and its descriptors are constinit, so they are
// complete by then, whatever the order in which other source files are initialised.
const FCompiledInRegistration Z_Register(Z_IntrinsicTypes);
} // namespace
