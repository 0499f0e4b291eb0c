/*
 * Ties one game to a world context and reaches the current world, the viewport and travel through
 * it. Set-up gives the instance its context, Init starts the subsystems, and StartGameInstance
 * browses to the default map. For each map a game mode class is looked up, offered to
 * OverrideGameModeClass and spawned. Local players are kept in LocalPlayers, which
 * CreateLocalPlayer and RemoveLocalPlayer change. WorldContext may be null, and the methods that
 * use it test for that.
 */
#include "Engine/GameFramework/GameInstance.h"

#include "Core/Logging.h"
#include "CoreUObject/ConstructorHelpers.h"
#include "CoreUObject/UObjectGlobals.h"
#include "Engine/GameFramework/Engine.h"
#include "Engine/World/GameMapsSettings.h"
#include "Engine/GameFramework/GameModeBase.h"
#include "Engine/GameFramework/GameplayStatics.h"
#include "Engine/GameFramework/LocalPlayer.h"
#include "Engine/GameFramework/PlayerController.h"
#include "Engine/World/World.h"
#include "Engine/World/WorldSettings.h"

namespace
{
// A game mode class named by a path ("/Script/Pkg.Class", a blueprint's "/Game/.../BP.BP_C") or a short name.
UClass* ResolveGameModeClass(const FString& Name)
{
	if (Name.StartsWith(TEXT("/")))
	{
		return StaticLoadClass(AGameModeBase::StaticClass(), nullptr, *ConstructorHelpers::CompleteClassPath(Name));
	}
	UClass* Class = FindClassByName(Name);
	// A class of the wrong kind counts as not found, so the caller falls through to its next
	// choice.
	return Class && Class->IsChildOf(AGameModeBase::StaticClass()) ? Class : nullptr;
}
} // namespace

UGameInstance::UGameInstance()
	: SubsystemCollection(UGameInstanceSubsystem::StaticClass()), TimerManager(std::make_unique<FTimerManager>())
{
}

UGameInstance::~UGameInstance() = default;

void UGameInstance::InitializeStandalone(FName InWorldName, UPackage* InWorldPackage)
{
	UEngine* Engine = GetEngine();
	if (!Engine)
	{
		UE_LOG(LogTemp, Error, TEXT("InitializeStandalone: there is no engine to make a world context in."));
		return;
	}
	WorldContext = &Engine->CreateNewWorldContext(EWorldType::Game);
	WorldContext->OwningGameInstance = this;
	// The game always has a world, even before its first map is loaded.
	UWorld* World = UWorld::CreateWorld(EWorldType::Game, false, InWorldName, InWorldPackage);
	if (World)
	{
		World->SetGameInstance(this);
		WorldContext->SetCurrentWorld(World);
	}
	// Runs last, so that subsystems starting up can already reach the context and its world
	// through GetWorld.
	Init();
}

void UGameInstance::InitializeWithContext(FWorldContext& InWorldContext)
{
	WorldContext = &InWorldContext;
	// Unlike InitializeStandalone, this makes no world and does not call Init.
	WorldContext->OwningGameInstance = this;
}

void UGameInstance::Init()
{
	SubsystemCollection.Initialize(this);
}

void UGameInstance::Shutdown()
{
	// The subsystems stop first, while the local players and their controllers still exist.
	SubsystemCollection.Deinitialize();
	// A copy, because RemoveLocalPlayer takes entries out of LocalPlayers, which must not change
	// under the loop.
	const TArray<TObjectPtr<ULocalPlayer>> Players = LocalPlayers;
	for (ULocalPlayer* Player : Players)
	{
		RemoveLocalPlayer(Player);
	}
}

void UGameInstance::StartGameInstance()
{
	UEngine* Engine = GetEngine();
	const FString DefaultMap = UGameMapsSettings::GetGameDefaultMap();
	if (!Engine || !WorldContext)
	{
		UE_LOG(LogTemp, Error, TEXT("StartGameInstance: the game instance has no engine or world context."));
		return;
	}
	// An empty setting ends the start here, and the log names the key to set: ServerDefaultMap on
	// a dedicated server, GameDefaultMap otherwise.
	if (DefaultMap.IsEmpty())
	{
		UE_LOG(LogTemp, Error, TEXT("No default map is configured: set %s in [/Script/Engine.GameMapsSettings] of DefaultEngine.ini."),
			IsRunningDedicatedServer() ? TEXT("ServerDefaultMap") : TEXT("GameDefaultMap"));
		return;
	}
	FString Error;
	if (Engine->Browse(*WorldContext, FURL(*DefaultMap), Error) != EBrowseReturnVal::Success)
	{
		UE_LOG(LogTemp, Error, TEXT("The default map %s could not be loaded: %s"), *DefaultMap, *Error);
		return;
	}
	// Reached only once Browse reports success, so an override of OnStart does not run after a
	// failed load.
	OnStart();
}

