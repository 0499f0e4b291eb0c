/*
 * Carries voice between nearby players. On the speaker's machine TickComponent opens the
 * microphone when the settings and the player's state allow it, cuts the sound into fixed blocks,
 * encodes them and sends them to the server. The server checks each frame and passes it to the
 * voice component of every player who can hear the speaker, where it is checked again, decoded and
 * queued on a sound placed at the speaker. What a listener keeps per speaker lies in
 * SpeakerStates, Playback and Waves, which ReleaseSpeaker clears together. Capture and playback
 * are independent, so a closed microphone does not stop the player from hearing others.
 */
#include "Ostrel_Grove/Social/OstrelVoiceChat.h"

#include "Audio/VoiceModule.h"
#include "Engine/Assets/SoundWaveProcedural.h"
#include "Engine/Components/AudioComponent.h"
#include "Engine/Components/SceneComponent.h"
#include "Engine/GameFramework/PlayerController.h"
#include "Engine/World/ActorIterator.h"
#include "Engine/World/World.h"
#include "Ostrel_Grove/Framework/OstrelPlayerState.h"
#include "Ostrel_Grove/Player/OstrelPlayer.h"
#include "Ostrel_Grove/Social/OstrelChat.h"
#include "Ostrel_Grove/UI/OstrelGameUserSettings.h"

#include <algorithm>
#include <cmath>

namespace
{
constexpr int32 MinPacketBytes = 4;
constexpr int32 MaxPacketFrames = 2;
constexpr int32 EncoderBitRate = 24000;
constexpr int32 EncoderComplexity = 1;
constexpr double SpeakingSeconds = 0.15;
// A remote player counts as speaking for this long after the last accepted packet, which bridges
// the short gaps between packets.
constexpr double HeardSpeakingSeconds = 0.25;
constexpr double OpenMicHoldSeconds = 0.2;
constexpr double CaptureRetrySeconds = 5.0;
constexpr double SpeakerSilenceSeconds = 1.0;
// The server's budget for each speaker: one frame per 0.04 s on average, with at most 3 saved up
// after a pause.
constexpr double RelayFramesPerSecond = 25.0;
constexpr double RelayBurst = 3.0;
// More than 0.2 s waiting to be played: the listener has fallen behind, so the backlog goes.
constexpr int32 MaxQueuedPlaybackBytes = 6400;
// Full volume within 5 m, silent at 30 m.
constexpr double PlaybackInnerRadius = 500.0;
// Added to the inner radius this makes 3000 cm, the same distance as
// UOstrelChat::LocalRangeSquared. If one changes alone, voices are cut off while still audible or
// relayed while silent.
constexpr float PlaybackFalloffDistance = 2500.0f;

// Root mean square of the first block's samples, full scale 1.
float BlockLevel(const uint8* Block)
{
	// Reads exactly BlockBytes, so the caller must hold at least one full block.
	const int16* Samples = reinterpret_cast<const int16*>(Block);
	constexpr int32 NumSamples = UOstrelVoiceChat::BlockBytes / static_cast<int32>(sizeof(int16));
	double SumOfSquares = 0.0;
	for (int32 Index = 0; Index < NumSamples; ++Index)
	{
		const double Sample = Samples[Index] / 32768.0;
		SumOfSquares += Sample * Sample;
	}
	return static_cast<float>(std::sqrt(SumOfSquares / NumSamples));
}
} // namespace

UOstrelVoiceChat::UOstrelVoiceChat(const FObjectInitializer& ObjectInitializer) : Super(ObjectInitializer)
{
	// The server and client calls travel through this component, so it has to exist on both sides.
	SetIsReplicatedByDefault(true);
	PrimaryComponentTick.bCanEverTick = true;
}

// The common gate for speaking and hearing. A null state, or one of another class, fails the cast
// and gives false.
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

bool UOstrelVoiceChat::CanHear(const APlayerState* Speaker, const APlayerState* Listener)
{
	if (!Speaker || !Listener || Speaker == Listener || !IsActiveParticipant(Speaker) || !IsActiveParticipant(Listener))
	{
		return false;
	}
	// The casts cannot give null here, because IsActiveParticipant returned true for both states
	// and does so only after the same cast succeeded.
	const AOstrelPlayerState& SpeakerState = *Cast<AOstrelPlayerState>(Speaker);
	const AOstrelPlayerState& ListenerState = *Cast<AOstrelPlayerState>(Listener);
	return UOstrelChat::IsWithinLocalRange(SpeakerState.GetLastKnownLevelId(), UOstrelChat::GetPlayerPosition(SpeakerState),
		ListenerState.GetLastKnownLevelId(), UOstrelChat::GetPlayerPosition(ListenerState));
}

