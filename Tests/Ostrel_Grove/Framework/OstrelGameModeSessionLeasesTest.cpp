/*
 * Tests how the game mode keeps a joined player's online session alive on a dedicated server by
 * asking the account service again. SetUp joins one player at 1000 s; RunWatchdogUntil then moves
 * the clock, delivers due replies and ticks the watchdog, in that order. Without a confirmation a
 * new request goes out after 30 s and the lease ends at 35 s, while a confirmation starts both
 * counts afresh. A lease ends either by revocation, which logs a message and drops the session, or
 * silently through logout, loss of the controller or the end of play.
 */
#include "Ostrel_Grove/Framework/OstrelGameModeTestFixture.h"

#include "Core/Json/JsonSerializer.h"
#include "Engine/World/TimerManager.h"

namespace
{
// WasRevoked searches the log for this exact text and other tests check that it is absent, so it
// must follow the game mode's wording.
constexpr const TCHAR* RevokedText = TEXT("Your online session expired or could not be verified. Please sign in again.");
} // namespace

// An admitted player (validated at 1000 s on the test clock) whose lease the tests drive one watchdog tick at a time.
class OstrelGameModeSessionLeasesTest : public FOstrelGameModeTest
{
protected:
	void SetUp() override
	{
		FOstrelGameModeTest::SetUp();
		StartPlay();
		Player = JoinWithValidationReply(1, FFakeHttpReply::Respond(200, ValidReply(TEXT("acct-1"))));
		ASSERT_TRUE(HasLease(Player));
		// The join posts to the same address as the lease checks, so its request must leave the
		// log or CountLeaseRequests would start at one.
		Fake->ClearRequestLog();
	}

	// Null once the lease is gone. The pointer leads into the map itself, so the tests fetch it
	// again after each step that may add or remove leases.
	FOstrelSessionLease* GetLease() const { return GameMode->SessionLeases.Find(TWeakObjectPtr<APlayerController>(Player)); }

	// Moves the clock to AtSeconds one watchdog second at a time, answering due HTTP replies on the way.
	void RunWatchdogUntil(double AtSeconds)
	{
		while (Clock.GetSeconds() < AtSeconds)
		{
			Clock.Advance(1.0);
			// Replies come before the tick, so a confirmation due in this very second renews the
			// lease before the watchdog judges its age.
			PumpHttp();
			GameMode->TickSessionLeases();
		}
	}

	int32 CountLeaseRequests() const { return Fake->CountRequests(TEXT("POST"), ValidateURL()); }
	// A logout also removes lease and session, so only the logged message tells a revocation from
	// a normal departure.
	bool WasRevoked() const { return Log.Contains(RevokedText) && !HasLease(Player) && !HasSession(Player); }

	APlayerController* Player = nullptr;
};

TEST_F(OstrelGameModeSessionLeasesTest, LeaseCountsAsValidatedForLessThanThirtyFiveSeconds)
{
	FOstrelAuthenticatedPlayerSession Session;
	// Validity is worked out when asked: 1034.9 - 1000 is 34.9 and still counts, while 1035.0
	// gives exactly 35 and does not. No watchdog tick runs here, so the session can still be
	// fetched at 1035 and only the flag in the returned copy turns false.
	Clock.SetSeconds(1034.9);
	EXPECT_TRUE(GameMode->IsPlayerLoginDatabaseValidated(Player));
	ASSERT_TRUE(GameMode->GetAuthenticatedPlayerSession(Player, Session));
	EXPECT_TRUE(Session.bLoginDatabaseValidated);

	Clock.SetSeconds(1035.0);
	EXPECT_FALSE(GameMode->IsPlayerLoginDatabaseValidated(Player));
	ASSERT_TRUE(GameMode->GetAuthenticatedPlayerSession(Player, Session));
	EXPECT_FALSE(Session.bLoginDatabaseValidated);
	// The stored record itself still says validated.
	EXPECT_TRUE(GameMode->AuthenticatedSessions.FindChecked(TWeakObjectPtr<APlayerController>(Player)).bLoginDatabaseValidated);
	EXPECT_FALSE(GameMode->IsPlayerLoginDatabaseValidated(nullptr));
}

TEST_F(OstrelGameModeSessionLeasesTest, SessionWithoutALeaseIsTrustedOnlyOffTheDedicatedServer)
{
	// On the dedicated server a missing lease means not validated, even though the stored session
	// says otherwise. On a listen server the stored flag decides alone, which is why clearing it
	// below turns the answer to false.
	GameMode->SessionLeases.Empty();
	EXPECT_FALSE(GameMode->IsPlayerLoginDatabaseValidated(Player));
	World->SetNetMode(NM_ListenServer);
	EXPECT_TRUE(GameMode->IsPlayerLoginDatabaseValidated(Player));
	GameMode->AuthenticatedSessions.FindChecked(TWeakObjectPtr<APlayerController>(Player)).bLoginDatabaseValidated = false;
	EXPECT_FALSE(GameMode->IsPlayerLoginDatabaseValidated(Player));
}

