#pragma once

#include "Core/Array.h"
#include "Core/Delegate.h"
#include "Core/Math/Color.h"
#include "Core/Math/Vector2D.h"
#include "CoreUObject/Object.h"
#include "CoreUObject/SubclassOf.h"
#include "Engine/GameFramework/EngineTypes.h"
#include "Net/URL.h"
#include "Engine/World/WorldContext.h"

#include <memory>

#include "Engine.generated.h"

struct FNetServerSettings;
class APlayerController;
class UGameInstance;
class UGameUserSettings;
class UGameViewportClient;
class ULocalPlayer;
class UWorld;

// What GetWorldFromContextObject does when an object has no world.
enum class EGetWorldErrorMode : uint8
{
	ReturnNull,
	LogAndReturnNull,
	Assert,
};

// What a browse did.
namespace EBrowseReturnVal
{
enum Type : uint8
{
	Success,
	Failure,
	Pending,
};
} // namespace EBrowseReturnVal

DECLARE_MULTICAST_DELEGATE_OneParam(FWorldAddedEvent, UWorld*);
DECLARE_MULTICAST_DELEGATE_OneParam(FWorldDestroyedEvent, UWorld*);

// The engine: its world contexts (one per world the process plays in, plus those checks make for private worlds),
// the classes it makes for the game (viewport client, local players), and loading maps into contexts.
UCLASS(Abstract, Config = Engine, Transient)
class UEngine : public UObject
{
	GENERATED_BODY()

public:
	UEngine();
	~UEngine() override;

	UPROPERTY(Config)
	FString GameViewportClientClassName;
	UPROPERTY(Config)
	FString LocalPlayerClassName;
	UPROPERTY(Transient)
	TSubclassOf<UGameViewportClient> GameViewportClientClass;
	UPROPERTY(Transient)
	TSubclassOf<ULocalPlayer> LocalPlayerClass;
	UPROPERTY(Transient)
	TObjectPtr<UGameViewportClient> GameViewport;
	UPROPERTY(Config)
	FString GameUserSettingsClassName;

	// The user's settings object, of the configured class, made, loaded and validated on first use.
	UGameUserSettings* GetGameUserSettings();

	virtual void Init();
	virtual void Start() {}
	// Runs pending travels, then ticks the world of every context a game instance owns (contexts made for private
	// worlds are ticked by whoever made them) and the game instances' timers.
	virtual void Tick(float DeltaSeconds, bool bIdleMode);
	// Ends play everywhere (EEndPlayReason::Quit), shuts the game instances down and destroys the worlds.
	virtual void PreExit();

	// ---- World contexts ----
	FWorldContext& CreateNewWorldContext(EWorldType::Type WorldType);
	// Removes every context whose current world is InWorld.
	void DestroyWorldContext(UWorld* InWorld);
	const TArray<std::unique_ptr<FWorldContext>>& GetWorldContexts() const { return WorldList; }
	FWorldContext* GetWorldContextFromWorld(const UWorld* InWorld);
	const FWorldContext* GetWorldContextFromWorld(const UWorld* InWorld) const;
	FWorldContext& GetWorldContextFromWorldChecked(const UWorld* InWorld);
	FWorldContext* GetWorldContextFromHandle(FName WorldContextHandle);
	FWorldContext* GetWorldContextFromGameViewport(const UGameViewportClient* InViewport);

	// The world of an object (itself for a world); null, logged or fatal for one without a world as asked.
	UWorld* GetWorldFromContextObject(const UObject* Object, EGetWorldErrorMode ErrorMode) const;
	ENetMode GetNetMode(const UWorld* World = nullptr) const;
	APlayerController* GetFirstLocalPlayerController(const UWorld* InWorld) const;
	ULocalPlayer* GetFirstGamePlayer(const UWorld* InWorld) const;

	// Collects garbage once gc.TimeBetweenPurgingPendingKillObjects seconds of frames have passed since the last
	// collection: destroyed actors and components are freed, with what only they held, and their names are free again.
	// Tick calls it after every frame, outside any world's tick.
	void ConditionalCollectGarbage(float DeltaSeconds);

	// The connection of the world's context was lost: it travels back to the default map at the next tick.
	void HandleDisconnect(UWorld* InWorld);

	// Called by UWorld::CreateWorld / DestroyWorld for worlds that inform the engine.
	void WorldAdded(UWorld* World);
	void WorldDestroyed(UWorld* World);
	FWorldAddedEvent& OnWorldAdded() { return WorldAddedEvent; }
	FWorldDestroyedEvent& OnWorldDestroyed() { return WorldDestroyedEvent; }

	// ---- Maps ----
	// Loads the URL's map into the context now (see LoadMap); a URL with a host joins that server (ConnectToServer).
	virtual EBrowseReturnVal::Type Browse(FWorldContext& WorldContext, FURL URL, FString& Error);
	// Replaces the context's world with a new world of the map described under Content/ (its world settings and
	// actors), spawns its game mode, initialises its actors, logs in the local players and begins play.
	virtual bool LoadMap(FWorldContext& WorldContext, FURL URL, FString& Error);
	// Travels the context to its pending TravelURL, if any.
	void TickWorldTravel(FWorldContext& WorldContext, float DeltaSeconds);
	// Replaces the context's world with an empty client world whose net driver joins the URL's server over UDP.
	virtual bool ConnectToServer(FWorldContext& WorldContext, const FURL& URL, FString& Error);
	// Makes a server world listen on UDP: the URL's port, or the command line's -Port= (0 takes a free port).
	bool ListenForClients(UWorld* World, FURL URL, FString& Error);
	// Makes a server world that replaced a listening one listen again, on the same port with the same settings.
	bool RelistenForClients(UWorld* World, const FNetServerSettings& Settings, uint16 Port, FString& Error);

	// A line for the screen, shown for TimeToDisplay seconds (also logged). A message with the key of a shown one
	// replaces it; key -1 always adds a new one.
	void AddOnScreenDebugMessage(uint64 Key, float TimeToDisplay, FColor DisplayColor, const FString& DebugMessage,
		bool bNewerOnTop = true, const FVector2D& TextScale = FVector2D(1.0, 1.0));
	void RemoveOnScreenDebugMessage(uint64 Key);
	void ClearOnScreenDebugMessages() { OnScreenMessages.Reset(); }
	// One line of the screen's debug messages.
	struct FScreenMessage
	{
		uint64 Key = 0;
		FString Text;
		FColor Color;
		float TimeToDisplay = 0.0f;
	};
	// The shown messages, top line first.
	const TArray<FScreenMessage>& GetOnScreenDebugMessages() const { return OnScreenMessages; }

protected:
	TArray<std::unique_ptr<FWorldContext>> WorldList;

private:
	UPROPERTY(Transient)
	TObjectPtr<UGameUserSettings> GameUserSettings;
	TArray<FScreenMessage> OnScreenMessages;
	FWorldAddedEvent WorldAddedEvent;
	FWorldDestroyedEvent WorldDestroyedEvent;
	int32 NextWorldContextHandle = 0;
	float TimeSinceLastPendingKillPurge = 0.0f;
};

// The process's engine (null in processes that make none, such as most unit tests).
extern UEngine* GEngine;
