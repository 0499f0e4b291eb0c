#pragma once

#include "Core/Math/Box.h"
#include "Engine/GameFramework/NavMeshBoundsVolume.h"

#include "OstrelNavigationBounds.generated.h"

// The navigation bounds the level generator places and resizes at run time around the players of one layer. It
// exists on the server only, and reports the box it was given rather than the box of its components.
UCLASS()
class AOstrelNavigationBounds : public ANavMeshBoundsVolume
{
	GENERATED_BODY()

public:
	explicit AOstrelNavigationBounds(const FObjectInitializer& ObjectInitializer = FObjectInitializer::Get());

	// Both flags are ignored: the area to build is the stored box, invalid until the generator first sets one.
	FBox GetComponentsBoundingBox(bool bNonColliding = false, bool bIncludeFromChildActors = false) const override;

	// Server only: stores a changed box and tells the navigation system; the same box changes nothing.
	void SetBounds(const FBox& Box);

	// World-space area this volume asks the navigation system to build.
	UPROPERTY()
	FBox NavigationBox;
};
