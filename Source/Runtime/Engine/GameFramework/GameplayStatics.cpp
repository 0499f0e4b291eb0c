/*
 * Answers common gameplay questions without keeping state of its own. The world queries first turn
 * the context object into a world, then read from that world, its game mode, game state, settings
 * or players; when a link is missing they return null, zero, false or another neutral value. The
 * option parsers work on text alone: GrabOption peels off one pair at a time, GetKeyValue splits
 * it, and the lookups loop over both.
 */
#include "Engine/GameFramework/GameplayStatics.h"

#include "Engine/World/ActorIterator.h"
#include "Engine/GameFramework/Character.h"
#include "Engine/GameFramework/DamageEvents.h"
#include "Engine/GameFramework/Engine.h"
#include "Engine/GameFramework/GameInstance.h"
#include "Engine/GameFramework/GameModeBase.h"
#include "Engine/GameFramework/GameStateBase.h"
#include "Engine/GameFramework/PlayerController.h"
#include "Engine/GameFramework/PlayerState.h"
#include "Engine/World/World.h"
#include "Engine/World/WorldSettings.h"

UWorld* UGameplayStatics::GetWorldFromContext(const UObject* WorldContextObject)
{
	// Before an engine exists the object is asked directly, and a null object then gives a null
	// world.
	if (GEngine)
	{
		return GEngine->GetWorldFromContextObject(WorldContextObject, EGetWorldErrorMode::LogAndReturnNull);
	}
	return WorldContextObject ? WorldContextObject->GetWorld() : nullptr;
}

// ---- Actors ----

void UGameplayStatics::GetAllActorsOfClass(const UObject* WorldContextObject, TSubclassOf<AActor> ActorClass, TArray<AActor*>& OutActors)
{
	// Emptied before the checks, so a missing world or class leaves an empty array rather than the
	// caller's old entries.
	OutActors.Reset();
	UWorld* World = GetWorldFromContext(WorldContextObject);
	if (!World || !ActorClass)
	{
		return;
	}
	for (TActorIterator<AActor> It(World, ActorClass); It; ++It)
	{
		OutActors.Add(*It);
	}
}

void UGameplayStatics::GetAllActorsWithTag(const UObject* WorldContextObject, FName Tag, TArray<AActor*>& OutActors)
{
	GetAllActorsOfClassWithTag(WorldContextObject, AActor::StaticClass(), Tag, OutActors);
}

void UGameplayStatics::GetAllActorsOfClassWithTag(const UObject* WorldContextObject, TSubclassOf<AActor> ActorClass, FName Tag,
	TArray<AActor*>& OutActors)
{
	GetAllActorsOfClass(WorldContextObject, ActorClass, OutActors);
	// Filters the class result in place, so asking by tag alone first gathers every actor in the
	// world.
	OutActors.RemoveAll([Tag](const AActor* Actor) { return !Actor->ActorHasTag(Tag); });
}

AActor* UGameplayStatics::GetActorOfClass(const UObject* WorldContextObject, TSubclassOf<AActor> ActorClass)
{
	UWorld* World = GetWorldFromContext(WorldContextObject);
	if (!World || !ActorClass)
	{
		return nullptr;
	}
	// Stops at the first match, which makes this cheaper than gathering all actors when one is
	// enough.
	TActorIterator<AActor> It(World, ActorClass);
	return It ? *It : nullptr;
}

AActor* UGameplayStatics::FinishSpawningActor(AActor* Actor, const FTransform& SpawnTransform)
{
	if (Actor)
	{
		Actor->FinishSpawning(SpawnTransform);
	}
	return Actor;
}

// ---- Players ----

APlayerController* UGameplayStatics::GetPlayerController(const UObject* WorldContextObject, int32 PlayerIndex)
{
	UWorld* World = GetWorldFromContext(WorldContextObject);
	if (!World || PlayerIndex < 0)
	{
		return nullptr;
	}
	int32 Index = 0;
	for (FConstPlayerControllerIterator It = World->GetPlayerControllerIterator(); It; ++It)
	{
		APlayerController* PlayerController = It->Get();
		// The index advances for non-null controllers only, because the null test short-circuits
		// the increment. With entries null, A, B and PlayerIndex 1, null is skipped, A compares 0
		// with 1, and B compares 1 with 1 and is returned.
		if (PlayerController && Index++ == PlayerIndex)
		{
			return PlayerController;
		}
	}
	return nullptr;
}

