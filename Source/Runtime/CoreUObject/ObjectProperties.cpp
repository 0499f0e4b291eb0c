/*
 * Implements the reflected properties whose values refer to objects, classes or interfaces. Link
 * turns the class names given at construction into class objects, which the import checks then
 * use. The shared base handles text through GetObjectPropertyValue and SetObjectPropertyValue, so
 * a storage form mainly supplies those two and its lifetime functions. Soft references replace the
 * text functions to work on the path alone, while interface properties stand outside that base and
 * keep an object paired with its interface address.
 */
#include "CoreUObject/ObjectProperties.h"

#include "CoreUObject/CompiledInRegistry.h"
#include "CoreUObject/GarbageCollection.h"
#include "CoreUObject/PropertyText.h"
#include "CoreUObject/ScriptInterface.h"
#include "CoreUObject/SoftObjectPtr.h"
#include "CoreUObject/UObjectGlobals.h"
#include "CoreUObject/UObjectHash.h"

namespace
{
UClass* ResolveClassName(const FString& CppName)
{
	return CppName.IsEmpty() ? nullptr : static_cast<UClass*>(OstrelReflection::ConstructCompiledInType(ECompiledInKind::Class, CppName));
}

void WarnUnknownClass(const FProperty* Property, const FString& ClassName)
{
	if (!ClassName.IsEmpty())
	{
		// Game data may name asset classes that this runtime does not provide yet; such a property holds nothing.
		UE_LOG(LogUObjectGlobals, Verbose, TEXT("Property %s refers to %s, which is not a reflected class"), *Property->GetName(), *ClassName);
	}
}

void ExportObjectPath(FString& ValueStr, const UObject* Object)
{
	if (!Object)
	{
		ValueStr += TEXT("None");
		return;
	}
	ValueStr += Object->GetClass()->GetPathName() + TEXT("'") + Object->GetPathName() + TEXT("'");
}
} // namespace

FObjectPropertyBase::FObjectPropertyBase(const FPropertyParams& Params, int32 InSize, int32 InAlignment, const TCHAR* InClassName)
	: FProperty(Params, InSize, InAlignment), PropertyClassName(InClassName ? InClassName : TEXT(""))
{
}

void FObjectPropertyBase::Link()
{
	// A class already set, for instance through SetPropertyClass, is kept. A name that did not
	// resolve leaves null, so a later Link tries it again.
	if (!PropertyClass)
	{
		PropertyClass = ResolveClassName(PropertyClassName);
		if (!PropertyClass)
		{
			WarnUnknownClass(this, PropertyClassName);
		}
	}
}

bool FObjectPropertyBase::Identical(const void* A, const void* B, uint32 PortFlags) const
{
	return GetObjectPropertyValue(A) == GetObjectPropertyValue(B);
}

void FObjectPropertyBase::ExportTextItem_Direct(FString& ValueStr, const void* PropertyValue, const void* DefaultValue, UObject* Parent,
	int32 PortFlags, UObject* ExportRootScope) const
{
	ExportObjectPath(ValueStr, GetObjectPropertyValue(PropertyValue));
}

bool FObjectPropertyBase::AllowObject(const UObject* Object) const
{
	// Without a resolved PropertyClass any object passes. Object must not be null here;
	// ImportText_Direct tests that first.
	return !PropertyClass || Object->IsA(PropertyClass);
}

