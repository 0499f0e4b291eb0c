#include "Ostrel_Grove/Social/OstrelChat.h"

#include "Engine/GameFramework/PlayerController.h"
#include "Engine/GameFramework/PlayerState.h"
#include "Ostrel_Grove/Player/OstrelPlayer.h"

#include <cmath>

UOstrelChat::UOstrelChat(const FObjectInitializer& ObjectInitializer) : Super(ObjectInitializer)
{
	SetIsReplicatedByDefault(true);
}

void UOstrelChat::BeginChatEntry(EOstrelChatChannel Channel)
{
	const APlayerState* PlayerState = GetOwner<APlayerState>();
	APlayerController* Controller = PlayerState ? PlayerState->GetPlayerController() : nullptr;
	if (!Controller || !Controller->IsLocalController() || Controller->ShouldShowMouseCursor())
	{
		return;
	}
	AOstrelPlayer* Player = Controller->GetPawn<AOstrelPlayer>();
	if (!Player || !Player->CanAcceptGameplayInput())
	{
		return;
	}
	Player->CancelMovementActions();
	bChatEntryOpen = true;
	ChatEntryChannel = Channel;
}

bool UOstrelChat::IsWithinLocalRange(const FString& LevelIdA, const FVector& PositionA, const FString& LevelIdB, const FVector& PositionB)
{
	if (LevelIdA.IsEmpty() || !LevelIdA.Equals(LevelIdB, ESearchCase::IgnoreCase))
	{
		return false;
	}
	const bool bAFinite = std::isfinite(PositionA.X) && std::isfinite(PositionA.Y) && std::isfinite(PositionA.Z);
	const bool bBHasNaN = std::isnan(PositionB.X) || std::isnan(PositionB.Y) || std::isnan(PositionB.Z);
	return bAFinite && !bBHasNaN && FVector::DistSquared(PositionA, PositionB) <= LocalRangeCentimetres * LocalRangeCentimetres;
}
