#pragma once

#include "Net/LoopbackNetwork.h"
#include "Net/PacketConnection.h"

#include <functional>
#include <memory>

namespace NetTest
{
inline TArray<uint8> MakeKey(uint8 Seed)
{
	TArray<uint8> Key;
	for (int32 Index = 0; Index < 32; ++Index)
	{
		Key.Add(static_cast<uint8>(Seed + Index * 7));
	}
	return Key;
}

inline TArray<uint8> MakePayload(int32 Number, int32 Size = 4)
{
	TArray<uint8> Payload;
	Payload.SetNum(Size < 4 ? 4 : Size);
	for (int32 Index = 0; Index < Payload.Num(); ++Index)
	{
		Payload[Index] = static_cast<uint8>(Index < 4 ? (Number >> (8 * Index)) : (Number + Index));
	}
	return Payload;
}

inline int32 PayloadNumber(const TArray<uint8>& Payload)
{
	return Payload.Num() < 4 ? -1 : (Payload[0] | (Payload[1] << 8) | (Payload[2] << 16) | (Payload[3] << 24));
}

// Passes datagrams through to another transport, keeping a copy of each one sent and dropping those a filter
// refuses, so tests can replay, alter or black-hole traffic.
class FRecordingTransport : public INetTransport
{
public:
	explicit FRecordingTransport(INetTransport& InInner) : Inner(InInner) {}

	bool Send(const FNetAddress& To, const uint8* Data, int32 NumBytes, double Now) override
	{
		Sent.Add(TArray<uint8>(Data, NumBytes));
		if (DropFilter && DropFilter(TArray<uint8>(Data, NumBytes)))
		{
			return true;
		}
		return Inner.Send(To, Data, NumBytes, Now);
	}
	bool Receive(FNetAddress& OutFrom, TArray<uint8>& OutData, double Now) override { return Inner.Receive(OutFrom, OutData, Now); }
	FNetAddress GetLocalAddress() const override { return Inner.GetLocalAddress(); }

	TArray<TArray<uint8>> Sent;
	std::function<bool(const TArray<uint8>&)> DropFilter;

private:
	INetTransport& Inner;
};

// A client-side and a server-side connection wired to each other over an in-process network, without the
// handshake, for tests of the connection layer itself.
class FConnectionPair
{
public:
	explicit FConnectionPair(const FPacketConnectionSettings& Settings = FPacketConnectionSettings(), uint64 Seed = 7)
		: Network(Seed)
		, ClientEndpoint(Network.CreateEndpoint())
		, ServerEndpoint(Network.CreateEndpoint())
		, ClientTransport(*ClientEndpoint)
		, ServerTransport(*ServerEndpoint)
	{
		Client = MakeShared<FPacketConnection>(ClientTransport, ServerEndpoint->GetLocalAddress(), false, Settings, Now);
		Server = MakeShared<FPacketConnection>(ServerTransport, ClientEndpoint->GetLocalAddress(), true, Settings, Now);
	}

	// Both sides read what has arrived and tick, Steps times, Step seconds apart.
	void Run(int32 Steps, double Step = 0.005)
	{
		for (int32 Index = 0; Index < Steps; ++Index)
		{
			Pump(*ClientEndpoint, Client);
			Pump(*ServerEndpoint, Server);
			Client->Tick(Now);
			Server->Tick(Now);
			Now += Step;
		}
	}

	// Runs until Done() or MaxSeconds of simulated time; returns Done().
	bool RunUntil(const std::function<bool()>& Done, double MaxSeconds, double Step = 0.005)
	{
		const double End = Now + MaxSeconds;
		while (!Done() && Now < End)
		{
			Run(1, Step);
		}
		return Done();
	}

	void SetBothKeys(const TArray<uint8>& Key)
	{
		Client->SetEncryptionKey(Key, true);
		Server->SetEncryptionKey(Key, true);
	}

	FLoopbackNetwork Network;
	std::unique_ptr<FLoopbackTransport> ClientEndpoint;
	std::unique_ptr<FLoopbackTransport> ServerEndpoint;
	FRecordingTransport ClientTransport;
	FRecordingTransport ServerTransport;
	TSharedPtr<FPacketConnection> Client;
	TSharedPtr<FPacketConnection> Server;
	double Now = 100.0;

private:
	void Pump(FLoopbackTransport& Endpoint, const TSharedPtr<FPacketConnection>& Connection)
	{
		FNetAddress From;
		TArray<uint8> Data;
		while (Endpoint.Receive(From, Data, Now))
		{
			Connection->ReceivedRawPacket(Data.GetData(), Data.Num(), Now);
		}
	}
};
} // namespace NetTest
