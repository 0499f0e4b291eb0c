// The official server in one process: a dedicated-server world with the game's game mode and level generator, and N
// players who each join as a real client would (encrypted handshake, join credential redeemed and session validated
// against scripted account replies), are released onto the start cell, and then walk through the streamed rooms (the
// server moves their pawns, as no input drives them here). Client worlds run in the same process on the in-process
// network; only the server world's tick is timed, frame by frame, so the benchmark reports the median, the 95th
// percentile and the worst frame beside the mean, with the navigation's share of the frame and its tiles.
#include "Core/Base64.h"
#include "Core/CommandLine.h"
#include "Core/ConfigCacheIni.h"
#include "Core/Math/RandomStream.h"
#include "Core/PlatformTime.h"
#include "CoreUObject/UObjectGlobals.h"
#include "Engine/AI/NavigationSystem.h"
#include "Engine/GameFramework/GameSession.h"
#include "Engine/GameFramework/Pawn.h"
#include "Engine/Movement/PawnMovementComponent.h"
#include "Engine/GameFramework/PlayerController.h"
#include "Engine/Replication/NetConnection.h"
#include "Engine/Replication/NetDriver.h"
#include "Engine/Replication/PackageMap.h"
#include "Engine/World/World.h"
#include "Engine/World/WorldContext.h"
#include "Http/FakeHttpTransport.h"
#include "Http/HttpManager.h"
#include "Http/HttpModule.h"
#include "Net/PacketConnection.h"
#include "Ostrel_Grove/Framework/OstrelGameInstance.h"
#include "Ostrel_Grove/Framework/OstrelGameMode.h"
#include "Ostrel_Grove/Framework/OstrelPlayerState.h"
#include "Ostrel_Grove/Generation/OstrelLevelGenerator.h"
#include "Ostrel_Grove/Generation/OstrelLevelTheme.h"
#include "Support/LoopbackTestSession.h"

#include "BenchmarkStatistics.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <numeric>
#include <string>
#include <thread>
#include <vector>

#include <malloc.h>
#include <unistd.h>