TEST_F(OstrelGameModeSessionLeasesTest, RevalidatesAfterThirtySecondsWithOneRequestInFlight)
{
	RunWatchdogUntil(1029.0);
	EXPECT_EQ(CountLeaseRequests(), 0);
	RunWatchdogUntil(1030.0);
	ASSERT_EQ(CountLeaseRequests(), 1);
	// The ticks at 1031, 1032 and 1033 find the lease overdue as well, but the unanswered request
	// keeps them from sending another.
	RunWatchdogUntil(1033.0);
	EXPECT_EQ(CountLeaseRequests(), 1);

	const FFakeHttpRequestRecord* Sent = Fake->FindLastRequest(TEXT("POST"), ValidateURL());
	ASSERT_NE(Sent, nullptr);
	// Sent at 1030 with a 5 s limit, the request gives up at 1035, the moment the lease would end
	// anyway.
	EXPECT_DOUBLE_EQ(Sent->TimeoutSeconds, 5.0);
	EXPECT_EQ(Sent->GetHeader(TEXT("X-Server-Key")), FString(ServerKey));
	EXPECT_EQ(Sent->GetHeader(TEXT("Content-Type")), FString(TEXT("application/json")));
	TSharedPtr<FJsonObject> Body;
	ASSERT_TRUE(FJsonSerializer::Deserialize(TJsonReaderFactory<>::Create(Sent->GetContentAsString()), Body));
	EXPECT_EQ(Body->GetStringField(TEXT("authtoken")), MakeServerSession(1));
	EXPECT_EQ(Body->GetStringField(TEXT("account_id")), FString(TEXT("acct-1")));
	EXPECT_TRUE(GetLease()->bValidationInFlight);
}

TEST_F(OstrelGameModeSessionLeasesTest, BlankValidatePathRevalidatesWhereTheJoinWasValidated)
{
	// The join falls back to "validate" for a blank path; the lease must ask the same place, or it would lapse.
	GameMode->LoginDatabaseValidatePath = TEXT("  ");
	RunWatchdogUntil(1030.0);
	EXPECT_EQ(CountLeaseRequests(), 1);
}

TEST_F(OstrelGameModeSessionLeasesTest, ConfirmationsWithinTheWindowKeepThePlayerForever)
{
	// The reply spells the account in capitals and still matches, so case does not count. This
	// route reply serves all eight requests of the test.
	Fake->SetRouteReply(TEXT("POST"), ValidateURL(), FFakeHttpReply::Respond(200, TEXT("{\"valid\":true,\"account_id\":\"ACCT-1\"}")).After(4.0));
	RunWatchdogUntil(1300.0);
	EXPECT_TRUE(HasLease(Player));
	EXPECT_FALSE(Log.Contains(RevokedText));
	// One request per 30 s after each confirmation, each answered 4 s later.
	EXPECT_EQ(CountLeaseRequests(), 8);
	// Each round takes 30 + 4 = 34 s, so confirmations land at 1034, 1068, 1102 and so on up to
	// 1272. The ninth request would be due at 1302, after the run has ended.
	EXPECT_DOUBLE_EQ(GetLease()->LastValidatedAtSeconds, 1272.0);
	EXPECT_TRUE(GameMode->IsPlayerLoginDatabaseValidated(Player));
}

TEST_F(OstrelGameModeSessionLeasesTest, SilenceFromTheServiceRevokesTheLeaseAtThirtyFiveSeconds)
{
	RunWatchdogUntil(1034.0);
	EXPECT_TRUE(HasLease(Player));
	EXPECT_FALSE(Log.Contains(RevokedText));
	RunWatchdogUntil(1035.0);
	EXPECT_TRUE(WasRevoked());
	EXPECT_FALSE(IsHeld(Player));
	// The controller and its player state outlive the revocation, so the identity has to be wiped
	// from the state as well.
	const AOstrelPlayerState* PlayerState = Cast<AOstrelPlayerState>(Player->GetPlayerState());
	ASSERT_NE(PlayerState, nullptr);
	EXPECT_TRUE(PlayerState->GetAccountId().IsEmpty());
	EXPECT_TRUE(PlayerState->GetAuthenticatedDisplayName().IsEmpty());
	EXPECT_FALSE(PlayerState->IsLoginDatabaseValidated());
}

