#pragma once

#include <openssl/ssl.h>

#include <chrono>
#include <condition_variable>
#include <map>
#include <mutex>
#include <thread>

namespace AccountService
{
// A deadline for each request on the service's TLS connections. The HTTP library only bounds each read, so a client
// sending a byte every few seconds would hold a worker thread for ever; here every connection is noted when its
// TLS handshake starts, its clock restarts after each reply, and a watchdog shuts down the socket of any connection
// past its deadline, which ends the worker's read at once.
class FConnectionDeadlines
{
public:
	explicit FConnectionDeadlines(std::chrono::milliseconds InDeadline);
	~FConnectionDeadlines();
	FConnectionDeadlines(const FConnectionDeadlines&) = delete;
	FConnectionDeadlines& operator=(const FConnectionDeadlines&) = delete;

	// Watches every connection made with the context, from now on.
	void Attach(SSL_CTX* Context);
	// On a worker thread, after it answered a request: that connection's next request gets a full deadline.
	void RequestAnswered();

private:
	using FClock = std::chrono::steady_clock;

	struct FConnection
	{
		int Socket = -1;
		FClock::time_point Started;
	};

	static void OnInfo(const SSL* Ssl, int Where, int Result);
	static void OnFree(void* Parent, void* Pointer, CRYPTO_EX_DATA* Data, int Index, long ArgLong, void* ArgPointer);
	void Watch(const SSL* Ssl);
	void Forget(const SSL* Ssl);
	void RunWatchdog();

	const std::chrono::milliseconds Deadline;
	std::mutex Mutex;
	std::condition_variable Wake;
	bool bStopping = false;
	// Entries leave when their SSL object is freed, which the library does before it closes the socket, so a
	// socket shut down here is never one already reused by a newer connection.
	std::map<const SSL*, FConnection> Connections;
	std::thread Watchdog;
};
} // namespace AccountService
