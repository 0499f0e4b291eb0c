/*
 * Turns constant description tables into live reflection objects. Each Construct function returns
 * the object kept in Desc.Instance if there is one; otherwise it creates the object outside
 * NewObject, stores it there, queues it for registration and has the queue processed. Classes and
 * structs get their properties and metadata in a Finish callback, while enums are filled in before
 * queueing and delegate signatures get their parameters before the queue is processed. Storing the
 * instance early lets types that refer to each other be built without starting twice.
 */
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
	// The former value is put back rather than false, so a construction nested inside another
	// doesn't withdraw the outer one's permission.
	const bool bWasAllowed = bAllowed;
	bAllowed = true;
	T* Object = new T();
	bAllowed = bWasAllowed;
	return Object;
}

FString WithoutPrefix(const TCHAR* CppName)
{
	const FString Name(CppName);
	// Only the first character is looked at: "AOstrelPlayer" becomes "OstrelPlayer". A one-letter
	// name is kept, so the result is never empty for a non-empty name.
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

FProperty* BuildProperty(const FPropertyDesc& Row)
{
	const FPropertyParams Params(Row.Name, Row.Offset, Row.Flags, Row.ArrayDim, Row.Type.CppType);
	// Accessors in the row mark a bitfield, which becomes a bool property whatever builder its
	// type row names.
	FProperty* Property = Row.BitfieldGet ? new FBoolProperty(Params, Row.BitfieldGet, Row.BitfieldSet) : Row.Type.Build(Params, Row.Type);
	if (Row.RepNotify)
	{
		Property->RepNotifyFunc = FName(Row.RepNotify);
	}
	if (Row.Category)
	{
		Property->SetMetaData(TEXT("Category"), Row.Category);
	}
	return Property;
}

void AddProperties(UStruct* Owner, const FPropertyDesc* Rows)
{
	// A null table is taken as having no rows.
	for (const FPropertyDesc* Row = Rows; Row && Row->Name; ++Row)
	{
		Owner->AddCppProperty(BuildProperty(*Row));
	}
}

// Supers are left out on purpose of the search, so metadata for one type can't land on a property
// it inherits.
FProperty* FindOwnProperty(const UStruct* Owner, FName Name)
{
	for (FProperty* Property : Owner->GetOwnProperties())
	{
		if (Property->GetFName() == Name)
		{
			return Property;
		}
	}
	return nullptr;
}

// Metadata rows name the type itself, one of its own properties or, in a class, one of its own functions (C++
// gives a member and a function of one class different names).
void ApplyMetaData(UStruct* Owner, UClass* Class, const FMetaDesc* Rows)
{
	// The end is marked by a null Key, not a null Field, because a null Field is a valid row that
	// describes the type itself. A name that matches nothing is skipped silently.
	for (const FMetaDesc* Row = Rows; Row && Row->Key; ++Row)
	{
		if (!Row->Field)
		{
			Owner->SetMetaData(Row->Key, Row->Value);
		}
		else if (FProperty* Property = FindOwnProperty(Owner, FName(Row->Field)))
		{
			Property->SetMetaData(Row->Key, Row->Value);
		}
		else if (UFunction* Function = Class ? Class->FindFunctionByName(FName(Row->Field), EIncludeSuperFlag::ExcludeSuper) : nullptr)
		{
			Function->SetMetaData(Row->Key, Row->Value);
		}
	}
}

void FillFunction(UFunction* Function, const FFunctionDesc& Desc)
{
	Function->FunctionFlags = Desc.Flags;
	Function->ParmsSize = Desc.Parms.Size;
	Function->ParmsAlignment = Desc.Parms.Alignment;
	Function->InitParmsFunc = Desc.Parms.Init;
	Function->DestroyParmsFunc = Desc.Parms.Destroy;
	Function->Func = Desc.Native;
	Function->ValidateFunc = Desc.Validate;
}

// Parameters and metadata once the function has its place; a delegate signature is registered only then.
void FinishFunction(UFunction* Function, const FFunctionDesc& Desc)
{
	AddProperties(Function, Desc.Params);
	Function->FinishBuilding();
	LinkProperties(Function);
	// Class functions are registered before they get here, so this branch serves delegate
	// signatures, whose queued entry must wait until the parameters are in place.
	if (!FObjectBaseAccess::IsRegistered(Function))
	{
		ProcessPendingRegistrants();
	}
}

void AddFunctions(UClass* Owner, const FFunctionDesc* Rows)
{
	for (const FFunctionDesc* Row = Rows; Row && Row->Name; ++Row)
	{
		UFunction* Function = NewUnregistered<UFunction>();
		FillFunction(Function, *Row);
		// Registration comes before the parameters are added, so FinishFunction finds the function
		// registered and doesn't process the queue.
		FObjectBaseAccess::Register(Function, UFunction::StaticClass(), Owner, FName(Row->Name), RF_Public | RF_MarkAsNative);
		Owner->AddFunctionToFunctionMap(Function);
		FinishFunction(Function, *Row);
	}
}

void AddInterfaces(UClass* Owner, const FInterfaceDesc* Rows)
{
	for (const FInterfaceDesc* Row = Rows; Row && Row->CppName; ++Row)
	{
		// Resolved by C++ name. A failure costs only this row: it is logged and the remaining
		// interfaces are still added.
		UClass* Interface = static_cast<UClass*>(ConstructCompiledInType(ECompiledInKind::Class, FString(Row->CppName)));
		if (!Interface)
		{
			UE_LOG(LogUObjectGlobals, Warning, TEXT("%s implements %s, which is not a reflected interface"), *Owner->GetName(), Row->CppName);
			continue;
		}
		Owner->Interfaces.Add(FImplementedInterface{Interface, Row->CastToInterface});
	}
}

void BuildClassFields(UClass* Class, const FClassDesc& Desc)
{
	AddProperties(Class, Desc.Properties);
	AddFunctions(Class, Desc.Functions);
	AddInterfaces(Class, Desc.Interfaces);
	// Has to follow AddProperties and AddFunctions, since rows are matched by name against what
	// those added.
	ApplyMetaData(Class, Class, Desc.Meta);
	LinkProperties(Class);
	if (Desc.WithinClassName)
	{
		// Replaces the value inherited from the super class. When the name isn't found, the field
		// ends up null, not the inherited one.
		Class->ClassWithin = FindClassByName(FString(Desc.WithinClassName));
		if (!Class->ClassWithin)
		{
			UE_LOG(LogUObjectGlobals, Warning, TEXT("%s: Within class %s is not known"), *Class->GetName(), Desc.WithinClassName);
		}
	}
	Class->SetUpRuntimeReplicationData();
}
} // namespace

