// What a listening player's voice keeps of the speakers around it: the speaking window, the limit of followed
// speakers and their release after silence, driven by the frames it receives and by its world's clock.

#include "Audio/VoiceModule.h"
#include "CoreUObject/GarbageCollection.h"
#include "Engine/Assets/SoundWaveProcedural.h"
#include "Engine/Components/AudioComponent.h"
#include "Ostrel_Grove/Framework/OstrelPlayerState.h"
#include "Ostrel_Grove/Social/OstrelVoiceChat.h"
#include "Ostrel_Grove/Player/OstrelPlayerTestFixture.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>

namespace
{
// The listener is the base fixture's own player, with id 1. Speakers are spawned into the same
// world and their frames are handed straight to the receiving handler, so neither a network nor
// the server's relay takes part.
class OstrelVoiceListenerTest : public FOstrelPlayerTest
{
protected:
	void SetUp() override
	{
		FOstrelPlayerTest::SetUp();
		Own = Controller->GetPlayerState<AOstrelPlayerState>();
		ASSERT_NE(Own, nullptr);
		Admit(Own, 1);
		Voice = Own->FindComponentByClass<UOstrelVoiceChat>();
		ASSERT_NE(Voice, nullptr);
		Block = EncodeBlock();
	}

	// Gives a player what the voice asks for: an id, which muting goes by, an authenticated
	// profile, and a level. Everyone starts on the same level, because a speaker on another one is
	// not heard.
	static void Admit(AOstrelPlayerState* State, int32 PlayerId)
	{
		State->SetPlayerId(PlayerId);
		State->SetAuthenticatedProfile(FString::Printf(TEXT("acc-%d"), PlayerId), TEXT("Wanderer"), true);
		State->SetServerProfileSnapshot(TEXT("profile"), TEXT("slot"), TEXT("Level0"));
	}

	// An admitted speaker standing 5 m away.
	AOstrelPlayerState* AddSpeaker(int32 PlayerId)
	{
		AOstrelPlayerState* State = Cast<AOstrelPlayerState>(World->SpawnActor(AOstrelPlayerState::StaticClass()));
		AOstrelPlayer* Speaker = SpawnPlayer(FVector(500.0, 0.0, 98.0));
		// EXPECT and not ASSERT, since gtest's fatal checks can only be used in functions that
		// return void.
		EXPECT_NE(State, nullptr);
		EXPECT_NE(Speaker, nullptr);
		Admit(State, PlayerId);
		// Ties the pawn to the state. The tests reach the pawn through the state to move it, and
		// the playback takes its place from it.
		Speaker->SetPlayerState(State);
		Speaker->GetCharacterMovement()->SetMovementMode(MOVE_Walking);
		return State;
	}

	void Receive(AOstrelPlayerState* Speaker, uint16 Sequence, const TArray<uint8>* Payload = nullptr)
	{
		FOstrelVoiceFrame Frame;
		Frame.Sequence = Sequence;
		Frame.Payload = Payload ? *Payload : Block;
		// Runs the handler's body directly, as if the server's message had just arrived. No time
		// passes, so several frames can be received at the same moment.
		Voice->ClientReceiveVoice_Implementation(Speaker, Frame);
	}

	// Advances the world's clock (and ticks the voice) by Steps steps of 1/64 s, which the clock adds up exactly.
	void Advance(int32 Steps)
	{
		for (int32 Step = 0; Step < Steps; ++Step)
		{
			Tick(1.0f / 64.0f);
		}
	}

