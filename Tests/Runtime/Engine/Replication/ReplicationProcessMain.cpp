// One side of the three-process replication run: "server <port-file> <seconds>" listens on a free loopback port
// (written to the port file once bound) and gives every player an actor with a secret only its owner may see;
// "client <port> <name> <seconds>" joins, checks what it sees of both players' actors, exchanges reliable calls
// with the server and leaves. Each prints what it checked and exits 0 only when everything held in time.
#include "Runtime/Engine/Replication/ReplicationTestTypes.h"

#include "Core/PlatformTime.h"
#include "Engine/World/ActorIterator.h"
#include "Engine/Replication/NetConnection.h"
#include "Engine/Replication/NetDriver.h"
#include "Engine/GameFramework/PlayerController.h"
#include "Engine/GameFramework/PlayerState.h"
#include "Engine/World/World.h"
#include "Net/UdpTransport.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <map>
#include <string>
#include <thread>
#include <vector>

namespace
{
// The client submits 1 to 5, the server expects exactly that list, and the replies are 10 to 50.
constexpr int32 CallsPerClient = 5;
// The client waits until both copies show this value before it looks at the secrets, so an empty
// secret is not just a copy whose properties have yet to arrive.
constexpr int32 PublicMarker = 7;
constexpr float FrameSeconds = 0.005f;

// Both sides build the secret from the player's name, so the client can check its own without
// being told what to expect.
FString SecretFor(const FString& Name)
{
	return FString(TEXT("secret of ")) + Name;
}

void Say(const char* Role, const FString& Line)
{
	std::printf("%s: %s\n", Role, Line.ToUtf8().c_str());
	// Flushed line by line, so a parent process reading a pipe sees progress at once.
	std::fflush(stdout);
}

void TickFrame(UWorld* World)
{
	World->Tick(LEVELTICK_All, FrameSeconds);
	// The sleep keeps world time from running ahead of the wall clock, which the deadlines are
	// measured in.
	std::this_thread::sleep_for(std::chrono::duration<double>(FrameSeconds));
}

UWorld* MakeWorld(AGameModeBase** OutGameMode)
{
	UWorld* World = UWorld::CreateWorld(EWorldType::Game, false);
	// The server passes a pointer and gets a game mode, set before play begins; the client passes
	// null and has none.
	if (OutGameMode)
	{
		*OutGameMode = UGameInstance::SpawnGameMode(AReplTestGameMode::StaticClass(), World);
		World->AuthorityGameMode = *OutGameMode;
	}
	World->InitializeActorsForPlay(FURL());
	World->BeginPlay();
	return World;
}

// Every player gets one actor, owned by its controller; the actors stay after their players leave, so a later
// client still sees an earlier one's actor.
struct FServerPlayer
{
	FString Name;
	AReplTestActor* Actor = nullptr;
	// Index of the next entry in ServerReceived to answer, so each call is answered once.
	int32 Replied = 0;
	bool bLoggedOut = false;
};

// Passes only if two players joined, two logouts were seen and each player's calls came in order,
// all before the deadline.
int RunServer(const std::string& PortFile, double Seconds)
{
	AGameModeBase* GameModeBase = nullptr;
	UWorld* World = MakeWorld(&GameModeBase);
	AReplTestGameMode* GameMode = Cast<AReplTestGameMode>(GameModeBase);
	FUdpTransport Transport;
	// Port 0 lets the system pick a free port, which is read back from the driver below. Transport
	// lives on this stack frame, so the driver is shut down before the function returns.
	if (!GameMode || !Transport.Bind(FNetAddress::Loopback(0)))
	{
		Say("server", TEXT("FAIL: no game mode or no loopback socket"));
		return 1;
	}
	UNetDriver* Driver = NewObject<UNetDriver>(World);
	FString Error;
	if (!Driver->InitListen(World, FURL(), Error, &Transport))
	{
		Say("server", FString(TEXT("FAIL: ")) + Error);
		return 1;
	}
	{
		std::ofstream Out(PortFile + ".tmp");
		Out << Driver->GetLocalPort() << "\n";
	}
	// The file is written and closed under another name first, so whoever waits for the port file
	// never reads it half written.
	std::rename((PortFile + ".tmp").c_str(), PortFile.c_str());
	Say("server", FString::Printf(TEXT("listening on 127.0.0.1:%d"), Driver->GetLocalPort()));

	std::map<const AController*, FServerPlayer> Players;
	int32 LogoutsSeen = 0;
	const double Deadline = FPlatformTime::Seconds() + Seconds;
	bool bPassed = true;
	while (FPlatformTime::Seconds() < Deadline)
	{
		TickFrame(World);
		for (UNetConnection* Connection : Driver->ClientConnections)
		{
			APlayerController* Controller = Connection ? Connection->PlayerController.Get() : nullptr;
			// A connection is passed over until its player state exists, because the name, and so
			// the secret, comes from there. The lookup in Players keeps a controller from getting
			// a second actor.
			if (!Controller || Players.count(Controller) || !Controller->GetPlayerState())
			{
				continue;
			}
			FServerPlayer& Player = Players[Controller];
			Player.Name = Controller->GetPlayerState()->GetPlayerName();
			FActorSpawnParameters Parameters;
			// Ownership by the controller is what lets this client alone receive OwnerSecret and
			// make Server calls on the actor.
			Parameters.Owner = Controller;
			Player.Actor = World->SpawnActor<AReplTestActor>(AReplTestActor::StaticClass(), FVector::ZeroVector, FRotator::ZeroRotator, Parameters);
			Player.Actor->OwnerSecret = SecretFor(Player.Name);
			Player.Actor->PublicCount = PublicMarker;
			Say("server", FString::Printf(TEXT("login %s"), *Player.Name));
		}
		// Each Server call is answered with a Client call, so the client sees both directions in order.
		for (auto& [Controller, Player] : Players)
		{
			// Several calls may arrive in one frame: with 1 and 2 received and Replied at 0, this
			// sends 10 and 20 and leaves Replied at 2.
			while (!Player.bLoggedOut && Player.Replied < Player.Actor->ServerReceived.Num())
			{
				Player.Actor->ClientNotify(Player.Actor->ServerReceived[Player.Replied++] * 10);
			}
		}
		for (; LogoutsSeen < GameMode->LoggedOut.Num(); ++LogoutsSeen)
		{
			auto Found = Players.find(GameMode->LoggedOut[LogoutsSeen]);
			// A controller that left before it was given an actor is not in the map, but its
			// logout still counts.
			if (Found == Players.end())
			{
				continue;
			}
			FServerPlayer& Player = Found->second;
			Player.bLoggedOut = true;
			TArray<int32> Expected;
			for (int32 Value = 1; Value <= CallsPerClient; ++Value)
			{
				Expected.Add(Value);
			}
			// Comparing whole arrays catches a missing, repeated or reordered call alike.
			const bool bInOrder = Player.Actor->ServerReceived == Expected;
			bPassed = bPassed && bInOrder;
			Say("server", FString::Printf(TEXT("logout %s, server calls %s"), *Player.Name, bInOrder ? TEXT("in order") : TEXT("WRONG")));
		}
		if (Players.size() == 2 && LogoutsSeen >= 2)
		{
			break;
		}
	}
	// Worked out again because the loop may also have ended at the deadline.
	const bool bAllLeft = Players.size() == 2 && LogoutsSeen >= 2;
	Driver->Shutdown();
	World->DestroyWorld(false);
	if (!bAllLeft || !bPassed)
	{
		Say("server", FString::Printf(TEXT("FAIL: %d players joined, %d logged out"), static_cast<int32>(Players.size()), LogoutsSeen));
		return 1;
	}
	Say("server", TEXT("PASS"));
	return 0;
}

// The client's copies of the two players' actors: its own (owned by its controller) and the other one.
bool FindActors(UWorld* World, APlayerController* Controller, AReplTestActor*& OutOwn, AReplTestActor*& OutOther)
{
	OutOwn = nullptr;
	OutOther = nullptr;
	for (TActorIterator<AReplTestActor> It(World); It; ++It)
	{
		AReplTestActor* Actor = *It;
		(Controller && Actor->GetOwner() == Controller ? OutOwn : OutOther) = Actor;
	}
	// Without a controller every actor counts as the other one, so this stays false until the
	// client has its controller. The caller checks the marker on its own actor.
	return OutOwn && OutOther && OutOther->PublicCount == PublicMarker;
}

// Moves from Joining to Calling to Done, polling once a frame; a failure or the deadline ends the
// loop early, and anything short of Done returns 1.
int RunClient(int32 Port, const FString& Name, double Seconds)
{
	UWorld* World = MakeWorld(nullptr);
	UNetDriver* Driver = NewObject<UNetDriver>(World);
	Driver->ClientSettings.UniqueId = Name;
	FString Error;
	// The name in the URL must be the one SecretFor is given below, since the server builds the
	// secret from the player's name.
	const FString Url = FString::Printf(TEXT("127.0.0.1:%d?Name=%s"), Port, *Name);
	const std::string Role = std::string("client ") + Name.ToUtf8();
	FUdpTransport Transport;
	if (!Transport.Bind(FNetAddress::Loopback(0)) || !Driver->InitConnect(World, FURL(*Url), Error, &Transport))
	{
		Say(Role.c_str(), FString(TEXT("FAIL: ")) + Error);
		return 1;
	}
	const double Deadline = FPlatformTime::Seconds() + Seconds;
	AReplTestActor* Own = nullptr;
	AReplTestActor* Other = nullptr;
	enum class EStep
	{
		Joining,
		Calling,
		Done,
	} Step = EStep::Joining;
	TArray<int32> ExpectedReplies;
	for (int32 Value = 1; Value <= CallsPerClient; ++Value)
	{
		ExpectedReplies.Add(Value * 10);
	}
	FString Failure;
	while (Step != EStep::Done && FPlatformTime::Seconds() < Deadline && Failure.IsEmpty())
	{
		TickFrame(World);
		// Looked at before anything else in the frame, so a lost connection is reported as such
		// and not as running out of time.
		if (!Driver->GetConnectionFailure().IsEmpty())
		{
			Failure = FString(TEXT("connection ended: ")) + Driver->GetConnectionFailure();
			break;
		}
		APlayerController* Controller = Driver->ServerConnection ? Driver->ServerConnection->PlayerController.Get() : nullptr;
		// Own and Other are looked up only while joining; the Calling step goes on using the Own
		// found here.
		if (Step == EStep::Joining && FindActors(World, Controller, Own, Other) && Own->PublicCount == PublicMarker)
		{
			if (Own->OwnerSecret != SecretFor(Name) || !Other->OwnerSecret.IsEmpty())
			{
				Failure = FString::Printf(TEXT("owner-only property wrong: own '%s', other '%s'"), *Own->OwnerSecret, *Other->OwnerSecret);
				break;
			}
			Say(Role.c_str(), FString::Printf(TEXT("owner-only property: own '%s', other player's empty"), *Own->OwnerSecret));
			for (int32 Value = 1; Value <= CallsPerClient; ++Value)
			{
				Own->ServerSubmit(Value);
			}
			Step = EStep::Calling;
		}
		else if (Step == EStep::Calling && Own->ClientReceived.Num() >= CallsPerClient)
		{
			// The count is tested with >=, so an extra reply that has already arrived reaches this
			// comparison and fails it.
			if (Own->ClientReceived != ExpectedReplies)
			{
				Failure = TEXT("client calls arrived out of order or more than once");
				break;
			}
			Say(Role.c_str(), TEXT("client calls in order"));
			Step = EStep::Done;
		}
	}
	Driver->Shutdown();
	World->DestroyWorld(false);
	if (Step != EStep::Done)
	{
		Say(Role.c_str(), FString(TEXT("FAIL: ")) + (Failure.IsEmpty() ? FString(TEXT("time is up")) : Failure));
		return 1;
	}
	Say(Role.c_str(), TEXT("PASS"));
	return 0;
}
} // namespace

// Exits with 0 for a pass, 1 for a failed run and 2 for wrong arguments. Seconds that are not a
// number read as 0, which leaves the run no time and makes it fail.
int main(int argc, char** argv)
{
	const std::vector<std::string> Args(argv + 1, argv + argc);
	if (Args.size() == 3 && Args[0] == "server")
	{
		return RunServer(Args[1], std::atof(Args[2].c_str()));
	}
	if (Args.size() == 4 && Args[0] == "client")
	{
		return RunClient(std::atoi(Args[1].c_str()), FString(Args[2].c_str()), std::atof(Args[3].c_str()));
	}
	std::fprintf(stderr, "usage: %s server <port-file> <seconds> | client <port> <name> <seconds>\n", argv[0]);
	return 2;
}
