/*
 * Takes a world into network play: one method swaps the current world for an empty one connected
 * to a server, the other two start a listening driver on a world that already runs. A UNetDriver
 * is made with the world as its outer, and its settings are filled in before the Init call,
 * because that call builds the transport's client or server from them. Failures come back as false
 * with the reason in Error. On success the driver has registered itself with the world, which the
 * listening methods check so as not to start a second one.
 */
#include "Engine/GameFramework/Engine.h"

#include "Core/CommandLine.h"
#include "Core/Logging.h"
#include "Core/Parse.h"
#include "CoreUObject/GarbageCollection.h"
#include "CoreUObject/UObjectGlobals.h"
#include "Engine/Replication/NetDriver.h"
#include "Engine/World/World.h"
#include "Net/NetAddress.h"

bool UEngine::ConnectToServer(FWorldContext& WorldContext, const FURL& URL, FString& Error)
{
	// An address that cannot be connected to leaves the current world in place.
	FNetAddress Address;
	if (!FNetAddress::Parse(URL.GetHostPortString(), Address) || !Address.IsValid())
	{
		Error = FString::Printf(TEXT("'%s' is not an address to connect to."), *URL.GetHostPortString());
		return false;
	}
	if (UWorld* OldWorld = WorldContext.World())
	{
		// Play ends and the world is destroyed while the context still holds it; the collection
		// runs once the context has let go.
		OldWorld->EndPlay(EEndPlayReason::LevelTransition);
		OldWorld->DestroyWorld(true);
		WorldContext.SetCurrentWorld(nullptr);
		CollectGarbage(GARBAGE_COLLECTION_KEEPFLAGS);
	}
	// The client's world starts empty: the server's actors arrive through the net driver.
	UWorld* World = UWorld::CreateWorld(EWorldType::Game, true);
	if (!World)
	{
		Error = TEXT("No world could be made for the connection.");
		return false;
	}
	WorldContext.SetCurrentWorld(World);
	World->SetGameInstance(WorldContext.OwningGameInstance);
	World->URL = URL;
	World->InitializeActorsForPlay(URL);
	World->BeginPlay();
	UNetDriver* Driver = NewObject<UNetDriver>(World);
	// InitConnect builds its client from ClientSettings, so the id has to be in place before it.
	// Without the option the id is empty.
	Driver->ClientSettings.UniqueId = URL.GetOption(TEXT("UniqueId="), TEXT(""));
	if (!Driver->InitConnect(World, URL, Error))
	{
		return false;
	}
	// Reached only once the driver has started, so a failed attempt leaves LastURL as it was.
	WorldContext.LastURL = URL;
	UE_LOG(LogTemp, Log, TEXT("Connecting to %s."), *URL.GetHostPortString());
	return true;
}

bool UEngine::ListenForClients(UWorld* World, FURL URL, FString& Error)
{
	if (!World)
	{
		Error = TEXT("There is no world to listen for.");
		return false;
	}
	if (World->GetNetDriver())
	{
		return true;
	}
	// -Port= overrides the URL's port; 0 takes any free one.
	int32 Port = URL.Port;
	FString PortText;
	// Port keeps the URL's value when the option is absent. Text that is no number, or a number
	// such as 70000, fails the call.
	if (FParse::Value(FCommandLine::Get(), TEXT("Port="), PortText) && (!LexTryParseString(Port, *PortText) || Port < 0 || Port > 65535))
	{
		Error = FString::Printf(TEXT("-Port= needs a port number from 0 to 65535, not '%s'."), *PortText);
		return false;
	}
	URL.Port = Port;
	UNetDriver* Driver = NewObject<UNetDriver>(World);
	if (!Driver->InitListen(World, URL, Error))
	{
		return false;
	}
	UE_LOG(LogTemp, Log, TEXT("Listening for clients on UDP port %d."), Driver->GetLocalPort());
	return true;
}

bool UEngine::RelistenForClients(UWorld* World, const FNetServerSettings& Settings, uint16 Port, FString& Error)
{
	if (!World)
	{
		Error = TEXT("There is no world to listen for.");
		return false;
	}
	if (World->GetNetDriver())
	{
		return true;
	}
	FURL URL = World->URL;
	URL.Port = Port;
	UNetDriver* Driver = NewObject<UNetDriver>(World);
	// Set before InitListen, which may still replace MaxConnections with the game session's limit.
	Driver->ServerSettings = Settings;
	if (!Driver->InitListen(World, URL, Error))
	{
		return false;
	}
	UE_LOG(LogTemp, Log, TEXT("Listening for clients on UDP port %d again."), Driver->GetLocalPort());
	return true;
}
