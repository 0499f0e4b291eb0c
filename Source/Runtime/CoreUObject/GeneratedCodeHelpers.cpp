#include "CoreUObject/GeneratedCodeHelpers.h"

#include "Core/Logging.h"
#include "CoreUObject/Interface.h"
#include "CoreUObject/Package.h"
#include "CoreUObject/UObjectGlobals.h"

namespace OstrelReflection
{
namespace
{
// Reflection objects are built before they can be registered, so their constructors run outside NewObject.
template <typename T>
T* NewUnregistered()
{
	bool& bAllowed = FObjectBaseAccess::StaticConstructionAllowed();
	const bool bWasAllowed = bAllowed;
	bAllowed = true;
	T* Object = new T();
	bAllowed = bWasAllowed;
	return Object;
}

FString WithoutPrefix(const TCHAR* CppName)
{
	const FString Name(CppName);
	if (Name.Len() > 1 && (Name[0] == TCHAR('A') || Name[0] == TCHAR('U') || Name[0] == TCHAR('F')))
	{
		return Name.Mid(1);
	}
	return Name;
}

void LinkProperties(UStruct* Struct)
{
	for (FProperty* Property : Struct->GetOwnProperties())
	{
		Property->Link();
	}
}
} // namespace

void ConstructNativeClass(const FClassParams& Params, UClass** OutClass)
{
	UClass* Super = Params.SuperClass ? Params.SuperClass() : nullptr;
	if (*OutClass)
	{
		return;
	}
	UClass* Class = NewUnregistered<UClass>();
	*OutClass = Class;
	Class->SetCppName(FString(Params.CppName));
	Class->SetSuperStruct(Super);
	Class->SetPropertiesSize(Params.Size, Params.Alignment);
	Class->ClassFlags = Params.Flags | CLASS_Constructed | (Super ? (Super->ClassFlags & CLASS_Inherit) : CLASS_None);
	Class->ClassConfigName = Params.ConfigName ? FName(Params.ConfigName) : (Super ? Super->ClassConfigName : NAME_None);
	if (!Class->ClassConfigName.IsNone())
	{
		Class->ClassFlags |= CLASS_Config;
	}
	Class->ClassConstructor = Params.Constructor;
	Class->ClassAddReferencedObjects = Params.AddReferencedObjects;
	Class->ClassWithin = Super ? Super->ClassWithin : nullptr;

	FPendingRegistrant Registrant;
	Registrant.Object = Class;
	Registrant.PackageName = Params.Package;
	Registrant.ObjectName = WithoutPrefix(Params.CppName);
	Registrant.MetaClass = &UClass::StaticClass;
	const FString WithinName = Params.WithinClassName ? FString(Params.WithinClassName) : FString();
	void (*BuildFields)(UClass*) = Params.BuildFields;
	Registrant.Finish = [BuildFields, WithinName](UObject* Object) {
		UClass* Built = static_cast<UClass*>(Object);
		if (BuildFields)
		{
			BuildFields(Built);
		}
		LinkProperties(Built);
		if (!WithinName.IsEmpty())
		{
			Built->ClassWithin = FindClassByName(WithinName);
			if (!Built->ClassWithin)
			{
				UE_LOG(LogUObjectGlobals, Warning, TEXT("%s: Within class %s is not known"), *Built->GetName(), *WithinName);
			}
		}
		Built->SetUpRuntimeReplicationData();
	};
	AddPendingRegistrant(Registrant);
	ProcessPendingRegistrants();
}

void ConstructScriptStruct(const FStructParams& Params, UScriptStruct** OutStruct)
{
	if (*OutStruct)
	{
		return;
	}
	UScriptStruct* Struct = NewUnregistered<UScriptStruct>();
	*OutStruct = Struct;
	Struct->SetCppName(FString(Params.CppName));
	Struct->SetCppStructOps(Params.Ops);
	if (Params.Ops)
	{
		Struct->SetPropertiesSize(Params.Ops->GetSize(), Params.Ops->GetAlignment());
	}
	FPendingRegistrant Registrant;
	Registrant.Object = Struct;
	Registrant.PackageName = Params.Package;
	Registrant.ObjectName = WithoutPrefix(Params.CppName);
	Registrant.MetaClass = &UScriptStruct::StaticClass;
	void (*BuildFields)(UScriptStruct*) = Params.BuildFields;
	const FString SuperName = Params.SuperCppName ? FString(Params.SuperCppName) : FString();
	Registrant.Finish = [BuildFields, SuperName](UObject* Object) {
		UScriptStruct* Built = static_cast<UScriptStruct*>(Object);
		if (!SuperName.IsEmpty())
		{
			Built->SetSuperStruct(static_cast<UScriptStruct*>(ConstructCompiledInType(ECompiledInKind::Struct, SuperName)));
		}
		if (BuildFields)
		{
			BuildFields(Built);
		}
		LinkProperties(Built);
	};
	AddPendingRegistrant(Registrant);
	ProcessPendingRegistrants();
}

void ConstructEnum(const FEnumParams& Params, UEnum** OutEnum)
{
	if (*OutEnum)
	{
		return;
	}
	UEnum* Enum = NewUnregistered<UEnum>();
	*OutEnum = Enum;
	Enum->SetCppName(FString(Params.Name));
	TArray<UEnum::FEntry> Entries;
	for (int32 Index = 0; Index < Params.NumEntries; ++Index)
	{
		UEnum::FEntry Entry;
		Entry.Name = FName(Params.Entries[Index].Name);
		Entry.Value = Params.Entries[Index].Value;
		for (const TCHAR* const* Meta = Params.Entries[Index].Meta; Meta && Meta[0] && Meta[1]; Meta += 2)
		{
			Entry.MetaData.Add(FName(Meta[0]), FString(Meta[1]));
		}
		Entries.Add(Entry);
	}
	Enum->SetEnums(std::move(Entries), Params.Form);
	Enum->bIsFlags = Params.bFlags;
	for (const TCHAR* const* Meta = Params.Meta; Meta && Meta[0] && Meta[1]; Meta += 2)
	{
		Enum->SetMetaData(Meta[0], Meta[1]);
	}
	FPendingRegistrant Registrant;
	Registrant.Object = Enum;
	Registrant.PackageName = Params.Package;
	Registrant.ObjectName = FString(Params.Name);
	Registrant.MetaClass = &UEnum::StaticClass;
	AddPendingRegistrant(Registrant);
	ProcessPendingRegistrants();
}

namespace
{
void FillFunction(UFunction* Function, const FFunctionParams& Params)
{
	Function->FunctionFlags = Params.Flags;
	Function->ParmsSize = Params.ParmsSize;
	Function->ParmsAlignment = Params.ParmsAlignment;
	Function->InitParmsFunc = Params.InitParms;
	Function->DestroyParmsFunc = Params.DestroyParms;
	Function->Func = Params.Native;
	Function->ValidateFunc = Params.Validate;
}
} // namespace

UFunction* AddFunction(UClass* Owner, const FFunctionParams& Params)
{
	UFunction* Function = NewUnregistered<UFunction>();
	FillFunction(Function, Params);
	FObjectBaseAccess::Register(Function, UFunction::StaticClass(), Owner, FName(Params.Name), RF_Public | RF_MarkAsNative);
	Owner->AddFunctionToFunctionMap(Function);
	return Function;
}

UFunction* ConstructDelegateSignature(const TCHAR* Package, const FFunctionParams& Params, UFunction** OutFunction)
{
	UFunction* Function = NewUnregistered<UFunction>();
	FillFunction(Function, Params);
	*OutFunction = Function;
	FPendingRegistrant Registrant;
	Registrant.Object = Function;
	Registrant.PackageName = Package;
	Registrant.ObjectName = FString(Params.Name);
	Registrant.MetaClass = &UFunction::StaticClass;
	AddPendingRegistrant(Registrant);
	return Function;
}

void FinishFunction(UFunction* Function)
{
	Function->FinishBuilding();
	LinkProperties(Function);
	// Delegate signatures wait for their parameters before they are registered.
	if (!FObjectBaseAccess::IsRegistered(Function))
	{
		ProcessPendingRegistrants();
	}
}

void AddProperty(UStruct* Owner, FProperty* Property)
{
	Owner->AddCppProperty(Property);
}

void AddInterface(UClass* Owner, const TCHAR* InterfaceCppName, void* (*CastToInterface)(UObject*))
{
	UClass* Interface = static_cast<UClass*>(ConstructCompiledInType(ECompiledInKind::Class, FString(InterfaceCppName)));
	if (!Interface)
	{
		UE_LOG(LogUObjectGlobals, Warning, TEXT("%s implements %s, which is not a reflected interface"), *Owner->GetName(), InterfaceCppName);
		return;
	}
	Owner->Interfaces.Add(FImplementedInterface{Interface, CastToInterface});
}

FPropertyParams InnerParams(const FPropertyParams& Outer, const TCHAR* CppType)
{
	return FPropertyParams(Outer.Name, 0, Outer.Flags & CPF_PropagateToInner, 1, CppType);
}

FProperty* MakeBitfieldBool(const FPropertyParams& Params, FBoolProperty::FGetter Getter, FBoolProperty::FSetter Setter)
{
	return new FBoolProperty(Params, Getter, Setter);
}
} // namespace OstrelReflection
