/*
 * Runs a dedicated-server world and its client worlds in one process, with HTTP answered by a
 * scripted transport and time moved on in fixed frames. The constructor builds the server and
 * starts listening, JoinAll or Join brings players in, and the caller then alternates Walk or
 * WalkSquares with TickFrame. Players, Starts, StartTimes, PlayerNumbers and the session's clients
 * are matched by index, so joining appends to them and Leave removes the same index from each.
 * Only the server world's tick is timed.
 */
#include "OfficialServer.h"

#include <benchmark/benchmark.h>

#include "Core/Base64.h"
#include "Core/CommandLine.h"
#include "Core/ConfigCacheIni.h"
#include "Core/Math/RandomStream.h"
#include "Core/PlatformTime.h"
#include "CoreUObject/GarbageCollection.h"
#include "CoreUObject/UObjectGlobals.h"
#include "Engine/GameFramework/GameEngine.h"
#include "Engine/GameFramework/GameSession.h"
#include "Engine/GameFramework/Pawn.h"
#include "Engine/GameFramework/PlayerController.h"
#include "Engine/Movement/PawnMovementComponent.h"
#include "Engine/Replication/NetConnection.h"
#include "Engine/Replication/NetDriver.h"
#include "Engine/Replication/PackageMap.h"
#include "Engine/World/World.h"
#include "Http/HttpManager.h"
#include "Http/HttpModule.h"
#include "Net/PacketConnection.h"
#include "Ostrel_Grove/Framework/OstrelGameInstance.h"
#include "Ostrel_Grove/Framework/OstrelGameMode.h"
#include "Ostrel_Grove/Framework/OstrelPlayerState.h"
#include "Ostrel_Grove/Generation/OstrelLevelGenerator.h"
#include "Ostrel_Grove/Generation/OstrelLevelTheme.h"
#include "Ostrel_Grove/Persistence/OstrelSessionLease.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <fstream>
#include <string>

#include <malloc.h>
#include <unistd.h>

namespace
{
using OfficialServer::FrameSeconds;

constexpr const TCHAR* ServiceURL = TEXT("https://accounts.test/ostrel");
// A four-digit player number follows each prefix, and PlayerNamedIn reads it back at the first
// place the prefix occurs in a request body.
constexpr const TCHAR* CredentialPrefix = TEXT("join-credential-");
constexpr const TCHAR* SessionPrefix = TEXT("session-");
constexpr double WalkSpeed = 300.0;
// A client must have a copy of every walker within this share of the walker's relevance distance (squared): at
// the edge, a channel opened this frame may not have arrived yet.
constexpr double WellWithinRelevance = 0.9;

// Fills up to Length characters; a Prefix that is already as long comes back unchanged, not cut.
FString Padded(const FString& Prefix, int32 Length, TCHAR Fill)
{
	FString Text = Prefix;
	while (Text.Len() < Length)
	{
		Text += FString::ChrN(1, Fill);
	}
	return Text;
}

// Player 7 gets join-credential-0007- (21 characters) followed by 22 fill characters. Player
// numbers must stay below 10000, as PlayerNamedIn reads four digits.
FString JoinCredential(int32 Player)
{
	return Padded(FString::Printf(TEXT("%s%04d-"), CredentialPrefix, Player), 43, TEXT('c'));
}

FString ServerSession(int32 Player)
{
	return Padded(FString::Printf(TEXT("%s%04d-"), SessionPrefix, Player), FOstrelSessionLease::ServerSessionLength, TEXT('x'));
}

// The redeem reply and AddClient both take the key from here, so server and client hold the same
// bytes.
TArray<uint8> ConnectionKey()
{
	TArray<uint8> Key;
	for (int32 Index = 0; Index < 32; ++Index)
	{
		Key.Add(static_cast<uint8>(0xA0 + Index));
	}
	return Key;
}

// The player number written after Prefix in a request's body (a join credential or a server session), or -1.
int32 PlayerNamedIn(const FFakeHttpRequestRecord& Request, const TCHAR* Prefix)
{
	const FString Body = Request.GetContentAsString();
	const int32 At = Body.Find(Prefix);
	if (At == INDEX_NONE)
	{
		return -1;
	}
	// A body with join-credential-0012- gives 12. Text that is not a number gives -1, which both
	// responders turn into a refusal.
	const FString Digits = Body.Mid(At + FString(Prefix).Len(), 4);
	return Digits.IsNumeric() ? FCString::Atoi(*Digits) : -1;
}

// Unit vectors spread evenly round a circle in the XY plane: index 1 of 4 is a quarter turn, (0,
// 1, 0). A Count of zero is treated as one to keep the division valid.
FVector Heading(int32 Index, int32 Count)
{
	const double Angle = 2.0 * 3.14159265358979 * Index / std::max(Count, 1);
	return FVector(std::cos(Angle), std::sin(Angle), 0.0);
}
} // namespace

