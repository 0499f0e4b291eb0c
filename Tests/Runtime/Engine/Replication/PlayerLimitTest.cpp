/*
 * Runs a loopback server once for each limit, joins one client more than the limit, and checks
 * that the extra client alone is turned away with the server-full reason.
 */
#include "Runtime/Engine/Replication/ReplicationTestTypes.h"

#include "Engine/GameFramework/GameModeBase.h"
#include "Engine/GameFramework/GameSession.h"
#include "Engine/World/World.h"
#include "Support/LoopbackTestSession.h"

#include <gtest/gtest.h>

// The players a server admits come from its game session (the engine's default, or what the server configures),
// not from a limit of the transport: one more than that is told the server is full.
TEST(FPlayerLimitTest, TheServerAdmitsWhatItsGameSessionTakes)
{
	struct FCase
	{
		const char* Name;
		// 0 leaves the session's own MaxPlayers in place; a value above 0 overwrites it before the
		// server listens.
		int32 ConfiguredPlayers;
		int32 Admitted;
	};
	const FCase Cases[] = {
		{"the engine's default", 0, 16},
		{"a server configured for 64", 64, 64},
	};
	for (const FCase& Case : Cases)
	{
		FLoopbackTestSession Session;
		UWorld* ServerWorld = Session.CreateServerWorld(AReplTestGameMode::StaticClass());
		ASSERT_NE(ServerWorld, nullptr) << Case.Name;
		AGameSession* GameSession = ServerWorld->GetAuthGameMode()->GameSession;
		ASSERT_NE(GameSession, nullptr) << Case.Name;
		if (Case.ConfiguredPlayers > 0)
		{
			GameSession->MaxPlayers = Case.ConfiguredPlayers;
		}
		ASSERT_EQ(GameSession->MaxPlayers, Case.Admitted) << Case.Name;
		FString Error;
		ASSERT_TRUE(Session.Listen(ServerWorld, Error)) << Error.ToUtf8();

		// The <= adds one client over the limit: with 16 admitted, indices 0 to 16 make 17
		// clients.
		for (int32 Index = 0; Index <= Case.Admitted; ++Index)
		{
			Session.AddClient(FString(), FString::Printf(TEXT("player-%d"), Index), nullptr, Error);
			ASSERT_TRUE(Error.IsEmpty()) << Error.ToUtf8();
		}
		const auto CountJoined = [&Session] {
			int32 Joined = 0;
			for (const FLoopbackTestSession::FClient& Client : Session.Clients)
			{
				Joined += FLoopbackTestSession::HasJoined(Client) ? 1 : 0;
			}
			return Joined;
		};
		// Taken after the loop, so it is the client added last and therefore the one expected to
		// be refused.
		FLoopbackTestSession::FClient& Last = Session.Clients.back();
		// Waits for both outcomes together, since a full count alone would not show that the last
		// client has already heard its refusal.
		ASSERT_TRUE(Session.RunUntil([&] { return CountJoined() == Case.Admitted && !Last.Driver->GetConnectionFailure().IsEmpty(); }, 10.0))
			<< Case.Name << ": " << CountJoined() << " joined";
		EXPECT_EQ(Last.Driver->GetConnectionFailure(), FString(TEXT("Server full."))) << Case.Name;
		EXPECT_FALSE(FLoopbackTestSession::HasJoined(Last)) << Case.Name;
		// The refused client must not have taken a place in the session either.
		EXPECT_EQ(GameSession->GetNumRegisteredPlayers(), Case.Admitted) << Case.Name;
	}
}
