/*
 * Drives the network probe's sign-in on a game instance whose destination, session file and
 * command line the fixture controls, and checks whether and when the join callback runs. The probe
 * tests start from an accepted destination and a valid session file, then change what they are
 * about. StartProbe only begins the wait; the callback comes later, while RunTicker moves the test
 * clock and the core ticker together. Outcomes are read from the callback count, the captured log
 * and the game instance's own flags. A separate table checks how ports named on a command line
 * become a destination.
 */
#include "Core/Logging.h"
#include "Engine/World/Ticker.h"
#include "Ostrel_Grove/Framework/OstrelEncryptedJoin.h"
#include "Ostrel_Grove/Framework/OstrelSignInTestFixture.h"

#include <string>

using ::testing::IsEmpty;

// The loop-back network probe: a private session for the fixed local destination, then the menu's own join once the
// menu's health check allows it.
class OstrelNetworkProbeTest : public FOstrelSignInTest
{
protected:
	void SetUp() override
	{
		// The base set-up comes first, because the lines below overwrite values on its game
		// instance.
		FOstrelSignInTest::SetUp();
		ProbeCommandLine = std::make_unique<PlatformTest::FScopedCommandLine>(
			FString::Printf(TEXT("-SavedDir=%s -UserDir=%s -OstrelNetworkProbe"), *Temp.Path("Saved"), *Temp.Path("User")));
		GameInstance->MasterServerAddress = TEXT("127.0.0.1");
		GameInstance->MasterServerPort = 17778;
		GameInstance->LoginApiBaseURL = TEXT("https://127.0.0.1:18897/ostrel");
		Menu = NewObject<USignInEventRecorder>(GetTransientPackage());
		// The extra number field makes the ordinary case also show that fields beside the token
		// are tolerated.
		WriteSession("{\"token\":\"" + MakeToken(1).ToUtf8() + "\",\"note\":1}");
	}

	void WriteSession(const std::string& Text) const
	{
		PlatformTest::WriteRawText(std::filesystem::path(GetNetworkProbeSessionPath().ToUtf8()), Text);
	}

	void StartProbe()
	{
		GameInstance->StartNetworkProbeSignIn(Menu, [this] { ++Connects; });
	}

	// Runs the core ticker for Seconds on the test clock.
	void RunTicker(double Seconds)
	{
		// Adding 0.1 ten times in a double gives slightly less than 1.0, so RunTicker(1.0) makes
		// eleven steps and covers about 1.1 s. Leave that much room around a deadline.
		for (double Done = 0.0; Done < Seconds; Done += 0.1)
		{
			// The clock moves before the tick, so a callback run by the tick already sees the new
			// time.
			Clock.Advance(0.1);
			FTSTicker::GetCoreTicker().Tick(0.1f);
		}
	}

	// Held by pointer so that it can be created in SetUp, after the base set-up, and stay in force
	// until the fixture is destroyed.
	std::unique_ptr<PlatformTest::FScopedCommandLine> ProbeCommandLine;
	UObject* Menu = nullptr;
	int32 Connects = 0;
	FLogCapture Log;
};

TEST_F(OstrelNetworkProbeTest, SignsInAndJoinsOnceTheMenuFoundJoiningOpen)
{
	// An outstanding status request leaves readiness undecided, so the probe signs in but has to
	// hold the join back.
	GameInstance->bLoginServiceStatusRequestInFlight = true;
	StartProbe();
	EXPECT_TRUE(GameInstance->bNetworkProbeStarted);
	EXPECT_EQ(GameInstance->AuthSessionToken, MakeToken(1));
	// The session file carries no name, so the probe supplies this one itself.
	EXPECT_EQ(GameInstance->AuthPlayerDisplayName, FString(TEXT("Private network fixture")));
	EXPECT_THAT(Recorder->Take(), IsEmpty());
	RunTicker(5.0);
	EXPECT_EQ(Connects, 0);
	GameInstance->bLoginServiceStatusRequestInFlight = false;
	GameInstance->bLastLoginServiceOnline = true;
	GameInstance->bLastJoinServiceEnabled = true;
	RunTicker(1.0);
	EXPECT_EQ(Connects, 1);
	EXPECT_TRUE(Log.Contains(TEXT("NetworkProbe: starting normal encrypted menu join; browser approval not tested")));
	RunTicker(1.0);
	// bNetworkProbeStarted is still true from the first start, so this call must not lead to a
	// second join.
	StartProbe();
	RunTicker(1.0);
	EXPECT_EQ(Connects, 1);
}