APawn* UGameplayStatics::GetPlayerPawn(const UObject* WorldContextObject, int32 PlayerIndex)
{
	const APlayerController* PlayerController = GetPlayerController(WorldContextObject, PlayerIndex);
	return PlayerController ? PlayerController->GetPawn() : nullptr;
}

ACharacter* UGameplayStatics::GetPlayerCharacter(const UObject* WorldContextObject, int32 PlayerIndex)
{
	// The cast turns a pawn that is not a character into null, just like having no pawn.
	return Cast<ACharacter>(GetPlayerPawn(WorldContextObject, PlayerIndex));
}

APlayerState* UGameplayStatics::GetPlayerState(const UObject* WorldContextObject, int32 PlayerStateIndex)
{
	const AGameStateBase* GameState = GetGameState(WorldContextObject);
	// This index counts entries of the game state's PlayerArray, not player controllers, so it
	// need not match the index used by the other player queries. Negative or too large values give
	// null.
	return GameState && GameState->PlayerArray.IsValidIndex(PlayerStateIndex) ? GameState->PlayerArray[PlayerStateIndex].Get() : nullptr;
}

APlayerCameraManager* UGameplayStatics::GetPlayerCameraManager(const UObject* WorldContextObject, int32 PlayerIndex)
{
	const APlayerController* PlayerController = GetPlayerController(WorldContextObject, PlayerIndex);
	return PlayerController ? PlayerController->PlayerCameraManager.Get() : nullptr;
}

int32 UGameplayStatics::GetNumPlayerControllers(const UObject* WorldContextObject)
{
	const UWorld* World = GetWorldFromContext(WorldContextObject);
	return World ? World->GetNumPlayerControllers() : 0;
}

// ---- Game ----

UGameInstance* UGameplayStatics::GetGameInstance(const UObject* WorldContextObject)
{
	const UWorld* World = GetWorldFromContext(WorldContextObject);
	return World ? World->GetGameInstance() : nullptr;
}

AGameModeBase* UGameplayStatics::GetGameMode(const UObject* WorldContextObject)
{
	const UWorld* World = GetWorldFromContext(WorldContextObject);
	return World ? World->GetAuthGameMode() : nullptr;
}

AGameStateBase* UGameplayStatics::GetGameState(const UObject* WorldContextObject)
{
	const UWorld* World = GetWorldFromContext(WorldContextObject);
	return World ? World->GetGameState() : nullptr;
}

FString UGameplayStatics::GetCurrentLevelName(const UObject* WorldContextObject, bool bRemovePrefixString)
{
	const UWorld* World = GetWorldFromContext(WorldContextObject);
	return World ? World->GetMapName() : FString();
}

// ---- Time and pause ----

double UGameplayStatics::GetTimeSeconds(const UObject* WorldContextObject)
{
	const UWorld* World = GetWorldFromContext(WorldContextObject);
	return World ? World->GetTimeSeconds() : 0.0;
}

double UGameplayStatics::GetRealTimeSeconds(const UObject* WorldContextObject)
{
	const UWorld* World = GetWorldFromContext(WorldContextObject);
	return World ? World->GetRealTimeSeconds() : 0.0;
}

double UGameplayStatics::GetUnpausedTimeSeconds(const UObject* WorldContextObject)
{
	const UWorld* World = GetWorldFromContext(WorldContextObject);
	return World ? World->GetUnpausedTimeSeconds() : 0.0;
}

float UGameplayStatics::GetWorldDeltaSeconds(const UObject* WorldContextObject)
{
	const UWorld* World = GetWorldFromContext(WorldContextObject);
	return World ? World->GetDeltaSeconds() : 0.0f;
}

bool UGameplayStatics::SetGamePaused(const UObject* WorldContextObject, bool bPaused)
{
	UWorld* World = GetWorldFromContext(WorldContextObject);
	AGameModeBase* GameMode = World ? World->GetAuthGameMode() : nullptr;
	// A game mode can only have come from a valid world, so past this check World needs no test of
	// its own.
	if (!GameMode)
	{
		return false;
	}
	return bPaused ? GameMode->SetPause(World->GetFirstPlayerController()) : GameMode->ClearPause();
}

bool UGameplayStatics::IsGamePaused(const UObject* WorldContextObject)
{
	const UWorld* World = GetWorldFromContext(WorldContextObject);
	return World && World->IsPaused();
}

