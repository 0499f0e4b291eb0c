// Foundation checks of the client's sign-in: the shipped connection configuration and health parsing, the browser
// sign-in's handling of every kind of poll reply, and the short-lived credentials of an encrypted join.

#include "Automation/AutomationTest.h"
#include "Core/PlatformTime.h"
#include "CoreUObject/GarbageCollection.h"
#include "CoreUObject/UObjectGlobals.h"
#include "Engine/Replication/NetConnection.h"
#include "Engine/World/World.h"
#include "Ostrel_Grove/Framework/OstrelGameInstance.h"
#include "Ostrel_Grove/Framework/OstrelGameMode.h"

#include <optional>

namespace
{
constexpr EAutomationTestFlags FoundationFlags = EAutomationTestFlags::EditorContext | EAutomationTestFlags::EngineFilter;

// The deployment values the project configuration ships: the local official server and account service.
const TCHAR* const ShippedMasterServerAddress = TEXT("127.0.0.1");
const TCHAR* const ShippedLoginApiBaseURL = TEXT("https://127.0.0.1:18897/ostrel");

FString Repeated(TCHAR Letter, int32 Count)
{
	FString Text;
	for (int32 Index = 0; Index < Count; ++Index)
	{
		Text.AppendChar(Letter);
	}
	return Text;
}

// Sets the state a browser sign-in has once its start reply arrived; returns the attempt's generation.
int32 StartAttempt(UOstrelGameInstance& GameInstance)
{
	// A poll reply carries the generation it was started with. Raising the number here is what
	// makes a reply to an earlier attempt recognisable as stale.
	++GameInstance.BrowserLoginGeneration;
	GameInstance.bLoginRequestInFlight = true;
	// The deadline is a moment on the FPlatformTime clock, not a duration, so a check can expire
	// an attempt by moving this value into the past.
	GameInstance.BrowserLoginDeadline = FPlatformTime::Seconds() + UOstrelGameInstance::BrowserLoginLifetimeSeconds;
	GameInstance.BrowserLoginPollToken = TEXT("stubword-kqz");
	// Failures add up within one attempt. Without this reset, the retry check below could start
	// with some already counted and stop too early.
	GameInstance.BrowserLoginPollFailures = 0;
	return GameInstance.BrowserLoginGeneration;
}
} // namespace

IMPLEMENT_SIMPLE_AUTOMATION_TEST(FOstrelLoginHealthTest, "Ostrel.Foundation.LoginHealth", FoundationFlags)

