// The server's first look at a datagram from anyone: the handshake forms and the control messages.
#include "Net/HandshakePacket.h"
#include "Net/NetControlMessage.h"

#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* Data, size_t Size)
{
	const int32 NumBytes = static_cast<int32>(Size);
	uint64 Nonce = 0;
	HandshakePacket::FChallenge Challenge;
	HandshakePacket::ParseRequest(Data, NumBytes, Nonce);
	HandshakePacket::ParseAck(Data, NumBytes, Nonce);
	if (HandshakePacket::ParseChallenge(Data, NumBytes, Challenge) && HandshakePacket::MakeChallenge(Challenge).Num() != NumBytes)
	{
		std::abort();
	}
	HandshakePacket::ParseResponse(Data, NumBytes, Challenge);

	TArray<uint8> Payload;
	Payload.Append(Data, NumBytes);
	FNetControlMessage Message;
	FNetControlMessage::FromPayload(Payload, Message);
	return 0;
}
