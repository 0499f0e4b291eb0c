/*
 * Carries out the shared behaviour of reflected objects: path names, renaming, class queries,
 * flags, destruction steps and event calls. Outer pointers form a chain, which the naming, IsIn
 * and IsTemplate queries walk upwards. State sits in two places: object flags on the object
 * itself, and the root, garbage and unreachable marks in its GUObjectArray slot, found by unique
 * ID. Destruction has a begin and a finish step, each guarded by its own flag. ProcessEvent
 * settles where a network function runs before invoking it.
 */
#include "CoreUObject/Object.h"

#include "Core/Logging.h"
#include "CoreUObject/Casts.h"
#include "CoreUObject/Class.h"
#include "CoreUObject/CoreNet.h"
#include "CoreUObject/Function.h"
#include "CoreUObject/Package.h"
#include "CoreUObject/UObjectArray.h"
#include "CoreUObject/UObjectGlobals.h"
#include "CoreUObject/UObjectHash.h"

UObject::UObject() = default;

UObject::UObject(const FObjectInitializer&) {}

UObject::~UObject() = default;

UObject* UObject::__OstrelConstruct(const FObjectInitializer& Initializer)
{
	return new UObject(Initializer);
}

namespace
{
// Recurses to the outermost name before adding its own, so names come out from the top down.
// StopOuter and its separator are left out: with Level as StopOuter, its child Actor_0 gives just
// "Actor_0". A StopOuter that is not in the chain gives the full path.
void AppendPathName(const UObject* Object, const UObject* StopOuter, FString& Out)
{
	UObject* Outer = Object->GetOuter();
	if (Outer && Outer != StopOuter)
	{
		AppendPathName(Outer, StopOuter, Out);
		// The test looks at Outer, not Object. In Map.Map:Level.Actor_0, Level gets ":" because
		// its outer, the inner Map, sits directly in a package. That Map gets "." because its
		// outer is the package itself, and Actor_0 gets "." because Level lies one step deeper.
		const bool bSubobjectOfAsset =
			!Outer->IsA(UPackage::StaticClass()) && Outer->GetOuter() && Outer->GetOuter()->IsA(UPackage::StaticClass());
		Out += bSubobjectOfAsset ? TEXT(":") : TEXT(".");
	}
	Out += Object->GetName();
}

// The callers test the result for null: without a slot the setters do nothing and the queries
// answer false.
FUObjectItem* ItemOf(const UObject* Object)
{
	return GUObjectArray.IndexToObject(Object->GetUniqueID());
}
} // namespace

FString UObject::GetPathName(const UObject* StopOuter) const
{
	// AppendPathName compares only outers with StopOuter, so without this test the object would
	// get its full path instead of "None".
	if (this == StopOuter)
	{
		return FString(TEXT("None"));
	}
	FString Result;
	AppendPathName(this, StopOuter, Result);
	return Result;
}

FString UObject::GetFullName(const UObject* StopOuter) const
{
	return (GetClass() ? GetClass()->GetName() : FString(TEXT("None"))) + TEXT(" ") + GetPathName(StopOuter);
}

UPackage* UObject::GetOutermost() const
{
	const UObject* Top = this;
	while (Top->GetOuter())
	{
		Top = Top->GetOuter();
	}
	// The walk starts at this object, so a package that has no outer answers with itself.
	return Cast<UPackage>(const_cast<UObject*>(Top));
}

UObject* UObject::GetTypedOuter(const UClass* Target) const
{
	// Starts at the outer, so the object itself is never the answer; the nearest match wins. A
	// null Target matches nothing because IsA rejects it.
	for (UObject* Outer = GetOuter(); Outer; Outer = Outer->GetOuter())
	{
		if (Outer->IsA(Target))
		{
			return Outer;
		}
	}
	return nullptr;
}

bool UObject::IsIn(const UObject* SomeOuter) const
{
	// An object is not in itself, and a null SomeOuter gives false because the loop ends before
	// null is compared.
	for (const UObject* Outer = GetOuter(); Outer; Outer = Outer->GetOuter())
	{
		if (Outer == SomeOuter)
		{
			return true;
		}
	}
	return false;
}

