/*
 * Runs a real FNetServer and FNetClient against each other on an in-process network with a
 * simulated clock, from the handshake through login to join, refusal, time-out and flood limits.
 * The fixture's hooks feed canned answers to both sides and record what they were told, and the
 * tests compare those records. Time moves only when Run, SayHelloAndStop or a test advances Now,
 * so nothing waits in real time. Tests that alter ServerSettings do so before calling CreateServer
 * again, which replaces the server and rebinds its hooks. Squatters are endpoints or clients that
 * stop part of the way through joining.
 */
#include "NetTestSupport.h"

#include "Core/Logging.h"
#include "Core/NetworkVersion.h"
#include "Net/HandshakePacket.h"
#include "Net/NetClient.h"
#include "Net/NetServer.h"

#include <gtest/gtest.h>

using namespace NetTest;

namespace
{
const TCHAR* const Token = TEXT("abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQ");

// A server and clients on one in-process network, with the game's hooks recorded.
class NetLoginTest : public ::testing::Test
{
public:
	// The version setters are static, so they hold for the whole process and not just for one
	// test. The endpoint is made once on port 7777, the port in JoinURL, and later servers reuse
	// it.
	void SetUp() override
	{
		FNetworkVersion::SetProjectVersion(TEXT("2026.10.22.35"));
		FNetworkVersion::SetGameNetworkProtocolVersion(2026102235);
		FNetworkVersion::SetGameCompatibleNetworkProtocolVersion(2026102235);
		ServerEndpoint = Network.CreateEndpoint(7777);
		ServerSettings.Map = TEXT("/Game/Maps/Play");
		ServerSettings.GameMode = TEXT("OstrelGameMode");
		ResetResponses();
		CreateServer();
	}

	// Puts back the answers that let a join succeed. The client's response is copied after the key
	// is filled in, so both sides hold the same key; a test that wants them to disagree changes
	// one afterwards.
	void ResetResponses()
	{
		ServerKeyResponse = FEncryptionKeyResponse(EEncryptionResponse::Success, FString());
		ServerKeyResponse.EncryptionData.Key = MakeKey(21);
		ClientKeyResponse = ServerKeyResponse;
		PreLoginError.Empty();
		bDeferServerKey = false;
		ServerSettings.bRequireEncryption = false;
	}

	void CreateServer()
	{
		// The new server is constructed before the assignment destroys the old one. Hooks set on
		// the old server are gone, so a test that sets its own must do it after this call.
		Server = std::make_unique<FNetServer>(*ServerEndpoint, ServerSettings);
		Server->OnEncryptionToken = [this](FPacketConnection&, const FString& InToken, const FOnEncryptionKeyResponse& Respond) {
			// Recorded before the deferral check, so ReceivedTokens counts the tokens that reached
			// the hook whether or not they were answered.
			ReceivedTokens.Add(InToken);
			if (bDeferServerKey)
			{
				// The answer is kept for the test to give later, outside any tick.
				PendingServerResponse = Respond;
				return;
			}
			Respond.ExecuteIfBound(ServerKeyResponse);
		};
		Server->OnPreLogin = [this](const FString& Options, const FString& Address, const FString& UniqueId, FString& Error) {
			PreLoginOptions = Options;
			PreLoginAddress = Address;
			PreLoginUniqueId = UniqueId;
			// An empty PreLoginError lets the login go on; other text refuses it and is what the
			// client is shown.
			Error = PreLoginError;
		};
		Server->OnJoin = [this](FPacketConnection& Connection, const FString&, const FString&, FString&) {
			++Joins;
			// Not owned, and it holds only the latest join. It must not be used once that
			// connection has closed.
			JoinedConnection = &Connection;
		};
		Server->OnConnectionClosed = [this](FPacketConnection&, const FString& Reason, bool bWasJoined) {
			ServerCloseReasons.Add(Reason);
			// Only connections that had joined count, so a refused or timed-out login leaves
			// Logouts at zero.
			Logouts += bWasJoined ? 1 : 0;
		};
	}

	// The returned reference stays valid while more clients are added, because the vector holds
	// pointers and not the clients themselves. It ends when Clients is cleared. The endpoint is
	// created first since the client is built on it.
	FNetClient& AddClient(const FNetClientSettings& Settings = FNetClientSettings())
	{
		ClientEndpoints.push_back(Network.CreateEndpoint());
		Clients.push_back(std::make_unique<FNetClient>(*ClientEndpoints.back(), Settings));
		FNetClient& Client = *Clients.back();
		Client.OnEncryptionAck = [this](const FOnEncryptionKeyResponse& Respond) {
			++KeyRequests;
			Respond.ExecuteIfBound(ClientKeyResponse);
		};
		Client.OnClosed = [this](const FString& Reason) { ClientCloseReasons.Add(Reason); };
		return Client;
	}

	// Ticks the server first and then the clients in each step, so what a client sends in one step
	// is read by the server in the next at the earliest. One second at the default step is about
	// 200 rounds. Now is left at the end time, and the next call carries on from there.
	void Run(double Seconds, double Step = 0.005)
	{
		for (double End = Now + Seconds; Now < End; Now += Step)
		{
			Server->Tick(Now);
			for (auto& Client : Clients)
			{
				Client->Tick(Now);
			}
		}
	}

