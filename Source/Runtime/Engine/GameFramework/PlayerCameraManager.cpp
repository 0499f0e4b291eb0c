/*
 * Works out where one player controller looks from, and runs its camera shakes and fades. Each
 * tick UpdateCamera takes a point of view from the view target, lets the shakes alter it and moves
 * this actor there, then the fade advances. The result is stored, so GetCameraViewPoint returns
 * the view of the last update, and a new view target shows from the next one.
 */
#include "Engine/GameFramework/PlayerCameraManager.h"

#include "Engine/Components/CameraComponent.h"
#include "Engine/GameFramework/Pawn.h"
#include "Engine/GameFramework/PlayerController.h"
#include "Engine/Components/SceneComponent.h"

APlayerCameraManager::APlayerCameraManager(const FObjectInitializer& ObjectInitializer) : Super(ObjectInitializer)
{
	RootComponent = CreateDefaultSubobject<USceneComponent>(TEXT("TransformComponent"));
	PrimaryActorTick.bCanEverTick = true;
	// After physics, so the view is taken from where the target ended up this frame.
	PrimaryActorTick.TickGroup = TG_PostPhysics;
	// The camera follows its view target also while the game is paused.
	PrimaryActorTick.bTickEvenWhenPaused = true;
	SetHidden(true);
}

void APlayerCameraManager::InitializeFor(APlayerController* PC)
{
	PCOwner = PC;
	SetViewTarget(PC ? PC->GetPawn() : nullptr);
	// A zero-length update gives the camera a point of view before its first tick.
	UpdateCamera(0.0f);
}

void APlayerCameraManager::SetViewTarget(AActor* NewViewTarget, FViewTargetTransitionParams TransitionParams)
{
	if (!NewViewTarget && PCOwner)
	{
		NewViewTarget = PCOwner->GetPawn() ? static_cast<AActor*>(PCOwner->GetPawn()) : static_cast<AActor*>(PCOwner);
	}
	ViewTarget = NewViewTarget;
	LastTransitionParams = TransitionParams;
}

namespace
{
// Returns the first active camera in component order. Null, when the target opts out or has no
// active camera, sends UpdateCamera to CalcCamera instead.
const UCameraComponent* FindViewCamera(const AActor& ViewTarget)
{
	if (!ViewTarget.bFindCameraComponentWhenViewTarget)
	{
		return nullptr;
	}
	TArray<UCameraComponent*> Cameras;
	ViewTarget.GetComponents(Cameras);
	for (const UCameraComponent* Camera : Cameras)
	{
		if (Camera->IsActive())
		{
			return Camera;
		}
	}
	return nullptr;
}
} // namespace

void APlayerCameraManager::UpdateCamera(float DeltaTime)
{
	// The displayed view belongs to a local player: a local controller that lost its player keeps its last view.
	if (PCOwner && PCOwner->Player)
	{
		bViewShownToPlayer = true;
	}
	else if (PCOwner && bViewShownToPlayer && PCOwner->IsLocalController())
	{
		// Shakes stand still too, while Tick goes on advancing the fade.
		return;
	}
	// A destroyed target is replaced by the owner's pawn or the owner; without an owner it stays
	// null and the update ends below.
	if (!IsValid(ViewTarget))
	{
		SetViewTarget(nullptr);
	}
	if (!ViewTarget)
	{
		return;
	}
	if (PCOwner && ViewTarget.Get() == PCOwner.Get())
	{
		// The base version is named explicitly: APlayerController's override would ask this camera
		// and get back the view of the previous update.
		PCOwner->AController::GetPlayerViewPoint(CameraLocation, CameraRotation);
	}
	else if (const UCameraComponent* ViewCamera = FindViewCamera(*ViewTarget))
	{
		CameraLocation = ViewCamera->GetComponentLocation();
		CameraRotation = ViewCamera->GetComponentRotation();
	}
	else
	{
		FMinimalViewInfo View;
		ViewTarget->CalcCamera(DeltaTime, View);
		CameraLocation = View.Location;
		CameraRotation = View.Rotation;
		// A possessed pawn is seen from its controller's aim.
		if (const APawn* ViewPawn = Cast<APawn>(ViewTarget); ViewPawn && ViewPawn->GetController() == PCOwner && PCOwner)
		{
			CameraRotation = PCOwner->GetControlRotation();
		}
	}
	// The view was taken anew from the target above, so shake offsets do not pile up from frame to
	// frame.
	ApplyCameraShakes(DeltaTime);
	SetActorLocationAndRotation(CameraLocation, CameraRotation);
}

