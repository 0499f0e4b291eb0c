#pragma once

#include "Core/Array.h"
#include "Core/Name.h"
#include "CoreUObject/ObjectFlags.h"

class UObjectBase;
class UObject;
class UClass;

// Name lookups of registered objects. Names are unique per outer for as long as an object is registered, garbage
// or not, which is what keeps a name held by an object pending deletion from being handed out again.
void HashObject(UObjectBase* Object);
void UnhashObject(UObjectBase* Object);

// The object named Name directly inside Outer (Outer null: a package or other top-level object).
UObject* FindObjectWithOuterAndName(const UObject* Outer, FName Name);
// Every registered object of that short name, anywhere.
void FindObjectsWithName(FName Name, TArray<UObject*>& Results);
// Objects whose outer is Outer (and, nested, whose outer chain contains it).
void GetObjectsWithOuter(const UObject* Outer, TArray<UObject*>& Results, bool bIncludeNestedObjects = true);
void GetObjectsOfClass(const UClass* Class, TArray<UObject*>& Results, bool bIncludeDerivedClasses = true,
	EObjectFlags ExcludeFlags = RF_ClassDefaultObject);
