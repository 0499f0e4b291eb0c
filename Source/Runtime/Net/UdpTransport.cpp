/*
 * Sends and receives datagrams over one non-blocking socket. Bind opens it, Send passes each
 * datagram straight to the kernel, and Receive hands out a batch that ReadNextBatch refills once
 * it is used up. Close drops the socket and what is left of the batch, and the destructor calls
 * it.
 */
#include "Net/UdpTransport.h"

#include "Net/NetLog.h"

#include <arpa/inet.h>
#include <cerrno>
#include <cmath>
#include <cstring>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

namespace
{
// FNetAddress holds the address and port in host byte order; the socket calls want network order.
sockaddr_in ToSockAddr(const FNetAddress& Address)
{
	sockaddr_in Result{};
	Result.sin_family = AF_INET;
	Result.sin_addr.s_addr = htonl(Address.Ip);
	Result.sin_port = htons(Address.Port);
	return Result;
}
} // namespace

FUdpTransport::FUdpTransport() = default;

FUdpTransport::~FUdpTransport()
{
	Close();
}

// The last batch read: the datagrams' bytes, senders and lengths, and the next one to hand out.
struct FUdpTransport::FBatch
{
	// The spare byte exposes oversized datagrams: they arrive with a length above MaxDatagramBytes
	// instead of looking like full ones.
	uint8 Buffers[ReadBatch][MaxDatagramBytes + 1];
	sockaddr_in Senders[ReadBatch];
	iovec Vectors[ReadBatch];
	mmsghdr Headers[ReadBatch];
	int32 Count = 0;
	int32 Next = 0;
};

bool FUdpTransport::Bind(const FNetAddress& Address)
{
	// Binding again replaces the old socket and discards its unread datagrams.
	Close();
	Socket = ::socket(AF_INET, SOCK_DGRAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
	if (Socket < 0)
	{
		UE_LOG(LogNet, Error, TEXT("Could not create a UDP socket: %s"), *FString(std::strerror(errno)));
		return false;
	}
	const int ReceiveSize = ReceiveBufferBytes;
	const int SendSize = SendBufferBytes;
	::setsockopt(Socket, SOL_SOCKET, SO_RCVBUF, &ReceiveSize, sizeof(ReceiveSize));
	::setsockopt(Socket, SOL_SOCKET, SO_SNDBUF, &SendSize, sizeof(SendSize));

	const sockaddr_in Local = ToSockAddr(Address);
	if (::bind(Socket, reinterpret_cast<const sockaddr*>(&Local), sizeof(Local)) != 0)
	{
		// Logged before Close, which may change errno.
		UE_LOG(LogNet, Error, TEXT("Could not bind UDP %s: %s"), *Address.ToString(), *FString(std::strerror(errno)));
		Close();
		return false;
	}
	// Asks the kernel for the address, since with port 0 it chose the port itself.
	sockaddr_in Bound{};
	socklen_t BoundSize = sizeof(Bound);
	::getsockname(Socket, reinterpret_cast<sockaddr*>(&Bound), &BoundSize);
	LocalAddress = FNetAddress(ntohl(Bound.sin_addr.s_addr), ntohs(Bound.sin_port));
	// Bound to all interfaces, the address is 0, which is no use as a destination, so loopback is
	// reported instead.
	if (LocalAddress.Ip == 0)
	{
		LocalAddress.Ip = FNetAddress::LoopbackIp;
	}
	return true;
}

void FUdpTransport::Close()
{
	if (Socket >= 0)
	{
		::close(Socket);
		Socket = -1;
	}
	if (Batch)
	{
		Batch->Count = 0;
		Batch->Next = 0;
	}
}

bool FUdpTransport::Send(const FNetAddress& To, const uint8* Data, int32 NumBytes, double Now)
{
	if (Socket < 0 || NumBytes <= 0 || NumBytes > MaxDatagramBytes)
	{
		return false;
	}
	const sockaddr_in Target = ToSockAddr(To);
	const ssize_t Sent = ::sendto(Socket, Data, static_cast<size_t>(NumBytes), 0, reinterpret_cast<const sockaddr*>(&Target), sizeof(Target));
	// A full send buffer also ends here as false; nothing is queued for another try.
	return Sent == NumBytes;
}

bool FUdpTransport::ReadNextBatch()
{
	if (!Batch)
	{
		Batch = std::make_unique<FBatch>();
	}
	// Set up anew for each call, because recvmmsg overwrites the name lengths, flags and message
	// lengths.
	for (int32 Index = 0; Index < ReadBatch; ++Index)
	{
		Batch->Vectors[Index] = iovec{Batch->Buffers[Index], sizeof(Batch->Buffers[Index])};
		Batch->Headers[Index] = mmsghdr{};
		Batch->Headers[Index].msg_hdr.msg_name = &Batch->Senders[Index];
		Batch->Headers[Index].msg_hdr.msg_namelen = sizeof(sockaddr_in);
		Batch->Headers[Index].msg_hdr.msg_iov = &Batch->Vectors[Index];
		Batch->Headers[Index].msg_hdr.msg_iovlen = 1;
	}
	Batch->Next = 0;
	Batch->Count = 0;
	for (;;)
	{
		const int Received = ::recvmmsg(Socket, Batch->Headers, ReadBatch, MSG_DONTWAIT, nullptr);
		if (Received >= 0)
		{
			Batch->Count = Received;
			return Received > 0;
		}
		// Nothing left (or an error report of an earlier send, which UDP peers may ignore).
		if (errno != EINTR && errno != ECONNREFUSED)
		{
			return false;
		}
	}
}

bool FUdpTransport::Receive(FNetAddress& OutFrom, TArray<uint8>& OutData, double Now)
{
	if (Socket < 0)
	{
		return false;
	}
	for (;;)
	{
		// Loops rather than returning on a bad datagram, so false means that the socket is closed
		// or ReadNextBatch got nothing.
		if ((!Batch || Batch->Next >= Batch->Count) && !ReadNextBatch())
		{
			return false;
		}
		const int32 Index = Batch->Next++;
		const mmsghdr& Header = Batch->Headers[Index];
		// Oversized datagrams were cut by the kernel; they cannot be ours.
		if (Header.msg_len == 0 || Header.msg_len > static_cast<unsigned>(MaxDatagramBytes) || (Header.msg_hdr.msg_flags & MSG_TRUNC))
		{
			continue;
		}
		const sockaddr_in& From = Batch->Senders[Index];
		OutFrom = FNetAddress(ntohl(From.sin_addr.s_addr), ntohs(From.sin_port));
		OutData.SetNum(static_cast<int32>(Header.msg_len));
		std::memcpy(OutData.GetData(), Batch->Buffers[Index], Header.msg_len);
		return true;
	}
}

void FUdpTransport::WaitForData(double MaxWaitSeconds) const
{
	if (Socket < 0 || MaxWaitSeconds <= 0.0)
	{
		return;
	}
	// Watches the socket only, not datagrams still in Batch, so call Receive until it returns
	// false first. A wait of 0.0002 seconds becomes 1 ms.
	pollfd Entry{Socket, POLLIN, 0};
	// At least a millisecond, so a wait for less than one is not a spin.
	::poll(&Entry, 1, static_cast<int>(std::ceil(MaxWaitSeconds * 1000.0)));
}
