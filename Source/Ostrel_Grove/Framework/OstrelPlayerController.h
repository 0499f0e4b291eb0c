#pragma once

#include "Engine/GameFramework/PlayerController.h"

#include "OstrelPlayerController.generated.h"

// The player controller of every player (the game mode's PlayerControllerClass). It adds no data: it logs each
// change of ownership, takes a final progress snapshot while a leaving player's pawn still exists, keeps the reason
// when the server sends the client back to the main menu, and refuses remote console commands and cheats.
UCLASS(Config = Game)
class AOstrelPlayerController : public APlayerController
{
	GENERATED_BODY()

public:
	explicit AOstrelPlayerController(const FObjectInitializer& ObjectInitializer = FObjectInitializer::Get());

	void OnRep_Pawn() override;
	void ClientReturnToMainMenuWithTextReason_Implementation(const FText& ReturnReason) override;
	// A client never runs console commands on the server.
	void ServerExecRPC_Implementation(const FString& Msg) override;
	void SetPlayer(UPlayer* InPlayer) override;
	// No cheat manager, whatever the game mode allows.
	void AddCheats(bool bForce = false) override;
	void PawnLeavingGame() override;

protected:
	void OnPossess(APawn* InPawn) override;
	void OnUnPossess() override;

private:
	// One "Controller ownership" line with the event name and the controller's ownership flags.
	void LogOwnership(const TCHAR* Event) const;
	// Freezes the local pawn and abandons its arrival, so nothing moves while the client leaves.
	void AbandonLocalArrival();
};
