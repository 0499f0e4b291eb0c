#pragma once

#include "Engine/GameFramework/GameUserSettings.h"

#include "OstrelGameUserSettings.generated.h"

// The player's settings of this game. Fields are added as the game reads them.
UCLASS(Config = GameUserSettings)
class UOstrelGameUserSettings : public UGameUserSettings
{
	GENERATED_BODY()

public:
	explicit UOstrelGameUserSettings(const FObjectInitializer& ObjectInitializer = FObjectInitializer::Get());

	// The engine's settings object when it is this game's; none otherwise.
	static UOstrelGameUserSettings* GetOstrelGameUserSettings();

	UPROPERTY(Config)
	bool bFilmGrainEnabled = true;
	// Time each frame may spend building and unloading rooms (milliseconds).
	UPROPERTY(Config)
	float GenerationBudgetMilliseconds = 2.0f;
	// How many cells around the player rooms are kept (the level generator caps it).
	UPROPERTY(Config)
	int32 RoomRenderRadius = 5;
};