namespace OfficialServer
{
int64 HeapBytesInUse()
{
	// Large allocations are mapped on their own and counted in hblkhd, not in uordblks, so the two
	// are added. The fields of mallinfo2 are size_t and do not wrap at 2 GB as those of mallinfo
	// do.
	const struct mallinfo2 Info = ::mallinfo2();
	return static_cast<int64>(Info.uordblks + Info.hblkhd);
}

int64 ResidentBytes()
{
	std::ifstream Statm("/proc/self/statm");
	long long Pages = 0;
	long long Resident = 0;
	// The first number is the total program size and is read only to get to the second, the
	// resident pages. If the file cannot be read, the result is 0.
	Statm >> Pages >> Resident;
	return static_cast<int64>(Resident) * ::sysconf(_SC_PAGESIZE);
}

const std::filesystem::path& GetSavedDir()
{
	// The process id keeps runs at the same time apart. The path is worked out once, so Startup
	// and Shutdown name the same folder.
	static const std::filesystem::path Dir = std::filesystem::temp_directory_path() / ("ostrel-server-bench-" + std::to_string(::getpid()));
	return Dir;
}

void Startup()
{
	std::filesystem::create_directories(GetSavedDir());
	// Set before the config system starts, so that the saved folder is already on the command line
	// by then.
	FCommandLine::Set(*(FString(TEXT("-server -SavedDir=")) + FString(GetSavedDir().string().c_str())));
	FConfigCacheIni::InitializeConfigSystem();
}

void Shutdown()
{
	FConfigCacheIni::ShutdownConfigSystem();
	std::error_code Ignored;
	// The error_code overload does not throw, so a folder that cannot be deleted does not end the
	// run with an exception.
	std::filesystem::remove_all(GetSavedDir(), Ignored);
}

int RunBenchmarks(int argc, char** argv)
{
	Startup();
	// Initialize takes argc by address because it removes the flags it recognises. The unqualified
	// Shutdown below is this namespace's own, not the library's.
	benchmark::Initialize(&argc, argv);
	benchmark::RunSpecifiedBenchmarks();
	benchmark::Shutdown();
	Shutdown();
	return 0;
}
} // namespace OfficialServer

// Ticks until Done holds or MaxSeconds of simulated time have gone by; 30 seconds are about 900
// frames, however long they take to run. Done is tested before each frame, so a condition already
// met costs no tick, and again at the end, so one met in the last frame counts. The tick time is
// added to OutServerSeconds, which the caller must have initialised.
template <typename FDone>
bool FOfficialServer::RunTimedUntil(FDone&& Done, double MaxSeconds, double& OutServerSeconds)
{
	for (double Elapsed = 0.0; !Done() && Elapsed < MaxSeconds; Elapsed += FrameSeconds)
	{
		OutServerSeconds += TickFrame();
	}
	return Done();
}

