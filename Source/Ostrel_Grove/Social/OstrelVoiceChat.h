#pragma once

#include "Audio/OpusVoiceCodec.h"
#include "Audio/VoiceCapture.h"
#include "Core/Map.h"
#include "Core/Set.h"
#include "Core/SharedPointer.h"
#include "Core/Text.h"
#include "CoreUObject/WeakObjectPtr.h"
#include "Engine/Components/ActorComponent.h"
#include "Ostrel_Grove/Social/OstrelVoiceFrame.h"

#include "OstrelVoiceChat.generated.h"

class AOstrelPlayerState;
class APlayerController;
class APlayerState;
class UAudioComponent;
class UOstrelGameUserSettings;
class USoundWaveProcedural;

// A player's proximity voice, hosted by the player state, so every machine has one per player. The owning client
// captures the microphone in 40 ms blocks, encodes them and sends them to the server, which relays each block to the
// players who can hear the speaker (same level, within 30 m); each listening client decodes every speaker on its own.
// Muting is each listener's own and lasts as long as the muted player's connection.
UCLASS()
class UOstrelVoiceChat : public UActorComponent
{
	GENERATED_BODY()

public:
	explicit UOstrelVoiceChat(const FObjectInitializer& ObjectInitializer = FObjectInitializer::Get());

	// The capture and codec format: 16 kHz mono, signed 16-bit samples, cut into blocks of 40 ms.
	static constexpr int32 SampleRate = 16000;
	static constexpr int32 NumChannels = 1;
	static constexpr int32 BlockBytes = 1280;
	// The newest 120 ms of captured samples are kept; older ones are dropped to keep the latency bounded.
	static constexpr int32 MaxCaptureBufferBytes = 3840;
	// A capture claiming more than this (a second of audio) has stalled and is reopened.
	static constexpr uint32 MaxCaptureAvailableBytes = 32000;
	static constexpr int32 MaxFollowedSpeakers = 16;

	// Whether the player takes part in chat and voice: an Ostrel player state whose login the account database
	// validated, with an account id and a loaded server profile, controlling an Ostrel player that accepts gameplay input.
	static bool IsActiveParticipant(const APlayerState* PlayerState);
	// Listener hears Speaker: two different active participants on the same level within 30 m of each other.
	static bool CanHear(const APlayerState* Speaker, const APlayerState* Listener);
	// The shape the Opus voice encoder gives a packet: 4 to 1,024 bytes, one or two frames, an end offset table that
	// never decreases and ends exactly at the end of the frame data.
	static bool IsValidVoicePacket(const TArray<uint8>& Payload);

	// Push-to-talk pressed: held only while the player is an active participant, so a player still joining or
	// changing levels stays silent.
	UFUNCTION(BlueprintCallable, Category = "Voice")
	void StartTransmitting();
	// Push-to-talk released: always lets go, whatever the player's state, so a closed input gate never keeps it held.
	UFUNCTION(BlueprintCallable, Category = "Voice")
	void StopTransmitting();
	bool IsPushToTalkHeld() const { return bPushToTalkHeld; }
	// A block went out less than 0.15 s ago.
	UFUNCTION(BlueprintPure, Category = "Voice")
	bool IsTransmitting() const { return bSpeaking; }
	// The level (0..1) of the last block the microphone gave.
	UFUNCTION(BlueprintPure, Category = "Voice")
	float GetCurrentVoiceVolume() const { return CurrentInputLevel; }
	bool IsMicrophoneUnavailable() const { return bMicrophoneUnavailable; }

	// Mutes or unmutes, for this listener only, the player who carries PlayerId now. The mute holds that player's
	// state, not the number: it ends when the player reconnects, and a number nobody carries mutes nobody. The own
	// player is never muted.
	UFUNCTION(BlueprintCallable, Category = "Voice")
	void SetPlayerMuted(int32 PlayerId, bool bMuted);
	UFUNCTION(BlueprintPure, Category = "Voice")
	bool IsPlayerMuted(int32 PlayerId) const;
	// A frame of Speaker arrived here less than 0.25 s ago.
	bool IsPlayerSpeaking(const APlayerState* Speaker) const;
	// The local player's voice line for the chat widget.
	FText GetVoiceStatusText() const;

