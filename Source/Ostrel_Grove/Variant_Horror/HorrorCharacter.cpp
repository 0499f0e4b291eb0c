/*
 * Gives the character a camera-mounted spot light and a sprint limited by a meter. The input
 * handlers record whether sprint is held and set the speed, while a repeating timer drains or
 * refills the meter. Once the meter is empty, bSprintExhausted keeps the handlers from changing
 * the speed until it is full again.
 */
#include "Ostrel_Grove/Variant_Horror/HorrorCharacter.h"

#include "Engine/Components/CameraComponent.h"
#include "Engine/Components/SpotLightComponent.h"
#include "Engine/Input/EnhancedInputComponent.h"
#include "Engine/Movement/CharacterMovementComponent.h"
#include "Engine/World/TimerManager.h"
#include "Engine/World/World.h"

AHorrorCharacter::AHorrorCharacter(const FObjectInitializer& ObjectInitializer) : Super(ObjectInitializer)
{
	SpotLight = CreateDefaultSubobject<USpotLightComponent>(TEXT("SpotLight"));
	SpotLight->SetupAttachment(GetFirstPersonCameraComponent());
	SpotLight->SetRelativeLocationAndRotation(FVector(30.0, 17.5, -5.0), FRotator(-18.6, -1.3, 5.26));
	SpotLight->SetIntensityUnits(ELightUnits::Lumens);
	SpotLight->Intensity = 0.5f;
	SpotLight->SetAttenuationRadius(1050.0f);
	SpotLight->SetInnerConeAngle(18.7f);
	SpotLight->SetOuterConeAngle(45.24f);
}

void AHorrorCharacter::BeginPlay()
{
	Super::BeginPlay();
	// The meter counts seconds of sprint left and starts full.
	SprintMeterSeconds = SprintTime;
	SetMaxWalkSpeed(WalkSpeed);
	// UpdateSprintMeter moves the meter by this same period on each call, which keeps it in step
	// with game time.
	GetWorldTimerManager().SetTimer(SprintTimer, this, &AHorrorCharacter::UpdateSprintMeter, SprintFixedTickTime, true);
}

void AHorrorCharacter::EndPlay(const EEndPlayReason::Type EndPlayReason)
{
	Super::EndPlay(EndPlayReason);
	GetWorldTimerManager().ClearTimer(SprintTimer);
}

void AHorrorCharacter::SetupPlayerInputComponent(UInputComponent* PlayerInputComponent)
{
	Super::SetupPlayerInputComponent(PlayerInputComponent);
	UEnhancedInputComponent* EnhancedInput = Cast<UEnhancedInputComponent>(PlayerInputComponent);
	if (EnhancedInput && SprintAction)
	{
		EnhancedInput->BindAction(SprintAction, ETriggerEvent::Started, this, &AHorrorCharacter::DoStartSprint);
		EnhancedInput->BindAction(SprintAction, ETriggerEvent::Completed, this, &AHorrorCharacter::DoEndSprint);
	}
}

void AHorrorCharacter::SetMaxWalkSpeed(float Speed)
{
	GetCharacterMovement()->MaxWalkSpeed = Speed;
}

void AHorrorCharacter::DoStartSprint()
{
	// Recorded even while exhausted, since UpdateSprintMeter reads it to choose the speed once the
	// meter is full.
	bSprintHeld = true;
	if (!bSprintExhausted)
	{
		SetMaxWalkSpeed(SprintSpeed);
		OnSprintStateChanged.Broadcast(true);
	}
}

void AHorrorCharacter::DoEndSprint()
{
	bSprintHeld = false;
	if (!bSprintExhausted)
	{
		SetMaxWalkSpeed(WalkSpeed);
		OnSprintStateChanged.Broadcast(false);
	}
}

void AHorrorCharacter::UpdateSprintMeter()
{
	// Holding sprint is not enough: at walking speed or below the meter refills.
	const bool bDraining = bSprintHeld && !bSprintExhausted && GetVelocity().Size() > WalkSpeed;
	if (bDraining)
	{
		if (SprintMeterSeconds > 0.0f)
		{
			// Clamped at zero so that a last partial step cannot leave it negative.
			SprintMeterSeconds = FMath::Max(SprintMeterSeconds - SprintFixedTickTime, 0.0f);
			if (SprintMeterSeconds <= 0.0f)
			{
				bSprintExhausted = true;
				SetMaxWalkSpeed(RecoveringWalkSpeed);
			}
		}
	}
	else
	{
		SprintMeterSeconds = FMath::Min(SprintMeterSeconds + SprintFixedTickTime, SprintTime);
		if (SprintMeterSeconds >= SprintTime)
		{
			bSprintExhausted = false;
			// A player still holding sprint goes straight back to sprinting without a new press.
			SetMaxWalkSpeed(bSprintHeld ? SprintSpeed : WalkSpeed);
			OnSprintStateChanged.Broadcast(bSprintHeld);
		}
	}
	// Listeners get a fraction: 1.5 seconds left of 3 is sent as 0.5. SprintTime must be above
	// zero for this division.
	OnSprintMeterUpdated.Broadcast(SprintMeterSeconds / SprintTime);
}
