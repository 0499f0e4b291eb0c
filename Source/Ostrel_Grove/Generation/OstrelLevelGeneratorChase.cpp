// The hallway chase as the players' layers see it: which chase a pawn's layer runs and whether the pawn is still in
// its safe start zone.

#include "Ostrel_Grove/Generation/OstrelLevelGenerator.h"

#include "Engine/GameFramework/Pawn.h"
#include "Ostrel_Grove/Stalkers/OstrelChaseController.h"

AOstrelChaseController* AOstrelLevelGenerator::GetChaseControllerForPawn(const APawn* Pawn) const
{
	const FPlayerThemeState* State = FindPlayerThemeState(Pawn);
	if (!State)
	{
		return nullptr;
	}
	const FLevelLayerInfo* Layer =
		LevelLayers.FindByPredicate([State](const FLevelLayerInfo& Info) { return Info.LayerIndex == State->LayerIndex; });
	return Layer ? Cast<AOstrelChaseController>(Layer->ChaseController.Get()) : nullptr;
}

bool AOstrelLevelGenerator::IsPawnInHallwaySafeZone(const APawn* Pawn) const
{
	const AOstrelChaseController* Chase = Pawn ? GetChaseControllerForPawn(Pawn) : nullptr;
	return Chase && Chase->IsLocationInSafeZone(Pawn->GetActorLocation());
}
