// Proximity voice: muting follows a player's connection rather than a reused number, and the wire rules of voice
// frames (the Opus packet guard, the frame's length bounds, the relay's 16-bit sequence rule) hold for real packets
// of the engine's Opus voice codec.

#include "Ostrel_Grove/Checks/OstrelCheckFrame.h"

#include "Audio/VoiceModule.h"
#include "Core/Serialization/BitReader.h"
#include "Core/Serialization/BitWriter.h"
#include "Engine/World/World.h"
#include "Ostrel_Grove/Framework/OstrelPlayerState.h"
#include "Ostrel_Grove/Social/OstrelVoiceChat.h"
#include "Ostrel_Grove/Social/OstrelVoiceFrame.h"

#include <cmath>
#include <cstdlib>

namespace
{
// Returns null when the spawn fails; the number is set only on a state that exists.
AOstrelPlayerState* SpawnPlayerState(const OstrelChecks::FCheckWorld& World, int32 PlayerId)
{
	AOstrelPlayerState* State = World.Spawn<AOstrelPlayerState>();
	if (State)
	{
		State->SetPlayerId(PlayerId);
	}
	return State;
}

TArray<uint8> FilledBytes(int32 Count, uint8 Value)
{
	TArray<uint8> Bytes;
	Bytes.Init(Value, Count);
	return Bytes;
}
} // namespace

// Voice here is the component on player 100, so 101 is the muted stranger and 102 the control that
// shows the mute did not spread.
IMPLEMENT_SIMPLE_AUTOMATION_TEST(FOstrelVoiceMuteTest, "Ostrel.Foundation.VoiceConnectionMute", OstrelChecks::EditorCheckFlags)

bool FOstrelVoiceMuteTest::RunTest(const FString& Parameters)
{
	OstrelChecks::FCheckWorld World(true);
	if (!TestTrue(TEXT("Transient voice world exists"), static_cast<bool>(World)))
	{
		return false;
	}
	AOstrelPlayerState* Own = SpawnPlayerState(World, 100);
	AOstrelPlayerState* Selected = SpawnPlayerState(World, 101);
	SpawnPlayerState(World, 102);
	UOstrelVoiceChat* Voice = Own ? Own->FindComponentByClass<UOstrelVoiceChat>() : nullptr;
	if (!TestNotNull(TEXT("Local voice exists"), Voice) || !TestNotNull(TEXT("Selected connection exists"), Selected))
	{
		return false;
	}

	Voice->SetPlayerMuted(101, true);
	TestTrue(TEXT("Selected connection is muted"), Voice->IsPlayerMuted(101));
	TestFalse(TEXT("Other connection is not muted"), Voice->IsPlayerMuted(102));
	Voice->SetPlayerMuted(100, true);
	TestFalse(TEXT("Local voice cannot mute itself"), Voice->IsPlayerMuted(100));
	Voice->SetPlayerMuted(101, false);
	TestFalse(TEXT("Unmute restores selected connection"), Voice->IsPlayerMuted(101));

	// The mute is set again because the unmute above lifted it. Destroying 101 and spawning a
	// newcomer under the same number then separates a mute tied to the connection from one tied to
	// the integer.
	Voice->SetPlayerMuted(101, true);
	Selected->Destroy();
	SpawnPlayerState(World, 101);
	TestFalse(TEXT("Reused numeric ID does not inherit disconnected player's mute"), Voice->IsPlayerMuted(101));
	Voice->SetPlayerMuted(999, true);
	TestFalse(TEXT("Missing player IDs cannot pre-mute future players"), Voice->IsPlayerMuted(999));
	World.Destroy();
	return true;
}

// Handmade bytes come first, then one real packet, which is encoded, passed through the guard,
// decoded and finally sent as a frame's payload, so the later steps depend on the encoder's
// result.
IMPLEMENT_SIMPLE_AUTOMATION_TEST(FOstrelVoiceCodecTest, "Ostrel.Foundation.VoiceCodecAndBounds", OstrelChecks::EditorCheckFlags)

