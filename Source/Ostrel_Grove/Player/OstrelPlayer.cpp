/*
 * Builds the survivor pawn, prepares it when play begins or a controller restarts it, and runs its
 * per-frame update. Tick first offers a waiting arrival commit to the level generator, then reads
 * the input gate once and uses the answer to halt a local player or to run the server's stuck-fall
 * check. Presentation steps run for the locally controlled pawn and vitals run on the authority,
 * so a standalone player goes through both. The gate depends on the cached level generator, the
 * game mode and the movement mode; a client's own pawn starts with movement off and so begins with
 * the gate closed. Two diagnostics log wall contacts and changes of the local input state.
 */
#include "Ostrel_Grove/Player/OstrelPlayer.h"

#include "Core/Logging.h"
#include "Core/Math/MathUtility.h"
#include "Engine/Components/CameraComponent.h"
#include "Engine/Components/CapsuleComponent.h"
#include "Engine/Components/SkeletalMeshComponent.h"
#include "Engine/Components/SpotLightComponent.h"
#include "Engine/Components/StaticMeshComponent.h"
#include "Engine/GameFramework/GameViewportClient.h"
#include "Engine/GameFramework/LocalPlayer.h"
#include "Engine/GameFramework/PlayerController.h"
#include "Engine/Movement/CharacterMovementComponent.h"
#include "Engine/World/ActorIterator.h"
#include "Engine/World/World.h"
#include "Ostrel_Grove/Framework/OstrelGameMode.h"
#include "Ostrel_Grove/Framework/OstrelPlayerState.h"
#include "Ostrel_Grove/Generation/OstrelLevelGenerator.h"
#include "Ostrel_Grove/Items/OstrelInventory.h"
#include "Ostrel_Grove/Player/OstrelCharacterMovement.h"
#include "Ostrel_Grove/Social/OstrelVoiceChat.h"
#include "Ostrel_Grove/UI/OstrelGameUserSettings.h"

#include <cmath>

namespace
{
// The user's field of view is applied within these bounds; first-person parts keep their own without the survivor body.
constexpr float MinFieldOfView = 75.0f;
constexpr float MaxFieldOfView = 110.0f;
constexpr float FirstPersonFieldOfView = 70.0f;
// A pawn left falling with almost no vertical speed is put back on its feet at this interval.
constexpr float StuckFallingCheckSeconds = 3.0f;
// Units per second, compared without sign, so slow rising and slow sinking both count.
constexpr double StuckFallingVerticalSpeed = 10.0;
// Walls (hit normals flatter than this) are logged, at most once per interval.
constexpr double WallNormalZ = 0.5;
constexpr float MovementBlockerLogIntervalSeconds = 5.0f;
// The displayed camera counts as the pawn's own while this close to it.
constexpr double DisplayedCameraNearDistance = 500.0;
constexpr double DisplayedCameraNearDegrees = 90.0;

FString FormatLocation(const FVector& Location)
{
	return FString::Printf(TEXT("X=%3.3f Y=%3.3f Z=%3.3f"), Location.X, Location.Y, Location.Z);
}

// Collision off, no overlaps, no shadows and no part in dynamic or distance-field lighting: a first-person prop.
void MakeCosmeticOnly(UPrimitiveComponent* Component)
{
	// Takes a component already created by the constructor; it leaves visibility and attachment
	// alone, so callers set those themselves.
	Component->SetCollisionEnabled(ECollisionEnabled::NoCollision);
	Component->SetGenerateOverlapEvents(false);
	Component->SetCastShadow(false);
	Component->bCastDynamicShadow = false;
	Component->bAffectDynamicIndirectLighting = false;
	Component->bAffectDistanceFieldLighting = false;
}
} // namespace

