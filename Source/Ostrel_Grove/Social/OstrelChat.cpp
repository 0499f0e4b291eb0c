#include "Ostrel_Grove/Social/OstrelChat.h"

#include "Engine/GameFramework/PlayerController.h"
#include "Engine/GameFramework/PlayerState.h"
#include "Ostrel_Grove/Player/OstrelPlayer.h"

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