UWorld* UGameInstance::GetWorld() const
{
	return WorldContext ? WorldContext->World() : nullptr;
}

UEngine* UGameInstance::GetEngine() const
{
	return GEngine;
}

UGameViewportClient* UGameInstance::GetGameViewportClient() const
{
	return WorldContext ? WorldContext->GameViewport : nullptr;
}

UGameInstanceSubsystem* UGameInstance::GetSubsystemBase(TSubclassOf<UGameInstanceSubsystem> SubsystemClass) const
{
	return static_cast<UGameInstanceSubsystem*>(SubsystemCollection.GetSubsystemInternal(SubsystemClass.Get()));
}

// ---- Game modes ----

TSubclassOf<AGameModeBase> UGameInstance::FindGameModeClass(const FURL& InURL, const UWorld* InWorld)
{
	const FString GameOption = UGameplayStatics::ParseOption(InURL.OptionsString(), TEXT("game"));
	if (!GameOption.IsEmpty())
	{
		// With "?game=/Script/Pkg.Class" the path is loaded and wins over the map's choice. A
		// value that names no game mode class costs only a warning, and the search goes on.
		if (UClass* Class = ResolveGameModeClass(GameOption))
		{
			return Class;
		}
		UE_LOG(LogTemp, Warning, TEXT("The game mode '%s' asked for by the URL was not found; the map's is used."), *GameOption);
	}
	// A null world is allowed: this step is skipped and the configured default decides.
	if (const AWorldSettings* WorldSettings = InWorld ? InWorld->GetWorldSettings(false, false) : nullptr)
	{
		if (WorldSettings->DefaultGameMode)
		{
			return WorldSettings->DefaultGameMode;
		}
	}
	const FString DefaultGameMode = UGameMapsSettings::GetGlobalDefaultGameMode();
	if (!DefaultGameMode.IsEmpty())
	{
		if (UClass* Class = ResolveGameModeClass(DefaultGameMode))
		{
			return Class;
		}
		UE_LOG(LogTemp, Warning, TEXT("The configured default game mode '%s' was not found; AGameModeBase is used."), *DefaultGameMode);
	}
	// The last resort, so the result is never a null class.
	return AGameModeBase::StaticClass();
}

AGameModeBase* UGameInstance::SpawnGameMode(TSubclassOf<AGameModeBase> GameModeClass, UWorld* InWorld)
{
	UClass* Class = GameModeClass.Get();
	if (!InWorld || !Class)
	{
		return nullptr;
	}
	FActorSpawnParameters SpawnParameters;
	SpawnParameters.ObjectFlags = SpawnParameters.ObjectFlags | RF_Transient;
	return InWorld->SpawnActor<AGameModeBase>(Class, SpawnParameters);
}

AGameModeBase* UGameInstance::CreateGameModeForURL(const FURL& InURL, UWorld* InWorld)
{
	// The override has the last word on the class, whichever source it came from. It gets an empty
	// map name when there is no world, and SpawnGameMode then returns null.
	const TSubclassOf<AGameModeBase> GameModeClass =
		OverrideGameModeClass(FindGameModeClass(InURL, InWorld), InWorld ? InWorld->GetMapName() : FString(), InURL.OptionsString(), InURL.Portal);
	return SpawnGameMode(GameModeClass, InWorld);
}

// ---- Local players ----

