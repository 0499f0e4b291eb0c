/*
 * Creates, names, finds and duplicates objects. Creation runs through
 * StaticConstructObject_Internal, which settles outer and name, runs the class constructor under
 * an FObjectInitializer, fills in property values and finally calls PostInitProperties. Lookups by
 * text first make sure the compiled-in types are constructed, then follow a path or search by
 * short name. Duplication builds the whole tree of copies before it redirects references between
 * them.
 */
#include "CoreUObject/UObjectGlobals.h"

#include "CoreUObject/CompiledInRegistry.h"
#include "CoreUObject/Enum.h"
#include "CoreUObject/GarbageCollection.h"
#include "CoreUObject/ObjectInitializer.h"
#include "CoreUObject/Package.h"
#include "CoreUObject/Property.h"
#include "CoreUObject/ScriptStruct.h"
#include "CoreUObject/SoftObjectPath.h"
#include "CoreUObject/UObjectArray.h"
#include "CoreUObject/UObjectHash.h"

DEFINE_LOG_CATEGORY(LogUObjectGlobals);

namespace
{
// A null Object never matches, while a null Class accepts any object.
bool ClassMatches(const UObject* Object, const UClass* Class, bool bExactClass)
{
	if (!Object)
	{
		return false;
	}
	if (!Class)
	{
		return true;
	}
	return bExactClass ? Object->GetClass() == Class : Object->IsA(Class);
}

// Walks the properties of Source's class and applies their offsets to Dest too, so Dest must be of
// that class or one derived from it.
void CopyPropertiesForInstance(UObject* Dest, const UObject* Source, EPropertyFlags SkipFlags)
{
	for (const FProperty* Property : Source->GetClass()->GetPropertiesBaseFirst())
	{
		if (!Property->HasAnyPropertyFlags(SkipFlags))
		{
			Property->CopyCompleteValue_InContainer(Dest, Source);
		}
	}
}

// The requested name, taken from a destroyed object that still holds it until the next collection (a room rebuilt in
// the same cell names its pieces as before), or a fresh one next to it when a live object holds it: replacing an
// object in place would leave dangling references to it.
FName ClaimRequestedName(UObject* Outer, const UClass* Class, FName Requested)
{
	UObject* Existing = FindObjectWithOuterAndName(Outer, Requested);
	if (!Existing)
	{
		return Requested;
	}
	if (Existing->IsGarbage())
	{
		// A destroyed object named Door becomes Door_Destroyed_N, with N taken from the counter of
		// its own class.
		const FName Aside = MakeUniqueObjectName(Outer, Existing->GetClass(), FName(Requested.ToString() + TEXT("_Destroyed")));
		Existing->Rename(*Aside.ToString());
		return Requested;
	}
	const FName Fresh = MakeUniqueObjectName(Outer, Class, Requested);
	UE_LOG(LogUObjectGlobals, Warning, TEXT("%s already holds the name %s (%s); the new %s is named %s"),
		Outer ? *Outer->GetPathName() : TEXT("(top level)"), *Requested.ToString(), *Existing->GetClass()->GetName(), *Class->GetName(),
		*Fresh.ToString());
	return Fresh;
}
} // namespace