TEST_F(OstrelGameModeSessionLeasesTest, WatchdogRevokesWhenNoRequestCouldEndTheLease)
{
	// A request that never even times out: the watchdog alone ends the lease at 35 s.
	RunWatchdogUntil(1030.0);
	ASSERT_TRUE(GetLease()->bValidationInFlight);
	// With the callback unbound and the request released, no timeout can reach the game mode, yet
	// bValidationInFlight stays set. The watchdog must therefore end the lease by its age and not
	// wait for the flag to clear.
	GetLease()->PendingRequest->OnProcessRequestComplete().Unbind();
	GetLease()->PendingRequest.Reset();
	RunWatchdogUntil(1034.0);
	EXPECT_TRUE(HasLease(Player));
	RunWatchdogUntil(1035.0);
	EXPECT_TRUE(WasRevoked());
}

TEST_F(OstrelGameModeSessionLeasesTest, RepliesThatRevoke)
{
	struct FCase
	{
		const char* Name;
		FFakeHttpReply Reply;
	};
	// One failed check is enough to revoke; there is no second try within the remaining seconds.
	// The 503 and oversized replies carry an otherwise valid body, so the status and the size must
	// be what refuses them.
	const std::vector<FCase> Cases = {
		{"refused", FFakeHttpReply::Respond(200, TEXT("{\"valid\":false,\"account_id\":\"acct-1\"}"))},
		{"other account", FFakeHttpReply::Respond(200, TEXT("{\"valid\":true,\"account_id\":\"acct-2\"}"))},
		{"no account", FFakeHttpReply::Respond(200, TEXT("{\"valid\":true}"))},
		{"valid as a string", FFakeHttpReply::Respond(200, TEXT("{\"valid\":\"true\",\"account_id\":\"acct-1\"}"))},
		{"server error", FFakeHttpReply::Respond(503, TEXT("{\"valid\":true,\"account_id\":\"acct-1\"}"))},
		{"malformed", FFakeHttpReply::Respond(200, TEXT("{\"valid\":true,"))},
		{"oversized", FFakeHttpReply::Respond(200,
						  FString(TEXT("{\"valid\":true,\"account_id\":\"acct-1\",\"pad\":\"")) + FString::ChrN(2048, TEXT('x')) + TEXT("\"}"))},
		{"unreachable", FFakeHttpReply::NoConnection()},
	};
	int32 Seed = 10;
	for (const FCase& Case : Cases)
	{
		// The previous player goes first and the log is cleared, so that WasRevoked can only see
		// the message of the current case.
		GameMode->Logout(Player);
		Log.Clear();
		Player = JoinWithValidationReply(++Seed, FFakeHttpReply::Respond(200, ValidReply(TEXT("acct-1"))));
		ASSERT_TRUE(HasLease(Player)) << Case.Name;
		// Queued after the join has used up its own reply, so this one answers the lease request.
		Fake->AddReply(TEXT("POST"), ValidateURL(), Case.Reply);
		const double Start = Clock.GetSeconds();
		// The request leaves at 30 s and its reply arrives at 31 s, four seconds before the lease
		// would run out by itself. A revocation by then must come from the reply.
		RunWatchdogUntil(Start + 31.0);
		EXPECT_TRUE(WasRevoked()) << Case.Name;
	}
}

TEST_F(OstrelGameModeSessionLeasesTest, ReplyOfAnEarlierRequestChangesNothing)
{
	RunWatchdogUntil(1030.0);
	const FGuid Current = GetLease()->RequestId;
	const FGuid Earlier = FGuid::NewGuid();
	// A stale id is ignored in both directions: a failure must not revoke the lease and a success
	// must not extend it.
	GameMode->HandleLeaseValidationResponse(Player, Earlier, false, FString());
	ASSERT_TRUE(HasLease(Player));
	GameMode->HandleLeaseValidationResponse(Player, Earlier, true, TEXT("acct-1"));
	EXPECT_DOUBLE_EQ(GetLease()->LastValidatedAtSeconds, 1000.0);
	EXPECT_TRUE(GetLease()->bValidationInFlight);

	GameMode->HandleLeaseValidationResponse(Player, Current, true, TEXT("acct-1"));
	// The new start is the time at which the confirmation is handled, 1030, and a full window runs
	// from there.
	EXPECT_DOUBLE_EQ(GetLease()->LastValidatedAtSeconds, 1030.0);
	EXPECT_FALSE(GetLease()->bValidationInFlight);
	EXPECT_FALSE(GetLease()->PendingRequest.IsValid());
	// Nothing is in flight any more, so even the current id is stale now.
	GameMode->HandleLeaseValidationResponse(Player, Current, false, FString());
	EXPECT_TRUE(HasLease(Player));
}

