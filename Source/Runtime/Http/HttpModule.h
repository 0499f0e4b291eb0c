#pragma once

#include "Core/Logging.h"
#include "Core/SharedPointer.h"
#include "Http/IHttpRequest.h"

#include <memory>

class FHttpManager;
class IHttpTransport;

DECLARE_LOG_CATEGORY_EXTERN(LogHttp, Log, All);

// The process's HTTP client: creates requests and holds the settings every request starts with.
//
// Settings, read by ReloadConfiguration (once when the module is first used, and again whenever start-up calls it
// after loading the configuration), then changeable in code:
// - [Http] HttpTimeout= in the engine ini: the time limit of requests that set none, 180 s unless set.
// - [Http] MaxResponseSizeBytes=: replies larger than this (headers and body) fail instead of filling memory;
//   16 MiB unless set.
// - [Http] CaBundleFile= (relative to the project folder), or -HttpCaFile= on the command line (which wins): a PEM
//   file of certificate authorities trusted in addition to the system's, such as the loopback account service's
//   test CA. Certificate and host name checks are always on; there is no setting that turns them off.
class FHttpModule
{
public:
	static constexpr float DefaultHttpTimeoutSeconds = 180.0f;
	static constexpr int64 DefaultMaxResponseSizeBytes = 16 * 1024 * 1024;

	static FHttpModule& Get();

	FHttpRequestRef CreateRequest();
	FHttpManager& GetHttpManager() { return *Manager; }

	// Switches every later request to another transport (the fake one in tests); null restores libcurl.
	void SetTransport(TSharedPtr<IHttpTransport> Transport);

	float GetHttpTimeout() const { return HttpTimeoutSeconds; }
	// Values that are not greater than zero are refused with a warning.
	void SetHttpTimeout(float TimeoutSeconds);
	int64 GetMaxResponseSize() const { return MaxResponseSizeBytes; }
	// Values below 1 are refused with a warning.
	void SetMaxResponseSize(int64 MaxBytes);
	const FString& GetExtraCaFile() const { return ExtraCaFile; }
	// Empty trusts the system's authorities alone.
	void SetExtraCaFile(const FString& PemFile) { ExtraCaFile = PemFile; }

	// Back to the built-in values, then the configuration and the command line on top.
	void ReloadConfiguration();

	~FHttpModule();

private:
	FHttpModule();

	std::unique_ptr<FHttpManager> Manager;
	float HttpTimeoutSeconds = DefaultHttpTimeoutSeconds;
	int64 MaxResponseSizeBytes = DefaultMaxResponseSizeBytes;
	FString ExtraCaFile;
};
