/*
 * Checks the life of a request without sockets or real waiting, using a scripted transport and a
 * clock that moves only when a test advances it. A test queues or sets replies on Fake by verb and
 * URL, starts a request, advances Clock and calls TickHttp(), which is where completions run. It
 * then compares the completion log, the request's status and failure reason, and the transport's
 * own record of what it was sent. Advancing the clock alone delivers nothing; a tick has to
 * follow.
 */
#include "HttpTestSupport.h"

#include "Core/Function.h"

using namespace HttpTest;

namespace
{
// Serves as the route key that scripted replies are matched against; nothing has to listen on this
// address.
const FString HealthURL = TEXT("https://127.0.0.1:18897/ostrel/health");

// A caller in the game's manner: one request at a time, a new one 2 s after every failed or non-200 reply.
class FRetryingCaller
{
public:
	// The completion captures this object by pointer, so the caller must outlive the requests it
	// has sent.
	void Send()
	{
		FHttpRequestRef Request = MakeRequest(TEXT("GET"), HealthURL);
		Request->SetTimeout(10.0f);
		Request->OnProcessRequestComplete().BindLambda([this](FHttpRequestPtr, FHttpResponsePtr Response, bool bConnected) {
			// Records -1 for an attempt without a usable response, which keeps it apart from real
			// status codes such as 500.
			Outcomes.Add(bConnected && Response ? Response->GetResponseCode() : -1);
			const bool bDone = bConnected && Response && Response->GetResponseCode() == 200;
			if (bDone)
			{
				Body = Response->GetContentAsString();
			}
			// A negative time means that no retry is planned. Otherwise the 2 s count from the
			// moment the failure is delivered, not from when the request was sent.
			RetryAtSeconds = bDone ? -1.0 : FPlatformTime::Seconds() + 2.0;
		});
		ASSERT_TRUE(Request->ProcessRequest());
	}

	void Frame()
	{
		// Checked before the tick, so a failure delivered in this frame can lead to a retry in a
		// later frame at the earliest.
		if (RetryAtSeconds >= 0.0 && FPlatformTime::Seconds() >= RetryAtSeconds)
		{
			// Cleared before sending, or each following frame would send another request while
			// this one is still in flight.
			RetryAtSeconds = -1.0;
			Send();
		}
		TickHttp();
	}

	TArray<int32> Outcomes;
	FString Body;
	double RetryAtSeconds = -1.0;
};
} // namespace

TEST_F(FFakeHttpTest, ScriptedNoConnectionThenServerErrorThenOkDrivesRetries)
{
	// Replies queued for one route are handed out in the order they were added, one for each
	// attempt.
	Fake->AddReply(TEXT("GET"), HealthURL, FFakeHttpReply::NoConnection());
	Fake->AddReply(TEXT("GET"), HealthURL, FFakeHttpReply::Respond(500, TEXT("busy")).After(0.5));
	Fake->AddReply(TEXT("GET"), HealthURL, FFakeHttpReply::Respond(200, TEXT("{\"online\":true}")));

	FRetryingCaller Caller;
	Caller.Send();
	// 100 frames of 0.1 s cover 10 s, well past the last retry at 4.5 s, so a wrong fourth attempt
	// would show up in the log.
	for (int32 Frame = 0; Frame < 100; ++Frame)
	{
		Caller.Frame();
		Clock.Advance(0.1);
	}

	EXPECT_EQ(Caller.Outcomes, (TArray<int32>{-1, 500, 200}));
	EXPECT_EQ(Utf8(Caller.Body), "{\"online\":true}");
	const TArray<FFakeHttpRequestRecord>& Log = Fake->GetRequestLog();
	ASSERT_EQ(Log.Num(), 3);
	// Sent at 0; the failure arrives at once, so the retry goes at 2.0; the 500 arrives 0.5 s later, retry at 4.5.
	const double Expected[] = {1000.0, 1002.0, 1004.5};
	for (int32 Index = 0; Index < 3; ++Index)
	{
		EXPECT_EQ(Utf8(Log[Index].Verb), "GET");
		EXPECT_EQ(Utf8(Log[Index].URL), Utf8(HealthURL));
		EXPECT_NEAR(Log[Index].StartSeconds, Expected[Index], 1e-6) << "attempt " << Index;
		EXPECT_TRUE(Log[Index].bAnswered);
	}
	EXPECT_EQ(Fake->GetNumPending(), 0);
	EXPECT_EQ(FHttpModule::Get().GetHttpManager().GetNumRequestsInFlight(), 0);
}

