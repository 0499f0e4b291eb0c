#pragma once

#include "Engine/GameFramework/Subsystem.h"

#include "LocalPlayerSubsystem.generated.h"

class ULocalPlayer;

// A subsystem that lives as long as its local player: ULocalPlayer::GetSubsystem<T>() finds it.
UCLASS(Abstract)
class ULocalPlayerSubsystem : public USubsystem
{
	GENERATED_BODY()

public:
	ULocalPlayerSubsystem() = default;

	ULocalPlayer* GetLocalPlayer() const;
	UWorld* GetWorld() const override;
};
