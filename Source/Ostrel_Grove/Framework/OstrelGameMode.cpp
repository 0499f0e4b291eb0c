#include "Ostrel_Grove/Framework/OstrelGameMode.h"

#include "Core/Logging.h"
#include "Core/PlatformTime.h"
#include "CoreUObject/Casts.h"
#include "CoreUObject/ConstructorHelpers.h"
#include "Engine/Components/CapsuleComponent.h"
#include "Engine/Movement/CharacterMovementComponent.h"
#include "Engine/GameFramework/GameSession.h"
#include "Engine/GameFramework/GameplayStatics.h"
#include "Engine/Replication/NetConnection.h"
#include "Engine/GameFramework/PlayerController.h"
#include "Engine/World/TimerManager.h"
#include "Engine/World/World.h"
#include "Ostrel_Grove/Generation/OstrelLevelGenerator.h"
#include "Ostrel_Grove/Player/OstrelPlayer.h"
#include "Ostrel_Grove/Framework/OstrelPlayerController.h"
#include "Ostrel_Grove/Framework/OstrelPlayerState.h"

#include <cstdlib>
#include <limits>

namespace
{
constexpr double LeaseWatchdogIntervalSeconds = 1.0;
constexpr double LevelSnapshotIntervalSeconds = 10.0;
// The start cell's floor is the layer below the hallway's own; the pawn starts this far above it.
constexpr int32 SpawnFloorLayer = -1;
constexpr float SpawnHeightAboveFloor = 90.0f;
constexpr float LateJoinTraceDepth = 500.0f;
constexpr float LateJoinFloorClearance = 1.0f;
// A late joiner in a hallway appears just behind the player furthest along it.
constexpr float HallwayJoinSpreadX = 80.0f;
constexpr float HallwayJoinBehindY = 50.0f;
const FRotator HallwayFacing(0.0f, 90.0f, 0.0f);

FString LevelIdOf(const APlayerController* PC)
{
	const AOstrelPlayerState* PlayerState = PC ? Cast<AOstrelPlayerState>(PC->GetPlayerState()) : nullptr;
	return PlayerState ? PlayerState->GetLastKnownLevelId() : FString(TEXT("Level0"));
}
} // namespace

AOstrelGameMode::AOstrelGameMode(const FObjectInitializer& ObjectInitializer) : Super(ObjectInitializer)
{
	PlayerControllerClass = AOstrelPlayerController::StaticClass();
	PlayerStateClass = AOstrelPlayerState::StaticClass();
	// Looked up once, for the class default object; the finder reports a failed lookup.
	static const ConstructorHelpers::FClassFinder<APawn> PlayerPawnClass(TEXT("/Game/Blueprints/BP_OstrelPlayer"));
	DefaultPawnClass = PlayerPawnClass.Succeeded() ? PlayerPawnClass.Class.Get() : AOstrelPlayer::StaticClass();
	bUseSeamlessTravel = true;
}

bool AOstrelGameMode::HasLoginDatabaseConfiguration() const
{
	return !LoginDatabaseURL.IsEmpty() && !LoginDatabaseServerKey.IsEmpty();
}

UNetConnection* AOstrelGameMode::GetPlayerConnection(const APlayerController* PC)
{
	return PC ? Cast<UNetConnection>(PC->Player.Get()) : nullptr;
}

FString AOstrelGameMode::GetPlayerNetworkAddress(const APlayerController* PC)
{
	const UNetConnection* Connection = GetPlayerConnection(PC);
	return Connection ? Connection->LowLevelGetRemoteAddress(false) : FString();
}

void AOstrelGameMode::BeginPlay()
{
	Super::BeginPlay();
	UWorld* World = GetWorld();
	if (World && IsNetMode(NM_DedicatedServer))
	{
		// Recovery first, so that unsent progress is known before anyone can be admitted or snapshotted.
		RecoverServerPersistence();
		FTimerManager& Timers = World->GetTimerManager();
		Timers.SetTimer(SessionLeaseTimerHandle, FTimerDelegate::CreateUObject(this, &AOstrelGameMode::TickSessionLeases),
			static_cast<float>(LeaseWatchdogIntervalSeconds), true);
		Timers.SetTimer(LevelSnapshotTimerHandle,
			FTimerDelegate::CreateWeakLambda(this, [this]() { OnLevelSnapshotTimer(); }),
			static_cast<float>(LevelSnapshotIntervalSeconds), true);
	}
	if (!AuthorisedServerIP.IsEmpty())
	{
		ResolveServerPublicIP();
	}
}

