#pragma once

#include "Core/Array.h"
#include "Core/Name.h"
#include "CoreUObject/WeakObjectPtr.h"
#include "Engine/GameFramework/EngineTypes.h"
#include "Net/URL.h"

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

	// Null once the world is destroyed (marked as garbage).
	UWorld* World() const;
	// The world until it is collected, also while it is being destroyed.
	UWorld* WorldEvenIfGarbage() const;
	void SetCurrentWorld(UWorld* World);

private:
	TWeakObjectPtr<UWorld> ThisCurrentWorld;
};
