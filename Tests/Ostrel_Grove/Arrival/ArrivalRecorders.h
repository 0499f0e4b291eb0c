#pragma once

#include "Core/Text.h"
#include "Ostrel_Grove/Framework/OstrelPlayerController.h"
#include "Ostrel_Grove/Player/OstrelPlayer.h"

#include "ArrivalRecorders.generated.h"

// The survivor, writing down every arrival message that reaches this copy of it before handling it as usual: on
// the owner's copy the commits and confirmations, on the server's the acknowledgements.
UCLASS()
class AArrivalRecordingPlayer : public AOstrelPlayer
{
	GENERATED_BODY()

public:
	void ClientCommitLevelArrival_Implementation(const FOstrelArrivalCommit& Commit) override
	{
		ReceivedCommits.Add(Commit);
		Super::ClientCommitLevelArrival_Implementation(Commit);
	}
	void ServerAcknowledgeLevelArrival_Implementation(const FOstrelArrivalIdentity& Identity) override
	{
		ReceivedAcknowledgements.Add(Identity);
		Super::ServerAcknowledgeLevelArrival_Implementation(Identity);
	}
	void ClientConfirmLevelArrival_Implementation(const FOstrelArrivalIdentity& Identity) override
	{
		ReceivedConfirmations.Add(Identity);
		Super::ClientConfirmLevelArrival_Implementation(Identity);
	}

	TArray<FOstrelArrivalCommit> ReceivedCommits;
	TArray<FOstrelArrivalIdentity> ReceivedAcknowledgements;
	TArray<FOstrelArrivalIdentity> ReceivedConfirmations;
};

// The game's player controller, writing down every return-to-menu text it is told to show.
UCLASS()
class AArrivalRecordingController : public AOstrelPlayerController
{
	GENERATED_BODY()

public:
	void ClientReturnToMainMenuWithTextReason_Implementation(const FText& ReturnReason) override
	{
		ReturnReasons.Add(ReturnReason.ToString());
		Super::ClientReturnToMainMenuWithTextReason_Implementation(ReturnReason);
	}

	TArray<FString> ReturnReasons;
};