// Checks the packet's frame table before anything decodes it. The first byte is the number of
// frames, then come the end offsets of the frames, counted from the start of the data, then the
// data itself. The sender, the server and the listener all apply this check.
bool UOstrelVoiceChat::IsValidVoicePacket(const TArray<uint8>& Payload)
{
	const int32 Size = Payload.Num();
	if (Size < MinPacketBytes || Size > FOstrelVoiceFrame::MaxPayloadBytes)
	{
		return false;
	}
	const int32 NumFrames = Payload[0];
	const int32 HeaderSize = OpusVoicePacket::HeaderBytes + NumFrames * OpusVoicePacket::OffsetBytes;
	// The size test must come before the loop, which reads one offset per frame from the header.
	if (NumFrames < 1 || NumFrames > MaxPacketFrames || Size < HeaderSize)
	{
		return false;
	}
	const int32 DataSize = Size - HeaderSize;
	int32 Previous = 0;
	for (int32 Frame = 0; Frame < NumFrames; ++Frame)
	{
		const int32 End = OpusVoicePacket::ReadOffset(Payload.GetData(), Frame);
		// Ends may not run backwards or past the data. With 40 data bytes, ends of 25 and 40 pass,
		// while 25 and 20 or 25 and 41 fail.
		if (End < Previous || End > DataSize)
		{
			return false;
		}
		Previous = End;
	}
	// The last frame has to end exactly where the packet does, so neither trailing bytes nor a
	// packet without data is accepted.
	return Previous != 0 && Previous == DataSize;
}

void UOstrelVoiceChat::StartTransmitting()
{
	if (IsActiveParticipant(GetOwner<APlayerState>()))
	{
		// Only records the key; the next tick opens the microphone if the capture gate agrees.
		bPushToTalkHeld = true;
	}
}

void UOstrelVoiceChat::StopTransmitting()
{
	// Without open mic the next tick closes the capture, and a remainder shorter than one block is
	// dropped unsent.
	bPushToTalkHeld = false;
}

// Mutes on this component only; nothing is sent to the server. An id that matches no other player
// changes nothing.
void UOstrelVoiceChat::SetPlayerMuted(int32 PlayerId, bool bMuted)
{
	const AActor* Own = GetOwner();
	for (TActorIterator<AOstrelPlayerState> It(GetWorld()); It; ++It)
	{
		AOstrelPlayerState* Other = *It;
		if (Other == Own || Other->GetPlayerId() != PlayerId)
		{
			continue;
		}
		if (bMuted)
		{
			MutedPlayers.Add(Other);
			// Cuts off sound that is already queued. Later packets are refused in
			// ClientReceiveVoice before they can create a new entry.
			ReleaseSpeaker(Other);
		}
		else
		{
			MutedPlayers.Remove(Other);
		}
	}
}

bool UOstrelVoiceChat::IsPlayerMuted(int32 PlayerId) const
{
	for (const TWeakObjectPtr<AOstrelPlayerState>& Muted : MutedPlayers)
	{
		if (const AOstrelPlayerState* State = Muted.Get(); State && State->GetPlayerId() == PlayerId)
		{
			return true;
		}
	}
	return false;
}

void UOstrelVoiceChat::RemoveDeadMutes()
{
	// The dead references are collected first, because removing them while walking the set would
	// disturb the iteration.
	TArray<TWeakObjectPtr<AOstrelPlayerState>> Dead;
	for (const TWeakObjectPtr<AOstrelPlayerState>& Muted : MutedPlayers)
	{
		if (!Muted.IsValid())
		{
			Dead.Add(Muted);
		}
	}
	for (const TWeakObjectPtr<AOstrelPlayerState>& Muted : Dead)
	{
		MutedPlayers.Remove(Muted);
	}
}

bool UOstrelVoiceChat::IsPlayerSpeaking(const APlayerState* Speaker) const
{
	const FSpeakerState* Entry = SpeakerStates.Find(TWeakObjectPtr<AOstrelPlayerState>(Cast<AOstrelPlayerState>(Speaker)));
	// With a last packet at 10.0 the speaker still counts at 10.2 and no longer at 10.3.
	return Entry && Speaker && GetNow() - Entry->LastPacketTime < HeardSpeakingSeconds;
}

