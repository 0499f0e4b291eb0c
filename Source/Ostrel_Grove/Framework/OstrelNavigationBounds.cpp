/*
 * Keeps one box and reports it in place of component bounds, notifying the navigation system only
 * on a change.
 */
#include "Ostrel_Grove/Framework/OstrelNavigationBounds.h"

#include "Engine/AI/NavigationSystem.h"
#include "Engine/World/World.h"

AOstrelNavigationBounds::AOstrelNavigationBounds(const FObjectInitializer& ObjectInitializer) : Super(ObjectInitializer)
{
	PrimaryActorTick.bCanEverTick = false;
	bReplicates = false;
}

FBox AOstrelNavigationBounds::GetComponentsBoundingBox(bool bNonColliding, bool bIncludeFromChildActors) const
{
	return NavigationBox;
}

void AOstrelNavigationBounds::SetBounds(const FBox& Box)
{
	if (!HasAuthority())
	{
		return;
	}
	// Two invalid boxes count as the same, whatever their corners hold.
	const bool bSame = Box.IsValid == NavigationBox.IsValid && (!Box.IsValid || (Box.Min == NavigationBox.Min && Box.Max == NavigationBox.Max));
	if (bSame)
	{
		return;
	}
	// Stored before the notice, because GetComponentsBoundingBox answers from this field.
	NavigationBox = Box;
	if (UNavigationSystemV1* Navigation = UNavigationSystemV1::GetCurrent(GetWorld()))
	{
		Navigation->OnNavigationBoundsUpdated(this);
	}
}
