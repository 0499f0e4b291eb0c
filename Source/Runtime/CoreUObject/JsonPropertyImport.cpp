/*
 * Writes values from a JSON object into the reflected properties of a live object or of its
 * default subobjects. The entry points parse the text, build an FImportContext and call
 * ImportStructFields, which finds properties by key and passes their values to ImportValue. That
 * function picks a path by JSON kind: scalars go through ImportText, while lists and objects
 * recurse into elements, fields, map entries or a new instanced object. A failure is logged and
 * returned as false, yet its siblings are still read.
 */
#include "CoreUObject/JsonPropertyImport.h"

#include "Core/Logging.h"
#include "CoreUObject/Class.h"
#include "CoreUObject/ContainerProperties.h"
#include "CoreUObject/ObjectProperties.h"
#include "CoreUObject/StructProperty.h"
#include "CoreUObject/ScriptStruct.h"
#include "CoreUObject/UObjectGlobals.h"

#include <nlohmann/json.hpp>

using FJson = nlohmann::ordered_json;

namespace
{
struct FImportContext
{
	// Handed to the text parsers as the owning object and used as the outer of instanced objects.
	// It stays the same while structs and containers are walked.
	UObject* Owner;
	// A reference, so a context must not outlive the caller's string. The contexts here are locals
	// of the entry points.
	const FString& SourceName;
};

void Warn(const FImportContext& Context, const FString& PropertyName, const TCHAR* Problem)
{
	UE_LOG(LogUObjectGlobals, Warning, TEXT("%s: property %s: %s"), *Context.SourceName, *PropertyName, Problem);
}

bool ImportValue(const FProperty* Property, void* Value, const FJson& Json, const FImportContext& Context);

bool ImportText(const FProperty* Property, void* Value, const FString& Text, const FImportContext& Context)
{
	// Parse into a copy so that a value that does not fit leaves the current one untouched.
	FPropertyValueBuffer Parsed(Property);
	// The buffer starts from the current value, so whatever the parser does not write keeps its
	// present content when the buffer is copied back.
	Property->CopySingleValue(Parsed.Get(), Value);
	if (!Property->ImportText_Direct(*Text, Parsed.Get(), Context.Owner, PPF_None))
	{
		const FString Problem = FString(TEXT("cannot read \"")) + Text + TEXT("\"");
		Warn(Context, Property->GetName(), *Problem);
		return false;
	}
	Property->CopySingleValue(Value, Parsed.Get());
	return true;
}

// Works on any reflected container: a whole object with its class, or the memory of a struct value
// with its UStruct. The result is false if at least one key failed, but the loop always runs to
// the end.
bool ImportStructFields(const UStruct* Struct, void* Container, const FJson& Object, const FImportContext& Context, TArray<FName>* OutApplied)
{
	bool bAll = true;
	for (auto It = Object.begin(); It != Object.end(); ++It)
	{
		const FString Key = FString::FromUtf8(It.key());
		FProperty* Property = Struct->FindPropertyByName(FName(Key));
		if (!Property)
		{
			Warn(Context, Key, TEXT("no such property"));
			bAll = false;
			continue;
		}
		bool bApplied = true;
		if (Property->ArrayDim > 1 && It.value().is_array())
		{
			// The shorter length wins. With ArrayDim 4, a list of two sets elements 0 and 1 and
			// leaves 2 and 3 alone; a list of six sets four, and the extra two are ignored without
			// a warning.
			const int32 Count = static_cast<int32>(It.value().size()) < Property->ArrayDim ? static_cast<int32>(It.value().size()) : Property->ArrayDim;
			for (int32 Index = 0; Index < Count; ++Index)
			{
				// Unlike &&, the &= operator always evaluates its right side, so a failed element
				// does not stop the ones after it.
				bApplied &= ImportValue(Property, Property->ContainerPtrToValuePtr<void>(Container, Index), It.value()[static_cast<size_t>(Index)], Context);
			}
		}
		else
		{
			bApplied = ImportValue(Property, Property->ContainerPtrToValuePtr<void>(Container), It.value(), Context);
		}
		bAll &= bApplied;
		// Records the name of a property that was found, also when its value was read only in
		// part.
		if (OutApplied)
		{
			OutApplied->AddUnique(Property->GetFName());
		}
	}
	return bAll;
}

// An object owned by the one being read (a trigger of a key mapping): {"Class": "/Script/M.X", "Properties": {...}},
// made with the owner as its outer.
bool ImportInstancedObject(const FObjectPropertyBase* Property, void* Value, const FJson& Json, const FImportContext& Context)
{
	const auto ClassName = Json.find("Class");
	// The is_string() test has to come first, since get<std::string>() throws on another JSON
	// kind.
	UClass* Class = ClassName != Json.end() && ClassName->is_string() ? FindClassByName(FString::FromUtf8(ClassName->get<std::string>())) : nullptr;
	if (!Class || !Class->IsChildOf(Property->PropertyClass) || Class->HasAnyClassFlags(CLASS_Abstract) || !Context.Owner)
	{
		Warn(Context, Property->GetName(), TEXT("an instanced object needs the \"Class\" of a concrete subclass of the property's class"));
		return false;
	}
	UObject* Instance = NewObject<UObject>(Context.Owner, Class);
	const auto Properties = Json.find("Properties");
	// Without a "Properties" object the instance keeps its constructed defaults, and that counts
	// as success. If some fields fail, the instance is still assigned below and only the result
	// turns false.
	const bool bAll = Properties == Json.end() || !Properties->is_object() || ImportStructFields(Class, Instance, *Properties, Context, nullptr);
	Property->SetObjectPropertyValue(Value, Instance);
	return bAll;
}

bool ImportValue(const FProperty* Property, void* Value, const FJson& Json, const FImportContext& Context)
{
	if (Json.is_string())
	{
		return ImportText(Property, Value, FString::FromUtf8(Json.get<std::string>()), Context);
	}
	if (Json.is_boolean())
	{
		return ImportText(Property, Value, Json.get<bool>() ? FString(TEXT("True")) : FString(TEXT("False")), Context);
	}
	if (Json.is_number())
	{
		// dump() gives the number's JSON spelling, such as 250 or 0.5, so a number takes the same
		// route as the equivalent string.
		return ImportText(Property, Value, FString::FromUtf8(Json.dump()), Context);
	}
	if (Json.is_null())
	{
		if (const FObjectPropertyBase* ObjectProperty = CastField<FObjectPropertyBase>(Property))
		{
			ObjectProperty->SetObjectPropertyValue(Value, nullptr);
			return true;
		}
		Warn(Context, Property->GetName(), TEXT("null fits only object references"));
		return false;
	}
	if (Json.is_array())
	{
		if (const FArrayProperty* ArrayProperty = CastField<FArrayProperty>(Property))
		{
			const FScriptContainerOps* Ops = ArrayProperty->GetOps();
			// Unlike ImportText, containers are emptied before anything is read, so the old
			// elements are gone even if the new ones fail.
			Ops->Empty(Value);
			bool bAll = true;
			for (const FJson& Element : Json)
			{
				// The element address is taken after Resize, when the storage has its new size. An
				// element that fails to read keeps its slot, so later ones stay at their JSON
				// positions: with three entries and a bad second one, the array still has three
				// elements.
				const int32 Index = Ops->Num(Value);
				Ops->Resize(Value, Index + 1);
				bAll &= ImportValue(ArrayProperty->Inner, Ops->GetElement(Value, Index), Element, Context);
			}
			return bAll;
		}
		if (const FSetProperty* SetProperty = CastField<FSetProperty>(Property))
		{
			SetProperty->GetOps()->Empty(Value);
			bool bAll = true;
			for (const FJson& Element : Json)
			{
				// The item is completed in a buffer before Add, because its place in a set depends
				// on its value. An unreadable item is left out, not added as a default.
				FPropertyValueBuffer Item(SetProperty->ElementProp);
				const bool bRead = ImportValue(SetProperty->ElementProp, Item.Get(), Element, Context);
				if (bRead)
				{
					SetProperty->GetOps()->Add(Value, Item.Get(), nullptr);
				}
				bAll &= bRead;
			}
			return bAll;
		}
		Warn(Context, Property->GetName(), TEXT("a list fits only arrays and sets"));
		return false;
	}
	if (Json.is_object())
	{
		if (const FStructProperty* StructProperty = CastField<FStructProperty>(Property))
		{
			return ImportStructFields(StructProperty->Struct, Value, Json, Context, nullptr);
		}
		if (const FMapProperty* MapProperty = CastField<FMapProperty>(Property))
		{
			MapProperty->GetOps()->Empty(Value);
			bool bAll = true;
			for (auto It = Json.begin(); It != Json.end(); ++It)
			{
				FPropertyValueBuffer Key(MapProperty->KeyProp);
				FPropertyValueBuffer Item(MapProperty->ValueProp);
				// JSON keys are strings, so the key goes straight to the text parser: "5" can be
				// the key of an integer map. If the key fails, && skips the value and the pair is
				// dropped.
				const bool bRead = ImportText(MapProperty->KeyProp, Key.Get(), FString::FromUtf8(It.key()), Context) &&
								   ImportValue(MapProperty->ValueProp, Item.Get(), It.value(), Context);
				if (bRead)
				{
					MapProperty->GetOps()->Add(Value, Key.Get(), Item.Get());
				}
				bAll &= bRead;
			}
			return bAll;
		}
		if (const FObjectPropertyBase* ObjectProperty = CastField<FObjectPropertyBase>(Property))
		{
			return ImportInstancedObject(ObjectProperty, Value, Json, Context);
		}
		Warn(Context, Property->GetName(), TEXT("an object fits only structs, maps and instanced objects"));
		return false;
	}
	// Only JSON kinds that parsed text does not produce, such as binary values, get here.
	return false;
}

bool Parse(const FString& JsonText, FJson& Out, const FString& SourceName)
{
	// With exceptions turned off, malformed text gives a discarded value, which the next line
	// tests for.
	Out = FJson::parse(JsonText.ToUtf8(), nullptr, false);
	if (Out.is_discarded() || !Out.is_object())
	{
		UE_LOG(LogUObjectGlobals, Warning, TEXT("%s: expected a JSON object"), *SourceName);
		return false;
	}
	return true;
}
} // namespace