// The first matching case wins: a missing microphone hides the speaking state, and speaking hides
// the idle texts for open mic and push to talk.
FText UOstrelVoiceChat::GetVoiceStatusText() const
{
	const UOstrelGameUserSettings* Settings = UOstrelGameUserSettings::GetOstrelGameUserSettings();
	if (!Settings || !Settings->bVoiceEnabled)
	{
		return INVTEXT("Voice off");
	}
	if (bMicrophoneUnavailable)
	{
		return INVTEXT("Microphone unavailable · check your device and Windows permissions");
	}
	if (bSpeaking)
	{
		return INVTEXT("Speaking · nearby players (30 m)");
	}
	if (Settings->bVoiceOpenMic)
	{
		return INVTEXT("Open mic · nearby players (30 m)");
	}
	return INVTEXT("Voice · hold V / D-pad down (30 m)");
}

// Null on a dedicated server and on the copies of other players' components, which keeps capture
// and playback to the one component whose player sits at this machine.
AOstrelPlayerState* UOstrelVoiceChat::GetLocalOwnerState() const
{
	if (IsNetMode(NM_DedicatedServer))
	{
		return nullptr;
	}
	AOstrelPlayerState* OwnState = GetOwner<AOstrelPlayerState>();
	const APlayerController* Controller = OwnState ? OwnState->GetPlayerController() : nullptr;
	return Controller && Controller->IsLocalController() ? OwnState : nullptr;
}

double UOstrelVoiceChat::GetNow() const
{
	const UWorld* World = GetWorld();
	return World ? World->GetTimeSeconds() : 0.0;
}

void UOstrelVoiceChat::TickComponent(float DeltaTime, ELevelTick TickType, FActorComponentTickFunction* ThisTickFunction)
{
	Super::TickComponent(DeltaTime, TickType, ThisTickFunction);
	AOstrelPlayerState* OwnState = GetLocalOwnerState();
	if (!OwnState)
	{
		return;
	}
	const double Now = GetNow();
	const UOstrelGameUserSettings* Settings = UOstrelGameUserSettings::GetOstrelGameUserSettings();

	RemoveDeadMutes();
	// Runs before the capture checks, which may return early, so that voices keep moving and get
	// released while the microphone is closed.
	UpdatePlayback(Settings, *OwnState, Now);
	// The gate must come first: it closes the microphone and forgets the key even while a retry is
	// still waiting.
	if (!UpdateCaptureGate(Settings, *OwnState) || Now < CaptureRetryTime || !EnsureCapture(Now))
	{
		return;
	}
	bMicrophoneUnavailable = false;
	// Lets the speaking mark outlast the gap between two sent blocks; a negative LastSentTime
	// means nothing was sent yet. DrainCapture may set the mark again in this same tick.
	bSpeaking = LastSentTime >= 0.0 && Now - LastSentTime < SpeakingSeconds;
	DrainCapture(Now);
}

bool UOstrelVoiceChat::UpdateCaptureGate(const UOstrelGameUserSettings* Settings, const AOstrelPlayerState& OwnState)
{
	const APlayerController* Controller = OwnState.GetPlayerController();
	// A menu or the chat entry shows the cursor: the player is not talking to the room then.
	if (!Settings || !Settings->bVoiceEnabled || !IsActiveParticipant(&OwnState) || !Controller || Controller->ShouldShowMouseCursor())
	{
		// Forgetting the key means that speech does not resume by itself when the menu closes;
		// StartTransmitting has to be called again.
		bPushToTalkHeld = false;
		StopCapture();
		return false;
	}
	if (!bPushToTalkHeld && !Settings->bVoiceOpenMic)
	{
		StopCapture();
		return false;
	}
	return true;
}

