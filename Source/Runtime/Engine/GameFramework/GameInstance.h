#pragma once

#include "CoreUObject/Object.h"
#include "CoreUObject/SubclassOf.h"
#include "Engine/GameFramework/GameInstanceSubsystem.h"
#include "Engine/GameFramework/EngineTypes.h"
#include "Engine/GameFramework/SubsystemCollection.h"
#include "Engine/World/TimerManager.h"
#include "Core/Text.h"
#include "Net/EncryptionKeyResponse.h"
#include "Net/URL.h"

#include <memory>

#include "GameInstance.generated.h"

class AGameModeBase;
class APlayerController;
class UEngine;
class UGameViewportClient;
class ULocalPlayer;
class UNetConnection;
class UWorld;
struct FWorldContext;

// The game as a process-long object: it outlives every world. It owns the local players, its subsystems and a timer
// manager the engine ticks every frame, picks the game mode of each map, and travels (to the default map, back to
// the menu).
UCLASS(Config = Game, Transient, BlueprintType, Blueprintable)
class UGameInstance : public UObject
{
	GENERATED_BODY()

public:
	UGameInstance();
	~UGameInstance() override;

	// Makes a world context for this instance (and the world it starts in).
	void InitializeStandalone(FName InWorldName = NAME_None, UPackage* InWorldPackage = nullptr);
	// Uses an existing world context.
	void InitializeWithContext(FWorldContext& InWorldContext);
	// Initialises the subsystems; subclasses run their own start-up after Super::Init.
	virtual void Init();
	// Deinitialises the subsystems and forgets the local players.
	virtual void Shutdown();
	// Travels to the default map (the server map on a dedicated server).
	virtual void StartGameInstance();
	virtual void OnStart() {}

	FWorldContext* GetWorldContext() const { return WorldContext; }
	UWorld* GetWorld() const override;
	UEngine* GetEngine() const;
	UGameViewportClient* GetGameViewportClient() const;

	template <typename T>
	T* GetSubsystem() const
	{
		return static_cast<T*>(SubsystemCollection.GetSubsystemInternal(T::StaticClass()));
	}
	UGameInstanceSubsystem* GetSubsystemBase(TSubclassOf<UGameInstanceSubsystem> SubsystemClass) const;

	// The game mode for a map: the URL's "?game=" class, else the map's world settings, else the configured default.
	virtual AGameModeBase* CreateGameModeForURL(const FURL& InURL, UWorld* InWorld);
	// The class CreateGameModeForURL starts from: "?game=" (a class path or name), the world settings' game mode,
	// the configured default (UGameMapsSettings), else AGameModeBase.
	static TSubclassOf<AGameModeBase> FindGameModeClass(const FURL& InURL, const UWorld* InWorld);
	// Spawns the game mode of that class into the world (transient: it is not saved with the map).
	static AGameModeBase* SpawnGameMode(TSubclassOf<AGameModeBase> GameModeClass, UWorld* InWorld);
	virtual TSubclassOf<AGameModeBase> OverrideGameModeClass(TSubclassOf<AGameModeBase> GameModeClass, const FString& MapName,
		const FString& Options, const FString& Portal) const
	{
		return GameModeClass;
	}

	// ---- Local players ----
	// Adds a local player; with bSpawnPlayerController and a world in play it also logs it in there.
	ULocalPlayer* CreateLocalPlayer(int32 ControllerId, FString& OutError, bool bSpawnPlayerController);
	ULocalPlayer* CreateInitialPlayer(FString& OutError);
	bool RemoveLocalPlayer(ULocalPlayer* ExistingPlayer);
	int32 GetNumLocalPlayers() const { return LocalPlayers.Num(); }
	ULocalPlayer* GetLocalPlayerByIndex(int32 Index) const;
	ULocalPlayer* GetFirstGamePlayer() const { return GetLocalPlayerByIndex(0); }
	const TArray<TObjectPtr<ULocalPlayer>>& GetLocalPlayers() const { return LocalPlayers; }
	APlayerController* GetFirstLocalPlayerController(const UWorld* World = nullptr) const;

	// ---- Travel ----
	// Travels to the default (menu) map at the engine's next tick.
	virtual void ReturnToMainMenu();
	void SetTravelURL(const FString& URL, ETravelType TravelType);
	// The reason the server gave when it last sent this client back to the main menu.
	FText ReturnToMainMenuReason;

	// ---- Encrypted joins ----
	// Server: a joining client's EncryptionToken option; answer through Delegate (bound to the client's net
	// connection) with the 32-byte key or a refusal. This base class has no keys and refuses.
	virtual void ReceivedNetworkEncryptionToken(const FString& EncryptionToken, const FOnEncryptionKeyResponse& Delegate);
	// Client: the server accepted the token; answer with the same key. This base class has none and refuses.
	virtual void ReceivedNetworkEncryptionAck(const FOnEncryptionKeyResponse& Delegate);
	// Server: the key for Connection could not be set up; the connection is refused in any case.
	virtual EEncryptionFailureAction ReceivedNetworkEncryptionFailure(UNetConnection* Connection);

	FTimerManager& GetTimerManager() const { return *TimerManager; }

protected:
	friend class UEngine;
	// Cleared by the engine when it destroys the context.
	FWorldContext* WorldContext = nullptr;

	UPROPERTY(Transient)
	TArray<TObjectPtr<ULocalPlayer>> LocalPlayers;

private:
	FSubsystemCollectionBase SubsystemCollection;
	std::unique_ptr<FTimerManager> TimerManager;
};