	// Builds the usual join address. The token is appended last, after the name and password, and
	// leaving it out gives a client that joins without encryption.
	static FURL JoinURL(bool bWithToken = true)
	{
		FURL URL(TEXT("127.0.0.1:7777?Name=Survivor?password=p%20w"));
		if (bWithToken)
		{
			URL.AddOption(*(FString(TEXT("EncryptionToken=")) + Token));
		}
		return URL;
	}

	// Members are destroyed in reverse order, so the declaration order matters: clients go before
	// the endpoints they use, the server before its endpoint, and the network after all of them.
	FLoopbackNetwork Network{11};
	std::unique_ptr<FLoopbackTransport> ServerEndpoint;
	FNetServerSettings ServerSettings;
	std::unique_ptr<FNetServer> Server;
	std::vector<std::unique_ptr<FLoopbackTransport>> ClientEndpoints;
	std::vector<std::unique_ptr<FNetClient>> Clients;
	double Now = 50.0;

	FEncryptionKeyResponse ServerKeyResponse;
	FEncryptionKeyResponse ClientKeyResponse;
	bool bDeferServerKey = false;
	// Stays bound after it has been executed, which lets a test answer the same request twice.
	FOnEncryptionKeyResponse PendingServerResponse;
	FString PreLoginError;