UClass* ConstructNativeClass(const FClassDesc& Desc)
{
	// Fetched before the Instance check, because building the super class could lead to this class
	// being built as well. Checking first would miss that and create a second object.
	UClass* Super = Desc.SuperClass ? Desc.SuperClass() : nullptr;
	if (*Desc.Instance)
	{
		return *Desc.Instance;
	}
	UClass* Class = NewUnregistered<UClass>();
	*Desc.Instance = Class;
	Class->SetCppName(FString(Desc.CppName));
	Class->SetSuperStruct(Super);
	Class->SetPropertiesSize(Desc.Size, Desc.Alignment);
	// Of the super's flags only those in CLASS_Inherit are passed on; the class's own flags are
	// kept whole.
	Class->ClassFlags = Desc.Flags | CLASS_Constructed | (Super ? (Super->ClassFlags & CLASS_Inherit) : CLASS_None);
	// The class's own name wins, then the super's. A class without one whose super uses "Game"
	// also gets "Game", and with it CLASS_Config below.
	Class->ClassConfigName = Desc.ConfigName ? FName(Desc.ConfigName) : (Super ? Super->ClassConfigName : NAME_None);
	if (!Class->ClassConfigName.IsNone())
	{
		Class->ClassFlags |= CLASS_Config;
	}
	Class->ClassConstructor = Desc.Constructor;
	Class->ClassAddReferencedObjects = Desc.AddReferencedObjects;
	// A starting value from the super; BuildClassFields overrides it when the table names a class.
	Class->ClassWithin = Super ? Super->ClassWithin : nullptr;

	FPendingRegistrant Registrant;
	Registrant.Object = Class;
	Registrant.PackageName = Desc.Package;
	Registrant.ObjectName = WithoutPrefix(Desc.CppName);
	Registrant.MetaClass = &UClass::StaticClass;
	const FClassDesc* Tables = &Desc;
	// The callback holds a pointer to Desc, not a copy, so the table must stay alive until
	// registration has finished.
	Registrant.Finish = [Tables](UObject* Object) { BuildClassFields(static_cast<UClass*>(Object), *Tables); };
	AddPendingRegistrant(Registrant);
	ProcessPendingRegistrants();
	return Class;
}

