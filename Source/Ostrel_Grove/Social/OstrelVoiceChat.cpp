#include "Ostrel_Grove/Social/OstrelVoiceChat.h"

#include "Ostrel_Grove/Player/OstrelPlayer.h"
#include "Ostrel_Grove/Framework/OstrelPlayerState.h"

UOstrelVoiceChat::UOstrelVoiceChat(const FObjectInitializer& ObjectInitializer) : Super(ObjectInitializer)
{
}

bool UOstrelVoiceChat::IsActiveParticipant(const APlayerState* PlayerState)
{
	const AOstrelPlayerState* OstrelState = Cast<AOstrelPlayerState>(PlayerState);
	if (!OstrelState || !OstrelState->IsLoginDatabaseValidated() || OstrelState->GetAccountId().IsEmpty() ||
		!OstrelState->HasServerProfileSnapshot())
	{
		return false;
	}
	const AOstrelPlayer* Player = OstrelState->GetPawn<AOstrelPlayer>();
	return IsValid(Player) && Player->CanAcceptGameplayInput();
}

void UOstrelVoiceChat::StartTransmitting()
{
	if (IsActiveParticipant(GetOwner<APlayerState>()))
	{
		bTransmitting = true;
	}
}

void UOstrelVoiceChat::StopTransmitting()
{
	bTransmitting = false;
}