	TArray<FString> ReceivedTokens;
	FString PreLoginOptions;
	FString PreLoginAddress;
	FString PreLoginUniqueId;
	int32 Joins = 0;
	int32 Logouts = 0;
	int32 KeyRequests = 0;
	FPacketConnection* JoinedConnection = nullptr;
	TArray<FString> ServerCloseReasons;
	TArray<FString> ClientCloseReasons;
};

TEST_F(NetLoginTest, EncryptedJoinRunsTheWholeSequence)
{
	FNetClientSettings Settings;
	Settings.UniqueId = TEXT("account-17");
	FNetClient& Client = AddClient(Settings);
	FString WelcomeMap;
	Client.OnWelcome = [&WelcomeMap](const FString& Map, const FString&) { WelcomeMap = Map; };
	ASSERT_TRUE(Client.Connect(JoinURL(), Now));
	Run(2.0);

	ASSERT_EQ(Client.GetState(), EClientConnectionState::Joined);
	EXPECT_EQ(Joins, 1);
	EXPECT_EQ(ReceivedTokens, (TArray<FString>{FString(Token)}));
	EXPECT_EQ(KeyRequests, 1);
	EXPECT_EQ(WelcomeMap, FString(TEXT("/Game/Maps/Play")));
	// The options arrive as they were written in the address: the escape %20 is not decoded, and
	// the token is still among them.
	EXPECT_TRUE(PreLoginOptions.Equals(FString(TEXT("?Name=Survivor?password=p%20w?EncryptionToken=")) + Token));
	// The address comes without its port.
	EXPECT_EQ(PreLoginAddress, FString(TEXT("127.0.0.1")));
	EXPECT_EQ(PreLoginUniqueId, FString(TEXT("account-17")));
	ASSERT_NE(JoinedConnection, nullptr);
	EXPECT_TRUE(JoinedConnection->IsSendingEncrypted());
	EXPECT_TRUE(Client.GetConnection()->IsSendingEncrypted());
	EXPECT_EQ(Server->GetLoginState(*JoinedConnection), EServerLoginState::Joined);

	// Game traffic both ways on a channel the client opens.
	TArray<int32> ServerGot;
	TArray<int32> ClientGot;
	Server->OnChannelOpened = [&ServerGot](FNetChannel& Channel) {
		Channel.OnReceive = [&ServerGot](FNetChannel& From, const TArray<uint8>& Payload, bool) {
			ServerGot.Add(PayloadNumber(Payload));
			// Each number is sent back on the same channel with 1000 added, so 7 returns as 1007
			// and the client's list shows both directions worked.
			From.SendBunch(MakePayload(PayloadNumber(Payload) + 1000), true);
		};
	};
	FNetChannel* Game = Client.GetConnection()->OpenChannel(FName(TEXT("Game")));
	Game->OnReceive = [&ClientGot](FNetChannel&, const TArray<uint8>& Payload, bool) { ClientGot.Add(PayloadNumber(Payload)); };
	for (int32 Index = 0; Index < 20; ++Index)
	{
		Game->SendBunch(MakePayload(Index), true);
	}
	Run(1.0);
	// The counts are asserted before the loop, since it indexes both lists up to 19. The loop then
	// also proves that the order was kept.
	ASSERT_EQ(ServerGot.Num(), 20);
	ASSERT_EQ(ClientGot.Num(), 20);
	for (int32 Index = 0; Index < 20; ++Index)
	{
		EXPECT_EQ(ServerGot[Index], Index);
		EXPECT_EQ(ClientGot[Index], Index + 1000);
	}

	// The server closes with a reason: the client reports it and the server logs the player out once.
	JoinedConnection->Close(TEXT("The server is shutting down."), Now);
	Run(0.5);
	// The client's reason is the exact text given to Close on the server's side.
	EXPECT_EQ(ClientCloseReasons, (TArray<FString>{FString(TEXT("The server is shutting down."))}));
	EXPECT_EQ(Logouts, 1);
	EXPECT_EQ(Server->GetNumConnections(), 0);
	EXPECT_EQ(Client.GetState(), EClientConnectionState::Closed);
}

TEST_F(NetLoginTest, ClientOfAnotherReleaseIsRefused)
{
	FNetClientSettings Settings;
	// One above the server's 2026102235, with the project version changed to match.
	Settings.ProtocolVersion = 2026102236;
	Settings.ProjectVersion = TEXT("2026.10.22.36");
	FNetClient& Client = AddClient(Settings);
	ASSERT_TRUE(Client.Connect(JoinURL(), Now));
	Run(1.0);
	ASSERT_EQ(ClientCloseReasons.Num(), 1);
	EXPECT_TRUE(ClientCloseReasons[0].Contains(TEXT("The server is running a different release of the game")));
	EXPECT_TRUE(ClientCloseReasons[0].Contains(TEXT("2026102236")));
	// The refusal comes before the encryption hook is asked, so a client of another release does
	// not use up its token.
	EXPECT_TRUE(ReceivedTokens.IsEmpty());
	EXPECT_EQ(Joins, 0);
	EXPECT_EQ(Logouts, 0);
	EXPECT_EQ(Server->GetNumConnections(), 0);

	// The protocol alone differing is enough.
	FNetClientSettings SameRelease;
	// ProjectVersion keeps its default here, leaving the protocol number as the only difference
	// set. Close reasons add up over both clients, hence the count of 2 and index 1 below.
	SameRelease.ProtocolVersion = 2026102236;
	AddClient(SameRelease).Connect(JoinURL(), Now);
	Run(1.0);
	ASSERT_EQ(ClientCloseReasons.Num(), 2);
	EXPECT_TRUE(ClientCloseReasons[1].Contains(TEXT("different release")));
}

// Each row spoils one part of a join that would otherwise succeed, then checks the single text the
// client reports and that no connection, join or logout is left behind.
TEST_F(NetLoginTest, RefusalsReachTheClientWithTheirText)
{
	struct FCase
	{
		const TCHAR* Name;
		// Takes the fixture as an argument because the lambdas capture nothing. It has to run
		// after ResetResponses, which would undo it, and before CreateServer, because it may
		// change ServerSettings.
		std::function<void(NetLoginTest&)> Arrange;
		bool bWithToken;
		FString ExpectedReason;
	};
	const FCase Cases[] = {
		{TEXT("server key refused"),
			[](NetLoginTest& Test) { Test.ServerKeyResponse = FEncryptionKeyResponse(EEncryptionResponse::Failure, TEXT("Join credential expired or invalid.")); },
			true, TEXT("Join credential expired or invalid.")},
		{TEXT("server key of the wrong size"),
			[](NetLoginTest& Test) { Test.ServerKeyResponse.EncryptionData.Key.SetNum(31); }, true,
			TEXT("The connection could not be secured.")},
		{TEXT("client has no key"),
			[](NetLoginTest& Test) {
				// The server's answer is still Success in this row, so the expected text is the
				// one the client's own key hook gave.
				Test.ClientKeyResponse = FEncryptionKeyResponse(EEncryptionResponse::Failure, TEXT("Join credential expired. Sign in and try again."));
			},
			true, TEXT("Join credential expired. Sign in and try again.")},
		{TEXT("pre-login refused"), [](NetLoginTest& Test) { Test.PreLoginError = TEXT("The server is full."); }, true,
			TEXT("The server is full.")},
		{TEXT("encryption required"), [](NetLoginTest& Test) { Test.ServerSettings.bRequireEncryption = true; }, false,
			TEXT("This server only accepts encrypted connections.")},
	};
	for (const FCase& Case : Cases)
	{
		ClientCloseReasons.Reset();
		Joins = 0;
		Logouts = 0;
		ResetResponses();
		Case.Arrange(*this);
		// The rows with a token all send the same one, and a server answers a refused token again
		// without asking the hook. A new server for each row makes the hook be asked afresh.
		CreateServer();
		FNetClient& Client = AddClient();
		ASSERT_TRUE(Client.Connect(JoinURL(Case.bWithToken), Now));
		Run(1.0);
		// Clients from earlier rows are still ticked by Run, so a count of one also shows that a
		// closed client does not report a second time.
		ASSERT_EQ(ClientCloseReasons.Num(), 1) << *FString(Case.Name).ToUtf8().c_str();
		EXPECT_TRUE(ClientCloseReasons[0].Equals(Case.ExpectedReason)) << FString(Case.Name).ToUtf8() << ": " << ClientCloseReasons[0].ToUtf8();
		EXPECT_EQ(Joins, 0);
		EXPECT_EQ(Logouts, 0);
		EXPECT_EQ(Server->GetNumConnections(), 0) << FString(Case.Name).ToUtf8();
	}
}

TEST_F(NetLoginTest, KeyAnswerMayComeLater)
{
	bDeferServerKey = true;
	FNetClient& Client = AddClient();
	ASSERT_TRUE(Client.Connect(JoinURL(), Now));
	Run(0.5);
	// Half a second without an answer neither closes the client nor lets it in.
	EXPECT_EQ(Client.GetState(), EClientConnectionState::LoggingIn);
	ASSERT_TRUE(PendingServerResponse.IsBound());
	// Runs between ticks; the Run after it carries the result to the client.
	PendingServerResponse.Execute(ServerKeyResponse);
	Run(1.0);
	EXPECT_EQ(Client.GetState(), EClientConnectionState::Joined);
	EXPECT_EQ(Joins, 1);
	// A second answer changes nothing.
	PendingServerResponse.Execute(FEncryptionKeyResponse(EEncryptionResponse::Failure, TEXT("late")));
	Run(0.2);
	EXPECT_EQ(Client.GetState(), EClientConnectionState::Joined);
}

TEST_F(NetLoginTest, JoinSurvivesALossyNetwork)
{
	FLoopbackConditions Conditions;
	// A fifth of the datagrams are lost and each takes 50 ms, so a round trip needs about 0.1 s.
	// Eight simulated seconds leave room for many resends.
	Conditions.LossRate = 0.2;
	Conditions.Delay = 0.05;
	Conditions.DuplicateRate = 0.05;
	Conditions.ReorderRate = 0.05;
	Network.SetConditions(Conditions);
	FNetClient& Client = AddClient();
	ASSERT_TRUE(Client.Connect(JoinURL(), Now));
	Run(8.0);
	EXPECT_EQ(Client.GetState(), EClientConnectionState::Joined);
	// Resent and duplicated datagrams must not produce a second join or a second connection.
	EXPECT_EQ(Joins, 1);
	EXPECT_EQ(Server->GetNumConnections(), 1);
}

TEST_F(NetLoginTest, UnreachableServerFailsAfterTheConnectTimeout)
{
	FNetClientSettings Settings;
	Settings.ConnectTimeoutSeconds = 1.0;
	FNetClient& Client = AddClient(Settings);
	// No endpoint was created on port 9999, so the only way out is the one-second time-out, and
	// the 1.5 s run goes past it.
	ASSERT_TRUE(Client.Connect(FURL(TEXT("127.0.0.1:9999")), Now));
	Run(1.5);
	ASSERT_EQ(ClientCloseReasons.Num(), 1);
	EXPECT_TRUE(ClientCloseReasons[0].Contains(TEXT("Could not reach the server")));
	// An address with a map but no host is refused by Connect at once, without waiting for a
	// time-out.
	EXPECT_FALSE(AddClient().Connect(FURL(TEXT("/Game/Maps/Menu")), Now));
}

TEST_F(NetLoginTest, HandshakeAllocatesNothingUntilTheAddressIsProven)
{
	// Every request answered: the per-address budget has a test of its own.
	ServerSettings.HandshakeBurstPerAddress = 1000.0;
	CreateServer();
	auto Attacker = Network.CreateEndpoint();
	const FNetAddress ServerAddress = ServerEndpoint->GetLocalAddress();
	for (uint64 Nonce = 0; Nonce < 500; ++Nonce)
	{
		const TArray<uint8> Request = HandshakePacket::MakeRequest(Nonce);
		Attacker->Send(ServerAddress, Request.GetData(), Request.Num(), Now);
	}
	Run(0.05);
	EXPECT_EQ(Server->GetNumConnections(), 0);

	// Every reply is a challenge no larger than the request that caused it.
	int32 Replies = 0;
	FNetAddress From;
	TArray<uint8> Reply;
	HandshakePacket::FChallenge Challenge;
	// Empties the queue. Challenge keeps the last one parsed, and the forged and replayed
	// responses below are made from it.
	while (Attacker->Receive(From, Reply, Now))
	{
		++Replies;
		EXPECT_LE(Reply.Num(), HandshakePacket::RequestBytes);
		ASSERT_TRUE(HandshakePacket::ParseChallenge(Reply.GetData(), Reply.Num(), Challenge));
	}
	EXPECT_EQ(Replies, 500);

	// A response with an altered cookie, one replayed from another address and one too old are refused.
	HandshakePacket::FChallenge Forged = Challenge;
	// Flips a single bit of the cookie and leaves everything else in the challenge genuine.
	Forged.Cookie[0] ^= 1;
	const TArray<uint8> ForgedResponse = HandshakePacket::MakeResponse(Forged);
	Attacker->Send(ServerAddress, ForgedResponse.GetData(), ForgedResponse.Num(), Now);
	auto Other = Network.CreateEndpoint();
	const TArray<uint8> Stolen = HandshakePacket::MakeResponse(Challenge);
	// The cookie is unaltered and fresh here. Only the sending address differs from the one it was
	// issued to.
	Other->Send(ServerAddress, Stolen.GetData(), Stolen.Num(), Now);
	Run(0.05);
	EXPECT_EQ(Server->GetNumConnections(), 0);
	// The count is cumulative: the forged and the replayed response make two, and the outdated one
	// below makes three.
	EXPECT_EQ(Server->GetHandshakesRejected(), 2);

	// Moves the clock past the cookie's lifetime without ticking. The response then goes out from
	// its rightful address, so its age is the only reason left to refuse it.
	Now += FHandshakeCookies::LifetimeSeconds + 2.0;
	Attacker->Send(ServerAddress, Stolen.GetData(), Stolen.Num(), Now);
	Run(0.05);
	EXPECT_EQ(Server->GetNumConnections(), 0);
	EXPECT_EQ(Server->GetHandshakesRejected(), 3);

	// Connected traffic from strangers gets no answer at all.
	const TArray<uint8> Junk = MakePayload(5, 100);
	TArray<uint8> DataPacket = Junk;
	DataPacket[0] = 5;
	Attacker->Send(ServerAddress, DataPacket.GetData(), DataPacket.Num(), Now);
	Run(0.05);
	// The queue was emptied before the forged response was sent, so this also shows that the
	// altered and outdated responses from this endpoint got no reply.
	EXPECT_FALSE(Attacker->Receive(From, Reply, Now));

	// A fresh, genuine response from the right address is accepted, with an acknowledgement smaller than it.
	Attacker->Send(ServerAddress, HandshakePacket::MakeRequest(77).GetData(), HandshakePacket::RequestBytes, Now);
	Run(0.01);
	ASSERT_TRUE(Attacker->Receive(From, Reply, Now));
	ASSERT_TRUE(HandshakePacket::ParseChallenge(Reply.GetData(), Reply.Num(), Challenge));
	const TArray<uint8> Genuine = HandshakePacket::MakeResponse(Challenge);
	Attacker->Send(ServerAddress, Genuine.GetData(), Genuine.Num(), Now);
	Run(0.01);
	EXPECT_EQ(Server->GetNumConnections(), 1);
	ASSERT_TRUE(Attacker->Receive(From, Reply, Now));
	EXPECT_LE(Reply.Num(), HandshakePacket::ResponseBytes);
}

TEST_F(NetLoginTest, HalfOpenLoginsTimeOutAndFreeTheirSlot)
{
	ServerSettings.LoginTimeoutSeconds = 1.0;
	// With the key never answered, the login stays open until the time-out closes it.
	bDeferServerKey = true;
	CreateServer();
	FNetClient& Client = AddClient();
	ASSERT_TRUE(Client.Connect(JoinURL(), Now));
	Run(0.5);
	EXPECT_EQ(Server->GetNumConnections(), 1);
	// Brings the total to 1.5 s, past the limit of 1.0 s; the check before it was made at 0.5 s.
	Run(1.0);
	EXPECT_EQ(Server->GetNumConnections(), 0);
	ASSERT_EQ(ClientCloseReasons.Num(), 1);
	EXPECT_EQ(ClientCloseReasons[0], FString(TEXT("Login timed out.")));
	EXPECT_EQ(Logouts, 0);
}

TEST_F(NetLoginTest, GameChannelsWaitForTheWelcome)
{
	bDeferServerKey = true;
	int32 Opened = 0;
	Server->OnChannelOpened = [&Opened](FNetChannel&) { ++Opened; };
	FNetClient& Client = AddClient();
	ASSERT_TRUE(Client.Connect(JoinURL(), Now));
	Run(0.5);
	ASSERT_NE(Client.GetConnection(), nullptr);
	ASSERT_TRUE(PendingServerResponse.IsBound());
	// Opened while the server still waits for the key: refused there.
	FNetChannel* Early = Client.GetConnection()->OpenChannel(FName(TEXT("Game")));
	// The client may open the channel on its side at this point; it is the server that turns it
	// down.
	Early->SendBunch(MakePayload(1), true);
	Run(0.5);
	PendingServerResponse.Execute(ServerKeyResponse);
	Run(1.0);
	EXPECT_EQ(Client.GetState(), EClientConnectionState::Joined);
	// Still zero after the join, so the early channel was dropped and not kept to be opened later.
	EXPECT_EQ(Opened, 0);
	FNetChannel* Late = Client.GetConnection()->OpenChannel(FName(TEXT("Game")));
	Late->SendBunch(MakePayload(2), true);
	Run(0.5);
	EXPECT_EQ(Opened, 1);
}
} // namespace

