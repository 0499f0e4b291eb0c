// Chat lines between a dedicated server and three joined clients: who receives a line on each channel, who may send,
// the sender's identity taken from its connection, the refusals and the rate limit as the sender's notices tell them,
// and the bounded history on the client.

#include "Core/String.h"
#include "Engine/GameFramework/GameModeBase.h"
#include "Engine/GameFramework/PlayerController.h"
#include "Engine/Movement/CharacterMovementComponent.h"
#include "Engine/Replication/NetConnection.h"
#include "Engine/World/World.h"
#include "Ostrel_Grove/Framework/OstrelPlayerController.h"
#include "Ostrel_Grove/Framework/OstrelPlayerState.h"
#include "Ostrel_Grove/Player/OstrelPlayer.h"
#include "Ostrel_Grove/Social/OstrelChat.h"
#include "Ostrel_Grove/UI/OstrelChatUI.h"
#include "Slate/Widgets/STextBlock.h"
#include "Support/LoopbackTestSession.h"

#include <gtest/gtest.h>

#include <functional>

namespace
{
// Runs a real session in which each client sends through its own chat component, the server
// decides, and the lines and notices that come back are read from the clients' histories and
// widgets. The server first checks that the sender can act, then takes a token, then checks the
// text, and the tests tell these steps apart by which refusals cost a token. Session time matters:
// each wait also refills the budget by one token per second, so the number of sends and the length
// of the waits belong together.
constexpr int32 NumPlayers = 3;

class OstrelChatRoutingTest : public ::testing::Test
{
protected:
	// Pairs the server's objects, through which a test changes a player's state, with that
	// player's client objects, where it reads the outcome.
	struct FPlayer
	{
		AOstrelPlayerState* ServerState = nullptr;
		AOstrelPlayer* ServerPawn = nullptr;
		// The client's copy of its own player state and that copy's chat.
		AOstrelPlayerState* ClientState = nullptr;
		UOstrelChat* ClientChat = nullptr;
		// Keeps the client's chat widget built (no viewport shows it here), so its notice line can be read.
		TSharedPtr<SWidget> WidgetTree;
	};

	void SetUp() override
	{
		// The classes are set while the game mode is created, before anyone joins, so each joining
		// player gets the controller and the player state that carries the chat.
		UWorld* ServerWorld = Session.CreateServerWorld(AGameModeBase::StaticClass(), [](AGameModeBase& GameMode) {
			GameMode.PlayerControllerClass = AOstrelPlayerController::StaticClass();
			GameMode.PlayerStateClass = AOstrelPlayerState::StaticClass();
		});
		ASSERT_NE(ServerWorld, nullptr);
		FString Error;
		ASSERT_TRUE(Session.Listen(ServerWorld, Error)) << Error.ToUtf8();
		for (int32 Index = 0; Index < NumPlayers; ++Index)
		{
			FLoopbackTestSession::FClient& Client = Session.AddClient(FString(), FString::Printf(TEXT("player%d"), Index), nullptr, Error);
			ASSERT_TRUE(Error.IsEmpty()) << Error.ToUtf8();
			// Each join completes before the next client is added, so one index can stand for the
			// same player among the clients and the server's controllers.
			ASSERT_TRUE(Session.RunUntil([&Client] { return FLoopbackTestSession::HasJoined(Client); }));
		}
		// Two players share a level and the third is elsewhere, which lets Local and Global give
		// different results from the start.
		const TCHAR* const Levels[NumPlayers] = {TEXT("Level0"), TEXT("Level0"), TEXT("Run")};
		for (int32 Index = 0; Index < NumPlayers; ++Index)
		{
			APlayerController* Controller = Session.ServerController(Index);
			ASSERT_NE(Controller, nullptr);
			FPlayer& Player = Players[Index];
			Player.ServerState = Controller->GetPlayerState<AOstrelPlayerState>();
			Player.ServerPawn = Cast<AOstrelPlayer>(ServerWorld->SpawnActor(AOstrelPlayer::StaticClass()));
			ASSERT_TRUE(Player.ServerState && Player.ServerPawn);
			Controller->Possess(Player.ServerPawn);
			// The last argument marks the profile as validated. Without it a player receives no
			// chat and its client keeps no chat widget.
			Player.ServerState->SetAuthenticatedProfile(FString::Printf(TEXT("account%d"), Index), FString::Printf(TEXT("Player%d"), Index), true);
			Player.ServerState->SetServerProfileSnapshot(TEXT("profile"), TEXT("slot"), Levels[Index]);
		}
		for (int32 Index = 0; Index < NumPlayers; ++Index)
		{
			FPlayer& Player = Players[Index];
			// Looked up again on each pass, because the client's copies and the widget appear only
			// as replication catches up.
			ASSERT_TRUE(Session.RunUntil([&] {
				Player.ClientState = Session.ClientCopy<AOstrelPlayerState>(Session.Clients[Index], Player.ServerState);
				Player.ClientChat = Player.ClientState ? Player.ClientState->FindComponentByClass<UOstrelChat>() : nullptr;
				return Player.ClientChat && Player.ClientChat->View;
			})) << "the signed-in client " << Index << " makes its chat widget";
			Player.WidgetTree = Player.ClientChat->View->TakeWidget();
		}
		// All three stand within 20 m of each other, so when the third misses a Local line, its
		// level is the reason and not the distance.
		Place(0, FVector(0.0, 0.0, 100.0));
		Place(1, FVector(1000.0, 0.0, 100.0));
		Place(2, FVector(2000.0, 0.0, 100.0));
	}