// The movement class has to be chosen on the initializer before the base constructor runs, because
// ACharacter creates its movement component there. The flashlight intensity and walk speed used in
// the body come from the header's member initializers, which have already run by then.
AOstrelPlayer::AOstrelPlayer(const FObjectInitializer& ObjectInitializer)
	: Super(ObjectInitializer.SetDefaultSubobjectClass<UOstrelCharacterMovement>(ACharacter::CharacterMovementComponentName))
{
	// Relevant to clients within 5,000 units.
	NetCullDistanceSquared = 25000000.0f;
	// The same radius and half height as CapsuleRadius and StandingHalfHeight in
	// UOstrelCharacterMovement, which tells stances apart by capsule size; change them together.
	GetCapsuleComponent()->InitCapsuleSize(34.0f, 96.0f);

	Inventory = CreateDefaultSubobject<UOstrelInventory>(TEXT("Inventory"));

	CameraComponent = CreateDefaultSubobject<UCameraComponent>(TEXT("CameraComponent"));
	CameraComponent->SetupAttachment(GetCapsuleComponent());
	// Relative to the capsule centre: with a half height of 96, a height of 66 puts the standing
	// eye 162 units above the feet.
	CameraComponent->SetRelativeLocation(FVector(18.0, 0.0, 66.0));
	CameraComponent->bUsePawnControlRotation = true;
	CameraComponent->bEnableFirstPersonFieldOfView = true;
	CameraComponent->bEnableFirstPersonScale = true;
	CameraComponent->FirstPersonFieldOfView = FirstPersonFieldOfView;
	CameraComponent->FirstPersonScale = 0.6f;

	FlashlightComponent = CreateDefaultSubobject<USpotLightComponent>(TEXT("FlashlightComponent"));
	FlashlightComponent->SetupAttachment(CameraComponent);
	FlashlightComponent->SetRelativeLocation(FVector(125.0, 0.0, -26.0));
	FlashlightComponent->SetRelativeRotation(FRotator::ZeroRotator);
	FlashlightComponent->Intensity = BaseFlashlightIntensity;
	FlashlightComponent->AttenuationRadius = 1250.0f;
	FlashlightComponent->InnerConeAngle = 6.0f;
	FlashlightComponent->OuterConeAngle = 22.0f;
	// Without inverse-square falloff the exponent below shapes the fade towards the attenuation
	// radius, and the intensity is a plain brightness scale instead of a physical unit.
	FlashlightComponent->bUseInverseSquaredFalloff = false;
	FlashlightComponent->LightFalloffExponent = 5.0f;
	FlashlightComponent->CastShadows = true;
	FlashlightComponent->SetVisibility(false, true);

	FirstPersonArms = CreateDefaultSubobject<USkeletalMeshComponent>(TEXT("FirstPersonArms"));
	FirstPersonArms->SetupAttachment(CameraComponent);
	FirstPersonArms->SetRelativeLocation(FVector(38.0, 0.0, -74.0));
	FirstPersonArms->SetOnlyOwnerSee(true);
	// Hidden, children included, until the first-person presentation decides what the owner sees.
	FirstPersonArms->SetHiddenInGame(true, true);
	FirstPersonArms->SetFirstPersonPrimitiveType(EFirstPersonPrimitiveType::FirstPerson);
	FirstPersonArms->SetCollisionProfileName(FName(TEXT("NoCollision")));
	FirstPersonArms->SetCastShadow(false);
	FirstPersonArms->bCastDynamicShadow = false;

	FlashlightViewArm = CreateDefaultSubobject<USkeletalMeshComponent>(TEXT("FlashlightViewArm"));
	FlashlightViewArm->SetupAttachment(CameraComponent);
	FlashlightViewArm->SetRelativeLocation(FVector(31.2, 9.6, -101.2));
	FlashlightViewArm->SetRelativeRotation(FRotator(0.0, -90.0, 0.0));
	FlashlightViewArm->SetRelativeScale3D(FVector(0.6));
	FlashlightViewArm->SetOnlyOwnerSee(true);
	FlashlightViewArm->SetHiddenInGame(true, true);
	FlashlightViewArm->SetFirstPersonPrimitiveType(EFirstPersonPrimitiveType::FirstPerson);
	MakeCosmeticOnly(FlashlightViewArm);
	FlashlightViewArm->PrimaryComponentTick.bStartWithTickEnabled = false;
	// The pose keeps advancing even when the arm was not rendered, so the lamp attached to it does
	// not lag behind when it comes into view.
	FlashlightViewArm->VisibilityBasedAnimTickOption = EVisibilityBasedAnimTickOption::AlwaysTickPose;

	OwnerFlashlightMesh = CreateDefaultSubobject<UStaticMeshComponent>(TEXT("OwnerFlashlightMesh"));
	OwnerFlashlightMesh->SetupAttachment(FlashlightViewArm);
	// Location and rotation follow the arm but scale is absolute, so the arm's 0.6 scale does not
	// shrink the lamp.
	OwnerFlashlightMesh->SetAbsolute(false, false, true);
	OwnerFlashlightMesh->SetOnlyOwnerSee(true);
	OwnerFlashlightMesh->SetFirstPersonPrimitiveType(EFirstPersonPrimitiveType::FirstPerson);

	WorldFlashlightMesh = CreateDefaultSubobject<UStaticMeshComponent>(TEXT("WorldFlashlightMesh"));
	WorldFlashlightMesh->SetupAttachment(GetMesh());
	WorldFlashlightMesh->SetOwnerNoSee(true);
	for (UStaticMeshComponent* FlashlightMesh : {OwnerFlashlightMesh.Get(), WorldFlashlightMesh.Get()})
	{
		MakeCosmeticOnly(FlashlightMesh);
		FlashlightMesh->SetVisibility(false, true);
	}

	if (UCharacterMovementComponent* Movement = GetCharacterMovement())
	{
		Movement->MaxWalkSpeed = DefaultWalkSpeed;
		// Under the default world gravity of 980, the scale of 1.2 below gives 1176, so a short
		// tap rises about 350 * 350 / (2 * 1176) = 52 units. Holding jump adds to this for up to
		// JumpMaxHoldTime.
		Movement->JumpZVelocity = 350.0f;
		Movement->AirControl = 0.1f;
		Movement->FallingLateralFriction = 0.5f;
		Movement->GravityScale = 1.2f;
		Movement->SetCrouchedHalfHeight(65.0f);
		Movement->GetNavAgentPropertiesRef().bCanCrouch = true;
	}
	JumpMaxCount = 1;
	JumpMaxHoldTime = 0.1f;

	// The body is for other players' eyes; the owner sees the first-person parts.
	if (USkeletalMeshComponent* Body = GetMesh())
	{
		// The body ticks before the arm, so the arm can work from this frame's body pose and not
		// the previous one.
		FlashlightViewArm->AddTickPrerequisiteComponent(Body);
		Body->SetOwnerNoSee(true);
		Body->SetCastShadow(true);
		Body->bCastDynamicShadow = true;
		Body->SetFirstPersonPrimitiveType(EFirstPersonPrimitiveType::WorldSpaceRepresentation);
	}
	BaseCameraRelativeLocation = CameraComponent->GetRelativeLocation();
}