UObject* StaticConstructObject_Internal(const FStaticConstructObjectParameters& Params)
{
	UClass* Class = const_cast<UClass*>(Params.Class);
	if (!Class || !Class->ClassConstructor)
	{
		UE_LOG(LogUObjectGlobals, Error, TEXT("Cannot construct an object of class %s"), Class ? *Class->GetName() : TEXT("None"));
		return nullptr;
	}
	// The default object of an abstract class may still be built; only ordinary instances are
	// refused.
	const bool bIsDefaultObject = (Params.SetFlags & RF_ClassDefaultObject) != 0;
	if (Class->HasAnyClassFlags(CLASS_Abstract) && !bIsDefaultObject)
	{
		UE_LOG(LogUObjectGlobals, Error, TEXT("Cannot create an object of the abstract class %s"), *Class->GetName());
		return nullptr;
	}
	if (IsGarbageCollecting())
	{
		UE_LOG(LogUObjectGlobals, Error, TEXT("Cannot create an object of class %s during garbage collection"), *Class->GetName());
		return nullptr;
	}
	UObject* Outer = Params.Outer;
	const bool bIsPackage = Class->IsChildOf(UPackage::StaticClass());
	// Packages may have no outer. Exempting them also matters because GetTransientPackage creates
	// its package through this function and would otherwise ask for itself.
	if (!Outer && !bIsPackage)
	{
		Outer = GetTransientPackage();
	}
	if (Outer && Class->ClassWithin && !Outer->IsA(Class->ClassWithin))
	{
		UE_LOG(LogUObjectGlobals, Error, TEXT("Objects of class %s must live inside a %s, not in %s"), *Class->GetName(),
			*Class->ClassWithin->GetName(), *Outer->GetFullName());
		return nullptr;
	}

	FName Name = Params.Name;
	if (Name.IsNone())
	{
		Name = MakeUniqueObjectName(Outer, Class);
	}
	else
	{
		Name = ClaimRequestedName(Outer, Class, Name);
	}

	UObject* Archetype = Params.Template;
	// A native class without config properties gets no archetype here. A default object is left
	// out because it would have to start from itself.
	if (!Archetype && !bIsDefaultObject && (!Class->IsNative() || Class->HasConfigProperties()))
	{
		Archetype = Class->GetDefaultObject();
	}

	UObject* Result = nullptr;
	{
		// The UObjectBase constructor finds this initializer through GetCurrent and binds itself
		// to it. GetObj must therefore be the same object the class constructor returned.
		FObjectInitializer Initializer(Class, Outer, Name, Params.SetFlags, Archetype);
		UObject* Constructed = Class->ClassConstructor(Initializer);
		Initializer.FinishConstruction();
		Result = Initializer.GetObj();
		if (!Constructed || Constructed != Result)
		{
			// A default object whose constructor returns null fails without a log entry; every
			// other mismatch is reported.
			if (!bIsDefaultObject || Constructed)
			{
				UE_LOG(LogUObjectGlobals, Error, TEXT("The constructor of %s did not build an object"), *Class->GetName());
			}
			return nullptr;
		}
	}

	if (bIsDefaultObject)
	{
		// Stored before InitializeDefaultObject, so code running there already sees the object in
		// ClassDefaultObject.
		Class->ClassDefaultObject = Result;
		Class->InitializeDefaultObject(Result);
	}
	else if (Params.Template)
	{
		CopyPropertiesForInstance(Result, Params.Template, CPF_None);
	}
	else
	{
		Class->InitializeInstance(Result, Archetype);
	}
	if (FUObjectItem* Item = GUObjectArray.IndexToObject(Result->GetUniqueID()))
	{
		// Cleared before PostInitProperties, so that the override sees an object with its values
		// in place and no longer marked as under construction.
		Item->ClearFlags(EInternalObjectFlags::PendingConstruction);
	}
	Result->PostInitProperties();
	return Result;
}

FName MakeUniqueObjectName(UObject* Outer, const UClass* Class, FName BaseName)
{
	FString Base;
	if (BaseName.IsNone())
	{
		Base = Class ? Class->GetName() : FString(TEXT("Object"));
		if (Class && !Class->IsNative())
		{
			// An instance of the generated class BP_Door_C is thus named BP_Door_0 rather than
			// BP_Door_C_0.
			Base.RemoveFromEnd(TEXT("_C"), ESearchCase::CaseSensitive);
		}
	}
	else
	{
		Base = BaseName.ToString();
	}
	UClass* Counter = const_cast<UClass*>(Class);
	for (;;)
	{
		// The counter also advances on a failed try: at 4 with Door_4 taken, the next candidate is
		// Door_5. It belongs to the class, so numbers in one outer can have gaps.
		const int32 Number = Counter ? Counter->ClassUnique++ : 0;
		const FName Candidate(Base + TEXT("_") + FString::FromInt(Number));
		if (!FindObjectWithOuterAndName(Outer, Candidate))
		{
			return Candidate;
		}
		// Without a class the number stays 0, so the base has to change or the loop would never
		// end: Object_0, then Object__0.
		if (!Counter)
		{
			Base += TEXT("_");
		}
	}
}

