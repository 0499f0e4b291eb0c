#pragma once

#include "Core/Map.h"
#include "CoreUObject/SubclassOf.h"
#include "Engine/GameFramework/GameModeBase.h"

#include "ShooterGameMode.generated.h"

class UShooterUI;

// The shooter sample's rules: a point per team byte, shown on the score board.
UCLASS(Abstract)
class AShooterGameMode : public AGameModeBase
{
	GENERATED_BODY()

public:
	explicit AShooterGameMode(const FObjectInitializer& ObjectInitializer = FObjectInitializer::Get());

	void AddTeamPoint(uint8 TeamByte);
	// 0 for a team without points.
	int32 GetTeamScore(uint8 TeamByte) const;

	UPROPERTY(EditAnywhere, Category = "UI")
	TSubclassOf<UShooterUI> ShooterUIClass;
	UPROPERTY(Transient)
	TObjectPtr<UShooterUI> ShooterUI;

protected:
	void BeginPlay() override;

private:
	TMap<uint8, int32> TeamScores;
};
