// Voice over a real server and clients: capture on the speaker's client, the server's relay to the players in range,
// and what each listener keeps, mutes and drops.

#include "Audio/VoiceModule.h"
#include "CoreUObject/GarbageCollection.h"
#include "Engine/Components/AudioComponent.h"
#include "Engine/GameFramework/ActorSpawnParameters.h"
#include "Engine/GameFramework/Engine.h"
#include "Engine/GameFramework/GameEngine.h"
#include "Engine/GameFramework/GameModeBase.h"
#include "Engine/Movement/CharacterMovementComponent.h"
#include "Engine/Replication/NetConnection.h"
#include "Engine/World/ActorIterator.h"
#include "Engine/World/World.h"
#include "Ostrel_Grove/Framework/OstrelPlayerController.h"
#include "Ostrel_Grove/Framework/OstrelPlayerState.h"
#include "Ostrel_Grove/Generation/OstrelLevelGenerator.h"
#include "Ostrel_Grove/Player/OstrelPlayer.h"
#include "Ostrel_Grove/Social/OstrelVoiceChat.h"
#include "Ostrel_Grove/UI/OstrelGameUserSettings.h"
#include "Support/LoopbackTestSession.h"

#include <gtest/gtest.h>

#include <cmath>
#include <deque>

namespace
{
// What a fake microphone answers; shared with the test that scripts it.
struct FFakeMicrophone
{
	// Read at each start, so a test can let the device fail first and come back later.
	bool bStartSucceeds = true;
	bool bError = false;
	// Reported as waiting instead of the queued bytes, when set.
	uint32 ClaimedBytes = 0;
	// Raw 16-bit samples waiting to be read. Reading takes them away, and a test can refill them
	// at any time.
	TArray<uint8> Queued;
	int32 Created = 0;
	// Counts attempts, including those that fail.
	int32 Started = 0;
	// Counts only stops that ended a running capture.
	int32 Stopped = 0;
	bool bCapturing = false;
};

// Holds nothing but a reference to the shared state. The voice may throw one capture away and
// create another; the script and the counters carry over, so the state has to outlive every
// capture.
class FFakeVoiceCapture : public IVoiceCapture
{
public:
	explicit FFakeVoiceCapture(FFakeMicrophone& InMicrophone) : Microphone(InMicrophone) { ++Microphone.Created; }

	// Refuses any format but 16 kHz mono, the one the voice is meant to ask for.
	bool Init(const FString& DeviceName, int32 SampleRate, int32 NumChannels) override { return SampleRate == 16000 && NumChannels == 1; }
	void Shutdown() override { Stop(); }
	bool Start() override
	{
		// Counted before the outcome is known, because the retry test needs to see failed attempts
		// too.
		++Microphone.Started;
		Microphone.bCapturing = Microphone.bStartSucceeds;
		return Microphone.bStartSucceeds;
	}
	void Stop() override
	{
		// Shutdown also comes through here, so without this check a Stop followed by a Shutdown
		// would count as two releases.
		if (Microphone.bCapturing)
		{
			++Microphone.Stopped;
		}
		Microphone.bCapturing = false;
	}
	bool IsCapturing() override { return Microphone.bCapturing; }
	EVoiceCaptureState::Type GetCaptureState(uint32& OutAvailableVoiceData) const override
	{
		OutAvailableVoiceData = Microphone.ClaimedBytes ? Microphone.ClaimedBytes : static_cast<uint32>(Microphone.Queued.Num());
		// An error wins over waiting data, though the amount has been filled in by then.
		if (Microphone.bError)
		{
			return EVoiceCaptureState::Error;
		}
		return OutAvailableVoiceData > 0 ? EVoiceCaptureState::Ok : EVoiceCaptureState::NoData;
	}
	EVoiceCaptureState::Type GetVoiceData(uint8* OutVoiceBuffer, uint32 InVoiceBufferSize, uint32& OutAvailableVoiceData) override
	{
		// Hands out no more than the buffer holds and takes it from the front, so the remainder
		// waits in order for the next call.
		OutAvailableVoiceData = std::min<uint32>(InVoiceBufferSize, static_cast<uint32>(Microphone.Queued.Num()));
		std::memcpy(OutVoiceBuffer, Microphone.Queued.GetData(), OutAvailableVoiceData);
		Microphone.Queued.RemoveAt(0, static_cast<int32>(OutAvailableVoiceData));
		return EVoiceCaptureState::Ok;
	}

private:
	FFakeMicrophone& Microphone;
};

// Blocks of a 440 Hz tone of the given amplitude (a level of about Amplitude / 46,341).
TArray<uint8> ToneBlocks(int32 NumBlocks, double Amplitude)
{
	const int32 NumSamples = NumBlocks * UOstrelVoiceChat::BlockBytes / 2;
	TArray<uint8> Bytes;
	Bytes.SetNum(NumSamples * 2);
	int16* Samples = reinterpret_cast<int16*>(Bytes.GetData());
	for (int32 Index = 0; Index < NumSamples; ++Index)
	{
		// The index runs on across the blocks, so the tone has no jump where one block ends and
		// the next begins.
		Samples[Index] = static_cast<int16>(std::sin(Index * 0.1727876) * Amplitude);
	}
	return Bytes;
}

// A dedicated server and three joined clients whose players float, admitted, on a level: the first
// speaks in the tests, the others listen. Each client has a level generator, so its copies of the players may act.
class OstrelVoiceRelayTest : public ::testing::Test
{
protected:
	static constexpr int32 NumPlayers = 3;