	void TearDown() override { Session.Shutdown(); }

	// Holds a pawn still at a spot on the server, where the routing reads it.
	void Place(int32 Index, const FVector& Location)
	{
		AOstrelPlayer* Pawn = Players[Index].ServerPawn;
		// Flying keeps gravity from pulling the pawn off its spot, as this world has no floor, and
		// still counts as able to act, which a disabled movement mode would not.
		Pawn->GetCharacterMovement()->SetMovementMode(MOVE_Flying);
		Pawn->SetActorLocation(Location);
	}

	// A client sends through its own chat and waits until its notice arrives.
	FString Send(int32 Index, EOstrelChatChannel Channel, const TCHAR* Text)
	{
		Players[Index].ClientChat->ServerSend(Channel, Text);
		// Long enough for the call and its answer to travel, yet it refills only 0.2 of a token.
		Session.Run(0.2);
		return Notice(Index);
	}

	FString Notice(int32 Index) const
	{
		const UOstrelChatUI* View = Players[Index].ClientChat->View;
		// The fallback text matches no expected notice, so a missing widget fails a comparison
		// instead of passing as an empty notice.
		return View && View->NoticeText ? View->NoticeText->GetText().ToString() : FString(TEXT("no widget"));
	}

	// Empties the notice line, so that a text read afterwards must have arrived since.
	void ClearNotices()
	{
		for (const FPlayer& Player : Players)
		{
			Player.ClientChat->View->ShowNotice(FText());
		}
	}

	int32 HistoryOf(int32 Index) const { return Players[Index].ClientChat->History.Num(); }