void AOstrelGameMode::OnLevelSnapshotTimer()
{
	UWorld* World = GetWorld();
	if (!World)
	{
		return;
	}
	TArray<APlayerController*> Controllers;
	for (FConstPlayerControllerIterator It = World->GetPlayerControllerIterator(); It; ++It)
	{
		if (APlayerController* PC = It->Get())
		{
			Controllers.Add(PC);
		}
	}
	// A snapshot may end a connection; the list is taken first so that the walk does not depend on it.
	for (APlayerController* PC : Controllers)
	{
		APawn* Pawn = IsValid(PC) ? PC->GetPawn() : nullptr;
		if (!Pawn || DeadPlayerPawns.Contains(TWeakObjectPtr<APawn>(Pawn)))
		{
			continue;
		}
		CommitPlayerProgressSnapshot(PC, LevelIdOf(PC));
	}
}

bool AOstrelGameMode::IsPlayerLoginDatabaseValidated(APlayerController* PC) const
{
	if (!PC)
	{
		return false;
	}
	const TWeakObjectPtr<APlayerController> Key(PC);
	const FOstrelAuthenticatedPlayerSession* Session = AuthenticatedSessions.Find(Key);
	if (!Session || !Session->bLoginDatabaseValidated)
	{
		return false;
	}
	const FOstrelSessionLease* Lease = SessionLeases.Find(Key);
	if (!Lease)
	{
		// On the official server every admitted player holds a lease; a session without one is not trusted.
		return !IsNetMode(NM_DedicatedServer);
	}
	return Lease->IsValidatedAt(FPlatformTime::Seconds());
}

bool AOstrelGameMode::GetAuthenticatedPlayerSession(APlayerController* PC, FOstrelAuthenticatedPlayerSession& OutSession) const
{
	const FOstrelAuthenticatedPlayerSession* Session = PC ? AuthenticatedSessions.Find(TWeakObjectPtr<APlayerController>(PC)) : nullptr;
	if (!Session)
	{
		return false;
	}
	OutSession = *Session;
	OutSession.bLoginDatabaseValidated = IsPlayerLoginDatabaseValidated(PC);
	return true;
}

AOstrelLevelGenerator* AOstrelGameMode::GetLevelGenerator()
{
	if (AOstrelLevelGenerator* Cached = LevelGenerator.Get())
	{
		return Cached;
	}
	TArray<AActor*> Generators;
	UGameplayStatics::GetAllActorsOfClass(this, AOstrelLevelGenerator::StaticClass(), Generators);
	if (Generators.Num() == 0)
	{
		return nullptr;
	}
	AOstrelLevelGenerator* Found = Cast<AOstrelLevelGenerator>(Generators[0]);
	LevelGenerator = Found;
	return Found;
}

