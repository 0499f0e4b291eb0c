#pragma once

#include "Core/Array.h"
#include "Net/NetAddress.h"

// Moves datagrams between addresses: UDP sockets between processes, or the in-process loopback network. Every call
// takes the caller's clock, so a simulated network runs on exactly the time the test drives.
class INetTransport
{
public:
	// Datagrams larger than this are neither sent nor received.
	static constexpr int32 MaxDatagramBytes = 1500;

	virtual ~INetTransport() = default;

	// Hands one datagram to the network; false when it could not be sent (the datagram is then simply lost, as it
	// may be on any network).
	virtual bool Send(const FNetAddress& To, const uint8* Data, int32 NumBytes, double Now) = 0;
	// The next datagram that has arrived by Now, if any.
	virtual bool Receive(FNetAddress& OutFrom, TArray<uint8>& OutData, double Now) = 0;
	// The address peers reach this endpoint at.
	virtual FNetAddress GetLocalAddress() const = 0;
	// Waits until a datagram can be read or the time passes, for a loop with nothing else to do; a simulated network
	// does not wait.
	virtual void WaitForData(double MaxWaitSeconds) const {}
};