	FLoopbackTestSession Session;
	FPlayer Players[NumPlayers];
};

TEST_F(OstrelChatRoutingTest, LocalReachesTheSameLevelWithinRangeAndGlobalReachesEveryone)
{
	// The count in the notice leaves out the sender, although the sender also receives the line.
	EXPECT_EQ(Send(0, EOstrelChatChannel::Local, TEXT("  hello nearby  ")), TEXT("Sent to 1 other connected player within 30 m on this level."));
	ASSERT_EQ(HistoryOf(0), 1) << "the sender's own line stands in its history";
	ASSERT_EQ(HistoryOf(1), 1);
	EXPECT_EQ(HistoryOf(2), 0) << "another level never hears Local";
	// Player 1 has just received a line, so its component on the server is the place where a stray
	// history entry or widget would show.
	const UOstrelChat* ServerChat = Players[1].ServerState->FindComponentByClass<UOstrelChat>();
	EXPECT_EQ(ServerChat->View, nullptr) << "the dedicated server only routes";
	EXPECT_TRUE(ServerChat->History.IsEmpty());
	const FOstrelChatMessage& Line = Players[1].ClientChat->History[0];
	EXPECT_EQ(Line.Channel, EOstrelChatChannel::Local);
	EXPECT_EQ(Line.Sender, TEXT("Player0"));
	EXPECT_EQ(Line.Text, TEXT("hello nearby")) << "the server trims again";

	EXPECT_EQ(Send(0, EOstrelChatChannel::Global, TEXT("hello everyone")), TEXT("Sent to 2 other connected players on this server."));
	EXPECT_EQ(HistoryOf(2), 1);
	EXPECT_EQ(Players[2].ClientChat->History[0].Channel, EOstrelChatChannel::Global);

	// The 30 m edge, and a level id that differs only in letter case.
	Players[2].ServerState->SetLastKnownLevelId(TEXT("LEVEL0"));
	// Exactly 3,000 cm from the sender and so still in range, while the other player is placed 0.1
	// cm beyond.
	Place(2, FVector(0.0, 3000.0, 100.0));
	Place(1, FVector(3000.1, 0.0, 100.0));
	EXPECT_EQ(Send(0, EOstrelChatChannel::Local, TEXT("edge")), TEXT("Sent to 1 other connected player within 30 m on this level."));
	EXPECT_EQ(HistoryOf(2), 2);
	EXPECT_EQ(HistoryOf(1), 2) << "3,000.1 cm is out of range";

	// Now both others are out of range. The line still reaches the sender, which brings its
	// history to four.
	Place(2, FVector(5000.0, 0.0, 100.0));
	EXPECT_EQ(Send(0, EOstrelChatChannel::Local, TEXT("anyone?")), TEXT("Sent. No other connected players are within 30 m on this level. Try Global."));
	EXPECT_EQ(HistoryOf(0), 4);

	// Four sends have used the burst, and their waits gave back only about 0.8 of a token. Without
	// this second the next send would be refused for its rate and not test the level.
	Session.Run(1.0);
	// Back within 10 m, so only the sender's empty level id can keep the line from arriving. The
	// sender's own echo passes the same range test and is lost too.
	Place(1, FVector(1000.0, 0.0, 100.0));
	Players[0].ServerState->SetLastKnownLevelId(TEXT(""));
	EXPECT_EQ(Send(0, EOstrelChatChannel::Local, TEXT("where am I")), TEXT("Sent. No other connected players are within 30 m on this level. Try Global."));
	EXPECT_EQ(HistoryOf(0), 4) << "without a level the sender does not even hear itself";
	EXPECT_EQ(HistoryOf(1), 2);
}

TEST_F(OstrelChatRoutingTest, ReceiversMustBeSignedInButOnlyTheSenderMustBeAbleToAct)
{
	// Disabled movement is what the server takes as not yet able to act. It blocks sending only,
	// so a player who is still loading keeps its transcript.
	Players[1].ServerPawn->GetCharacterMovement()->DisableMovement();
	EXPECT_EQ(Send(0, EOstrelChatChannel::Global, TEXT("keep transcript while loading")),
		TEXT("Sent to 2 other connected players on this server."));
	EXPECT_EQ(HistoryOf(1), 1) << "a frozen pawn still receives";
	EXPECT_EQ(Send(1, EOstrelChatChannel::Global, TEXT("let me talk")),
		TEXT("Message not sent: wait until your player has finished joining or changing levels."));
	EXPECT_EQ(HistoryOf(0), 1) << "a frozen sender reaches nobody";
	// This check comes before the budget, so trying to talk while frozen does not use up the
	// burst.
	EXPECT_EQ(Players[1].ServerState->FindComponentByClass<UOstrelChat>()->SendTokens, 4.0) << "the refusal spent no token";

	// The same account with the validated mark taken away: the server stops counting it as a
	// receiver at once, while the client's widget goes only after replication.
	Players[2].ServerState->SetAuthenticatedProfile(TEXT("account2"), TEXT("Player2"), false);
	EXPECT_EQ(Send(0, EOstrelChatChannel::Global, TEXT("validated only")), TEXT("Sent to 1 other connected player on this server."));
	Session.RunUntil([this] { return Players[2].ClientChat->View == nullptr; });
	EXPECT_EQ(Players[2].ClientChat->View, nullptr) << "signing out removes the widget";
	EXPECT_EQ(HistoryOf(2), 0) << "an unvalidated receiver gets nothing, and its history went with its widget";

	// Movement is given back first, so the missing sign-in is the only thing that rules this
	// player out as a receiver.
	Players[1].ServerPawn->GetCharacterMovement()->SetMovementMode(MOVE_Flying);
	Players[1].ServerState->ClearAuthenticatedProfile();
	EXPECT_EQ(Send(0, EOstrelChatChannel::Global, TEXT("alone")), TEXT("Sent. No other connected players are on this server."));
	// The three lines are player 0's own; the frozen player's attempt added none.
	EXPECT_EQ(HistoryOf(0), 3) << "the lone sender's line still echoes";
}

TEST_F(OstrelChatRoutingTest, TheSenderIsItsConnectionNeverAnotherPlayersComponent)
{
	// Client 0 calls the send of its copy of player 1's chat: the server must not speak as player 1.
	AOstrelPlayerState* OtherCopy = Session.ClientCopy<AOstrelPlayerState>(Session.Clients[0], Players[1].ServerState);
	ASSERT_NE(OtherCopy, nullptr);
	OtherCopy->FindComponentByClass<UOstrelChat>()->ServerSend(EOstrelChatChannel::Global, TEXT("I am Player1"));
	// Time for the call to arrive, so that empty histories mean it was refused and not merely
	// late.
	Session.Run(0.3);
	for (int32 Index = 0; Index < NumPlayers; ++Index)
	{
		// Client 0 is included: the line must not go out under its real name either.
		EXPECT_EQ(HistoryOf(Index), 0) << Index;
	}
	EXPECT_TRUE(Notice(1).IsEmpty()) << "player 1 was never asked";
}

TEST_F(OstrelChatRoutingTest, BadTextAndUnknownChannelsAreRefusedAfterSpendingAToken)
{
	struct FCase
	{
		const char* Name;
		// A plain byte, so the table can name a channel the enum does not define, as a client
		// could send it.
		uint8 Channel;
		FString Text;
	};
	const FCase Cases[] = {
		{"only spaces", 0, TEXT("    ")},
		{"a line feed", 1, TEXT("hi\nAdmin: hi")},
		{"too long", 1, FString::ChrN(281, u'x')},
		{"channel 2", 2, TEXT("hello")},
	};
	for (const FCase& Case : Cases)
	{
		ClearNotices();
		// All four refusals share one notice. Clearing the line before each send proves that the
		// notice was sent again.
		EXPECT_EQ(Send(0, static_cast<EOstrelChatChannel>(Case.Channel), *Case.Text), UOstrelChatUI::LengthNotice) << Case.Name;
	}
	for (int32 Index = 0; Index < NumPlayers; ++Index)
	{
		EXPECT_EQ(HistoryOf(Index), 0) << Index;
	}
	// Four refusals took four tokens and their waits gave back about 0.8, so even a good line has
	// to wait. Had refusals been free, this one would go out.
	EXPECT_EQ(Send(0, EOstrelChatChannel::Global, TEXT("fine text")), TEXT("Please wait before sending another message."))
		<< "every refusal spent its token";
}

TEST_F(OstrelChatRoutingTest, AFloodIsCutAfterFourAndTheWaitNoticeIsNotRepeated)
{
	UOstrelChat* Sender = Players[0].ClientChat;
	// The session does not run between the calls, so all five reach the server with no refill in
	// between.
	for (int32 Line = 0; Line < 5; ++Line)
	{
		Sender->ServerSend(EOstrelChatChannel::Global, FString::Printf(TEXT("line %d"), Line));
	}
	Session.Run(0.2);
	EXPECT_EQ(HistoryOf(2), 4) << "four of five in one instant";
	EXPECT_EQ(Notice(0), TEXT("Please wait before sending another message."));

	ClearNotices();
	// Still refused, as only a fraction of a token is back, but silently: a flood must not earn a
	// notice for each line.
	EXPECT_EQ(Send(0, EOstrelChatChannel::Global, TEXT("sixth")), TEXT("")) << "no second wait notice within 2 s";
	EXPECT_EQ(HistoryOf(2), 4);

	// With the two earlier waits this makes about 1.2 seconds since the burst, enough for one
	// token.
	Session.Run(0.8);
	EXPECT_EQ(Send(0, EOstrelChatChannel::Global, TEXT("a second later")), TEXT("Sent to 2 other connected players on this server."));
	EXPECT_EQ(HistoryOf(2), 5);
}

TEST_F(OstrelChatRoutingTest, TheClientKeepsTheNewestHundredLines)
{
	UOstrelChat* Chat = Players[0].ClientChat;
	for (int32 Line = 0; Line < 101; ++Line)
	{
		FOstrelChatMessage Message;
		Message.Text = FString::Printf(TEXT("line %d"), Line);
		Chat->ClientReceive_Implementation(Message);
	}
	ASSERT_EQ(Chat->History.Num(), 100);
	EXPECT_EQ(Chat->History[0].Text, TEXT("line 1"));
	EXPECT_EQ(Chat->History.Last().Text, TEXT("line 100"));

	// A notice goes to the widget's notice line alone; in the history it would push out a real
	// message.
	Chat->ClientNotice_Implementation(TEXT("a notice"));
	EXPECT_EQ(Chat->History.Num(), 100) << "notices never enter the history";
	EXPECT_EQ(Notice(0), TEXT("a notice"));
}
} // namespace