namespace
{
// Hosts 10.0.0.1, 10.0.0.2...: one endpoint each, so per-address limits see them as different machines.
FNetAddress HostAddress(int32 Index, uint16 Port = 5000)
{
	// The addition carries into the next byte, so large indexes still give distinct hosts: index
	// 299 is 0x0A00012C, which is 10.0.1.44.
	return FNetAddress(0x0A000001u + static_cast<uint32>(Index), Port);
}

// Completes the stateless handshake from the endpoint and stops there, as a slot squatter would.
void ProveAddress(FLoopbackTransport& Endpoint, const FNetAddress& ServerAddress, uint64 Nonce, double Now)
{
	// Sends only the opening request. The challenge comes back after the server has ticked, and
	// AnswerChallenges must then be called to finish the handshake.
	const TArray<uint8> Request = HandshakePacket::MakeRequest(Nonce);
	Endpoint.Send(ServerAddress, Request.GetData(), Request.Num(), Now);
}

// Answers every challenge waiting for the endpoint; returns how many there were.
int32 AnswerChallenges(FLoopbackTransport& Endpoint, const FNetAddress& ServerAddress, double Now)
{
	int32 Challenges = 0;
	FNetAddress From;
	TArray<uint8> Reply;
	HandshakePacket::FChallenge Challenge;
	while (Endpoint.Receive(From, Reply, Now))
	{
		// Datagrams that are not challenges are taken off the queue and ignored. The response
		// leaves from the same endpoint, as the cookie is accepted only from the address it was
		// made for.
		if (HandshakePacket::ParseChallenge(Reply.GetData(), Reply.Num(), Challenge))
		{
			++Challenges;
			const TArray<uint8> Response = HandshakePacket::MakeResponse(Challenge);
			Endpoint.Send(ServerAddress, Response.GetData(), Response.Num(), Now);
		}
	}
	return Challenges;
}
} // namespace