bool UObject::Rename(const TCHAR* NewName, UObject* NewOuter, ERenameFlags Flags)
{
	// A null NewOuter means keep the present outer, so this call cannot detach an object from its
	// outer.
	UObject* TargetOuter = NewOuter ? NewOuter : GetOuter();
	// A null NewName asks for a fresh name even when only the outer is to change; pass the current
	// name to keep it.
	const FName TargetName = NewName ? FName(NewName) : MakeUniqueObjectName(TargetOuter, GetClass());
	UObject* Existing = FindObjectWithOuterAndName(TargetOuter, TargetName);
	// Finding this object itself is no conflict, so renaming to the present name and outer
	// succeeds.
	if (Existing && Existing != this)
	{
		if (!(Flags & REN_Test))
		{
			UE_LOG(LogUObjectGlobals, Warning, TEXT("Cannot rename %s to %s: the name is taken"), *GetPathName(), *TargetName.ToString());
		}
		return false;
	}
	if (!(Flags & REN_Test))
	{
		FObjectBaseAccess::Rename(this, TargetName, TargetOuter);
	}
	return true;
}

bool UObject::IsA(const UClass* SomeBase) const
{
	return SomeBase && GetClass() && GetClass()->IsChildOf(SomeBase);
}

void* UObject::GetInterfaceAddress(const UClass* InterfaceClass) const
{
	if (!InterfaceClass)
	{
		return nullptr;
	}
	// Goes from the object's own class up to its ancestors and takes the first match. An entry for
	// a derived interface also answers a request for its parent interface.
	for (const UClass* Class = GetClass(); Class; Class = Class->GetSuperClass())
	{
		for (const FImplementedInterface& Interface : Class->Interfaces)
		{
			if (Interface.Class && Interface.Class->IsChildOf(InterfaceClass) && Interface.CastToInterface)
			{
				// With multiple inheritance the interface part can lie at a different address from
				// the object, so the pointer has to come from the class's cast function.
				return Interface.CastToInterface(const_cast<UObject*>(this));
			}
		}
	}
	return nullptr;
}

UFunction* UObject::FindFunction(FName Name) const
{
	return GetClass() ? GetClass()->FindFunctionByName(Name) : nullptr;
}

UFunction* UObject::FindFunctionChecked(FName Name) const
{
	UFunction* Function = FindFunction(Name);
	if (!Function)
	{
		UE_LOG(LogUObjectGlobals, Fatal, TEXT("Failed to find function %s in %s"), *Name.ToString(), *GetFullName());
	}
	return Function;
}

UObject* UObject::GetArchetype() const
{
	// A class default object takes its parent class's default as template, or null when there is
	// no parent. GetClass() is not tested here, so the object needs a class.
	if (HasAnyFlags(RF_ClassDefaultObject))
	{
		UClass* Super = GetClass()->GetSuperClass();
		return Super ? Super->GetDefaultObject() : nullptr;
	}
	return GetClass()->GetDefaultObject();
}

void UObject::SetFlags(EObjectFlags Flags)
{
	FObjectBaseAccess::SetFlags(this, GetFlags() | Flags);
}

void UObject::ClearFlags(EObjectFlags Flags)
{
	FObjectBaseAccess::SetFlags(this, GetFlags() & ~Flags);
}

bool UObject::IsTemplate(EObjectFlags TemplateTypes) const
{
	// Starts with the object and climbs, so a subobject of a class default object counts as a
	// template even if it carries neither flag.
	for (const UObject* Object = this; Object; Object = Object->GetOuter())
	{
		if (Object->HasAnyFlags(TemplateTypes))
		{
			return true;
		}
	}
	return false;
}

void UObject::AddToRoot()
{
	if (FUObjectItem* Item = ItemOf(this))
	{
		Item->SetFlags(EInternalObjectFlags::RootSet);
	}
}

void UObject::RemoveFromRoot()
{
	if (FUObjectItem* Item = ItemOf(this))
	{
		Item->ClearFlags(EInternalObjectFlags::RootSet);
	}
}

bool UObject::IsRooted() const
{
	const FUObjectItem* Item = ItemOf(this);
	return Item && Item->IsRootSet();
}

void UObject::MarkAsGarbage()
{
	FUObjectItem* Item = ItemOf(this);
	if (!Item)
	{
		return;
	}
	// A warning, not a refusal: the mark is set below anyway, so IsValid turns false for a rooted
	// object too.
	if (Item->IsRootSet())
	{
		UE_LOG(LogUObjectGlobals, Warning, TEXT("%s is in the root set; it is marked as garbage but stays until removed from the root"),
			*GetFullName());
	}
	Item->SetFlags(EInternalObjectFlags::Garbage);
}

void UObject::ClearGarbage()
{
	if (FUObjectItem* Item = ItemOf(this))
	{
		Item->ClearFlags(EInternalObjectFlags::Garbage);
	}
}

