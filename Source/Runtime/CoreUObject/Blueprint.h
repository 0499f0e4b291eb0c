#pragma once

#include "CoreUObject/Class.h"
#include "CoreUObject/SubclassOf.h"

#include "Blueprint.generated.h"

// A class made from a content file: a native parent plus defaults for its class default object and default
// subobjects. New objects of the class copy those defaults from the class default object.
UCLASS()
class UBlueprintGeneratedClass : public UClass
{
	GENERATED_BODY()

public:
	UBlueprintGeneratedClass() = default;

	// Becomes a child of Parent (its constructor, config, flags and layout), with the given default values as JSON.
	void InitializeFromParent(UClass* Parent, const FString& InDefaultsJson, const FString& InSubobjectDefaultsJson, const FString& InSourceName);

	void InitializeDefaultObject(UObject* DefaultObject) const override;
	void InitializeInstance(UObject* Instance, const UObject* Archetype) const override;

private:
	FString DefaultsJson;
	FString SubobjectDefaultsJson;
	FString SourceName;
	mutable TArray<FName> OverriddenProperties;
	mutable TMap<FName, TArray<FName>> OverriddenSubobjectProperties;
};

// The asset of a blueprint: "/Game/Blueprints/BP_X.BP_X" (its class is "/Game/Blueprints/BP_X.BP_X_C").
UCLASS()
class UBlueprint : public UObject
{
	GENERATED_BODY()

public:
	UBlueprint() = default;

	UPROPERTY()
	TSubclassOf<UObject> GeneratedClass;

	UPROPERTY()
	TSubclassOf<UObject> ParentClass;
};
