// The game's executable with the game's log at verbose level, where the admission reports each step of a joining
// player, so that process tests can follow a player from the login to the spawn. With -LogPawnLocations it also
// logs, once a second, where each player's pawn is on this machine, so that a test can see a player move.

#include "Core/Logging.h"
#include "CoreUObject/Casts.h"
#include "Engine/GameFramework/Engine.h"
#include "Engine/GameFramework/GameEngine.h"
#include "Engine/GameFramework/GameInstance.h"
#include "Engine/GameFramework/Pawn.h"
#include "Engine/GameFramework/PlayerController.h"
#include "Engine/World/Ticker.h"
#include "Engine/World/World.h"
#include "Launch.h"

#include <string_view>

namespace
{
bool HasArgument(int ArgC, char* ArgV[], const char* Argument)
{
	for (int Index = 1; Index < ArgC; ++Index)
	{
		if (std::string_view(ArgV[Index]) == Argument)
		{
			return true;
		}
	}
	return false;
}

void LogPawnLocations()
{
	FTSTicker::GetCoreTicker().AddTicker(TEXT("PawnLocations"), 1.0f,
		[](float)
		{
			const UGameEngine* Engine = Cast<UGameEngine>(GEngine);
			UWorld* World = Engine && Engine->GameInstance ? Engine->GameInstance->GetWorld() : nullptr;
			if (!World)
			{
				return true;
			}
			for (FConstPlayerControllerIterator It = World->GetPlayerControllerIterator(); It; ++It)
			{
				const APlayerController* Controller = It->Get();
				const APawn* Pawn = Controller ? Controller->GetPawn() : nullptr;
				if (Pawn)
				{
					const FVector Location = Pawn->GetActorLocation();
					UE_LOG(LogTemp, Display, TEXT("Server sees %s of %s at X=%.1f Y=%.1f Z=%.1f."), *Pawn->GetName(),
						*Controller->GetName(), Location.X, Location.Y, Location.Z);
				}
			}
			return true;
		});
}
} // namespace

int main(int ArgC, char* ArgV[])
{
	LogTemp.SetVerbosity(ELogVerbosity::Verbose);
	if (HasArgument(ArgC, ArgV, "-LogPawnLocations"))
	{
		LogPawnLocations();
	}
	return GuardedMain(ArgC, ArgV);
}
