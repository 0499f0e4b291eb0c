#pragma once

#include "Core/PlatformTime.h"
#include "Http/FakeHttpTransport.h"
#include "Http/HttpManager.h"
#include "Http/HttpModule.h"
#include "Http/IHttpRequest.h"
#include "Http/IHttpResponse.h"

#include <gtest/gtest.h>

#include <string>

namespace HttpTest
{
// What a request's completion saw; shared so the request's lambda can outlive the test's frame safely.
struct FCompletionLog
{
	int32 Calls = 0;
	bool bConnected = false;
	FHttpRequestPtr Request;
	FHttpResponsePtr Response;
	double AtSeconds = 0.0;
};

inline TSharedRef<FCompletionLog> RecordCompletion(IHttpRequest& Request)
{
	TSharedRef<FCompletionLog> Log = MakeShared<FCompletionLog>();
	Request.OnProcessRequestComplete().BindLambda([Log](FHttpRequestPtr InRequest, FHttpResponsePtr InResponse, bool bConnected) {
		++Log->Calls;
		Log->bConnected = bConnected;
		Log->Request = InRequest;
		Log->Response = InResponse;
		Log->AtSeconds = FPlatformTime::Seconds();
	});
	return Log;
}

inline FHttpRequestRef MakeRequest(const FString& Verb, const FString& URL)
{
	FHttpRequestRef Request = FHttpModule::Get().CreateRequest();
	Request->SetVerb(Verb);
	Request->SetURL(URL);
	return Request;
}

inline void TickHttp()
{
	FHttpModule::Get().GetHttpManager().Tick(0.016f);
}

inline std::string Utf8(const FString& Text)
{
	return Text.ToUtf8();
}

inline std::string BytesToString(const TArray<uint8>& Bytes)
{
	return std::string(reinterpret_cast<const char*>(Bytes.GetData()), static_cast<size_t>(Bytes.Num()));
}

// Every test starts from the module's built-in settings and leaves them so.
class FHttpModuleTestBase : public ::testing::Test
{
protected:
	void SetUp() override { FHttpModule::Get().ReloadConfiguration(); }
	void TearDown() override
	{
		FHttpModule::Get().SetTransport(nullptr);
		FHttpModule::Get().ReloadConfiguration();
	}
};

// The fake transport on a hand-driven clock: no sockets, time moves only when the test says so.
class FFakeHttpTest : public FHttpModuleTestBase
{
protected:
	void SetUp() override
	{
		FHttpModuleTestBase::SetUp();
		Fake = MakeShared<FFakeHttpTransport>().ToSharedPtr();
		FHttpModule::Get().SetTransport(Fake);
	}

	FTestClock Clock{1000.0};
	TSharedPtr<FFakeHttpTransport> Fake;
};
} // namespace HttpTest