namespace
{
constexpr double FrameSeconds = 1.0 / 30.0;
constexpr const TCHAR* ServiceURL = TEXT("https://accounts.test/ostrel");
constexpr double WalkSpeed = 300.0;
// A client must have a copy of every walker within this share of the walker's relevance distance (squared): at
// the edge, a channel opened this frame may not have arrived yet.
constexpr double WellWithinRelevance = 0.9;

FString Padded(const FString& Prefix, int32 Length, TCHAR Fill)
{
	FString Text = Prefix;
	while (Text.Len() < Length)
	{
		Text += FString::ChrN(1, Fill);
	}
	return Text;
}

FString JoinCredential(int32 Player)
{
	return Padded(FString::Printf(TEXT("join-credential-%04d-"), Player), 43, TEXT('c'));
}

FString ServerSession(int32 Player)
{
	return Padded(FString::Printf(TEXT("session-%04d-"), Player), FOstrelSessionLease::ServerSessionLength, TEXT('x'));
}

TArray<uint8> ConnectionKey()
{
	TArray<uint8> Key;
	for (int32 Index = 0; Index < 32; ++Index)
	{
		Key.Add(static_cast<uint8>(0xA0 + Index));
	}
	return Key;
}

// The saved folder of the whole run (configuration copies, server store), away from the project.
const std::filesystem::path& GetSavedDir()
{
	static const std::filesystem::path Dir = std::filesystem::temp_directory_path() / ("ostrel-server-bench-" + std::to_string(::getpid()));
	return Dir;
}

FString GetCommandLineText()
{
	return FString(TEXT("-server -SavedDir=")) + FString(GetSavedDir().string().c_str());
}

// Heap memory the process holds in use, in bytes: unlike the resident size, it does not hide what a run allocates
// in memory an earlier run freed.
int64 HeapBytesInUse()
{
	const struct mallinfo2 Info = ::mallinfo2();
	return static_cast<int64>(Info.uordblks + Info.hblkhd);
}

class FOfficialServer
{
public:
	explicit FOfficialServer(int32 NumPlayers) : Session(7)
	{
		FHttpModule::Get().SetTransport(Fake.ToSharedPtr());
		Fake->SetDefaultReply(FFakeHttpReply::NeverAnswer());

		World = UWorld::CreateWorld(EWorldType::Game, false);
		World->SetNetMode(NM_DedicatedServer);
		GameInstance = NewObject<UOstrelGameInstance>(GetTransientPackage());
		WorldContext.WorldType = EWorldType::Game;
		WorldContext.SetCurrentWorld(World);
		GameInstance->InitializeWithContext(WorldContext);
		World->SetGameInstance(GameInstance);
		GameMode = Cast<AOstrelGameMode>(UGameInstance::SpawnGameMode(AOstrelGameMode::StaticClass(), World));
		World->AuthorityGameMode = GameMode;
		FString Error;
		GameMode->InitGame(TEXT("Lvl_Bench"), FString(), Error);
		GameMode->LoginDatabaseURL = ServiceURL;
		GameMode->LoginDatabaseServerKey = TEXT("server-key-0123456789abcdef0123456789");
		GameMode->AuthorisedServerIP = TEXT("203.0.113.7");
		// Each player's profile is applied here rather than fetched (the account service's profile route is not
		// scripted).
		GameMode->LoginDatabaseProfilePath.Empty();

		Theme = NewObject<UOstrelLevelTheme>(GetTransientPackage());
		Theme->LevelId = EOstrelLevelId::Level0;
		Generator = Cast<AOstrelLevelGenerator>(World->SpawnActor(AOstrelLevelGenerator::StaticClass()));
		Generator->CurrentTheme = Theme;
		World->InitializeActorsForPlay(FURL());
		World->BeginPlay();
		GameMode->ResolvedPublicIP = TEXT("203.0.113.7");
		GameMode->bPublicIPResolved = true;
		// A server configured for this many players (play has made its game session).
		GameMode->GameSession->MaxPlayers = NumPlayers;
		Session.bClientsOnOwnHosts = true;
		bListening = Session.Listen(World, Error);
		Session.BeforeWorldsTick = [] { FHttpModule::Get().GetHttpManager().Tick(0.0f); };

		for (int32 Player = 0; Player < NumPlayers; ++Player)
		{
			Fake->AddReply(TEXT("POST"), FString(ServiceURL) + TEXT("/join/redeem"),
				FFakeHttpReply::Respond(200, FString::Printf(TEXT("{\"server_session\":\"%s\",\"encryption_key\":\"%s\"}"), *ServerSession(Player),
												 *FBase64::Encode(ConnectionKey()))));
			Fake->AddReply(TEXT("POST"), FString(ServiceURL) + TEXT("/validate"),
				FFakeHttpReply::Respond(200, FString::Printf(TEXT("{\"valid\":true,\"account_id\":\"acct-%d\",\"display_name\":\"Walker %d\"}"),
												 Player, Player)));
		}
		this->NumPlayers = NumPlayers;
	}

	~FOfficialServer()
	{
		Session.Shutdown();
		World->DestroyWorld(false);
		CollectGarbage();
		FHttpModule::Get().SetTransport(nullptr);
	}

	// Every player joins, is validated and released onto the start cell, and sees its pawn. The server's tick time
	// over the whole of it, in seconds.
	bool JoinAll(double& OutServerSeconds)
	{
		OutServerSeconds = 0.0;
		if (!bListening)
		{
			return false;
		}
		for (int32 Player = 0; Player < NumPlayers; ++Player)
		{
			UOstrelGameInstance* Instance = NewObject<UOstrelGameInstance>(GetTransientPackage());
			Instance->JoinToken = JoinCredential(Player);
			Instance->JoinEncryptionKey = ConnectionKey();
			Instance->JoinCredentialExpiresAt = FPlatformTime::Seconds() + 600.0;
			FString Error;
			Session.AddClient(FString(TEXT("?EncryptionToken=")) + JoinCredential(Player), FString::Printf(TEXT("player-%d"), Player), Instance, Error);
			if (!Error.IsEmpty())
			{
				return false;
			}
		}
		auto CountHeld = [this] {
			int32 Held = 0;
			for (const UNetConnection* Connection : Session.ServerDriver->ClientConnections)
			{
				APlayerController* PC = Connection ? Connection->PlayerController.Get() : nullptr;
				Held += PC && GameMode->SessionLeases.Contains(TWeakObjectPtr<APlayerController>(PC)) ? 1 : 0;
			}
			return Held;
		};
		if (!RunTimedUntil([&] { return CountHeld() == NumPlayers; }, 30.0, OutServerSeconds))
		{
			return false;
		}
		// The profile's application, then the release.
		for (const UNetConnection* Connection : Session.ServerDriver->ClientConnections)
		{
			APlayerController* PC = Connection->PlayerController.Get();
			Cast<AOstrelPlayerState>(PC->GetPlayerState())->SetServerProfileSnapshot(TEXT("profile"), TEXT("slot"), TEXT("Level0"));
			GameMode->FinalizePlayerLogin(PC);
			Pawns.Add(PC->GetPawn());
		}
		double ReleaseSeconds = 0.0;
		const bool bSeen = RunTimedUntil(
			[this] {
				for (const FLoopbackTestSession::FClient& Client : Session.Clients)
				{
					const APlayerController* PC = Client.Driver->ServerConnection ? Client.Driver->ServerConnection->PlayerController.Get() : nullptr;
					if (!PC || !PC->GetPawn())
					{
						return false;
					}
				}
				return true;
			},
			30.0, ReleaseSeconds);
		OutServerSeconds += ReleaseSeconds;
		for (APawn* Pawn : Pawns)
		{
			if (!Pawn)
			{
				return false;
			}
			Starts.Add(Pawn->GetActorLocation());
		}
		return bSeen;
	}