bool UObject::IsGarbage() const
{
	const FUObjectItem* Item = ItemOf(this);
	return Item && Item->IsGarbage();
}

bool UObject::IsUnreachable() const
{
	const FUObjectItem* Item = ItemOf(this);
	return Item && Item->IsUnreachable();
}

bool UObject::ConditionalBeginDestroy()
{
	if (HasAnyFlags(RF_BeginDestroyed))
	{
		return false;
	}
	// Set before the virtual call, so a nested call from inside BeginDestroy returns false instead
	// of running it again.
	SetFlags(RF_BeginDestroyed);
	BeginDestroy();
	return true;
}

bool UObject::ConditionalFinishDestroy()
{
	// Looks only at its own flag. Calling this after the begin step, and once
	// IsReadyForFinishDestroy agrees, is up to the caller.
	if (HasAnyFlags(RF_FinishDestroyed))
	{
		return false;
	}
	SetFlags(RF_FinishDestroyed);
	FinishDestroy();
	return true;
}

void UObject::BeginDestroy() {}

void UObject::FinishDestroy() {}

void UObject::PostInitProperties() {}

void UObject::PostLoad() {}

void UObject::AddReferencedObjects(UObject* InThis, FReferenceCollector& Collector) {}

void UObject::GetLifetimeReplicatedProps(TArray<FLifetimeProperty>& OutLifetimeProps) const {}

void UObject::ProcessEvent(UFunction* Function, void* Parms)
{
	if (!Function)
	{
		return;
	}
	if (Function->HasAnyFunctionFlags(FUNC_Net))
	{
		// The answer is a bit set: 3 (Remote and Local) sends and then runs here, 1 only sends, 2
		// only runs, and 0 (Absorbed) does neither.
		const int32 Callspace = GetFunctionCallspace(Function, nullptr);
		if (Callspace & FunctionCallspace::Remote)
		{
			// Sent before Invoke, which receives the same Parms buffer and could change it. The
			// result is ignored, so the local run does not depend on sending.
			CallRemoteFunction(Function, Parms, nullptr, nullptr);
		}
		if (!(Callspace & FunctionCallspace::Local))
		{
			return;
		}
	}
	Function->Invoke(this, Parms);
}

UObject* UObject::CreateDefaultSubobject(FName SubobjectName, UClass* ReturnType, UClass* ClassToCreateByDefault, bool bIsRequired,
	bool bIsTransient)
{
	FObjectInitializer* Initializer = FObjectInitializer::GetCurrent();
	// The current initializer must belong to this very object, which rules out calls after
	// construction and calls on another object from inside a constructor.
	if (!Initializer || Initializer->GetObj() != this)
	{
		UE_LOG(LogUObjectGlobals, Error, TEXT("CreateDefaultSubobject(%s) can only be called in the constructor of %s"),
			*SubobjectName.ToString(), *GetName());
		return nullptr;
	}
	return Initializer->CreateDefaultSubobject(this, SubobjectName, ReturnType, ClassToCreateByDefault, bIsRequired, bIsTransient);
}

UObject* UObject::GetDefaultSubobjectByName(FName ToFind) const
{
	UObject* Found = FindObjectWithOuterAndName(this, ToFind);
	return Found && Found->HasAnyFlags(RF_DefaultSubObject) ? Found : nullptr;
}

void UObject::GetDefaultSubobjects(TArray<UObject*>& OutDefaultSubobjects) const
{
	TArray<UObject*> Inner;
	GetObjectsWithOuter(this, Inner, false);
	for (UObject* Object : Inner)
	{
		if (Object->HasAnyFlags(RF_DefaultSubObject))
		{
			// Results are appended; entries already in the array stay.
			OutDefaultSubobjects.Add(Object);
		}
	}
}

bool IsValid(const UObject* Test)
{
	// The null test has to come first. The marks are looked up through the object's own ID, so a
	// non-null pointer must still refer to live memory.
	return Test && !Test->IsGarbage() && !Test->IsUnreachable();
}

namespace OstrelCastPrivate
{
void CastCheckedFailed(const UObject* Object, const UClass* Target)
{
	UE_LOG(LogUObjectGlobals, Fatal, TEXT("Cast of %s to %s failed"), Object ? *Object->GetFullName() : TEXT("nullptr"),
		Target ? *Target->GetName() : TEXT("?"));
}
} // namespace OstrelCastPrivate
