#pragma once

#include "Core/Array.h"
#include "Core/Name.h"
#include "CoreUObject/WeakObjectPtr.h"
#include "Engine/EngineTypes.h"
#include "Engine/URL.h"

class UWorld;
class UGameInstance;
class UGameViewportClient;

// One world slot of the engine: its kind, its current world, who owns it and where it travels next. A game process
// has one; checks add their own for private worlds.
struct FWorldContext
{
	EWorldType::Type WorldType = EWorldType::None;
	// Unique among the engine's contexts ("Context_3").
	FName ContextHandle;
	FURL LastURL;
	FURL LastRemoteURL;
	FString TravelURL;
	uint8 TravelType = 0;
	UGameInstance* OwningGameInstance = nullptr;
	UGameViewportClient* GameViewport = nullptr;
	int32 PIEInstance = INDEX_NONE;

	UWorld* World() const { return ThisCurrentWorld.Get(); }
	void SetCurrentWorld(UWorld* World);

private:
	TWeakObjectPtr<UWorld> ThisCurrentWorld;
};