void AOstrelPlayer::GetLifetimeReplicatedProps(TArray<FLifetimeProperty>& OutLifetimeProps) const
{
	Super::GetLifetimeReplicatedProps(OutLifetimeProps);
	// Marking a property as replicated in the header is not enough; it must also be registered
	// here to be sent. Entries without a condition reach the owner too, so the server's values
	// replace whatever the owner set locally.
	DOREPLIFETIME(AOstrelPlayer, bIsSprinting);
	DOREPLIFETIME(AOstrelPlayer, CurrentStamina);
	DOREPLIFETIME(AOstrelPlayer, bIsExhausted);
	DOREPLIFETIME(AOstrelPlayer, CurrentSanity);
	DOREPLIFETIME(AOstrelPlayer, bFlashlightOn);
	DOREPLIFETIME(AOstrelPlayer, bIsSwimming);
	DOREPLIFETIME(AOstrelPlayer, bIsWading);
	// The owner predicts diving and prone itself; the server's values must not overwrite its own.
	DOREPLIFETIME_CONDITION(AOstrelPlayer, bIsDiving, COND_SkipOwner);
	DOREPLIFETIME(AOstrelPlayer, bFlashlightDisabledByTheme);
	DOREPLIFETIME_CONDITION(AOstrelPlayer, bIsProne, COND_SkipOwner);
}

