#pragma once

#include "Engine/Components/ActorComponent.h"

#include "OstrelVoiceChat.generated.h"

class APlayerState;

// A player's proximity voice, hosted by the player state. The push-to-talk key starts and stops transmission.
UCLASS()
class UOstrelVoiceChat : public UActorComponent
{
	GENERATED_BODY()

public:
	explicit UOstrelVoiceChat(const FObjectInitializer& ObjectInitializer = FObjectInitializer::Get());

	// Whether the player takes part in chat and voice: an Ostrel player state whose login the account database
	// validated, with an account id and a loaded server profile, controlling an Ostrel player that accepts gameplay input.
	static bool IsActiveParticipant(const APlayerState* PlayerState);

	// Transmits only for an active participant; a player still joining or changing levels stays silent.
	UFUNCTION(BlueprintCallable, Category = "Voice")
	void StartTransmitting();
	// Always stops, whatever the player's state, so a closed input gate can never leave the microphone open.
	UFUNCTION(BlueprintCallable, Category = "Voice")
	void StopTransmitting();
	UFUNCTION(BlueprintPure, Category = "Voice")
	bool IsTransmitting() const { return bTransmitting; }

private:
	bool bTransmitting = false;
};