namespace
{
// Follows "Pkg.Obj:Sub.Inner" (or, below Outer, "Obj.Inner") one name at a time.
UObject* ResolvePathBelow(UObject* Outer, const FString& Path)
{
	UObject* Current = Outer;
	FString Segment;
	// Runs one step past the last character so that the final segment is looked up by the same
	// code. "Map:Level.Actor" finds Map below Outer, then Level in Map, then Actor in Level.
	for (int32 Index = 0; Index <= Path.Len(); ++Index)
	{
		const bool bEnd = Index == Path.Len();
		const TCHAR C = bEnd ? TCHAR(0) : Path[Index];
		if (bEnd || C == TCHAR('.') || C == TCHAR(':'))
		{
			// An empty path, a doubled separator or a trailing one fails the whole lookup.
			if (Segment.IsEmpty())
			{
				return nullptr;
			}
			Current = FindObjectWithOuterAndName(Current, FName(Segment));
			if (!Current)
			{
				return nullptr;
			}
			Segment.Empty();
			continue;
		}
		Segment += C;
	}
	return Current;
}

bool IsPathLike(const FString& Name)
{
	return Name.Contains(TEXT(".")) || Name.Contains(TEXT(":")) || Name.StartsWith(TEXT("/"));
}
} // namespace

// Uses Name as one exact name below Outer, with no path parsing and no construction of compiled-in
// types.
UObject* StaticFindObjectFast(const UClass* Class, UObject* Outer, FName Name, bool bExactClass)
{
	UObject* Found = FindObjectWithOuterAndName(Outer, Name);
	return ClassMatches(Found, Class, bExactClass) ? Found : nullptr;
}

UObject* StaticFindObject(const UClass* Class, UObject* Outer, const TCHAR* Name, bool bExactClass)
{
	if (!Name || !*Name)
	{
		return nullptr;
	}
	// A compiled-in type that has not been constructed yet could not be found by name, so this
	// precedes the search.
	ProcessNewlyLoadedUObjects();
	const FString Path = StripObjectClassPrefix(FString(Name));
	if (Path.IsEmpty() || Path.Equals(TEXT("None"), ESearchCase::IgnoreCase))
	{
		return nullptr;
	}
	UObject* Found = nullptr;
	if (Outer)
	{
		Found = ResolvePathBelow(Outer, Path);
	}
	else if (!IsPathLike(Path))
	{
		return StaticFindFirstObject(Class, *Path);
	}
	else
	{
		int32 Dot = INDEX_NONE;
		int32 Colon = INDEX_NONE;
		Path.FindChar(TCHAR('.'), Dot);
		Path.FindChar(TCHAR(':'), Colon);
		// Takes the earlier separator, treating INDEX_NONE as absent rather than as the smallest
		// position. In "/Game/Map.Map:Level.Actor" the dot is at 9 and the colon at 13, so the
		// package is "/Game/Map" and "Map:Level.Actor" is resolved inside it.
		const int32 Split = Dot == INDEX_NONE ? Colon : (Colon == INDEX_NONE ? Dot : (Dot < Colon ? Dot : Colon));
		const FString PackageName = Split == INDEX_NONE ? Path : Path.Left(Split);
		UObject* Package = FindObjectWithOuterAndName(nullptr, FName(PackageName));
		// A path without a separator names the package itself.
		Found = Package && Split != INDEX_NONE ? ResolvePathBelow(Package, Path.Mid(Split + 1)) : Package;
	}
	return ClassMatches(Found, Class, bExactClass) ? Found : nullptr;
}