// Creates only what is missing. The encoder outlives StopCapture, while the capture is made anew
// each time the microphone opens.
bool UOstrelVoiceChat::EnsureCapture(double Now)
{
	if (!VoiceCapture || !VoiceEncoder)
	{
		FVoiceModule& Voice = FVoiceModule::Get();
		if (!VoiceCapture)
		{
			VoiceCapture = Voice.CreateVoiceCapture(FString(), SampleRate, NumChannels);
		}
		if (!VoiceEncoder)
		{
			VoiceEncoder = Voice.CreateVoiceEncoder(SampleRate, NumChannels, EAudioEncodeHint::VoiceEncode_Voice);
			if (VoiceEncoder)
			{
				VoiceEncoder->SetBitrate(EncoderBitRate);
				VoiceEncoder->SetComplexity(EncoderComplexity);
			}
		}
	}
	if (!VoiceCapture || !VoiceEncoder || (!VoiceCapture->IsCapturing() && !VoiceCapture->Start()))
	{
		MarkMicrophoneUnavailable(Now);
		return false;
	}
	return true;
}

void UOstrelVoiceChat::MarkMicrophoneUnavailable(double Now)
{
	bMicrophoneUnavailable = true;
	// A failure at 20.0 blocks the next attempt until 25.0, so a missing device is not tried on
	// every tick.
	CaptureRetryTime = Now + CaptureRetrySeconds;
	// Drops the failed capture, so the retry begins with a new one.
	StopCapture();
}

void UOstrelVoiceChat::DrainCapture(double Now)
{
	uint32 Available = 0;
	const EVoiceCaptureState::Type State = VoiceCapture->GetCaptureState(Available);
	if (State == EVoiceCaptureState::Error)
	{
		MarkMicrophoneUnavailable(Now);
		return;
	}
	if (State != EVoiceCaptureState::Ok || Available == 0)
	{
		return;
	}
	// The backlog is too old to be worth sending. Closing the capture discards it, and since no
	// retry time is set, the next tick may open the microphone again at once.
	if (Available > MaxCaptureAvailableBytes)
	{
		StopCapture();
		return;
	}
	TArray<uint8> Read;
	Read.SetNum(static_cast<int32>(Available));
	uint32 ReadBytes = 0;
	if (VoiceCapture->GetVoiceData(Read.GetData(), Available, ReadBytes) == EVoiceCaptureState::Ok && ReadBytes <= Available &&
		ReadBytes % sizeof(int16) == 0)
	{
		CaptureBuffer.Append(Read.GetData(), static_cast<int32>(ReadBytes));
		if (CaptureBuffer.Num() > MaxCaptureBufferBytes)
		{
			// Drops the oldest sound and keeps the newest, which bounds the delay.
			CaptureBuffer.RemoveAt(0, CaptureBuffer.Num() - MaxCaptureBufferBytes);
		}
	}
	const UOstrelGameUserSettings* Settings = UOstrelGameUserSettings::GetOstrelGameUserSettings();
	SendCompleteBlocks(Now, Settings ? Settings->VoiceActivationThreshold : 0.0f);
}

void UOstrelVoiceChat::SendCompleteBlocks(double Now, float ActivationThreshold)
{
	while (CaptureBuffer.Num() >= BlockBytes)
	{
		CurrentInputLevel = BlockLevel(CaptureBuffer.GetData());
		if (CurrentInputLevel >= ActivationThreshold)
		{
			// Keeps open mic running over quiet word endings: a loud block at 10.0 lets quieter
			// blocks through until 10.2. The threshold also applies while the key is held, but
			// there the key alone is enough to send.
			OpenMicHoldUntil = Now + OpenMicHoldSeconds;
		}
		if (bPushToTalkHeld || Now < OpenMicHoldUntil)
		{
			// A block that fails to encode still uses up its number, so the listeners see the gap.
			++OutgoingSequence;
			FOstrelVoiceFrame Frame;
			Frame.Sequence = OutgoingSequence;
			Frame.Payload.SetNum(FOstrelVoiceFrame::MaxPayloadBytes);
			// Goes in as the room available and comes back as the number of bytes written.
			uint32 EncodedBytes = FOstrelVoiceFrame::MaxPayloadBytes;
			VoiceEncoder->Encode(CaptureBuffer.GetData(), BlockBytes, Frame.Payload.GetData(), EncodedBytes);
			// The limit keeps the array within its maximum even if the encoder reports more; the
			// test below then refuses such a frame.
			Frame.Payload.SetNum(static_cast<int32>(std::min<uint32>(EncodedBytes, FOstrelVoiceFrame::MaxPayloadBytes)));
			if (EncodedBytes <= static_cast<uint32>(FOstrelVoiceFrame::MaxPayloadBytes) && IsValidVoicePacket(Frame.Payload))
			{
				ServerSendVoice(Frame);
				LastSentTime = Now;
				bSpeaking = true;
			}
		}
		// Every block is removed whether it was sent or not, so the loop ends with less than one
		// block left over for the next tick.
		CaptureBuffer.RemoveAt(0, BlockBytes);
	}
}