	void SetUp() override
	{
		PreviousEngine = GEngine;
		Engine = NewObject<UEngine>(GetTransientPackage(), UGameEngine::StaticClass());
		// Keeps the collector away from the engine until TearDown lets it go.
		Engine->AddToRoot();
		// Named before the settings are fetched below, so that they are of this class.
		Engine->GameUserSettingsClassName = TEXT("/Script/Ostrel_Grove.OstrelGameUserSettings");
		GEngine = Engine;
		Settings = UOstrelGameUserSettings::GetOstrelGameUserSettings();
		ASSERT_NE(Settings, nullptr);
		// Set before any world exists, so no voice can open a real device. All captures made in
		// this process share the one Microphone, and its counters cover every client together.
		FVoiceModule::Get().SetCaptureFactory([this] { return TSharedPtr<IVoiceCapture>(MakeShared<FFakeVoiceCapture>(Microphone)); });

		ServerWorld = Session.CreateServerWorld(AGameModeBase::StaticClass(), [](AGameModeBase& GameMode) {
			GameMode.PlayerControllerClass = AOstrelPlayerController::StaticClass();
			GameMode.PlayerStateClass = AOstrelPlayerState::StaticClass();
		});
		ASSERT_NE(ServerWorld, nullptr);
		FString Error;
		ASSERT_TRUE(Session.Listen(ServerWorld, Error)) << Error.ToUtf8();
		for (int32 Index = 0; Index < NumPlayers; ++Index)
		{
			FLoopbackTestSession::FClient& Client = Session.AddClient(FString(), FString::Printf(TEXT("player-%d"), Index), nullptr, Error);
			ASSERT_TRUE(Error.IsEmpty()) << Error.ToUtf8();
			// The clients join one after another, each waited for, so that Index means the same
			// player in the clients, the server's controllers, ServerStates and ServerPawns.
			ASSERT_TRUE(Session.RunUntil([&Client] { return FLoopbackTestSession::HasJoined(Client); }));
			APlayerController* Controller = Session.ServerController(Index);
			ASSERT_NE(Controller, nullptr);
			// Places the players at 0, 10 and 20 m along X, so at the start all are within 30 m of
			// each other.
			AOstrelPlayer* Pawn = Cast<AOstrelPlayer>(ServerWorld->SpawnActor(AOstrelPlayer::StaticClass(), FVector(1000.0 * Index, 0.0, 100.0), FRotator::ZeroRotator));
			ASSERT_NE(Pawn, nullptr);
			Controller->Possess(Pawn);
			// Flying keeps a pawn where it is put: there is no floor to walk on.
			Pawn->GetCharacterMovement()->SetMovementMode(MOVE_Flying);
			AOstrelPlayerState* State = Controller->GetPlayerState<AOstrelPlayerState>();
			ASSERT_NE(State, nullptr);
			// Set on the server only. The clients get it by replication, which the wait after this
			// loop allows for.
			State->SetAuthenticatedProfile(FString::Printf(TEXT("acc-%d"), Index), TEXT("Wanderer"), true);
			State->SetServerProfileSnapshot(TEXT("profile"), TEXT("slot"), TEXT("Level0"));
			ServerStates.Add(State);
			ServerPawns.Add(Pawn);
		}
		ASSERT_TRUE(Session.RunUntil([this] { return EveryClientSeesEveryone(); }, 5.0));
		for (FLoopbackTestSession::FClient& Client : Session.Clients)
		{
			// Construction is deferred and not finished here: the players need a generator to
			// point to, not a level built by it.
			FActorSpawnParameters Deferred;
			Deferred.bDeferConstruction = true;
			AOstrelLevelGenerator* Generator = Cast<AOstrelLevelGenerator>(
				Client.World->SpawnActor(AOstrelLevelGenerator::StaticClass(), FVector::ZeroVector, FRotator::ZeroRotator, Deferred));
			ASSERT_NE(Generator, nullptr);
			for (TActorIterator<AOstrelPlayer> It(Client.World); It; ++It)
			{
				It->LevelGenerator = Generator;
				It->GetCharacterMovement()->SetMovementMode(MOVE_Flying);
			}
		}
		for (int32 Speaker = 0; Speaker < NumPlayers; ++Speaker)
		{
			for (int32 Listener = 0; Listener < NumPlayers; ++Listener)
			{
				if (Speaker != Listener)
				{
					// Asked of each client's own copies, because a listener checks the range again
					// on its side. A failure here points at the setup and not at the relay.
					ASSERT_TRUE(UOstrelVoiceChat::CanHear(ClientState(Listener, Speaker), ClientState(Listener, Listener)))
						<< "client " << Listener << " hears player " << Speaker;
				}
			}
		}
	}