TEST_F(FFakeHttpTest, CompletionRunsOnlyInsideTick)
{
	Fake->AddReply(TEXT("GET"), HealthURL, FFakeHttpReply::Respond(200));
	FHttpRequestRef Request = MakeRequest(TEXT("GET"), HealthURL);
	const TSharedRef<FCompletionLog> Done = RecordCompletion(*Request);
	ASSERT_TRUE(Request->ProcessRequest());
	// The reply is due at once, yet starting the request must not run the completion inside
	// ProcessRequest(); callers can rely on that while they are still setting themselves up.
	EXPECT_EQ(Done->Calls, 0);
	EXPECT_EQ(Request->GetStatus(), EHttpRequestStatus::Processing);
	TickHttp();
	EXPECT_EQ(Done->Calls, 1);
	EXPECT_EQ(Request->GetStatus(), EHttpRequestStatus::Succeeded);
	// A further tick must not deliver the same completion again.
	TickHttp();
	EXPECT_EQ(Done->Calls, 1);
}

struct FTimingCase
{
	const char* Name;
	FFakeHttpReply Reply;
	// Counted from the moment the request is sent, not from the start of the clock, because the
	// cases run one after another on the same clock.
	double ExpectedEndSeconds;
	bool bExpectConnected;
};

TEST_F(FFakeHttpTest, RepliesRaceTheRequestTimeLimitOnTheTestClock)
{
	// With a limit of 5 s, a reply at 3.0 arrives and one at 6.0 comes too late, so that request
	// ends at 5.0. When both fall due in the same tick at 5.0, the reply wins.
	const FTimingCase Cases[] = {
		{"reply before the limit", FFakeHttpReply::Respond(200).After(3.0), 3.0, true},
		{"reply in the frame the limit is reached", FFakeHttpReply::Respond(200).After(5.0), 5.0, true},
		{"reply after the limit", FFakeHttpReply::Respond(200).After(6.0), 5.0, false},
		{"no reply ever", FFakeHttpReply::NeverAnswer(), 5.0, false},
	};
	for (const FTimingCase& Case : Cases)
	{
		const double Start = Clock.GetSeconds();
		Fake->AddReply(TEXT("POST"), HealthURL, Case.Reply);
		FHttpRequestRef Request = MakeRequest(TEXT("POST"), HealthURL);
		Request->SetTimeout(5.0f);
		const TSharedRef<FCompletionLog> Done = RecordCompletion(*Request);
		ASSERT_TRUE(Request->ProcessRequest());
		// 80 steps of 0.125 s make 10 s, so the late reply's time also passes and must not cause a
		// second completion. 0.125 has an exact binary form, so 3.0 falls on step 24 and 5.0 on
		// step 40 without rounding, which allows the strict time comparisons below.
		for (int32 Step = 0; Step < 80; ++Step)
		{
			Clock.Advance(0.125);
			TickHttp();
		}
		ASSERT_EQ(Done->Calls, 1) << Case.Name;
		EXPECT_EQ(Done->bConnected, Case.bExpectConnected) << Case.Name;
		EXPECT_EQ(Done->Response.IsValid(), Case.bExpectConnected) << Case.Name;
		EXPECT_DOUBLE_EQ(Done->AtSeconds - Start, Case.ExpectedEndSeconds) << Case.Name;
		EXPECT_FLOAT_EQ(Request->GetElapsedTime(), static_cast<float>(Case.ExpectedEndSeconds)) << Case.Name;
		EXPECT_EQ(Request->GetStatus(), Case.bExpectConnected ? EHttpRequestStatus::Succeeded : EHttpRequestStatus::Failed);
		EXPECT_EQ(Request->GetFailureReason(), Case.bExpectConnected ? EHttpFailureReason::None : EHttpFailureReason::TimedOut);
	}
	// A timed-out request is withdrawn from the transport too.
	EXPECT_EQ(Fake->GetNumPending(), 0);
	// The last entry belongs to "no reply ever", which ended by time-out.
	EXPECT_TRUE(Fake->GetRequestLog().Last().bCancelled);
}