// Runs on every tick while the gate is closed, so it has to be harmless when nothing is open.
// OutgoingSequence is left alone: starting again at a low number would make the listeners take new
// frames for old ones.
void UOstrelVoiceChat::StopCapture()
{
	if (VoiceCapture)
	{
		VoiceCapture->Stop();
		VoiceCapture->Shutdown();
		VoiceCapture.Reset();
	}
	CaptureBuffer.Reset();
	bSpeaking = false;
	CurrentInputLevel = 0.0f;
	OpenMicHoldUntil = 0.0;
	if (VoiceEncoder)
	{
		// The next speech is not a continuation of the last, so the encoder forgets the earlier
		// sound but stays ready for use.
		VoiceEncoder->Reset();
	}
}

bool UOstrelVoiceChat::ConsumeRelayToken(double Now)
{
	if (RelayLastTime >= 0.0)
	{
		// Time refills the budget: with 0.5 tokens left, 0.02 s adds another 0.5 and one frame may
		// pass. A clock that runs backwards adds nothing.
		RelayTokens = std::min(RelayTokens + std::max(Now - RelayLastTime, 0.0) * RelayFramesPerSecond, RelayBurst);
	}
	// Advances on refused frames too; their refill was already added above, so no time is counted
	// twice.
	RelayLastTime = Now;
	if (RelayTokens < 1.0)
	{
		return false;
	}
	RelayTokens -= 1.0;
	return true;
}

bool UOstrelVoiceChat::AcceptRelaySequence(uint16 Sequence)
{
	// Refuses repeated and late frames. The first frame is accepted with any number, as there is
	// nothing to compare it with.
	if (bHasRelayedSequence && !FOstrelVoiceFrame::IsNewerSequence(Sequence, LastRelayedSequence))
	{
		return false;
	}
	bHasRelayedSequence = true;
	LastRelayedSequence = Sequence;
	return true;
}

void UOstrelVoiceChat::ServerSendVoice_Implementation(const FOstrelVoiceFrame& Frame)
{
	AOstrelPlayerState* Speaker = GetOwner<AOstrelPlayerState>();
	UWorld* World = GetWorld();
	// The order matters: a malformed frame still costs a token, so it counts against the rate, but
	// it never reaches AcceptRelaySequence and cannot move the sequence forward. The speaker is
	// the component's owner and is not read from the frame.
	if (!World || !IsActiveParticipant(Speaker) || !ConsumeRelayToken(World->GetTimeSeconds()) || !IsValidVoicePacket(Frame.Payload) ||
		!AcceptRelaySequence(Frame.Sequence))
	{
		return;
	}
	for (TActorIterator<AOstrelPlayerState> It(World); It; ++It)
	{
		if (!CanHear(Speaker, *It))
		{
			continue;
		}
		if (UOstrelVoiceChat* ListenerVoice = It->FindComponentByClass<UOstrelVoiceChat>())
		{
			// Called on the listener's own component, so the frame goes to that listener's
			// machine.
			ListenerVoice->ClientReceiveVoice(Speaker, Frame);
		}
	}
}