UObject* FObjectPropertyBase::ResolvePath(const FString& Path, UObject* OwnerObject) const
{
	const FString Clean = StripObjectClassPrefix(Path);
	UObject* Found = nullptr;
	// A dot or a leading slash marks a path, which is looked up globally; a bare name such as Cube
	// goes to the scope search below.
	if (Clean.Contains(TEXT(".")) || Clean.StartsWith(TEXT("/")))
	{
		Found = StaticFindObject(nullptr, nullptr, *Clean);
		// Only rooted paths outside /Script/ are worth loading, since /Script/ packages hold
		// reflection rather than assets: on a miss /Game/Dir/Asset is loaded, while
		// /Script/Engine.StaticMesh stays null.
		if (!Found && Clean.StartsWith(TEXT("/")) && !Clean.StartsWith(TEXT("/Script/")))
		{
			Found = StaticLoadObject(PropertyClass ? PropertyClass : UObject::StaticClass(), nullptr, *Clean);
		}
		return Found;
	}
	// Walks from the owner outward, so the nearest match wins: a name directly inside OwnerObject
	// hides the same name in its outer. With no owner, only the search by PropertyClass after the
	// loop remains.
	for (UObject* Scope = OwnerObject; Scope && !Found; Scope = Scope->GetOuter())
	{
		Found = FindObjectWithOuterAndName(Scope, FName(Clean));
	}
	return Found ? Found : StaticFindFirstObject(PropertyClass, *Clean);
}

const TCHAR* FObjectPropertyBase::ImportText_Direct(const TCHAR* Buffer, void* PropertyValue, UObject* OwnerObject, int32 PortFlags,
	FOutputDevice* ErrorText) const
{
	FString Text;
	const TCHAR* End = PropertyText::ReadStringValue(Buffer, Text, PortFlags | PPF_Delimited);
	// Null means the text could not be read, and the value stays as it was; otherwise End tells
	// the caller where to go on parsing.
	if (!End)
	{
		return nullptr;
	}
	if (Text.IsEmpty() || Text.Equals(TEXT("None"), ESearchCase::IgnoreCase))
	{
		SetObjectPropertyValue(PropertyValue, nullptr);
		return End;
	}
	UObject* Object = ResolvePath(Text, OwnerObject);
	// A missing or mistyped object still counts as parsed: the reference becomes null and End is
	// returned, so one bad reference does not stop the import of the values after it.
	if (Object && !AllowObject(Object))
	{
		UE_LOG(LogUObjectGlobals, Warning, TEXT("%s: %s is a %s, not a %s; the reference is cleared"), *GetName(), *Object->GetPathName(),
			*Object->GetClass()->GetName(), PropertyClass ? *PropertyClass->GetName() : TEXT("?"));
		Object = nullptr;
	}
	else if (!Object)
	{
		UE_LOG(LogUObjectGlobals, Warning, TEXT("%s: cannot find %s; the reference is cleared"), *GetName(), *Text);
	}
	SetObjectPropertyValue(PropertyValue, Object);
	return End;
}

FObjectProperty::FObjectProperty(const FPropertyParams& Params, const TCHAR* InClassName)
	: FObjectPropertyBase(Params, static_cast<int32>(sizeof(UObject*)), static_cast<int32>(alignof(UObject*)), InClassName)
{
}

void FObjectProperty::VisitReferences(void* Value, FReferenceCollector& Collector, const UObject* Referencer) const
{
	// Hands over the stored pointer itself, so that a reference the collector clears is cleared in
	// the owning object.
	Collector.HandleObjectReference(*static_cast<UObject**>(Value), Referencer);
}

// The stored value is itself a class object, hence the fixed UClass as PropertyClass;
// MetaClassName separately limits which classes fit.
FClassProperty::FClassProperty(const FPropertyParams& Params, const TCHAR* InMetaClassName)
	: FObjectProperty(Params, TEXT("UClass")), MetaClassName(InMetaClassName ? InMetaClassName : TEXT(""))
{
}

void FClassProperty::Link()
{
	FObjectProperty::Link();
	if (!MetaClass)
	{
		MetaClass = ResolveClassName(MetaClassName);
		if (!MetaClass)
		{
			WarnUnknownClass(this, MetaClassName);
		}
	}
}

bool FClassProperty::AllowObject(const UObject* Object) const
{
	// The base's IsA would ask what the class object is an instance of, not what it derives from.
	// With AActor as MetaClass, AActor and its subclasses pass, while an actor instance fails the
	// cast.
	const UClass* Class = Cast<UClass>(const_cast<UObject*>(Object));
	return Class && (!MetaClass || Class->IsChildOf(MetaClass));
}

