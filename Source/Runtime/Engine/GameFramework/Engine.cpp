/*
 * Runs the engine's frame, its world contexts and its map changes. Init resolves the configured
 * classes; each Tick then performs pending travel, ticks game-owned worlds, the timers of their
 * game instances and the viewport, and finally may collect garbage. Travel goes through Browse,
 * which either joins a server or has LoadMap replace the context's world. WorldList owns the
 * contexts, while game instances keep plain pointers to them, so code that removes a context must
 * clear that pointer too. PreExit ends play, shuts the instances down and destroys the worlds, in
 * that order.
 */
#include "Engine/GameFramework/Engine.h"

#include "Core/ConsoleManager.h"
#include "Core/Logging.h"
#include "CoreUObject/GarbageCollection.h"
#include "CoreUObject/Package.h"
#include "CoreUObject/UObjectGlobals.h"
#include "Engine/GameFramework/GameInstance.h"
#include "Engine/World/GameMapsSettings.h"
#include "Engine/GameFramework/GameModeBase.h"
#include "Engine/GameFramework/GameViewportClient.h"
#include "Engine/GameFramework/GameUserSettings.h"
#include "Engine/GameFramework/LocalPlayer.h"
#include "Engine/World/MapDescription.h"
#include "Engine/Replication/NetDriver.h"
#include "Engine/GameFramework/PlayerController.h"
#include "Engine/World/World.h"

UEngine* GEngine = nullptr;

namespace
{
// The result is BaseType or a class loaded against it, so callers need no null check. An empty
// name is the normal unset case and stays silent; a name that fails to load is logged with its
// setting and falls back the same way.
template <typename BaseType>
TSubclassOf<BaseType> LoadConfiguredClass(const FString& ClassName, const TCHAR* SettingName)
{
	if (ClassName.IsEmpty())
	{
		return BaseType::StaticClass();
	}
	if (UClass* Class = StaticLoadClass(BaseType::StaticClass(), nullptr, *ClassName))
	{
		return Class;
	}
	UE_LOG(LogTemp, Warning, TEXT("[/Script/Engine.Engine] %s=%s is not a %s class; the engine's own is used."), SettingName,
		*ClassName, *BaseType::StaticClass()->GetName());
	return BaseType::StaticClass();
}

// The package a map's world lives in: the map's own name, unless another world holds it (two worlds of one map in
// a process, as in loopback network tests).
UPackage* MakeMapPackage(const FString& MapPackageName)
{
	if (!FindPackage(nullptr, *MapPackageName))
	{
		return CreatePackage(*MapPackageName);
	}
	// Ends at the first free suffix: with /Game/Maps/Arena and /Game/Maps/Arena_1 both present,
	// the new package is /Game/Maps/Arena_2.
	for (int32 Index = 1;; ++Index)
	{
		const FString Candidate = FString::Printf(TEXT("%s_%d"), *MapPackageName, Index);
		if (!FindPackage(nullptr, *Candidate))
		{
			return CreatePackage(*Candidate);
		}
	}
}

FString ShortMapName(const FString& MapPackageName)
{
	int32 Slash = INDEX_NONE;
	// For /Game/Maps/Arena the last slash is at index 10, so 11 characters are chopped and Arena
	// remains. A name without a slash is returned whole.
	return MapPackageName.FindLastChar(u'/', Slash) ? MapPackageName.RightChop(Slash + 1) : MapPackageName;
}
} // namespace

UEngine::UEngine() = default;

UEngine::~UEngine()
{
	// Only the engine that GEngine points to clears it; destroying another instance leaves the
	// global alone.
	if (GEngine == this)
	{
		GEngine = nullptr;
	}
}

void UEngine::Init()
{
	GameViewportClientClass = LoadConfiguredClass<UGameViewportClient>(GameViewportClientClassName, TEXT("GameViewportClientClassName"));
	LocalPlayerClass = LoadConfiguredClass<ULocalPlayer>(LocalPlayerClassName, TEXT("LocalPlayerClassName"));
}