TEST_F(FFakeHttpTest, RequestsWithoutTheirOwnLimitUseTheModuleDefault)
{
	struct FDefaultCase
	{
		float ModuleTimeout;
		double ExpectedSeconds;
	};
	// The first case checks the built-in default of 180 s, the second that a changed module
	// setting is picked up by requests made after it.
	const FDefaultCase Cases[] = {{FHttpModule::DefaultHttpTimeoutSeconds, 180.0}, {30.0f, 30.0}};
	for (const FDefaultCase& Case : Cases)
	{
		FHttpModule::Get().SetHttpTimeout(Case.ModuleTimeout);
		Fake->SetDefaultReply(FFakeHttpReply::NeverAnswer());
		FHttpRequestRef Request = MakeRequest(TEXT("GET"), HealthURL);
		const TSharedRef<FCompletionLog> Done = RecordCompletion(*Request);
		EXPECT_FLOAT_EQ(Request->GetTimeoutOrDefault(), static_cast<float>(Case.ExpectedSeconds));
		ASSERT_TRUE(Request->ProcessRequest());
		// The transport receives the resolved limit in its record, not a marker for "unset".
		EXPECT_DOUBLE_EQ(Fake->GetRequestLog().Last().TimeoutSeconds, Case.ExpectedSeconds);

		// Stops one millisecond short of the limit, where nothing may happen yet. The millisecond
		// added below then ends the request, which pins the limit down from both sides.
		Clock.Advance(Case.ExpectedSeconds - 0.001);
		TickHttp();
		EXPECT_EQ(Done->Calls, 0) << Case.ExpectedSeconds;
		Clock.Advance(0.001);
		TickHttp();
		EXPECT_EQ(Done->Calls, 1) << Case.ExpectedSeconds;
		EXPECT_FALSE(Done->bConnected);
		EXPECT_EQ(Request->GetFailureReason(), EHttpFailureReason::TimedOut);
	}
}

TEST_F(FFakeHttpTest, CancelledRequestNeverCompletes)
{
	Fake->AddReply(TEXT("POST"), HealthURL, FFakeHttpReply::Respond(200).After(1.0));
	FHttpRequestRef Request = MakeRequest(TEXT("POST"), HealthURL);
	Request->SetTimeout(5.0f);
	const TSharedRef<FCompletionLog> Done = RecordCompletion(*Request);
	ASSERT_TRUE(Request->ProcessRequest());
	// Halfway to the scripted reply at 1.0 s, so the request has been ticked and is still waiting
	// when it is cancelled.
	Clock.Advance(0.5);
	TickHttp();
	Request->CancelRequest();
	// Status and reason change inside CancelRequest() itself, without waiting for a tick.
	EXPECT_EQ(Request->GetStatus(), EHttpRequestStatus::Failed);
	EXPECT_EQ(Request->GetFailureReason(), EHttpFailureReason::Cancelled);

	// Past both the scripted reply and the time limit.
	for (int32 Step = 0; Step < 20; ++Step)
	{
		Clock.Advance(0.5);
		TickHttp();
	}
	EXPECT_EQ(Done->Calls, 0);
	EXPECT_FALSE(Request->GetResponse().IsValid());
	EXPECT_TRUE(Fake->GetRequestLog().Last().bCancelled);
	EXPECT_FALSE(Fake->GetRequestLog().Last().bAnswered);
	EXPECT_EQ(FHttpModule::Get().GetHttpManager().GetNumRequestsInFlight(), 0);

	// Cancelling again, or a finished request, changes nothing.
	Request->CancelRequest();
	EXPECT_EQ(Request->GetFailureReason(), EHttpFailureReason::Cancelled);
}