void AOstrelPlayer::OnRep_PlayerState()
{
	Super::OnRep_PlayerState();
	SetPlayerState(GetPlayerState());
}

// ---- Life of the pawn ----

void AOstrelPlayer::PreInitializeComponents()
{
	// Both values are overwritten before the base call, since the base class acts on them there;
	// set afterwards, a value saved in a Blueprint would already have taken effect.
	AutoPossessPlayer = EAutoReceiveInput::Disabled;
	AutoReceiveInput = EAutoReceiveInput::Disabled;
	Super::PreInitializeComponents();
}

void AOstrelPlayer::BeginPlay()
{
	Super::BeginPlay();
	if (UCharacterMovementComponent* Movement = GetCharacterMovement())
	{
		// The owning client stays frozen until its level arrival is confirmed; everyone else simulates or walks.
		if (GetNetMode() == NM_Client && GetLocalRole() == ROLE_AutonomousProxy)
		{
			Movement->StopMovementImmediately();
			// This sets the mode to MOVE_None, which CanAcceptGameplayInput treats as a closed
			// gate, so Tick keeps cancelling the player's actions until some other code turns
			// movement on.
			Movement->DisableMovement();
		}
		else if (GetLocalRole() != ROLE_SimulatedProxy)
		{
			// Simulated proxies are left out because their movement mode arrives by replication.
			Movement->SetMovementMode(MOVE_Walking);
		}
		Movement->bSnapToPlaneAtStart = false;
		// Another player's pawn can already be prone here, because its first replicated values
		// arrive before BeginPlay. Step height and the crouched half height below are therefore
		// chosen from the flag: 18 and 34 when prone, 45 and 65 otherwise.
		Movement->MaxStepHeight = bIsProne ? 18.0f : 45.0f;
		// The smallest upward part of a floor normal that can be walked on: acos(0.71) is about
		// 44.8 degrees, so steeper slopes are not walkable.
		Movement->SetWalkableFloorZ(0.71f);
		Movement->GetNavAgentPropertiesRef().bCanSwim = true;
		Movement->GetNavAgentPropertiesRef().bCanCrouch = true;
		Movement->SetCrouchedHalfHeight(bIsProne ? 34.0f : 65.0f);
		Movement->MaxSwimSpeed = SwimSpeed;
		Movement->BrakingDecelerationSwimming = 300.0f;
	}
	if (CameraComponent)
	{
		// Read again because a Blueprint subclass may have moved the camera since the constructor
		// stored its place.
		BaseCameraRelativeLocation = CameraComponent->GetRelativeLocation();
		FPostProcessSettings& PostProcess = CameraComponent->PostProcessSettings;
		// The switch is decided by resolving full strength, the amount by resolving 0.7. While the
		// switch is off, the engine ignores the amount set on the next line.
		PostProcess.bOverride_FilmGrainIntensity = UOstrelGameUserSettings::ResolveFilmGrainIntensity(1.0f) != 0.0f;
		PostProcess.FilmGrainIntensity = UOstrelGameUserSettings::ResolveFilmGrainIntensity(0.7f);
		PostProcess.bOverride_VignetteIntensity = true;
		PostProcess.bOverride_ColorSaturation = true;
		PostProcess.ColorSaturation = FVector4(1.0, 0.95, 0.8, 1.0);
		PostProcess.VignetteIntensity = 0.8f;
		CameraComponent->PostProcessBlendWeight = 1.0f;
	}
	RefreshSurvivorAnimation();
	RefreshFirstPersonPresentation();
	// Starts step measurement at the spawn point; from the default zero vector, the first
	// measurement would count the whole distance from the world origin.
	LastFootstepLocation = GetActorLocation();
	SetupInput();
	if (HasAuthority())
	{
		GrantStarterInventory();
	}
}