FOfficialServer::FOfficialServer(int32 InMaxPlayers, ETheme InTheme) : Session(7), MaxPlayers(InMaxPlayers), ThemeKind(InTheme)
{
	// Installed before the game instance and game mode exist, so that their requests meet the
	// scripted transport. A request without a route stays pending.
	FHttpModule::Get().SetTransport(Fake.ToSharedPtr());
	Fake->SetDefaultReply(FFakeHttpReply::NeverAnswer());
	// The account service redeems each player's join credential for that player's server session, and confirms the
	// session (at admission and at every revalidation) as that player's account.
	Fake->SetRouteResponder(TEXT("POST"), FString(ServiceURL) + TEXT("/join/redeem"), [](const FFakeHttpRequestRecord& Request) {
		const int32 Player = PlayerNamedIn(Request, CredentialPrefix);
		return Player < 0 ? FFakeHttpReply::Respond(403, TEXT("{}"))
						  : FFakeHttpReply::Respond(200, FString::Printf(TEXT("{\"server_session\":\"%s\",\"encryption_key\":\"%s\"}"),
															  *ServerSession(Player), *FBase64::Encode(ConnectionKey())));
	});
	Fake->SetRouteResponder(TEXT("POST"), FString(ServiceURL) + TEXT("/validate"), [](const FFakeHttpRequestRecord& Request) {
		const int32 Player = PlayerNamedIn(Request, SessionPrefix);
		// An unknown session gets a normal 200 whose body says it is not valid, whereas the redeem
		// route answers 403.
		return Player < 0 ? FFakeHttpReply::Respond(200, TEXT("{\"valid\":false}"))
						  : FFakeHttpReply::Respond(200,
								FString::Printf(TEXT("{\"valid\":true,\"account_id\":\"acct-%d\",\"display_name\":\"Walker %d\"}"), Player, Player));
	});

	// The public address, whenever the server asks for it again.
	Fake->SetRouteReply(TEXT("GET"), TEXT("https://api.ipify.org"), FFakeHttpReply::Respond(200, TEXT("203.0.113.7")));

	Engine = NewObject<UGameEngine>(GetTransientPackage());
	// This class is no UObject, so the collector does not see its Engine pointer; the root set
	// keeps the engine alive until the destructor takes it out.
	Engine->AddToRoot();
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
	// These fields are assigned after InitGame, so they replace any values it leaves there.
	GameMode->LoginDatabaseURL = ServiceURL;
	GameMode->LoginDatabaseServerKey = TEXT("server-key-0123456789abcdef0123456789");
	GameMode->AuthorisedServerIP = TEXT("203.0.113.7");
	// Each player's profile is applied here rather than fetched (the account service's profile route is not
	// scripted).
	GameMode->LoginDatabaseProfilePath.Empty();

	Theme = ThemeKind == ETheme::ShippedLevel0 ? GameInstance->FindRegisteredThemeByStableId(TEXT("Level0")) : nullptr;
	// Taken for the default kind, and also when no theme is registered under Level0.
	if (!Theme)
	{
		Theme = NewObject<UOstrelLevelTheme>(GetTransientPackage());
		Theme->LevelId = EOstrelLevelId::Level0;
	}
	Generator = Cast<AOstrelLevelGenerator>(World->SpawnActor(AOstrelLevelGenerator::StaticClass()));
	// The theme is in place before BeginPlay, so the generator never starts play without one.
	Generator->CurrentTheme = Theme;
	World->InitializeActorsForPlay(FURL());
	World->BeginPlay();
	// The same address as AuthorisedServerIP and as the scripted lookup reply, so a later lookup
	// gives no different answer.
	GameMode->ResolvedPublicIP = TEXT("203.0.113.7");
	GameMode->bPublicIPResolved = true;
	// A server configured for this many players (play has made its game session).
	GameMode->GameSession->MaxPlayers = MaxPlayers;
	Session.bClientsOnOwnHosts = true;
	bListening = Session.Listen(World, Error);
	Session.BeforeWorldsTick = [] { FHttpModule::Get().GetHttpManager().Tick(0.0f); };
}

// Tears down clients first, then the server world, and takes the engine off the root set before
// the collection so that it can be freed. The scripted transport goes last, so requests made
// during the teardown still go to it.
FOfficialServer::~FOfficialServer()
{
	// The session's collection may already free a client's game instance; one that its local player's subsystems
	// keep is shut down as its process would end.
	TArray<TWeakObjectPtr<UGameInstance>> ClientInstances;
	for (const FLoopbackTestSession::FClient& Client : Session.Clients)
	{
		ClientInstances.Add(Client.World->GetGameInstance());
	}
	Session.Shutdown();
	for (const TWeakObjectPtr<UGameInstance>& Instance : ClientInstances)
	{
		if (Instance.IsValid())
		{
			Instance->Shutdown();
		}
	}
	World->DestroyWorld(false);
	Engine->RemoveFromRoot();
	CollectGarbage();
	FHttpModule::Get().SetTransport(nullptr);
}

