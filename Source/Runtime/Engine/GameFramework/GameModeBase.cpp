/*
 * Sets up the objects that go with a map's rules, admits players and gives them pawns. The game
 * state is spawned in PreInitializeComponents and the game session in InitGame; later steps test
 * both for null. A join goes through Login, which makes the controller and gives it a start spot
 * and name, and then PostLogin, which passes it on to be started. Starting a player means finding
 * a spot, spawning a pawn unless there is one, and possessing it in FinishRestartPlayer. Pausing
 * is held in the world settings, not here.
 */
#include "Engine/GameFramework/GameModeBase.h"

#include "Core/Logging.h"
#include "Engine/World/ActorIterator.h"
#include "Engine/Components/CapsuleComponent.h"
#include "Engine/GameFramework/Controller.h"
#include "Engine/GameFramework/GameSession.h"
#include "Engine/GameFramework/GameStateBase.h"
#include "Engine/GameFramework/GameplayStatics.h"
#include "Engine/GameFramework/Pawn.h"
#include "Engine/GameFramework/PlayerController.h"
#include "Engine/GameFramework/PlayerStart.h"
#include "Engine/GameFramework/PlayerState.h"
#include "Engine/World/World.h"
#include "Engine/World/WorldSettings.h"

AGameModeBase::AGameModeBase(const FObjectInitializer& ObjectInitializer) : Super(ObjectInitializer)
{
	GameSessionClass = AGameSession::StaticClass();
	GameStateClass = AGameStateBase::StaticClass();
	PlayerControllerClass = APlayerController::StaticClass();
	PlayerStateClass = APlayerState::StaticClass();
	DefaultPawnClass = APawn::StaticClass();
	// The game mode is not sent to clients; what they need to know has to travel through
	// replicated actors such as the game state.
	bReplicates = false;
	PrimaryActorTick.bCanEverTick = true;
	PrimaryActorTick.bTickEvenWhenPaused = true;
}

// ---- Start-up ----

void AGameModeBase::InitGame(const FString& MapName, const FString& Options, FString& ErrorMessage)
{
	// Kept before the world is tested, so the options are stored even when this fails.
	OptionsString = Options;
	UWorld* World = GetWorld();
	if (!World)
	{
		ErrorMessage = TEXT("The game mode is in no world.");
		return;
	}
	FActorSpawnParameters SpawnParameters;
	SpawnParameters.Instigator = GetInstigator();
	SpawnParameters.ObjectFlags = SpawnParameters.ObjectFlags | RF_Transient;
	GameSession = World->SpawnActor<AGameSession>(GetGameSessionClass(), SpawnParameters);
	if (GameSession)
	{
		GameSession->InitOptions(Options);
	}
}

TSubclassOf<AGameSession> AGameModeBase::GetGameSessionClass() const
{
	// A session class that was cleared falls back to AGameSession, so the spawn in InitGame has a
	// class to work with.
	return GameSessionClass ? GameSessionClass : TSubclassOf<AGameSession>(AGameSession::StaticClass());
}

void AGameModeBase::PreInitializeComponents()
{
	Super::PreInitializeComponents();
	UWorld* World = GetWorld();
	if (!World)
	{
		return;
	}
	FActorSpawnParameters SpawnParameters;
	SpawnParameters.Instigator = GetInstigator();
	SpawnParameters.ObjectFlags = SpawnParameters.ObjectFlags | RF_Transient;
	UClass* StateClass = GameStateClass ? GameStateClass.Get() : AGameStateBase::StaticClass();
	GameState = World->SpawnActor<AGameStateBase>(StateClass, SpawnParameters);
	// The world and the back pointer are set before InitGameState runs, so an override can reach
	// the game state from either side.
	World->SetGameState(GameState);
	if (GameState)
	{
		GameState->AuthorityGameMode = this;
	}
	// Called even if no game state was spawned, so an override must test GameState as the base
	// does.
	InitGameState();
}

void AGameModeBase::InitGameState()
{
	if (GameState)
	{
		GameState->GameModeClass = GetClass();
	}
}