TEST_F(FFakeHttpTest, CompletionThatCancelsAnotherRequestDueInTheSameFrameSilencesIt)
{
	Fake->SetDefaultReply(FFakeHttpReply::Respond(200));
	// Created before First so that First's completion can refer to it. First is still the one
	// started first, and both replies are due in the same tick.
	FHttpRequestRef Second = MakeRequest(TEXT("GET"), TEXT("https://127.0.0.1/second"));
	const TSharedRef<FCompletionLog> SecondDone = RecordCompletion(*Second);
	FHttpRequestRef First = MakeRequest(TEXT("GET"), TEXT("https://127.0.0.1/first"));
	int32 FirstCalls = 0;
	First->OnProcessRequestComplete().BindLambda([&](FHttpRequestPtr, FHttpResponsePtr, bool) {
		++FirstCalls;
		// The lease's pattern: unbind, then cancel.
		Second->OnProcessRequestComplete().Unbind();
		Second->CancelRequest();
	});
	ASSERT_TRUE(First->ProcessRequest());
	ASSERT_TRUE(Second->ProcessRequest());
	// First's completion runs in this tick and cancels Second, whose reply is due as well. The
	// manager must notice that partway through its work; the tick after this one shows that
	// nothing was merely put off.
	TickHttp();
	TickHttp();
	EXPECT_EQ(FirstCalls, 1);
	EXPECT_EQ(SecondDone->Calls, 0);
	EXPECT_EQ(Second->GetFailureReason(), EHttpFailureReason::Cancelled);
}

TEST_F(FFakeHttpTest, ManagerKeepsARequestTheCallerDroppedUntilItCompletes)
{
	Fake->AddReply(TEXT("GET"), HealthURL, FFakeHttpReply::Respond(204).After(1.0));
	// A TSharedRef cannot be empty, so it starts with a placeholder log that the block below
	// replaces.
	TSharedRef<FCompletionLog> Done = MakeShared<FCompletionLog>();
	{
		// The caller's reference ends with this block, a second before the reply is due. The
		// completion must still run, and the request it is given must still be usable, as the URL
		// check at the end shows.
		FHttpRequestRef Request = MakeRequest(TEXT("GET"), HealthURL);
		Done = RecordCompletion(*Request);
		ASSERT_TRUE(Request->ProcessRequest());
	}
	Clock.Advance(1.0);
	TickHttp();
	ASSERT_EQ(Done->Calls, 1);
	ASSERT_TRUE(Done->Response.IsValid());
	EXPECT_EQ(Done->Response->GetResponseCode(), 204);
	EXPECT_EQ(Utf8(Done->Request->GetURL()), Utf8(HealthURL));
}

TEST_F(FFakeHttpTest, CompletionMayStartTheNextRequestAtOnce)
{
	Fake->AddReply(TEXT("POST"), HealthURL, FFakeHttpReply::Respond(202));
	Fake->AddReply(TEXT("POST"), HealthURL, FFakeHttpReply::Respond(200));
	TArray<int32> Codes;
	// A named TFunction, because the function calls itself through the completion. Poll and Codes
	// are captured by reference and so must stay alive until the last tick.
	TFunction<void()> Poll = [&]() {
		FHttpRequestRef Request = MakeRequest(TEXT("POST"), HealthURL);
		Request->OnProcessRequestComplete().BindLambda([&](FHttpRequestPtr, FHttpResponsePtr Response, bool bConnected) {
			Codes.Add(Response ? Response->GetResponseCode() : -1);
			if (Response && Response->GetResponseCode() == 202)
			{
				Poll();
			}
		});
		EXPECT_TRUE(Request->ProcessRequest());
	};
	Poll();
	TickHttp();
	// The follow-up request was started during this tick and has a reply ready, but it is not
	// answered until the next one. A chain of polls thus moves one step per tick and cannot loop
	// inside a single tick.
	EXPECT_EQ(Codes, (TArray<int32>{202}));
	TickHttp();
	EXPECT_EQ(Codes, (TArray<int32>{202, 200}));
}

