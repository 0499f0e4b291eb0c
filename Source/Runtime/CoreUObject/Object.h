#pragma once

#include "Core/Array.h"
#include "Core/String.h"
#include "CoreUObject/ObjectMacros.h"
#include "CoreUObject/PrimaryAssetId.h"
#include "CoreUObject/UObjectBase.h"

class UPackage;
class UWorld;
class FLifetimeProperty;
struct FFrame;
struct FOutParmRec;

// Where a call of a remote function runs, as answered by GetFunctionCallspace.
namespace FunctionCallspace
{
enum Type
{
	Absorbed = 0x0,
	Remote = 0x1,
	Local = 0x2,
};
}

enum ERenameFlags : uint32
{
	REN_None = 0,
	REN_ForceNoResetLoaders = 0x1,
	REN_Test = 0x2,
	REN_DoNotDirty = 0x4,
	REN_DontCreateRedirectors = 0x10,
	REN_NonTransactional = 0x20,
};

// The base of every reflected class.
class UObject : public UObjectBase
{
public:
	using Super = UObject;
	using ThisClass = UObject;
	static UClass* StaticClass();
	static UObject* __OstrelConstruct(const FObjectInitializer& Initializer);

	UObject();
	explicit UObject(const FObjectInitializer& ObjectInitializer);
	~UObject() override;

	// ---- Names and outers ----
	FString GetName() const { return GetFName().ToString(); }
	// Outer names joined by "." (":" after the first object below a package), e.g. "/Game/Maps/Map.Map:Level.Actor_0".
	FString GetPathName(const UObject* StopOuter = nullptr) const;
	// "ClassName PathName".
	FString GetFullName(const UObject* StopOuter = nullptr) const;
	UPackage* GetOutermost() const;
	UPackage* GetPackage() const { return GetOutermost(); }
	UObject* GetTypedOuter(const UClass* Target) const;
	template <typename T>
	T* GetTypedOuter() const
	{
		return static_cast<T*>(GetTypedOuter(T::StaticClass()));
	}
	bool IsIn(const UObject* SomeOuter) const;
	bool IsInOuter(const UObject* SomeOuter) const { return IsIn(SomeOuter); }
	// Changes name and/or outer; false when another object already holds the name there.
	bool Rename(const TCHAR* NewName = nullptr, UObject* NewOuter = nullptr, ERenameFlags Flags = REN_None);
	virtual UWorld* GetWorld() const { return nullptr; }

	// ---- Class ----
	bool IsA(const UClass* SomeBase) const;
	template <typename T>
	bool IsA() const
	{
		return IsA(T::StaticClass());
	}
	template <typename InterfaceType>
	bool Implements() const;
	// The interface view of this object for an interface class it implements, else null.
	void* GetInterfaceAddress(const UClass* InterfaceClass) const;
	UFunction* FindFunction(FName Name) const;
	// As FindFunction; a missing function is a programming error.
	UFunction* FindFunctionChecked(FName Name) const;
	// The class default object of this object's class (or its template).
	UObject* GetArchetype() const;

	// ---- Flags and life cycle ----
	bool HasAnyFlags(EObjectFlags Flags) const { return (GetFlags() & Flags) != 0; }
	bool HasAllFlags(EObjectFlags Flags) const { return (GetFlags() & Flags) == Flags; }
	void SetFlags(EObjectFlags Flags);
	void ClearFlags(EObjectFlags Flags);
	EObjectFlags GetMaskedFlags(EObjectFlags Mask) const { return GetFlags() & Mask; }
	bool IsTemplate(EObjectFlags TemplateTypes = RF_ArchetypeObject | RF_ClassDefaultObject) const;

	void AddToRoot();
	void RemoveFromRoot();
	bool IsRooted() const;
	// Marks the object for collection: IsValid becomes false at once and the next garbage collection frees it and
	// clears the reflected references to it.
	void MarkAsGarbage();
	void ClearGarbage();
	bool IsGarbage() const;
	bool IsPendingKill() const { return IsGarbage(); }
	bool IsUnreachable() const;
	bool IsBeingDestroyed() const { return HasAnyFlags(RF_BeginDestroyed); }

	bool ConditionalBeginDestroy();
	bool ConditionalFinishDestroy();
	virtual void BeginDestroy();
	virtual void FinishDestroy();
	virtual bool IsReadyForFinishDestroy() { return true; }

