/*
 * Runs the engine's viewport setup first, then clears ViewportConsole, since that setup may have
 * just created the console.
 */
#include "Ostrel_Grove/UI/OstrelGameViewportClient.h"

#include "Core/Logging.h"

void UOstrelGameViewportClient::Init(FWorldContext& WorldContext, UGameInstance* OwningGameInstance, bool bCreateNewAudioDevice)
{
	Super::Init(WorldContext, OwningGameInstance, bCreateNewAudioDevice);
	ViewportConsole = nullptr;
	UE_LOG(LogTemp, Log, TEXT("Public viewport console disabled"));
}
