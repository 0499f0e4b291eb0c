#pragma once

#include "Core/Array.h"
#include "Core/Math/Transform.h"
#include "CoreUObject/SubclassOf.h"
#include "Engine/GameFramework/BlueprintFunctionLibrary.h"
#include "Engine/GameFramework/EngineTypes.h"

#include "GameplayStatics.generated.h"

class AActor;
class AController;
class UDamageType;
class ACharacter;
class AGameModeBase;
class AGameStateBase;
class APawn;
class APlayerCameraManager;
class APlayerController;
class APlayerState;
class UGameInstance;
class UWorld;

// The game's common queries, each given any object of the world it asks about (its "world context").
UCLASS()
class UGameplayStatics : public UBlueprintFunctionLibrary
{
	GENERATED_BODY()

public:
	UGameplayStatics() = default;

	// The world of the object; null for none (or an object outside any world).
	static UWorld* GetWorldFromContext(const UObject* WorldContextObject);

	// ---- Actors ----
	// Every actor of the class (derived classes included), in spawn order; none that is being destroyed.
	static void GetAllActorsOfClass(const UObject* WorldContextObject, TSubclassOf<AActor> ActorClass, TArray<AActor*>& OutActors);
	static void GetAllActorsWithTag(const UObject* WorldContextObject, FName Tag, TArray<AActor*>& OutActors);
	static void GetAllActorsOfClassWithTag(const UObject* WorldContextObject, TSubclassOf<AActor> ActorClass, FName Tag,
		TArray<AActor*>& OutActors);
	static AActor* GetActorOfClass(const UObject* WorldContextObject, TSubclassOf<AActor> ActorClass);
	// Completes a SpawnActorDeferred.
	static AActor* FinishSpawningActor(AActor* Actor, const FTransform& SpawnTransform);

	// ---- Players (index in the world's player-controller order) ----
	static APlayerController* GetPlayerController(const UObject* WorldContextObject, int32 PlayerIndex);
	static APawn* GetPlayerPawn(const UObject* WorldContextObject, int32 PlayerIndex);
	static ACharacter* GetPlayerCharacter(const UObject* WorldContextObject, int32 PlayerIndex);
	static APlayerState* GetPlayerState(const UObject* WorldContextObject, int32 PlayerStateIndex);
	static APlayerCameraManager* GetPlayerCameraManager(const UObject* WorldContextObject, int32 PlayerIndex);
	static int32 GetNumPlayerControllers(const UObject* WorldContextObject);

	// ---- Damage ----
	// Deals the damage to the actor (of the basic damage type without a class); returns what it took. Nothing for no
	// actor, zero damage or an actor that cannot be damaged.
	static float ApplyDamage(AActor* DamagedActor, float BaseDamage, AController* EventInstigator, AActor* DamageCauser,
		TSubclassOf<UDamageType> DamageTypeClass);

	// ---- Game ----
	static UGameInstance* GetGameInstance(const UObject* WorldContextObject);
	static AGameModeBase* GetGameMode(const UObject* WorldContextObject);
	static AGameStateBase* GetGameState(const UObject* WorldContextObject);
	static FString GetCurrentLevelName(const UObject* WorldContextObject, bool bRemovePrefixString = true);

	// ---- Time and pause ----
	static double GetTimeSeconds(const UObject* WorldContextObject);
	static double GetRealTimeSeconds(const UObject* WorldContextObject);
	static double GetUnpausedTimeSeconds(const UObject* WorldContextObject);
	static float GetWorldDeltaSeconds(const UObject* WorldContextObject);
	// Pauses through the first player controller and the game mode; false when the game mode refuses.
	static bool SetGamePaused(const UObject* WorldContextObject, bool bPaused);
	static bool IsGamePaused(const UObject* WorldContextObject);
	static float GetGlobalTimeDilation(const UObject* WorldContextObject);
	static void SetGlobalTimeDilation(const UObject* WorldContextObject, float TimeDilation);

	// ---- Options ("?Key=Value?Flag") ----
	// The value of Key (ignoring case), or empty.
	static FString ParseOption(FString Options, const FString& Key);
	static bool HasOption(FString Options, const FString& InKey);
	static int32 GetIntOption(const FString& Options, const FString& Key, int32 DefaultValue);
	// Splits "Key=Value"; false without "=".
	static bool GetKeyValue(const FString& Pair, FString& Key, FString& Value);
	// Takes the next "?Pair" off the front of Options.
	static bool GrabOption(FString& Options, FString& ResultString);

	static FString GetPlatformName() { return TEXT("Linux"); }
};