TEST_F(OstrelGameModeSessionLeasesTest, ConfirmationArrivingAtThirtyFiveSecondsRevokes)
{
	RunWatchdogUntil(1030.0);
	const FGuid Current = GetLease()->RequestId;
	// Setting the clock directly runs neither the HTTP pump nor the watchdog, so the handler
	// itself has to notice that 1035 - 1000 is no longer under 35.
	Clock.SetSeconds(1035.0);
	GameMode->HandleLeaseValidationResponse(Player, Current, true, TEXT("acct-1"));
	EXPECT_TRUE(WasRevoked());
}

TEST_F(OstrelGameModeSessionLeasesTest, LeavingCancelsTheOutstandingRequestSilently)
{
	RunWatchdogUntil(1030.0);
	ASSERT_EQ(Fake->GetNumPending(), 2);
	// The lease request is the latest one sent. Finding the same id at the end of the log after
	// the logout also shows that leaving sent nothing new.
	const uint64 LeaseRequest = Fake->GetRequestLog().Last().Id;
	GameMode->Logout(Player);
	EXPECT_FALSE(HasLease(Player));
	EXPECT_FALSE(HasSession(Player));
	const FFakeHttpRequestRecord& Record = Fake->GetRequestLog().Last();
	EXPECT_EQ(Record.Id, LeaseRequest);
	EXPECT_TRUE(Record.bCancelled);
	// Runs far past 1035, when a forgotten lease or a late callback would have logged a
	// revocation.
	RunWatchdogUntil(1100.0);
	EXPECT_FALSE(Log.Contains(RevokedText));
	EXPECT_EQ(CountLeaseRequests(), 1);
}

TEST_F(OstrelGameModeSessionLeasesTest, LeaseOfAControllerThatIsGoneIsDroppedAtTheNextTick)
{
	RunWatchdogUntil(1030.0);
	// Gone without a logout: only the watchdog can notice.
	Player->MarkAsGarbage();
	// The map is keyed by weak pointers, so the entry stays behind when its controller goes and
	// has to be removed explicitly.
	ASSERT_EQ(GameMode->SessionLeases.Num(), 1);
	RunWatchdogUntil(1031.0);
	EXPECT_TRUE(GameMode->SessionLeases.IsEmpty());
	EXPECT_TRUE(Fake->GetRequestLog().Last().bCancelled);
	EXPECT_FALSE(Log.Contains(RevokedText));
}

TEST_F(OstrelGameModeSessionLeasesTest, EndOfPlayCancelsEveryLeaseAndStopsTheWatchdog)
{
	// The clock still stands at 1000, so both leases fall due on the same tick at 1030.
	APlayerController* Second = JoinWithValidationReply(2, FFakeHttpReply::Respond(200, ValidReply(TEXT("acct-2"))));
	ASSERT_TRUE(HasLease(Second));
	Fake->ClearRequestLog();
	RunWatchdogUntil(1030.0);
	EXPECT_EQ(CountLeaseRequests(), 2);
	GameMode->EndPlay(EEndPlayReason::EndPlayInEditor);
	EXPECT_TRUE(GameMode->SessionLeases.IsEmpty());
	for (const FFakeHttpRequestRecord& Record : Fake->GetRequestLog())
	{
		EXPECT_TRUE(Record.bCancelled);
	}
	EXPECT_FALSE(World->GetTimerManager().IsTimerActive(GameMode->SessionLeaseTimerHandle));
	// Moves to 1040, beyond the timeout and the end of both leases, to show that cancelled
	// requests do not call back into the game mode.
	Clock.Advance(10.0);
	PumpHttp();
	EXPECT_FALSE(Log.Contains(RevokedText));
}

TEST_F(OstrelGameModeSessionLeasesTest, SessionOfTheWrongLengthRevokesAtOnce)
{
	// One character short, 42 instead of 43. The length is checked when the lease begins, so no
	// request or tick is needed to end it.
	GameMode->BeginSessionLease(Player, MakeServerSession(1).LeftChop(1));
	EXPECT_TRUE(WasRevoked());
}

TEST_F(OstrelGameModeSessionLeasesTest, RevocationForgetsEveryPerPlayerRecord)
{
	const TWeakObjectPtr<APlayerController> Key(Player);
	// Revocation must clear these maps too, since they are keyed by the controller and not held
	// inside the session or the lease.
	GameMode->PlayerLifeIds.Add(Key, 4);
	GameMode->PlayerSaveRevisions.Add(Key, 9);
	GameMode->RevokeSessionLease(Player);
	EXPECT_TRUE(WasRevoked());
	EXPECT_FALSE(GameMode->PlayerLifeIds.Contains(Key));
	EXPECT_FALSE(GameMode->PlayerSaveRevisions.Contains(Key));
	EXPECT_FALSE(GameMode->IsPlayerLoginDatabaseValidated(Player));
}