void UEngine::Tick(float DeltaSeconds, bool bIdleMode)
{
	// Indexed: a travel or a tick may add contexts (never remove them here).
	TArray<UGameInstance*> GameInstances;
	for (int32 Index = 0; Index < WorldList.Num(); ++Index)
	{
		// The reference stays good if WorldList grows during this pass, because the array holds
		// pointers and the contexts themselves do not move.
		FWorldContext& Context = *WorldList[Index];
		// Only the game's own contexts: private worlds of checks and tests are ticked by their owners.
		if (!Context.OwningGameInstance)
		{
			continue;
		}
		// Travel comes before the world is read, so a context that changes map here ticks its new
		// world in the same frame.
		TickWorldTravel(Context, DeltaSeconds);
		if (UWorld* World = Context.World())
		{
			World->Tick(LEVELTICK_All, DeltaSeconds);
		}
		// AddUnique keeps an instance that owns several contexts from having its timers advanced
		// more than once per frame.
		GameInstances.AddUnique(Context.OwningGameInstance);
	}
	for (UGameInstance* GameInstance : GameInstances)
	{
		GameInstance->GetTimerManager().Tick(DeltaSeconds);
	}
	if (GameViewport)
	{
		GameViewport->Tick(DeltaSeconds);
	}
	ConditionalCollectGarbage(DeltaSeconds);
}

void UEngine::ConditionalCollectGarbage(float DeltaSeconds)
{
	TimeSinceLastPendingKillPurge += DeltaSeconds;
	const IConsoleVariable* Variable = IConsoleManager::Get().FindConsoleVariable(TEXT("gc.TimeBetweenPurgingPendingKillObjects"));
	const float Interval = Variable ? Variable->GetFloat() : 61.1f;
	// With an interval of 60 and frames of 0.5 seconds, the 120th call reaches 60 and collects.
	// The counter then restarts from zero, so any overshoot is dropped. The variable is looked up
	// on each call, so a changed interval applies from the next frame.
	if (TimeSinceLastPendingKillPurge < Interval)
	{
		return;
	}
	TimeSinceLastPendingKillPurge = 0.0f;
	CollectGarbage(GARBAGE_COLLECTION_KEEPFLAGS);
}

void UEngine::PreExit()
{
	TArray<UGameInstance*> GameInstances;
	for (const std::unique_ptr<FWorldContext>& Context : WorldList)
	{
		UWorld* World = Context->World();
		if (!World)
		{
			continue;
		}
		// Players leave first, as their connections close: the game mode logs each out (and saves what it keeps).
		TArray<APlayerController*> Players;
		// The players are gathered before any is destroyed, so the iterator is finished by the
		// time controllers start to go.
		for (FConstPlayerControllerIterator It = World->GetPlayerControllerIterator(); It; ++It)
		{
			if (APlayerController* PlayerController = It->Get())
			{
				Players.Add(PlayerController);
			}
		}
		for (APlayerController* PlayerController : Players)
		{
			PlayerController->Destroy();
		}
		World->EndPlay(EEndPlayReason::Quit);
		if (Context->OwningGameInstance)
		{
			GameInstances.AddUnique(Context->OwningGameInstance);
		}
	}
	// Instances shut down only after every world has ended play, and while those worlds and their
	// contexts still exist.
	for (UGameInstance* GameInstance : GameInstances)
	{
		GameInstance->Shutdown();
	}
	// Each pass removes at least the last context, which is what ends the loop. The list is read
	// afresh each time because DestroyWorldContext may remove several entries at once.
	while (!WorldList.IsEmpty())
	{
		UWorld* World = WorldList.Last()->World();
		if (World)
		{
			World->DestroyWorld(true);
			DestroyWorldContext(World);
		}
		else
		{
			if (UGameInstance* GameInstance = WorldList.Last()->OwningGameInstance)
			{
				// The instance's pointer is cleared before Pop frees the context it refers to;
				// otherwise it would dangle.
				GameInstance->WorldContext = nullptr;
			}
			WorldList.Pop();
		}
	}
	GameViewport = nullptr;
}

// ---- World contexts ----

FWorldContext& UEngine::CreateNewWorldContext(EWorldType::Type WorldType)
{
	auto Context = std::make_unique<FWorldContext>();
	Context->WorldType = WorldType;
	// The counter only goes up, so handles are not reused after a context is destroyed: Context_0,
	// Context_1 and so on.
	Context->ContextHandle = FName(*FString::Printf(TEXT("Context_%d"), NextWorldContextHandle++));
	WorldList.Add(std::move(Context));
	return *WorldList.Last();
}

