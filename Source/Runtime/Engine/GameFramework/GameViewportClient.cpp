#include "Engine/GameFramework/GameViewportClient.h"

#include "Engine/GameFramework/Engine.h"
#include "Engine/World/WorldContext.h"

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
