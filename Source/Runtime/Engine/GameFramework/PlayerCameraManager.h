#pragma once

#include "Core/Math/Color.h"
#include "Core/Math/Vector2D.h"
#include "CoreUObject/SubclassOf.h"
#include "Engine/Camera/CameraShakeBase.h"
#include "Engine/GameFramework/Actor.h"

#include "PlayerCameraManager.generated.h"

class APlayerController;

// How a change of view target blends.
enum EViewTargetBlendFunction : uint8
{
	VTBlend_Linear,
	VTBlend_Cubic,
	VTBlend_EaseIn,
	VTBlend_EaseOut,
	VTBlend_EaseInOut,
	VTBlend_PreBlended,
	VTBlend_MAX,
};

struct FViewTargetTransitionParams
{
	float BlendTime = 0.0f;
	EViewTargetBlendFunction BlendFunction = VTBlend_Cubic;
	float BlendExp = 2.0f;
	bool bLockOutgoing = false;
};

// The camera of one player controller: which actor it views and the point of view that gives.
UCLASS(NotPlaceable, Transient, BlueprintType, Blueprintable)
class APlayerCameraManager : public AActor
{
	GENERATED_BODY()

public:
	explicit APlayerCameraManager(const FObjectInitializer& ObjectInitializer = FObjectInitializer::Get());

	UPROPERTY(Transient)
	TObjectPtr<APlayerController> PCOwner;

	UPROPERTY(EditDefaultsOnly)
	float DefaultFOV = 90.0f;
	// How far the player may look down and up, in degrees; the controller keeps its view pitch between them.
	UPROPERTY(EditDefaultsOnly)
	double ViewPitchMin = -89.9;
	UPROPERTY(EditDefaultsOnly)
	double ViewPitchMax = 89.9;
	// The pitch of a view rotation kept within ViewPitchMin .. ViewPitchMax.
	virtual void LimitViewPitch(FRotator& ViewRotation) const;

	// Becomes the camera of the controller, viewing its pawn (or the controller itself).
	virtual void InitializeFor(APlayerController* PC);
	APlayerController* GetOwningPlayerController() const { return PCOwner; }

	// Null falls back to the controller's pawn, then the controller.
	virtual void SetViewTarget(AActor* NewViewTarget, FViewTargetTransitionParams TransitionParams = FViewTargetTransitionParams());
	AActor* GetViewTarget() const { return ViewTarget; }
	const FViewTargetTransitionParams& GetLastTransitionParams() const { return LastTransitionParams; }

	// The point of view from the view target's eyes (every tick, also while paused).
	virtual void UpdateCamera(float DeltaTime);
	void Tick(float DeltaSeconds) override;
	void GetCameraViewPoint(FVector& OutCamLoc, FRotator& OutCamRot) const;
	FVector GetCameraLocation() const { return CameraLocation; }
	FRotator GetCameraRotation() const { return CameraRotation; }
	float GetFOVAngle() const { return DefaultFOV; }

	// Fades the view to or from a colour: the colour's alpha goes from FromAlpha to ToAlpha over Duration seconds
	// (at once for no duration), then the fade ends unless it is held.
	virtual void StartCameraFade(float FromAlpha, float ToAlpha, float Duration, FLinearColor Color, bool bShouldFadeAudio = false,
		bool bHoldWhenFinished = false);
	virtual void StopCameraFade();
	// Plays a new instance of the shake on this camera; null for no class.
	virtual UCameraShakeBase* StartCameraShake(TSubclassOf<UCameraShakeBase> ShakeClass, float Scale = 1.0f,
		ECameraShakePlaySpace PlaySpace = ECameraShakePlaySpace::CameraLocal, FRotator UserPlaySpaceRot = FRotator::ZeroRotator);
	void StopAllCameraShakes() { ActiveShakes.Reset(); }
	const TArray<TObjectPtr<UCameraShakeBase>>& GetActiveShakes() const { return ActiveShakes; }
	// The view jumps this frame: nothing blends from the previous one.
	void SetGameCameraCutThisFrame() { bGameCameraCutThisFrame = true; }
	bool IsCameraCutThisFrame() const { return bGameCameraCutThisFrame; }

	// The fade in effect: enabled, its colour and its current alpha.
	bool bEnableFading = false;
	bool bFadeAudio = false;
	bool bHoldFadeWhenFinished = false;
	FLinearColor FadeColor = FLinearColor::Black;
	float FadeAmount = 0.0f;
	// From and to alpha.
	FVector2D FadeAlpha = FVector2D::ZeroVector;
	float FadeTime = 0.0f;
	float FadeTimeRemaining = 0.0f;

private:
	UPROPERTY(Transient)
	TObjectPtr<AActor> ViewTarget;
	// Shakes still playing; finished ones are dropped as the camera updates.
	UPROPERTY(Transient)
	TArray<TObjectPtr<UCameraShakeBase>> ActiveShakes;

	FViewTargetTransitionParams LastTransitionParams;
	FVector CameraLocation = FVector::ZeroVector;
	FRotator CameraRotation = FRotator::ZeroRotator;
	// The view has been shown to a local player, so it is kept when that player goes.
	bool bViewShownToPlayer = false;
	bool bGameCameraCutThisFrame = false;

	void UpdateFading(float DeltaTime);
	void ApplyCameraShakes(float DeltaTime);
};
