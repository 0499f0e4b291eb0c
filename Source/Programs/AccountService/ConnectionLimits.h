#pragma once

#include <openssl/ssl.h>

#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <thread>

namespace AccountService
{
// Limits on each request of the service's TLS connections that the HTTP library does not have: it bounds each
// read, not the request, and it reads any number of header lines. Every connection is noted when its TLS handshake
// starts; the bytes it sends are counted record by record, and its clock and count restart after each reply. A
// connection past its deadline (a client dribbling bytes to hold a worker) or past the byte cap (headers without
// end) has its socket shut down, which ends the worker's read at once; so has one from an address that already holds
// its share of connections, as its handshake starts.
class FConnectionLimits
{
public:
	FConnectionLimits(std::chrono::milliseconds InDeadline, size_t InMaxRequestBytes, int InMaxPerAddress);
	~FConnectionLimits();
	FConnectionLimits(const FConnectionLimits&) = delete;
	FConnectionLimits& operator=(const FConnectionLimits&) = delete;

	// Watches every connection made with the context, from now on.
	void Attach(SSL_CTX* Context);
	// On a worker thread, after it answered a request: that connection's next request gets a full deadline.
	void RequestAnswered();
	// On a worker thread, while it answers a request: the connection reads nothing more, so it closes once the
	// reply is written (a refused request's unread body is never taken for the next request).
	void EndAfterReply();

private:
	using FClock = std::chrono::steady_clock;

	struct FConnection
	{
		int Socket = -1;
		// The peer's address without its port.
		std::string Address;
		FClock::time_point Started;
		size_t BytesReceived = 0;
		// Set by EndAfterReply: when its read side is shut, a moment after the reply was handed to the library.
		std::optional<FClock::time_point> EndAt;
	};

	static void OnInfo(const SSL* Ssl, int Where, int Result);
	static void OnMessage(int bWrite, int Version, int ContentType, const void* Buffer, size_t Length, SSL* Ssl, void* Arg);
	static void OnFree(void* Parent, void* Pointer, CRYPTO_EX_DATA* Data, int Index, long ArgLong, void* ArgPointer);
	void Watch(const SSL* Ssl);
	void Received(const SSL* Ssl, size_t Bytes);
	void Forget(const SSL* Ssl);
	void RunWatchdog();
	// With the mutex held: shuts the connection's socket down, once.
	static void CutOff(FConnection& Connection);

	const std::chrono::milliseconds Deadline;
	const size_t MaxRequestBytes;
	const int MaxPerAddress;
	std::mutex Mutex;
	std::condition_variable Wake;
	bool bStopping = false;
	// Entries leave when their SSL object is freed, which the library does before it closes the socket, so a
	// socket shut down here is never one already reused by a newer connection.
	std::map<const SSL*, FConnection> Connections;
	std::thread Watchdog;
};
} // namespace AccountService
