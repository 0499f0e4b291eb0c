// The generator's remote calls for blackouts, transition sounds and level transitions, and the level card. What a
// player sees and hears of them is the lighting, sound and card code's; here each call records what it announced,
// so that code finds it on every machine.

#include "Ostrel_Grove/Generation/OstrelLevelGenerator.h"

#include "Core/Logging.h"
#include "Core/Math/MathUtility.h"
#include "Engine/GameFramework/GameplayStatics.h"
#include "Engine/GameFramework/PlayerController.h"
#include "Engine/World/World.h"

namespace
{
// Transitions kept for the card; older ones are of no use once a newer one has been shown.
constexpr int32 MaxReceivedTransitions = 16;
} // namespace

void AOstrelLevelGenerator::MulticastPlayTransitionSound_Implementation(FVector Location)
{
	UE_LOG(LogTemp, Verbose, TEXT("OstrelGenerator: transition sound at %s"), *Location.ToString());
}

void AOstrelLevelGenerator::MulticastStartBlackout_Implementation(float Duration)
{
	bGlobalBlackout = true;
	UE_LOG(LogTemp, Verbose, TEXT("OstrelGenerator: blackout for %.1f s"), Duration);
}

void AOstrelLevelGenerator::MulticastEndBlackout_Implementation()
{
	bGlobalBlackout = false;
}

void AOstrelLevelGenerator::MulticastLayerBlackout_Implementation(int32 LayerIndex, bool bBlackout)
{
	AnnouncedLayerBlackouts.Add(LayerIndex, bBlackout);
}

void AOstrelLevelGenerator::MulticastOnPlayerTransition_Implementation(const FThemeTransitionData& TransitionData)
{
	if (ReceivedTransitions.Num() >= MaxReceivedTransitions)
	{
		ReceivedTransitions.RemoveAt(0);
	}
	ReceivedTransitions.Add(TransitionData);
}

bool AOstrelLevelGenerator::ServerRequestLevelTransition_Validate(const FThemeTransitionData& TransitionData)
{
	// A request that could not describe a real place closes the sender rather than reaching every client.
	return FMath::IsFinite(TransitionData.DestinationZOffset) && !TransitionData.NewLocation.ContainsNaN() &&
		   static_cast<uint8>(TransitionData.TransitionType) <= static_cast<uint8>(EOstrelTransitionType::Invisible);
}

void AOstrelLevelGenerator::ServerRequestLevelTransition_Implementation(const FThemeTransitionData& TransitionData)
{
	MulticastOnPlayerTransition(TransitionData);
}

void AOstrelLevelGenerator::ShowLevelTransitionPopup(UOstrelLevelTheme* Theme)
{
	// The card belongs to a local player; a dedicated server has none to show it to.
	if (!Theme || IsNetMode(NM_DedicatedServer))
	{
		return;
	}
	const APlayerController* Controller = GetWorld() ? GetWorld()->GetFirstPlayerController() : nullptr;
	if (!Controller || !Controller->IsLocalController())
	{
		return;
	}
	LastShownTransitionTheme = Theme;
	UE_LOG(LogTemp, Verbose, TEXT("OstrelGenerator: level card for %s"), *UOstrelLevelTheme::GetDisplayLevelName(Theme).ToString());
}