float UGameplayStatics::GetGlobalTimeDilation(const UObject* WorldContextObject)
{
	const UWorld* World = GetWorldFromContext(WorldContextObject);
	const AWorldSettings* WorldSettings = World ? World->GetWorldSettings(false, false) : nullptr;
	// Without world settings the result is 1, the neutral factor, so callers can multiply by it
	// unconditionally.
	return WorldSettings ? WorldSettings->GetEffectiveTimeDilation() : 1.0f;
}

void UGameplayStatics::SetGlobalTimeDilation(const UObject* WorldContextObject, float TimeDilation)
{
	const UWorld* World = GetWorldFromContext(WorldContextObject);
	if (AWorldSettings* WorldSettings = World ? World->GetWorldSettings(false, false) : nullptr)
	{
		WorldSettings->SetTimeDilation(TimeDilation);
	}
}

// ---- Options ----

bool UGameplayStatics::GrabOption(FString& Options, FString& ResultString)
{
	FString QuestionMark(TEXT("?"));
	// Text that does not begin with a question mark ends the parse and leaves Options untouched.
	// The loops in ParseOption and HasOption stop on this, also once Options has been emptied.
	if (!Options.StartsWith(QuestionMark, ESearchCase::CaseSensitive))
	{
		return false;
	}
	ResultString = Options.Mid(1);
	int32 Next = ResultString.Find(QuestionMark, ESearchCase::CaseSensitive);
	if (Next != INDEX_NONE)
	{
		// The remainder must be taken before ResultString is cut down to its own pair. For
		// "?Name=Bob?Listen", ResultString is first "Name=Bob?Listen" and Next is 8, so Options
		// becomes "?Listen" and ResultString "Name=Bob".
		Options = ResultString.Mid(Next);
		ResultString = ResultString.Left(Next);
	}
	else
	{
		Options.Empty();
	}
	return true;
}

bool UGameplayStatics::GetKeyValue(const FString& Pair, FString& Key, FString& Value)
{
	const int32 Equals = Pair.Find(TEXT("="), ESearchCase::CaseSensitive);
	if (Equals == INDEX_NONE)
	{
		// A bare flag still yields its text as the key, which HasOption relies on.
		Key = Pair;
		Value.Empty();
		return false;
	}
	// The split is at the first equals sign, so "A=B=C" gives key "A" and value "B=C", and "A="
	// gives an empty value but still returns true.
	Key = Pair.Left(Equals);
	Value = Pair.Mid(Equals + 1);
	return true;
}

FString UGameplayStatics::ParseOption(FString Options, const FString& Key)
{
	FString Pair;
	// Options is a by-value copy because GrabOption consumes it; the caller's string stays whole.
	while (GrabOption(Options, Pair))
	{
		FString PairKey;
		FString PairValue;
		// The first pair that has an equals sign wins, and a bare flag of the same name is passed
		// over: "?A?A=1" yields "1" for "A".
		if (GetKeyValue(Pair, PairKey, PairValue) && PairKey == Key)
		{
			return PairValue;
		}
	}
	// An absent key and a key with an empty value look the same to the caller; HasOption tells
	// them apart.
	return FString();
}

bool UGameplayStatics::HasOption(FString Options, const FString& InKey)
{
	FString Pair;
	while (GrabOption(Options, Pair))
	{
		FString PairKey;
		FString PairValue;
		// The return value is ignored on purpose, so that "?Listen" counts as present just as
		// "?Listen=1" does.
		GetKeyValue(Pair, PairKey, PairValue);
		if (PairKey == InKey)
		{
			return true;
		}
	}
	return false;
}

int32 UGameplayStatics::GetIntOption(const FString& Options, const FString& Key, int32 DefaultValue)
{
	const FString Text = ParseOption(Options, Key);
	int32 Value = DefaultValue;
	// Missing, empty and unparsable text all end in DefaultValue, whatever a failed parse may have
	// left in Value.
	return !Text.IsEmpty() && LexTryParseString(Value, *Text) ? Value : DefaultValue;
}

float UGameplayStatics::ApplyDamage(AActor* DamagedActor, float BaseDamage, AController* EventInstigator, AActor* DamageCauser,
	TSubclassOf<UDamageType> DamageTypeClass)
{
	// Only an amount of exactly zero is stopped here; a negative one goes on to TakeDamage.
	if (!DamagedActor || BaseDamage == 0.0f || !DamagedActor->CanBeDamaged())
	{
		return 0.0f;
	}
	const FDamageEvent DamageEvent(DamageTypeClass ? DamageTypeClass : TSubclassOf<UDamageType>(UDamageType::StaticClass()));
	return DamagedActor->TakeDamage(BaseDamage, DamageEvent, EventInstigator, DamageCauser);
}
