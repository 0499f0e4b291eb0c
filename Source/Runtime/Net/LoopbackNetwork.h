#pragma once

#include "Core/Map.h"
#include "Net/NetTransport.h"

#include <memory>
#include <vector>

// What the in-process network does to each datagram a sender hands it.
struct FLoopbackConditions
{
	// Chance in [0, 1] that a datagram is lost.
	double LossRate = 0.0;
	// Seconds every datagram travels, plus up to Jitter more (uniform).
	double Delay = 0.0;
	double Jitter = 0.0;
	// Chance that a datagram arrives twice (the copy a little later).
	double DuplicateRate = 0.0;
	// Chance that a datagram is held back by ReorderDelay more, so later ones overtake it.
	double ReorderRate = 0.0;
	double ReorderDelay = 0.02;
};

class FLoopbackTransport;

// Several endpoints in one process exchanging datagrams through queues, for tests that need many peers and an
// unreliable network without sockets. Everything follows from the seed and the times passed in, so a run repeats
// exactly. Endpoints must not outlive the network.
class FLoopbackNetwork
{
public:
	// Datagrams waiting for one endpoint beyond this are dropped, as a full socket buffer would.
	static constexpr int32 MaxQueuedPerEndpoint = 8192;

	explicit FLoopbackNetwork(uint64 Seed = 1);
	~FLoopbackNetwork();
	FLoopbackNetwork(const FLoopbackNetwork&) = delete;
	FLoopbackNetwork& operator=(const FLoopbackNetwork&) = delete;

	// A new endpoint at 127.0.0.1:Port (0 picks the next free port); nullptr when the port is taken.
	std::unique_ptr<FLoopbackTransport> CreateEndpoint(uint16 Port = 0);
	// A new endpoint at any address, for peers that must come from distinct hosts; nullptr when it is taken.
	std::unique_ptr<FLoopbackTransport> CreateEndpointAt(const FNetAddress& Address);

	// The conditions for every sender without its own.
	void SetConditions(const FLoopbackConditions& InConditions) { Conditions = InConditions; }
	// The conditions for datagrams that one endpoint sends (a one-way fault, such as a peer that stops answering).
	void SetSendConditions(const FNetAddress& From, const FLoopbackConditions& InConditions);
	void ClearSendConditions(const FNetAddress& From);

	int64 GetDatagramsSent() const { return DatagramsSent; }
	int64 GetDatagramsDropped() const { return DatagramsDropped; }

private:
	friend class FLoopbackTransport;

	struct FInFlight
	{
		double DeliverAt = 0.0;
		uint64 Order = 0;
		FNetAddress From;
		TArray<uint8> Data;
	};
	struct FQueue
	{
		FLoopbackTransport* Endpoint = nullptr;
		// A min-heap on (DeliverAt, Order).
		std::vector<FInFlight> Heap;
	};

	bool Send(const FNetAddress& From, const FNetAddress& To, const uint8* Data, int32 NumBytes, double Now);
	bool Receive(const FNetAddress& At, FNetAddress& OutFrom, TArray<uint8>& OutData, double Now);
	void Unregister(const FNetAddress& At);
	void Enqueue(FQueue& Queue, const FNetAddress& From, const uint8* Data, int32 NumBytes, double DeliverAt);
	// Uniform in [0, 1).
	double NextUnit();

	TMap<FNetAddress, FQueue> Queues;
	TMap<FNetAddress, FLoopbackConditions> SendConditions;
	FLoopbackConditions Conditions;
	uint64 RandomState;
	uint64 NextOrder = 0;
	uint16 NextPort = 40000;
	int64 DatagramsSent = 0;
	int64 DatagramsDropped = 0;
};

// One endpoint of an FLoopbackNetwork.
class FLoopbackTransport : public INetTransport
{
public:
	~FLoopbackTransport() override;

	bool Send(const FNetAddress& To, const uint8* Data, int32 NumBytes, double Now) override;
	bool Receive(FNetAddress& OutFrom, TArray<uint8>& OutData, double Now) override;
	FNetAddress GetLocalAddress() const override { return Address; }

private:
	friend class FLoopbackNetwork;
	FLoopbackTransport(FLoopbackNetwork& InNetwork, const FNetAddress& InAddress) : Network(InNetwork), Address(InAddress) {}

	FLoopbackNetwork& Network;
	FNetAddress Address;
};
