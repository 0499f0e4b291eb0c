#include "CoreUObject/CompiledInRegistry.h"

#include "CoreUObject/Object.h"
#include "CoreUObject/ObjectMacros.h"
#include "CoreUObject/Package.h"
#include "CoreUObject/UObjectGlobals.h"

#include <string>
#include <unordered_map>
#include <vector>

namespace
{
struct FRegistration
{
	ECompiledInKind Kind;
	FString CppName;
	FString PackageName;
	FCompiledInRegistration::FConstructFunction Construct;
};

struct FRegistry
{
	std::vector<FRegistration> Entries;
	std::unordered_map<std::u16string, size_t> ByKindAndName;
	std::vector<OstrelReflection::FPendingRegistrant> Pending;
	bool bProcessing = false;
};

FRegistry& Registry()
{
	static FRegistry Instance;
	return Instance;
}

std::u16string KeyOf(ECompiledInKind Kind, const FString& CppName)
{
	return std::u16string(1, static_cast<char16_t>(u'0' + static_cast<int>(Kind))) + CppName.GetStd();
}
} // namespace

FCompiledInRegistration::FCompiledInRegistration(ECompiledInKind Kind, const TCHAR* CppName, const TCHAR* PackageName, FConstructFunction Construct)
{
	FRegistry& Reg = Registry();
	Reg.ByKindAndName[KeyOf(Kind, FString(CppName))] = Reg.Entries.size();
	Reg.Entries.push_back(FRegistration{Kind, FString(CppName), FString(PackageName), Construct});
}

namespace OstrelReflection
{
UObject* ConstructCompiledInType(ECompiledInKind Kind, const FString& CppName)
{
	FRegistry& Reg = Registry();
	const auto Found = Reg.ByKindAndName.find(KeyOf(Kind, CppName));
	return Found == Reg.ByKindAndName.end() ? nullptr : Reg.Entries[Found->second].Construct();
}

void ConstructAllCompiledInTypes()
{
	FRegistry& Reg = Registry();
	for (size_t Index = 0; Index < Reg.Entries.size(); ++Index)
	{
		Reg.Entries[Index].Construct();
	}
}

void AddPendingRegistrant(const FPendingRegistrant& Registrant)
{
	Registry().Pending.push_back(Registrant);
}

void ProcessPendingRegistrants()
{
	FRegistry& Reg = Registry();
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
