#pragma once

#include "Core/Array.h"
#include "Core/Map.h"
#include "Core/Name.h"
#include "Core/String.h"

class UObject;

// Sets reflected properties of an object from JSON, by their exact names: numbers, booleans and strings become
// the property's text form (so "(X=1,Y=2,Z=3)", enum names and "/Game/..." paths work), arrays fill TArray/TSet
// and static arrays, objects fill structs (field by field) and maps (keys as text). Unknown names and values that
// do not fit are skipped with a warning naming SourceName; the rest still applies.
namespace JsonPropertyImport
{
// JsonText is an object {"Property": value, ...}. False when it is not valid JSON or not an object.
bool ApplyObjectJson(UObject* Object, const FString& JsonText, const FString& SourceName, TArray<FName>* OutApplied = nullptr);
// JsonText is {"SubobjectName": {"Property": value}, ...}, applied to the default subobjects of Owner.
bool ApplySubobjectsJson(UObject* Owner, const FString& JsonText, const FString& SourceName,
	TMap<FName, TArray<FName>>* OutApplied = nullptr);
} // namespace JsonPropertyImport