UObject* StaticFindFirstObject(const UClass* Class, const TCHAR* Name, EFindFirstObjectOptions Options)
{
	if (!Name || !*Name)
	{
		return nullptr;
	}
	const FString Text(Name);
	if (IsPathLike(Text))
	{
		// StaticFindObject calls back here only with text that is not a path, so the two functions
		// cannot call each other endlessly.
		return StaticFindObject(Class, nullptr, Name, (static_cast<uint8>(Options) & static_cast<uint8>(EFindFirstObjectOptions::ExactClass)) != 0);
	}
	ProcessNewlyLoadedUObjects();
	const bool bExact = (static_cast<uint8>(Options) & static_cast<uint8>(EFindFirstObjectOptions::ExactClass)) != 0;
	const bool bNativeFirst = (static_cast<uint8>(Options) & static_cast<uint8>(EFindFirstObjectOptions::NativeFirst)) != 0;
	TArray<UObject*> Candidates;
	FindObjectsWithName(FName(Text), Candidates);
	UObject* First = nullptr;
	for (UObject* Candidate : Candidates)
	{
		if (!ClassMatches(Candidate, Class, bExact) || Candidate->IsUnreachable())
		{
			continue;
		}
		if (bNativeFirst && Candidate->HasAnyFlags(RF_MarkAsNative))
		{
			return Candidate;
		}
		// The lowest table index wins, so the choice does not depend on candidate order: of slots
		// 12 and 7, slot 7 is returned. Slots are reused, so this need not be the oldest object.
		if (!First || Candidate->GetUniqueID() < First->GetUniqueID())
		{
			First = Candidate;
		}
	}
	return First;
}

UPackage* CreatePackage(const TCHAR* PackageName)
{
	if (!PackageName || !*PackageName)
	{
		return nullptr;
	}
	const FName Name(PackageName);
	if (UPackage* Existing = Cast<UPackage>(FindObjectWithOuterAndName(nullptr, Name)))
	{
		return Existing;
	}
	return NewObject<UPackage>(nullptr, UPackage::StaticClass(), Name, RF_Public);
}

UPackage* FindPackage(UObject* InOuter, const TCHAR* PackageName)
{
	return PackageName ? Cast<UPackage>(FindObjectWithOuterAndName(InOuter, FName(PackageName))) : nullptr;
}

UPackage* GetTransientPackage()
{
	static UPackage* TransientPackage = nullptr;
	if (!TransientPackage)
	{
		TransientPackage = CreatePackage(TEXT("/Engine/Transient"));
		TransientPackage->SetFlags(RF_Transient);
		// The static pointer alone would not keep the package alive through garbage collection;
		// the root set does.
		TransientPackage->AddToRoot();
	}
	return TransientPackage;
}

namespace
{
// Replaces references to originals with references to their copies. Objects absent from the map
// stay as they are, so a copy shares whatever lies outside the duplicated tree. The map is held by
// reference and must outlive the remapper.
class FDuplicateRemapper : public FReferenceCollector
{
public:
	explicit FDuplicateRemapper(const TMap<UObject*, UObject*>& InMap) : Map(InMap) {}
	void HandleObjectReference(UObject*& Object, const UObject* Referencer) override
	{
		if (UObject* const* Found = Map.Find(Object))
		{
			Object = *Found;
		}
	}

private:
	const TMap<UObject*, UObject*>& Map;
};

void DuplicateInto(const UObject* Source, UObject* Dest, TMap<UObject*, UObject*>& Map, TArray<UObject*>& Copies)
{
	Map.Add(const_cast<UObject*>(Source), Dest);
	Copies.Add(Dest);
	// Transient and duplicate-transient properties keep the values that construction gave the
	// copy.
	CopyPropertiesForInstance(Dest, Source, CPF_Transient | CPF_DuplicateTransient);
	TArray<UObject*> Inners;
	GetObjectsWithOuter(Source, Inners, false);
	for (UObject* Inner : Inners)
	{
		if (!IsValid(Inner))
		{
			continue;
		}
		// Constructing Dest may already have made a subobject of this name. It is reused, since
		// creating another would give the new one a different name and leave both in place.
		UObject* Copy = FindObjectWithOuterAndName(Dest, Inner->GetFName());
		if (!Copy)
		{
			FStaticConstructObjectParameters Params(Inner->GetClass());
			Params.Outer = Dest;
			Params.Name = Inner->GetFName();
			Params.SetFlags = Inner->GetFlags() & (RF_Public | RF_Transactional | RF_DefaultSubObject);
			Copy = StaticConstructObject_Internal(Params);
		}
		if (Copy)
		{
			DuplicateInto(Inner, Copy, Map, Copies);
		}
	}
}
} // namespace