TEST_F(OstrelNetworkProbeTest, ReadinessThatNeverAllowsJoiningStartsNoJoin)
{
	// No status request is in flight, so the check can decide at once: the service is online but
	// joining is closed. That ends the probe with an error, yet the session it signed in with
	// stays.
	GameInstance->bLastLoginServiceOnline = true;
	GameInstance->bLastJoinServiceEnabled = false;
	StartProbe();
	RunTicker(1.0);
	EXPECT_TRUE(Log.Contains(TEXT("NetworkProbe: online joining unavailable after readiness check"), ELogVerbosity::Error));
	EXPECT_TRUE(GameInstance->HasAuthSession());

	// A second instance is needed because the first has already used up its one start. Its port,
	// 17779, is the spare server port, which is accepted like 17778.
	UOstrelGameInstance* Waiting = NewObject<UOstrelGameInstance>(GetTransientPackage());
	Waiting->MasterServerAddress = GameInstance->MasterServerAddress;
	Waiting->MasterServerPort = 17779;
	Waiting->LoginApiBaseURL = GameInstance->LoginApiBaseURL;
	Waiting->bLoginServiceStatusRequestInFlight = true;
	Waiting->StartNetworkProbeSignIn(Menu, [this] { ++Connects; });
	// 29.5 s of ticks stay short of the limit and a further 1.0 s passes it, which places the
	// timeout at about 30 s.
	RunTicker(29.5);
	EXPECT_FALSE(Log.Contains(TEXT("NetworkProbe: online readiness timed out")));
	RunTicker(1.0);
	EXPECT_TRUE(Log.Contains(TEXT("NetworkProbe: online readiness timed out"), ELogVerbosity::Error));
	EXPECT_EQ(Connects, 0);
}

TEST_F(OstrelNetworkProbeTest, MenuThatIsGoneEndsTheWait)
{
	GameInstance->bLastLoginServiceOnline = true;
	GameInstance->bLastJoinServiceEnabled = true;
	StartProbe();
	// Joining is open here, so only the destroyed menu can keep the count at 0. The wait must
	// therefore not keep the menu alive, nor call back without it.
	Menu->MarkAsGarbage();
	CollectGarbage();
	RunTicker(1.0);
	EXPECT_EQ(Connects, 0);
}

TEST_F(OstrelNetworkProbeTest, NothingWithoutTheSwitchOrAMenu)
{
	// The switch is on the command line here, so the missing menu alone stops the probe, before it
	// marks itself as started.
	GameInstance->StartNetworkProbeSignIn(nullptr, [this] { ++Connects; });
	EXPECT_FALSE(GameInstance->bNetworkProbeStarted);
	// Overrides the fixture's command line until the test body ends, with the same directories but
	// without the switch.
	PlatformTest::FScopedCommandLine Plain(FString::Printf(TEXT("-SavedDir=%s -UserDir=%s"), *Temp.Path("Saved"), *Temp.Path("User")));
	StartProbe();
	EXPECT_FALSE(GameInstance->bNetworkProbeStarted);
	EXPECT_FALSE(GameInstance->HasAuthSession());
}

TEST_F(OstrelNetworkProbeTest, OnlyTheFixedLoopbackDestination)
{
	struct FCase
	{
		const char* Name;
		const TCHAR* Address;
		int32 Port;
		const TCHAR* Service;
	};
	// Each row departs from the accepted address, port and service URL in a single value. The
	// comparison works on text: "localhost", a leading space or a trailing slash is enough to be
	// refused.
	const FCase Cases[] = {
		{"other host", TEXT("127.0.0.2"), 17778, TEXT("https://127.0.0.1:18897/ostrel")},
		{"name for loop-back", TEXT("localhost"), 17778, TEXT("https://127.0.0.1:18897/ostrel")},
		{"padded address", TEXT(" 127.0.0.1"), 17778, TEXT("https://127.0.0.1:18897/ostrel")},
		{"other port", TEXT("127.0.0.1"), 17777, TEXT("https://127.0.0.1:18897/ostrel")},
		{"other service port", TEXT("127.0.0.1"), 17778, TEXT("https://127.0.0.1:18898/ostrel")},
		{"trailing slash", TEXT("127.0.0.1"), 17778, TEXT("https://127.0.0.1:18897/ostrel/")},
		{"plain http", TEXT("127.0.0.1"), 17778, TEXT("http://127.0.0.1:18897/ostrel")},
	};
	for (const FCase& Case : Cases)
	{
		// A rejected start also sets this flag, as expected below, so without the reset the next
		// row would not be examined.
		GameInstance->bNetworkProbeStarted = false;
		GameInstance->MasterServerAddress = Case.Address;
		GameInstance->MasterServerPort = Case.Port;
		GameInstance->LoginApiBaseURL = Case.Service;
		// Otherwise the message of an earlier row would satisfy the check for this one.
		Log.Clear();
		StartProbe();
		EXPECT_TRUE(GameInstance->bNetworkProbeStarted) << Case.Name;
		EXPECT_TRUE(Log.Contains(TEXT("NetworkProbe: rejected non-fixture destination"), ELogVerbosity::Error)) << Case.Name;
		EXPECT_FALSE(GameInstance->HasAuthSession()) << Case.Name;
	}
	// Letter case alone is the same destination.
	GameInstance->bNetworkProbeStarted = false;
	GameInstance->MasterServerAddress = TEXT("127.0.0.1");
	// The port is still 17778 from the last row, so the scheme and path in capitals are the only
	// difference left.
	GameInstance->LoginApiBaseURL = TEXT("HTTPS://127.0.0.1:18897/OSTREL");
	EXPECT_TRUE(IsNetworkProbeDestination(*GameInstance));
}

