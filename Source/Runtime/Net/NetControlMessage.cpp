/*
 * Turns a control message into payload bytes and back: one type byte, then the fields that type
 * carries. Both directions run the same field list, the writer over a copy and the reader over a
 * fresh message. That message reaches the caller after the type, length and text checks have
 * passed, so a failed parse leaves OutMessage as it was.
 */
#include "Net/NetControlMessage.h"

#include "Core/Serialization/BitReader.h"
#include "Core/Serialization/BitWriter.h"

namespace
{
// One field list for both directions, so the two can never disagree.
void SerializeFields(FArchive& Ar, FNetControlMessage& Message)
{
	switch (Message.Type)
	{
	case ENetControlMessage::Hello:
		Ar << Message.ProjectVersion << Message.ProtocolVersion << Message.CompatibleProtocolVersion << Message.EncryptionToken;
		break;
	case ENetControlMessage::Upgrade:
	case ENetControlMessage::Failure:
		Ar << Message.Message;
		break;
	case ENetControlMessage::Login:
		Ar << Message.RequestURL << Message.UniqueId;
		break;
	case ENetControlMessage::Welcome:
		Ar << Message.Map << Message.GameMode;
		break;
	case ENetControlMessage::EncryptionAck:
	case ENetControlMessage::Challenge:
	case ENetControlMessage::Join:
		break;
	}
}

bool IsKnownType(uint8 Type)
{
	return Type >= static_cast<uint8>(ENetControlMessage::Hello) && Type <= static_cast<uint8>(ENetControlMessage::Join);
}
} // namespace

TArray<uint8> FNetControlMessage::ToPayload() const
{
	FBitWriter Writer(0, true);
	uint8 TypeByte = static_cast<uint8>(Type);
	Writer << TypeByte;
	// SerializeFields takes a non-const reference even when writing, so this const method hands it
	// a copy.
	FNetControlMessage Copy = *this;
	SerializeFields(Writer, Copy);
	return TArray<uint8>(Writer.GetData(), static_cast<int32>(Writer.GetNumBytes()));
}

bool FNetControlMessage::FromPayload(const TArray<uint8>& Payload, FNetControlMessage& OutMessage)
{
	FBitReader Reader(Payload.GetData(), static_cast<int64>(Payload.Num()) * 8);
	uint8 TypeByte = 0;
	Reader << TypeByte;
	if (Reader.IsError() || !IsKnownType(TypeByte))
	{
		return false;
	}
	FNetControlMessage Message(static_cast<ENetControlMessage>(TypeByte));
	SerializeFields(Reader, Message);
	// Up to 7 leftover bits pass as padding of the last byte; a whole unread byte means the
	// payload does not match its type.
	if (Reader.IsError() || Reader.GetBitsLeft() >= 8)
	{
		return false;
	}
	for (const FString* Text : {&Message.ProjectVersion, &Message.EncryptionToken, &Message.Message, &Message.RequestURL,
			 &Message.UniqueId, &Message.Map, &Message.GameMode})
	{
		if (Text->Len() > MaxTextChars)
		{
			return false;
		}
	}
	OutMessage = std::move(Message);
	return true;
}
