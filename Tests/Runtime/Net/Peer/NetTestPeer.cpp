// A one-connection UDP server for the two-process test: prints "PORT <n>", accepts one encrypted join whose token
// and key come on the command line, echoes every reliable payload of the client's channel back in order, and
// exits when the client closes (0) or after 20 seconds (2).
#include "Core/NetworkVersion.h"
#include "Core/PlatformTime.h"
#include "Net/NetServer.h"
#include "Net/UdpTransport.h"

#include <cstdio>
#include <string>

namespace
{
TArray<uint8> FromHex(const std::string& Text)
{
	TArray<uint8> Bytes;
	for (size_t Index = 0; Index + 1 < Text.size(); Index += 2)
	{
		Bytes.Add(static_cast<uint8>(std::stoul(Text.substr(Index, 2), nullptr, 16)));
	}
	return Bytes;
}
} // namespace

int main(int ArgCount, char** Args)
{
	if (ArgCount != 3)
	{
		std::fprintf(stderr, "usage: NetTestPeer <token> <key-hex>\n");
		return 1;
	}
	// The game's release, as its module sets it at start-up; the test's own process announces the same.
	FNetworkVersion::SetProjectVersion(TEXT("2026.10.22.35"));
	FNetworkVersion::SetGameNetworkProtocolVersion(2026102235);
	FNetworkVersion::SetGameCompatibleNetworkProtocolVersion(2026102235);
	const FString ExpectedToken(Args[1]);
	const TArray<uint8> Key = FromHex(Args[2]);

	FUdpTransport Transport;
	if (!Transport.Bind(FNetAddress::Loopback(0)))
	{
		return 1;
	}
	std::printf("PORT %u\n", static_cast<unsigned>(Transport.GetLocalAddress().Port));
	std::fflush(stdout);

	FNetServerSettings Settings;
	FNetServer Server(Transport, Settings);
	Server.OnEncryptionToken = [&](FPacketConnection&, const FString& Token, const FOnEncryptionKeyResponse& Respond) {
		FEncryptionKeyResponse Response(EEncryptionResponse::Failure, TEXT("Unknown join token."));
		if (Token.Equals(ExpectedToken, ESearchCase::CaseSensitive))
		{
			Response.Response = EEncryptionResponse::Success;
			Response.EncryptionData.Key = Key;
		}
		Respond.ExecuteIfBound(Response);
	};
	int32 Echoed = 0;
	Server.OnChannelOpened = [&Echoed](FNetChannel& Channel) {
		Channel.OnReceive = [&Echoed](FNetChannel& From, const TArray<uint8>& Payload, bool bReliable) {
			if (bReliable && From.SendBunch(Payload, true))
			{
				++Echoed;
			}
		};
	};
	bool bClosed = false;
	bool bEncrypted = false;
	FString Reason;
	Server.OnConnectionClosed = [&](FPacketConnection& Connection, const FString& InReason, bool bWasJoined) {
		bClosed = bWasJoined;
		bEncrypted = Connection.IsSendingEncrypted();
		Reason = InReason;
	};

	const double Start = FPlatformTime::Seconds();
	while (!bClosed && FPlatformTime::Seconds() - Start < 20.0)
	{
		Transport.WaitForData(0.002);
		Server.Tick(FPlatformTime::Seconds());
	}
	std::printf("CLOSED echoed=%d encrypted=%d reason=%s\n", Echoed, bEncrypted ? 1 : 0, Reason.ToUtf8().c_str());
	std::fflush(stdout);
	return bClosed ? 0 : 2;
}