	// Places the players as fresh arrivals of the level are placed: each in a random cell within the theme's
	// arrival spread of the start cell, no closer to an earlier arrival than half a room plus the arrival
	// separation. The generator streams rooms in around each of them from here on.
	void SpreadAsArrivals()
	{
		const double Room = Theme->RoomSize;
		const int32 Spread = FMath::Clamp(Theme->ArrivalSpreadCells, 1, 512);
		const double Separation = FMath::Clamp(Theme->ArrivalSeparationCells, 0, 128) * Room;
		FRandomStream Stream(2401);
		TArray<FVector> Placed;
		for (int32 Index = 0; Index < Starts.Num(); ++Index)
		{
			for (int32 Attempt = 0; Attempt < 128; ++Attempt)
			{
				const int32 Y = static_cast<int32>(Stream.GetFraction() * (2 * Spread + 1)) - Spread;
				const int32 X = static_cast<int32>(Stream.GetFraction() * (2 * Spread + 1)) - Spread;
				const FVector Centre(Starts[0].X + X * Room, Starts[0].Y + Y * Room, Starts[Index].Z);
				const bool bClear = !Placed.ContainsByPredicate(
					[&](const FVector& Other) { return FVector::Dist2D(Other, Centre) < Room / 2.0 + Separation; });
				if (bClear)
				{
					Placed.Add(Centre);
					break;
				}
			}
		}
		if (Placed.Num() == Starts.Num())
		{
			Starts = Placed;
		}
	}

	// Each pawn walks its own straight line out from the start cell, across rooms the generator streams in.
	void Walk()
	{
		Time += FrameSeconds;
		for (int32 Index = 0; Index < Pawns.Num(); ++Index)
		{
			const double Heading = 2.0 * 3.14159265358979 * Index / FMath::Max(Pawns.Num(), 1);
			const FVector Direction(std::cos(Heading), std::sin(Heading), 0.0);
			Pawns[Index]->SetActorLocation(Starts[Index] + Direction * (WalkSpeed * Time));
			if (UPawnMovementComponent* Movement = Pawns[Index]->GetMovementComponent())
			{
				Movement->Velocity = Direction * WalkSpeed;
			}
		}
	}

	// One frame of every world, paced at 30 Hz in real time as the server's loop paces it (the navigation's worker
	// threads build meanwhile); the seconds the server's world took.
	double TickFrame()
	{
		const auto FrameStart = std::chrono::steady_clock::now();
		Session.GetClock().Advance(FrameSeconds);
		FHttpModule::Get().GetHttpManager().Tick(0.0f);
		const auto Start = std::chrono::steady_clock::now();
		World->Tick(LEVELTICK_All, static_cast<float>(FrameSeconds));
		const double Seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - Start).count();
		for (FLoopbackTestSession::FClient& Client : Session.Clients)
		{
			Client.World->Tick(LEVELTICK_All, static_cast<float>(FrameSeconds));
		}
		std::this_thread::sleep_until(FrameStart + std::chrono::duration<double>(FrameSeconds));
		return Seconds;
	}