	void TearDown() override
	{
		// The session ends first, while the factory, the settings and the engine are still in
		// place for voices that are closing. The factory is then cleared because it holds this
		// fixture's address, and the old engine returns before the test's own is given up to the
		// collector.
		Session.Shutdown();
		FVoiceModule::Get().SetCaptureFactory(nullptr);
		GEngine = PreviousEngine;
		Engine->RemoveFromRoot();
		CollectGarbage();
	}

	bool EveryClientSeesEveryone() const
	{
		for (const FLoopbackTestSession::FClient& Client : Session.Clients)
		{
			for (int32 Index = 0; Index < NumPlayers; ++Index)
			{
				const AOstrelPlayerState* Copy = Session.ClientCopy<AOstrelPlayerState>(Client, ServerStates[Index]);
				const AOstrelPlayer* Pawn = Session.ClientCopy<AOstrelPlayer>(Client, ServerPawns[Index]);
				// The state, its profile, the pawn and the link between them may arrive at
				// different times, so each is checked. The missing copies are ruled out first,
				// before anything is read from them.
				if (!Copy || !Pawn || !Copy->HasServerProfileSnapshot() || Copy->GetPawn() != Pawn)
				{
					return false;
				}
			}
		}
		return true;
	}

	// Client OnClient's copy of player Player's state.
	AOstrelPlayerState* ClientState(int32 OnClient, int32 Player) const
	{
		return Session.ClientCopy<AOstrelPlayerState>(Session.Clients[OnClient], ServerStates[Player]);
	}
	// The voice that player Player's client drives: its own state's component there.
	UOstrelVoiceChat* LocalVoice(int32 Player) const { return ClientState(Player, Player)->FindComponentByClass<UOstrelVoiceChat>(); }
	// Asks with the listener's own copy of the speaker: the server's object means nothing to a
	// component on a client.
	bool Hears(int32 Listener, int32 Speaker) const { return LocalVoice(Listener)->IsPlayerSpeaking(ClientState(Listener, Speaker)); }

	// Moves a player on the server and on its own client, which moves its pawn itself, and waits until every other
	// client has the new place.
	void MovePlayer(int32 Player, const FVector& Location)
	{
		ServerPawns[Player]->SetActorLocation(Location);
		Session.ClientCopy<AOstrelPlayer>(Session.Clients[Player], ServerPawns[Player])->SetActorLocation(Location);
		ASSERT_TRUE(Session.RunUntil([&] {
			for (const FLoopbackTestSession::FClient& Client : Session.Clients)
			{
				const AOstrelPlayer* Copy = Session.ClientCopy<AOstrelPlayer>(Client, ServerPawns[Player]);
				// A centimetre of slack, since a replicated place need not match to the last
				// digit.
				if (FVector::Dist(Copy->GetActorLocation(), Location) > 1.0)
				{
					return false;
				}
			}
			return true;
		}));
	}

