/*
 * Creates, starts, finds and stops the subsystems of one owner. Initialize lists the concrete
 * subclasses of the base type and passes each to AddAndInitialize, which a subsystem can re-enter
 * through InitializeDependency from its own Initialize. The map records a subsystem as soon as it
 * exists, whereas the Initialized array takes it only once its Initialize has returned, so the
 * array's order puts dependencies first and Deinitialize can walk it backwards.
 */
#include "Engine/GameFramework/SubsystemCollection.h"

#include "Core/Logging.h"
#include "CoreUObject/UObjectGlobals.h"
#include "CoreUObject/UObjectHash.h"
#include "Engine/GameFramework/Subsystem.h"

FSubsystemCollectionBase::FSubsystemCollectionBase(UClass* InBaseType) : BaseType(InBaseType)
{
}

FSubsystemCollectionBase::~FSubsystemCollectionBase() = default;

void FSubsystemCollectionBase::Initialize(UObject* NewOuter)
{
	// A repeated call does nothing until Deinitialize has cleared Outer.
	if (Outer || !NewOuter || !BaseType)
	{
		return;
	}
	Outer = NewOuter;
	// Every compiled-in class must exist before the classes are listed.
	ProcessNewlyLoadedUObjects();
	TArray<UObject*> Objects;
	GetObjectsOfClass(UClass::StaticClass(), Objects, true, RF_NoFlags);
	TArray<UClass*> Classes;
	for (UObject* Object : Objects)
	{
		UClass* Class = static_cast<UClass*>(Object);
		if (IsValid(Class) && Class != BaseType && Class->IsChildOf(BaseType) && !Class->HasAnyClassFlags(CLASS_Abstract))
		{
			Classes.Add(Class);
		}
	}
	// Path order, so subsystems start in the same order on every run.
	Classes.Sort([](const UClass* A, const UClass* B) { return A->GetPathName().Compare(B->GetPathName(), ESearchCase::CaseSensitive) < 0; });
	// A class already started as a dependency of an earlier one is simply found in the map.
	for (UClass* Class : Classes)
	{
		AddAndInitialize(Class);
	}
}

USubsystem* FSubsystemCollectionBase::AddAndInitialize(UClass* SubsystemClass)
{
	if (USubsystem* const* Existing = SubsystemMap.Find(SubsystemClass))
	{
		return *Existing;
	}
	if (Initializing.Contains(SubsystemClass))
	{
		UE_LOG(LogTemp, Warning, TEXT("Subsystem %s depends on itself through its dependencies; it is not initialised twice."),
			*SubsystemClass->GetName());
		return nullptr;
	}
	// The class default object answers, so no instance is made for a class that declines.
	const USubsystem* Defaults = static_cast<const USubsystem*>(SubsystemClass->GetDefaultObject());
	if (!Defaults || !Defaults->ShouldCreateSubsystem(Outer))
	{
		return nullptr;
	}
	USubsystem* Subsystem = NewObject<USubsystem>(Outer, SubsystemClass);
	if (!Subsystem)
	{
		return nullptr;
	}
	// Added before Initialize runs, so that AddReferencedObjects already reports the new object if
	// garbage is collected meanwhile.
	SubsystemMap.Add(SubsystemClass, Subsystem);
	Initializing.Add(SubsystemClass);
	Subsystem->Initialize(*this);
	Initializing.Remove(SubsystemClass);
	// If A asks for B while initialising, B is appended first and A second; at shutdown A
	// therefore stops while B still works.
	Initialized.Add(Subsystem);
	return Subsystem;
}

USubsystem* FSubsystemCollectionBase::InitializeDependency(TSubclassOf<USubsystem> SubsystemClass)
{
	UClass* Class = SubsystemClass.Get();
	if (!Outer || !Class || !Class->IsChildOf(BaseType) || Class->HasAnyClassFlags(CLASS_Abstract))
	{
		return nullptr;
	}
	return AddAndInitialize(Class);
}

void FSubsystemCollectionBase::Deinitialize()
{
	for (int32 Index = Initialized.Num() - 1; Index >= 0; --Index)
	{
		if (Initialized[Index])
		{
			Initialized[Index]->Deinitialize();
		}
	}
	Initialized.Reset();
	SubsystemMap.Empty();
	Initializing.Reset();
	Outer = nullptr;
}

USubsystem* FSubsystemCollectionBase::GetSubsystemInternal(const UClass* SubsystemClass) const
{
	if (!SubsystemClass)
	{
		return nullptr;
	}
	if (USubsystem* const* Exact = SubsystemMap.Find(const_cast<UClass*>(SubsystemClass)))
	{
		return *Exact;
	}
	// Falls back to a derived class, the earliest to finish initialising; one still inside its
	// Initialize is not found this way.
	for (USubsystem* Subsystem : Initialized)
	{
		if (Subsystem && Subsystem->IsA(SubsystemClass))
		{
			return Subsystem;
		}
	}
	return nullptr;
}

void FSubsystemCollectionBase::AddReferencedObjects(FReferenceCollector& Collector)
{
	// A subsystem someone marked as garbage comes back null; the lookups skip it.
	for (USubsystem*& Subsystem : Initialized)
	{
		Collector.AddReferencedObject(Subsystem);
	}
	for (auto& Pair : SubsystemMap)
	{
		Collector.AddReferencedObject(Pair.Value);
	}
}