	// One encoded block from the owning client; the server checks the speaker, the rate, the packet and the sequence
	// and relays it to everyone who can hear the speaker.
	UFUNCTION(Server, Unreliable)
	void ServerSendVoice(const FOstrelVoiceFrame& Frame);
	virtual void ServerSendVoice_Implementation(const FOstrelVoiceFrame& Frame);
	// A relayed block of Speaker, sent on the listener's own component.
	UFUNCTION(Client, Unreliable)
	void ClientReceiveVoice(AOstrelPlayerState* Speaker, const FOstrelVoiceFrame& Frame);
	virtual void ClientReceiveVoice_Implementation(AOstrelPlayerState* Speaker, const FOstrelVoiceFrame& Frame);

	void TickComponent(float DeltaTime, ELevelTick TickType, FActorComponentTickFunction* ThisTickFunction) override;
	void EndPlay(const EEndPlayReason::Type EndPlayReason) override;

	// Per speaker, the component that plays that speaker here, from the speaker's pawn.
	UPROPERTY()
	TMap<TObjectPtr<AOstrelPlayerState>, TObjectPtr<UAudioComponent>> Playback;
	// Per speaker, the wave that receives that speaker's decoded audio.
	UPROPERTY()
	TMap<TObjectPtr<AOstrelPlayerState>, TObjectPtr<USoundWaveProcedural>> Waves;

private:
	// What a listening client follows of one speaker.
	struct FSpeakerState
	{
		TSharedPtr<IVoiceDecoder> Decoder;
		uint16 LastSequence = 0;
		double LastPacketTime = 0.0;
		bool bHasSequence = false;
	};

	// The own player state when this component does its client work here: it belongs to a locally controlled
	// player on a machine that is not a dedicated server.
	AOstrelPlayerState* GetLocalOwnerState() const;
	double GetNow() const;
	void RemoveDeadMutes();

	// Capture and sending, on the owning client.
	// Whether the microphone may stay open this tick; clears push-to-talk when a menu or the player's state forbids it.
	bool UpdateCaptureGate(const UOstrelGameUserSettings* Settings, const AOstrelPlayerState& OwnState);
	bool EnsureCapture(double Now);
	void MarkMicrophoneUnavailable(double Now);
	void DrainCapture(double Now);
	void SendCompleteBlocks(double Now, float ActivationThreshold);
	void StopCapture();

	// Relay, on the server.
	bool ConsumeRelayToken(double Now);
	bool AcceptRelaySequence(uint16 Sequence);

	// Playback, on the listening client.
	void UpdatePlayback(const UOstrelGameUserSettings* Settings, const AOstrelPlayerState& OwnState, double Now);
	// Queues decoded samples of Speaker on its wave, making the wave and its component on the first.
	void PlayDecoded(AOstrelPlayerState* Speaker, const uint8* Samples, int32 NumBytes, float Volume);
	UAudioComponent* CreateSpeakerPlayback(AOstrelPlayerState* Speaker);
	void ReleaseSpeaker(AOstrelPlayerState* Speaker);
	void ReleaseAllSpeakers();

	TMap<TWeakObjectPtr<AOstrelPlayerState>, FSpeakerState> SpeakerStates;
	TSet<TWeakObjectPtr<AOstrelPlayerState>> MutedPlayers;

	TSharedPtr<IVoiceCapture> VoiceCapture;
	TSharedPtr<IVoiceEncoder> VoiceEncoder;
	TArray<uint8> CaptureBuffer;
	bool bPushToTalkHeld = false;
	bool bSpeaking = false;
	bool bMicrophoneUnavailable = false;
	float CurrentInputLevel = 0.0f;
	double OpenMicHoldUntil = 0.0;
	double CaptureRetryTime = 0.0;
	double LastSentTime = -1.0;
	uint16 OutgoingSequence = 0;

	// Server side: 25 frames a second with bursts of 3, and the last sequence relayed.
	double RelayTokens = 3.0;
	double RelayLastTime = -1.0;
	bool bHasRelayedSequence = false;
	uint16 LastRelayedSequence = 0;
};
