// Config properties of objects: read from and written to the config cache (GConfig), one section per class.

#include "Core/ConfigCacheIni.h"
#include "Core/Logging.h"
#include "Core/Paths.h"
#include "CoreUObject/Class.h"
#include "CoreUObject/ContainerProperties.h"
#include "CoreUObject/Object.h"
#include "CoreUObject/UObjectGlobals.h"

namespace
{
// The known names match in any letter case and give the global file names; any other config name
// is returned unchanged and serves as the file name itself.
FString ConfigFilenameFor(FName ConfigName)
{
	const FString Name = ConfigName.ToString();
	if (Name.Equals(TEXT("Game"), ESearchCase::IgnoreCase))
	{
		return GGameIni;
	}
	if (Name.Equals(TEXT("Engine"), ESearchCase::IgnoreCase))
	{
		return GEngineIni;
	}
	if (Name.Equals(TEXT("Input"), ESearchCase::IgnoreCase))
	{
		return GInputIni;
	}
	if (Name.Equals(TEXT("GameUserSettings"), ESearchCase::IgnoreCase))
	{
		return GGameUserSettingsIni;
	}
	if (Name.Equals(TEXT("Scalability"), ESearchCase::IgnoreCase))
	{
		return GScalabilityIni;
	}
	return Name;
}

FString ResolveFilename(const UClass* Class, const TCHAR* Filename)
{
	// A file name given by the caller wins over the class's config name; null and empty both count
	// as not given.
	if (Filename && *Filename)
	{
		return FString(Filename);
	}
	const FString Resolved = ConfigFilenameFor(Class->ClassConfigName);
	return Resolved.IsEmpty() ? Class->ClassConfigName.ToString() : Resolved;
}

void LoadPropertyFromSection(UObject* Object, FProperty* Property, const FString& Section, const FString& Filename)
{
	const FString Key = Property->GetName();
	if (FArrayProperty* ArrayProperty = CastField<FArrayProperty>(Property))
	{
		TArray<FString> Values;
		// Returning before the array is emptied keeps its current contents when the section has no
		// entry for the key.
		if (GConfig->GetArray(*Section, *Key, Values, Filename) <= 0)
		{
			return;
		}
		void* ArrayValue = ArrayProperty->ContainerPtrToValuePtr<void>(Object);
		// Values that are found replace the whole array, so a later section overrides an earlier
		// one and does not add to it. Invalid elements are skipped one by one, and the valid ones
		// close up.
		ArrayProperty->GetOps()->Empty(ArrayValue);
		for (const FString& Value : Values)
		{
			if (!ArrayProperty->ImportElement(*Value, ArrayValue, Object, PPF_ConfigOnly))
			{
				UE_LOG(LogUObjectGlobals, Warning, TEXT("[%s] %s: \"%s\" is not a valid element; it is skipped"), *Section, *Key, *Value);
			}
		}
		return;
	}
	for (int32 Index = 0; Index < Property->ArrayDim; ++Index)
	{
		// Static arrays use one key per element: a property Speed with ArrayDim 3 reads Speed[0],
		// Speed[1] and Speed[2]. A missing key leaves just that element as it was.
		const FString IndexedKey = Property->ArrayDim > 1 ? FString::Printf(TEXT("%s[%d]"), *Key, Index) : Key;
		FString Value;
		if (!GConfig->GetString(*Section, *IndexedKey, Value, Filename))
		{
			continue;
		}
		// Import into a copy first so a malformed value leaves the default untouched.
		FPropertyValueBuffer Parsed(Property);
		// The copy starts from the current value, so any part the text does not set keeps what it
		// had.
		Property->CopySingleValue(Parsed.Get(), Property->ContainerPtrToValuePtr<void>(Object, Index));
		if (Property->ImportText_Direct(*Value, Parsed.Get(), Object, PPF_ConfigOnly))
		{
			Property->CopySingleValue(Property->ContainerPtrToValuePtr<void>(Object, Index), Parsed.Get());
		}
		else
		{
			UE_LOG(LogUObjectGlobals, Warning, TEXT("[%s] %s: \"%s\" is not a valid value; the default is kept"), *Section, *IndexedKey, *Value);
		}
	}
}
} // namespace

