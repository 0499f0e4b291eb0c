/*
 * Simulates a datagram network inside one process. Send rolls the sender's conditions and puts the
 * datagram, stamped with a delivery time, into the receiver's heap; Receive hands out the earliest
 * one once the caller's Now has reached that time. There is no clock of its own, so callers should
 * pass times from one common timeline. Transports are thin handles that forward to the network and
 * unregister when destroyed.
 */
#include "Net/LoopbackNetwork.h"

#include <algorithm>
#include <cstring>

namespace
{
// The standard heap functions keep the largest element in front, so ordering by "later" puts the
// earliest there. Equal times fall back to the order of queueing.
bool Later(const auto& A, const auto& B)
{
	return A.DeliverAt != B.DeliverAt ? A.DeliverAt > B.DeliverAt : A.Order > B.Order;
}
} // namespace

FLoopbackNetwork::FLoopbackNetwork(uint64 Seed) : RandomState(Seed)
{
}

FLoopbackNetwork::~FLoopbackNetwork()
{
	for (auto& Pair : Queues)
	{
		// Endpoints hold a reference to the network and call it from their destructor, so they
		// must all be gone by now.
		check(Pair.Value.Endpoint == nullptr);
	}
}

double FLoopbackNetwork::NextUnit()
{
	// SplitMix64: tiny, fast and the same on every machine.
	RandomState += 0x9E3779B97F4A7C15ull;
	uint64 Z = RandomState;
	Z = (Z ^ (Z >> 30)) * 0xBF58476D1CE4E5B9ull;
	Z = (Z ^ (Z >> 27)) * 0x94D049BB133111EBull;
	Z ^= Z >> 31;
	// The top 53 bits, as many as a double holds exactly, are divided by 2^53, so 1.0 is never
	// reached.
	return static_cast<double>(Z >> 11) * (1.0 / 9007199254740992.0);
}

std::unique_ptr<FLoopbackTransport> FLoopbackNetwork::CreateEndpoint(uint16 Port)
{
	if (Port == 0)
	{
		// Port 0 is skipped after NextPort wraps past 65535. Queues keeps the entries of destroyed
		// endpoints, so their ports are not picked again here, though they can still be asked for
		// by number.
		while (NextPort == 0 || Queues.Contains(FNetAddress::Loopback(NextPort)))
		{
			++NextPort;
		}
		Port = NextPort++;
	}
	return CreateEndpointAt(FNetAddress::Loopback(Port));
}

std::unique_ptr<FLoopbackTransport> FLoopbackNetwork::CreateEndpointAt(const FNetAddress& Address)
{
	if (FQueue* Existing = Queues.Find(Address); Existing && Existing->Endpoint)
	{
		return nullptr;
	}
	// The constructor is private to this friend class, so std::make_unique could not call it.
	std::unique_ptr<FLoopbackTransport> Endpoint(new FLoopbackTransport(*this, Address));
	FQueue& Queue = Queues.FindOrAdd(Address);
	Queue.Endpoint = Endpoint.get();
	Queue.Heap.clear();
	return Endpoint;
}

void FLoopbackNetwork::SetSendConditions(const FNetAddress& From, const FLoopbackConditions& InConditions)
{
	SendConditions.Add(From, InConditions);
}

void FLoopbackNetwork::ClearSendConditions(const FNetAddress& From)
{
	SendConditions.Remove(From);
}

void FLoopbackNetwork::Unregister(const FNetAddress& At)
{
	if (FQueue* Queue = Queues.Find(At))
	{
		Queue->Endpoint = nullptr;
		Queue->Heap.clear();
	}
}

void FLoopbackNetwork::Enqueue(FQueue& Queue, const FNetAddress& From, const uint8* Data, int32 NumBytes, double DeliverAt)
{
	if (static_cast<int32>(Queue.Heap.size()) >= MaxQueuedPerEndpoint)
	{
		// A duplicate that finds the queue full counts as well, so drops can exceed sends.
		++DatagramsDropped;
		return;
	}
	FInFlight Entry;
	Entry.DeliverAt = DeliverAt;
	Entry.Order = NextOrder++;
	Entry.From = From;
	Entry.Data = TArray<uint8>(Data, NumBytes);
	Queue.Heap.push_back(std::move(Entry));
	std::push_heap(Queue.Heap.begin(), Queue.Heap.end(), [](const FInFlight& A, const FInFlight& B) { return Later(A, B); });
}

bool FLoopbackNetwork::Send(const FNetAddress& From, const FNetAddress& To, const uint8* Data, int32 NumBytes, double Now)
{
	if (NumBytes <= 0 || NumBytes > INetTransport::MaxDatagramBytes)
	{
		return false;
	}
	++DatagramsSent;
	FQueue* Queue = Queues.Find(To);
	// As with UDP, the sender is not told that nobody is listening: the result is true and just
	// the drop counter shows it.
	if (!Queue || !Queue->Endpoint)
	{
		++DatagramsDropped;
		return true;
	}
	const FLoopbackConditions* Own = SendConditions.Find(From);
	const FLoopbackConditions& Link = Own ? *Own : Conditions;
	// Draw every number for every datagram, so changing one rate does not shift the others' sequences.
	const double LossRoll = NextUnit();
	const double JitterRoll = NextUnit();
	const double ReorderRoll = NextUnit();
	const double DuplicateRoll = NextUnit();
	const double DuplicateJitterRoll = NextUnit();
	if (LossRoll < Link.LossRate)
	{
		++DatagramsDropped;
		return true;
	}
	// Now 5, Delay 0.05, Jitter 0.01 and a roll of 0.5 give 5.055; being held back by 0.02 makes
	// it 5.075.
	double DeliverAt = Now + Link.Delay + Link.Jitter * JitterRoll;
	if (ReorderRoll < Link.ReorderRate)
	{
		DeliverAt += Link.ReorderDelay;
	}
	Enqueue(*Queue, From, Data, NumBytes, DeliverAt);
	if (DuplicateRoll < Link.DuplicateRate)
	{
		// The extra millisecond keeps the copy behind the original even without jitter.
		Enqueue(*Queue, From, Data, NumBytes, DeliverAt + Link.Jitter * DuplicateJitterRoll + 0.001);
	}
	return true;
}

bool FLoopbackNetwork::Receive(const FNetAddress& At, FNetAddress& OutFrom, TArray<uint8>& OutData, double Now)
{
	FQueue* Queue = Queues.Find(At);
	if (!Queue || Queue->Heap.empty() || Queue->Heap.front().DeliverAt > Now)
	{
		return false;
	}
	// pop_heap moves the earliest entry to the back, where it can be moved out and removed
	// cheaply.
	std::pop_heap(Queue->Heap.begin(), Queue->Heap.end(), [](const FInFlight& A, const FInFlight& B) { return Later(A, B); });
	FInFlight Entry = std::move(Queue->Heap.back());
	Queue->Heap.pop_back();
	OutFrom = Entry.From;
	OutData = std::move(Entry.Data);
	return true;
}

FLoopbackTransport::~FLoopbackTransport()
{
	Network.Unregister(Address);
}

bool FLoopbackTransport::Send(const FNetAddress& To, const uint8* Data, int32 NumBytes, double Now)
{
	return Network.Send(Address, To, Data, NumBytes, Now);
}

bool FLoopbackTransport::Receive(FNetAddress& OutFrom, TArray<uint8>& OutData, double Now)
{
	return Network.Receive(Address, OutFrom, OutData, Now);
}