UCameraShakeBase* APlayerCameraManager::StartCameraShake(TSubclassOf<UCameraShakeBase> ShakeClass, float Scale, ECameraShakePlaySpace PlaySpace,
	FRotator UserPlaySpaceRot)
{
	if (!ShakeClass)
	{
		return nullptr;
	}
	UCameraShakeBase* Shake = NewObject<UCameraShakeBase>(this, ShakeClass.Get());
	Shake->StartShake(Scale, PlaySpace, UserPlaySpaceRot);
	// The list is a UPROPERTY, which keeps the shake from being garbage collected while it plays.
	ActiveShakes.Add(Shake);
	return Shake;
}

void APlayerCameraManager::ApplyCameraShakes(float DeltaTime)
{
	for (const TObjectPtr<UCameraShakeBase>& Shake : ActiveShakes)
	{
		if (Shake)
		{
			Shake->UpdateAndApply(DeltaTime, CameraLocation, CameraRotation);
		}
	}
	// Removal waits until the loop is over, as it would upset the iteration.
	ActiveShakes.RemoveAll([](const TObjectPtr<UCameraShakeBase>& Shake) { return !Shake || Shake->IsFinished(); });
}

void APlayerCameraManager::Tick(float DeltaSeconds)
{
	Super::Tick(DeltaSeconds);
	UpdateCamera(DeltaSeconds);
	UpdateFading(DeltaSeconds);
	// Cleared last, so a cut requested before this tick holds through its update, and one
	// requested afterwards lasts until the next tick ends.
	bGameCameraCutThisFrame = false;
}

void APlayerCameraManager::StartCameraFade(float FromAlpha, float ToAlpha, float Duration, FLinearColor Color, bool bShouldFadeAudio,
	bool bHoldWhenFinished)
{
	bEnableFading = true;
	FadeColor = Color;
	FadeAlpha = FVector2D(FromAlpha, ToAlpha);
	FadeTime = Duration;
	FadeTimeRemaining = Duration;
	bFadeAudio = bShouldFadeAudio;
	bHoldFadeWhenFinished = bHoldWhenFinished;
	// With no duration the target alpha shows at once, and the next UpdateFading ends the fade
	// unless it is held.
	FadeAmount = Duration > 0.0f ? FromAlpha : ToAlpha;
}

void APlayerCameraManager::StopCameraFade()
{
	bEnableFading = false;
	FadeAmount = 0.0f;
	FadeTimeRemaining = 0.0f;
}

void APlayerCameraManager::UpdateFading(float DeltaTime)
{
	if (!bEnableFading)
	{
		return;
	}
	if (FadeTimeRemaining > 0.0f)
	{
		FadeTimeRemaining = FMath::Max(FadeTimeRemaining - DeltaTime, 0.0f);
		// Fading from 0 to 1 over 2 seconds with 0.5 left, progress is 1 - 0.5 / 2 = 0.75, and so
		// is the alpha.
		const float Progress = FadeTime > 0.0f ? 1.0f - FadeTimeRemaining / FadeTime : 1.0f;
		FadeAmount = static_cast<float>(FadeAlpha.X + (FadeAlpha.Y - FadeAlpha.X) * Progress);
	}
	// A held fade stays enabled at its final alpha until StopCameraFade or another fade.
	if (FadeTimeRemaining <= 0.0f && !bHoldFadeWhenFinished)
	{
		StopCameraFade();
	}
}

void APlayerCameraManager::GetCameraViewPoint(FVector& OutCamLoc, FRotator& OutCamRot) const
{
	OutCamLoc = CameraLocation;
	OutCamRot = CameraRotation;
}

void APlayerCameraManager::LimitViewPitch(FRotator& ViewRotation) const
{
	// The pitch is brought into the signed range first: 350 means -10, and clamped as it stands it
	// would jump to ViewPitchMax.
	ViewRotation.Pitch = FMath::Clamp(FRotator::NormalizeAxis(ViewRotation.Pitch), ViewPitchMin, ViewPitchMax);
}