void UOstrelVoiceChat::ClientReceiveVoice_Implementation(AOstrelPlayerState* Speaker, const FOstrelVoiceFrame& Frame)
{
	const AOstrelPlayerState* OwnState = GetLocalOwnerState();
	const UOstrelGameUserSettings* Settings = UOstrelGameUserSettings::GetOstrelGameUserSettings();
	// The listener repeats the hearing test with its own view of both players, and a frame that
	// arrives after voice was switched off is dropped.
	if (!OwnState || !Settings || !Settings->bVoiceEnabled || !CanHear(Speaker, OwnState))
	{
		return;
	}
	const TWeakObjectPtr<AOstrelPlayerState> SpeakerKey(Speaker);
	if (MutedPlayers.Contains(SpeakerKey) || !IsValidVoicePacket(Frame.Payload))
	{
		return;
	}
	// A new speaker is ignored while all places are taken; those already followed go on being
	// heard.
	if (!SpeakerStates.Contains(SpeakerKey) && SpeakerStates.Num() >= MaxFollowedSpeakers)
	{
		return;
	}
	FSpeakerState& Entry = SpeakerStates.FindOrAdd(SpeakerKey);
	if (Entry.bHasSequence && !FOstrelVoiceFrame::IsNewerSequence(Frame.Sequence, Entry.LastSequence))
	{
		return;
	}
	if (!Entry.Decoder)
	{
		Entry.Decoder = FVoiceModule::Get().CreateVoiceDecoder(SampleRate, NumChannels);
		if (!Entry.Decoder)
		{
			// Removes the entry made above, which would otherwise hold a place without being able
			// to decode.
			SpeakerStates.Remove(SpeakerKey);
			return;
		}
	}
	// Frames were lost: the decoder's prediction no longer matches the stream.
	if (Entry.bHasSequence && static_cast<uint16>(Frame.Sequence - Entry.LastSequence) != 1)
	{
		// The 16-bit difference stays right when the number wraps: 65535 followed by 0 is a step
		// of 1 and needs no reset, while 10 followed by 13 is a step of 3 and does.
		Entry.Decoder->Reset();
	}
	Entry.LastSequence = Frame.Sequence;
	Entry.bHasSequence = true;
	Entry.LastPacketTime = GetNow();

	constexpr uint32 DecodeBufferBytes = 8192;
	TArray<uint8> Decoded;
	Decoded.SetNum(DecodeBufferBytes);
	// As with the encoder, the capacity goes in and the decoded size comes out.
	uint32 DecodedBytes = DecodeBufferBytes;
	Entry.Decoder->Decode(Frame.Payload.GetData(), static_cast<uint32>(Frame.Payload.Num()), Decoded.GetData(), DecodedBytes);
	if (DecodedBytes == 0 || DecodedBytes > static_cast<uint32>(BlockBytes))
	{
		// Removes the speaker's entry with its decoder and sequence, so the next packet starts
		// afresh. Entry refers into that map and must not be used after this call.
		ReleaseSpeaker(Speaker);
		return;
	}
	PlayDecoded(Speaker, Decoded.GetData(), static_cast<int32>(DecodedBytes), Settings->VoiceIncomingVolume);
}

void UOstrelVoiceChat::PlayDecoded(AOstrelPlayerState* Speaker, const uint8* Samples, int32 NumBytes, float Volume)
{
	UAudioComponent* Audio = nullptr;
	if (const TObjectPtr<UAudioComponent>* Existing = Playback.Find(Speaker))
	{
		Audio = Existing->Get();
	}
	USoundWaveProcedural* Wave = nullptr;
	if (const TObjectPtr<USoundWaveProcedural>* ExistingWave = Waves.Find(Speaker))
	{
		Wave = ExistingWave->Get();
	}
	// The sound and its component work only as a pair, so both are made again if either is
	// missing.
	if (!Audio || !Wave)
	{
		Audio = CreateSpeakerPlayback(Speaker);
		Wave = Waves.FindRef(Speaker);
	}
	if (!Audio || !Wave)
	{
		return;
	}
	if (Wave->GetAvailableAudioByteCount() > MaxQueuedPlaybackBytes)
	{
		// The backlog is cleared before the new block is queued, so the newest sound survives.
		Wave->ResetAudio();
	}
	Wave->QueueAudio(Samples, NumBytes);
	Audio->SetWorldLocation(UOstrelChat::GetPlayerPosition(*Speaker));
	Audio->SetVolumeMultiplier(Volume);
	if (!Audio->IsPlaying())
	{
		Audio->Play(0.0f);
	}
}

UAudioComponent* UOstrelVoiceChat::CreateSpeakerPlayback(AOstrelPlayerState* Speaker)
{
	AActor* Owner = GetOwner();
	if (!Owner)
	{
		return nullptr;
	}
	USoundWaveProcedural* Wave = NewObject<USoundWaveProcedural>(this);
	Wave->SetSampleRate(SampleRate);
	Wave->NumChannels = NumChannels;
	// Samples arrive while the sound plays, so it has no length of its own at which to end.
	Wave->Duration = INDEFINITELY_LOOPING_DURATION;

	UAudioComponent* Audio = NewObject<UAudioComponent>(Owner);
	Audio->bAutoActivate = false;
	// The component must survive pauses between packets; ReleaseSpeaker destroys it.
	Audio->bAutoDestroy = false;
	Audio->bAllowSpatialization = true;
	Audio->bOverrideAttenuation = true;
	FSoundAttenuationSettings& Attenuation = Audio->AttenuationOverrides;
	Attenuation.bAttenuate = true;
	Attenuation.bSpatialize = true;
	Attenuation.DistanceAlgorithm = EAttenuationDistanceModel::Linear;
	Attenuation.AttenuationShape = EAttenuationShape::Sphere;
	// For a sphere only the first value is used, as the radius.
	Attenuation.AttenuationShapeExtents = FVector(PlaybackInnerRadius, 0.0, 0.0);
	Attenuation.FalloffDistance = PlaybackFalloffDistance;
	Audio->RegisterComponent();
	Audio->SetSound(Wave);
	Waves.Add(Speaker, Wave);
	Playback.Add(Speaker, Audio);
	return Audio;
}

