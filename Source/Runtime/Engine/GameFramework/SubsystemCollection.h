#pragma once

#include "Core/Array.h"
#include "Core/Map.h"
#include "CoreUObject/GarbageCollection.h"
#include "CoreUObject/SubclassOf.h"

class USubsystem;
class UObject;
class UClass;

// The subsystems of one owner, keyed by class, kept alive for the owner's lifetime.
class FSubsystemCollectionBase : public FGCObject
{
public:
	explicit FSubsystemCollectionBase(UClass* InBaseType);
	~FSubsystemCollectionBase() override;

	// Makes (in class path order) and initialises one subsystem of every concrete subclass of the base type.
	void Initialize(UObject* NewOuter);
	// Deinitialises in reverse order and forgets the subsystems.
	void Deinitialize();
	bool IsInitialized() const { return Outer != nullptr; }

	// Initialises the subsystem of that class first (from inside another subsystem's Initialize); null when there
	// is none.
	USubsystem* InitializeDependency(TSubclassOf<USubsystem> SubsystemClass);
	template <typename T>
	T* InitializeDependency()
	{
		return static_cast<T*>(InitializeDependency(T::StaticClass()));
	}

	// The subsystem of exactly that class or, failing that, the first one derived from it.
	USubsystem* GetSubsystemInternal(const UClass* SubsystemClass) const;
	const TArray<USubsystem*>& GetSubsystems() const { return Initialized; }

	void AddReferencedObjects(FReferenceCollector& Collector) override;
	FString GetReferencerName() const override { return TEXT("FSubsystemCollection"); }

private:
	USubsystem* AddAndInitialize(UClass* SubsystemClass);

	UClass* BaseType;
	UObject* Outer = nullptr;
	TMap<UClass*, USubsystem*> SubsystemMap;
	TArray<USubsystem*> Initialized;
	TArray<UClass*> Initializing;
};
