/*
 * Sets up libcurl and the manager, and holds the settings that a request reads when it starts.
 * Both checked setters keep the current value when given a bad one. ReloadConfiguration restores
 * the defaults and then goes through those setters, so a bad timeout or size in the file leaves
 * the default in place.
 */
#include "Http/HttpModule.h"

#include "Core/CommandLine.h"
#include "Core/ConfigCacheIni.h"
#include "Core/Parse.h"
#include "Core/Paths.h"
#include "Http/HttpManager.h"
#include "Http/HttpRequest.h"

#include <cmath>
#include <curl/curl.h>

DEFINE_LOG_CATEGORY(LogHttp);

FHttpModule& FHttpModule::Get()
{
	static FHttpModule Module;
	return Module;
}

FHttpModule::FHttpModule()
{
	// Once per process, before any handle exists; libcurl's own global state is not safe to set up lazily.
	curl_global_init(CURL_GLOBAL_DEFAULT);
	Manager = std::make_unique<FHttpManager>(*this);
	ReloadConfiguration();
}

FHttpModule::~FHttpModule()
{
	// The manager and its hold on the transport go first, because libcurl must not be used after
	// its global cleanup.
	Manager.reset();
	curl_global_cleanup();
}

FHttpRequestRef FHttpModule::CreateRequest()
{
	return MakeShared<FHttpRequest>(*Manager);
}

void FHttpModule::SetTransport(TSharedPtr<IHttpTransport> Transport)
{
	Manager->SetTransport(std::move(Transport));
}

void FHttpModule::SetHttpTimeout(float TimeoutSeconds)
{
	// The negated comparison also refuses NaN, for which "> 0" is false; isfinite then refuses
	// infinity.
	if (!(TimeoutSeconds > 0.0f) || !std::isfinite(TimeoutSeconds))
	{
		UE_LOG(LogHttp, Warning, TEXT("HTTP timeout should be greater than zero; keeping %.1f s."), HttpTimeoutSeconds);
		return;
	}
	HttpTimeoutSeconds = TimeoutSeconds;
}

void FHttpModule::SetMaxResponseSize(int64 MaxBytes)
{
	if (MaxBytes < 1)
	{
		UE_LOG(LogHttp, Warning, TEXT("HTTP response size limit should be at least one byte; keeping %lld."), MaxResponseSizeBytes);
		return;
	}
	MaxResponseSizeBytes = MaxBytes;
}

void FHttpModule::ReloadConfiguration()
{
	// Starting from the defaults means a setting removed from the file does not linger, and values
	// set earlier in code are lost.
	HttpTimeoutSeconds = DefaultHttpTimeoutSeconds;
	MaxResponseSizeBytes = DefaultMaxResponseSizeBytes;
	ExtraCaFile.Empty();

	if (GConfig && !GEngineIni.IsEmpty())
	{
		float ConfigTimeout = 0.0f;
		if (GConfig->GetFloat(TEXT("Http"), TEXT("HttpTimeout"), ConfigTimeout, GEngineIni))
		{
			SetHttpTimeout(ConfigTimeout);
		}
		// An int32 holds at most 2147483647, so larger limits can only be set in code.
		int32 ConfigMaxBytes = 0;
		if (GConfig->GetInt(TEXT("Http"), TEXT("MaxResponseSizeBytes"), ConfigMaxBytes, GEngineIni))
		{
			SetMaxResponseSize(ConfigMaxBytes);
		}
		FString ConfigCaFile;
		if (GConfig->GetString(TEXT("Http"), TEXT("CaBundleFile"), ConfigCaFile, GEngineIni))
		{
			ConfigCaFile.TrimStartAndEndInline();
			// A relative file in the project's configuration belongs to the project, wherever the process started.
			ExtraCaFile = ConfigCaFile.IsEmpty() || !FPaths::IsRelative(ConfigCaFile)
							  ? ConfigCaFile
							  : FPaths::ConvertRelativePathToFull(FPaths::ProjectDir(), ConfigCaFile);
		}
	}

	FString CommandLineCaFile;
	if (FCommandLine::IsInitialized() && FParse::Value(FCommandLine::Get(), TEXT("HttpCaFile="), CommandLineCaFile))
	{
		ExtraCaFile = CommandLineCaFile;
	}
}