namespace JsonPropertyImport
{
// True means that the text was a JSON object, not that its properties were applied; individual
// failures show up as warnings. A null Object returns false before parsing and without a warning.
bool ApplyObjectJson(UObject* Object, const FString& JsonText, const FString& SourceName, TArray<FName>* OutApplied)
{
	FJson Json;
	if (!Object || !Parse(JsonText, Json, SourceName))
	{
		return false;
	}
	const FImportContext Context{Object, SourceName};
	ImportStructFields(Object->GetClass(), Object, Json, Context, OutApplied);
	return true;
}

bool ApplySubobjectsJson(UObject* Owner, const FString& JsonText, const FString& SourceName, TMap<FName, TArray<FName>>* OutApplied)
{
	FJson Json;
	if (!Owner || !Parse(JsonText, Json, SourceName))
	{
		return false;
	}
	for (auto It = Json.begin(); It != Json.end(); ++It)
	{
		const FName SubobjectName(FString::FromUtf8(It.key()));
		UObject* Subobject = Owner->GetDefaultSubobjectByName(SubobjectName);
		if (!Subobject || !It.value().is_object())
		{
			UE_LOG(LogUObjectGlobals, Warning, TEXT("%s: %s has no default subobject %s"), *SourceName, *Owner->GetClass()->GetName(),
				*SubobjectName.ToString());
			continue;
		}
		const FImportContext Context{Subobject, SourceName};
		// Looked up anew for each subobject, so growth of the map cannot leave a stale pointer in
		// use. The entry exists even if none of the subobject's keys match.
		TArray<FName>* Applied = OutApplied ? &OutApplied->FindOrAdd(SubobjectName) : nullptr;
		ImportStructFields(Subobject->GetClass(), Subobject, It.value(), Context, Applied);
	}
	return true;
}
} // namespace JsonPropertyImport