void AOstrelPlayer::PawnClientRestart()
{
	Super::PawnClientRestart();
	// Cleared before the refresh so the presentation counts as not set up for this possession;
	// Tick tests the same flag and refreshes again while it is still false.
	bFirstPersonPresentationInitialized = false;
	RefreshFirstPersonPresentation();
	// BeginPlay calls this too, since the controller may arrive before or after it. One pawn can
	// therefore go through input setup more than once.
	SetupInput();
	APlayerController* PC = GetController<APlayerController>();
	// An open overlay keeps its cursor and input mode. The return also skips the view target and
	// the notice to the level generator, so those steps apply just to a local controller with no
	// overlay open.
	if (!PC || !PC->IsLocalController() || bInventoryOpen || bPauseMenuOpen)
	{
		return;
	}
	PC->SetInputMode(FInputModeGameOnly());
	PC->SetShowMouseCursor(false);
	PC->SetViewTarget(this);
	if (CameraComponent)
	{
		CameraComponent->Activate();
	}
	if (AOstrelLevelGenerator* Generator = FindLevelGenerator())
	{
		Generator->OnLocalPawnReady(this);
	}
}

AOstrelLevelGenerator* AOstrelPlayer::FindLevelGenerator()
{
	// The world is searched only while the cached weak pointer is empty or its generator is gone,
	// and the first one found is kept. CanAcceptGameplayInput reads the cache without searching,
	// so on a client the gate stays closed until the cache is filled.
	if (!LevelGenerator.IsValid())
	{
		UWorld* World = GetWorld();
		for (TActorIterator<AOstrelLevelGenerator> It(World); World && It; ++It)
		{
			LevelGenerator = *It;
			break;
		}
	}
	return LevelGenerator.Get();
}

FVector AOstrelPlayer::GetPawnViewLocation() const
{
	const USceneComponent* Root = GetRootComponent();
	// Worked out from the root and the stance offset, not from the camera component's current
	// position. The base version is used when there is no root.
	return Root ? Root->GetComponentTransform().TransformPosition(GetStanceCameraOffset()) : Super::GetPawnViewLocation();
}

// ---- Per-frame update ----

void AOstrelPlayer::Tick(float DeltaSeconds)
{
	Super::Tick(DeltaSeconds);
	// Done before the gate is read below, so a commit taken in this tick already counts in this
	// tick's answer.
	DeliverPendingArrivalCommit();
	if (IsLocallyControlled())
	{
		UpdateFieldOfView();
		UpdateLocalInputStateDiagnostic();
	}
	UpdateHeldFlashlight();
	ApplySurvivorAnimationState();
	const bool bAcceptsInput = CanAcceptGameplayInput();
	// While the gate is closed nothing the player held may keep acting.
	if (IsLocallyControlled() && !bAcceptsInput)
	{
		// Repeated on each tick while the gate is closed, so everything it calls must be harmless
		// when run again.
		CancelMovementActions();
	}
	if (HasAuthority() && bAcceptsInput)
	{
		// The timer inside does not advance while the gate is closed, so a frozen pawn gathers no
		// time towards a recovery.
		RecoverStuckFalling(DeltaSeconds);
	}
	if (IsLocallyControlled())
	{
		const bool bSurvivorBody = UsesSurvivorFirstPersonBody();
		// Refreshes when nothing was set up yet, when the choice between survivor body and plain
		// arms has changed, or when the arms show a different mesh from the one the survivor body
		// needs.
		if (!bFirstPersonPresentationInitialized || bSurvivorBody != bUsedSurvivorFirstPersonBody ||
			(bSurvivorBody && FirstPersonArms->GetSkeletalMeshAsset() != GetSurvivorFirstPersonMesh()))
		{
			RefreshFirstPersonPresentation();
		}
		UpdateFirstPersonArms();
		UpdateCameraBob(DeltaSeconds);
		UpdateFootsteps();
		UpdateStaminaPostProcess();
		UpdateSanityPostProcess();
		UpdateBreathingCues(DeltaSeconds);
	}
	if (HasAuthority())
	{
		// Called on the authority even while the gate is closed; clients receive stamina and
		// sanity by replication.
		UpdateStamina(DeltaSeconds);
		UpdateSanity(DeltaSeconds);
	}
	if (IsLocallyControlled())
	{
		UpdateUnderwaterPostProcess(DeltaSeconds);
		UpdateWaterSplash(DeltaSeconds);
	}
}

