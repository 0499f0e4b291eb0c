/*
 * Drives requests through the module against a fake transport and a hand-driven clock, covering
 * what is refused before sending, what reaches the wire and what comes back. A test registers a
 * reply, builds a request and binds the completion log, all before ProcessRequest hands the
 * request to the transport. TickHttp then delivers the reply, so completion results are read only
 * after a tick. The transport's own log shows what was really sent.
 */
#include "HttpTestSupport.h"

#include "Http/HttpRequest.h"

#include <limits>

using namespace HttpTest;

TEST_F(FFakeHttpTest, ProcessRequestRefusesAddressesItCannotSend)
{
	// The cases are a missing scheme, a scheme other than http or https, an empty host, a port
	// above 65535, and spaces or line breaks inside the address.
	const char* Refused[] = {
		"",
		"health",
		"/ostrel/health",
		"127.0.0.1:18897/health",
		"ftp://127.0.0.1/file",
		"file:///etc/passwd",
		"gopher://127.0.0.1:70/",
		"https://",
		"http:///path-without-host",
		"https://127.0.0.1:99999/port-out-of-range",
		"https://exa mple.com/space-in-host",
		"https://127.0.0.1/line\r\nbreak",
	};
	for (const char* URL : Refused)
	{
		FHttpRequestRef Request = MakeRequest(TEXT("GET"), FString::FromUtf8(URL));
		const TSharedRef<FCompletionLog> Done = RecordCompletion(*Request);
		EXPECT_FALSE(Request->ProcessRequest()) << URL;
		EXPECT_EQ(Request->GetStatus(), EHttpRequestStatus::Failed) << URL;
		// A refused request must not call its completion even on a later tick, so callers learn of
		// the refusal from the false return and the Failed status.
		TickHttp();
		EXPECT_EQ(Done->Calls, 0) << URL;
	}
	// This has to be checked before the accepted addresses below, because starting those adds
	// entries to the same log.
	EXPECT_EQ(Fake->GetRequestLog().Num(), 0);

	const char* Accepted[] = {
		"https://127.0.0.1:18897/ostrel/health",
		"HTTPS://Example.com/Path?q=1",
		"http://localhost:8080/",
		"http://[::1]:17778/x",
	};
	for (const char* URL : Accepted)
	{
		FHttpRequestRef Request = MakeRequest(TEXT("GET"), FString::FromUtf8(URL));
		EXPECT_TRUE(Request->ProcessRequest()) << URL;
		// No reply is registered for these addresses and only acceptance matters, so the request
		// is ended here instead of being left in flight.
		Request->CancelRequest();
	}
}

TEST_F(FFakeHttpTest, VerbIsUpperCasedAndMalformedVerbsCannotStart)
{
	FHttpRequestRef Request = FHttpModule::Get().CreateRequest();
	EXPECT_EQ(Utf8(Request->GetVerb()), "GET");
	Request->SetVerb(TEXT("patch"));
	EXPECT_EQ(Utf8(Request->GetVerb()), "PATCH");
	// An empty verb goes back to the default GET and does not keep the earlier PATCH.
	Request->SetVerb(FString());
	EXPECT_EQ(Utf8(Request->GetVerb()), "GET");

	Request->SetURL(TEXT("https://127.0.0.1/x"));
	// The address is valid, so only the verb can cause the failure. Written out as it stands, it
	// would supply its own request line and begin a header.
	Request->SetVerb(TEXT("GET /other HTTP/1.1\r\nX:"));
	EXPECT_FALSE(Request->ProcessRequest());
	EXPECT_EQ(Fake->GetRequestLog().Num(), 0);
}

