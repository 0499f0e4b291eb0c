/*
 * Declares a scoped and an unscoped enum, a struct with a derived struct, and an object class
 * whose members cover many kinds of property and function, so reflection has known names, defaults
 * and metadata to report. The server call's body writes Health, while RepNotifyCount counts the
 * runs of OnRep_Health. HandleSignal takes the same parameters as the FOnTestSignal delegate, so
 * it can be bound to OnSignal, and it leaves its calls in Signals.
 */
#pragma once

#include "CoreUObject/CoreUObject.h"

#include "ReflectionTestTypes.generated.h"

DECLARE_DYNAMIC_MULTICAST_DELEGATE_TwoParams(FOnTestSignal, const FString&, What, int32, Count);

UENUM(BlueprintType)
enum class ETestMood : uint8
{
	Calm UMETA(DisplayName = "Calm and Collected"),
	Curious,
	Alarmed,
};

UENUM()
enum ETestLegacyKind
{
	TLK_First,
	TLK_Second,
};

USTRUCT(BlueprintType, meta = (DisplayName = "Test Inner"))
struct FTestInner
{
	GENERATED_BODY()

	UPROPERTY()
	int32 Count = 0;

	UPROPERTY()
	FString Label;

	UPROPERTY()
	TObjectPtr<UObject> Target = nullptr;
};

USTRUCT()
struct FTestDerivedInner : public FTestInner
{
	GENERATED_BODY()

	UPROPERTY()
	float Extra = 0.5f;
};

// A reflected class with a config property, a replicated property with a notification, a validated server call,
// native events, containers of every kind and metadata on the class, a property and a function.
UCLASS(config = Game, meta = (ShortTooltip = "Reflection test"))
class UReflectionTestObject : public UObject
{
	GENERATED_BODY()

public:
	UReflectionTestObject() = default;

	UPROPERTY(Config, meta = (ClampMin = "0"))
	int32 Limit = 3;

	UPROPERTY(Config)
	FString Greeting = TEXT("hello");

	UPROPERTY(Config)
	TArray<FString> Tags;

	UPROPERTY(ReplicatedUsing = OnRep_Health, BlueprintReadOnly, Category = "Stats|Health")
	float Health = 100.0f;

	UPROPERTY(Replicated)
	ETestMood Mood = ETestMood::Calm;

	// The wrapper stores the unscoped enum in one byte, whatever size the enum itself has.
	UPROPERTY()
	TEnumAsByte<ETestLegacyKind> LegacyKind = TLK_First;

	// A one-bit field has no address of its own, so reflection must reach it through a mask,
	// unlike bPlain.
	UPROPERTY()
	uint8 bFlagA : 1;

	UPROPERTY()
	uint8 bFlagB : 1;

	UPROPERTY()
	bool bPlain = false;

	UPROPERTY()
	FVector Location = FVector(1.0, 2.0, 3.0);

	UPROPERTY()
	FTestInner Inner;

	UPROPERTY()
	TArray<int32> Numbers;

	UPROPERTY()
	TArray<TObjectPtr<UObject>> ObjectList;

	UPROPERTY()
	TMap<FName, TObjectPtr<UObject>> ObjectMap;

	UPROPERTY()
	TSet<TObjectPtr<UObject>> ObjectSet;

	UPROPERTY()
	TArray<FTestInner> InnerList;

	UPROPERTY()
	TWeakObjectPtr<UObject> WeakRef;

	UPROPERTY()
	TSoftObjectPtr<UObject> SoftRef;

	UPROPERTY()
	TSubclassOf<UObject> SomeClass;

	UPROPERTY()
	UObject* RawRef = nullptr;

	UPROPERTY(BlueprintAssignable)
	FOnTestSignal OnSignal;

	UFUNCTION()
	void OnRep_Health();

	void GetLifetimeReplicatedProps(TArray<FLifetimeProperty>& OutLifetimeProps) const override;

	UFUNCTION(Server, Reliable, WithValidation)
	void ServerSetHealth(float NewHealth);

	UFUNCTION(BlueprintNativeEvent)
	int32 ComputeScore(int32 Base, FString& OutNote) const;

	UFUNCTION(BlueprintImplementableEvent)
	void BP_OnPinged();

	UFUNCTION()
	void HandleSignal(const FString& What, int32 Count);

	UFUNCTION(BlueprintCallable, Category = "Math", meta = (Keywords = "sum"))
	static int32 AddNumbers(int32 A, int32 B) { return A + B; }

	int32 RepNotifyCount = 0;
	// Negative until the server call's body stores a value; validation refuses negatives, so a
	// validated call cannot bring -1 back.
	float LastServerHealth = -1.0f;
	TArray<FString> Signals;
};