bool FOstrelLoginHealthTest::RunTest(const FString& Parameters)
{
	// The shipped configuration
	const UOstrelGameInstance* Defaults = GetDefault<UOstrelGameInstance>();
	// These values come from the class default object, which holds the loaded configuration. A
	// change to the shipped address, port or URL has to be made in the expectations here too.
	TestEqual(TEXT("Loaded client config uses the verified game server address"), Defaults->MasterServerAddress, ShippedMasterServerAddress);
	TestEqual(TEXT("Loaded client config uses the separate Ostrel port"), Defaults->MasterServerPort, 17777);
	TestTrue(TEXT("Loaded official server configuration is usable"), Defaults->HasConfiguredMasterServer());
	TestEqual(TEXT("Loaded client config retains full HTTPS account URL"), Defaults->LoginApiBaseURL, ShippedLoginApiBaseURL);
	TestTrue(TEXT("Loaded account URL is accepted by HTTPS configuration guard"), Defaults->HasConfiguredLoginApi());
	// The base URL has no trailing slash and the endpoint is passed without a leading one, so the
	// builder has to put exactly one slash between them.
	TestEqual(TEXT("Loaded account URL builds complete health endpoint"), Defaults->BuildLoginApiURL(TEXT("health")),
		FString(ShippedLoginApiBaseURL) + TEXT("/health"));
	TestEqual(TEXT("Loaded server config retains full public-IP URL"), GetDefault<AOstrelGameMode>()->ServerPublicIPResolveURL,
		TEXT("https://api.ipify.org"));

	// Health replies
	FString Message;
	// Message is one variable reused by all the calls below, so each check of it speaks for the
	// parse directly before it.
	TestTrue(TEXT("Live bridge health shape is accepted"),
		UOstrelGameInstance::ParseLoginServiceHealth(TEXT("{\"message\":\"Online\",\"online\":true}"), Message));
	TestEqual(TEXT("Live bridge message is retained"), Message, TEXT("Online"));
	TestFalse(TEXT("Explicit maintenance is offline"),
		UOstrelGameInstance::ParseLoginServiceHealth(TEXT("{\"online\":false,\"message\":\"Maintenance\"}"), Message));
	TestEqual(TEXT("Maintenance reason is retained"), Message, TEXT("Maintenance"));
	// The bodies cover text that is not JSON, an object without the field, a field of the wrong
	// type, and an array at the root. The string "true" and the number 1 matter most: a parser
	// that converted loosely to bool would report the service as online.
	for (const TCHAR* Body : {TEXT(""), TEXT("<html>Maintenance</html>"), TEXT("{}"), TEXT("{\"online\":\"true\"}"), TEXT("{\"online\":1}"), TEXT("[]")})
	{
		TestFalse(TEXT("Malformed or wrong-schema health cannot report online"), UOstrelGameInstance::ParseLoginServiceHealth(Body, Message));
		TestTrue(TEXT("Invalid health provides a diagnostic"), Message.Contains(TEXT("invalid health response"), ESearchCase::IgnoreCase));
	}
	// The message is optional while the online flag is not. When the message is absent, the text
	// follows the flag: "Online" for true here and "Offline" for false below.
	TestTrue(TEXT("Online without optional message is accepted"), UOstrelGameInstance::ParseLoginServiceHealth(TEXT("{\"online\":true}"), Message));
	TestEqual(TEXT("Missing message has online fallback"), Message, TEXT("Online"));
	TestFalse(TEXT("Offline without optional message remains offline"),
		UOstrelGameInstance::ParseLoginServiceHealth(TEXT("{\"online\":false}"), Message));
	TestEqual(TEXT("Missing message has offline fallback"), Message, TEXT("Offline"));

	// Join availability
	bool bJoin = true;
	// The return value answers for the account service and bJoin for joining, so one reply can say
	// yes to the first and no to the second. bJoin goes in as true, which means a false afterwards
	// was written by the parser.
	TestTrue(TEXT("Legacy health still permits account service status"),
		UOstrelGameInstance::ParseLoginServiceHealth(TEXT("{\"online\":true}"), Message, &bJoin));
	TestFalse(TEXT("Missing joining capability never enables gameplay"), bJoin);
	TestTrue(TEXT("Explicit enabled joining preserves account availability"),
		UOstrelGameInstance::ParseLoginServiceHealth(TEXT("{\"online\":true,\"joining_enabled\":true}"), Message, &bJoin));
	TestTrue(TEXT("Strict boolean capability enables joining"), bJoin);
	// Joining needs a real boolean true and an online service together. The fourth body has
	// joining_enabled true but online false, and still has to give false.
	for (const TCHAR* Body : {TEXT("{\"online\":true,\"joining_enabled\":false}"), TEXT("{\"online\":true,\"joining_enabled\":1}"),
			 TEXT("{\"online\":true,\"joining_enabled\":\"true\"}"), TEXT("{\"online\":false,\"joining_enabled\":true}"), TEXT("<html>offline</html>")})
	{
		// Set again before each body, or the false left by the previous one would let the next
		// check pass without the parser writing anything.
		bJoin = true;
		UOstrelGameInstance::ParseLoginServiceHealth(Body, Message, &bJoin);
		TestFalse(TEXT("Disabled/offline/malformed replies clear previously enabled joining"), bJoin);
	}

	// A transport failure
	UOstrelGameInstance* Transient = NewObject<UOstrelGameInstance>(GetTransientPackage());
	// Starts from an enabled state, so the check shows that a failed status clears the flag and
	// not merely that it was never set.
	Transient->bLastJoinServiceEnabled = true;
	Transient->SetLoginServiceStatus(false, TEXT("Unreachable"));
	TestFalse(TEXT("Transport failure clears stale join availability"), Transient->bLastJoinServiceEnabled);
	return true;
}

IMPLEMENT_SIMPLE_AUTOMATION_TEST(FOstrelBrowserLoginRecoveryTest, "Ostrel.Foundation.BrowserLoginRecovery", FoundationFlags)

