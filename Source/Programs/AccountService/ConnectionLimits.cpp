#include "ConnectionLimits.h"

#include <arpa/inet.h>
#include <sys/socket.h>

#include <algorithm>

namespace AccountService
{
namespace
{
// Which FConnectionLimits watches a context, and which watched connection this worker thread is serving.
int ContextIndex()
{
	static const int Index = SSL_CTX_get_ex_new_index(0, nullptr, nullptr, nullptr, nullptr);
	return Index;
}

thread_local const SSL* GServedConnection = nullptr;

// The numeric address of the socket's peer, without its port; empty when it cannot be had.
std::string PeerAddressOf(int Socket)
{
	sockaddr_storage Peer{};
	socklen_t Length = sizeof(Peer);
	char Text[INET6_ADDRSTRLEN] = {};
	if (::getpeername(Socket, reinterpret_cast<sockaddr*>(&Peer), &Length) != 0)
	{
		return std::string();
	}
	const void* Bytes = Peer.ss_family == AF_INET6 ? static_cast<const void*>(&reinterpret_cast<sockaddr_in6*>(&Peer)->sin6_addr)
												   : static_cast<const void*>(&reinterpret_cast<sockaddr_in*>(&Peer)->sin_addr);
	return ::inet_ntop(Peer.ss_family, Bytes, Text, sizeof(Text)) ? std::string(Text) : std::string();
}
// Long enough for the library to write a short reply after the handler has returned.
constexpr std::chrono::milliseconds EndAfterReplyDelay(200);
} // namespace

FConnectionLimits::FConnectionLimits(std::chrono::milliseconds InDeadline, size_t InMaxRequestBytes, int InMaxPerAddress)
	: Deadline(InDeadline)
	, MaxRequestBytes(InMaxRequestBytes)
	, MaxPerAddress(InMaxPerAddress)
	, Watchdog([this] { RunWatchdog(); })
{
}

FConnectionLimits::~FConnectionLimits()
{
	{
		std::lock_guard Lock(Mutex);
		bStopping = true;
	}
	Wake.notify_all();
	Watchdog.join();
}

void FConnectionLimits::Attach(SSL_CTX* Context)
{
	SSL_CTX_set_ex_data(Context, ContextIndex(), this);
	SSL_CTX_set_info_callback(Context, &FConnectionLimits::OnInfo);
	SSL_CTX_set_msg_callback(Context, &FConnectionLimits::OnMessage);
}

void FConnectionLimits::OnInfo(const SSL* Ssl, int Where, int)
{
	if ((Where & SSL_CB_HANDSHAKE_START) == 0)
	{
		return;
	}
	auto* Self = static_cast<FConnectionLimits*>(SSL_CTX_get_ex_data(SSL_get_SSL_CTX(Ssl), ContextIndex()));
	if (Self)
	{
		Self->Watch(Ssl);
	}
}

void FConnectionLimits::OnMessage(int bWrite, int, int ContentType, const void* Buffer, size_t Length, SSL* Ssl, void*)
{
	// Each record read is reported by its 5-byte header, whose last two bytes give the record's length.
	constexpr size_t RecordHeaderBytes = 5;
	if (bWrite || ContentType != SSL3_RT_HEADER || Length < RecordHeaderBytes)
	{
		return;
	}
	const auto* Header = static_cast<const unsigned char*>(Buffer);
	auto* Self = static_cast<FConnectionLimits*>(SSL_CTX_get_ex_data(SSL_get_SSL_CTX(Ssl), ContextIndex()));
	if (Self)
	{
		Self->Received(Ssl, RecordHeaderBytes + ((static_cast<size_t>(Header[3]) << 8) | Header[4]));
	}
}

void FConnectionLimits::OnFree(void* Parent, void* Pointer, CRYPTO_EX_DATA*, int, long, void*)
{
	if (Pointer)
	{
		static_cast<FConnectionLimits*>(Pointer)->Forget(static_cast<const SSL*>(Parent));
	}
}

void FConnectionLimits::Watch(const SSL* Ssl)
{
	static const int FreeIndex = SSL_get_ex_new_index(0, nullptr, nullptr, nullptr, &FConnectionLimits::OnFree);
	std::lock_guard Lock(Mutex);
	// A renegotiation or key update starts a handshake too: it must not buy the connection a new deadline.
	const int Socket = SSL_get_fd(Ssl);
	const auto [Added, bNew] = Connections.emplace(Ssl, FConnection{Socket, PeerAddressOf(Socket), FClock::now(), 0, std::nullopt});
	if (!bNew)
	{
		return;
	}
	SSL_set_ex_data(const_cast<SSL*>(Ssl), FreeIndex, this);
	GServedConnection = Ssl;
	const std::string& Address = Added->second.Address;
	const auto Held = std::count_if(Connections.begin(), Connections.end(), [&Address](const auto& Entry) {
		return Entry.second.Socket >= 0 && Entry.second.Address == Address;
	});
	if (!Address.empty() && Held > MaxPerAddress)
	{
		CutOff(Added->second);
	}
}

void FConnectionLimits::Received(const SSL* Ssl, size_t Bytes)
{
	std::lock_guard Lock(Mutex);
	const auto Found = Connections.find(Ssl);
	if (Found == Connections.end())
	{
		return;
	}
	Found->second.BytesReceived += Bytes;
	if (Found->second.BytesReceived > MaxRequestBytes)
	{
		CutOff(Found->second);
	}
}

void FConnectionLimits::CutOff(FConnection& Connection)
{
	if (Connection.Socket >= 0)
	{
		// Reset rather than a polite close when the library closes it: a peer still sending learns at once.
		const linger Abort{1, 0};
		::setsockopt(Connection.Socket, SOL_SOCKET, SO_LINGER, &Abort, sizeof(Abort));
		::shutdown(Connection.Socket, SHUT_RDWR);
		Connection.Socket = -1;
	}
}

void FConnectionLimits::Forget(const SSL* Ssl)
{
	std::lock_guard Lock(Mutex);
	Connections.erase(Ssl);
	if (GServedConnection == Ssl)
	{
		GServedConnection = nullptr;
	}
}

void FConnectionLimits::RequestAnswered()
{
	std::lock_guard Lock(Mutex);
	const auto Found = Connections.find(GServedConnection);
	if (Found != Connections.end())
	{
		Found->second.Started = FClock::now();
		Found->second.BytesReceived = 0;
	}
}

void FConnectionLimits::EndAfterReply()
{
	std::lock_guard Lock(Mutex);
	const auto Found = Connections.find(GServedConnection);
	if (Found != Connections.end())
	{
		// Not now: the library checks that the socket is still readable before it writes the reply.
		Found->second.EndAt = FClock::now() + EndAfterReplyDelay;
		Wake.notify_one();
	}
}

void FConnectionLimits::RunWatchdog()
{
	std::unique_lock Lock(Mutex);
	while (!bStopping)
	{
		bool bEnding = false;
		for (const auto& [Ssl, Connection] : Connections)
		{
			bEnding = bEnding || Connection.EndAt.has_value();
		}
		Wake.wait_for(Lock, bEnding ? EndAfterReplyDelay : std::min(Deadline / 4, std::chrono::milliseconds(250)));
		const FClock::time_point Now = FClock::now();
		for (auto& [Ssl, Connection] : Connections)
		{
			if (Now - Connection.Started > Deadline)
			{
				CutOff(Connection);
			}
			else if (Connection.EndAt && Now >= *Connection.EndAt && Connection.Socket >= 0)
			{
				// The library's wait for the next request on this connection ends, and it closes the connection.
				::shutdown(Connection.Socket, SHUT_RD);
				Connection.EndAt.reset();
			}
		}
	}
}
} // namespace AccountService
