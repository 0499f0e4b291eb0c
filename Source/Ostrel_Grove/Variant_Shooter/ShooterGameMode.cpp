/*
 * Keeps a running score per team byte and pushes each new total to a board widget made at
 * BeginPlay; without the widget, points are still counted.
 */
#include "Ostrel_Grove/Variant_Shooter/ShooterGameMode.h"

#include "Engine/GameFramework/GameplayStatics.h"
#include "Engine/GameFramework/PlayerController.h"
#include "Ostrel_Grove/Variant_Shooter/ShooterUI.h"

AShooterGameMode::AShooterGameMode(const FObjectInitializer& ObjectInitializer) : Super(ObjectInitializer) {}

void AShooterGameMode::BeginPlay()
{
	Super::BeginPlay();
	// A server without a local player, or a mode without a board class, shows no board.
	APlayerController* FirstPlayer = UGameplayStatics::GetPlayerController(this, 0);
	if (!FirstPlayer || !ShooterUIClass)
	{
		return;
	}
	ShooterUI = CreateWidget<UShooterUI>(FirstPlayer, ShooterUIClass);
	if (ShooterUI)
	{
		ShooterUI->AddToViewport(0);
	}
}

void AShooterGameMode::AddTeamPoint(uint8 TeamByte)
{
	const int32 Score = GetTeamScore(TeamByte) + 1;
	// Add replaces the value under an existing key: a team's first point goes from the default 0
	// to 1, its next from 1 to 2.
	TeamScores.Add(TeamByte, Score);
	if (ShooterUI)
	{
		ShooterUI->BP_UpdateScore(TeamByte, Score);
	}
}

int32 AShooterGameMode::GetTeamScore(uint8 TeamByte) const
{
	const int32* Score = TeamScores.Find(TeamByte);
	return Score ? *Score : 0;
}