// The credential is put both in the game instance and in the connect options, and the instance
// must be complete before it is handed to the session. PlayerNumbers grows here, but Players,
// Starts and StartTimes only in ReleaseHeldPlayers, so the lists differ in length in between.
void FOfficialServer::AddClient(int32 Player)
{
	UOstrelGameInstance* Instance = NewObject<UOstrelGameInstance>(GetTransientPackage());
	Instance->JoinToken = JoinCredential(Player);
	Instance->JoinEncryptionKey = ConnectionKey();
	Instance->JoinCredentialExpiresAt = FPlatformTime::Seconds() + 600.0;
	FString Error;
	if (ThemeKind == ETheme::ShippedLevel0)
	{
		// The player's own controller, which builds the client's rooms and finishes its arrivals.
		Instance->CreateLocalPlayer(0, Error, false);
	}
	Session.AddClient(FString(TEXT("?EncryptionToken=")) + JoinCredential(Player), FString::Printf(TEXT("player-%d"), Player), Instance, Error);
	PlayerNumbers.Add(Player);
}

// Waits for every connected client to hold a session lease, completes the login of those not yet
// in Players, then waits until each client sees its own pawn. Each wait has a limit of 30
// simulated seconds.
bool FOfficialServer::ReleaseHeldPlayers(double& OutServerSeconds)
{
	auto CountHeld = [this] {
		int32 Held = 0;
		for (const UNetConnection* Connection : Session.ServerDriver->ClientConnections)
		{
			APlayerController* PC = Connection ? Connection->PlayerController.Get() : nullptr;
			Held += PC && GameMode->SessionLeases.Contains(TWeakObjectPtr<APlayerController>(PC)) ? 1 : 0;
		}
		return Held;
	};
	// Counts the clients of earlier waves too: the second full wave waits for 64 leases, then
	// finishes just the 32 new players.
	const int32 Expected = static_cast<int32>(Session.Clients.size());
	if (!RunTimedUntil([&] { return CountHeld() == Expected; }, 30.0, OutServerSeconds))
	{
		return false;
	}
	// The profile's application, then the release.
	for (const UNetConnection* Connection : Session.ServerDriver->ClientConnections)
	{
		APlayerController* PC = Connection->PlayerController.Get();
		if (Players.Contains(TWeakObjectPtr<APlayerController>(PC)))
		{
			continue;
		}
		Cast<AOstrelPlayerState>(PC->GetPlayerState())->SetServerProfileSnapshot(TEXT("profile"), TEXT("slot"), TEXT("Level0"));
		// The profile reply gives the player its life before the pawn is placed.
		GameMode->PlayerLifeIds.Add(TWeakObjectPtr<APlayerController>(PC), ++LivesGiven);
		// Comes after the profile snapshot and the life id, which stand in for the profile reply
		// that the constructor switched off. Life ids start at 1 and are not reused by this
		// server.
		GameMode->FinalizePlayerLogin(PC);
		Players.Add(PC);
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
	// Added before the checks below, so the time also counts when the method returns false.
	OutServerSeconds += ReleaseSeconds;
	// Records only the players without a start yet. StartTimes takes the walking clock, which Walk
	// and WalkSquares advance, so a late joiner sets out at distance zero. The wait above looked
	// at the clients' copies; this reads the server's pawns.
	while (Starts.Num() < Players.Num())
	{
		const APlayerController* PC = Players[Starts.Num()].Get();
		if (!PC || !PC->GetPawn())
		{
			return false;
		}
		Starts.Add(PC->GetPawn()->GetActorLocation());
		StartTimes.Add(Time);
	}
	return bSeen && Players.Num() == Expected;
}

bool FOfficialServer::JoinAll(double& OutServerSeconds)
{
	OutServerSeconds = 0.0;
	if (!bListening)
	{
		return false;
	}
	// In waves, as the server lets only so many logins be under way at once.
	for (int32 First = 0; First < MaxPlayers; First += JoinWaveSize)
	{
		// With 70 players the waves are 32, 32 and 6. If a wave fails, the players of earlier
		// waves stay connected.
		for (int32 Player = First; Player < FMath::Min(First + JoinWaveSize, MaxPlayers); ++Player)
		{
			AddClient(Player);
		}
		if (!ReleaseHeldPlayers(OutServerSeconds))
		{
			return false;
		}
	}
	return true;
}

bool FOfficialServer::Join(int32 Player, double& OutServerSeconds)
{
	OutServerSeconds = 0.0;
	if (!bListening)
	{
		return false;
	}
	AddClient(Player);
	return ReleaseHeldPlayers(OutServerSeconds);
}

bool FOfficialServer::Leave(int32 Index)
{
	if (!Players.IsValidIndex(Index))
	{
		return false;
	}
	// Copied, as the entry in Players is removed before the wait below still needs it. The game
	// instance is likewise fetched before RemoveClient takes the client away.
	const TWeakObjectPtr<APlayerController> Leaving = Players[Index];
	UGameInstance* LeavingInstance = Session.Clients[Index].World->GetGameInstance();
	Session.RemoveClient(Index);
	// The client's process ends with its game instance.
	LeavingInstance->Shutdown();
	// RemoveAt moves later entries down by one in each list, which keeps the indices matched.
	Players.RemoveAt(Index);
	Starts.RemoveAt(Index);
	StartTimes.RemoveAt(Index);
	PlayerNumbers.RemoveAt(Index);
	double Ignored = 0.0;
	// Either sign is enough: the controller is gone, or its lease is. The wait ends after 10
	// simulated seconds.
	return RunTimedUntil(
		[&] {
			return !Leaving.IsValid() || !GameMode->SessionLeases.Contains(Leaving);
		},
		10.0, Ignored);
}

void FOfficialServer::SpreadAsArrivals()
{
	const double Room = Theme->RoomSize;
	const int32 Spread = FMath::Clamp(Theme->ArrivalSpreadCells, 1, 512);
	const double Separation = FMath::Clamp(Theme->ArrivalSeparationCells, 0, 128) * Room;
	// The fixed seed gives the same layout on every run with the same starts and theme.
	FRandomStream Stream(2401);
	TArray<FVector> Placed;
	for (int32 Index = 0; Index < Starts.Num(); ++Index)
	{
		for (int32 Attempt = 0; Attempt < 128; ++Attempt)
		{
			// Maps a fraction in 0 to 1 onto -Spread to Spread: with Spread 2, 0.5 gives 2 - 2 = 0
			// and 0.99 gives 4 - 2 = 2. Y is drawn before X, and swapping them would change the
			// layout.
			const int32 Y = static_cast<int32>(Stream.GetFraction() * (2 * Spread + 1)) - Spread;
			const int32 X = static_cast<int32>(Stream.GetFraction() * (2 * Spread + 1)) - Spread;
			const FVector Centre(Starts[0].X + X * Room, Starts[0].Y + Y * Room, Starts[Index].Z);
			// With rooms of 800 and a separation of one cell, centres must be at least 400 + 800 =
			// 1200 apart.
			const bool bClear =
				!Placed.ContainsByPredicate([&](const FVector& Other) { return FVector::Dist2D(Other, Centre) < Room / 2.0 + Separation; });
			if (bClear)
			{
				Placed.Add(Centre);
				break;
			}
		}
	}
	// All or nothing: a player who found no cell in 128 attempts leaves Placed short, and its
	// entries would no longer match the players. The pawns themselves move at the next Walk, which
	// works from Starts.
	if (Placed.Num() == Starts.Num())
	{
		Starts = Placed;
	}
}

void FOfficialServer::Walk()
{
	Time += FrameSeconds;
	for (int32 Index = 0; Index < Players.Num(); ++Index)
	{
		APawn* Pawn = Players[Index].IsValid() ? Players[Index]->GetPawn() : nullptr;
		if (!Pawn)
		{
			continue;
		}
		const FVector Direction = Heading(Index, Players.Num());
		// Computed from the start and the time walked, not from the last position, so steps do not
		// add up rounding errors: two seconds after its start a pawn is 600 units out.
		Pawn->SetActorLocation(Starts[Index] + Direction * (WalkSpeed * (Time - StartTimes[Index])));
		if (UPawnMovementComponent* Movement = Pawn->GetMovementComponent())
		{
			// SetActorLocation moves the pawn without giving it a velocity, so the matching one is
			// written to the movement component.
			Movement->Velocity = Direction * WalkSpeed;
		}
	}
}

// Moves each pawn 300 / 30 = 10 units per call and does not read Starts, so a pawn placed
// elsewhere carries on from there. LegSeconds must be above zero, as it divides the time walked.
void FOfficialServer::WalkSquares(double LegSeconds)
{
	Time += FrameSeconds;
	for (int32 Index = 0; Index < Players.Num(); ++Index)
	{
		APawn* Pawn = Players[Index].IsValid() ? Players[Index]->GetPawn() : nullptr;
		if (!Pawn)
		{
			continue;
		}
		// A step on from wherever the pawn is (another level's floor after an exit or a fall), along the current leg.
		const int32 Legs = static_cast<int32>((Time - StartTimes[Index]) / LegSeconds);
		// Uses the player's own number and the configured maximum rather than the list index, so
		// the heading stays the same when others leave.
		FVector Direction = Heading(PlayerNumbers[Index], std::max(MaxPlayers, 1));
		// Four quarter turns end at the first heading, so only the remainder matters. With legs of
		// 10 seconds, 25 seconds walked are 2 full legs, and (1, 0) turns to (0, 1) and then to
		// (-1, 0).
		for (int32 Leg = 0; Leg < Legs % 4; ++Leg)
		{
			Direction = FVector(-Direction.Y, Direction.X, 0.0);
		}
		Pawn->SetActorLocation(Pawn->GetActorLocation() + Direction * (WalkSpeed * FrameSeconds));
		if (UPawnMovementComponent* Movement = Pawn->GetMovementComponent())
		{
			Movement->Velocity = Direction * WalkSpeed;
		}
	}
}

// The clock moves first, then HTTP replies are handled, then the server world ticks, then the
// clients. Reply handling, client ticks and garbage collection lie outside the measured span, so
// their cost does not count as server time.
double FOfficialServer::TickFrame()
{
	Session.GetClock().Advance(FrameSeconds);
	FHttpModule::Get().GetHttpManager().Tick(0.0f);
	const auto Start = std::chrono::steady_clock::now();
	World->Tick(LEVELTICK_All, static_cast<float>(FrameSeconds));
	const double Seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - Start).count();
	for (FLoopbackTestSession::FClient& Client : Session.Clients)
	{
		Client.World->Tick(LEVELTICK_All, static_cast<float>(FrameSeconds));
	}
	Engine->ConditionalCollectGarbage(static_cast<float>(FrameSeconds));
	return Seconds;
}

