#include "Ostrel_Grove/OstrelGameMode.h"

#include "CoreUObject/ConstructorHelpers.h"
#include "Ostrel_Grove/OstrelPlayer.h"
#include "Ostrel_Grove/OstrelPlayerController.h"
#include "Ostrel_Grove/OstrelPlayerState.h"

AOstrelGameMode::AOstrelGameMode(const FObjectInitializer& ObjectInitializer) : Super(ObjectInitializer)
{
	PlayerControllerClass = AOstrelPlayerController::StaticClass();
	PlayerStateClass = AOstrelPlayerState::StaticClass();
	// Looked up once, for the class default object; the finder reports a failed lookup.
	static const ConstructorHelpers::FClassFinder<APawn> PlayerPawnClass(TEXT("/Game/Blueprints/BP_OstrelPlayer"));
	DefaultPawnClass = PlayerPawnClass.Succeeded() ? PlayerPawnClass.Class.Get() : AOstrelPlayer::StaticClass();
	bUseSeamlessTravel = true;
}