void AOstrelPlayer::UpdateFieldOfView()
{
	const UOstrelGameUserSettings* Settings = UOstrelGameUserSettings::GetOstrelGameUserSettings();
	if (!Settings || !CameraComponent)
	{
		return;
	}
	// The setting is read each frame, so a change in the options shows without a notification. A
	// stored 120 is applied as 110 and a stored 60 as 75.
	const float FieldOfView = FMath::Clamp(Settings->FieldOfView, MinFieldOfView, MaxFieldOfView);
	if (std::fabs(FieldOfView - CameraComponent->FieldOfView) > 1e-8f)
	{
		CameraComponent->SetFieldOfView(FieldOfView);
		// The survivor's own first-person body shares the view's field; the plain arms keep theirs.
		CameraComponent->SetFirstPersonFieldOfView(UsesSurvivorFirstPersonBody() ? FieldOfView : FirstPersonFieldOfView);
	}
}

void AOstrelPlayer::RecoverStuckFalling(float DeltaSeconds)
{
	StuckFallingTimer += DeltaSeconds;
	if (StuckFallingTimer <= StuckFallingCheckSeconds)
	{
		return;
	}
	// Restarted whether or not the pawn turns out to be stuck, so the state is sampled at one
	// moment per interval and the next look is more than 3 seconds away.
	StuckFallingTimer = 0.0f;
	UCharacterMovementComponent* Movement = GetCharacterMovement();
	if (Movement && Movement->IsFalling() && !bIsSwimming && std::fabs(Movement->Velocity.Z) < StuckFallingVerticalSpeed)
	{
		Movement->SetMovementMode(MOVE_Walking);
	}
}

// ---- Diagnostics ----

void AOstrelPlayer::NotifyHit(UPrimitiveComponent* MyComp, AActor* Other, UPrimitiveComponent* OtherComp, bool bSelfMoved,
	FVector HitLocation, FVector HitNormal, FVector NormalImpulse, const FHitResult& Hit)
{
	Super::NotifyHit(MyComp, Other, OtherComp, bSelfMoved, HitLocation, HitNormal, NormalImpulse, Hit);
	const UWorld* World = GetWorld();
	// The sign is dropped, so floors (1) and ceilings (-1) are both skipped, while an upright wall
	// (0) passes. The limit of 0.5 matches a surface tilted 60 degrees from level. Contacts where
	// something else moved into the pawn are skipped as well.
	if (!World || !bSelfMoved || std::fabs(HitNormal.Z) >= WallNormalZ)
	{
		return;
	}
	const float Now = static_cast<float>(World->GetTimeSeconds());
	// The last log time starts at -10, so even a hit at world time 0 is logged: 0 - (-10) = 10,
	// which is more than 5.
	if (Now - LastMovementBlockerLogTime <= MovementBlockerLogIntervalSeconds)
	{
		return;
	}
	LastMovementBlockerLogTime = Now;
	const APlayerController* PC = GetController<APlayerController>();
	const UCharacterMovementComponent* Movement = GetCharacterMovement();
	const UStaticMeshComponent* OtherMesh = Cast<UStaticMeshComponent>(OtherComp);
	const UStaticMesh* MeshAsset = OtherMesh ? OtherMesh->GetStaticMesh() : nullptr;
	UE_LOG(LogTemp, Log,
		TEXT("Movement blocker: netmode=%d movement=%d actor=%s component=%s mesh=%s hit=%s pawn=%s cursor=%d inventory=%d "
			 "pause=%d ignoreMove=%d ignoreLook=%d"),
		static_cast<int32>(GetNetMode()), Movement ? static_cast<int32>(Movement->MovementMode.GetValue()) : -1,
		Other ? *Other->GetName() : TEXT("None"), OtherComp ? *OtherComp->GetName() : TEXT("None"),
		MeshAsset ? *MeshAsset->GetName() : TEXT("None"), *FormatLocation(HitLocation), *FormatLocation(GetActorLocation()),
		PC && PC->ShouldShowMouseCursor() ? 1 : 0, bInventoryOpen ? 1 : 0, bPauseMenuOpen ? 1 : 0,
		PC && PC->IsMoveInputIgnored() ? 1 : 0, PC && PC->IsLookInputIgnored() ? 1 : 0);
}