// Adds to the caller's totals without resetting them, so they must start at zero; the mean gap is
// the sum divided by the samples. A client without a pawn known to the server is skipped.
void FOfficialServer::SampleCopyLag(double& InOutLagSum, double& InOutLagMax, int64& InOutSamples, int64& InOutMissing) const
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
		for (const TWeakObjectPtr<APlayerController>& Player : Players)
		{
			const APawn* Pawn = Player.IsValid() ? Player->GetPawn() : nullptr;
			if (!Pawn || Pawn == Viewer)
			{
				continue;
			}
			// Goes from the server's pawn to its network id, and from that id to the client's
			// copy.
			const AActor* Copy = Client.Driver->GetPackageMap().GetActorFromNetGUID(ServerMap.FindNetGUID(Pawn));
			const FVector Where = Pawn->GetActorLocation();
			if (!Copy)
			{
				// The factor applies to the squared distance, so it is about 95% of the distance
				// itself: with a limit of 1000, a missing copy counts within about 949. A copy
				// that does exist is sampled at any distance.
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

int64 FOfficialServer::GetBytesSent() const
{
	return Session.ServerDriver->GetBytesSent();
}

int64 FOfficialServer::GetPacketsSent() const
{
	// Sums over the connections of the moment, so the packets of a client that has left drop out
	// of the total.
	int64 Packets = 0;
	for (const UNetConnection* Connection : Session.ServerDriver->ClientConnections)
	{
		Packets += Connection && Connection->GetPacketConnection() ? Connection->GetPacketConnection()->GetStats().PacketsSent : 0;
	}
	return Packets;
}

int32 FOfficialServer::GetNumConnected() const
{
	// Includes connections still logging in, which GetNumPlayers does not count until they are
	// released.
	return Session.ServerDriver->ClientConnections.Num();
}

FNavigationTileStats FOfficialServer::GetNavigationStats() const
{
	const UNavigationSystemV1* Navigation = UNavigationSystemV1::GetCurrent(World);
	// Without a navigation system the caller gets default-constructed stats.
	return Navigation ? Navigation->GetTileStats() : FNavigationTileStats();
}