void AGameModeBase::StartPlay()
{
	if (GameState)
	{
		// The game state begins play when there is one; the world settings are told directly only
		// without it.
		GameState->HandleBeginPlay();
	}
	else if (AWorldSettings* WorldSettings = GetWorldSettings())
	{
		WorldSettings->NotifyBeginPlay();
	}
}

bool AGameModeBase::HasMatchStarted() const
{
	return GameState && GameState->HasMatchStarted();
}

// ---- Login ----

void AGameModeBase::PreLogin(const FString& Options, const FString& Address, const FString& UniqueId, FString& ErrorMessage)
{
	// An empty message means the player may go on, which is also the answer when there is no
	// session.
	ErrorMessage = GameSession ? GameSession->ApproveLogin(Options) : FString();
}

APlayerController* AGameModeBase::Login(UPlayer* NewPlayer, ENetRole InRemoteRole, const FString& Portal, const FString& Options,
	const FString& UniqueId, FString& ErrorMessage)
{
	if (GameSession)
	{
		// Asked here as well as in PreLogin, so a caller that goes straight to Login gets the same
		// check.
		ErrorMessage = GameSession->ApproveLogin(Options);
		if (!ErrorMessage.IsEmpty())
		{
			return nullptr;
		}
	}
	APlayerController* NewPlayerController = SpawnPlayerController(InRemoteRole, Options);
	if (!NewPlayerController)
	{
		ErrorMessage = FString::Printf(TEXT("Failed to spawn a player controller of class %s."),
			PlayerControllerClass ? *PlayerControllerClass->GetName() : TEXT("None"));
		return nullptr;
	}
	ErrorMessage = InitNewPlayer(NewPlayerController, UniqueId, Options, Portal);
	if (!ErrorMessage.IsEmpty())
	{
		// The controller was already spawned, so a refusal at this point must destroy it or it
		// would stay in the world without a player.
		NewPlayerController->Destroy();
		return nullptr;
	}
	return NewPlayerController;
}

APlayerController* AGameModeBase::SpawnPlayerController(ENetRole InRemoteRole, const FString& Options)
{
	UWorld* World = GetWorld();
	if (!World)
	{
		return nullptr;
	}
	FActorSpawnParameters SpawnParameters;
	SpawnParameters.Instigator = GetInstigator();
	SpawnParameters.ObjectFlags = SpawnParameters.ObjectFlags | RF_Transient;
	// The controller's remote role is known before it initialises, so it can tell local from remote at once.
	SpawnParameters.bDeferConstruction = true;
	UClass* ControllerClass = PlayerControllerClass ? PlayerControllerClass.Get() : APlayerController::StaticClass();
	APlayerController* NewPlayerController = World->SpawnActor<APlayerController>(ControllerClass, SpawnParameters);
	if (!NewPlayerController)
	{
		return nullptr;
	}
	// Has to happen between the deferred spawn and FinishSpawning, which runs the initialisation
	// that reads the role. For any other role the controller keeps its default.
	if (InRemoteRole == ROLE_AutonomousProxy)
	{
		NewPlayerController->SetAutonomousProxy(true);
	}
	NewPlayerController->FinishSpawning(FTransform::Identity, true);
	// Initialisation can destroy the controller, so the result is tested again and a dead one is
	// reported as null.
	return IsValid(NewPlayerController) ? NewPlayerController : nullptr;
}

FString AGameModeBase::InitNewPlayer(APlayerController* NewPlayerController, const FString& UniqueId, const FString& Options,
	const FString& Portal)
{
	if (!NewPlayerController)
	{
		return TEXT("No player controller.");
	}
	if (GameSession)
	{
		GameSession->RegisterPlayer(NewPlayerController, UniqueId, UGameplayStatics::HasOption(Options, TEXT("bIsFromInvite")));
	}
	// Portal can pick a start by its tag. Only the controller is placed now; its pawn comes later
	// from RestartPlayer, which searches again and falls back on the StartSpot remembered here.
	if (AActor* StartSpot = FindPlayerStart(NewPlayerController, Portal))
	{
		// Only the yaw is taken, so the player stands upright: a start with pitch 30 and yaw 90
		// gives pitch 0, yaw 90, roll 0.
		NewPlayerController->SetInitialLocationAndRotation(StartSpot->GetActorLocation(), FRotator(0.0, StartSpot->GetActorRotation().Yaw, 0.0));
		NewPlayerController->StartSpot = StartSpot;
	}
	const FString PlayerName = ParsePlayerName(Options);
	if (!PlayerName.IsEmpty())
	{
		ChangeName(NewPlayerController, PlayerName, false);
	}
	return FString();
}

