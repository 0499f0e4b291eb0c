/*
 * Replicates the identity and profile fields and passes their arrival on to Blueprint events. The
 * fields form two groups with one notify each, and a handler is not told which field changed.
 */
#include "Ostrel_Grove/OstrelPlayerState.h"

AOstrelPlayerState::AOstrelPlayerState(const FObjectInitializer& ObjectInitializer) : Super(ObjectInitializer)
{
	bReplicates = true;
}

void AOstrelPlayerState::GetLifetimeReplicatedProps(TArray<FLifetimeProperty>& OutLifetimeProps) const
{
	// Without the base call the engine's own player state properties would stop replicating.
	Super::GetLifetimeReplicatedProps(OutLifetimeProps);
	DOREPLIFETIME(AOstrelPlayerState, AccountId);
	DOREPLIFETIME(AOstrelPlayerState, AuthenticatedDisplayName);
	DOREPLIFETIME(AOstrelPlayerState, bLoginDatabaseValidated);
	DOREPLIFETIME(AOstrelPlayerState, ProfileId);
	DOREPLIFETIME(AOstrelPlayerState, SaveSlotId);
	DOREPLIFETIME(AOstrelPlayerState, LastKnownLevelId);
	DOREPLIFETIME(AOstrelPlayerState, bServerProfileLoaded);
}

void AOstrelPlayerState::OnRep_AuthenticatedProfile()
{
	OnAuthenticatedProfileChanged();
}

void AOstrelPlayerState::OnRep_ServerProfileSnapshot()
{
	OnServerProfileSnapshotChanged();
}