bool FOstrelVoiceCodecTest::RunTest(const FString& Parameters)
{
	// The first argument is the arriving number, the second the last one seen. Modulo 65536, 0 is
	// one step after 65535, whereas 65534 is one step behind it.
	TestTrue(TEXT("Sequence wrap accepted"), FOstrelVoiceFrame::IsNewerSequence(0, 65535));
	TestFalse(TEXT("Duplicate sequence rejected"), FOstrelVoiceFrame::IsNewerSequence(65535, 65535));
	TestFalse(TEXT("Stale sequence rejected"), FOstrelVoiceFrame::IsNewerSequence(65534, 65535));

	for (int32 Size = 0; Size <= 5; ++Size)
	{
		TestFalse(TEXT("Truncated Opus header rejected"), UOstrelVoiceChat::IsValidVoicePacket(FilledBytes(Size, 2)));
	}
	TArray<uint8> OffsetOutside;
	// Six bytes is one more than the longest array in the loop above, so this refusal has to come
	// from the content and not from the length.
	for (uint8 Byte : {0x02, 0x00, 0x00, 0x00, 0xFF, 0xFF})
	{
		OffsetOutside.Add(Byte);
	}
	TestFalse(TEXT("Offset outside payload rejected"), UOstrelVoiceChat::IsValidVoicePacket(OffsetOutside));
	TestFalse(TEXT("Oversize voice packet rejected"), UOstrelVoiceChat::IsValidVoicePacket(FilledBytes(1025, 0)));

	FVoiceModule& Voice = FVoiceModule::Get();
	const TSharedPtr<IVoiceEncoder> Encoder = Voice.CreateVoiceEncoder(16000, 1, EAudioEncodeHint::VoiceEncode_Voice);
	const TSharedPtr<IVoiceDecoder> Decoder = Voice.CreateVoiceDecoder(16000, 1);
	if (!TestTrue(TEXT("Opus encoder and decoder available"), Encoder.IsValid() && Decoder.IsValid()))
	{
		return false;
	}
	Encoder->SetBitrate(24000);
	Encoder->SetComplexity(1);
	TArray<uint8> Pcm;
	// 1280 bytes are 640 samples of 16 bits, which is 40 ms at 16000 Hz mono.
	Pcm.SetNum(1280);
	int16* Samples = reinterpret_cast<int16*>(Pcm.GetData());
	for (int32 Index = 0; Index < 640; ++Index)
	{
		// A step of 0.1727876 radians per sample at 16000 Hz gives a tone of about 440 Hz; the
		// peak of 10000 stays well inside the int16 range.
		Samples[Index] = static_cast<int16>(std::sin(Index * 0.1727876) * 10000.0);
	}
	TArray<uint8> Packet;
	Packet.SetNum(1024);
	// Goes in as the buffer's capacity and comes back as the number of bytes written.
	uint32 PacketSize = 1024;
	TestEqual(TEXT("Complete PCM frame encoded"), Encoder->Encode(Pcm.GetData(), 1280, Packet.GetData(), PacketSize), 0);
	// The guard judges the array by its own length, so the unused tail must go first; the same
	// trimmed array is later compared with the received payload.
	Packet.SetNum(static_cast<int32>(PacketSize));
	TestTrue(TEXT("Actual Opus packet accepted by guard"), UOstrelVoiceChat::IsValidVoicePacket(Packet));

	TArray<uint8> Decoded;
	Decoded.SetNum(8192);
	uint32 DecodedSize = 8192;
	Decoder->Decode(Packet.GetData(), PacketSize, Decoded.GetData(), DecodedSize);
	TestEqual(TEXT("40ms PCM recovered"), static_cast<int32>(DecodedSize), 1280);
	bool bToneHeard = false;
	const int16* DecodedSamples = reinterpret_cast<const int16*>(Decoded.GetData());
	for (uint32 Index = 0; Index < DecodedSize / 2; ++Index)
	{
		// The codec is lossy, so samples are not compared one by one; a single one above 100 is
		// enough against silence. An empty decode never enters the loop and leaves the flag false.
		bToneHeard = bToneHeard || std::abs(static_cast<int32>(DecodedSamples[Index])) > 100;
	}
	TestTrue(TEXT("Decoded signal contains synthetic tone"), bToneHeard);

	FOstrelVoiceFrame Sent;
	Sent.Sequence = 65535;
	Sent.Payload = Packet;
	// A frame with 1024 payload bytes needs 16 + 11 + 8192 = 8219 bits, so 9000 leaves room for
	// the largest one.
	FBitWriter Writer(9000);
	bool bWritten = false;
	Sent.NetSerialize(Writer, nullptr, bWritten);
	TestTrue(TEXT("Bounded frame serializes"), bWritten && !Writer.IsError());
	FBitReader Reader(Writer.GetData(), Writer.GetNumBits());
	FOstrelVoiceFrame Received;
	bool bRead = false;
	Received.NetSerialize(Reader, nullptr, bRead);
	TestTrue(TEXT("Bounded frame round trip"), bRead && !Reader.IsError() && Received.Sequence == 65535 && Received.Payload == Packet);

	FBitWriter Oversized(64);
	uint16 Sequence = 0;
	// Eleven bits hold values up to 2047, so 1025 can be written on the wire and the reader itself
	// has to refuse it. No payload bits follow the 27 header bits.
	uint32 Length = 1025;
	Oversized.SerializeBits(&Sequence, 16);
	Oversized.SerializeBits(&Length, 11);
	FBitReader OversizedReader(Oversized.GetData(), Oversized.GetNumBits());
	FOstrelVoiceFrame Refused;
	// Starts true so that the check passes only if NetSerialize itself reports the failure.
	bool bRefusedRead = true;
	Refused.NetSerialize(OversizedReader, nullptr, bRefusedRead);
	TestTrue(TEXT("Oversized wire length rejected before allocation"), OversizedReader.IsError() && !bRefusedRead && Refused.Payload.IsEmpty());
	return true;
}
