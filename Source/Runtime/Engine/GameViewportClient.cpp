/*
 * Links the viewport client and its world context. The client stores only a handle and looks the
 * context up on each GetWorld call, so it follows a change of world.
 */
#include "Engine/GameViewportClient.h"

#include "Engine/Engine.h"
#include "Engine/WorldContext.h"

void UGameViewportClient::Init(FWorldContext& WorldContext, UGameInstance* OwningGameInstance, bool bCreateNewAudioDevice)
{
	WorldContextHandle = WorldContext.ContextHandle;
	WorldContext.GameViewport = this;
	GameInstance = OwningGameInstance;
}

UWorld* UGameViewportClient::GetWorld() const
{
	const FWorldContext* Context = GEngine ? GEngine->GetWorldContextFromHandle(WorldContextHandle) : nullptr;
	return Context ? Context->World() : nullptr;
}
