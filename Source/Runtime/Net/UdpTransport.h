#pragma once

#include "Net/NetTransport.h"

#include <memory>

// A non-blocking IPv4 UDP socket. The kernel's receive buffer has a fixed size, so a flood costs a bounded amount
// of memory and the excess is dropped before it reaches the game; it is large enough (the kernel may cap it lower)
// to hold a frame's worth of a flood of a few hundred thousand datagrams a second, so a player's packets that
// arrive between two frames are still there to read.
class FUdpTransport : public INetTransport
{
public:
	static constexpr int32 ReceiveBufferBytes = 4 * 1024 * 1024;
	static constexpr int32 SendBufferBytes = 1024 * 1024;

	FUdpTransport();
	~FUdpTransport() override;
	FUdpTransport(const FUdpTransport&) = delete;
	FUdpTransport& operator=(const FUdpTransport&) = delete;

	// Binds to the address (port 0 picks a free port); false with a logged reason on failure.
	bool Bind(const FNetAddress& Address);
	void Close();
	bool IsBound() const { return Socket >= 0; }

	bool Send(const FNetAddress& To, const uint8* Data, int32 NumBytes, double Now) override;
	bool Receive(FNetAddress& OutFrom, TArray<uint8>& OutData, double Now) override;
	FNetAddress GetLocalAddress() const override { return LocalAddress; }

	void WaitForData(double MaxWaitSeconds) const override;

	// Datagrams are read from the kernel this many at a time (one system call), then handed out one by one.
	static constexpr int32 ReadBatch = 64;

private:
	// Fills the batch from the socket; false when nothing was waiting.
	bool ReadNextBatch();

	int Socket = -1;
	FNetAddress LocalAddress;
	struct FBatch;
	std::unique_ptr<FBatch> Batch;
};