uint32 AOstrelPlayer::ComputeLocalInputState(double& OutViewDistance, double& OutViewAngle) const
{
	const APlayerController* PC = GetController<APlayerController>();
	const UCharacterMovementComponent* Movement = GetCharacterMovement();
	const AOstrelLevelGenerator* Generator = LevelGenerator.Get();
	const ULocalPlayer* LocalPlayer = PC ? PC->GetLocalPlayer() : nullptr;
	const UGameViewportClient* Viewport = LocalPlayer ? LocalPlayer->ViewportClient.Get() : nullptr;
	const APlayerCameraManager* CameraManager = PC ? PC->PlayerCameraManager.Get() : nullptr;

	// Minus one means not measured; the nearness test below rejects it, so a missing camera
	// manager never counts as near.
	OutViewDistance = -1.0;
	OutViewAngle = -1.0;
	if (CameraManager && CameraComponent)
	{
		OutViewDistance = FVector::Dist(CameraComponent->GetComponentLocation(), CameraManager->GetCameraLocation());
		const double Dot = CameraComponent->GetComponentQuat() | CameraManager->GetCameraRotation().Quaternion();
		// For unit quaternions 2 * Dot * Dot - 1 is the cosine of the angle between them, and
		// squaring gives q and -q, the same rotation, the same result. A dot of 0.7071 gives a
		// cosine of 0 and thus 90 degrees, just outside the nearness limit. The clamp keeps
		// rounding from pushing acos outside its domain, which would give NaN.
		OutViewAngle = FMath::RadiansToDegrees(std::acos(FMath::Clamp(2.0 * Dot * Dot - 1.0, -1.0, 1.0)));
	}
	const bool bDisplayedCameraNear = OutViewDistance >= 0.0 && OutViewDistance < DisplayedCameraNearDistance &&
									  OutViewAngle >= 0.0 && OutViewAngle < DisplayedCameraNearDegrees;

	uint32 State = 0;
	auto SetBit = [&State](int32 Bit, bool bValue) {
		if (bValue)
		{
			State |= 1u << Bit;
		}
	};
	SetBit(0, CanAcceptGameplayInput());
	SetBit(1, IsValid(Generator) && Generator->IsLocalLevelDirty());
	SetBit(2, bInventoryOpen);
	SetBit(3, bPauseMenuOpen);
	SetBit(4, PC && PC->ShouldShowMouseCursor());
	SetBit(5, PC && PC->IsMoveInputIgnored());
	SetBit(6, PC && PC->IsLookInputIgnored());
	// The mode takes bits 8 to 10; falling, mode 3, becomes 0x300. A missing movement component
	// gives 0, the same as MOVE_None. Bit positions must match the ones the log line in
	// UpdateLocalInputStateDiagnostic reads back.
	State |= (Movement ? static_cast<uint32>(Movement->MovementMode.GetValue()) & 0x7u : 0u) << 8;
	SetBit(12, PC && PC->GetViewTarget() == this);
	SetBit(13, CameraComponent && CameraComponent->IsActive());
	SetBit(14, PC && PC->GetPawn() == this);
	SetBit(15, InputComponent != nullptr);
	SetBit(16, LocalPlayer != nullptr);
	SetBit(17, Viewport != nullptr);
	SetBit(18, Viewport && Viewport->IsViewportFocused());
	SetBit(19, CameraManager != nullptr);
	SetBit(20, bDisplayedCameraNear);
	return State;
}