	// Sends one frame from the speaker's client, as its capture would.
	void Send(int32 Speaker, uint16 Sequence)
	{
		FOstrelVoiceFrame Frame;
		Frame.Sequence = Sequence;
		Frame.Payload = EncodedBlock;
		// Called on the client's component, this only sends the frame to the server. Nothing has
		// been relayed when it returns, so the session must run before anyone is asked.
		LocalVoice(Speaker)->ServerSendVoice(Frame);
	}

	// Lets the frames arrive, then reads who hears the speaker, and waits until the speaking indicator has lapsed.
	TArray<bool> SendAndListen(int32 Speaker, uint16 Sequence)
	{
		Send(Speaker, Sequence);
		// Long enough for the way through the server, and well inside the quarter second for which
		// a frame counts as speaking.
		Session.Run(0.05);
		TArray<bool> Heard;
		for (int32 Listener = 0; Listener < NumPlayers; ++Listener)
		{
			Heard.Add(Hears(Listener, Speaker));
		}
		// Longer than the quarter second, so the next call cannot read this frame's answer. Yet
		// with the 0.05 s above it stays under the second of silence after which a listener
		// forgets the numbering, which the tests of repeats rely on. At 25 frames a second it also
		// gives the relay's burst of three time to fill up again.
		Session.Run(0.3);
		return Heard;
	}

	static TArray<uint8> EncodeBlock()
	{
		const TSharedPtr<IVoiceEncoder> Encoder = FVoiceModule::Get().CreateVoiceEncoder(16000, 1, EAudioEncodeHint::VoiceEncode_Voice);
		const TArray<uint8> Raw = ToneBlocks(1, 10000.0);
		TArray<uint8> Packet;
		Packet.SetNum(1024);
		uint32 Size = 1024;
		Encoder->Encode(Raw.GetData(), static_cast<uint32>(Raw.Num()), Packet.GetData(), Size);
		// Cut to what the encoder wrote; bytes left over behind the last offset would make the
		// packet invalid.
		Packet.SetNum(static_cast<int32>(Size));
		return Packet;
	}

