/*
 * Declares the small reflected classes, structs and enums that the object tests build, destroy,
 * duplicate, load and configure. Owners create parts as default subobjects, and a derived owner
 * changes that through the initializer it hands to its base. Other types carry editable properties
 * of many kinds, or config values with known defaults, so a test can tell a value that was read
 * from one that was never touched.
 */
#pragma once

#include "CoreUObject/CoreUObject.h"
#include "CoreUObject/DataAsset.h"

#include "ObjectModelTestTypes.generated.h"

UCLASS()
class UTestPart : public UObject
{
	GENERATED_BODY()

public:
	UPROPERTY()
	int32 Size = 1;
};

UCLASS()
class UTestBigPart : public UTestPart
{
	GENERATED_BODY()

public:
	// Runs after the base's member initializer, so 10 replaces the default of 1.
	UTestBigPart() { Size = 10; }
};

UCLASS(Abstract)
class UTestAbstractThing : public UObject
{
	GENERATED_BODY()
};

// Records its destruction steps, so tests can see what garbage collection did.
UCLASS()
class UTestTracked : public UObject
{
	GENERATED_BODY()

public:
	static TArray<FString>& Log();
	void BeginDestroy() override;
	void FinishDestroy() override;
};

UCLASS()
class UTestOwner : public UObject
{
	GENERATED_BODY()

public:
	explicit UTestOwner(const FObjectInitializer& ObjectInitializer);

	// Being a reflected property is what lets garbage collection and duplication see this
	// reference.
	UPROPERTY()
	TObjectPtr<UTestPart> Main;

	UPROPERTY()
	TObjectPtr<UTestPart> Optional;
};

UCLASS()
class UTestOwnerDerived : public UTestOwner
{
	GENERATED_BODY()

public:
	UTestOwnerDerived(const FObjectInitializer& ObjectInitializer);
};

// The reflected half of the interface, which gives class checks something to look up. The
// functions are in ITestGreeter, which implementing classes inherit beside UObject.
UINTERFACE(MinimalAPI)
class UTestGreeter : public UInterface
{
	GENERATED_BODY()
};

class ITestGreeter
{
	GENERATED_BODY()

public:
	virtual FString Greet() const = 0;
};

UCLASS()
class UTestGreeterObject : public UObject, public ITestGreeter
{
	GENERATED_BODY()

public:
	FString Greet() const override { return TEXT("hi"); }
};

UENUM()
enum class ETestRarity : uint8
{
	Common,
	Rare,
};

USTRUCT()
struct FTestLoot
{
	GENERATED_BODY()

	UPROPERTY()
	FName Id;

	UPROPERTY()
	int32 Weight = 0;
};

UCLASS()
class UTestTheme : public UPrimaryDataAsset
{
	GENERATED_BODY()

public:
	UPROPERTY(EditAnywhere)
	float RoomSize = 400.0f;

	UPROPERTY(EditAnywhere)
	FText LevelName;

	UPROPERTY(EditAnywhere)
	ETestRarity Rarity = ETestRarity::Common;

	UPROPERTY(EditAnywhere)
	FLinearColor Tint = FLinearColor(1.0f, 1.0f, 1.0f, 1.0f);

	UPROPERTY(EditAnywhere)
	TArray<FTestLoot> Loot;

	UPROPERTY(EditAnywhere)
	TMap<FName, int32> Counts;

	UPROPERTY(EditAnywhere)
	TSoftObjectPtr<UTestTheme> NextTheme;

	UPROPERTY(EditAnywhere)
	TObjectPtr<UTestTheme> Fallback;

	UPROPERTY(EditAnywhere)
	TArray<TSubclassOf<UObject>> Spawnables;

	// Not a reflected property, so loading cannot fill it in from saved data; it turns true only
	// when PostLoad runs.
	bool bPostLoadCalled = false;
	void PostLoad() override;
};

// A class with a default subobject and a config value, used as the native parent of content blueprints.
UCLASS(config = Game)
class UTestPawnBase : public UObject
{
	GENERATED_BODY()

public:
	UTestPawnBase();

	UPROPERTY(EditAnywhere)
	float Speed = 100.0f;

	UPROPERTY(EditAnywhere)
	FString Title = TEXT("base");

	// The only config value here; Speed and Title are plain editable defaults.
	UPROPERTY(Config)
	int32 Lives = 3;

	UPROPERTY()
	TObjectPtr<UTestPart> Body;
};

// Only the config tests make its class default object, so its config is read from their ini.
UCLASS(config = Game)
class UConfigTestSettings : public UObject
{
	GENERATED_BODY()

public:
	UPROPERTY(Config)
	int32 Limit = 1;

	UPROPERTY(Config)
	FString Motto = TEXT("default");

	UPROPERTY(Config)
	TArray<FString> Items;

	UPROPERTY(Config)
	FVector Offset = FVector(0.0, 0.0, 0.0);

	UPROPERTY(Config)
	ETestRarity Rarity = ETestRarity::Common;

	// Lacks the Config mark on purpose, so config reading has to leave it at 5.
	UPROPERTY()
	int32 NotConfig = 5;
};

// Adds no properties, so whatever config it takes in lands in inherited ones.
UCLASS()
class UConfigTestSettingsChild : public UConfigTestSettings
{
	GENERATED_BODY()
};
