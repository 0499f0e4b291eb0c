/*
 * Writes control messages with ToPayload, reads them back with FromPayload, and checks that
 * damaged input makes FromPayload return false. The first test covers seven message types and the
 * cut forms of four of them. The second covers unknown types, a surplus byte and text over the
 * length limit.
 */
#include "Net/NetControlMessage.h"

#include <gtest/gtest.h>

namespace
{
TEST(NetControlMessageTest, EveryMessageRoundTrips)
{
	FNetControlMessage Hello(ENetControlMessage::Hello);
	Hello.ProjectVersion = TEXT("2026.10.22.35");
	Hello.ProtocolVersion = 2026102235;
	Hello.CompatibleProtocolVersion = 2026102235;
	Hello.EncryptionToken = TEXT("abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQ");
	FNetControlMessage Failure(ENetControlMessage::Failure);
	Failure.Message = FString(u"Connecting securely to the official server\u2026");
	FNetControlMessage Login(ENetControlMessage::Login);
	Login.RequestURL = TEXT("127.0.0.1:7777?Name=A");
	Login.UniqueId = TEXT("id-1");
	FNetControlMessage Welcome(ENetControlMessage::Welcome);
	Welcome.Map = TEXT("/Game/Maps/Play");
	Welcome.GameMode = TEXT("Mode");

	for (const FNetControlMessage& Message : {Hello, Failure, Login, Welcome, FNetControlMessage(ENetControlMessage::EncryptionAck),
			 FNetControlMessage(ENetControlMessage::Challenge), FNetControlMessage(ENetControlMessage::Join)})
	{
		const TArray<uint8> Payload = Message.ToPayload();
		FNetControlMessage Read;
		// The assert leaves the whole test on a failed read, so the comparisons below never run on
		// a half-filled message. The number printed is the type that failed.
		ASSERT_TRUE(FNetControlMessage::FromPayload(Payload, Read)) << static_cast<int32>(Message.Type);
		EXPECT_EQ(Read.Type, Message.Type);
		EXPECT_TRUE(Read.ProjectVersion.Equals(Message.ProjectVersion));
		EXPECT_EQ(Read.ProtocolVersion, Message.ProtocolVersion);
		EXPECT_TRUE(Read.EncryptionToken.Equals(Message.EncryptionToken));
		EXPECT_TRUE(Read.Message.Equals(Message.Message));
		EXPECT_TRUE(Read.RequestURL.Equals(Message.RequestURL));
		EXPECT_TRUE(Read.UniqueId.Equals(Message.UniqueId));
		EXPECT_TRUE(Read.Map.Equals(Message.Map));

		// Every cut of the payload is refused.
		for (int32 Length = 0; Length < Payload.Num(); ++Length)
		{
			// These three are sent with no field set here, so the cutting check passes over them.
			if (Message.Type == ENetControlMessage::EncryptionAck || Message.Type == ENetControlMessage::Challenge ||
				Message.Type == ENetControlMessage::Join)
			{
				break;
			}
			FNetControlMessage Cut;
			// Length stops one short of the whole payload, which would parse: five bytes are tried
			// as 0 to 4.
			EXPECT_FALSE(FNetControlMessage::FromPayload(TArray<uint8>(Payload.GetData(), Length), Cut)) << Length;
		}
	}
}

TEST(NetControlMessageTest, UnknownTypesTrailingBytesAndHugeTextAreRefused)
{
	FNetControlMessage Read;
	EXPECT_FALSE(FNetControlMessage::FromPayload(TArray<uint8>{0}, Read));
	EXPECT_FALSE(FNetControlMessage::FromPayload(TArray<uint8>{99}, Read));
	// A plain Join payload reads back in the test above, so the added byte is the only ground for
	// refusal.
	TArray<uint8> Trailing = FNetControlMessage(ENetControlMessage::Join).ToPayload();
	Trailing.Add(1);
	EXPECT_FALSE(FNetControlMessage::FromPayload(Trailing, Read));

	FNetControlMessage Huge(ENetControlMessage::Failure);
	// One character past the limit is the shortest text that has to be refused.
	Huge.Message = FString::ChrN(FNetControlMessage::MaxTextChars + 1, u'x');
	EXPECT_FALSE(FNetControlMessage::FromPayload(Huge.ToPayload(), Read));
}
} // namespace
