#pragma once

#include "Engine/Components/SceneCaptureComponent2D.h"

#include "OstrelOwnedViewCapture.generated.h"

// A scene capture that sees as the actor it belongs to: that actor's owner-only parts show and its owner-no-see
// parts hide, as in the actor's own camera view. Designer assets use it; the game creates none.
UCLASS()
class UOstrelOwnedViewCapture : public USceneCaptureComponent2D
{
	GENERATED_BODY()

public:
	explicit UOstrelOwnedViewCapture(const FObjectInitializer& ObjectInitializer = FObjectInitializer::Get()) : Super(ObjectInitializer) {}

	const AActor* GetViewOwner() const override { return GetOwner(); }
};