UObject* StaticDuplicateObject(const UObject* SourceObject, UObject* DestOuter, FName DestName, EObjectFlags FlagMask)
{
	if (!SourceObject)
	{
		return nullptr;
	}
	FStaticConstructObjectParameters Params(SourceObject->GetClass());
	Params.Outer = DestOuter ? DestOuter : GetTransientPackage();
	Params.Name = DestName;
	// Drops flags tied to the source's own role or state, so duplicating a class default object
	// yields an ordinary instance.
	Params.SetFlags = SourceObject->GetFlags() & FlagMask &
					  ~(RF_ClassDefaultObject | RF_ArchetypeObject | RF_Standalone | RF_BeginDestroyed | RF_FinishDestroyed | RF_WasLoaded |
						  RF_MarkAsNative | RF_MarkAsRootSet);
	UObject* Duplicate = StaticConstructObject_Internal(Params);
	if (!Duplicate)
	{
		return nullptr;
	}
	TMap<UObject*, UObject*> Map;
	TArray<UObject*> Copies;
	DuplicateInto(SourceObject, Duplicate, Map, Copies);
	// Remapping waits until every copy exists, because a property may refer to an inner object
	// that is copied later.
	FDuplicateRemapper Remapper(Map);
	for (UObject* Copy : Copies)
	{
		for (const FProperty* Property : Copy->GetClass()->GetPropertiesBaseFirst())
		{
			for (int32 Index = 0; Index < Property->ArrayDim; ++Index)
			{
				Property->VisitReferences(const_cast<FProperty*>(Property)->ContainerPtrToValuePtr<void>(Copy, Index), Remapper, Copy);
			}
		}
	}
	// A separate pass, so PostDuplicate never meets a copy whose references still await remapping.
	// The top object comes first and each outer precedes its inners.
	for (UObject* Copy : Copies)
	{
		Copy->PostDuplicate(false);
	}
	return Duplicate;
}

void ProcessNewlyLoadedUObjects()
{
	static bool bDone = false;
	if (!bDone)
	{
		// Set before the call, so a lookup made while types are being constructed returns at once
		// instead of starting the work again.
		bDone = true;
		OstrelReflection::ConstructAllCompiledInTypes();
	}
}

namespace
{
template <typename T>
T* FindReflected(const FString& Name, ECompiledInKind Kind)
{
	if (Name.IsEmpty())
	{
		return nullptr;
	}
	// The registry is asked first, by C++ name. Its result is cast unchecked, so Kind must
	// correspond to T, as it does in the three functions below.
	if (T* ByCppName = static_cast<T*>(OstrelReflection::ConstructCompiledInType(Kind, Name)))
	{
		return ByCppName;
	}
	if (Name.StartsWith(TEXT("/")))
	{
		return Cast<T>(StaticFindObject(T::StaticClass(), nullptr, *Name));
	}
	// NativeFirst lets a native type win over another matching object with the same short name.
	return Cast<T>(StaticFindFirstObject(T::StaticClass(), *Name, EFindFirstObjectOptions::NativeFirst));
}
} // namespace

UClass* FindClassByName(const FString& Name)
{
	return FindReflected<UClass>(Name, ECompiledInKind::Class);
}

UScriptStruct* FindStructByName(const FString& Name)
{
	return FindReflected<UScriptStruct>(Name, ECompiledInKind::Struct);
}

UEnum* FindEnumByName(const FString& Name)
{
	return FindReflected<UEnum>(Name, ECompiledInKind::Enum);
}