FString AGameModeBase::ParsePlayerName(const FString& Options)
{
	// Cut to 20 characters first and trimmed afterwards, so a space left at the cut goes too. A
	// name of 25 letters keeps its first 20; one made only of spaces becomes empty, and
	// InitNewPlayer then sets no name.
	return UGameplayStatics::ParseOption(Options, TEXT("Name")).Left(20).TrimStartAndEnd();
}

void AGameModeBase::PostLogin(APlayerController* NewPlayer)
{
	if (!NewPlayer)
	{
		return;
	}
	UE_LOG(LogTemp, Log, TEXT("PostLogin: %s"), *NewPlayer->GetName());
	// Comes before the player is started, so the camera manager is there by the time a pawn is
	// possessed.
	GenericPlayerInitialization(NewPlayer);
	HandleStartingNewPlayer(NewPlayer);
}

void AGameModeBase::GenericPlayerInitialization(AController* C)
{
	if (APlayerController* PC = Cast<APlayerController>(C))
	{
		// Tested so that a controller that already has a camera manager does not get a second one.
		if (!PC->PlayerCameraManager)
		{
			PC->SpawnPlayerCameraManager();
		}
	}
}

void AGameModeBase::Logout(AController* Exiting)
{
	UE_LOG(LogTemp, Log, TEXT("Logout: %s"), Exiting ? *Exiting->GetName() : TEXT("None"));
	if (GameSession)
	{
		GameSession->UnregisterPlayer(Cast<APlayerController>(Exiting));
	}
}

void AGameModeBase::ChangeName(AController* Controller, const FString& NewName, bool bNameChange)
{
	// An empty name is ignored rather than blanking the current one. bNameChange makes no
	// difference here.
	if (Controller && Controller->GetPlayerState() && !NewName.IsEmpty())
	{
		Controller->GetPlayerState()->SetPlayerName(NewName);
	}
}

int32 AGameModeBase::GetNumPlayers() const
{
	int32 Count = 0;
	const UWorld* World = GetWorld();
	for (FConstPlayerControllerIterator It = World->GetPlayerControllerIterator(); It; ++It)
	{
		const APlayerController* PC = It->Get();
		// Counted afresh from the world's controllers on each call. One without a player state is
		// in neither this count nor the spectators', so the two need not add up to the number of
		// controllers.
		if (PC && PC->GetPlayerState() && !PC->GetPlayerState()->IsOnlyASpectator())
		{
			++Count;
		}
	}
	return Count;
}

int32 AGameModeBase::GetNumSpectators() const
{
	int32 Count = 0;
	const UWorld* World = GetWorld();
	for (FConstPlayerControllerIterator It = World->GetPlayerControllerIterator(); It; ++It)
	{
		const APlayerController* PC = It->Get();
		if (PC && PC->GetPlayerState() && PC->GetPlayerState()->IsOnlyASpectator())
		{
			++Count;
		}
	}
	return Count;
}

void AGameModeBase::HandleStartingNewPlayer_Implementation(APlayerController* NewPlayer)
{
	if (PlayerCanRestart(NewPlayer))
	{
		RestartPlayer(NewPlayer);
	}
}

// ---- Spawning players ----

bool AGameModeBase::PlayerCanRestart(APlayerController* Player)
{
	// A player state is required, since it alone tells a player from a spectator. A controller
	// being destroyed is refused by IsValid.
	return Player && IsValid(Player) && Player->GetPlayerState() && !Player->GetPlayerState()->IsOnlyASpectator();
}

void AGameModeBase::RestartPlayer(AController* NewPlayer)
{
	if (!NewPlayer || NewPlayer->IsPendingKillPending())
	{
		return;
	}
	// The empty name skips the search by tag, so a portal given at login has no say in a restart.
	AActor* StartSpot = FindPlayerStart(NewPlayer, FString());
	if (!StartSpot)
	{
		// The fallback matters only when the search gives nothing, not even the world settings. It
		// may be null as well, and the pawn is then spawned at the origin.
		StartSpot = NewPlayer->StartSpot.Get();
	}
	RestartPlayerAtPlayerStart(NewPlayer, StartSpot);
}

