#include "AllocationTracker.h"
#include "NetTestSupport.h"

#include "Core/ConsoleManager.h"
#include "Core/Logging.h"
#include "Core/Serialization/BitStream.h"
#include "Net/NetLog.h"
#include "Net/HandshakePacket.h"
#include "Net/NetControlMessage.h"
#include "Net/PacketHeader.h"
#include "Net/URL.h"

#include <gtest/gtest.h>

using namespace NetTest;

namespace
{
// Junk input logs on every overflow; silence it so the log's own buffers do not count as decoder allocations.
class FScopedQuietNetLogs
{
public:
	FScopedQuietNetLogs() : SerializationVerbosity(LogNetSerialization.GetVerbosity()), NetVerbosity(LogNet.GetVerbosity())
	{
		LogNetSerialization.SetVerbosity(ELogVerbosity::NoLogging);
		LogNet.SetVerbosity(ELogVerbosity::NoLogging);
	}
	~FScopedQuietNetLogs()
	{
		LogNetSerialization.SetVerbosity(SerializationVerbosity);
		LogNet.SetVerbosity(NetVerbosity);
	}

private:
	ELogVerbosity::Type SerializationVerbosity;
	ELogVerbosity::Type NetVerbosity;
};

// A fixed-seed generator, so a failing input can be found again.
class FFuzzRandom
{
public:
	explicit FFuzzRandom(uint64 Seed) : State(Seed) {}
	uint32 Next()
	{
		State ^= State << 13;
		State ^= State >> 7;
		State ^= State << 17;
		return static_cast<uint32>(State);
	}
	int32 Range(int32 Max) { return static_cast<int32>(Next() % static_cast<uint32>(Max)); }

