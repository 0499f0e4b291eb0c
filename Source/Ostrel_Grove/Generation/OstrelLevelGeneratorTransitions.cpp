// The generator's remote calls for level transitions and transition sounds, and the level card. A client asks for a
// move; the server alone decides where the pawn lands and tells every machine what happened.

#include "Ostrel_Grove/Generation/OstrelLevelGenerator.h"

#include "Core/Logging.h"
#include "Engine/Assets/SoundBase.h"
#include "Engine/GameFramework/Pawn.h"
#include "Engine/GameFramework/PlayerController.h"
#include "Engine/Replication/NetConnection.h"
#include "Engine/Replication/NetDriver.h"
#include "Engine/World/World.h"
#include "Ostrel_Grove/Audio/OstrelAudioSubsystem.h"
#include "Ostrel_Grove/Framework/OstrelGameInstance.h"
#include "Ostrel_Grove/UI/OstrelLevelTransition.h"
#include "UMG/Blueprint/UserWidget.h"

namespace
{
// Transitions kept for the card; older ones are of no use once a newer one has been shown.
constexpr int32 MaxReceivedTransitions = 16;

// A loaded sound, or the sound loaded now; none for an unset reference.
USoundBase* LoadSound(const TSoftObjectPtr<USoundBase>& Sound)
{
	return Sound.IsNull() ? nullptr : Sound.LoadSynchronous();
}

// Whether the player behind the Server call being run owns the pawn. A call the server makes itself has no remote
// caller and may move any pawn.
bool IsPawnOfCaller(const AActor& Generator, const APawn& Pawn)
{
	const UNetDriver* Driver = Generator.GetNetDriver();
	const UNetConnection* Caller = Driver ? Driver->GetServerCallConnection() : nullptr;
	return !Caller || (Caller->PlayerController && Caller->PlayerController->GetPawn() == &Pawn);
}
} // namespace

void AOstrelLevelGenerator::MulticastPlayTransitionSound_Implementation(USoundBase* Sound, FVector Location, float Volume)
{
	if (Sound)
	{
		UOstrelAudioSubsystem::PlayEffectAtLocation(this, Sound, Location, Volume, 1.0f);
	}
}

void AOstrelLevelGenerator::MulticastOnPlayerTransition_Implementation(const FThemeTransitionData& TransitionData)
{
	UE_LOG(LogTemp, Verbose, TEXT("LevelGenerator: Multicast - Player %d transitioned to Z=%.0f"), TransitionData.PlayerId,
		TransitionData.DestinationZOffset);
	if (ReceivedTransitions.Num() >= MaxReceivedTransitions)
	{
		ReceivedTransitions.RemoveAt(0);
	}
	ReceivedTransitions.Add(TransitionData);
	const UOstrelLevelTheme* Destination = TransitionData.DestinationTheme.LoadSynchronous();
	if (!Destination)
	{
		return;
	}
	if (USoundBase* EntrySound = LoadSound(Destination->LevelEntrySound))
	{
		UOstrelAudioSubsystem::PlayEffectAtLocation(this, EntrySound, TransitionData.NewLocation, Destination->LevelEntrySoundVolume, 1.0f);
	}
	if (USoundBase* ArrivalSound = LoadSound(Destination->DefaultTransitionArrivalSound))
	{
		UOstrelAudioSubsystem::PlayEffectAtLocation(this, ArrivalSound, TransitionData.NewLocation, 1.0f, 1.0f);
	}
}

bool AOstrelLevelGenerator::ServerRequestLevelTransition_Validate(
	APawn* Player, UOstrelLevelTheme* DestinationTheme, EOstrelTransitionType TransitionType)
{
	return Player && DestinationTheme;
}

void AOstrelLevelGenerator::ServerRequestLevelTransition_Implementation(
	APawn* Player, UOstrelLevelTheme* DestinationTheme, EOstrelTransitionType TransitionType)
{
	if (!HasAuthority() || !Player || !DestinationTheme)
	{
		return;
	}
	// A player moves only itself; naming someone else's pawn changes nothing.
	if (!IsPawnOfCaller(*this, *Player))
	{
		UE_LOG(LogTemp, Warning, TEXT("LevelGenerator: Refused transition for %s, which is not the requesting player's pawn"), *Player->GetName());
		return;
	}
	UOstrelGameInstance* GameInstance = Cast<UOstrelGameInstance>(GetGameInstance());
	if (GameInstance && !GameInstance->IsThemeAllowedOnMasterServer(DestinationTheme))
	{
		UE_LOG(LogTemp, Warning, TEXT("LevelGenerator: Rejected transition for %s to server-disabled theme %s"), *Player->GetName(),
			*DestinationTheme->GetName());
		return;
	}
	UE_LOG(LogTemp, Verbose, TEXT("LevelGenerator: Server processing level transition for %s to %s"), *Player->GetName(),
		*DestinationTheme->LevelName.ToString());
	if (!GetOrCreateLayerForTheme(DestinationTheme))
	{
		UE_LOG(LogTemp, Error, TEXT("LevelGenerator: Failed to create level layer for theme %s"), *DestinationTheme->LevelName.ToString());
		return;
	}
	if (!TravelPlayerToTheme(DestinationTheme, Player, TOptional<FVector>(), 0.0f, 0))
	{
		return;
	}
	FThemeTransitionData Transition;
	Transition.PlayerId = static_cast<int32>(Player->GetUniqueID());
	Transition.DestinationTheme = DestinationTheme;
	Transition.DestinationZOffset = DestinationTheme->LevelZOffset;
	Transition.NewLocation = Player->GetRootComponent() ? Player->GetActorLocation() : FVector::ZeroVector;
	Transition.TransitionType = TransitionType;
	MulticastOnPlayerTransition(Transition);
}

void AOstrelLevelGenerator::ShowLevelTransitionPopup(UOstrelLevelTheme* Theme)
{
	UWorld* World = GetWorld();
	if (!Theme || !World)
	{
		return;
	}
	// A client shows only the card of the level it has built itself.
	if (!HasAuthority() && (!bGeneratorInitialized || PreparedTheme.Get() != Theme))
	{
		return;
	}
	// A dedicated server has no local controllers, so it shows nothing.
	for (FConstPlayerControllerIterator It = World->GetPlayerControllerIterator(); It; ++It)
	{
		APlayerController* Controller = It->Get();
		if (!Controller || !Controller->IsLocalController())
		{
			continue;
		}
		UOstrelLevelTransition* Card = CreateWidget<UOstrelLevelTransition>(Controller, UOstrelLevelTransition::StaticClass());
		if (!Card)
		{
			continue;
		}
		Card->SetupTransition(Theme->LevelName, Theme->LevelSubtitle, Theme->ThreatClass, Theme->ThreatSafety, Theme->ThreatStability,
			Theme->ThreatEntities);
		Card->AddToViewport(UOstrelLevelTransition::ViewportZOrder);
		LastShownTransitionTheme = Theme;
		UE_LOG(LogTemp, Verbose, TEXT("Showing level transition popup for: %s (PC: %s)"), *Theme->LevelName.ToString(), *Controller->GetName());
	}
}