	// How far the clients' copies of the other players' pawns are behind the server's pawns, over every client and
	// every pawn within relevance of its player: adds this frame's gaps to the totals, and counts copies missing.
	void SampleCopyLag(double& InOutLagSum, double& InOutLagMax, int64& InOutSamples, int64& InOutMissing) const
	{
		UPackageMap& ServerMap = Session.ServerDriver->GetPackageMap();
		for (const FLoopbackTestSession::FClient& Client : Session.Clients)
		{
			const APlayerController* PC = Client.Driver->ServerConnection ? Client.Driver->ServerConnection->PlayerController.Get() : nullptr;
			const APawn* Own = PC ? PC->GetPawn() : nullptr;
			// Relevance is measured from the player's pawn on the server (the client's own copy is its to move).
			const AActor* Viewer = Own ? ServerMap.GetActorFromNetGUID(Client.Driver->GetPackageMap().FindNetGUID(Own)) : nullptr;
			if (!Viewer)
			{
				continue;
			}
			for (const APawn* Pawn : Pawns)
			{
				if (Pawn == Viewer)
				{
					continue;
				}
				const AActor* Copy = Client.Driver->GetPackageMap().GetActorFromNetGUID(ServerMap.FindNetGUID(Pawn));
				const FVector Where = Pawn->GetActorLocation();
				if (!Copy)
				{
					InOutMissing += FVector::DistSquared(Where, Viewer->GetActorLocation()) < Pawn->GetNetCullDistanceSquared() * WellWithinRelevance ? 1 : 0;
					continue;
				}
				const double Lag = FVector::Dist(Copy->GetActorLocation(), Where);
				InOutLagSum += Lag;
				InOutLagMax = std::max(InOutLagMax, Lag);
				++InOutSamples;
			}
		}
	}

	int64 GetBytesSent() const { return Session.ServerDriver->GetBytesSent(); }
	int64 GetPacketsSent() const
	{
		int64 Packets = 0;
		for (const UNetConnection* Connection : Session.ServerDriver->ClientConnections)
		{
			Packets += Connection && Connection->GetPacketConnection() ? Connection->GetPacketConnection()->GetStats().PacketsSent : 0;
		}
		return Packets;
	}
	int32 GetNumConnected() const { return Session.ServerDriver->ClientConnections.Num(); }
	FNavigationTileStats GetNavigationStats() const
	{
		const UNavigationSystemV1* Navigation = UNavigationSystemV1::GetCurrent(World);
		return Navigation ? Navigation->GetTileStats() : FNavigationTileStats();
	}

private:
	template <typename FDone>
	bool RunTimedUntil(FDone&& Done, double MaxSeconds, double& OutServerSeconds)
	{
		for (double Elapsed = 0.0; !Done() && Elapsed < MaxSeconds; Elapsed += FrameSeconds)
		{
			OutServerSeconds += TickFrame();
		}
		return Done();
	}

	FLoopbackTestSession Session;
	TSharedRef<FFakeHttpTransport> Fake = MakeShared<FFakeHttpTransport>();
	FWorldContext WorldContext;
	UWorld* World = nullptr;
	UOstrelGameInstance* GameInstance = nullptr;
	AOstrelGameMode* GameMode = nullptr;
	AOstrelLevelGenerator* Generator = nullptr;
	UOstrelLevelTheme* Theme = nullptr;
	TArray<APawn*> Pawns;
	TArray<FVector> Starts;
	int32 NumPlayers = 0;
	double Time = 0.0;
	bool bListening = false;
};

// How the players start walking: all from the start cell (every pawn relevant to every player), or spread as the
// level places fresh arrivals (others' pawns mostly beyond a pawn's relevance distance).
enum class EStart : int64
{
	StartCell,
	Arrivals,
};

