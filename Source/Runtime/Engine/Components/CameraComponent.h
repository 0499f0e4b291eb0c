#pragma once

#include "Engine/Components/PostProcessSettings.h"
#include "Engine/Components/SceneComponent.h"

#include "CameraComponent.generated.h"

UENUM()
namespace ECameraProjectionMode
{
enum Type : uint8
{
	Perspective,
	Orthographic,
};
} // namespace ECameraProjectionMode

// One computed view: where the camera is, where it looks and how wide.
struct FMinimalViewInfo
{
	FVector Location = FVector::ZeroVector;
	FRotator Rotation = FRotator::ZeroRotator;
	float FOV = 90.0f;
};

// A view point: where a pawn's view comes from, its field of view and the screen effects laid over that view
// (PostProcessSettings, weighted by PostProcessBlendWeight).
UCLASS(BlueprintType)
class UCameraComponent : public USceneComponent
{
	GENERATED_BODY()

public:
	explicit UCameraComponent(const FObjectInitializer& ObjectInitializer = FObjectInitializer::Get());

	// Horizontal field of view in degrees.
	UPROPERTY(EditAnywhere, BlueprintReadWrite)
	float FieldOfView = 90.0f;
	UPROPERTY(EditAnywhere, BlueprintReadWrite)
	float AspectRatio = 1.777778f;
	UPROPERTY(EditAnywhere, BlueprintReadWrite)
	float OrthoWidth = 512.0f;
	UPROPERTY(EditAnywhere, BlueprintReadWrite)
	TEnumAsByte<ECameraProjectionMode::Type> ProjectionMode = ECameraProjectionMode::Perspective;
	// Black bars keep AspectRatio when the viewport has another shape.
	UPROPERTY(EditAnywhere, BlueprintReadWrite)
	bool bConstrainAspectRatio = false;
	// Follows the controller's view rotation instead of the component's own.
	UPROPERTY(EditAnywhere, BlueprintReadWrite)
	bool bUsePawnControlRotation = false;

	// First-person parts of the view (arms, held items) are drawn with their own field of view and scale.
	UPROPERTY(EditAnywhere, BlueprintReadWrite)
	bool bEnableFirstPersonFieldOfView = false;
	UPROPERTY(EditAnywhere, BlueprintReadWrite)
	bool bEnableFirstPersonScale = false;
	UPROPERTY(EditAnywhere, BlueprintReadWrite)
	float FirstPersonFieldOfView = 90.0f;
	UPROPERTY(EditAnywhere, BlueprintReadWrite)
	float FirstPersonScale = 1.0f;

	UPROPERTY(EditAnywhere, BlueprintReadWrite)
	float PostProcessBlendWeight = 1.0f;
	UPROPERTY(EditAnywhere, BlueprintReadWrite)
	FPostProcessSettings PostProcessSettings;

	void SetFieldOfView(float InFieldOfView) { FieldOfView = InFieldOfView; }
	void SetAspectRatio(float InAspectRatio) { AspectRatio = InAspectRatio; }
	void SetOrthoWidth(float InOrthoWidth) { OrthoWidth = InOrthoWidth; }
	void SetProjectionMode(ECameraProjectionMode::Type InMode) { ProjectionMode = InMode; }
	void SetConstraintAspectRatio(bool bInConstrainAspectRatio) { bConstrainAspectRatio = bInConstrainAspectRatio; }
	void SetUsePawnControlRotation(bool bInUsePawnControlRotation) { bUsePawnControlRotation = bInUsePawnControlRotation; }
	void SetEnableFirstPersonFieldOfView(bool bInValue) { bEnableFirstPersonFieldOfView = bInValue; }
	void SetEnableFirstPersonScale(bool bInValue) { bEnableFirstPersonScale = bInValue; }
	void SetFirstPersonFieldOfView(float InValue) { FirstPersonFieldOfView = InValue; }
	void SetFirstPersonScale(float InValue) { FirstPersonScale = InValue; }
	void SetPostProcessBlendWeight(float InPostProcessBlendWeight) { PostProcessBlendWeight = InPostProcessBlendWeight; }

	// The view from this camera: its world location, and its own rotation or, with bUsePawnControlRotation, the
	// owning pawn's view rotation.
	virtual void GetCameraView(float DeltaTime, FMinimalViewInfo& DesiredView);
};
