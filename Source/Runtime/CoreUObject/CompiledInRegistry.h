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

// One reflected type compiled into the program. Generated sources define one per type at static initialisation;
// the type itself is built on first use (or when a lookup by name needs it).
struct FCompiledInRegistration
{
	using FConstructFunction = UObject* (*)();
	FCompiledInRegistration(ECompiledInKind Kind, const TCHAR* CppName, const TCHAR* PackageName, FConstructFunction Construct);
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
