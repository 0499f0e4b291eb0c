#include "Ostrel_Grove/Framework/OstrelNavigationBounds.h"

AOstrelNavigationBounds::AOstrelNavigationBounds(const FObjectInitializer& ObjectInitializer) : Super(ObjectInitializer)
{
	PrimaryActorTick.bCanEverTick = false;
	bReplicates = false;
}

FBox AOstrelNavigationBounds::GetComponentsBoundingBox(bool bNonColliding, bool bIncludeFromChildActors) const
{
	return NavigationBox;
}
