#pragma once

#include "Core/PlatformTime.h"
#include "Core/String.h"
#include "CoreUObject/Casts.h"
#include "Engine/GameFramework/Actor.h"
#include "Engine/Replication/NetDriver.h"
#include "Net/LoopbackNetwork.h"

#include <deque>
#include <functional>
#include <memory>

class AGameModeBase;
class APlayerController;
class UClass;
class UGameInstance;
class UWorld;

// A server world and client worlds in one process on the in-process network, ticked together on a test clock: the
// set-up of every test that plays a session over the network without sockets.
class FLoopbackTestSession
{
public:
	struct FClient
	{
		UWorld* World = nullptr;
		UNetDriver* Driver = nullptr;
		std::unique_ptr<FLoopbackTransport> Endpoint;
	};

	static constexpr uint16 ServerPort = 7777;

	// NetworkSeed seeds the in-process network. Without an external clock the session keeps its own, from 5000 s.
	explicit FLoopbackTestSession(uint64 NetworkSeed = 3, FTestClock* ExternalClock = nullptr);
	~FLoopbackTestSession();
	FLoopbackTestSession(const FLoopbackTestSession&) = delete;
	FLoopbackTestSession& operator=(const FLoopbackTestSession&) = delete;

	// A game world ready for play whose game mode is of GameModeClass, configured by Configure before play starts;
	// the session destroys it. Null when the game mode cannot be made.
	UWorld* CreateServerWorld(UClass* GameModeClass, const std::function<void(AGameModeBase&)>& Configure = nullptr);
	// World (made by CreateServerWorld, or the caller's) listens on ServerPort.
	bool Listen(UWorld* World, FString& OutError);
	// A client world ready for play, with GameInstance when given, connecting with Options (what follows the port in
	// the travel URL) and UniqueId. OutError says why it could not start connecting.
	FClient& AddClient(const FString& Options, const FString& UniqueId, UGameInstance* GameInstance, FString& OutError);
	// The client has a player controller from the server.
	static bool HasJoined(const FClient& Client);
	// The client leaves as a player quitting does (its driver says goodbye) and its world is destroyed. References to
	// the other clients stay valid when the first or the last one leaves.
	void RemoveClient(int32 Index);

	// Ticks every world Step seconds on; BeforeWorldsTick, when set, runs first (after the clock moved).
	void TickOnce(double Step);
	void Run(double Seconds, double Step = 0.01);
	bool RunUntil(const std::function<bool()>& Done, double MaxSeconds = 3.0, double Step = 0.01);

	// Destroys the worlds the session made and collects garbage; the destructor does it too.
	void Shutdown();

	// The server's controller of a client (by join order).
	APlayerController* ServerController(int32 Index) const;
	// The client's copy of a server actor, found through the net GUIDs.
	AActor* FindClientCopy(const FClient& Client, const AActor* ServerActor) const;
	template <typename T>
	T* ClientCopy(const FClient& Client, const AActor* ServerActor) const
	{
		return Cast<T>(FindClientCopy(Client, ServerActor));
	}

	FTestClock& GetClock() { return *Clock; }

	std::function<void()> BeforeWorldsTick;
	// Runs on the server's net driver before it listens (its settings, for instance).
	std::function<void(UNetDriver& Driver)> ConfigureServerDriver;
	// Runs on each new client's net driver before it connects (its settings, for instance).
	std::function<void(UNetDriver& Driver)> ConfigureClientDriver;
	// Each client joins from a host of its own (10.0.x.y) rather than from another port of 127.0.0.1, as players
	// do, so the server's per-address limits see one player per address.
	bool bClientsOnOwnHosts = false;
	FLoopbackNetwork Network;
	UWorld* ServerWorld = nullptr;
	UNetDriver* ServerDriver = nullptr;
	// A deque, so references to earlier clients stay valid as more join.
	std::deque<FClient> Clients;

private:
	std::unique_ptr<FTestClock> OwnedClock;
	FTestClock* Clock = nullptr;
	std::unique_ptr<FLoopbackTransport> ServerEndpoint;
	bool bOwnsServerWorld = false;
};
