#pragma once

#include "Core/Math/BoxSphereBounds.h"
#include "Engine/SceneComponent.h"

#include "PrimitiveComponent.generated.h"

// A scene component that has a shape: it can be drawn, and (once collision exists) collide. Its bounds follow its
// world transform.
UCLASS(Abstract)
class UPrimitiveComponent : public USceneComponent
{
	GENERATED_BODY()

public:
	explicit UPrimitiveComponent(const FObjectInitializer& ObjectInitializer = FObjectInitializer::Get());

	// Not drawn for the owner's own view / drawn only for it (first-person parts).
	UPROPERTY(EditAnywhere)
	bool bOwnerNoSee = false;
	UPROPERTY(EditAnywhere)
	bool bOnlyOwnerSee = false;
	UPROPERTY(EditAnywhere)
	bool CastShadow = true;
	UPROPERTY(EditAnywhere)
	bool bCastDynamicShadow = true;

	void SetOwnerNoSee(bool bNewOwnerNoSee) { bOwnerNoSee = bNewOwnerNoSee; }
	void SetOnlyOwnerSee(bool bNewOnlyOwnerSee) { bOnlyOwnerSee = bNewOnlyOwnerSee; }
	void SetCastShadow(bool bNewCastShadow) { CastShadow = bNewCastShadow; }

	// World-space bounds, kept up to date with the transform.
	FBoxSphereBounds Bounds;
	// The bounds of the shape under a transform; a point at its location for a shape without extent.
	virtual FBoxSphereBounds CalcBounds(const FTransform& LocalToWorld) const;
	void UpdateBounds() { Bounds = CalcBounds(GetComponentTransform()); }

protected:
	void OnUpdateTransform(ETeleportType Teleport) override;
	void OnRegister() override;
};
