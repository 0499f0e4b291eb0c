#pragma once

#include "Core/Text.h"
#include "CoreUObject/SubclassOf.h"
#include "Engine/GameFramework/Info.h"

#include "GameModeBase.generated.h"

class AController;
class AGameSession;
class AGameStateBase;
class APawn;
class APlayerController;
class APlayerState;
class UPlayer;

// The rules of a game, on the server only: which classes make up a player (controller, pawn, player state), the
// login sequence (PreLogin, Login, PostLogin, Logout), where players start, and when play begins.
UCLASS(Config = Game, NotBlueprintable)
class AGameModeBase : public AInfo
{
	GENERATED_BODY()

public:
	explicit AGameModeBase(const FObjectInitializer& ObjectInitializer = FObjectInitializer::Get());

	// ---- Default classes ----
	UPROPERTY(EditAnywhere, NoClear)
	TSubclassOf<AGameSession> GameSessionClass;
	UPROPERTY(EditAnywhere, NoClear)
	TSubclassOf<AGameStateBase> GameStateClass;
	UPROPERTY(EditAnywhere, NoClear)
	TSubclassOf<APlayerController> PlayerControllerClass;
	UPROPERTY(EditAnywhere, NoClear)
	TSubclassOf<APlayerState> PlayerStateClass;
	UPROPERTY(EditAnywhere, NoClear)
	TSubclassOf<APawn> DefaultPawnClass;
	UPROPERTY(EditAnywhere, NoClear)
	TSubclassOf<APawn> SpectatorClass;

	UPROPERTY(Transient)
	TObjectPtr<AGameSession> GameSession;
	UPROPERTY(Transient)
	TObjectPtr<AGameStateBase> GameState;

	// Players keep their player state through a seamless travel.
	UPROPERTY(Config)
	bool bUseSeamlessTravel = false;
	UPROPERTY(Config)
	bool bPauseable = true;
	UPROPERTY(Config)
	bool bStartPlayersAsSpectators = false;

	// The options the game was started with ("?Name=Ann?listen").
	FString OptionsString;

	// ---- Start-up ----
	// Called before any actor is initialised: makes the game session and reads the options.
	virtual void InitGame(const FString& MapName, const FString& Options, FString& ErrorMessage);
	virtual void InitGameState();
	// Begins play of the world.
	virtual void StartPlay();
	virtual bool HasMatchStarted() const;
	virtual bool HasMatchEnded() const { return false; }
	void PreInitializeComponents() override;

	// ---- Login ----
	// Admits (ErrorMessage empty) or refuses a connection before anything is made for it.
	virtual void PreLogin(const FString& Options, const FString& Address, const FString& UniqueId, FString& ErrorMessage);
	// Makes the player controller of a new player; null (ErrorMessage set) refuses it.
	virtual APlayerController* Login(UPlayer* NewPlayer, ENetRole InRemoteRole, const FString& Portal, const FString& Options,
		const FString& UniqueId, FString& ErrorMessage);
	// The player's controller exists and is connected: counts it and starts it.
	virtual void PostLogin(APlayerController* NewPlayer);
	virtual void Logout(AController* Exiting);
	// Sets up a new player's controller: game session registration, start spot, name. Returns an error text to
	// refuse the player.
	virtual FString InitNewPlayer(APlayerController* NewPlayerController, const FString& UniqueId, const FString& Options,
		const FString& Portal = FString());
	virtual APlayerController* SpawnPlayerController(ENetRole InRemoteRole, const FString& Options);
	virtual void GenericPlayerInitialization(AController* C);
	virtual void ChangeName(AController* Controller, const FString& NewName, bool bNameChange);
	int32 GetNumPlayers() const;
	int32 GetNumSpectators() const;

	// Called for each new player once logged in (and after seamless travel): restarts it when it may.
	UFUNCTION(BlueprintNativeEvent)
	void HandleStartingNewPlayer(APlayerController* NewPlayer);
	virtual void HandleStartingNewPlayer_Implementation(APlayerController* NewPlayer);

	// ---- Spawning players ----
	// Gives the controller a pawn at a start spot and possesses it.
	virtual void RestartPlayer(AController* NewPlayer);
	virtual void RestartPlayerAtPlayerStart(AController* NewPlayer, AActor* StartSpot);
	virtual void RestartPlayerAtTransform(AController* NewPlayer, const FTransform& SpawnTransform);
	virtual APawn* SpawnDefaultPawnFor(AController* NewPlayer, AActor* StartSpot);
	virtual APawn* SpawnDefaultPawnAtTransform(AController* NewPlayer, const FTransform& SpawnTransform);
	virtual void FinishRestartPlayer(AController* NewPlayer, const FRotator& StartRotation);
	virtual bool PlayerCanRestart(APlayerController* Player);

	UFUNCTION(BlueprintNativeEvent)
	UClass* GetDefaultPawnClassForController(AController* InController);
	virtual UClass* GetDefaultPawnClassForController_Implementation(AController* InController);

	// The player start tagged IncomingName, else the choice of ChoosePlayerStart, else the world settings actor (the
	// origin).
	UFUNCTION(BlueprintNativeEvent)
	AActor* FindPlayerStart(AController* Player, const FString& IncomingName);
	virtual AActor* FindPlayerStart_Implementation(AController* Player, const FString& IncomingName);
	// The first player start (in the level's order) that no pawn stands in, else the first one.
	UFUNCTION(BlueprintNativeEvent)
	AActor* ChoosePlayerStart(AController* Player);
	virtual AActor* ChoosePlayerStart_Implementation(AController* Player);

	// ---- Pausing ----
	// Pauses by making the controller's player state the pauser; false when the game cannot be paused.
	virtual bool SetPause(APlayerController* PC);
	virtual bool ClearPause();
	virtual bool AllowPausing(APlayerController* PC = nullptr) const { return bPauseable; }
	bool IsPaused() const;

	TSubclassOf<AGameSession> GetGameSessionClass() const;

protected:
	// Options parsed with UGameplayStatics::ParseOption; the "?Name=" option names the player.
	static FString ParsePlayerName(const FString& Options);
};