void AGameModeBase::RestartPlayerAtPlayerStart(AController* NewPlayer, AActor* StartSpot)
{
	if (!NewPlayer || NewPlayer->IsPendingKillPending())
	{
		return;
	}
	const FRotator SpawnRotation = StartSpot ? FRotator(0.0, StartSpot->GetActorRotation().Yaw, 0.0) : FRotator::ZeroRotator;
	// A player that still has a pawn keeps it where it stands: it is not moved to the start, only
	// possessed again and turned to the start's yaw.
	if (!NewPlayer->GetPawn())
	{
		NewPlayer->SetPawn(SpawnDefaultPawnFor(NewPlayer, StartSpot));
	}
	// Tests the controller's pawn, which covers both a failed spawn and a pawn class of null.
	if (!NewPlayer->GetPawn())
	{
		UE_LOG(LogTemp, Warning, TEXT("RestartPlayer: no pawn could be spawned for %s."), *NewPlayer->GetName());
		return;
	}
	FinishRestartPlayer(NewPlayer, SpawnRotation);
}

void AGameModeBase::RestartPlayerAtTransform(AController* NewPlayer, const FTransform& SpawnTransform)
{
	if (!NewPlayer || NewPlayer->IsPendingKillPending())
	{
		return;
	}
	if (!NewPlayer->GetPawn())
	{
		// As in RestartPlayerAtPlayerStart, an existing pawn is kept, so the transform's location
		// is used only for a new one.
		NewPlayer->SetPawn(SpawnDefaultPawnAtTransform(NewPlayer, SpawnTransform));
	}
	if (!NewPlayer->GetPawn())
	{
		UE_LOG(LogTemp, Warning, TEXT("RestartPlayer: no pawn could be spawned for %s."), *NewPlayer->GetName());
		return;
	}
	FinishRestartPlayer(NewPlayer, FRotator(0.0, SpawnTransform.Rotator().Yaw, 0.0));
}

APawn* AGameModeBase::SpawnDefaultPawnFor(AController* NewPlayer, AActor* StartSpot)
{
	const FRotator StartRotation = StartSpot ? FRotator(0.0, StartSpot->GetActorRotation().Yaw, 0.0) : FRotator::ZeroRotator;
	const FVector StartLocation = StartSpot ? StartSpot->GetActorLocation() : FVector::ZeroVector;
	// The scale is left at one, so a scaled start does not scale the pawn.
	return SpawnDefaultPawnAtTransform(NewPlayer, FTransform(StartRotation, StartLocation));
}

APawn* AGameModeBase::SpawnDefaultPawnAtTransform(AController* NewPlayer, const FTransform& SpawnTransform)
{
	UWorld* World = GetWorld();
	UClass* PawnClass = GetDefaultPawnClassForController(NewPlayer);
	// No pawn class means no pawn: the restart methods then log a warning and stop before
	// possession.
	if (!World || !PawnClass)
	{
		return nullptr;
	}
	FActorSpawnParameters SpawnParameters;
	SpawnParameters.Instigator = GetInstigator();
	SpawnParameters.ObjectFlags = SpawnParameters.ObjectFlags | RF_Transient;
	// A blocked pawn is moved aside if there is room and spawned in any case. This matters because
	// ChoosePlayerStart can return an occupied start when all are taken.
	SpawnParameters.SpawnCollisionHandlingOverride = ESpawnActorCollisionHandlingMethod::AdjustIfPossibleButAlwaysSpawn;
	return World->SpawnActor<APawn>(PawnClass, SpawnTransform, SpawnParameters);
}

void AGameModeBase::FinishRestartPlayer(AController* NewPlayer, const FRotator& StartRotation)
{
	APawn* Pawn = NewPlayer->GetPawn();
	NewPlayer->Possess(Pawn);
	// Possess returns nothing, so its success is read from the pawn, which must now name this
	// controller.
	if (!Pawn || Pawn->GetController() != NewPlayer)
	{
		UE_LOG(LogTemp, Warning, TEXT("RestartPlayer: %s did not possess its pawn."), *NewPlayer->GetName());
		return;
	}
	// Set after possession, so the start's facing is the one that remains.
	NewPlayer->SetControlRotation(StartRotation);
}

