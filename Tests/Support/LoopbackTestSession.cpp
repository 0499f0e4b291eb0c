/*
 * Plays a networked game session inside one process: it makes server and client worlds, joins them
 * through net drivers on an in-process network and steps them together on one test clock. The
 * usual order is CreateServerWorld, Listen, AddClient, then Run or RunUntil, which both go through
 * TickOnce. Shutdown destroys the clients and the server world the session made, then collects
 * garbage.
 */
#include "Support/LoopbackTestSession.h"

#include "CoreUObject/GarbageCollection.h"
#include "Engine/GameFramework/GameInstance.h"
#include "Engine/GameFramework/GameModeBase.h"
#include "Engine/GameFramework/PlayerController.h"
#include "Engine/Replication/NetConnection.h"
#include "Engine/World/World.h"
#include "Net/URL.h"

namespace
{
// The port here has to equal ServerPort: Listen opens its endpoint on that port, and clients
// travel to this address.
const TCHAR* const ServerAddress = TEXT("127.0.0.1:7777");
}

FLoopbackTestSession::FLoopbackTestSession(uint64 NetworkSeed, FTestClock* ExternalClock) : Network(NetworkSeed)
{
	// Clock is non-null from here on. An external clock stays the caller's and must outlive the
	// session.
	if (!ExternalClock)
	{
		OwnedClock = std::make_unique<FTestClock>(5000.0);
		ExternalClock = OwnedClock.get();
	}
	Clock = ExternalClock;
}

FLoopbackTestSession::~FLoopbackTestSession()
{
	Shutdown();
}

UWorld* FLoopbackTestSession::CreateServerWorld(UClass* GameModeClass, const std::function<void(AGameModeBase&)>& Configure)
{
	UWorld* World = UWorld::CreateWorld(EWorldType::Game, false);
	// Recorded before the game mode is spawned, so Shutdown still destroys the world when the
	// spawn fails and null is returned.
	ServerWorld = World;
	bOwnsServerWorld = true;
	AGameModeBase* GameMode = UGameInstance::SpawnGameMode(GameModeClass, World);
	if (!GameMode)
	{
		return nullptr;
	}
	if (Configure)
	{
		Configure(*GameMode);
	}
	World->AuthorityGameMode = GameMode;
	World->InitializeActorsForPlay(FURL());
	World->BeginPlay();
	return World;
}

bool FLoopbackTestSession::Listen(UWorld* World, FString& OutError)
{
	// Ownership is not taken here: a world the caller made is ticked by the session but left for
	// the caller to destroy.
	ServerWorld = World;
	ServerEndpoint = Network.CreateEndpoint(ServerPort);
	ServerDriver = NewObject<UNetDriver>(World);
	if (ConfigureServerDriver)
	{
		ConfigureServerDriver(*ServerDriver);
	}
	return ServerDriver->InitListen(World, FURL(ServerAddress), OutError, ServerEndpoint.get());
}

FLoopbackTestSession::FClient& FLoopbackTestSession::AddClient(const FString& Options, const FString& UniqueId, UGameInstance* GameInstance,
	FString& OutError)
{
	FClient& Client = Clients.emplace_back();
	constexpr uint32 ClientHostsBase = 0x0A000001;
	// The new client is already counted, so the first one gets 0x0A000001 + 1, which is 10.0.0.2.
	Client.Endpoint = bClientsOnOwnHosts ? Network.CreateEndpointAt(FNetAddress(ClientHostsBase + static_cast<uint32>(Clients.size()), 40000))
										 : Network.CreateEndpoint();
	Client.World = UWorld::CreateWorld(EWorldType::Game, false);
	Client.World->SetGameInstance(GameInstance);
	Client.World->InitializeActorsForPlay(FURL());
	Client.World->BeginPlay();
	Client.Driver = NewObject<UNetDriver>(Client.World);
	Client.Driver->ClientSettings.UniqueId = UniqueId;
	if (ConfigureClientDriver)
	{
		ConfigureClientDriver(*Client.Driver);
	}
	// The client stays in Clients whether or not the connection starts, so the caller learns of a
	// failure through OutError.
	Client.Driver->InitConnect(Client.World, FURL(*(FString(ServerAddress) + Options)), OutError, Client.Endpoint.get());
	return Client;
}