void AOstrelGameMode::HandleStartingNewPlayer_Implementation(APlayerController* PC)
{
	// Only the official server places players, and only admitted ones whose profile is loaded.
	if (!IsNetMode(NM_DedicatedServer) || !HasLoginDatabaseConfiguration() || !PC)
	{
		return;
	}
	const AOstrelPlayerState* PlayerState = Cast<AOstrelPlayerState>(PC->GetPlayerState());
	if (!IsPlayerLoginDatabaseValidated(PC) || !PlayerState || !PlayerState->HasServerProfileSnapshot())
	{
		return;
	}
	// A player whose account is still being validated waits.
	if (PlayersAwaitingLogin.Contains(TWeakObjectPtr<APlayerController>(PC)))
	{
		UE_LOG(LogTemp, Verbose, TEXT("HandleStartingNewPlayer: Deferred for %s (pending DB validation)"), *PC->GetName());
		return;
	}
	// The engine spawns the pawn; the game then places it in the generated level.
	if (!LevelGenerator.IsValid())
	{
		GetLevelGenerator();
	}
	Super::HandleStartingNewPlayer_Implementation(PC);
	AOstrelLevelGenerator* Generator = LevelGenerator.Get();
	APawn* Pawn = PC->GetPawn();
	if (!Generator || !Pawn)
	{
		return;
	}
	// The generator places players itself while its own start-up or first teleport is pending.
	if (!Generator->IsGeneratorInitialized())
	{
		UE_LOG(LogTemp, Verbose,
			TEXT("HandleStartingNewPlayer: Generator not initialized yet - skipping teleport for %s. BeginPlay will place the pawn."),
			*Pawn->GetName());
		Generator->RegisterPlayerPawn(Pawn);
		return;
	}
	if (Generator->IsLocalLevelDirty())
	{
		UE_LOG(LogTemp, Verbose,
			TEXT("HandleStartingNewPlayer: Pending initial teleport - skipping teleport for %s. Spawn timer will handle it."),
			*Pawn->GetName());
		Generator->RegisterPlayerPawn(Pawn);
		return;
	}
	// The spawn point: the middle of the start cell above the spawn floor; in a linear hallway just behind the player
	// furthest ahead.
	FVector SpawnPoint = Generator->GetCellWorldLocation(Generator->GetActiveStartGridX(), Generator->GetActiveStartGridY());
	SpawnPoint.X += Generator->RoomSize * 0.5f;
	SpawnPoint.Y += Generator->RoomSize * 0.5f;
	SpawnPoint.Z = Generator->GetLayerFloorZ(SpawnFloorLayer) + SpawnHeightAboveFloor;
	if (Generator->IsLinearHallway())
	{
		const APawn* Leader = nullptr;
		float LeaderY = std::numeric_limits<float>::lowest();
		for (const TWeakObjectPtr<APawn>& Other : Generator->AllPlayerPawns)
		{
			const APawn* OtherPawn = Other.Get();
			if (!OtherPawn || OtherPawn == Pawn)
			{
				continue;
			}
			const float OtherY = OtherPawn->GetRootComponent() ? OtherPawn->GetActorLocation().Y : 0.0f;
			if (OtherY > LeaderY)
			{
				LeaderY = OtherY;
				Leader = OtherPawn;
			}
		}
		if (Leader)
		{
			const FVector LeaderLocation = Leader->GetActorLocation();
			const float Spread = static_cast<float>(std::rand() & 0x7FFF) * (HallwayJoinSpreadX / 32767.0f) - HallwayJoinSpreadX * 0.5f;
			SpawnPoint = FVector(LeaderLocation.X + Spread, LeaderLocation.Y - HallwayJoinBehindY, LeaderLocation.Z);
		}
	}
	// Teleport there, then settle on the floor found below.
	Pawn->SetActorLocation(SpawnPoint, false, nullptr, ETeleportType::TeleportPhysics);
	ACharacter* Character = Cast<ACharacter>(Pawn);
	UWorld* World = GetWorld();
	FHitResult FloorHit;
	const FCollisionQueryParams TraceParams(FName(TEXT("LateJoinFloor")), false, Pawn);
	if (World
		&& World->LineTraceSingleByChannel(
			FloorHit, SpawnPoint, SpawnPoint - FVector(0.0f, 0.0f, LateJoinTraceDepth), ECC_WorldStatic, TraceParams)
		&& Character && Character->GetCapsuleComponent())
	{
		SpawnPoint.Z = FloorHit.ImpactPoint.Z + Character->GetCapsuleComponent()->GetScaledCapsuleHalfHeight() + LateJoinFloorClearance;
		Pawn->SetActorLocation(SpawnPoint, false, nullptr, ETeleportType::TeleportPhysics);
	}
	// Arrive standing still and walking; in a hallway, facing along it.
	if (UCharacterMovementComponent* Movement = Character ? Character->GetCharacterMovement() : nullptr)
	{
		Movement->Velocity = FVector::ZeroVector;
		Movement->SetMovementMode(MOVE_Walking);
	}
	if (Generator->IsLinearHallway())
	{
		Pawn->SetActorRotation(HallwayFacing);
		PC->SetControlRotation(HallwayFacing);
	}
	// Log where the player was placed.
	const FVector Placed = Pawn->GetActorLocation();
	UE_LOG(LogTemp, Verbose, TEXT("OstrelGameMode: Placed %s at spawn (%s)"), *Pawn->GetName(),
		*FString::Printf(TEXT("X=%3.3f Y=%3.3f Z=%3.3f"), Placed.X, Placed.Y, Placed.Z));
}