ULocalPlayer* UGameInstance::CreateLocalPlayer(int32 ControllerId, FString& OutError, bool bSpawnPlayerController)
{
	// A controller id belongs to one player at most: if a player with id 0 exists, a second
	// request for 0 returns null with the reason in OutError.
	for (const ULocalPlayer* Existing : LocalPlayers)
	{
		if (Existing && Existing->GetControllerId() == ControllerId)
		{
			OutError = FString::Printf(TEXT("A local player already exists for controller %d."), ControllerId);
			return nullptr;
		}
	}
	const UEngine* Engine = GetEngine();
	UClass* PlayerClass = Engine && Engine->LocalPlayerClass ? Engine->LocalPlayerClass.Get() : ULocalPlayer::StaticClass();
	ULocalPlayer* NewPlayer = NewObject<ULocalPlayer>(this, PlayerClass);
	if (!NewPlayer)
	{
		OutError = TEXT("The local player could not be made.");
		return nullptr;
	}
	// Listed before PlayerAdded and the login run, so code called from them can already find the
	// player. A failed login takes it out again below.
	LocalPlayers.Add(NewPlayer);
	NewPlayer->PlayerAdded(GetGameViewportClient(), ControllerId);
	UWorld* World = GetWorld();
	// If no controller is asked for, or the world's actors are not initialised yet, the login is
	// skipped. That is no failure: the player is returned without having been logged in here.
	if (bSpawnPlayerController && World && World->AreActorsInitialized() && !NewPlayer->SpawnPlayActor(World->URL.ToString(), OutError, World))
	{
		RemoveLocalPlayer(NewPlayer);
		return nullptr;
	}
	return NewPlayer;
}

ULocalPlayer* UGameInstance::CreateInitialPlayer(FString& OutError)
{
	// Uses controller id 0 and asks for no player controller, so it works before a map is loaded.
	return CreateLocalPlayer(0, OutError, false);
}

bool UGameInstance::RemoveLocalPlayer(ULocalPlayer* ExistingPlayer)
{
	// Removing the same player twice is harmless: the second call finds it gone from the list and
	// returns false.
	if (!ExistingPlayer || !LocalPlayers.Contains(ExistingPlayer))
	{
		return false;
	}
	if (APlayerController* PlayerController = ExistingPlayer->PlayerController)
	{
		// The controller goes before PlayerRemoved and before the list entry, so the player is
		// still registered while its controller is destroyed.
		PlayerController->Destroy();
	}
	ExistingPlayer->PlayerRemoved();
	LocalPlayers.Remove(ExistingPlayer);
	return true;
}

ULocalPlayer* UGameInstance::GetLocalPlayerByIndex(int32 Index) const
{
	return LocalPlayers.IsValidIndex(Index) ? LocalPlayers[Index].Get() : nullptr;
}

APlayerController* UGameInstance::GetFirstLocalPlayerController(const UWorld* World) const
{
	for (const ULocalPlayer* Player : LocalPlayers)
	{
		APlayerController* PlayerController = Player ? Player->PlayerController.Get() : nullptr;
		// A null World accepts a controller in any world. Otherwise players whose controller is in
		// another world are passed over, and the search goes on with the next player.
		if (IsValid(PlayerController) && (!World || PlayerController->GetWorld() == World))
		{
			return PlayerController;
		}
	}
	return nullptr;
}

// ---- Travel ----

void UGameInstance::ReturnToMainMenu()
{
	if (IsRunningDedicatedServer())
	{
		UE_LOG(LogTemp, Warning, TEXT("ReturnToMainMenu: a dedicated server has no main menu to return to."));
		return;
	}
	// Takes the client's map setting straight from the settings' default object. The request is
	// only noted on the context, so no map is loaded within this call.
	SetTravelURL(GetDefault<UGameMapsSettings>()->GameDefaultMap, TRAVEL_Absolute);
}

void UGameInstance::ReceivedNetworkEncryptionToken(const FString& EncryptionToken, const FOnEncryptionKeyResponse& Delegate)
{
	// Refuses within the call, without looking at the token. A subclass that holds keys overrides
	// this and may keep the delegate to answer later.
	Delegate.ExecuteIfBound(FEncryptionKeyResponse(EEncryptionResponse::Failure, TEXT("This server does not accept encrypted joins.")));
}

void UGameInstance::ReceivedNetworkEncryptionAck(const FOnEncryptionKeyResponse& Delegate)
{
	Delegate.ExecuteIfBound(FEncryptionKeyResponse(EEncryptionResponse::Failure, TEXT("No connection key is held for this join.")));
}

EEncryptionFailureAction UGameInstance::ReceivedNetworkEncryptionFailure(UNetConnection* Connection)
{
	return EEncryptionFailureAction::Default;
}

void UGameInstance::SetTravelURL(const FString& URL, ETravelType TravelType)
{
	// Without a context the request is dropped silently. With one, a later request overwrites an
	// earlier one that has not been carried out.
	if (WorldContext)
	{
		WorldContext->TravelURL = URL;
		WorldContext->TravelType = TravelType;
	}
}
