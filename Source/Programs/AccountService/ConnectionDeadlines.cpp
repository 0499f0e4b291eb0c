/*
 * Shuts down TLS connections whose handshake or current request outlasts the deadline. OpenSSL
 * callbacks add a connection when its handshake starts and drop it when its SSL object is freed,
 * while a watchdog thread scans the same map under the mutex. RequestAnswered finds its connection
 * through a thread-local pointer set at the handshake, so one thread must do the handshake and
 * serve the requests.
 */
#include "ConnectionDeadlines.h"

#include <sys/socket.h>

#include <algorithm>

namespace AccountService
{
namespace
{
// Which FConnectionDeadlines watches a context, and which watched connection this worker thread is serving.
int ContextIndex()
{
	static const int Index = SSL_CTX_get_ex_new_index(0, nullptr, nullptr, nullptr, nullptr);
	return Index;
}

thread_local const SSL* GServedConnection = nullptr;
} // namespace

FConnectionDeadlines::FConnectionDeadlines(std::chrono::milliseconds InDeadline)
	: Deadline(InDeadline)
	, Watchdog([this] { RunWatchdog(); })
{
}

FConnectionDeadlines::~FConnectionDeadlines()
{
	{
		// Setting the flag under the mutex keeps the wake-up from being lost between the
		// watchdog's test and its wait. The lock must be released before the join, because the
		// watchdog needs it to finish.
		std::lock_guard Lock(Mutex);
		bStopping = true;
	}
	Wake.notify_all();
	Watchdog.join();
}

void FConnectionDeadlines::Attach(SSL_CTX* Context)
{
	// The context keeps a plain pointer to this object, which must therefore outlive the context's
	// connections.
	SSL_CTX_set_ex_data(Context, ContextIndex(), this);
	SSL_CTX_set_info_callback(Context, &FConnectionDeadlines::OnInfo);
}

void FConnectionDeadlines::OnInfo(const SSL* Ssl, int Where, int)
{
	if ((Where & SSL_CB_HANDSHAKE_START) == 0)
	{
		return;
	}
	auto* Self = static_cast<FConnectionDeadlines*>(SSL_CTX_get_ex_data(SSL_get_SSL_CTX(Ssl), ContextIndex()));
	if (Self)
	{
		Self->Watch(Ssl);
	}
}

void FConnectionDeadlines::OnFree(void* Parent, void* Pointer, CRYPTO_EX_DATA*, int, long, void*)
{
	if (Pointer)
	{
		static_cast<FConnectionDeadlines*>(Pointer)->Forget(static_cast<const SSL*>(Parent));
	}
}

void FConnectionDeadlines::Watch(const SSL* Ssl)
{
	static const int FreeIndex = SSL_get_ex_new_index(0, nullptr, nullptr, nullptr, &FConnectionDeadlines::OnFree);
	std::lock_guard Lock(Mutex);
	// A renegotiation or key update starts a handshake too: it must not buy the connection a new deadline.
	if (Connections.emplace(Ssl, FConnection{SSL_get_fd(Ssl), FClock::now()}).second)
	{
		// This non-null pointer is what makes OnFree call Forget when the SSL object goes away.
		SSL_set_ex_data(const_cast<SSL*>(Ssl), FreeIndex, this);
		GServedConnection = Ssl;
	}
}

void FConnectionDeadlines::Forget(const SSL* Ssl)
{
	std::lock_guard Lock(Mutex);
	Connections.erase(Ssl);
	if (GServedConnection == Ssl)
	{
		GServedConnection = nullptr;
	}
}

void FConnectionDeadlines::RequestAnswered()
{
	std::lock_guard Lock(Mutex);
	// Without a served connection the key is null, which matches no entry, so the call does
	// nothing.
	const auto Found = Connections.find(GServedConnection);
	if (Found != Connections.end())
	{
		Found->second.Started = FClock::now();
	}
}

void FConnectionDeadlines::RunWatchdog()
{
	std::unique_lock Lock(Mutex);
	while (!bStopping)
	{
		// A deadline of 400 ms is checked every 100 ms, one of 10 s every 250 ms.
		Wake.wait_for(Lock, std::min(Deadline / 4, std::chrono::milliseconds(250)));
		const FClock::time_point Now = FClock::now();
		for (auto& [Ssl, Connection] : Connections)
		{
			if (Connection.Socket >= 0 && Now - Connection.Started > Deadline)
			{
				::shutdown(Connection.Socket, SHUT_RDWR);
				// Marks the connection as handled so later scans skip it; the entry itself stays
				// until OnFree.
				Connection.Socket = -1;
			}
		}
	}
}
} // namespace AccountService
