#pragma once

#include "Engine/GameFramework/Character.h"
#include "Ostrel_Grove/Generation/OstrelLevelTheme.h"

#include "OstrelStalker.generated.h"

class AOstrelLevelGenerator;
class USoundBase;

// An entity that hunts the players of one level layer. The level generator spawns it on the server and dresses it
// for the level's theme: its kind, its layer, its number and its speeds.
UCLASS(Blueprintable)
class AOstrelStalker : public ACharacter
{
	GENERATED_BODY()

public:
	explicit AOstrelStalker(const FObjectInitializer& ObjectInitializer = FObjectInitializer::Get());

	void SetLevelGenerator(AOstrelLevelGenerator* Generator) { LevelGenerator = Generator; }

	UPROPERTY()
	TObjectPtr<AOstrelLevelGenerator> LevelGenerator;
	UPROPERTY(VisibleAnywhere, BlueprintReadOnly, Category = "Stalker")
	int32 EntityLayerIndex = 0;
	UPROPERTY(VisibleAnywhere, BlueprintReadOnly, Category = "Stalker")
	int32 StalkerID = 0;
	UPROPERTY(EditAnywhere, BlueprintReadWrite, Category = "Stalker")
	EStalkerEntityType EntityType = EStalkerEntityType::Default;
	UPROPERTY(EditAnywhere, BlueprintReadWrite, Category = "Stalker")
	float SmilerDarkRadius = 3000.0f;
	UPROPERTY(EditAnywhere, BlueprintReadWrite, Category = "Stalker")
	bool bSanityKillOnly = false;
	UPROPERTY(EditAnywhere, BlueprintReadWrite, Category = "Stalker")
	float RoamSpeed = 300.0f;
	UPROPERTY(EditAnywhere, BlueprintReadWrite, Category = "Stalker")
	float ChaseSpeed = 600.0f;
	UPROPERTY(EditAnywhere, BlueprintReadWrite, Category = "Stalker")
	float GazeSanityDrainPerSecond = 5.0f;
	UPROPERTY(EditAnywhere, BlueprintReadWrite, Category = "Stalker")
	bool bWeepingAngelBehavior = false;
	UPROPERTY(EditAnywhere, BlueprintReadWrite, Category = "Stalker")
	bool bFlashlightEnraged = true;
	UPROPERTY(EditAnywhere, BlueprintReadWrite, Category = "Sounds")
	TArray<TObjectPtr<USoundBase>> WanderingSounds;
	UPROPERTY(EditAnywhere, BlueprintReadWrite, Category = "Sounds")
	TObjectPtr<USoundBase> PartygoerLureSound;
};
