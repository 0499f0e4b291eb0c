// The survivor's flashlight: on and off through the server, the theme's flicker, and the held copy of the lamp.
#include "Ostrel_Grove/Player/OstrelPlayer.h"
#include "Core/Math/MathUtility.h"
#include "Engine/Components/CameraComponent.h"
#include "Engine/Components/SkeletalMeshComponent.h"
#include "Engine/Components/SpotLightComponent.h"
#include "Engine/Components/StaticMeshComponent.h"
#include "Engine/World/World.h"

#include <cstdlib>

namespace
{
const FName RightHandBone(TEXT("RightHand"));
// The lens sits this far along the held lamp's own forward axis.
constexpr double LensDistance = 11.2;
constexpr float ObstructionRadius = 3.0f;
constexpr double WallGap = 2.0;
} // namespace

bool AOstrelPlayer::IsFlashlightOn() const
{
	return FlashlightComponent && bFlashlightOn;
}

FVector AOstrelPlayer::GetFlashlightWorldLocation() const
{
	return GetPawnViewLocation();
}

FVector AOstrelPlayer::GetFlashlightForward() const
{
	return GetViewRotation().Vector();
}

void AOstrelPlayer::ToggleFlashlight()
{
	if (!CanAcceptGameplayInput() || bFlashlightDisabledByTheme || !FlashlightComponent)
	{
		return;
	}
	const bool bNewState = !bFlashlightOn;
	if (HasAuthority())
	{
		SetFlashlightState(bNewState);
		return;
	}
	// Shown at once; the server's answer comes back as the replicated state.
	ApplyFlashlightState(bNewState);
	ServerSetFlashlightState(bNewState);
}

void AOstrelPlayer::ServerToggleFlashlight_Implementation()
{
	if (CanAcceptGameplayInput())
	{
		ToggleFlashlight();
	}
}

void AOstrelPlayer::ServerSetFlashlightState_Implementation(bool bNewState)
{
	if (CanAcceptGameplayInput() && !bFlashlightDisabledByTheme)
	{
		SetFlashlightState(bNewState);
	}
}

void AOstrelPlayer::OnRep_FlashlightOn()
{
	if (FlashlightComponent)
	{
		FlashlightComponent->SetVisibility(bFlashlightOn, true);
	}
}

void AOstrelPlayer::SetFlashlightState(bool bOn)
{
	bFlashlightOn = bOn;
	ApplyFlashlightState(bOn);
}

void AOstrelPlayer::ApplyFlashlightState(bool bOn)
{
	if (!FlashlightComponent)
	{
		return;
	}
	FlashlightComponent->SetVisibility(bOn, true);
	if (bOn && bFlickerEnabled)
	{
		ScheduleFlicker();
		return;
	}
	GetWorldTimerManager().ClearTimer(FlickerTimerHandle);
	bFlickerDimmed = false;
	FlashlightComponent->SetIntensity(BaseFlashlightIntensity);
}

// ---- Flicker ----

void AOstrelPlayer::ScheduleFlicker()
{
	if (!bFlickerEnabled || IsActorBeingDestroyed())
	{
		return;
	}
	const float Random = static_cast<float>(std::rand() & 0x7FFF) / 32767.0f;
	const float Delay = FlickerIntervalMin + Random * (FlickerIntervalMax - FlickerIntervalMin);
	GetWorldTimerManager().SetTimer(FlickerTimerHandle, this, &AOstrelPlayer::UpdateFlicker, Delay, false);
}

void AOstrelPlayer::UpdateFlicker()
{
	if (IsActorBeingDestroyed() || !FlashlightComponent || !FlashlightComponent->IsVisible() || !bFlickerEnabled)
	{
		return;
	}
	if (bFlickerDimmed)
	{
		FlashlightComponent->SetIntensity(BaseFlashlightIntensity);
		bFlickerDimmed = false;
		ScheduleFlicker();
		return;
	}
	FlashlightComponent->SetIntensity(BaseFlashlightIntensity * FlickerMinBrightness);
	bFlickerDimmed = true;
	GetWorldTimerManager().SetTimer(FlickerTimerHandle, this, &AOstrelPlayer::UpdateFlicker, FlickerDuration, false);
}

void AOstrelPlayer::SetFlickerEnabled(bool bEnabled)
{
	bFlickerEnabled = bEnabled;
	if (bEnabled)
	{
		ScheduleFlicker();
		return;
	}
	GetWorldTimerManager().ClearTimer(FlickerTimerHandle);
	bFlickerDimmed = false;
	if (FlashlightComponent)
	{
		FlashlightComponent->SetIntensity(BaseFlashlightIntensity);
	}
}

// ---- Held lamp ----

void AOstrelPlayer::UpdateHeldFlashlight()
{
	if (GetNetMode() == NM_DedicatedServer)
	{
		return;
	}
	const bool bWanted = HeldFlashlightMesh && bFlashlightOn;
	USkeletalMeshComponent* Body = GetMesh();
	// The owner's copy needs the first-person survivor body, which this pawn does not show yet.
	if (OwnerFlashlightMesh)
	{
		OwnerFlashlightMesh->SetStaticMesh(HeldFlashlightMesh);
		OwnerFlashlightMesh->SetVisibility(false, true);
	}
	if (!WorldFlashlightMesh)
	{
		return;
	}
	WorldFlashlightMesh->SetStaticMesh(HeldFlashlightMesh);
	const bool bShown = bWanted && Body && Body->GetBoneIndex(RightHandBone) != INDEX_NONE;
	WorldFlashlightMesh->SetVisibility(bShown, true);
	if (!bShown)
	{
		return;
	}
	if (WorldFlashlightMesh->GetAttachParent() != Body || WorldFlashlightMesh->GetAttachSocketName() != RightHandBone)
	{
		WorldFlashlightMesh->AttachToComponent(Body, FAttachmentTransformRules::KeepRelativeTransform, RightHandBone);
	}
	WorldFlashlightMesh->SetRelativeLocation(FlashlightGripTransform.GetLocation());
	WorldFlashlightMesh->SetRelativeRotation(FlashlightGripTransform.Rotator().GetNormalized());
	WorldFlashlightMesh->SetRelativeScale3D(FlashlightGripTransform.GetScale3D());
	WorldFlashlightMesh->SetWorldRotation(GetViewRotation());
	if (!FlashlightComponent)
	{
		return;
	}
	const FTransform& Lamp = WorldFlashlightMesh->GetComponentTransform();
	const FVector Lens = Lamp.GetLocation() + Lamp.GetRotation().RotateVector(FVector(LensDistance, 0.0, 0.0));
	const FVector Start = IsLocallyControlled() && CameraComponent ? CameraComponent->GetComponentLocation() : GetPawnViewLocation();
	PlaceFlashlightAtLens(Start, Lens);
}

void AOstrelPlayer::PlaceFlashlightAtLens(const FVector& Start, const FVector& Lens)
{
	const UWorld* World = GetWorld();
	if (!FlashlightComponent || !World)
	{
		return;
	}
	FHitResult Hit;
	const FCollisionQueryParams Params(FName(TEXT("HeldFlashlightObstruction")), false, this);
	FVector Location = Lens;
	if (World->SweepSingleByChannel(Hit, Start, Lens, FQuat::Identity, ECC_Visibility, FCollisionShape::MakeSphere(ObstructionRadius), Params))
	{
		Location = Hit.Location - (Lens - Start).GetSafeNormal() * WallGap;
	}
	FlashlightComponent->SetWorldLocation(Location);
	FlashlightComponent->SetWorldRotation(GetViewRotation());
}
