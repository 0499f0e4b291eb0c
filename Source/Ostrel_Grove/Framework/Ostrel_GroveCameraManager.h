#pragma once

#include "Engine/GameFramework/PlayerCameraManager.h"

#include "Ostrel_GroveCameraManager.generated.h"

// The first-person sample's camera: the player looks at most 70 degrees down and 80 up.
UCLASS()
class AOstrel_GroveCameraManager : public APlayerCameraManager
{
	GENERATED_BODY()

public:
	explicit AOstrel_GroveCameraManager(const FObjectInitializer& ObjectInitializer = FObjectInitializer::Get());
};