UScriptStruct* ConstructScriptStruct(const FStructDesc& Desc)
{
	if (*Desc.Instance)
	{
		return *Desc.Instance;
	}
	UScriptStruct* Struct = NewUnregistered<UScriptStruct>();
	*Desc.Instance = Struct;
	Struct->SetCppName(FString(Desc.CppName));
	// Size and alignment come from the struct's operations; without them SetPropertiesSize isn't
	// called here.
	UScriptStruct::ICppStructOps* Ops = Desc.Ops ? Desc.Ops() : nullptr;
	Struct->SetCppStructOps(Ops);
	if (Ops)
	{
		Struct->SetPropertiesSize(Ops->GetSize(), Ops->GetAlignment());
	}
	FPendingRegistrant Registrant;
	Registrant.Object = Struct;
	Registrant.PackageName = Desc.Package;
	Registrant.ObjectName = WithoutPrefix(Desc.CppName);
	Registrant.MetaClass = &UScriptStruct::StaticClass;
	const FStructDesc* Tables = &Desc;
	Registrant.Finish = [Tables](UObject* Object) {
		UScriptStruct* Built = static_cast<UScriptStruct*>(Object);
		// The super struct is looked up by name, which may build it first. This waits for Finish,
		// when this struct's instance is already stored.
		if (Tables->SuperCppName)
		{
			Built->SetSuperStruct(static_cast<UScriptStruct*>(ConstructCompiledInType(ECompiledInKind::Struct, FString(Tables->SuperCppName))));
		}
		AddProperties(Built, Tables->Properties);
		ApplyMetaData(Built, nullptr, Tables->Meta);
		LinkProperties(Built);
	};
	AddPendingRegistrant(Registrant);
	ProcessPendingRegistrants();
	return Struct;
}

UEnum* ConstructEnum(const FEnumDesc& Desc)
{
	if (*Desc.Instance)
	{
		return *Desc.Instance;
	}
	UEnum* Enum = NewUnregistered<UEnum>();
	*Desc.Instance = Enum;
	Enum->SetCppName(FString(Desc.Name));
	TArray<UEnum::FEntry> Entries;
	for (const FEnumEntryDesc* Row = Desc.Entries; Row && Row->Name; ++Row)
	{
		UEnum::FEntry Entry;
		Entry.Name = FName(Row->Name);
		Entry.Value = Row->Value;
		// Each entry scans the whole metadata table. Field must equal the entry's name as written
		// in its row, including case and any "EFoo::" part.
		for (const FMetaDesc* Meta = Desc.Meta; Meta && Meta->Key; ++Meta)
		{
			if (Meta->Field && FCString::Strcmp(Meta->Field, Row->Name) == 0)
			{
				Entry.MetaData.Add(FName(Meta->Key), FString(Meta->Value));
			}
		}
		Entries.Add(Entry);
	}
	// The third argument is left at its default, so a _MAX entry is requested. Entries is moved
	// from and must not be used afterwards.
	Enum->SetEnums(std::move(Entries), Desc.Form);
	Enum->bIsFlags = Desc.bFlags;
	for (const FMetaDesc* Meta = Desc.Meta; Meta && Meta->Key; ++Meta)
	{
		if (!Meta->Field)
		{
			Enum->SetMetaData(Meta->Key, Meta->Value);
		}
	}
	// No Finish callback is set, because the enum is already complete.
	FPendingRegistrant Registrant;
	Registrant.Object = Enum;
	Registrant.PackageName = Desc.Package;
	Registrant.ObjectName = FString(Desc.Name);
	Registrant.MetaClass = &UEnum::StaticClass;
	AddPendingRegistrant(Registrant);
	ProcessPendingRegistrants();
	return Enum;
}

UFunction* ConstructDelegateSignature(const FDelegateDesc& Desc)
{
	if (*Desc.Instance)
	{
		return *Desc.Instance;
	}
	UFunction* Function = NewUnregistered<UFunction>();
	FillFunction(Function, Desc.Signature);
	*Desc.Instance = Function;
	FPendingRegistrant Registrant;
	Registrant.Object = Function;
	Registrant.PackageName = Desc.Package;
	Registrant.ObjectName = FString(Desc.Signature.Name);
	Registrant.MetaClass = &UFunction::StaticClass;
	AddPendingRegistrant(Registrant);
	// Delegate signatures wait for their parameters before they are registered.
	FinishFunction(Function, Desc.Signature);
	return Function;
}

FPropertyParams InnerParams(const FPropertyParams& Outer, const TCHAR* CppType)
{
	// The dimension is 1 even if the outer property is a fixed array: for TArray<int32> Items[3]
	// the 3 stays with the outer property and the element is a single int32.
	return FPropertyParams(Outer.Name, 0, Outer.Flags & CPF_PropagateToInner, 1, CppType);
}

FProperty* BuildInner(const FPropertyParams& Outer, const FTypeDesc& Inner)
{
	// A container's builder calls back into this function, so nested types are built from the
	// inside out: the element property exists before the container property that receives it.
	return Inner.Build(InnerParams(Outer, Inner.CppType), Inner);
}
} // namespace OstrelReflection