TEST_F(FFakeHttpTest, HeadersAndBodiesRoundTrip)
{
	const FString URL = TEXT("https://127.0.0.1:18897/ostrel/join");
	// The letter e is written as \x65 because a hex escape takes in every hex digit that follows,
	// so a plain e after \x9F would become part of that escape.
	const FString ReplyBody = FString::FromUtf8("{\"message\":\"Gr\xC3\xBC\xC3\x9F\x65 \xE2\x9C\x93\"}");
	Fake->AddReply(TEXT("POST"), URL,
		FFakeHttpReply::Respond(200, ReplyBody)
			.WithHeader(TEXT("Content-Type"), TEXT("application/json; charset=utf-8"))
			.WithHeader(TEXT("X-Request-Id"), TEXT("abc")));

	FHttpRequestRef Request = MakeRequest(TEXT("post"), URL);
	Request->SetHeader(TEXT("Authorization"), TEXT("Bearer token-1"));
	// Header names ignore case: the second SetHeader replaces this value, while AppendToHeader
	// below joins its values with a comma and a space.
	Request->SetHeader(TEXT("x-ostrel-release"), TEXT("old"));
	Request->SetHeader(TEXT("X-Ostrel-Release"), TEXT("2026.10.22.35"));
	Request->AppendToHeader(TEXT("Accept"), TEXT("application/json"));
	Request->AppendToHeader(TEXT("accept"), TEXT("text/plain"));
	Request->SetHeader(TEXT("Content-Type"), TEXT("application/json"));
	Request->SetContentAsString(FString::FromUtf8("{\"name\":\"J\xC3\xB8rn\"}"));
	EXPECT_EQ(Utf8(Request->GetHeader(TEXT("AUTHORIZATION"))), "Bearer token-1");
	EXPECT_EQ(Utf8(Request->GetContentType()), "application/json");
	// Length counts UTF-8 bytes: the text has 15 characters, but the ø takes two bytes, giving 16.
	EXPECT_EQ(Request->GetContentLength(), 16u);

	const TSharedRef<FCompletionLog> Done = RecordCompletion(*Request);
	ASSERT_TRUE(Request->ProcessRequest());
	TickHttp();

	const FFakeHttpRequestRecord* Sent = Fake->FindLastRequest(TEXT("POST"), URL);
	ASSERT_NE(Sent, nullptr);
	EXPECT_EQ(Utf8(Sent->Verb), "POST");
	EXPECT_EQ(BytesToString(Sent->Content), "{\"name\":\"J\xC3\xB8rn\"}");
	EXPECT_EQ(Utf8(Sent->GetHeader(TEXT("Authorization"))), "Bearer token-1");
	EXPECT_EQ(Utf8(Sent->GetHeader(TEXT("X-Ostrel-Release"))), "2026.10.22.35");
	EXPECT_EQ(Utf8(Sent->GetHeader(TEXT("Accept"))), "application/json, text/plain");
	// Seven characters of case difference must not create extra entries: Authorization,
	// X-Ostrel-Release, Accept and Content-Type make four.
	EXPECT_EQ(Sent->Headers.Num(), 4);

	ASSERT_EQ(Done->Calls, 1);
	ASSERT_TRUE(Done->bConnected);
	const FHttpResponsePtr Response = Done->Response;
	ASSERT_TRUE(Response.IsValid());
	EXPECT_EQ(Response->GetResponseCode(), EHttpResponseCodes::Ok);
	EXPECT_TRUE(Response->GetContentAsString().Equals(ReplyBody, ESearchCase::CaseSensitive));
	EXPECT_EQ(Response->GetContentLength(), static_cast<uint64>(ReplyBody.ToUtf8().size()));
	EXPECT_EQ(Utf8(Response->GetContentType()), "application/json; charset=utf-8");
	EXPECT_EQ(Utf8(Response->GetHeader(TEXT("x-request-id"))), "abc");
	EXPECT_EQ(Response->GetHeader(TEXT("X-Missing")).Len(), 0);
	EXPECT_EQ(Utf8(Response->GetURL()), Utf8(URL));
	const TArray<FString> Lines = Response->GetAllHeaders();
	ASSERT_EQ(Lines.Num(), 2);
	// Each line is the name, a colon, a space and the value, in the order the reply added them.
	EXPECT_EQ(Utf8(Lines[0]), "Content-Type: application/json; charset=utf-8");
	EXPECT_EQ(Utf8(Lines[1]), "X-Request-Id: abc");
	EXPECT_EQ(Request->GetResponse().Get(), Response.Get());
}

TEST_F(FFakeHttpTest, BinaryContentRoundTripsByteForByte)
{
	// Zero bytes would cut the payload short if it were handled as terminated text, and the CR LF
	// pair and the bytes from 0x80 up would show any text conversion.
	const TArray<uint8> Payload = {0x00, 0xFF, 0x0D, 0x0A, 0x80, 0x00, 0x7F};
	Fake->AddReply(TEXT("PUT"), TEXT("https://127.0.0.1/blob"), FFakeHttpReply::RespondBytes(200, Payload));
	FHttpRequestRef Request = MakeRequest(TEXT("PUT"), TEXT("https://127.0.0.1/blob"));
	Request->SetContent(Payload);
	const TSharedRef<FCompletionLog> Done = RecordCompletion(*Request);
	ASSERT_TRUE(Request->ProcessRequest());
	TickHttp();
	EXPECT_EQ(Fake->GetRequestLog().Last().Content, Payload);
	ASSERT_TRUE(Done->Response.IsValid());
	EXPECT_EQ(Done->Response->GetContent(), Payload);
}