void AOstrelPlayer::UpdateLocalInputStateDiagnostic()
{
	double ViewDistance = -1.0;
	double ViewAngle = -1.0;
	const uint32 State = ComputeLocalInputState(ViewDistance, ViewAngle);
	// Distance and angle are not part of the word except through the nearness bit, so ordinary
	// camera motion writes no line. The starting value has every bit set, which the packed word
	// cannot have because bits such as 7 and 11 stay clear, so the first call logs.
	if (State == LastLoggedInputState)
	{
		return;
	}
	LastLoggedInputState = State;
	auto Bit = [State](int32 Index) { return static_cast<int32>((State >> Index) & 1u); };
	// Read from the component, not from the word, so the log can show -1 for no component and 0
	// for movement turned off.
	const UCharacterMovementComponent* Movement = GetCharacterMovement();
	UE_LOG(LogTemp, Log,
		TEXT("Local input state: gameplay=%d pending=%d inventory=%d pause=%d cursor=%d ignoreMove=%d ignoreLook=%d movement=%d "
			 "cameraOwned=%d cameraActive=%d controllerOwned=%d inputComponent=%d localPlayer=%d viewport=%d viewportFocus=%d "
			 "cameraManager=%d displayedCameraNear=%d viewDistance=%.1f viewAngle=%.1f"),
		Bit(0), Bit(1), Bit(2), Bit(3), Bit(4), Bit(5), Bit(6), Movement ? static_cast<int32>(Movement->MovementMode.GetValue()) : -1,
		Bit(12), Bit(13), Bit(14), Bit(15), Bit(16), Bit(17), Bit(18), Bit(19), Bit(20), ViewDistance, ViewAngle);
}

// ---- The gate ----

bool AOstrelPlayer::CanAcceptGameplayInput() const
{
	const AOstrelLevelGenerator* Generator = LevelGenerator.Get();
	// Asked about this pawn in particular and tested first; the dirty check further down concerns
	// the whole local level.
	if (IsValid(Generator) && Generator->IsPlayerArrivalBlocking(this))
	{
		return false;
	}
	if (!IsValid(Generator))
	{
		// A client without its generator cannot have built the rooms it would walk into.
		if (GetNetMode() == NM_Client)
		{
			return false;
		}
	}
	else if (Generator->IsLocalLevelDirty())
	{
		return false;
	}

	const UWorld* World = GetWorld();
	// The game mode exists only on the server, so on clients the death and login checks are
	// skipped and the answer rests on the generator and the movement mode.
	if (const AOstrelGameMode* GameMode = World ? World->GetAuthGameMode<AOstrelGameMode>() : nullptr)
	{
		// The cast only serves to build the lookup key, whose type takes a non-const pawn; nothing
		// is changed through it.
		if (GameMode->DeadPlayerPawns.Contains(TWeakObjectPtr<APawn>(const_cast<AOstrelPlayer*>(this))))
		{
			return false;
		}
		// Standalone games and listen servers do not ask for a validated login here.
		if (GetNetMode() == NM_DedicatedServer && !GameMode->IsPlayerLoginDatabaseValidated(GetController<APlayerController>()))
		{
			return false;
		}
	}

	const UCharacterMovementComponent* Movement = GetCharacterMovement();
	return Movement && Movement->MovementMode != MOVE_None;
}

void AOstrelPlayer::CancelMovementActions()
{
	// Called for its side effect: it empties the gathered input, and the returned vector is not
	// needed.
	ConsumeMovementInputVector();
	StopVoiceTransmission();
	StopJumping();
	bIsSprinting = false;
	bIsDiving = false;
	if (UCharacterMovementComponent* Movement = GetCharacterMovement())
	{
		// Clears the velocity but keeps the movement mode, so this call does not itself close the
		// gate.
		Movement->StopMovementImmediately();
	}
	// A held stance request would otherwise be carried out as soon as the player may act again.
	if (UOstrelCharacterMovement* Movement = GetOstrelMovement())
	{
		Movement->bWantsToCrouch = false;
		Movement->bWantsToProne = false;
	}
}

void AOstrelPlayer::StopVoiceTransmission()
{
	// The voice component sits on the player state, not on the pawn. Without a state or a voice
	// component there is nothing to stop, which can happen on a client before the state has
	// replicated.
	if (const AOstrelPlayerState* OstrelState = GetPlayerState<AOstrelPlayerState>())
	{
		if (UOstrelVoiceChat* Voice = OstrelState->FindComponentByClass<UOstrelVoiceChat>())
		{
			Voice->StopTransmitting();
		}
	}
}
