#pragma once

#include "Engine/GameFramework/Subsystem.h"

#include "GameInstanceSubsystem.generated.h"

class UGameInstance;

// A subsystem that lives as long as the game instance: UGameInstance::GetSubsystem<T>() finds it.
UCLASS(Abstract)
class UGameInstanceSubsystem : public USubsystem
{
	GENERATED_BODY()

public:
	UGameInstanceSubsystem() = default;

	UGameInstance* GetGameInstance() const;
	UWorld* GetWorld() const override;
};