bool FOstrelBrowserLoginRecoveryTest::RunTest(const FString& Parameters)
{
	UWorld* World = UWorld::CreateWorld(EWorldType::Game, false);
	UOstrelGameInstance* GameInstance = NewObject<UOstrelGameInstance>(GetTransientPackage());
	World->SetGameInstance(GameInstance);
	// A new instance starts with the shipped account URL from the class defaults. It is cleared
	// here because the checks hand every poll reply in directly.
	GameInstance->LoginApiBaseURL.Empty();

	// Pending, then cancelled
	const int32 First = StartAttempt(*GameInstance);
	// The arguments after the generation are whether the request got through, the HTTP status and
	// the body. A true result means keep polling, and false means this reply leads to no further
	// poll.
	TestTrue(TEXT("Explicit pending response continues polling"),
		GameInstance->HandleBrowserLoginPollResponse(First, true, 202, TEXT("{\"pending\":true}")));
	GameInstance->CancelBrowserLogin();
	TestFalse(TEXT("Cancellation immediately clears busy state"), GameInstance->bLoginRequestInFlight);
	TestTrue(TEXT("Cancellation removes poll credential"), GameInstance->BrowserLoginPollToken.IsEmpty());

	// A late success of the cancelled attempt, then a rejection
	const int32 Second = StartAttempt(*GameInstance);
	// The reply would be a valid success, but it carries the first generation while the second
	// attempt is running. False here does not mean that the running attempt ended, which is why
	// its busy flag is checked below.
	TestFalse(TEXT("Late successful reply from cancelled attempt is ignored"),
		GameInstance->HandleBrowserLoginPollResponse(First, true, 200, TEXT("{\"token\":\"placebo-slow-kzqvrmx\"}")));
	TestFalse(TEXT("Late reply cannot sign in"), GameInstance->HasAuthSession());
	TestTrue(TEXT("Late reply cannot cancel replacement attempt"), GameInstance->bLoginRequestInFlight);
	// A 403 is a final answer and ends the attempt at the first reply, unlike the 503 further
	// down, which is retried.
	TestFalse(TEXT("Rejected poll terminates waiting"),
		GameInstance->HandleBrowserLoginPollResponse(Second, true, 403, TEXT("{\"reason\":\"Invalid confirmation.\"}")));
	TestFalse(TEXT("Rejected reply clears busy state"), GameInstance->bLoginRequestInFlight);

	// A malformed success
	const int32 Third = StartAttempt(*GameInstance);
	// A success status without a token is final too. Polling again is not expected to repair it.
	TestFalse(TEXT("Malformed successful reply terminates waiting"), GameInstance->HandleBrowserLoginPollResponse(Third, true, 200, TEXT("{}")));

	// Network failures and an unavailable service
	const int32 Fourth = StartAttempt(*GameInstance);
	// Requests that never got through and 503 replies share one count. Failures one and two return
	// true, and the third returns false and ends the attempt, although the kinds alternate here.
	TestTrue(TEXT("First network failure permits retry"), GameInstance->HandleBrowserLoginPollResponse(Fourth, false, 0, FString()));
	TestTrue(TEXT("Second unavailable response permits retry"), GameInstance->HandleBrowserLoginPollResponse(Fourth, true, 503, TEXT("{}")));
	TestFalse(TEXT("Third service failure terminates waiting"), GameInstance->HandleBrowserLoginPollResponse(Fourth, false, 0, FString()));
	TestFalse(TEXT("Service failure clears busy state"), GameInstance->bLoginRequestInFlight);

	// A success after the deadline
	const int32 Fifth = StartAttempt(*GameInstance);
	// The generation is current and the body holds a token, so the passed deadline is the only
	// thing left that can reject this reply.
	GameInstance->BrowserLoginDeadline = FPlatformTime::Seconds() - 1.0;
	TestFalse(TEXT("Deadline rejects even a late success"),
		GameInstance->HandleBrowserLoginPollResponse(Fifth, true, 200, TEXT("{\"token\":\"placebo-lapsed-kzqvrmxw\"}")));
	TestFalse(TEXT("Expired reply cannot sign in"), GameInstance->HasAuthSession());

	// The world was created without informing the engine, so it is destroyed the same way, and
	// this check has to do it itself.
	World->DestroyWorld(false);
	return true;
}

IMPLEMENT_SIMPLE_AUTOMATION_TEST(FOstrelEncryptedJoinTest, "Ostrel.Foundation.EncryptedJoin", FoundationFlags)