TEST_F(NetLoginTest, ConnectionsThatNeverSayHelloHoldNoPlayerSlot)
{
	ServerSettings.MaxConnections = 4;
	CreateServer();
	const FNetAddress ServerAddress = ServerEndpoint->GetLocalAddress();
	std::vector<std::unique_ptr<FLoopbackTransport>> Squatters;
	for (int32 Index = 0; Index < 8; ++Index)
	{
		Squatters.push_back(Network.CreateEndpointAt(HostAddress(Index)));
		ProveAddress(*Squatters.back(), ServerAddress, 100 + Index, Now);
	}
	// One run lets the server issue the challenges, and a second one after the answers lets it
	// accept them.
	Run(0.02);
	for (const auto& Squatter : Squatters)
	{
		AnswerChallenges(*Squatter, ServerAddress, Now);
	}
	Run(0.02);
	// Eight connections exist although MaxConnections is 4, because those that have not said hello
	// are not counted against it.
	ASSERT_EQ(Server->GetNumConnections(), 8);

	FNetClient& Client = AddClient();
	ASSERT_TRUE(Client.Connect(JoinURL(false), Now));
	Run(1.0);
	EXPECT_EQ(Client.GetState(), EClientConnectionState::Joined);

	// Well before the login timeout, the silent ones are gone and the player stays.
	Run(FNetServerSettings().HelloTimeoutSeconds + 0.5);
	EXPECT_EQ(Server->GetNumConnections(), 1);
	EXPECT_EQ(Client.GetState(), EClientConnectionState::Joined);
}