void BM_DedicatedServerWithWalkingPlayers(benchmark::State& State)
{
	const int32 NumPlayers = static_cast<int32>(State.range(0));
	const bool bSpread = static_cast<EStart>(State.range(1)) == EStart::Arrivals;
	const int64 MemoryBefore = HeapBytesInUse();
	FOfficialServer Server(NumPlayers);
	double JoinSeconds = 0.0;
	if (!Server.JoinAll(JoinSeconds))
	{
		State.SkipWithError("not every player joined and got its pawn");
		return;
	}
	const int64 MemoryJoined = HeapBytesInUse();
	if (bSpread)
	{
		Server.SpreadAsArrivals();
	}
	// Walking before the measure, so that the rooms around everyone are streamed in and every client has every
	// walker in view: a crowd at the start cell needs a few seconds at the client send rate for that. Spread players
	// need many more rooms than the generator builds in a frame: they get 20 s, and the measure ends before the
	// sessions' first revalidation, which the scripted account service does not answer.
	for (int32 Frame = 0; Frame < (bSpread ? 30 * 20 : 30 * 5); ++Frame)
	{
		Server.Walk();
		Server.TickFrame();
	}
	const int64 BytesBefore = Server.GetBytesSent();
	const int64 PacketsBefore = Server.GetPacketsSent();
	int64 Frames = 0;
	double LagSum = 0.0;
	double LagMax = 0.0;
	int64 LagSamples = 0;
	int64 Missing = 0;
	std::vector<double> FrameMs;
	std::vector<double> NavigationMs;
	const FNavigationTileStats NavigationBefore = Server.GetNavigationStats();
	for (auto _ : State)
	{
		Server.Walk();
		const double Seconds = Server.TickFrame();
		State.SetIterationTime(Seconds);
		FrameMs.push_back(Seconds * 1e3);
		NavigationMs.push_back(Server.GetNavigationStats().LastTickSeconds * 1e3);
		Server.SampleCopyLag(LagSum, LagMax, LagSamples, Missing);
		++Frames;
	}
	const FNavigationTileStats NavigationAfter = Server.GetNavigationStats();
	const double Seconds = static_cast<double>(Frames) * FrameSeconds;
	const double Payload = static_cast<double>(Server.GetBytesSent() - BytesBefore);
	const double Packets = static_cast<double>(Server.GetPacketsSent() - PacketsBefore);
	State.counters["Connected"] = Server.GetNumConnected();
	// The frames one by one: the mean alone hides the frames a server stalls on.
	State.counters["FrameP50Ms"] = Percentile(FrameMs, 0.5);
	State.counters["FrameP95Ms"] = Percentile(FrameMs, 0.95);
	State.counters["FrameWorstMs"] = Percentile(FrameMs, 1.0);
	// The navigation's share of the game thread, its tiles at the end and the tile builds swapped in while measured.
	State.counters["NavMeanMs"] = NavigationMs.empty() ? 0.0 : std::accumulate(NavigationMs.begin(), NavigationMs.end(), 0.0) / NavigationMs.size();
	State.counters["NavWorstMs"] = Percentile(NavigationMs, 1.0);
	State.counters["NavTiles"] = NavigationAfter.NumTiles;
	State.counters["NavTilesBuilt"] = static_cast<double>(NavigationAfter.NumTilesBuilt - NavigationBefore.NumTilesBuilt);
	State.counters["NavTilesPending"] = NavigationAfter.NumPending;
	State.counters["BytesPerSecondPerClient"] = Payload / Seconds / NumPlayers;
	// With the IPv4 and UDP headers of every datagram (the packets already carry their GCM tag).
	State.counters["WireBytesPerSecondPerClient"] = (Payload + Packets * FPacketConnection::UdpIpHeaderBytes) / Seconds / NumPlayers;
	// The copies follow: how far (cm) a client's copy of another walker is behind it, on average and at worst
	// (walkers cover 10 cm a frame), and copies of walkers within relevance a client did not have.
	State.counters["CopyLagCm"] = LagSamples > 0 ? LagSum / static_cast<double>(LagSamples) : 0.0;
	State.counters["MaxCopyLagCm"] = LagMax;
	State.counters["MissingCopies"] = static_cast<double>(Missing);
	State.counters["JoinServerMsPerPlayer"] = JoinSeconds * 1e3 / NumPlayers;
	// Heap in use after the joins, per player; the client worlds live in the same process, so this is the server's
	// share and the client's together.
	State.counters["HeapKBPerPlayer"] = static_cast<double>(MemoryJoined - MemoryBefore) / 1024.0 / NumPlayers;
}
BENCHMARK(BM_DedicatedServerWithWalkingPlayers)
	->ArgNames({"players", "spread"})
	->ArgsProduct({{1, 16, 32, 64, 128}, {0, 1}})
	->Iterations(150)
	->UseManualTime()
	->Unit(benchmark::kMicrosecond);
} // namespace

int main(int argc, char** argv)
{
	std::filesystem::create_directories(GetSavedDir());
	FCommandLine::Set(*GetCommandLineText());
	FConfigCacheIni::InitializeConfigSystem();
	benchmark::Initialize(&argc, argv);
	benchmark::RunSpecifiedBenchmarks();
	benchmark::Shutdown();
	FConfigCacheIni::ShutdownConfigSystem();
	std::error_code Ignored;
	std::filesystem::remove_all(GetSavedDir(), Ignored);
	return 0;
}