void UOstrelVoiceChat::UpdatePlayback(const UOstrelGameUserSettings* Settings, const AOstrelPlayerState& OwnState, double Now)
{
	const bool bVoiceOn = Settings && Settings->bVoiceEnabled;
	// ReleaseSpeaker changes Playback, so the speakers to drop are collected first and released
	// after the loop.
	TArray<AOstrelPlayerState*> Released;
	for (const auto& Pair : Playback)
	{
		AOstrelPlayerState* Speaker = Pair.Key.Get();
		const FSpeakerState* Entry = IsValid(Speaker) ? SpeakerStates.Find(TWeakObjectPtr<AOstrelPlayerState>(Speaker)) : nullptr;
		UAudioComponent* Audio = Pair.Value.Get();
		// A speaker last heard at 10.0 is released once the time passes 11.0, which also frees the
		// place for another. Moving out of range, or switching voice off, releases at the next
		// tick.
		if (!bVoiceOn || !Entry || !Audio || !CanHear(Speaker, &OwnState) || Now - Entry->LastPacketTime > SpeakerSilenceSeconds)
		{
			Released.Add(Speaker);
			continue;
		}
		// Moves the sound along with the speaker between packets, and a changed volume setting
		// takes effect without waiting for new speech.
		Audio->SetWorldLocation(UOstrelChat::GetPlayerPosition(*Speaker));
		Audio->SetVolumeMultiplier(Settings->VoiceIncomingVolume);
	}
	for (AOstrelPlayerState* Speaker : Released)
	{
		ReleaseSpeaker(Speaker);
	}
	// A speaker whose state was collected is left under a dead reference; it must not keep one of the followed places.
	TArray<TWeakObjectPtr<AOstrelPlayerState>> Departed;
	for (const auto& Pair : SpeakerStates)
	{
		if (!Pair.Key.IsValid())
		{
			Departed.Add(Pair.Key);
		}
	}
	for (const TWeakObjectPtr<AOstrelPlayerState>& Speaker : Departed)
	{
		SpeakerStates.Remove(Speaker);
	}
}

// Clears all that is kept for one speaker, so the next accepted packet builds decoder, sound and
// component anew. A speaker that is not followed is no error.
void UOstrelVoiceChat::ReleaseSpeaker(AOstrelPlayerState* Speaker)
{
	if (const TObjectPtr<UAudioComponent>* Found = Playback.Find(Speaker))
	{
		if (UAudioComponent* Audio = Found->Get())
		{
			Audio->Stop();
			Audio->DestroyComponent();
		}
	}
	Playback.Remove(Speaker);
	Waves.Remove(Speaker);
	SpeakerStates.Remove(TWeakObjectPtr<AOstrelPlayerState>(Speaker));
}

void UOstrelVoiceChat::ReleaseAllSpeakers()
{
	// The keys are copied because each release removes from Playback.
	TArray<AOstrelPlayerState*> Speakers;
	for (const auto& Pair : Playback)
	{
		Speakers.Add(Pair.Key.Get());
	}
	for (AOstrelPlayerState* Speaker : Speakers)
	{
		ReleaseSpeaker(Speaker);
	}
	// Also drops speakers who have an entry but never got a playback component.
	SpeakerStates.Empty();
}

void UOstrelVoiceChat::EndPlay(const EEndPlayReason::Type EndPlayReason)
{
	// Must come before the encoder is destroyed, because StopCapture still resets it.
	StopCapture();
	if (VoiceEncoder)
	{
		VoiceEncoder->Destroy();
		VoiceEncoder.Reset();
	}
	ReleaseAllSpeakers();
	Super::EndPlay(EndPlayReason);
}