UClass* AGameModeBase::GetDefaultPawnClassForController_Implementation(AController* InController)
{
	// The controller is not looked at; an override can use it to give players different pawns.
	return DefaultPawnClass;
}

AActor* AGameModeBase::FindPlayerStart_Implementation(AController* Player, const FString& IncomingName)
{
	UWorld* World = GetWorld();
	if (!IncomingName.IsEmpty())
	{
		const FName IncomingPlayerStartTag(IncomingName);
		for (TActorIterator<APlayerStart> It(World); It; ++It)
		{
			// The first start with the tag wins, even if a pawn stands on it. A tag that no start
			// carries falls through to the ordinary choice below.
			if (It->PlayerStartTag == IncomingPlayerStartTag)
			{
				return *It;
			}
		}
	}
	if (AActor* Chosen = ChoosePlayerStart(Player))
	{
		return Chosen;
	}
	// In a map without player starts the world settings actor serves as the spot, so players
	// appear at its location.
	return World ? World->GetWorldSettings(false, false) : nullptr;
}

AActor* AGameModeBase::ChoosePlayerStart_Implementation(AController* Player)
{
	UWorld* World = GetWorld();
	APlayerStart* FirstStart = nullptr;
	for (TActorIterator<APlayerStart> It(World); It; ++It)
	{
		APlayerStart* Start = *It;
		// Remembers the first start met, which is returned if every start turns out to be
		// occupied.
		FirstStart = FirstStart ? FirstStart : Start;
		const UCapsuleComponent* Capsule = Start->GetCapsuleComponent();
		// Without a capsule both sizes are 0, and only a pawn at exactly the same point blocks the
		// start.
		const double Radius = Capsule ? Capsule->GetScaledCapsuleRadius() : 0.0;
		const double HalfHeight = Capsule ? Capsule->GetScaledCapsuleHalfHeight() : 0.0;
		bool bOccupied = false;
		for (TActorIterator<APawn> PawnIt(World); PawnIt && !bOccupied; ++PawnIt)
		{
			// Until collision can tell, a start is taken while a pawn stands inside its capsule.
			const FVector Offset = PawnIt->GetActorLocation() - Start->GetActorLocation();
			// Compares the pawn's location with an upright cylinder, not its whole body. With
			// radius 40 and half height 92, a pawn 30 to the side and 50 up is inside (30 <= 40,
			// 50 <= 92), while one 100 up leaves the start free.
			bOccupied = Offset.Size2D() <= Radius && FMath::Abs(Offset.Z) <= HalfHeight;
		}
		if (!bOccupied)
		{
			// The first free start in iteration order is taken, so the choice is not random and
			// does not depend on Player.
			return Start;
		}
	}
	return FirstStart;
}

// ---- Pausing ----

bool AGameModeBase::SetPause(APlayerController* PC)
{
	// A player state is needed because it is what gets recorded as the pauser.
	if (!PC || !PC->GetPlayerState() || !AllowPausing(PC))
	{
		return false;
	}
	AWorldSettings* WorldSettings = GetWorldSettings();
	if (!WorldSettings)
	{
		return false;
	}
	// The recorded player state is the pause itself: IsPaused only asks whether there is one. A
	// second player's pause replaces the first, and a single ClearPause then ends it.
	WorldSettings->SetPauserPlayerState(PC->GetPlayerState());
	return true;
}

bool AGameModeBase::ClearPause()
{
	AWorldSettings* WorldSettings = GetWorldSettings();
	// Returns false when nothing was paused, so true means that this call ended a pause.
	if (!WorldSettings || !WorldSettings->GetPauserPlayerState())
	{
		return false;
	}
	WorldSettings->SetPauserPlayerState(nullptr);
	return true;
}

bool AGameModeBase::IsPaused() const
{
	const AWorldSettings* WorldSettings = GetWorldSettings();
	return WorldSettings && WorldSettings->GetPauserPlayerState();
}