	UEngine* PreviousEngine = nullptr;
	UEngine* Engine = nullptr;
	UOstrelGameUserSettings* Settings = nullptr;
	// Declared before Session and so destroyed after it, since captures held by the session's
	// voices refer to it.
	FFakeMicrophone Microphone;
	FLoopbackTestSession Session;
	UWorld* ServerWorld = nullptr;
	TArray<AOstrelPlayerState*> ServerStates;
	TArray<AOstrelPlayer*> ServerPawns;
	const TArray<uint8> EncodedBlock = EncodeBlock();
};

TEST_F(OstrelVoiceRelayTest, TheServerRelaysToPlayersInRangeOnTheSameLevelOnly)
{
	ASSERT_TRUE(UOstrelVoiceChat::IsValidVoicePacket(EncodedBlock));
	// Indexed by listener, the speaker first.
	const TArray<bool> Everyone = {false, true, true};
	EXPECT_EQ(SendAndListen(0, 1), Everyone) << "players 10 m and 20 m away hear; the speaker does not hear itself";

	MovePlayer(2, FVector(3000.0, 0.0, 100.0));
	EXPECT_EQ(SendAndListen(0, 2), Everyone) << "exactly 30 m away still hears";

	// Ten centimetres to the side make the distance the root of 3,000² + 10², about 3,000.02 cm: a
	// miss by a fraction of a millimetre.
	MovePlayer(2, FVector(3000.0, 10.0, 100.0));
	EXPECT_EQ(SendAndListen(0, 3), (TArray<bool>{false, true, false})) << "just past 30 m";

	// Back in range before the other player changes level, so only the level is tested. The wait
	// that follows is for the listener's client, which checks the level as well.
	MovePlayer(2, FVector(2000.0, 0.0, 100.0));
	ServerStates[1]->SetLastKnownLevelId(TEXT("Poolrooms"));
	ASSERT_TRUE(Session.RunUntil([this] { return ClientState(1, 1)->GetLastKnownLevelId() == FString(TEXT("Poolrooms")); }));
	EXPECT_EQ(SendAndListen(0, 4), (TArray<bool>{false, false, true})) << "another level hears nothing";
}

TEST_F(OstrelVoiceRelayTest, FramesCountOnAcrossTheWrapAndRepeatsAreDropped)
{
	const TArray<bool> Heard = {false, true, true};
	const TArray<bool> Nobody = {false, false, false};
	EXPECT_EQ(SendAndListen(0, 65535), Heard) << "the first frame of a speaker is taken whatever its number";
	EXPECT_EQ(SendAndListen(0, 0), Heard) << "0 follows 65,535";
	EXPECT_EQ(SendAndListen(0, 0), Nobody) << "a repeat";
	// 65,534 is two behind the last number, 0, however large it looks. Neither this frame nor the
	// repeat moves the last number, so 5 is still five ahead.
	EXPECT_EQ(SendAndListen(0, 65534), Nobody) << "an older frame";
	EXPECT_EQ(SendAndListen(0, 5), Heard) << "a jump over lost frames is played";
}

TEST_F(OstrelVoiceRelayTest, TheRelayPassesTwentyFiveFramesASecondWithBurstsOfThree)
{
	// Five frames at once: the burst of three goes through, the rest are dropped before their numbers count.
	for (uint16 Sequence = 1; Sequence <= 5; ++Sequence)
	{
		// No time passes between the sends. At 25 a second the relay gains one frame every 40 ms,
		// so 1, 2 and 3 use up the burst and 4 and 5 find nothing left.
		Send(0, Sequence);
	}
	Session.Run(0.05);
	// Lets the speaking window of the burst close, so that being heard below can only come from
	// frame 4.
	Session.Run(0.3);
	// The dropped frames left no trace: the next number after the burst is still new.
	EXPECT_EQ(SendAndListen(0, 4), (TArray<bool>{false, true, true}));
}

TEST_F(OstrelVoiceRelayTest, AMutedSpeakerIsDroppedByThatListenerOnly)
{
	// The id is the same on every client, but the mute is kept by this listener's voice alone;
	// nothing is asked of the server.
	LocalVoice(1)->SetPlayerMuted(ClientState(1, 0)->GetPlayerId(), true);
	EXPECT_TRUE(LocalVoice(1)->IsPlayerMuted(ClientState(1, 0)->GetPlayerId()));
	EXPECT_EQ(SendAndListen(0, 1), (TArray<bool>{false, false, true}));

	LocalVoice(1)->SetPlayerMuted(ClientState(1, 0)->GetPlayerId(), false);
	EXPECT_EQ(SendAndListen(0, 2), (TArray<bool>{false, true, true}));
}

TEST_F(OstrelVoiceRelayTest, AMalformedPacketIsNeverRelayed)
{
	FOstrelVoiceFrame Frame;
	Frame.Sequence = 1;
	Frame.Payload = EncodedBlock;
	// Bytes 2 and 3 hold the first frame's end. In a packet of two frames, the second now ends at
	// 0, before the first; in a packet of one, its end no longer matches the data. Either way the
	// offsets are refused.
	Frame.Payload[2] = static_cast<uint8>(Frame.Payload[2] + 1);
	Frame.Payload[4] = 0;
	Frame.Payload[5] = 0;
	LocalVoice(0)->ServerSendVoice(Frame);
	Session.Run(0.05);
	EXPECT_FALSE(Hears(1, 0));
	EXPECT_FALSE(Hears(2, 0));
}

TEST_F(OstrelVoiceRelayTest, PushToTalkSendsEveryCapturedBlockWhileHeld)
{
	UOstrelVoiceChat* Voice = LocalVoice(0);
	Microphone.Queued = ToneBlocks(2, 3000.0);
	Session.Run(0.05);
	EXPECT_EQ(Microphone.Created, 0) << "no microphone opens before the key is held";
	EXPECT_FALSE(Hears(1, 0));

	// The two blocks queued above are still there, since nothing had opened the microphone to read
	// them. They are what is sent now.
	Voice->StartTransmitting();
	Session.Run(0.05);
	EXPECT_EQ(Microphone.Started, 1);
	EXPECT_TRUE(Voice->IsTransmitting());
	// The volume is the root mean square of the block on a scale of 0 to 1; for a sine that is its
	// peak divided by the root of 2, so 3,000 gives about 0.065.
	EXPECT_NEAR(Voice->GetCurrentVoiceVolume(), 3000.0 / 32768.0 / std::sqrt(2.0), 0.005);
	EXPECT_EQ(Voice->GetVoiceStatusText().ToString(), FString("Speaking · nearby players (30 m)"));
	EXPECT_TRUE(Hears(1, 0));
	EXPECT_TRUE(Hears(2, 0));
	const UAudioComponent* Heard = LocalVoice(1)->Playback.FindRef(ClientState(1, 0)).Get();
	ASSERT_NE(Heard, nullptr) << "the listener plays the speaker";
	EXPECT_TRUE(Heard->IsPlaying());
	EXPECT_EQ(Heard->GetComponentLocation(), FVector(0.0, 0.0, 100.0)) << "from the speaker's pawn";

	Voice->StopTransmitting();
	Session.Run(0.05);
	EXPECT_EQ(Microphone.Stopped, 1) << "releasing the key releases the microphone";
	EXPECT_FALSE(Voice->IsTransmitting());
	EXPECT_EQ(Voice->GetCurrentVoiceVolume(), 0.0f);
	EXPECT_EQ(Voice->GetVoiceStatusText().ToString(), FString("Voice · hold V / D-pad down (30 m)"));
}

TEST_F(OstrelVoiceRelayTest, AMenuClosesTheMicrophoneAndClearsTheHeldKey)
{
	UOstrelVoiceChat* Voice = LocalVoice(0);
	Voice->StartTransmitting();
	Microphone.Queued = ToneBlocks(1, 3000.0);
	Session.Run(0.05);
	ASSERT_TRUE(Voice->IsTransmitting());

	// The visible mouse cursor is what tells the voice that a menu is open.
	ClientState(0, 0)->GetPlayerController()->SetShowMouseCursor(true);
	Session.Run(0.02);
	EXPECT_FALSE(Voice->IsPushToTalkHeld());
	EXPECT_FALSE(Microphone.bCapturing);
	EXPECT_FALSE(Voice->IsTransmitting());

	ClientState(0, 0)->GetPlayerController()->SetShowMouseCursor(false);
	// Gives a reopened microphone something to send; without it the silence below would prove
	// nothing.
	Microphone.Queued = ToneBlocks(1, 3000.0);
	// Also outlasts the speaking window of the block sent before the menu, so hearing nothing
	// means that nothing new was sent.
	Session.Run(0.3);
	EXPECT_FALSE(Hears(1, 0)) << "closing the menu does not start talking again";
	// The player lets go of a key the menu has already cleared, which must change nothing.
	Voice->StopTransmitting();
	EXPECT_FALSE(Voice->IsPushToTalkHeld());
}

TEST_F(OstrelVoiceRelayTest, OpenMicSendsLoudBlocksAndHoldsForTwoHundredMilliseconds)
{
	Settings->bVoiceOpenMic = true;
	Settings->VoiceActivationThreshold = 0.02f;
	UOstrelVoiceChat* Voice = LocalVoice(0);
	// A level of 0.019 needs an amplitude of 0.019 * 46,341.
	const double Quiet = 0.019 * 32768.0 * std::sqrt(2.0);
	// Quiet is an amplitude of about 880, just under the threshold of 0.02. Samples are cut to
	// whole numbers, which shifts the level a little, hence the tolerance below.
	Microphone.Queued = ToneBlocks(1, Quiet);
	Session.Run(0.05);
	EXPECT_EQ(Microphone.Started, 1) << "open mic listens without the key";
	EXPECT_NEAR(Voice->GetCurrentVoiceVolume(), 0.019, 0.0005);
	EXPECT_FALSE(Voice->IsTransmitting()) << "a quiet block alone is not sent";
	EXPECT_EQ(Voice->GetVoiceStatusText().ToString(), FString("Open mic · nearby players (30 m)"));

	// The loud block, at a level of about 0.065, opens the microphone's way out; the quiet one
	// behind it falls within the hold.
	Microphone.Queued = ToneBlocks(1, 3000.0);
	Microphone.Queued.Append(ToneBlocks(1, Quiet));
	Session.Run(0.01);
	EXPECT_TRUE(Voice->IsTransmitting());
	// Longer than the hold of 0.2 s, so the next part starts from silence.
	Session.Run(0.3);

	// Quiet blocks one by one: those within 0.2 s of the last loud one still go out.
	Microphone.Queued = ToneBlocks(1, 3000.0);
	Session.Run(0.01);
	// With the 0.01 s that follows, the first quiet block comes 0.16 s after the loud one, inside
	// the hold. The 0.2 s and 0.01 s further down bring the second to 0.37 s, well beyond it.
	Session.Run(0.15);
	Microphone.Queued = ToneBlocks(1, Quiet);
	Session.Run(0.01);
	EXPECT_TRUE(Voice->IsTransmitting()) << "0.16 s after the loud block";
	Session.Run(0.2);
	ASSERT_FALSE(Voice->IsTransmitting());
	Microphone.Queued = ToneBlocks(1, Quiet);
	Session.Run(0.01);
	EXPECT_FALSE(Voice->IsTransmitting()) << "0.37 s after the loud block";
}

TEST_F(OstrelVoiceRelayTest, AMissingMicrophoneIsRetriedAfterFiveSeconds)
{
	UOstrelVoiceChat* Voice = LocalVoice(0);
	Microphone.bStartSucceeds = false;
	Voice->StartTransmitting();
	Session.Run(0.05);
	EXPECT_TRUE(Voice->IsMicrophoneUnavailable());
	EXPECT_EQ(Voice->GetVoiceStatusText().ToString(), FString("Microphone unavailable · check your device and Windows permissions"));
	// Several ticks have passed with the key held, yet only one attempt was made: a failed start
	// is not repeated on every tick.
	EXPECT_EQ(Microphone.Started, 1);
	// This makes 4.85 s since the key was pressed. The 0.3 s after it lead to 5.15 s, past the
	// five seconds, with the key still held.
	Session.Run(4.8);
	EXPECT_EQ(Microphone.Started, 1) << "no retry within five seconds";

	Microphone.bStartSucceeds = true;
	Session.Run(0.3);
	EXPECT_EQ(Microphone.Started, 2);
	EXPECT_FALSE(Voice->IsMicrophoneUnavailable());

	// An error in a running capture must close the device as well as report it, unlike the failed
	// start above, where nothing was running.
	Microphone.bError = true;
	Session.Run(0.02);
	EXPECT_TRUE(Voice->IsMicrophoneUnavailable()) << "a capture error";
	EXPECT_FALSE(Microphone.bCapturing);
}

TEST_F(OstrelVoiceRelayTest, AStalledCaptureIsReopenedOnTheNextTick)
{
	UOstrelVoiceChat* Voice = LocalVoice(0);
	Voice->StartTransmitting();
	Session.Run(0.02);
	ASSERT_EQ(Microphone.Started, 1);
	// One byte more than a second of 16 kHz mono audio takes (16,000 * 2 = 32,000), while nothing
	// is really queued. The voice has to take this as a stall and not as data to read.
	Microphone.ClaimedBytes = 32001;
	// Single ticks keep the two steps apart: this one closes the capture, the next opens another.
	// A stall is not reported as a missing microphone, so the five seconds' wait does not apply.
	Session.TickOnce(0.01);
	EXPECT_EQ(Microphone.Stopped, 1);
	EXPECT_FALSE(Voice->IsMicrophoneUnavailable());
	// Withdrawn before the next tick, or the new capture would seem stalled as well.
	Microphone.ClaimedBytes = 0;
	Session.TickOnce(0.01);
	EXPECT_EQ(Microphone.Started, 2);
	// A second capture was created; the stalled one was not started again.
	EXPECT_EQ(Microphone.Created, 2);
}

TEST_F(OstrelVoiceRelayTest, TheMicrophoneIsReleasedWhenTheVoiceEndsPlay)
{
	LocalVoice(0)->StartTransmitting();
	Session.Run(0.02);
	ASSERT_TRUE(Microphone.bCapturing);
	// The key is still held, so the release can only come from the voice's end of play. TearDown
	// calls this a second time.
	Session.Shutdown();
	EXPECT_FALSE(Microphone.bCapturing);
	EXPECT_EQ(Microphone.Stopped, 1);
}
} // namespace