TEST_F(FFakeHttpTest, RouteRepliesAreUsedInOrderThenTheStandingOneThenTheDefault)
{
	const FString PollURL = TEXT("https://127.0.0.1/login/poll");
	// The queued 500 is used up by the first request. The standing 202 then answers as often as it
	// is asked.
	Fake->AddReply(TEXT("POST"), PollURL, FFakeHttpReply::Respond(500));
	Fake->SetRouteReply(TEXT("POST"), PollURL, FFakeHttpReply::Respond(202));
	TArray<int32> Codes;
	auto Send = [&](const FString& Verb, const FString& URL) {
		FHttpRequestRef Request = MakeRequest(Verb, URL);
		const TSharedRef<FCompletionLog> Done = RecordCompletion(*Request);
		EXPECT_TRUE(Request->ProcessRequest());
		TickHttp();
		// Stores -1 both when no completion ran and when it came without a response.
		Codes.Add(Done->Calls == 1 && Done->Response ? Done->Response->GetResponseCode() : -1);
	};
	Send(TEXT("POST"), PollURL);
	Send(TEXT("POST"), PollURL);
	// The lower-case verb still matches the route, so verbs are compared without regard to case,
	// unlike URLs.
	Send(TEXT("post"), PollURL);
	// Another verb or a URL differing in case is another route, answered by the default (no connection).
	Send(TEXT("GET"), PollURL);
	Send(TEXT("POST"), TEXT("https://127.0.0.1/LOGIN/poll"));
	EXPECT_EQ(Codes, (TArray<int32>{500, 202, 202, -1, -1}));
	// Counts the two POSTs and the "post", but not the one to the /LOGIN/ address.
	EXPECT_EQ(Fake->CountRequests(TEXT("POST"), PollURL), 3);
	EXPECT_EQ(Fake->CountRequests(TEXT("GET"), PollURL), 1);
}

TEST_F(FFakeHttpTest, RouteResponderAnswersEachRequestFromItsBodyAfterTheQueuedReplies)
{
	const FString ValidateURL = TEXT("https://127.0.0.1/validate");
	// The queued reply goes ahead of the responder, so the body "first" gets the 503 and is not
	// echoed.
	Fake->AddReply(TEXT("POST"), ValidateURL, FFakeHttpReply::Respond(503));
	Fake->SetRouteResponder(TEXT("POST"), ValidateURL,
		[](const FFakeHttpRequestRecord& Request) { return FFakeHttpReply::Respond(200, TEXT("echo:") + Request.GetContentAsString()); });
	TArray<FString> Bodies;
	for (const TCHAR* Body : {TEXT("first"), TEXT("acct-1"), TEXT("acct-2")})
	{
		FHttpRequestRef Request = MakeRequest(TEXT("POST"), ValidateURL);
		Request->SetContentAsString(Body);
		const TSharedRef<FCompletionLog> Done = RecordCompletion(*Request);
		EXPECT_TRUE(Request->ProcessRequest());
		TickHttp();
		Bodies.Add(Done->Response ? FString::FromInt(Done->Response->GetResponseCode()) + TEXT(" ") + Done->Response->GetContentAsString() : TEXT("none"));
	}
	// The 503 has an empty body, so its entry ends in the space that was added between code and
	// body.
	EXPECT_EQ(Bodies, (TArray<FString>{TEXT("503 "), TEXT("200 echo:acct-1"), TEXT("200 echo:acct-2")}));
}

TEST_F(FFakeHttpTest, RefusedStartReportsFalseAndNeverCompletes)
{
	Fake->SetRefuseToStart(true);
	FHttpRequestRef Request = MakeRequest(TEXT("GET"), HealthURL);
	const TSharedRef<FCompletionLog> Done = RecordCompletion(*Request);
	// The false return is how the caller learns of the refusal. No completion follows, so code
	// that waits for one has to check this result.
	EXPECT_FALSE(Request->ProcessRequest());
	EXPECT_EQ(Request->GetStatus(), EHttpRequestStatus::Failed);
	TickHttp();
	EXPECT_EQ(Done->Calls, 0);
	EXPECT_EQ(FHttpModule::Get().GetHttpManager().GetNumRequestsInFlight(), 0);

	// The same request can start once the transport accepts again.
	Fake->SetRefuseToStart(false);
	Fake->AddReply(TEXT("GET"), HealthURL, FFakeHttpReply::Respond(200));
	EXPECT_TRUE(Request->ProcessRequest());
	TickHttp();
	// The completion bound before the refusal is still in place, and it runs once, for the second
	// start alone.
	EXPECT_EQ(Done->Calls, 1);
	EXPECT_EQ(Request->GetStatus(), EHttpRequestStatus::Succeeded);
}

