#pragma once

#include "Core/String.h"

#include <functional>

class UObject;
class UClass;

enum class ECompiledInKind : uint8
{
	Class,
	Struct,
	Enum,
	Delegate,
};

namespace OstrelReflection
{
struct FClassDesc;
struct FStructDesc;
struct FEnumDesc;
struct FDelegateDesc;
} // namespace OstrelReflection

// One row of a generated source's list of types: the kind and the type's own table.
struct FCompiledInType
{
	constexpr FCompiledInType() = default;
	constexpr FCompiledInType(const OstrelReflection::FClassDesc& Class) : Kind(ECompiledInKind::Class), Desc(&Class) {}
	constexpr FCompiledInType(const OstrelReflection::FStructDesc& Struct) : Kind(ECompiledInKind::Struct), Desc(&Struct) {}
	constexpr FCompiledInType(const OstrelReflection::FEnumDesc& Enum) : Kind(ECompiledInKind::Enum), Desc(&Enum) {}
	constexpr FCompiledInType(const OstrelReflection::FDelegateDesc& Delegate) : Kind(ECompiledInKind::Delegate), Desc(&Delegate) {}

	ECompiledInKind Kind = ECompiledInKind::Class;
	const void* Desc = nullptr;
};

// The types compiled into the program. Each generated source defines one registration at static initialisation
// with the list of its types in declaration order (ending with an empty row); the registration loop records each
// by C++ name, and the type itself is built on first use (or when a lookup by name needs it).
struct FCompiledInRegistration
{
	explicit FCompiledInRegistration(const FCompiledInType* Types);
};

namespace OstrelReflection
{
// Builds the registered type of that C++ name ("UOstrelItem", "FRoomData", "EOstrelLevelId"); null when unknown.
UObject* ConstructCompiledInType(ECompiledInKind Kind, const FString& CppName);
// Builds every registered type not built yet.
void ConstructAllCompiledInTypes();

// Reflection objects made before they can be registered wait here; registration gives them their package,
// class and name and then builds their fields.
struct FPendingRegistrant
{
	UObject* Object = nullptr;
	const TCHAR* PackageName = nullptr;
	FString ObjectName;
	UClass* (*MetaClass)() = nullptr;
	std::function<void(UObject*)> Finish;
};
void AddPendingRegistrant(const FPendingRegistrant& Registrant);
void ProcessPendingRegistrants();
} // namespace OstrelReflection