void UObject::LoadConfig(UClass* ConfigClass, const TCHAR* Filename)
{
	UClass* Class = ConfigClass ? ConfigClass : GetClass();
	if (!GConfig || !Class || Class->ClassConfigName.IsNone())
	{
		return;
	}
	const FString File = ResolveFilename(Class, Filename);
	TArray<UClass*> Chain;
	for (UClass* Level = Class; Level; Level = Level->GetSuperClass())
	{
		if (!Level->ClassConfigName.IsNone())
		{
			// Inserting at the front turns the walk from child to parent into base-first order.
			// For a class B derived from A, A's section is read first and B's second, so B's
			// values win.
			Chain.Insert(Level, 0);
		}
	}
	const TArray<FProperty*> Properties = Class->GetPropertiesBaseFirst();
	for (UClass* SectionClass : Chain)
	{
		const FString Section = SectionClass->GetConfigSection();
		for (FProperty* Property : Properties)
		{
			if (!Property->HasAnyPropertyFlags(CPF_Config))
			{
				continue;
			}
			// A global config property is read only from the section of the class that declares
			// it, so sections of derived classes cannot override it.
			if (Property->HasAnyPropertyFlags(CPF_GlobalConfig) && Property->GetOwnerClass() != SectionClass)
			{
				continue;
			}
			LoadPropertyFromSection(this, Property, Section, File);
		}
	}
}

void UObject::ReloadConfig(UClass* ConfigClass, const TCHAR* Filename)
{
	// This loads over the current values without resetting them first: a property with no key in
	// the config keeps what it holds now.
	LoadConfig(ConfigClass, Filename);
}

void UObject::SaveConfig(const TCHAR* Filename)
{
	UClass* Class = GetClass();
	if (!GConfig || Class->ClassConfigName.IsNone())
	{
		return;
	}
	const FString File = ResolveFilename(Class, Filename);
	for (FProperty* Property : Class->GetPropertiesBaseFirst())
	{
		if (!Property->HasAnyPropertyFlags(CPF_Config))
		{
			continue;
		}
		// Mirrors LoadConfig: global properties go to the declaring class's section, the others to
		// the section of the object's own class, which is read last and so overrides the parents'
		// sections.
		const UClass* SectionClass = Property->HasAnyPropertyFlags(CPF_GlobalConfig) ? Property->GetOwnerClass() : Class;
		const FString Section = SectionClass->GetConfigSection();
		const FString Key = Property->GetName();
		if (FArrayProperty* ArrayProperty = CastField<FArrayProperty>(Property))
		{
			void* ArrayValue = ArrayProperty->ContainerPtrToValuePtr<void>(this);
			TArray<FString> Values;
			for (int32 Index = 0; Index < ArrayProperty->Num(ArrayValue); ++Index)
			{
				FString Value;
				// Elements are exported one by one without PPF_Delimited, the same form
				// ImportElement is given when the array is loaded.
				ArrayProperty->Inner->ExportTextItem_Direct(Value, ArrayProperty->GetOps()->GetElement(ArrayValue, Index), nullptr, this, PPF_ConfigOnly);
				Values.Add(Value);
			}
			GConfig->SetArray(*Section, *Key, Values, File);
			continue;
		}
		for (int32 Index = 0; Index < Property->ArrayDim; ++Index)
		{
			FString Value;
			Property->ExportTextItem_Direct(Value, Property->ContainerPtrToValuePtr<void>(this, Index), nullptr, this, PPF_ConfigOnly);
			const FString IndexedKey = Property->ArrayDim > 1 ? FString::Printf(TEXT("%s[%d]"), *Key, Index) : Key;
			GConfig->SetString(*Section, *IndexedKey, *Value, File);
		}
	}
	// Flushed once, after all properties are set, and only for the file they were written to.
	GConfig->Flush(false, File);
}

FString UObject::GetDefaultConfigFilename() const
{
	// With the config name Game this gives DefaultGame.ini in the project's config directory.
	return FPaths::ProjectConfigDir() + TEXT("Default") + GetClass()->ClassConfigName.ToString() + TEXT(".ini");
}