void UEngine::DestroyWorldContext(UWorld* InWorld)
{
	if (!InWorld)
	{
		return;
	}
	WorldList.RemoveAll([InWorld](const std::unique_ptr<FWorldContext>& Context) {
		// Both accessors are compared because a world that has just been destroyed may already
		// count as garbage, and its context must still be found. PreExit calls this right after
		// DestroyWorld.
		if (Context->World() != InWorld && Context->WorldEvenIfGarbage() != InWorld)
		{
			return false;
		}
		// An instance that has moved on to another context keeps its pointer; only a pointer to
		// the context being removed is cleared.
		if (Context->OwningGameInstance && Context->OwningGameInstance->WorldContext == Context.get())
		{
			Context->OwningGameInstance->WorldContext = nullptr;
		}
		return true;
	});
}

FWorldContext* UEngine::GetWorldContextFromWorld(const UWorld* InWorld)
{
	// Shares the const overload's search. Casting const away is valid here because this overload
	// is called on a non-const engine.
	return const_cast<FWorldContext*>(static_cast<const UEngine*>(this)->GetWorldContextFromWorld(InWorld));
}

const FWorldContext* UEngine::GetWorldContextFromWorld(const UWorld* InWorld) const
{
	if (!InWorld)
	{
		return nullptr;
	}
	for (const std::unique_ptr<FWorldContext>& Context : WorldList)
	{
		// Matches a world already marked as garbage too, so a context can still be found during
		// its world's teardown.
		if (Context->WorldEvenIfGarbage() == InWorld)
		{
			return Context.get();
		}
	}
	return nullptr;
}

FWorldContext& UEngine::GetWorldContextFromWorldChecked(const UWorld* InWorld)
{
	FWorldContext* Context = GetWorldContextFromWorld(InWorld);
	check(Context != nullptr);
	return *Context;
}

FWorldContext* UEngine::GetWorldContextFromHandle(FName WorldContextHandle)
{
	for (const std::unique_ptr<FWorldContext>& Context : WorldList)
	{
		if (Context->ContextHandle == WorldContextHandle)
		{
			return Context.get();
		}
	}
	return nullptr;
}

FWorldContext* UEngine::GetWorldContextFromGameViewport(const UGameViewportClient* InViewport)
{
	for (const std::unique_ptr<FWorldContext>& Context : WorldList)
	{
		// The null test keeps a null viewport from matching a context that has no viewport.
		if (InViewport && Context->GameViewport == InViewport)
		{
			return Context.get();
		}
	}
	return nullptr;
}

UWorld* UEngine::GetWorldFromContextObject(const UObject* Object, EGetWorldErrorMode ErrorMode) const
{
	UWorld* World = Object ? Object->GetWorld() : nullptr;
	if (!World && ErrorMode != EGetWorldErrorMode::ReturnNull)
	{
		// Assert mode logs as well, so the object's full name is in the log before the check stops
		// the process.
		UE_LOG(LogTemp, Warning, TEXT("No world was found for the object (%s) given as world context."),
			Object ? *Object->GetFullName() : TEXT("None"));
		if (ErrorMode == EGetWorldErrorMode::Assert)
		{
			check(World != nullptr);
		}
	}
	return World;
}

ENetMode UEngine::GetNetMode(const UWorld* World) const
{
	if (World)
	{
		return World->GetNetMode();
	}
	// Without a world only the command line can tell, so a listen server or client is never
	// reported from here.
	return IsRunningDedicatedServer() ? NM_DedicatedServer : NM_Standalone;
}

APlayerController* UEngine::GetFirstLocalPlayerController(const UWorld* InWorld) const
{
	const FWorldContext* Context = GetWorldContextFromWorld(InWorld);
	// A context with a game instance leaves the answer to that instance, even when it is null. The
	// search below serves worlds without such an owner.
	if (Context && Context->OwningGameInstance)
	{
		return Context->OwningGameInstance->GetFirstLocalPlayerController(InWorld);
	}
	if (!InWorld)
	{
		return nullptr;
	}
	for (FConstPlayerControllerIterator It = InWorld->GetPlayerControllerIterator(); It; ++It)
	{
		APlayerController* PlayerController = It->Get();
		if (PlayerController && PlayerController->IsLocalController())
		{
			return PlayerController;
		}
	}
	return nullptr;
}

ULocalPlayer* UEngine::GetFirstGamePlayer(const UWorld* InWorld) const
{
	const APlayerController* PlayerController = GetFirstLocalPlayerController(InWorld);
	return PlayerController ? PlayerController->GetLocalPlayer() : nullptr;
}

