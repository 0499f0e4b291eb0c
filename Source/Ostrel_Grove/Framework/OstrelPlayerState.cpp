/*
 * Holds the account identity and server profile of one player and replicates them to clients. On
 * the server, each setter passes CanWriteProfile, stores its values and then calls a change hook.
 * On a client the values arrive by replication and the OnRep functions call the same hooks, so
 * code that listens to a hook works on both sides.
 */
#include "Ostrel_Grove/Framework/OstrelPlayerState.h"

#include "Core/Logging.h"

#include "Ostrel_Grove/Social/OstrelChat.h"
#include "Ostrel_Grove/Social/OstrelVoiceChat.h"

AOstrelPlayerState::AOstrelPlayerState(const FObjectInitializer& ObjectInitializer) : Super(ObjectInitializer)
{
	bReplicates = true;
	// Found by class when needed; the player state keeps no pointers to them.
	CreateDefaultSubobject<UOstrelChat>(TEXT("Chat"));
	CreateDefaultSubobject<UOstrelVoiceChat>(TEXT("Voice"));
}

void AOstrelPlayerState::GetLifetimeReplicatedProps(TArray<FLifetimeProperty>& OutLifetimeProps) const
{
	// The engine's own player state properties are registered here; without this call they would
	// stop replicating.
	Super::GetLifetimeReplicatedProps(OutLifetimeProps);
	DOREPLIFETIME(AOstrelPlayerState, AccountId);
	DOREPLIFETIME(AOstrelPlayerState, AuthenticatedDisplayName);
	DOREPLIFETIME(AOstrelPlayerState, bLoginDatabaseValidated);
	DOREPLIFETIME(AOstrelPlayerState, ProfileId);
	DOREPLIFETIME(AOstrelPlayerState, SaveSlotId);
	DOREPLIFETIME(AOstrelPlayerState, LastKnownLevelId);
	DOREPLIFETIME(AOstrelPlayerState, bServerProfileLoaded);
}

bool AOstrelPlayerState::CanWriteProfile(const TCHAR* Setter) const
{
	if (HasAuthority())
	{
		return true;
	}
	// A client's copy only mirrors the server; a local write would show an identity the server never verified.
	UE_LOG(LogTemp, Warning, TEXT("%s: %s is written by the server only; the call is ignored."), *GetName(), Setter);
	return false;
}

// True as soon as one of the three is set, so it tells that some identity is present, not that the
// database validated it. Check bLoginDatabaseValidated for that.
bool AOstrelPlayerState::HasAuthenticatedProfile() const
{
	return bLoginDatabaseValidated || !AccountId.IsEmpty() || !AuthenticatedDisplayName.IsEmpty();
}

void AOstrelPlayerState::SetAuthenticatedProfile(const FString& InAccountId, const FString& InDisplayName, bool bInLoginDatabaseValidated)
{
	if (!CanWriteProfile(TEXT("SetAuthenticatedProfile")))
	{
		return;
	}
	AccountId = InAccountId.TrimStartAndEnd();
	AuthenticatedDisplayName = InDisplayName.TrimStartAndEnd();
	bLoginDatabaseValidated = bInLoginDatabaseValidated;
	// An empty name leaves the engine's player name as it was. RevokeSessionLease clears the
	// profile this way, so the player keeps the last name shown.
	if (!AuthenticatedDisplayName.IsEmpty())
	{
		SetPlayerName(AuthenticatedDisplayName);
	}
	OnAuthenticatedProfileChanged();
}

void AOstrelPlayerState::SetServerProfileSnapshot(const FString& InProfileId, const FString& InSaveSlotId, const FString& InLastKnownLevelId)
{
	if (!CanWriteProfile(TEXT("SetServerProfileSnapshot")))
	{
		return;
	}
	ProfileId = InProfileId.TrimStartAndEnd();
	SaveSlotId = InSaveSlotId.TrimStartAndEnd();
	LastKnownLevelId = InLastKnownLevelId.TrimStartAndEnd();
	// Set even when the ids are empty: it records that a snapshot was stored, not that its fields
	// are filled.
	bServerProfileLoaded = true;
	OnServerProfileSnapshotChanged();
}

// Replaces the level alone and keeps the profile and save slot ids, so a level change needs no new
// profile reply. It also marks the profile as loaded.
void AOstrelPlayerState::SetLastKnownLevelId(const FString& InLastKnownLevelId)
{
	if (!CanWriteProfile(TEXT("SetLastKnownLevelId")))
	{
		return;
	}
	LastKnownLevelId = InLastKnownLevelId.TrimStartAndEnd();
	bServerProfileLoaded = true;
	OnServerProfileSnapshotChanged();
}

void AOstrelPlayerState::ClearAuthenticatedProfile()
{
	if (!CanWriteProfile(TEXT("ClearAuthenticatedProfile")))
	{
		return;
	}
	AccountId.Empty();
	AuthenticatedDisplayName.Empty();
	bLoginDatabaseValidated = false;
	ProfileId.Empty();
	SaveSlotId.Empty();
	LastKnownLevelId.Empty();
	bServerProfileLoaded = false;
	// Both hooks run after all the fields are cleared, so a listener to either one sees no
	// leftover from the other group.
	OnAuthenticatedProfileChanged();
	OnServerProfileSnapshotChanged();
}

// Replication calls this on clients only; on the server the setters call the hook directly.
void AOstrelPlayerState::OnRep_AuthenticatedProfile()
{
	OnAuthenticatedProfileChanged();
}

void AOstrelPlayerState::OnRep_ServerProfileSnapshot()
{
	OnServerProfileSnapshotChanged();
}