TEST_F(FFakeHttpTest, HeadersThatCouldSplitTheRequestAreRefused)
{
	FHttpRequestRef Request = MakeRequest(TEXT("GET"), TEXT("https://127.0.0.1/x"));
	Request->SetHeader(TEXT("X-Evil"), TEXT("a\r\nX-Injected: 1"));
	Request->SetHeader(TEXT("Bad Name"), TEXT("v"));
	// The explicit length of 3 keeps the null character inside the value; read as a terminated
	// string it would be just "a".
	Request->SetHeader(TEXT("X-Nul"), FString(u"a\0b", 3));
	Request->SetHeader(FString(), TEXT("v"));
	Request->AppendToHeader(TEXT("X-Append"), TEXT("x\ny"));
	Request->SetHeader(TEXT("X-Fine"), TEXT("tab\tand spaces ok"));
	Request->SetHeader(TEXT("X-Empty"), FString());
	ASSERT_TRUE(Request->ProcessRequest());
	const TMap<FString, FString>& Sent = Fake->GetRequestLog().Last().Headers;
	// Of the seven calls only X-Fine and X-Empty survive: a tab and an empty value are allowed. A
	// refused header is left out without stopping the request.
	EXPECT_EQ(Sent.Num(), 2);
	EXPECT_TRUE(Sent.Contains(TEXT("X-Fine")));
	EXPECT_TRUE(Sent.Contains(TEXT("X-Empty")));
	EXPECT_FALSE(Sent.Contains(TEXT("X-Evil")));
	EXPECT_FALSE(Sent.Contains(TEXT("X-Injected")));
}

TEST_F(FFakeHttpTest, TimeoutsThatAreNotPositiveAreRefused)
{
	FHttpRequestRef Request = FHttpModule::Get().CreateRequest();
	EXPECT_FLOAT_EQ(Request->GetTimeoutOrDefault(), 180.0f);
	// A valid value is set first, so the loop can tell "keeps the previous timeout" (10) from
	// "falls back to the module's default" (180).
	Request->SetTimeout(10.0f);
	for (const float Bad : {0.0f, -1.0f, std::numeric_limits<float>::quiet_NaN(), std::numeric_limits<float>::infinity()})
	{
		Request->SetTimeout(Bad);
		EXPECT_FLOAT_EQ(Request->GetTimeoutOrDefault(), 10.0f) << Bad;
	}
	Request->ClearTimeout();
	EXPECT_FLOAT_EQ(Request->GetTimeoutOrDefault(), 180.0f);

	FHttpModule::Get().SetHttpTimeout(0.0f);
	EXPECT_FLOAT_EQ(FHttpModule::Get().GetHttpTimeout(), 180.0f);
	FHttpModule::Get().SetMaxResponseSize(0);
	EXPECT_EQ(FHttpModule::Get().GetMaxResponseSize(), 16 * 1024 * 1024);
}

TEST_F(FFakeHttpTest, ElapsedTimeRunsWhileProcessingAndFreezesAtTheEnd)
{
	// The reply falls due 2 s after the start. At 1.5 s a tick leaves the request running, and at
	// 1.5 + 0.5 = 2.0 s the next tick completes it. The further 7 s pass after completion and must
	// not be counted.
	Fake->AddReply(TEXT("GET"), TEXT("https://127.0.0.1/x"), FFakeHttpReply::Respond(200).After(2.0));
	FHttpRequestRef Request = MakeRequest(TEXT("GET"), TEXT("https://127.0.0.1/x"));
	EXPECT_FLOAT_EQ(Request->GetElapsedTime(), 0.0f);
	ASSERT_TRUE(Request->ProcessRequest());
	Clock.Advance(1.5);
	TickHttp();
	EXPECT_FLOAT_EQ(Request->GetElapsedTime(), 1.5f);
	Clock.Advance(0.5);
	TickHttp();
	Clock.Advance(7.0);
	EXPECT_EQ(Request->GetStatus(), EHttpRequestStatus::Succeeded);
	EXPECT_FLOAT_EQ(Request->GetElapsedTime(), 2.0f);
}