void UEngine::WorldAdded(UWorld* World)
{
	WorldAddedEvent.Broadcast(World);
}

void UEngine::WorldDestroyed(UWorld* World)
{
	WorldDestroyedEvent.Broadcast(World);
}

void UEngine::HandleDisconnect(UWorld* InWorld)
{
	FWorldContext* Context = GetWorldContextFromWorld(InWorld);
	if (!Context || IsRunningDedicatedServer())
	{
		return;
	}
	// Only records the travel, replacing any pending one; TickWorldTravel carries it out later, so
	// the world is not torn down beneath the caller. A dedicated server stays on its map.
	Context->TravelURL = GetDefault<UGameMapsSettings>()->GameDefaultMap;
	Context->TravelType = TRAVEL_Absolute;
}

// ---- Maps ----

EBrowseReturnVal::Type UEngine::Browse(FWorldContext& WorldContext, FURL URL, FString& Error)
{
	if (!URL.Valid)
	{
		Error = FString::Printf(TEXT("'%s' is not a valid URL."), *URL.ToString());
		return EBrowseReturnVal::Failure;
	}
	// The host alone decides: a URL naming one joins that server, and one without loads the map
	// locally.
	if (!URL.Host.IsEmpty())
	{
		return ConnectToServer(WorldContext, URL, Error) ? EBrowseReturnVal::Success : EBrowseReturnVal::Failure;
	}
	return LoadMap(WorldContext, URL, Error) ? EBrowseReturnVal::Success : EBrowseReturnVal::Failure;
}

bool UEngine::LoadMap(FWorldContext& WorldContext, FURL URL, FString& Error)
{
	FMapDescription Map;
	// The description is read before the old world is touched, so an unknown or broken map fails
	// with the current world still playing.
	if (!FMapDescription::Load(URL.Map, Map, Error))
	{
		return false;
	}
	URL.Map = Map.PackageName;

	// A listening server keeps listening across a map change, on the same port.
	const UNetDriver* OldDriver = WorldContext.World() ? WorldContext.World()->GetNetDriver() : nullptr;
	const bool bRelisten = OldDriver && OldDriver->IsServer();
	// Settings and port are copied now because the driver belongs to the old world, which is
	// destroyed below.
	const FNetServerSettings ListenSettings = bRelisten ? OldDriver->ServerSettings : FNetServerSettings();
	const uint16 ListenPort = bRelisten ? OldDriver->GetLocalPort() : 0;
	if (UWorld* OldWorld = WorldContext.World())
	{
		OldWorld->EndPlay(EEndPlayReason::LevelTransition);
		OldWorld->DestroyWorld(true);
		WorldContext.SetCurrentWorld(nullptr);
		// The old map's objects go before the new map's are made, as they would on a real map change.
		CollectGarbage(GARBAGE_COLLECTION_KEEPFLAGS);
	}

	// The old world was collected above, which lets its package name be free again. If another
	// world still holds it, only the package gets a suffix; the world keeps the short name.
	UWorld* World = UWorld::CreateWorld(EWorldType::Game, true, FName(ShortMapName(Map.PackageName)), MakeMapPackage(Map.PackageName));
	if (!World)
	{
		Error = FString::Printf(TEXT("No world could be made for %s."), *Map.PackageName);
		return false;
	}
	WorldContext.SetCurrentWorld(World);
	World->SetGameInstance(WorldContext.OwningGameInstance);
	World->URL = URL;
	// The option only raises a standalone world to a listen server; a world that already has
	// another net mode keeps it.
	if (URL.HasOption(TEXT("listen")) && World->GetNetMode() == NM_Standalone)
	{
		World->SetNetMode(NM_ListenServer);
	}
	Map.SpawnInto(World);
	// The order matters: the map's actors exist before the game mode is set, actors are
	// initialised before local players join, and players join before BeginPlay.
	World->SetGameMode(URL);
	World->InitializeActorsForPlay(URL);

	if (WorldContext.OwningGameInstance && !World->IsNetMode(NM_DedicatedServer))
	{
		for (ULocalPlayer* Player : WorldContext.OwningGameInstance->GetLocalPlayers())
		{
			FString PlayerError;
			if (Player && !Player->SpawnPlayActor(URL.ToString(), PlayerError, World))
			{
				// One player's failure is logged and the others still join; it does not fail the
				// map load.
				UE_LOG(LogTemp, Error, TEXT("Local player %d could not join %s: %s"), Player->GetControllerId(), *Map.PackageName, *PlayerError);
			}
		}
	}
	WorldContext.LastURL = URL;
	World->BeginPlay();
	// A server that can no longer take players must not report the map as loaded.
	if (FString ListenError; bRelisten && !RelistenForClients(World, ListenSettings, ListenPort, ListenError))
	{
		UE_LOG(LogTemp, Error, TEXT("%s cannot take players: %s"), *Map.PackageName, *ListenError);
		Error = ListenError;
		return false;
	}

	const AGameModeBase* GameMode = World->GetAuthGameMode();
	UE_LOG(LogTemp, Log, TEXT("Loaded map %s: net mode %d, game mode %s."), *Map.PackageName, static_cast<int32>(World->GetNetMode()),
		GameMode ? *GameMode->GetClass()->GetPathName() : TEXT("None"));
	return true;
}

