/*
 * Starts the game on top of the base engine: Init makes the game instance and, except on a
 * dedicated server, its viewport and first local player. Start then hands control to the instance,
 * and PreExit lets it go.
 */
#include "Engine/GameFramework/GameEngine.h"

#include "Core/Logging.h"
#include "CoreUObject/UObjectGlobals.h"
#include "Engine/GameFramework/GameInstance.h"
#include "Engine/World/GameMapsSettings.h"
#include "Engine/GameFramework/GameViewportClient.h"

namespace
{
UClass* FindGameInstanceClass()
{
	const FString& ClassName = GetDefault<UGameMapsSettings>()->GameInstanceClass;
	if (ClassName.IsEmpty())
	{
		return UGameInstance::StaticClass();
	}
	if (UClass* Class = StaticLoadClass(UGameInstance::StaticClass(), nullptr, *ClassName))
	{
		return Class;
	}
	UE_LOG(LogTemp, Warning, TEXT("GameInstanceClass=%s is not a game instance class; the engine's own is used."), *ClassName);
	return UGameInstance::StaticClass();
}
} // namespace

void UGameEngine::Init()
{
	// Must run first: it resolves GameViewportClientClass, which is used below.
	Super::Init();
	GameInstance = NewObject<UGameInstance>(this, FindGameInstanceClass());
	if (!GameInstance)
	{
		return;
	}
	GameInstance->InitializeStandalone();
	// The viewport is initialised with the instance's world context, so neither it nor a player is
	// made without one.
	if (IsRunningDedicatedServer() || !GameInstance->GetWorldContext())
	{
		return;
	}
	// A client (headless or not) has a viewport and its first local player before the first map loads.
	GameViewport = NewObject<UGameViewportClient>(this, GameViewportClientClass.Get());
	if (GameViewport)
	{
		GameViewport->Init(*GameInstance->GetWorldContext(), GameInstance);
	}
	FString Error;
	if (!GameInstance->CreateInitialPlayer(Error))
	{
		UE_LOG(LogTemp, Error, TEXT("The first local player could not be made: %s"), *Error);
	}
}

void UGameEngine::Start()
{
	if (GameInstance)
	{
		GameInstance->StartGameInstance();
	}
}

void UGameEngine::PreExit()
{
	// The base shuts instances down through their contexts, so this reference is dropped only
	// afterwards.
	Super::PreExit();
	GameInstance = nullptr;
}