	static TArray<uint8> EncodeBlock()
	{
		const TSharedPtr<IVoiceEncoder> Encoder = FVoiceModule::Get().CreateVoiceEncoder(16000, 1, EAudioEncodeHint::VoiceEncode_Voice);
		TArray<uint8> Raw;
		// 640 samples of two bytes, which is 40 ms at 16,000 samples a second and makes one block.
		Raw.SetNum(1280);
		int16* Samples = reinterpret_cast<int16*>(Raw.GetData());
		for (int32 Index = 0; Index < 640; ++Index)
		{
			Samples[Index] = static_cast<int16>(std::sin(Index * 0.1727876) * 8000.0);
		}
		TArray<uint8> Packet;
		Packet.SetNum(1024);
		// Goes in as the room in Packet and comes back as the number of bytes written. Packet is
		// then cut to that size, or the unused bytes would count as data past the last offset and
		// the guard would refuse it.
		uint32 Size = 1024;
		Encoder->Encode(Raw.GetData(), 1280, Packet.GetData(), Size);
		Packet.SetNum(static_cast<int32>(Size));
		return Packet;
	}

	// Null when the speaker has no entry, which the tests read as the sign that it was released.
	UAudioComponent* PlaybackOf(AOstrelPlayerState* Speaker) const { return Voice->Playback.FindRef(Speaker).Get(); }
	USoundWaveProcedural* WaveOf(AOstrelPlayerState* Speaker) const { return Voice->Waves.FindRef(Speaker).Get(); }

public:
	// Open to the tables of cases, which change the listener's own settings.
	AOstrelPlayerState* Own = nullptr;
	UOstrelVoiceChat* Voice = nullptr;
	TArray<uint8> Block;
};

TEST_F(OstrelVoiceListenerTest, ASpeakerCountsAsSpeakingForAQuarterSecondAfterAFrame)
{
	AOstrelPlayerState* Speaker = AddSpeaker(2);
	// Checked first, so that the silence below can only come from the lack of a frame and not from
	// a speaker out of reach.
	ASSERT_TRUE(UOstrelVoiceChat::CanHear(Speaker, Own));
	EXPECT_FALSE(Voice->IsPlayerSpeaking(Speaker));
	Receive(Speaker, 1);
	EXPECT_TRUE(Voice->IsPlayerSpeaking(Speaker));
	Advance(15);
	EXPECT_TRUE(Voice->IsPlayerSpeaking(Speaker)) << "0.234 s later";
	// The sixteenth step makes exactly 0.25 s, and by then the speaker no longer counts: the end
	// of the window lies outside it.
	Advance(1);
	EXPECT_FALSE(Voice->IsPlayerSpeaking(Speaker)) << "0.25 s later";
	EXPECT_FALSE(Voice->IsPlayerSpeaking(nullptr));
}

TEST_F(OstrelVoiceListenerTest, FramesThatCannotBePlayedAreDropped)
{
	AOstrelPlayerState* Speaker = AddSpeaker(2);
	TArray<uint8> Garbled = Block;
	// A count of three frames is more than the guard allows.
	Garbled[0] = 3;
	Receive(Speaker, 1, &Garbled);
	EXPECT_FALSE(Voice->IsPlayerSpeaking(Speaker)) << "the guard refuses the packet";

	// Shaped like a packet, but no Opus frame: the decoder gives nothing and the speaker is let go.
	TArray<uint8> Noise;
	// One frame that ends at 3, with three bytes of data behind the offset, so the guard has
	// nothing to refuse.
	for (uint8 Byte : {1, 0, 3, 0, 0xff, 0xff, 0xff})
	{
		Noise.Add(Byte);
	}
	ASSERT_TRUE(UOstrelVoiceChat::IsValidVoicePacket(Noise));
	Receive(Speaker, 2, &Noise);
	EXPECT_FALSE(Voice->IsPlayerSpeaking(Speaker));
	// The same number as the noise before it. Had that frame's number been kept, this one would be
	// dropped as a repeat.
	Receive(Speaker, 2);
	EXPECT_TRUE(Voice->IsPlayerSpeaking(Speaker)) << "released, the speaker's numbering starts over";

	Settings->bVoiceEnabled = false;
	// A fresh speaker, because the first still counts as speaking and would hide whether a frame
	// was dropped.
	AOstrelPlayerState* Other = AddSpeaker(3);
	Receive(Other, 1);
	EXPECT_FALSE(Voice->IsPlayerSpeaking(Other)) << "voice turned off";
	Settings->bVoiceEnabled = true;

	// The voice is on again and frame 1 was never taken, so only the level can refuse this speaker
	// now.
	Other->SetLastKnownLevelId(TEXT("Poolrooms"));
	Receive(Other, 1);
	EXPECT_FALSE(Voice->IsPlayerSpeaking(Other)) << "the listener checks the range again";
	Receive(Own, 1);
	EXPECT_FALSE(Voice->IsPlayerSpeaking(Own)) << "the own voice is never played";
}

TEST_F(OstrelVoiceListenerTest, SixteenSpeakersAreFollowedAtOnceUntilOneFallsSilent)
{
	TArray<AOstrelPlayerState*> Speakers;
	// One speaker more than can be followed.
	for (int32 Index = 0; Index < UOstrelVoiceChat::MaxFollowedSpeakers + 1; ++Index)
	{
		Speakers.Add(AddSpeaker(10 + Index));
	}
	for (int32 Index = 0; Index < UOstrelVoiceChat::MaxFollowedSpeakers; ++Index)
	{
		Receive(Speakers[Index], 1);
	}
	AOstrelPlayerState* Seventeenth = Speakers.Last();
	Receive(Seventeenth, 1);
	EXPECT_TRUE(Voice->IsPlayerSpeaking(Speakers[0]));
	EXPECT_TRUE(Voice->IsPlayerSpeaking(Speakers[15]));
	EXPECT_FALSE(Voice->IsPlayerSpeaking(Seventeenth)) << "a 17th speaker waits";

	// All but the first keep talking; after a second of silence the first is released and makes room.
	for (int32 Step = 0; Step < 9; ++Step)
	{
		// Nine rounds of 8/64 s add up to 1.125 s, enough to release the silent first speaker. For
		// the others each gap is only 0.125 s, and their numbers rise from 2 to 10, so no frame is
		// dropped as old.
		Advance(8);
		for (int32 Index = 1; Index < UOstrelVoiceChat::MaxFollowedSpeakers; ++Index)
		{
			Receive(Speakers[Index], static_cast<uint16>(2 + Step));
		}
	}
	Receive(Seventeenth, 1);
	EXPECT_TRUE(Voice->IsPlayerSpeaking(Seventeenth));
	// Places go to whoever comes first: a released speaker has no claim on its old one, and nobody
	// is pushed out for it.
	Receive(Speakers[0], 2);
	EXPECT_FALSE(Voice->IsPlayerSpeaking(Speakers[0])) << "now the first waits";
}

TEST_F(OstrelVoiceListenerTest, MutingASpeakerLetsItGoAtOnce)
{
	AOstrelPlayerState* Speaker = AddSpeaker(2);
	Receive(Speaker, 1);
	ASSERT_TRUE(Voice->IsPlayerSpeaking(Speaker));
	// Muting goes by player id. No time passes before the next check, so the open speaking window
	// has to be closed by this call itself and cannot simply run out.
	Voice->SetPlayerMuted(2, true);
	EXPECT_FALSE(Voice->IsPlayerSpeaking(Speaker));
	Receive(Speaker, 2);
	EXPECT_FALSE(Voice->IsPlayerSpeaking(Speaker));
	Voice->SetPlayerMuted(2, false);
	Receive(Speaker, 1);
	EXPECT_TRUE(Voice->IsPlayerSpeaking(Speaker)) << "the release forgot the numbering";
}
TEST_F(OstrelVoiceListenerTest, EachSpeakerPlaysFromItsPawnThroughItsOwnWave)
{
	Settings->VoiceIncomingVolume = 0.6f;
	AOstrelPlayerState* First = AddSpeaker(2);
	AOstrelPlayerState* Second = AddSpeaker(3);
	// Put somewhere else than the first speaker, so that a playback placed at the wrong pawn
	// shows.
	Second->GetPawn()->SetActorLocation(FVector(-800.0, 300.0, 98.0));
	Receive(First, 1);
	Receive(Second, 1);

	UAudioComponent* Audio = PlaybackOf(First);
	USoundWaveProcedural* Wave = WaveOf(First);
	ASSERT_NE(Audio, nullptr);
	ASSERT_NE(Wave, nullptr);
	EXPECT_NE(PlaybackOf(Second), Audio);
	EXPECT_NE(WaveOf(Second), Wave);
	EXPECT_TRUE(Audio->IsPlaying());
	EXPECT_EQ(Audio->Sound, Wave);
	EXPECT_EQ(Audio->GetOwner(), Own) << "the listener owns what it plays";
	// The packet decodes to as much as was encoded: 640 samples of two bytes.
	EXPECT_EQ(Wave->GetAvailableAudioByteCount(), 1280) << "one decoded block";
	EXPECT_EQ(Wave->SampleRate, 16000);
	EXPECT_EQ(Wave->NumChannels, 1);
	EXPECT_FLOAT_EQ(Audio->VolumeMultiplier, 0.6f);
	EXPECT_EQ(PlaybackOf(Second)->GetComponentLocation(), FVector(-800.0, 300.0, 98.0));
	EXPECT_TRUE(Audio->bOverrideAttenuation);
	EXPECT_TRUE(Audio->bAllowSpatialization);
	EXPECT_EQ(Audio->AttenuationOverrides.DistanceAlgorithm, EAttenuationDistanceModel::Linear);
	// The inner extent and the falloff add up to the distance where a linear falloff reaches zero.
	// At 3,000 cm that is the hearing range, so a voice fades out on the way there and is not cut
	// off at the edge.
	EXPECT_EQ(Audio->AttenuationOverrides.AttenuationShapeExtents.X + Audio->AttenuationOverrides.FalloffDistance, 3000.0)
		<< "silent at 30 m";

	// The speaker walks and the player turns the voices down: the playback follows on the next tick.
	First->GetPawn()->SetActorLocation(FVector(1200.0, -100.0, 98.0));
	Settings->VoiceIncomingVolume = 0.25f;
	Advance(1);
	EXPECT_EQ(Audio->GetComponentLocation(), FVector(1200.0, -100.0, 98.0));
	EXPECT_FLOAT_EQ(Audio->VolumeMultiplier, 0.25f);
}

TEST_F(OstrelVoiceListenerTest, ABacklogOfMoreThanTwoHundredMillisecondsIsDiscarded)
{
	AOstrelPlayerState* Speaker = AddSpeaker(2);
	// The clock stands still between the frames, so nothing is played off the queue. Five blocks
	// of 40 ms are exactly 200 ms: 16,000 samples * 2 bytes * 0.2 s = 6,400 bytes.
	for (uint16 Sequence = 1; Sequence <= 5; ++Sequence)
	{
		Receive(Speaker, Sequence);
	}
	USoundWaveProcedural* Wave = WaveOf(Speaker);
	ASSERT_NE(Wave, nullptr);
	EXPECT_EQ(Wave->GetAvailableAudioByteCount(), 5 * 1280) << "6,400 bytes are still kept";
	// The backlog is measured before the new block is added, and only more than 6,400 bytes is too
	// much. The sixth frame finds 6,400 and makes it 7,680; the seventh finds 7,680, throws it
	// away and leaves its own 1,280.
	Receive(Speaker, 6);
	EXPECT_EQ(Wave->GetAvailableAudioByteCount(), 6 * 1280);
	Receive(Speaker, 7);
	EXPECT_EQ(Wave->GetAvailableAudioByteCount(), 1280) << "past 6,400 the queue starts over with the new block";
}

TEST_F(OstrelVoiceListenerTest, PlaybackEndsAfterASecondOfSilenceAndComesBackWithTheNextFrame)
{
	AOstrelPlayerState* Speaker = AddSpeaker(2);
	Receive(Speaker, 1);
	UAudioComponent* Audio = PlaybackOf(Speaker);
	ASSERT_NE(Audio, nullptr);
	Advance(64);
	EXPECT_NE(PlaybackOf(Speaker), nullptr) << "exactly a second of silence";
	// 65 steps are 1.016 s. The release needs more than a second, so the step before still kept
	// the playback.
	Advance(1);
	EXPECT_EQ(PlaybackOf(Speaker), nullptr);
	EXPECT_EQ(WaveOf(Speaker), nullptr);
	EXPECT_FALSE(Audio->IsPlaying());
	EXPECT_FALSE(Audio->IsRegistered()) << "the component is destroyed";

	Receive(Speaker, 2);
	ASSERT_NE(PlaybackOf(Speaker), nullptr);
	// A new component is made, since the old one was destroyed and cannot be started again.
	EXPECT_NE(PlaybackOf(Speaker), Audio);
	EXPECT_TRUE(PlaybackOf(Speaker)->IsPlaying());
}

TEST_F(OstrelVoiceListenerTest, PlaybackEndsWhenTheSpeakerCannotBeHeardAnyMore)
{
	struct FCase
	{
		const char* Name;
		std::function<void(OstrelVoiceListenerTest&, AOstrelPlayerState*)> Change;
	};
	// Each change comes while the speaker is already playing and no frame follows it, so the
	// playback has to end by the change itself or by the next tick, not by a refused frame.
	const FCase Cases[] = {
		{"walks out of range", [](OstrelVoiceListenerTest&, AOstrelPlayerState* S) { S->GetPawn()->SetActorLocation(FVector(3100.0, 0.0, 98.0)); }},
		{"changes level", [](OstrelVoiceListenerTest&, AOstrelPlayerState* S) { S->SetLastKnownLevelId(TEXT("Poolrooms")); }},
		{"voice turned off", [](OstrelVoiceListenerTest& T, AOstrelPlayerState*) { T.Settings->bVoiceEnabled = false; }},
		{"muted", [](OstrelVoiceListenerTest& T, AOstrelPlayerState* S) { T.Voice->SetPlayerMuted(S->GetPlayerId(), true); }},
		{"leaves", [](OstrelVoiceListenerTest&, AOstrelPlayerState* S) { S->Destroy(); }},
	};
	int32 PlayerId = 10;
	for (const FCase& Case : Cases)
	{
		// Each case gets a new speaker with a new id. The muted id stays muted, and the speaker
		// that left cannot be used again.
		AOstrelPlayerState* Speaker = AddSpeaker(++PlayerId);
		Receive(Speaker, 1);
		UAudioComponent* Audio = PlaybackOf(Speaker);
		ASSERT_NE(Audio, nullptr) << Case.Name;
		Case.Change(*this, Speaker);
		// Runs before the tick, so the voice meets whatever the collector leaves of a destroyed
		// speaker and must still drop its entries.
		CollectGarbage();
		Advance(1);
		EXPECT_TRUE(Voice->Playback.IsEmpty()) << Case.Name;
		EXPECT_TRUE(Voice->Waves.IsEmpty()) << Case.Name;
		EXPECT_FALSE(Voice->IsPlayerSpeaking(Speaker)) << Case.Name;
		// The setting is shared by all cases; left off, it would silence those that follow.
		Settings->bVoiceEnabled = true;
	}

	// Every followed place was given back: sixteen new speakers are all played.
	for (int32 Index = 0; Index < UOstrelVoiceChat::MaxFollowedSpeakers; ++Index)
	{
		AOstrelPlayerState* Speaker = AddSpeaker(100 + Index);
		Receive(Speaker, 1);
		EXPECT_NE(PlaybackOf(Speaker), nullptr) << Index;
	}
}

TEST_F(OstrelVoiceListenerTest, EndingPlayReleasesEverySpeaker)
{
	AOstrelPlayerState* Speaker = AddSpeaker(2);
	Receive(Speaker, 1);
	UAudioComponent* Audio = PlaybackOf(Speaker);
	ASSERT_NE(Audio, nullptr);
	// Called directly with no tick after it, so everything must be released within the call.
	Voice->EndPlay(EEndPlayReason::Destroyed);
	EXPECT_TRUE(Voice->Playback.IsEmpty());
	EXPECT_FALSE(Audio->IsPlaying());
	EXPECT_FALSE(Voice->IsPlayerSpeaking(Speaker));
}
} // namespace