FWeakObjectProperty::FWeakObjectProperty(const FPropertyParams& Params, const TCHAR* InClassName)
	: FObjectPropertyBase(Params, static_cast<int32>(sizeof(FWeakObjectPtr)), static_cast<int32>(alignof(FWeakObjectPtr)), InClassName)
{
}

void FWeakObjectProperty::InitializeValue(void* Dest) const
{
	// Dest is raw memory, so the value is constructed in place; CopySingleValue assigns and
	// therefore needs a Dest that was initialized before.
	new (Dest) FWeakObjectPtr();
}

void FWeakObjectProperty::CopySingleValue(void* Dest, const void* Src) const
{
	*static_cast<FWeakObjectPtr*>(Dest) = *static_cast<const FWeakObjectPtr*>(Src);
}

UObject* FWeakObjectProperty::GetObjectPropertyValue(const void* Address) const
{
	return static_cast<const FWeakObjectPtr*>(Address)->Get();
}

void FWeakObjectProperty::SetObjectPropertyValue(void* Address, UObject* Value) const
{
	*static_cast<FWeakObjectPtr*>(Address) = Value;
}

bool FWeakObjectProperty::Identical(const void* A, const void* B, uint32 PortFlags) const
{
	return *static_cast<const FWeakObjectPtr*>(A) == *static_cast<const FWeakObjectPtr*>(B);
}

FSoftObjectProperty::FSoftObjectProperty(const FPropertyParams& Params, const TCHAR* InClassName)
	: FObjectPropertyBase(Params, static_cast<int32>(sizeof(FSoftObjectPtr)), static_cast<int32>(alignof(FSoftObjectPtr)), InClassName)
{
}

void FSoftObjectProperty::InitializeValue(void* Dest) const
{
	new (Dest) FSoftObjectPtr();
}

void FSoftObjectProperty::DestroyValue(void* Dest) const
{
	// Ends the lifetime InitializeValue began; the memory belongs to the container, so only the
	// destructor runs.
	static_cast<FSoftObjectPtr*>(Dest)->~FSoftObjectPtr();
}

void FSoftObjectProperty::CopySingleValue(void* Dest, const void* Src) const
{
	*static_cast<FSoftObjectPtr*>(Dest) = *static_cast<const FSoftObjectPtr*>(Src);
}

UObject* FSoftObjectProperty::GetObjectPropertyValue(const void* Address) const
{
	return static_cast<const FSoftObjectPtr*>(Address)->Get();
}

void FSoftObjectProperty::SetObjectPropertyValue(void* Address, UObject* Value) const
{
	*static_cast<FSoftObjectPtr*>(Address) = FSoftObjectPtr(Value);
}

bool FSoftObjectProperty::Identical(const void* A, const void* B, uint32 PortFlags) const
{
	// Two different paths whose objects are not in memory would both resolve to null, so the
	// base's comparison of objects could not tell them apart.
	return *static_cast<const FSoftObjectPtr*>(A) == *static_cast<const FSoftObjectPtr*>(B);
}

void FSoftObjectProperty::ExportTextItem_Direct(FString& ValueStr, const void* PropertyValue, const void* DefaultValue, UObject* Parent,
	int32 PortFlags, UObject* ExportRootScope) const
{
	// Taken from the path instead of the object, so a reference to something not loaded is still
	// exported in full.
	const FString Path = static_cast<const FSoftObjectPtr*>(PropertyValue)->ToSoftObjectPath().ToString();
	if (PortFlags & PPF_Delimited)
	{
		PropertyText::AppendQuoted(ValueStr, Path);
	}
	else
	{
		ValueStr += Path;
	}
}

const TCHAR* FSoftObjectProperty::ImportText_Direct(const TCHAR* Buffer, void* PropertyValue, UObject* OwnerObject, int32 PortFlags,
	FOutputDevice* ErrorText) const
{
	FString Text;
	// PortFlags passes through unchanged, matching the export, which quotes only under
	// PPF_Delimited. The path is stored without looking up the object or checking its class, so it
	// may name something that does not exist.
	const TCHAR* End = PropertyText::ReadStringValue(Buffer, Text, PortFlags);
	if (End)
	{
		*static_cast<FSoftObjectPtr*>(PropertyValue) = FSoftObjectPtr(FSoftObjectPath(Text));
	}
	return End;
}