void AOstrelGameMode::FinalizePlayerLogin(APlayerController* PC)
{
	if (!PC)
	{
		return;
	}
	PlayersAwaitingLogin.Remove(TWeakObjectPtr<APlayerController>(PC));
	if (!PC->GetPawn())
	{
		HandleStartingNewPlayer_Implementation(PC);
	}
	if (AOstrelLevelGenerator* Generator = LevelGenerator.Get())
	{
		if (APawn* Pawn = PC->GetPawn())
		{
			Generator->RegisterPlayerPawn(Pawn);
		}
	}
	UE_LOG(LogTemp, Verbose, TEXT("FinalizePlayerLogin: %s fully authenticated and spawned"), *PC->GetName());
}

void AOstrelGameMode::EndPlayerConnection(APlayerController* PC, const FString& Reason)
{
	UE_LOG(LogTemp, Warning, TEXT("Ostrel connection ended: %s"), *Reason);
	if (!PC)
	{
		return;
	}
	const FText ReasonText = FText::FromString(Reason);
	PC->ClientReturnToMainMenuWithTextReason(ReasonText);
	// A client that ignores the return to the menu must not stay connected, held or otherwise.
	if (GameSession)
	{
		GameSession->KickPlayer(PC, ReasonText);
	}
}

void AOstrelGameMode::Logout(AController* Exiting)
{
	UE_LOG(LogTemp, Verbose, TEXT("OstrelGameMode: Player logged out: %s"), Exiting ? *Exiting->GetName() : TEXT("NULL"));
	if (APlayerController* PC = Cast<APlayerController>(Exiting))
	{
		const TWeakObjectPtr<APlayerController> Key(PC);
		// The final snapshot: only a living player whose profile was applied has progress to keep.
		if (PlayerLifeIds.Contains(Key) && !DeadPlayerPawns.Contains(TWeakObjectPtr<APawn>(PC->GetPawn())))
		{
			CommitPlayerProgressSnapshot(PC, LevelIdOf(PC));
		}
		CancelSessionLeaseRequest(Key);
		PlayersAwaitingLogin.Remove(Key);
		AuthenticatedSessions.Remove(Key);
		PlayerLifeIds.Remove(Key);
		PlayerSaveRevisions.Remove(Key);
	}
	if (AOstrelLevelGenerator* Generator = LevelGenerator.Get())
	{
		if (APawn* Pawn = Exiting ? Exiting->GetPawn() : nullptr)
		{
			Generator->UnregisterPlayerPawn(Pawn);
		}
	}
	Super::Logout(Exiting);
}

FString AOstrelGameMode::InitNewPlayer(APlayerController* NewPlayerController, const FString& UniqueId, const FString& Options,
	const FString& Portal)
{
	return Super::InitNewPlayer(NewPlayerController, UniqueId, Options, Portal);
}

bool AOstrelGameMode::PlayerCanRestart(APlayerController* Player)
{
	if (Player && IsNetMode(NM_DedicatedServer)
		&& (PlayersAwaitingLogin.Contains(TWeakObjectPtr<APlayerController>(Player)) || !IsPlayerLoginDatabaseValidated(Player)))
	{
		return false;
	}
	return Super::PlayerCanRestart(Player);
}

void AOstrelGameMode::EndPlay(const EEndPlayReason::Type EndPlayReason)
{
	if (UWorld* World = GetWorld())
	{
		World->GetTimerManager().ClearTimer(SessionLeaseTimerHandle);
	}
	TArray<TWeakObjectPtr<APlayerController>> Leased;
	SessionLeases.GetKeys(Leased);
	for (const TWeakObjectPtr<APlayerController>& Key : Leased)
	{
		CancelSessionLeaseRequest(Key);
	}
	SessionLeases.Empty();
	Super::EndPlay(EndPlayReason);
}