TEST_F(NetLoginTest, OneAddressCanHoldOnlyAFewConnectionsBeforeHello)
{
	const FNetAddress ServerAddress = ServerEndpoint->GetLocalAddress();
	std::vector<std::unique_ptr<FLoopbackTransport>> Squatters;
	for (int32 Index = 0; Index < 12; ++Index)
	{
		// The host is the same for all twelve and only the port changes, from 6000 to 6011, so
		// they share one allowance.
		Squatters.push_back(Network.CreateEndpointAt(HostAddress(0, static_cast<uint16>(6000 + Index))));
		ProveAddress(*Squatters.back(), ServerAddress, 200 + Index, Now);
	}
	Run(0.02);
	for (const auto& Squatter : Squatters)
	{
		AnswerChallenges(*Squatter, ServerAddress, Now);
	}
	Run(0.02);
	// An exact match needs the twelve attempts to exceed the limit, and the handshake budget to
	// let at least that many through.
	EXPECT_EQ(Server->GetNumConnections(), FNetServerSettings().MaxPendingPerAddress);
}

TEST_F(NetLoginTest, HandshakeFloodIsAnsweredWithinPerAddressAndPerTickBudgets)
{
	// Above the 2000 requests of the single host, so the budget per address does the limiting in
	// the first half and not the one per tick.
	ServerSettings.MaxDatagramsPerTick = 2048;
	CreateServer();
	const FNetAddress ServerAddress = ServerEndpoint->GetLocalAddress();
	// Despite the name this refers to the fixture's settings, including the change just made.
	const FNetServerSettings& Defaults = ServerSettings;
	// One address sending far more requests than its budget within a second.
	auto Flooder = Network.CreateEndpointAt(HostAddress(0));
	for (uint64 Nonce = 0; Nonce < 2000; ++Nonce)
	{
		ProveAddress(*Flooder, ServerAddress, Nonce, Now);
	}
	Run(0.5);
	FNetAddress From;
	TArray<uint8> Reply;
	int32 Challenges = 0;
	while (Flooder->Receive(From, Reply, Now))
	{
		++Challenges;
	}
	// The bound is the burst plus a full second of refill, while only half a second has run.
	EXPECT_LE(Challenges, static_cast<int32>(Defaults.HandshakeBurstPerAddress + Defaults.HandshakesPerSecondPerAddress));

	// Many addresses at once: no single tick reads more than its budget of datagrams.
	std::vector<std::unique_ptr<FLoopbackTransport>> Hosts;
	for (int32 Index = 1; Index <= 1000; ++Index)
	{
		Hosts.push_back(Network.CreateEndpointAt(HostAddress(Index)));
		for (uint64 Nonce = 0; Nonce < 6; ++Nonce)
		{
			// A thousand hosts with six requests each put 6000 datagrams in the queue against a
			// tick budget of 2048.
			ProveAddress(*Hosts.back(), ServerAddress, Nonce, Now);
		}
	}
	// A single tick instead of Run, since the limit under test applies to one tick.
	Server->Tick(Now);
	int32 Answered = 0;
	for (const auto& Host : Hosts)
	{
		while (Host->Receive(From, Reply, Now))
		{
			++Answered;
		}
	}
	EXPECT_LE(Answered, Defaults.MaxDatagramsPerTick);
	// Without this, a server that answered nobody would pass the check above.
	EXPECT_GT(Answered, 0);
}

TEST_F(NetLoginTest, RepeatedConnectsFromOneAddressAreLoggedAsASummary)
{
	const FLogCapture Log;
	for (int32 Attempt = 0; Attempt < 40; ++Attempt)
	{
		FNetClient& Client = AddClient();
		ASSERT_TRUE(Client.Connect(JoinURL(false), Now));
		Run(0.1);
		// The short run that follows lets the server see the goodbye before the client is
		// destroyed. Clients are cleared before their endpoints because they are built on them.
		Client.Disconnect(TEXT("bye"), Now);
		Run(0.05);
		Clients.clear();
		ClientEndpoints.clear();
	}
	EXPECT_LE(Log.Count(TEXT("Connection from")), 8);
	EXPECT_LE(Log.Count(TEXT("closed by the peer")), 8);
	// The log window has to run out before the summary of dropped lines is looked for.
	Run(FNetServerSettings().LogWindowSeconds + 1.0);
	FNetClient& Last = AddClient();
	ASSERT_TRUE(Last.Connect(JoinURL(false), Now));
	Run(0.1);
	EXPECT_TRUE(Log.Contains(TEXT("connection log lines from 127.0.0.1 were dropped")));
}

