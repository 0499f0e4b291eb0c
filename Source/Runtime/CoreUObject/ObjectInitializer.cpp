/*
 * Tracks which object is being constructed and creates the default subobjects its constructors ask
 * for. Each initializer puts itself in front of the previous one when built and steps back out
 * when finished, so nested constructions form a stack that has to unwind in reverse order.
 * Overrides and exclusions must be registered before a base constructor calls
 * CreateDefaultSubobject, because they are read only at that moment.
 */
#include "CoreUObject/ObjectInitializer.h"

#include "Core/Logging.h"
#include "CoreUObject/Class.h"
#include "CoreUObject/UObjectArray.h"
#include "CoreUObject/UObjectGlobals.h"
#include "CoreUObject/UObjectHash.h"

namespace
{
// Head of a stack linked through Previous; thread_local gives each thread its own, so parallel
// constructions do not mix.
thread_local FObjectInitializer* GCurrentInitializer = nullptr;
}

FObjectInitializer::FObjectInitializer(UClass* InClass, UObject* InOuter, FName InName, EObjectFlags InFlags, UObject* InTemplate)
	: Class(InClass), Outer(InOuter), Name(InName), Flags(InFlags), Template(InTemplate)
{
	Previous = GCurrentInitializer;
	GCurrentInitializer = this;
	bOnStack = true;
}

FObjectInitializer::~FObjectInitializer()
{
	FinishConstruction();
}

void FObjectInitializer::FinishConstruction()
{
	// Lets the destructor run after an explicit finish: by then the current initializer is
	// Previous, and the check below would fail.
	if (!bOnStack)
	{
		return;
	}
	check(GCurrentInitializer == this);
	GCurrentInitializer = Previous;
	bOnStack = false;
}

FObjectInitializer& FObjectInitializer::Get()
{
	checkf(GCurrentInitializer, "FObjectInitializer::Get is only valid inside a constructor run by NewObject");
	return *GCurrentInitializer;
}

FObjectInitializer* FObjectInitializer::GetCurrent()
{
	return GCurrentInitializer;
}

void FObjectInitializer::BindObject(UObject* InObj)
{
	Obj = InObj;
}

const FObjectInitializer& FObjectInitializer::SetDefaultSubobjectClass(FName SubobjectName, UClass* NewClass) const
{
	SubobjectClassOverrides.Add(SubobjectName, NewClass);
	return *this;
}

const FObjectInitializer& FObjectInitializer::DoNotCreateDefaultSubobject(FName SubobjectName) const
{
	SubobjectsNotToCreate.Add(SubobjectName);
	return *this;
}

UObject* FObjectInitializer::CreateDefaultSubobject(UObject* InOuter, FName SubobjectName, UClass* ReturnType,
	UClass* ClassToCreateByDefault, bool bIsRequired, bool bIsTransient) const
{
	if (!InOuter || SubobjectName.IsNone() || !ReturnType || !ClassToCreateByDefault)
	{
		UE_LOG(LogUObjectGlobals, Error, TEXT("CreateDefaultSubobject needs an outer, a name and a class"));
		return nullptr;
	}
	if (SubobjectsNotToCreate.Contains(SubobjectName))
	{
		if (!bIsRequired)
		{
			return nullptr;
		}
		UE_LOG(LogUObjectGlobals, Warning, TEXT("Default subobject %s of %s is required and is created anyway"), *SubobjectName.ToString(),
			*InOuter->GetName());
	}
	UClass* ClassToCreate = ClassToCreateByDefault;
	if (UClass* const* Override = SubobjectClassOverrides.Find(SubobjectName))
	{
		// The header's templates static_cast the result to the requested type, so an override has
		// to derive from ReturnType; a null override also falls back to the default class.
		if (*Override && (*Override)->IsChildOf(ReturnType))
		{
			ClassToCreate = *Override;
		}
		else
		{
			UE_LOG(LogUObjectGlobals, Error, TEXT("Class override for subobject %s of %s is not a %s; the default class is used"),
				*SubobjectName.ToString(), *InOuter->GetName(), *ReturnType->GetName());
		}
	}
	if (ClassToCreate->HasAnyClassFlags(CLASS_Abstract))
	{
		// An abstract class yields null either way, but only a required subobject makes that an
		// error.
		if (bIsRequired)
		{
			UE_LOG(LogUObjectGlobals, Error, TEXT("Cannot create default subobject %s of abstract class %s"), *SubobjectName.ToString(),
				*ClassToCreate->GetName());
		}
		return nullptr;
	}
	if (UObject* Existing = FindObjectWithOuterAndName(InOuter, SubobjectName))
	{
		UE_LOG(LogUObjectGlobals, Error, TEXT("Default subobject %s already exists in %s"), *SubobjectName.ToString(), *InOuter->GetName());
		// The name is taken, so nothing new is built; the existing object is handed back only if
		// the caller's cast to ReturnType would hold.
		return Existing->IsA(ReturnType) ? Existing : nullptr;
	}
	EObjectFlags SubobjectFlags = InOuter->GetMaskedFlags(RF_Public | RF_ArchetypeObject | RF_Transactional | RF_Transient);
	SubobjectFlags |= RF_DefaultSubObject;
	// Subobjects of a class default object serve as templates too, even when the outer itself
	// lacks RF_ArchetypeObject.
	if (InOuter->HasAnyFlags(RF_ClassDefaultObject))
	{
		SubobjectFlags |= RF_ArchetypeObject;
	}
	if (bIsTransient)
	{
		SubobjectFlags |= RF_Transient;
	}
	FStaticConstructObjectParameters Params(ClassToCreate);
	Params.Outer = InOuter;
	Params.Name = SubobjectName;
	Params.SetFlags = SubobjectFlags;
	return StaticConstructObject_Internal(Params);
}