bool FOstrelEncryptedJoinTest::RunTest(const FString& Parameters)
{
	UOstrelGameInstance* GameInstance = NewObject<UOstrelGameInstance>(GetTransientPackage());
	GameInstance->MasterServerAddress = TEXT("127.0.0.1");
	// The account token and the join token have the same length but different letters. Length
	// therefore cannot tell them apart, and a search for the account token in the travel URL
	// cannot match the join token by accident.
	GameInstance->AuthSessionToken = Repeated('a', 43);

	// Only the join credential forms a travel address
	TestTrue(TEXT("Account session cannot form a travel URL"), GameInstance->BuildMasterServerTravelURL(GameInstance->AuthSessionToken).IsEmpty());
	// Token, key and expiry together make up the join credential. It is set only after the account
	// session has been tried, and its expiry lies far enough ahead for the checks that need it
	// live.
	GameInstance->JoinToken = Repeated('j', 43);
	// Init takes the value first and the count second: 32 bytes, each 7. The acknowledgement check
	// below expects a key of that length.
	GameInstance->JoinEncryptionKey.Init(7, 32);
	GameInstance->JoinCredentialExpiresAt = FPlatformTime::Seconds() + 30.0;
	const FString TravelURL = GameInstance->BuildMasterServerTravelURL(GameInstance->JoinToken);
	TestTrue(TEXT("Travel carries short-lived encryption credential"), TravelURL.Contains(TEXT("?EncryptionToken=")));
	TestFalse(TEXT("Travel does not carry account session"), TravelURL.Contains(GameInstance->AuthSessionToken));
	TestTrue(TEXT("Mismatched credential cannot travel"), GameInstance->BuildMasterServerTravelURL(TEXT("other")).IsEmpty());

	// The key goes to the engine once, and only while fresh
	std::optional<FEncryptionKeyResponse> Response;
	// The callback stores the answer in Response by reference, and the checks read it right after
	// the call, so the answer has to arrive before the acknowledgement function returns.
	const FOnEncryptionKeyResponse Record =
		FOnEncryptionKeyResponse::CreateLambda([&Response](const FEncryptionKeyResponse& Given) { Response = Given; });
	GameInstance->ReceivedNetworkEncryptionAck(Record);
	TestTrue(TEXT("Live acknowledgement receives the key"),
		Response && Response->Response == EEncryptionResponse::Success && Response->EncryptionData.Key.Num() == 32);
	// Emptied before each further call. Otherwise an acknowledgement that never answered would be
	// judged by the previous response.
	Response.reset();
	GameInstance->ReceivedNetworkEncryptionAck(Record);
	TestTrue(TEXT("Acknowledgement key is consumed"), Response && Response->Response == EEncryptionResponse::Failure);
	// The first acknowledgement used up the key, so it is filled in again. Only then does the
	// failure below come from the expiry and not from a missing key.
	GameInstance->JoinEncryptionKey.Init(7, 32);
	GameInstance->JoinCredentialExpiresAt = FPlatformTime::Seconds() - 1.0;
	Response.reset();
	GameInstance->ReceivedNetworkEncryptionAck(Record);
	TestTrue(TEXT("Expired key rejected"), Response && Response->Response == EEncryptionResponse::Failure);
	// The result is compared as a number, so this check depends on the order of the enum's values.
	TestEqual(TEXT("Plaintext fallback rejected"), static_cast<int32>(GameInstance->ReceivedNetworkEncryptionFailure(nullptr)), 1);

	// Server sessions per connection, once and before their expiry
	UNetConnection* ConnectionA = NewObject<UNetConnection>(GetTransientPackage());
	UNetConnection* ConnectionB = NewObject<UNetConnection>(GetTransientPackage());
	const double Expiry = FPlatformTime::Seconds() + UOstrelGameInstance::HandshakeSessionLifetimeSeconds;
	// Entries are keyed by weak pointers, which do not keep a connection alive. The two session
	// values differ only in their last letter, so an entry handed to the wrong connection shows up
	// in the exact comparison.
	GameInstance->ServerHandshakeSessions.Add(TWeakObjectPtr<UNetConnection>(ConnectionA), FOstrelServerHandshakeSession{TEXT("relay-hold-qz"), Expiry});
	GameInstance->ServerHandshakeSessions.Add(TWeakObjectPtr<UNetConnection>(ConnectionB), FOstrelServerHandshakeSession{TEXT("relay-hold-qx"), Expiry});
	TestTrue(TEXT("Server session belongs to connection A"),
		GameInstance->GetAuthTokenForConnection(ConnectionA).Equals(TEXT("relay-hold-qz"), ESearchCase::CaseSensitive));
	// The first read removes the entry, so a second read for the same connection gets an empty
	// string.
	TestTrue(TEXT("Connection session consumed once"), GameInstance->GetAuthTokenForConnection(ConnectionA).IsEmpty());
	// Read after A's entry was used up, which shows that consuming one connection's session leaves
	// the other's in place.
	TestTrue(TEXT("Connection B isolated"),
		GameInstance->GetAuthTokenForConnection(ConnectionB).Equals(TEXT("relay-hold-qx"), ESearchCase::CaseSensitive));
	// A's entry is gone by now, so it is added again with a time one second in the past. The
	// earlier read for A succeeded, which leaves the expiry as the reason for the empty result.
	GameInstance->ServerHandshakeSessions.Add(
		TWeakObjectPtr<UNetConnection>(ConnectionA), FOstrelServerHandshakeSession{TEXT("relay-hold-qy"), FPlatformTime::Seconds() - 1.0});
	TestTrue(TEXT("Expired server handshake session rejected"), GameInstance->GetAuthTokenForConnection(ConnectionA).IsEmpty());
	return true;
}