FSoftClassProperty::FSoftClassProperty(const FPropertyParams& Params, const TCHAR* InMetaClassName)
	: FSoftObjectProperty(Params, TEXT("UClass")), MetaClassName(InMetaClassName ? InMetaClassName : TEXT(""))
{
}

void FSoftClassProperty::Link()
{
	// The base resolves PropertyClass from its own name; MetaClass is a second, independent
	// lookup.
	FSoftObjectProperty::Link();
	if (!MetaClass)
	{
		MetaClass = ResolveClassName(MetaClassName);
		if (!MetaClass)
		{
			WarnUnknownClass(this, MetaClassName);
		}
	}
}

FInterfaceProperty::FInterfaceProperty(const FPropertyParams& Params, const TCHAR* InInterfaceClassName)
	: FProperty(Params, static_cast<int32>(sizeof(FScriptInterface)), static_cast<int32>(alignof(FScriptInterface)))
	, InterfaceClassName(InInterfaceClassName ? InInterfaceClassName : TEXT(""))
{
}

void FInterfaceProperty::Link()
{
	if (!InterfaceClass)
	{
		InterfaceClass = ResolveClassName(InterfaceClassName);
		if (!InterfaceClass)
		{
			WarnUnknownClass(this, InterfaceClassName);
		}
	}
}

void FInterfaceProperty::InitializeValue(void* Dest) const
{
	new (Dest) FScriptInterface();
}

void FInterfaceProperty::CopySingleValue(void* Dest, const void* Src) const
{
	*static_cast<FScriptInterface*>(Dest) = *static_cast<const FScriptInterface*>(Src);
}

bool FInterfaceProperty::Identical(const void* A, const void* B, uint32 PortFlags) const
{
	// The interface address is left out, as import derives it from the object and InterfaceClass.
	return static_cast<const FScriptInterface*>(A)->GetObject() == static_cast<const FScriptInterface*>(B)->GetObject();
}

void FInterfaceProperty::ExportTextItem_Direct(FString& ValueStr, const void* PropertyValue, const void* DefaultValue, UObject* Parent,
	int32 PortFlags, UObject* ExportRootScope) const
{
	ExportObjectPath(ValueStr, static_cast<const FScriptInterface*>(PropertyValue)->GetObject());
}

const TCHAR* FInterfaceProperty::ImportText_Direct(const TCHAR* Buffer, void* PropertyValue, UObject* OwnerObject, int32 PortFlags,
	FOutputDevice* ErrorText) const
{
	FString Text;
	const TCHAR* End = PropertyText::ReadStringValue(Buffer, Text, PortFlags | PPF_Delimited);
	if (!End)
	{
		return nullptr;
	}
	FScriptInterface& Value = *static_cast<FScriptInterface*>(PropertyValue);
	UObject* Object = Text.Equals(TEXT("None"), ESearchCase::IgnoreCase) ? nullptr : StaticFindObject(nullptr, nullptr, *Text);
	// An object that does not implement InterfaceClass gives a null address and is then dropped as
	// well, so import stores both pointers or neither.
	void* Interface = Object ? Object->GetInterfaceAddress(InterfaceClass) : nullptr;
	Value = FScriptInterface(Interface ? Object : nullptr, Interface);
	return End;
}

void FInterfaceProperty::VisitReferences(void* Value, FReferenceCollector& Collector, const UObject* Referencer) const
{
	FScriptInterface& Interface = *static_cast<FScriptInterface*>(Value);
	// The collector works on this local copy. If it comes back null, the whole value is reset,
	// because the interface address would otherwise still point into the cleared object.
	UObject* Object = Interface.GetObject();
	Collector.HandleObjectReference(Object, Referencer);
	if (!Object)
	{
		Interface = FScriptInterface();
	}
}
