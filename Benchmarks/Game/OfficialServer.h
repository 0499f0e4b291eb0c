// The official server in one process for the game's benchmarks: a dedicated-server world with the game's game mode
// and level generator, and players who each join as a real client would (encrypted handshake, join credential
// redeemed and session validated against a scripted account service), are released onto the start cell, and then
// walk through the streamed rooms (the server moves their pawns, as no input drives them here). Client worlds run in
// the same process on the in-process network.
#pragma once

#include "Core/Array.h"
#include "Core/Math/Vector.h"
#include "Core/String.h"
#include "Core/SharedPointer.h"
#include "CoreUObject/WeakObjectPtr.h"
#include "Engine/AI/NavigationSystem.h"
#include "Engine/World/WorldContext.h"
#include "Http/FakeHttpTransport.h"
#include "Support/LoopbackTestSession.h"

#include <filesystem>

class AOstrelGameMode;
class AOstrelLevelGenerator;
class APawn;
class APlayerController;
class UGameEngine;
class UOstrelGameInstance;
class UOstrelLevelTheme;
class UWorld;

namespace OfficialServer
{
constexpr double FrameSeconds = 1.0 / 30.0;

// Heap memory the process holds in use, in bytes: unlike the resident size, it does not hide what a run allocates
// in memory an earlier run freed.
int64 HeapBytesInUse();
// The resident size of the process, in bytes.
int64 ResidentBytes();

// The saved folder of the whole run (configuration copies, server store), away from the project.
const std::filesystem::path& GetSavedDir();
// Sets the command line and configuration of a server run; the folder goes at Shutdown.
void Startup();
void Shutdown();
// A benchmark program's main: the benchmarks registered, run between Startup and Shutdown.
int RunBenchmarks(int argc, char** argv);
} // namespace OfficialServer

class FOfficialServer
{
public:
	enum class ETheme : uint8
	{
		// A default Level 0 theme made here: only the server builds its rooms, and the clients, which cannot load
		// it, never finish their arrivals (the server sends them back after 30 s).
		Default,
		// Level 0 as it ships: each client has its local player, builds its rooms and finishes its arrivals.
		ShippedLevel0,
	};

	// Players JoinAll lets join together.
	static constexpr int32 JoinWaveSize = 32;

	// A server configured for MaxPlayers players.
	explicit FOfficialServer(int32 MaxPlayers, ETheme Theme = ETheme::Default);
	~FOfficialServer();
	FOfficialServer(const FOfficialServer&) = delete;
	FOfficialServer& operator=(const FOfficialServer&) = delete;

	// Players 0 .. MaxPlayers - 1 join, are validated and released onto the start cell, and see their pawns, a wave of
	// JoinWaveSize at a time (fewer than the logins the server lets be under way at once). The server's tick time over
	// the whole of it, in seconds.
	bool JoinAll(double& OutServerSeconds);
	// One player (its account is acct-Player) joins and is released as JoinAll does; it walks from the start cell.
	bool Join(int32 Player, double& OutServerSeconds);
	// The client that joined Index-th among those still here quits; true once the server has logged it out.
	bool Leave(int32 Index);

	// Places the players as fresh arrivals of the level are placed: each in a random cell within the theme's
	// arrival spread of the start cell, no closer to an earlier arrival than half a room plus the arrival
	// separation. The generator streams rooms in around each of them from here on.
	void SpreadAsArrivals();
	// Each pawn walks its own straight line out from where it started, across rooms the generator streams in.
	void Walk();
	// Each pawn walks squares, a step each frame from where it stands, turning left after every LegSeconds, and so
	// walks through rooms it streamed in and out before; the squares of the players point different ways. Walking
	// through walls, as these pawns do, takes a player to another level now and then, as in the game.
	void WalkSquares(double LegSeconds);

	// One frame of every world, then the engine's garbage collection when it is due; the seconds the server's world
	// took.
	double TickFrame();

	// How far the clients' copies of the other players' pawns are behind the server's pawns, over every client and
	// every pawn within relevance of its player: adds this frame's gaps to the totals, and counts copies missing.
	void SampleCopyLag(double& InOutLagSum, double& InOutLagMax, int64& InOutSamples, int64& InOutMissing) const;

	int64 GetBytesSent() const;
	int64 GetPacketsSent() const;
	int32 GetNumConnected() const;
	// The navigation's tiles and the game thread's share of its last tick.
	FNavigationTileStats GetNavigationStats() const;
	int32 GetNumPlayers() const { return Players.Num(); }
	// Seconds of play simulated so far.
	double GetTime() const { return Time; }
	// The scripted account service keeps a log of every request; a long run empties it now and then.
	void ForgetAccountRequests() { Fake->ClearRequestLog(); }

private:
	template <typename FDone>
	bool RunTimedUntil(FDone&& Done, double MaxSeconds, double& OutServerSeconds);
	void AddClient(int32 Player);
	bool ReleaseHeldPlayers(double& OutServerSeconds);

	FLoopbackTestSession Session;
	TSharedRef<FFakeHttpTransport> Fake = MakeShared<FFakeHttpTransport>();
	FWorldContext WorldContext;
	UWorld* World = nullptr;
	UOstrelGameInstance* GameInstance = nullptr;
	AOstrelGameMode* GameMode = nullptr;
	AOstrelLevelGenerator* Generator = nullptr;
	UOstrelLevelTheme* Theme = nullptr;
	// Runs the engine's garbage collection on its schedule, as the server's loop does.
	UGameEngine* Engine = nullptr;
	// One entry per client still here, in join order (the pawn is looked up each frame: a player may get a new one).
	TArray<TWeakObjectPtr<APlayerController>> Players;
	TArray<FVector> Starts;
	TArray<double> StartTimes;
	TArray<int32> PlayerNumbers;
	int32 MaxPlayers = 0;
	ETheme ThemeKind = ETheme::Default;
	int64 LivesGiven = 0;
	double Time = 0.0;
	bool bListening = false;
};