TEST_F(FFakeHttpTest, SecondProcessRequestWhileProcessingIsRefusedAndTheFirstGoesOn)
{
	Fake->AddReply(TEXT("GET"), HealthURL, FFakeHttpReply::Respond(200).After(1.0));
	FHttpRequestRef Request = MakeRequest(TEXT("GET"), HealthURL);
	const TSharedRef<FCompletionLog> Done = RecordCompletion(*Request);
	ASSERT_TRUE(Request->ProcessRequest());
	// The refusal must leave the running request as it was: still Processing, logged once by the
	// transport, and completed normally when its reply falls due.
	EXPECT_FALSE(Request->ProcessRequest());
	EXPECT_EQ(Request->GetStatus(), EHttpRequestStatus::Processing);
	EXPECT_EQ(Fake->GetRequestLog().Num(), 1);
	Clock.Advance(1.0);
	TickHttp();
	EXPECT_EQ(Done->Calls, 1);
	EXPECT_TRUE(Done->bConnected);
}

TEST_F(FFakeHttpTest, SwitchingTransportDropsRequestsInFlightSilently)
{
	Fake->SetDefaultReply(FFakeHttpReply::Respond(200).After(1.0));
	FHttpRequestRef Request = MakeRequest(TEXT("GET"), HealthURL);
	const TSharedRef<FCompletionLog> Done = RecordCompletion(*Request);
	ASSERT_TRUE(Request->ProcessRequest());

	const TSharedPtr<FFakeHttpTransport> Next = MakeShared<FFakeHttpTransport>().ToSharedPtr();
	// Replaces the transport while the request waits on the old one. The fixture still holds the
	// old one, so its pending count can be read afterwards.
	FHttpModule::Get().SetTransport(Next);
	EXPECT_EQ(Fake->GetNumPending(), 0);
	// Goes past the 1 s at which the old transport would have replied, so a reply that slipped
	// through would be seen.
	Clock.Advance(2.0);
	TickHttp();
	EXPECT_EQ(Done->Calls, 0);
	EXPECT_EQ(Request->GetFailureReason(), EHttpFailureReason::Cancelled);
}

TEST_F(FFakeHttpTest, ResponsesOverTheSizeLimitFailInsteadOfArriving)
{
	FHttpModule::Get().SetMaxResponseSize(1024);
	struct FSizeCase
	{
		int32 BodyBytes;
		bool bExpectConnected;
	};
	// The limit is inclusive: exactly 1024 bytes still arrive, and one byte more fails with reason
	// Other.
	const FSizeCase Cases[] = {{1024, true}, {1025, false}};
	for (const FSizeCase& Case : Cases)
	{
		TArray<uint8> Body;
		Body.Init('x', Case.BodyBytes);
		Fake->AddReply(TEXT("GET"), HealthURL, FFakeHttpReply::RespondBytes(200, Body));
		FHttpRequestRef Request = MakeRequest(TEXT("GET"), HealthURL);
		const TSharedRef<FCompletionLog> Done = RecordCompletion(*Request);
		ASSERT_TRUE(Request->ProcessRequest());
		TickHttp();
		ASSERT_EQ(Done->Calls, 1);
		EXPECT_EQ(Done->bConnected, Case.bExpectConnected) << Case.BodyBytes;
		EXPECT_EQ(Request->GetFailureReason(), Case.bExpectConnected ? EHttpFailureReason::None : EHttpFailureReason::Other);
		if (Case.bExpectConnected)
		{
			EXPECT_EQ(Done->Response->GetContentLength(), static_cast<uint64>(Case.BodyBytes));
		}
	}
}

TEST_F(FFakeHttpTest, ProgressIsReportedBeforeTheCompletion)
{
	Fake->AddReply(TEXT("POST"), HealthURL, FFakeHttpReply::Respond(200, TEXT("12345")));
	FHttpRequestRef Request = MakeRequest(TEXT("POST"), HealthURL);
	Request->SetContentAsString(TEXT("abc"));
	TArray<FString> Events;
	Request->OnRequestProgress64().BindLambda([&](FHttpRequestPtr, uint64 Sent, uint64 Received) {
		Events.Add(FString::Printf(TEXT("progress %llu %llu"), Sent, Received));
	});
	Request->OnProcessRequestComplete().BindLambda([&](FHttpRequestPtr, FHttpResponsePtr, bool) { Events.Add(TEXT("done")); });
	ASSERT_TRUE(Request->ProcessRequest());
	TickHttp();
	// One progress report and one completion, in that order. The counts are 3 bytes sent for "abc"
	// and 5 received for "12345".
	ASSERT_EQ(Events.Num(), 2);
	EXPECT_EQ(Utf8(Events[0]), "progress 3 5");
	EXPECT_EQ(Utf8(Events[1]), "done");
}