// 2,000 addresses that connect and go away: the log of all of them shares one budget a window, with one line for the rest.
TEST_F(NetLoginTest, ConnectsFromManyAddressesShareOneLogBudget)
{
	// Shorter than the 0.3 s run at the end of each batch, so the 200 silent connections are gone
	// before the next batch begins.
	ServerSettings.HelloTimeoutSeconds = 0.2;
	CreateServer();
	const FNetAddress ServerAddress = ServerEndpoint->GetLocalAddress();
	// Created after the server, so only lines logged from here on count against the budget.
	const FLogCapture Log;
	for (int32 Batch = 0; Batch < 10; ++Batch)
	{
		std::vector<std::unique_ptr<FLoopbackTransport>> Visitors;
		for (int32 Index = 0; Index < 200; ++Index)
		{
			// No address repeats across batches: batch 3, index 7 is host 607. The limit per
			// address therefore plays no part.
			Visitors.push_back(Network.CreateEndpointAt(HostAddress(Batch * 200 + Index)));
			ProveAddress(*Visitors.back(), ServerAddress, 1000 + Batch * 200 + Index, Now);
		}
		Run(0.02);
		for (const auto& Visitor : Visitors)
		{
			AnswerChallenges(*Visitor, ServerAddress, Now);
		}
		Run(0.3);
		ASSERT_EQ(Server->GetNumConnections(), 0) << "batch " << Batch;
	}
	const int32 Lines = Log.GetLines().Num();
	// A connection that is logged writes its accept and its close.
	EXPECT_LE(Lines, 2 * ServerSettings.AllLogLinesPerWindow + 2) << "2,000 connections in 3 s";
	Run(ServerSettings.LogWindowSeconds + 1.0);
	EXPECT_TRUE(Log.Contains(TEXT("connection log lines from all addresses were dropped")));
}

TEST_F(NetLoginTest, RefusedJoinTokenReplayedFromManyAddressesIsRedeemedOnce)
{
	ServerKeyResponse = FEncryptionKeyResponse(EEncryptionResponse::Failure, TEXT("Join credential expired or invalid."));
	CreateServer();
	for (int32 Index = 0; Index < 20; ++Index)
	{
		// AddClient lets the network choose the address, so clients that need a particular host
		// are put together by hand.
		ClientEndpoints.push_back(Network.CreateEndpointAt(HostAddress(Index)));
		Clients.push_back(std::make_unique<FNetClient>(*ClientEndpoints.back(), FNetClientSettings()));
		Clients.back()->OnEncryptionAck = [](const FOnEncryptionKeyResponse&) {};
		Clients.back()->OnClosed = [this](const FString& Reason) { ClientCloseReasons.Add(Reason); };
		ASSERT_TRUE(Clients.back()->Connect(JoinURL(), Now));
	}
	Run(1.0);
	// The hook answers at once, so the first refusal is known before the next hello is handled.
	// The other nineteen get the same text without the hook being asked.
	EXPECT_EQ(ReceivedTokens.Num(), 1);
	ASSERT_EQ(ClientCloseReasons.Num(), 20);
	for (const FString& Reason : ClientCloseReasons)
	{
		EXPECT_EQ(Reason, FString(TEXT("Join credential expired or invalid.")));
	}
}

TEST_F(NetLoginTest, JoinRedemptionsFromOneAddressAreRateLimited)
{
	// Unanswered attempts stay open, so a close reason recorded below can come only from an
	// attempt that was turned away.
	bDeferServerKey = true;
	// The redemption budget alone, without the cap on logins under way from one address.
	ServerSettings.MaxAwaitingLoginPerAddress = 16;
	CreateServer();
	const FNetServerSettings Defaults;
	// Distinct tokens (nothing to remember as refused), all from one host, each on its own port.
	for (int32 Index = 0; Index < 12; ++Index)
	{
		ClientEndpoints.push_back(Network.CreateEndpointAt(HostAddress(0, static_cast<uint16>(7000 + Index))));
		Clients.push_back(std::make_unique<FNetClient>(*ClientEndpoints.back(), FNetClientSettings()));
		Clients.back()->OnEncryptionAck = [](const FOnEncryptionKeyResponse&) {};
		Clients.back()->OnClosed = [this](const FString& Reason) { ClientCloseReasons.Add(Reason); };
		FURL URL = JoinURL(false);
		URL.AddOption(*FString::Printf(TEXT("EncryptionToken=token%02dabcdefghijklmnopqrstuvwxyzABCDEFGH"), Index));
		ASSERT_TRUE(Clients.back()->Connect(URL, Now));
		Run(0.05);
	}
	// All twelve attempts fall within about 0.6 s, and the exact match requires that no further
	// redemption is granted in that time.
	EXPECT_EQ(ReceivedTokens.Num(), static_cast<int32>(Defaults.RedemptionBurstPerAddress));
	EXPECT_GE(ClientCloseReasons.Num(), 12 - static_cast<int32>(Defaults.RedemptionBurstPerAddress));
	for (const FString& Reason : ClientCloseReasons)
	{
		EXPECT_EQ(Reason, FString(TEXT("Too many join attempts from this address. Try again shortly.")));
	}
}

