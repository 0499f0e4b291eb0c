// The survivor's flashlight: on and off through the server, the theme's flicker, and the held copy of the lamp.
#include "Ostrel_Grove/Player/OstrelPlayer.h"
#include "Core/Math/MathUtility.h"
#include "Engine/Components/CameraComponent.h"
#include "Engine/Components/SkeletalMeshComponent.h"
#include "Engine/Components/SpotLightComponent.h"
#include "Engine/Components/StaticMeshComponent.h"
#include "Engine/World/World.h"
#include "Ostrel_Grove/Audio/OstrelAudioSubsystem.h"

#include <cstdlib>

namespace
{
// Bone on both the first-person arm and the body mesh that a lamp copy is attached to; a parent
// without it shows no lamp.
const FName RightHandBone(TEXT("RightHand"));
// The lens sits this far along the held lamp's own forward axis.
constexpr double LensDistance = 11.2;
// The obstruction test sweeps a ball of this radius instead of a thin ray, so an edge just beside
// the straight path also stops the light.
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

// With authority the new state is set outright. A client shows it first, then sends the wanted
// state rather than a bare toggle, so the request means the same whatever the server's state is
// when it arrives. This path leaves the client's bFlashlightOn alone.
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

// The gates are tested again here, because the theme or the player's condition on the server may
// differ from what the client saw.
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

// Writes the shared state and shows it; ApplyFlashlightState alone changes only what this machine
// displays.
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
	}
	else
	{
		// Without this reset a lamp switched off in its dim phase would still be dim when it next
		// came on.
		GetWorldTimerManager().ClearTimer(FlickerTimerHandle);
		bFlickerDimmed = false;
		FlashlightComponent->SetIntensity(BaseFlashlightIntensity);
	}
	// The switch clicks both ways.
	if (FlashlightClickSound && CameraComponent)
	{
		UOstrelAudioSubsystem::PlayEffectAtLocation(this, FlashlightClickSound, CameraComponent->GetComponentLocation(), 1.0f, 1.0f);
	}
}

// ---- Flicker ----

void AOstrelPlayer::ScheduleFlicker()
{
	if (!bFlickerEnabled || IsActorBeingDestroyed())
	{
		return;
	}
	// The mask leaves 0 to 32767, so Random covers 0 to 1 with both ends included. With bounds of
	// 2 and 6 seconds, a draw of 16384 gives about 0.5 and a wait of about 4 seconds.
	const float Random = static_cast<float>(std::rand() & 0x7FFF) / 32767.0f;
	const float Delay = FlickerIntervalMin + Random * (FlickerIntervalMax - FlickerIntervalMin);
	GetWorldTimerManager().SetTimer(FlickerTimerHandle, this, &AOstrelPlayer::UpdateFlicker, Delay, false);
}

// One timer callback serves both phases: it dims for FlickerDuration, then restores the base and
// draws the next wait. A base of 5000 and a minimum of 0.3 dim to 1500. If the lamp is hidden, it
// returns without setting a timer, and the chain rests until ApplyFlashlightState or
// SetFlickerEnabled starts it again.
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
	// The owner's copy rides the first-person flashlight arm, which only the survivor body brings.
	const bool bOwnerCopy = bWanted && UsesSurvivorFirstPersonBody() && IsFlashlightArmInUse();
	// Both calls are made even when no lamp is wanted, since they also hide the copies.
	const bool bOwnerShown = PlaceHeldFlashlightCopy(OwnerFlashlightMesh, FlashlightViewArm, bOwnerCopy);
	const bool bWorldShown = PlaceHeldFlashlightCopy(WorldFlashlightMesh, GetMesh(), bWanted);
	if (!bWanted || !FlashlightComponent)
	{
		return;
	}
	const bool bOwnerView = IsLocallyControlled() && UsesSurvivorFirstPersonBody();
	// The light follows the copy this machine's viewer sees. If that copy was not placed, its
	// transform means nothing and the light stays where it was.
	const UStaticMeshComponent* InView = bOwnerView ? OwnerFlashlightMesh.Get() : WorldFlashlightMesh.Get();
	if (!InView || !(bOwnerView ? bOwnerShown : bWorldShown))
	{
		return;
	}
	const FTransform& Lamp = InView->GetComponentTransform();
	// An unrotated lamp at (100, 0, 50) has its lens at (111.2, 0, 50).
	const FVector Lens = Lamp.GetLocation() + Lamp.GetRotation().RotateVector(FVector(LensDistance, 0.0, 0.0));
	const FVector Start = IsLocallyControlled() && CameraComponent ? CameraComponent->GetComponentLocation() : GetPawnViewLocation();
	PlaceFlashlightAtLens(Start, Lens);
}

bool AOstrelPlayer::PlaceHeldFlashlightCopy(UStaticMeshComponent* Copy, USkeletalMeshComponent* Parent, bool bWanted)
{
	if (!Copy)
	{
		return false;
	}
	Copy->SetStaticMesh(HeldFlashlightMesh);
	const bool bShown = bWanted && Parent && Parent->GetBoneIndex(RightHandBone) != INDEX_NONE;
	Copy->SetVisibility(bShown, true);
	if (!bShown)
	{
		return false;
	}
	// Attaching is skipped while parent and bone are unchanged, so repeated updates cost only the
	// transform writes below.
	if (Copy->GetAttachParent() != Parent || Copy->GetAttachSocketName() != RightHandBone)
	{
		Copy->AttachToComponent(Parent, FAttachmentTransformRules::KeepRelativeTransform, RightHandBone);
	}
	Copy->SetRelativeLocation(FlashlightGripTransform.GetLocation());
	Copy->SetRelativeRotation(FlashlightGripTransform.Rotator().GetNormalized());
	Copy->SetRelativeScale3D(FlashlightGripTransform.GetScale3D());
	Copy->SetWorldRotation(GetViewRotation());
	return true;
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
		// Hit.Location is the ball's centre at contact. Sweeping from 0 to 50 along X and stopped
		// at 30, the light goes to 28, just short of the wall.
		Location = Hit.Location - (Lens - Start).GetSafeNormal() * WallGap;
	}
	FlashlightComponent->SetWorldLocation(Location);
	FlashlightComponent->SetWorldRotation(GetViewRotation());
}
