/*
 * Keeps a table of compiled-in types and a queue of reflection objects waiting for registration.
 * Static registrations fill the table with descriptors only; Construct later picks the builder
 * that fits a row's kind. The queue is drained by ProcessPendingRegistrants, which gives an object
 * its identity before running its Finish callback. All of this shares one FRegistry.
 */
#include "CoreUObject/CompiledInRegistry.h"

#include "CoreUObject/GeneratedCodeHelpers.h"
#include "CoreUObject/Object.h"
#include "CoreUObject/ObjectMacros.h"
#include "CoreUObject/Package.h"
#include "CoreUObject/UObjectGlobals.h"

#include <string>
#include <unordered_map>
#include <vector>

namespace
{
struct FRegistry
{
	std::vector<FCompiledInType> Entries;
	std::unordered_map<std::u16string, size_t> ByKindAndName;
	std::vector<OstrelReflection::FPendingRegistrant> Pending;
	bool bProcessing = false;
};

// A function-local static is made on first call, so registrations that run during static
// initialisation find it ready whatever order the source files are initialised in.
FRegistry& Registry()
{
	static FRegistry Instance;
	return Instance;
}

// The kind's number goes in front of the name, so equal names of different kinds do not collide. A
// struct FRoomData (kind 1) gets the key "1FRoomData".
std::u16string KeyOf(ECompiledInKind Kind, const FString& CppName)
{
	return std::u16string(1, static_cast<char16_t>(u'0' + static_cast<int>(Kind))) + CppName.GetStd();
}

const TCHAR* CppNameOf(const FCompiledInType& Type)
{
	using namespace OstrelReflection;
	// Desc is an untyped pointer and Kind alone tells what it points to, so a cast here must match
	// the constructor that set the pair.
	switch (Type.Kind)
	{
	case ECompiledInKind::Class:
		return static_cast<const FClassDesc*>(Type.Desc)->CppName;
	case ECompiledInKind::Struct:
		return static_cast<const FStructDesc*>(Type.Desc)->CppName;
	case ECompiledInKind::Enum:
		return static_cast<const FEnumDesc*>(Type.Desc)->Name;
	case ECompiledInKind::Delegate:
		return static_cast<const FDelegateDesc*>(Type.Desc)->CppName;
	}
	return nullptr;
}

UObject* Construct(const FCompiledInType& Type)
{
	using namespace OstrelReflection;
	switch (Type.Kind)
	{
	case ECompiledInKind::Class:
		return GetNativeClass(*static_cast<const FClassDesc*>(Type.Desc));
	case ECompiledInKind::Struct:
		return ConstructScriptStruct(*static_cast<const FStructDesc*>(Type.Desc));
	case ECompiledInKind::Enum:
		return ConstructEnum(*static_cast<const FEnumDesc*>(Type.Desc));
	case ECompiledInKind::Delegate:
		return ConstructDelegateSignature(*static_cast<const FDelegateDesc*>(Type.Desc));
	}
	return nullptr;
}
} // namespace

FCompiledInRegistration::FCompiledInRegistration(const FCompiledInType* Types)
{
	FRegistry& Reg = Registry();
	for (const FCompiledInType* Type = Types; Type->Desc; ++Type)
	{
		// The index is taken before the row is appended, so it is the new row's position. If a key
		// repeats, lookup finds the later row, though both rows stay in Entries.
		Reg.ByKindAndName[KeyOf(Type->Kind, FString(CppNameOf(*Type)))] = Reg.Entries.size();
		Reg.Entries.push_back(*Type);
	}
}

namespace OstrelReflection
{
UObject* ConstructCompiledInType(ECompiledInKind Kind, const FString& CppName)
{
	FRegistry& Reg = Registry();
	const auto Found = Reg.ByKindAndName.find(KeyOf(Kind, CppName));
	return Found == Reg.ByKindAndName.end() ? nullptr : Construct(Reg.Entries[Found->second]);
}

void ConstructAllCompiledInTypes()
{
	FRegistry& Reg = Registry();
	for (size_t Index = 0; Index < Reg.Entries.size(); ++Index)
	{
		Construct(Reg.Entries[Index]);
	}
}

void AddPendingRegistrant(const FPendingRegistrant& Registrant)
{
	Registry().Pending.push_back(Registrant);
}

void ProcessPendingRegistrants()
{
	FRegistry& Reg = Registry();
	// A nested call returns at once; whatever it would have handled is already in Pending, and the
	// outer loop reaches it.
	if (Reg.bProcessing)
	{
		return;
	}
	Reg.bProcessing = true;
	// The classes every registrant needs; building them may queue more registrants, handled by the loop.
	UClass::StaticClass();
	UPackage::StaticClass();
	for (size_t Index = 0; Index < Reg.Pending.size(); ++Index)
	{
		// Copied, not referenced: Finish may queue more registrants, and a growing vector can move
		// its elements.
		const FPendingRegistrant Registrant = Reg.Pending[Index];
		UPackage* Package = CreatePackage(Registrant.PackageName);
		Package->AddToRoot();
		FObjectBaseAccess::Register(Registrant.Object, Registrant.MetaClass(), Package, FName(Registrant.ObjectName),
			RF_Public | RF_Standalone | RF_MarkAsNative);
		Registrant.Object->AddToRoot();
		if (Registrant.Finish)
		{
			Registrant.Finish(Registrant.Object);
		}
	}
	Reg.Pending.clear();
	Reg.bProcessing = false;
}
} // namespace OstrelReflection