	// After construction and property initialisation (config values, blueprint defaults) of every object.
	virtual void PostInitProperties();
	// After an asset's properties were read from its content file.
	virtual void PostLoad();
	virtual void PostDuplicate(bool bDuplicateForPIE) {}

	// Reports references the reflection tables do not describe. Override it as a static function in a subclass.
	static void AddReferencedObjects(UObject* InThis, FReferenceCollector& Collector);

	// ---- Reflection calls ----
	// Runs a reflected function with its packed parameters. Remote functions ask GetFunctionCallspace first and go to
	// CallRemoteFunction when remote; a local remote function runs its _Validate (when it has one) and then its body.
	virtual void ProcessEvent(UFunction* Function, void* Parms);
	virtual int32 GetFunctionCallspace(UFunction* Function, FFrame* Stack) { return FunctionCallspace::Local; }
	virtual bool CallRemoteFunction(UFunction* Function, void* Parms, FOutParmRec* OutParms, FFrame* Stack) { return false; }
	// Replication reads which properties replicate and under which condition from here.
	virtual void GetLifetimeReplicatedProps(TArray<FLifetimeProperty>& OutLifetimeProps) const;
	virtual bool IsSupportedForNetworking() const { return false; }
	// The object's path names the same object on every machine without it being sent: it was loaded from a package
	// or is a default subobject or class default (spawned-at-run-time objects are not).
	virtual bool IsNameStableForNetworking() const { return HasAnyFlags(RF_WasLoaded | RF_DefaultSubObject | RF_ClassDefaultObject); }
	virtual FPrimaryAssetId GetPrimaryAssetId() const { return FPrimaryAssetId(); }

	// ---- Config ----
	// Reads the config properties of this object from its class's section (and, for a class default object, the
	// sections of its config ancestors first, so a subclass section overrides its parent's).
	void LoadConfig(UClass* ConfigClass = nullptr, const TCHAR* Filename = nullptr);
	void ReloadConfig(UClass* ConfigClass = nullptr, const TCHAR* Filename = nullptr);
	// Writes the config properties into the class's section of its config file.
	void SaveConfig(const TCHAR* Filename = nullptr);
	FString GetDefaultConfigFilename() const;

	// ---- Default subobjects (only inside a constructor) ----
	template <typename TReturnType>
	TReturnType* CreateDefaultSubobject(FName SubobjectName, bool bTransient = false);
	template <typename TReturnType, typename TClassToConstructByDefault>
	TReturnType* CreateDefaultSubobject(FName SubobjectName, bool bTransient = false);
	template <typename TReturnType>
	TReturnType* CreateOptionalDefaultSubobject(FName SubobjectName, bool bTransient = false);
	UObject* CreateDefaultSubobject(FName SubobjectName, UClass* ReturnType, UClass* ClassToCreateByDefault, bool bIsRequired,
		bool bIsTransient);
	UObject* GetDefaultSubobjectByName(FName ToFind) const;
	void GetDefaultSubobjects(TArray<UObject*>& OutDefaultSubobjects) const;
};

// True for a non-null object that is neither marked as garbage nor unreachable.
bool IsValid(const UObject* Test);

#include "CoreUObject/ObjectInitializer.h"

template <typename TReturnType>
TReturnType* UObject::CreateDefaultSubobject(FName SubobjectName, bool bTransient)
{
	return static_cast<TReturnType*>(CreateDefaultSubobject(SubobjectName, TReturnType::StaticClass(), TReturnType::StaticClass(), true, bTransient));
}

template <typename TReturnType, typename TClassToConstructByDefault>
TReturnType* UObject::CreateDefaultSubobject(FName SubobjectName, bool bTransient)
{
	return static_cast<TReturnType*>(
		CreateDefaultSubobject(SubobjectName, TReturnType::StaticClass(), TClassToConstructByDefault::StaticClass(), true, bTransient));
}

template <typename TReturnType>
TReturnType* UObject::CreateOptionalDefaultSubobject(FName SubobjectName, bool bTransient)
{
	return static_cast<TReturnType*>(CreateDefaultSubobject(SubobjectName, TReturnType::StaticClass(), TReturnType::StaticClass(), false, bTransient));
}

template <typename InterfaceType>
bool UObject::Implements() const
{
	return GetInterfaceAddress(InterfaceType::StaticClass()) != nullptr;
}

#include "CoreUObject/DelegateObjectLifetime.h"