void UEngine::TickWorldTravel(FWorldContext& WorldContext, float DeltaSeconds)
{
	if (WorldContext.TravelURL.IsEmpty())
	{
		return;
	}
	// The request is copied and cleared before browsing. A failed travel is therefore not retried
	// every tick, and one requested during the load is kept for a later tick.
	const FString TravelURL = WorldContext.TravelURL;
	WorldContext.TravelURL.Empty();
	FURL NewURL(*TravelURL);
	if (WorldContext.TravelType == TRAVEL_Relative)
	{
		// A relative travel keeps the server and, without a map of its own, the map.
		if (NewURL.Host.IsEmpty())
		{
			// Host and port are taken together, so a URL that names its own host never gets the
			// previous server's port.
			NewURL.Host = WorldContext.LastURL.Host;
			NewURL.Port = WorldContext.LastURL.Port;
		}
		if (NewURL.Map.IsEmpty())
		{
			NewURL.Map = WorldContext.LastURL.Map;
		}
	}
	FString Error;
	if (Browse(WorldContext, NewURL, Error) != EBrowseReturnVal::Success)
	{
		UE_LOG(LogTemp, Error, TEXT("Travel to %s failed: %s"), *FURL(*TravelURL).ToStringForLog(), *Error);
	}
}

void UEngine::AddOnScreenDebugMessage(uint64 Key, float TimeToDisplay, FColor DisplayColor, const FString& DebugMessage,
	bool bNewerOnTop, const FVector2D& TextScale)
{
	UE_LOG(LogTemp, Display, TEXT("%s"), *DebugMessage);
	FScreenMessage Message{Key, DebugMessage, DisplayColor, TimeToDisplay};
	// Key -1 becomes the largest uint64 and skips the search, so such messages pile up. Any other
	// key overwrites its shown line in place, and bNewerOnTop then has no effect.
	if (Key != static_cast<uint64>(-1))
	{
		for (FScreenMessage& Shown : OnScreenMessages)
		{
			if (Shown.Key == Key)
			{
				Shown = Message;
				return;
			}
		}
	}
	if (bNewerOnTop)
	{
		OnScreenMessages.Insert(Message, 0);
	}
	else
	{
		OnScreenMessages.Add(Message);
	}
}

void UEngine::RemoveOnScreenDebugMessage(uint64 Key)
{
	// Walks backwards because RemoveAt shifts later entries down; a forward walk would skip the
	// one after each removal. Every line with the key goes, so passing -1 clears all the unkeyed
	// ones.
	for (int32 Index = OnScreenMessages.Num() - 1; Index >= 0; --Index)
	{
		if (OnScreenMessages[Index].Key == Key)
		{
			OnScreenMessages.RemoveAt(Index);
		}
	}
}

UGameUserSettings* UEngine::GetGameUserSettings()
{
	if (!GameUserSettings)
	{
		// The class is resolved on first use rather than in Init, so a change to the configured
		// name after that first call has no effect on this engine.
		const TSubclassOf<UGameUserSettings> SettingsClass =
			LoadConfiguredClass<UGameUserSettings>(GameUserSettingsClassName, TEXT("GameUserSettingsClassName"));
		GameUserSettings = NewObject<UGameUserSettings>(this, SettingsClass.Get());
		GameUserSettings->LoadSettings();
		// The file is the user's to edit: out-of-range values are repaired before anything reads them.
		GameUserSettings->ValidateSettings();
	}
	return GameUserSettings;
}
