/*
 * Hands an environment query its target through the AI controller that owns the query; a query
 * with another owner gets no context data.
 */
#include "Ostrel_Grove/Variant_Shooter/AI/EnvQueryContext_Target.h"

#include "Engine/AI/EnvQueryItemType_Actor.h"
#include "Ostrel_Grove/Variant_Shooter/AI/ShooterAIController.h"

void UEnvQueryContext_Target::ProvideContext(FEnvQueryInstance& QueryInstance, FEnvQueryContextData& ContextData) const
{
	AShooterAIController* Controller = Cast<AShooterAIController>(QueryInstance.Owner.Get());
	if (!Controller)
	{
		return;
	}
	AActor* Enemy = Controller->GetCurrentEnemy();
	// IsValid also rejects an enemy already marked for destruction.
	UEnvQueryItemType_Actor::SetContextHelper(ContextData, IsValid(Enemy) ? Enemy : Controller);
}