	TArray<uint8> Bytes(int32 Count)
	{
		TArray<uint8> Result;
		Result.SetNum(Count);
		for (uint8& Byte : Result)
		{
			Byte = static_cast<uint8>(Next());
		}
		return Result;
	}

private:
	uint64 State;
};

// Random datagrams, some shaped like real packets (a valid kind byte, or a real packet with bytes changed or cut).
TArray<uint8> MakeFuzzDatagram(FFuzzRandom& Random, const TArray<TArray<uint8>>& Genuine)
{
	const int32 Shape = Random.Range(4);
	if (Shape == 0 || Genuine.IsEmpty())
	{
		return Random.Bytes(Random.Range(INetTransport::MaxDatagramBytes + 1));
	}
	TArray<uint8> Packet = Genuine[Random.Range(Genuine.Num())];
	if (Shape == 1)
	{
		Packet.SetNum(Random.Range(Packet.Num() + 1));
	}
	else if (Shape == 2)
	{
		for (int32 Flip = Random.Range(4) + 1; Flip > 0 && !Packet.IsEmpty(); --Flip)
		{
			Packet[Random.Range(Packet.Num())] ^= static_cast<uint8>(1u << Random.Range(8));
		}
	}
	else
	{
		// A plausible header with a random body.
		Packet = Random.Bytes(Random.Range(600) + FPacketHeader::Bytes);
		Packet[0] = static_cast<uint8>(EPacketKind::Data);
	}
	return Packet;
}

// Genuine traffic to start mutations from: a plain and an encrypted exchange.
TArray<TArray<uint8>> RecordGenuineTraffic(bool bEncrypted)
{
	FConnectionPair Pair;
	if (bEncrypted)
	{
		Pair.SetBothKeys(MakeKey(1));
	}
	FNetChannel* Channel = Pair.Client->OpenChannel(FName(TEXT("Game")));
	for (int32 Index = 0; Index < 30; ++Index)
	{
		Channel->SendBunch(MakePayload(Index, Index * 97 % 3000), Index % 3 != 0);
		Pair.Run(1);
	}
	Pair.Client->Close(TEXT("done"), Pair.Now);
	return Pair.ClientTransport.Sent;
}

TEST(NetFuzzTest, PacketReaderSurvivesRandomAndTruncatedPackets)
{
	FScopedQuietNetLogs Quiet;
	for (const bool bEncrypted : {false, true})
	{
		const TArray<TArray<uint8>> Genuine = RecordGenuineTraffic(bEncrypted);
		FFuzzRandom Random(bEncrypted ? 0xC0FFEE : 0xBADF00D);
		FConnectionPair Pair;
		if (bEncrypted)
		{
			Pair.SetBothKeys(MakeKey(1));
		}
		int64 Delivered = 0;
		Pair.Server->OnChannelOpened = [&Delivered](FNetChannel& Channel) {
			Channel.OnReceive = [&Delivered](FNetChannel&, const TArray<uint8>&, bool) { ++Delivered; };
		};
		size_t Largest = 0;
		for (int32 Iteration = 0; Iteration < 6000; ++Iteration)
		{
			const TArray<uint8> Datagram = MakeFuzzDatagram(Random, Genuine);
			{
				FScopedAllocationTracker Tracker;
				Pair.Server->ReceivedRawPacket(Datagram.GetData(), Datagram.Num(), Pair.Now);
				Largest = std::max(Largest, Tracker.GetLargest());
			}
			if (!Pair.Server->IsOpen())
			{
				// A protocol error closed it cleanly; carry on with a fresh one.
				Pair.Server = MakeShared<FPacketConnection>(Pair.ServerTransport, Pair.ClientEndpoint->GetLocalAddress(), true,
					FPacketConnectionSettings(), Pair.Now);
				if (bEncrypted)
				{
					Pair.Server->SetEncryptionKey(MakeKey(1), true);
				}
			}
			Pair.Now += 0.001;
		}
		// Nothing a datagram can say makes the reader allocate much beyond the datagram itself.
		EXPECT_LE(Largest, static_cast<size_t>(16 * 1024)) << "encrypted=" << bEncrypted;
		if (bEncrypted)
		{
			EXPECT_EQ(Delivered, 0) << "nothing unauthenticated is delivered";
			EXPECT_GT(Pair.Server->GetStats().DroppedAuthentication + Pair.Server->GetStats().DroppedMalformed, 0);
		}
	}
}

TEST(NetFuzzTest, BitReaderDecodersSurviveRandomInput)
{
	FScopedQuietNetLogs Quiet;
	FFuzzRandom Random(42);
	size_t Largest = 0;
	for (int32 Iteration = 0; Iteration < 20000; ++Iteration)
	{
		const TArray<uint8> Bytes = Random.Bytes(Random.Range(64) + 1);
		const int64 Bits = static_cast<int64>(Bytes.Num()) * 8 - Random.Range(8);
		FScopedAllocationTracker Tracker;
		{
			FBitReader Reader(Bytes.GetData(), Bits);
			FNetBunch Bunch;
			while (!Reader.AtEnd() && Bunch.Read(Reader))
			{
			}
		}
		{
			FBitReader Reader(Bytes.GetData(), Bits);
			FString Text;
			TArray<FString> Texts;
			TArray<uint8> Blob;
			uint32 Packed = 0;
			Reader << Text << Texts << Blob;
			Reader.SerializeIntPacked(Packed);
			Reader.ReadInt(Random.Next() | 2);
		}
		{
			FNetControlMessage Message;
			FNetControlMessage::FromPayload(Bytes, Message);
			uint64 Nonce = 0;
			HandshakePacket::FChallenge Challenge;
			HandshakePacket::ParseRequest(Bytes.GetData(), Bytes.Num(), Nonce);
			HandshakePacket::ParseChallenge(Bytes.GetData(), Bytes.Num(), Challenge);
			HandshakePacket::ParseResponse(Bytes.GetData(), Bytes.Num(), Challenge);
		}
		Largest = std::max(Largest, Tracker.GetLargest());
	}
	EXPECT_LE(Largest, static_cast<size_t>(4096));
}

TEST(NetFuzzTest, HugeLengthFieldsDoNotAllocate)
{
	FScopedQuietNetLogs Quiet;
	// The overflow latch reads console variables; the manager's one-time set-up is not the reader's allocation.
	IConsoleManager::Get();
	// A string count of 2^31 - 1, an array count of 2^31 - 1 and a count of -2^31, each with almost no data.
	const TArray<uint8> Inputs[] = {
		{0xFF, 0xFF, 0xFF, 0x7F, 'a'},
		{0x01, 0x00, 0x00, 0x80, 'a', 'b'},
		{0x00, 0x00, 0x00, 0x80},
	};
	for (const TArray<uint8>& Input : Inputs)
	{
		FScopedAllocationTracker Tracker;
		FBitReader Reader(Input.GetData(), Input.Num() * 8);
		FString Text;
		Reader << Text;
		EXPECT_TRUE(Reader.IsError());
		FBitReader ArrayReader(Input.GetData(), Input.Num() * 8);
		TArray<FString> Texts;
		ArrayReader << Texts;
		EXPECT_TRUE(ArrayReader.IsError() || Texts.IsEmpty());
		EXPECT_LE(Tracker.GetLargest(), static_cast<size_t>(256));
	}
}

TEST(NetFuzzTest, UrlParserAcceptsAnything)
{
	FFuzzRandom Random(7);
	const TCHAR Alphabet[] = TEXT("ab1:?=#/.%-_ \x00e9");
	for (int32 Iteration = 0; Iteration < 5000; ++Iteration)
	{
		FString Text;
		for (int32 Length = Random.Range(40); Length > 0; --Length)
		{
			Text.AppendChar(Alphabet[Random.Range(15)]);
		}
		const FURL URL(Text);
		if (URL.Valid && !URL.Host.IsEmpty())
		{
			EXPECT_GE(URL.Port, 1);
			EXPECT_LE(URL.Port, 65535);
		}
		FURL(URL.ToString());
	}
}
} // namespace