namespace
{
// Clients that say hello without a join token and then go quiet, as a slot squatter does: each is ticked only until
// the server waits for its login.
class NetLoginSquatterTest : public NetLoginTest
{
protected:
	// Returns the server's state for the squatter once it is no longer being ticked.
	EServerLoginState SayHelloAndStop(const FNetAddress& Address)
	{
		SquatterEndpoints.push_back(Network.CreateEndpointAt(Address));
		Squatters.push_back(std::make_unique<FNetClient>(*SquatterEndpoints.back(), FNetClientSettings()));
		FNetClient& Squatter = *Squatters.back();
		Squatter.Connect(JoinURL(false), Now);
		// At most 400 steps of 5 ms, or two seconds, for the server to react to the hello.
		for (int32 Step = 0; Step < 400; ++Step, Now += 0.005)
		{
			// Looked at before the squatter reads the server's answer to its hello, so it never logs in.
			Server->Tick(Now);
			for (const TSharedRef<FPacketConnection>& Connection : Server->GetConnections())
			{
				const EServerLoginState State = Server->GetLoginState(*Connection);
				// Connections of earlier squatters are in the same list, so the address picks out
				// this one.
				if (Connection->GetRemoteAddress() == Address && State != EServerLoginState::AwaitingHello)
				{
					return State;
				}
			}
			Squatter.Tick(Now);
			if (Squatter.GetState() == EClientConnectionState::Closed)
			{
				break;
			}
		}
		// Also the result when the squatter was closed or the steps ran out, so callers can read
		// it only as not having reached the wait for login.
		return EServerLoginState::AwaitingHello;
	}

	std::vector<std::unique_ptr<FLoopbackTransport>> SquatterEndpoints;
	// Kept apart from Clients so that Run does not tick them; ticked there, they would go on to
	// log in.
	std::vector<std::unique_ptr<FNetClient>> Squatters;
};

TEST_F(NetLoginSquatterTest, HellosWithoutATokenHoldNoPlayerSlotAndTimeOutSoon)
{
	ServerSettings.MaxConnections = 4;
	CreateServer();
	for (int32 Index = 0; Index < 8; ++Index)
	{
		EXPECT_EQ(SayHelloAndStop(HostAddress(Index)), EServerLoginState::AwaitingLogin) << "squatter " << Index;
	}
	FNetClient& Player = AddClient();
	ASSERT_TRUE(Player.Connect(JoinURL(), Now));
	Run(1.0);
	EXPECT_EQ(Player.GetState(), EClientConnectionState::Joined) << "eight waiting hellos do not fill four slots";
	EXPECT_TRUE(ClientCloseReasons.IsEmpty());

	Run(ServerSettings.AwaitingLoginTimeoutSeconds + 0.5);
	// Confirms that the shorter time-out is the one that closed the squatters; with the two equal,
	// the next check would prove nothing about it.
	EXPECT_LT(ServerSettings.AwaitingLoginTimeoutSeconds, ServerSettings.LoginTimeoutSeconds);
	EXPECT_EQ(Server->GetNumConnections(), 1) << "the squatters are closed well before the login timeout";
	EXPECT_EQ(Player.GetState(), EClientConnectionState::Joined);
}

TEST_F(NetLoginSquatterTest, LoginsUnderWayAreCappedPerAddressAndInAll)
{
	ServerSettings.MaxAwaitingLoginPerAddress = 3;
	ServerSettings.MaxAwaitingLoginConnections = 5;
	// Raised so that the limit on connections before hello does not refuse the fourth one from the
	// same host.
	ServerSettings.MaxPendingPerAddress = 16;
	CreateServer();
	struct FCase
	{
		FNetAddress Address;
		bool bWaits;
	};
	const FCase Cases[] = {
		{HostAddress(0, 6000), true},
		{HostAddress(0, 6001), true},
		{HostAddress(0, 6002), true},
		{HostAddress(0, 6003), false},
		{HostAddress(1, 6000), true},
		{HostAddress(2, 6000), true},
		{HostAddress(3, 6000), false},
	};
	// The first three fill the allowance of host 0 and its fourth is refused. Hosts 1 and 2 bring
	// the total to five, so host 3 is refused although it has none waiting itself.
	for (const FCase& Case : Cases)
	{
		const bool bWaits = SayHelloAndStop(Case.Address) == EServerLoginState::AwaitingLogin;
		EXPECT_EQ(bWaits, Case.bWaits) << Case.Address.ToString().ToUtf8();
	}
	Run(0.1);
	EXPECT_EQ(Server->GetNumConnections(), 5);
}

TEST_F(NetLoginSquatterTest, AcceptedKeyTakesTheSlotOrIsRefusedWhenTheServerFilledMeanwhile)
{
	ServerSettings.MaxConnections = 1;
	bDeferServerKey = true;
	CreateServer();
	FNetClient& Encrypted = AddClient();
	ASSERT_TRUE(Encrypted.Connect(JoinURL(), Now));
	Run(0.5);
	ASSERT_TRUE(PendingServerResponse.IsBound());
	FNetClient& Plain = AddClient();
	ASSERT_TRUE(Plain.Connect(JoinURL(false), Now));
	Run(1.0);
	EXPECT_EQ(Plain.GetState(), EClientConnectionState::Joined) << "a redemption under way holds no slot";
	// The key is accepted, but the plain client has taken the only slot since the request was
	// made.
	PendingServerResponse.Execute(ServerKeyResponse);
	Run(1.0);
	ASSERT_EQ(ClientCloseReasons.Num(), 1);
	// PreLoginError is empty here, so this text comes from the server itself and not from the
	// pre-login hook.
	EXPECT_EQ(ClientCloseReasons[0], FString(TEXT("The server is full.")));
	EXPECT_EQ(Plain.GetState(), EClientConnectionState::Joined);
}
} // namespace
