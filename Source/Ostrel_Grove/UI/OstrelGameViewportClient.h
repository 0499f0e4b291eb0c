#pragma once

#include "Engine/GameFramework/GameViewportClient.h"

#include "OstrelGameViewportClient.generated.h"

// The game's viewport: players get no in-game developer console.
UCLASS()
class UOstrelGameViewportClient : public UGameViewportClient
{
	GENERATED_BODY()

public:
	UOstrelGameViewportClient() = default;

	void Init(FWorldContext& WorldContext, UGameInstance* OwningGameInstance, bool bCreateNewAudioDevice = true) override;
};