// A test run that took free ports names them; the fixed local-play ports stay the default, and a port that is no port
// leaves them.
TEST(OstrelNetworkProbeDestinationTest, ATestRunMayNameItsOwnLoopbackPorts)
{
	struct FCase
	{
		const TCHAR* CommandLine;
		int32 ServerPort;
		int32 SpareServerPort;
		const TCHAR* AccountServiceURL;
	};
	// The spare port is the server port plus one: 40001 gives 40002. The two ports fall back
	// independently, so naming only the account port keeps 17778 and 17779. Zero, a negative
	// number, 70000 (above 65535) and a word all count as no port.
	const FCase Cases[] = {
		{TEXT("-OstrelNetworkProbe"), 17778, 17779, TEXT("https://127.0.0.1:18897/ostrel")},
		{TEXT("-OstrelNetworkProbe -NetworkProbeServerPort=40001 -NetworkProbeAccountPort=40100"), 40001, 40002,
			TEXT("https://127.0.0.1:40100/ostrel")},
		{TEXT("-NetworkProbeAccountPort=40100"), 17778, 17779, TEXT("https://127.0.0.1:40100/ostrel")},
		{TEXT("-NetworkProbeServerPort=0 -NetworkProbeAccountPort=70000"), 17778, 17779, TEXT("https://127.0.0.1:18897/ostrel")},
		{TEXT("-NetworkProbeServerPort=-5 -NetworkProbeAccountPort=port"), 17778, 17779, TEXT("https://127.0.0.1:18897/ostrel")},
	};
	for (const FCase& Case : Cases)
	{
		const FNetworkProbeDestination Destination = FNetworkProbeDestination::FromCommandLine(Case.CommandLine);
		const std::string Name = FString(Case.CommandLine).ToUtf8();
		EXPECT_EQ(Destination.ServerPort, Case.ServerPort) << Name;
		EXPECT_EQ(Destination.SpareServerPort, Case.SpareServerPort) << Name;
		EXPECT_EQ(Destination.GetAccountServiceURL(), FString(Case.AccountServiceURL)) << Name;
	}
}

TEST_F(OstrelNetworkProbeTest, SessionFileMustHoldOneExactToken)
{
	const std::string Token = MakeToken(1).ToUtf8();
	// A valid token has 43 characters; substr(1) makes 42 and the added "x" makes 44. A token that
	// is not a string, or not inside an object, is refused as well.
	const std::pair<const char*, std::string> Cases[] = {
		{"empty", ""},
		{"too large", "{\"token\":\"" + Token + "\"," + std::string(2048, ' ') + "}"},
		{"array", "[\"" + Token + "\"]"},
		{"42 characters", "{\"token\":\"" + Token.substr(1) + "\"}"},
		{"44 characters", "{\"token\":\"" + Token + "x\"}"},
		{"number", "{\"token\":12}"},
	};
	for (const auto& [Name, Text] : Cases)
	{
		GameInstance->bNetworkProbeStarted = false;
		WriteSession(Text);
		Log.Clear();
		StartProbe();
		EXPECT_TRUE(Log.Contains(TEXT("NetworkProbe: missing or invalid private session file"), ELogVerbosity::Error)) << Name;
		EXPECT_FALSE(GameInstance->HasAuthSession()) << Name;
	}
	// A file that does not exist is reported with the same message as one with bad content.
	std::filesystem::remove(std::filesystem::path(GetNetworkProbeSessionPath().ToUtf8()));
	GameInstance->bNetworkProbeStarted = false;
	Log.Clear();
	StartProbe();
	EXPECT_TRUE(Log.Contains(TEXT("NetworkProbe: missing or invalid private session file")));
	// Exactly 2,048 bytes is still allowed.
	std::string Padded = "{\"token\":\"" + Token + "\"}";
	// The object takes 55 bytes (10 before the token, 43 for it, 2 after), so 1,993 spaces fill it
	// up to the limit. Trailing spaces do not spoil the JSON.
	Padded += std::string(2048 - Padded.size(), ' ');
	WriteSession(Padded);
	FString Read;
	EXPECT_TRUE(ReadNetworkProbeSession(GetNetworkProbeSessionPath(), Read));
	EXPECT_EQ(Read, MakeToken(1));
}