bool FLoopbackTestSession::HasJoined(const FClient& Client)
{
	return Client.Driver && Client.Driver->ServerConnection && Client.Driver->ServerConnection->PlayerController != nullptr;
}

void FLoopbackTestSession::RemoveClient(int32 Index)
{
	if (Index < 0 || Index >= static_cast<int32>(Clients.size()))
	{
		return;
	}
	const auto Leaving = Clients.begin() + Index;
	// The world goes before the entry is erased, because the entry owns the endpoint the driver
	// was given.
	Leaving->World->DestroyWorld(false);
	Clients.erase(Leaving);
}

void FLoopbackTestSession::TickOnce(double Step)
{
	// The clock moves first, so the hook and all worlds see the same new time within a step.
	Clock->Advance(Step);
	if (BeforeWorldsTick)
	{
		BeforeWorldsTick();
	}
	if (ServerWorld)
	{
		ServerWorld->Tick(LEVELTICK_All, static_cast<float>(Step));
	}
	for (FClient& Client : Clients)
	{
		Client.World->Tick(LEVELTICK_All, static_cast<float>(Step));
	}
}

void FLoopbackTestSession::Run(double Seconds, double Step)
{
	// Only whole steps are made: 0.9 seconds with a step of 0.25 gives four ticks and moves the
	// clock by 1.0. Step must be positive for the loop to end.
	for (double Elapsed = 0.0; Elapsed < Seconds; Elapsed += Step)
	{
		TickOnce(Step);
	}
}

bool FLoopbackTestSession::RunUntil(const std::function<bool()>& Done, double MaxSeconds, double Step)
{
	// Done is asked before each tick, so a condition that already holds costs no time. It is asked
	// again after the loop and should give the same answer when repeated.
	for (double Elapsed = 0.0; !Done() && Elapsed < MaxSeconds; Elapsed += Step)
	{
		TickOnce(Step);
	}
	return Done();
}

void FLoopbackTestSession::Shutdown()
{
	// Makes a repeated call, such as the destructor's after an explicit Shutdown, return without
	// another garbage collection.
	if (Clients.empty() && !(ServerWorld && bOwnsServerWorld))
	{
		return;
	}
	for (FClient& Client : Clients)
	{
		Client.World->DestroyWorld(false);
	}
	Clients.clear();
	if (ServerWorld && bOwnsServerWorld)
	{
		ServerWorld->DestroyWorld(false);
	}
	// Cleared before the collection, so no pointer is left to an object it frees; ServerController
	// and FindClientCopy then return null.
	ServerWorld = nullptr;
	ServerDriver = nullptr;
	bOwnsServerWorld = false;
	CollectGarbage();
}

APlayerController* FLoopbackTestSession::ServerController(int32 Index) const
{
	const UNetConnection* Connection = ServerDriver && ServerDriver->ClientConnections.IsValidIndex(Index) ? ServerDriver->ClientConnections[Index].Get() : nullptr;
	return Connection ? Connection->PlayerController.Get() : nullptr;
}

AActor* FLoopbackTestSession::FindClientCopy(const FClient& Client, const AActor* ServerActor) const
{
	// The server's package map turns the actor into a number, and the client's map turns that
	// number into its own copy. Zero means the server has no GUID for the actor.
	const uint32 NetGUID = ServerDriver ? ServerDriver->GetPackageMap().FindNetGUID(ServerActor) : 0;
	return NetGUID ? Client.Driver->GetPackageMap().GetActorFromNetGUID(NetGUID) : nullptr;
}
