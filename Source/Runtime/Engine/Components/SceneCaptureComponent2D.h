#pragma once

#include "Engine/Components/SceneComponent.h"

#include "SceneCaptureComponent2D.generated.h"

class AActor;
class UPrimitiveComponent;

// A camera that renders its scene into a texture. Seen from a view owner, primitives marked visible only to their
// owner appear only when that actor owns them, and those hidden from their owner disappear, as in the owner's own
// camera view; without a view owner the capture shows owner-no-see parts and hides owner-only ones.
UCLASS()
class USceneCaptureComponent2D : public USceneComponent
{
	GENERATED_BODY()

public:
	explicit USceneCaptureComponent2D(const FObjectInitializer& ObjectInitializer = FObjectInitializer::Get());

	UPROPERTY(EditAnywhere, Category = "Projection")
	float FOVAngle = 90.0f;

	// The actor the capture sees as; none by default.
	virtual const AActor* GetViewOwner() const { return nullptr; }
	// Whether the primitive appears in this capture's image.
	bool ShowsPrimitive(const UPrimitiveComponent& Primitive) const;
};
