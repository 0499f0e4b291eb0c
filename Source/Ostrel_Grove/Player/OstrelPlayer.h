#pragma once

#include "Core/Delegate.h"
#include "Core/Math/Transform.h"
#include "Core/Math/Vector2D.h"
#include "CoreUObject/ObjectPtr.h"
#include "CoreUObject/SubclassOf.h"
#include "CoreUObject/WeakObjectPtr.h"
#include "Engine/GameFramework/Character.h"
#include "Engine/Input/InputActionValue.h"
#include "Engine/World/TimerHandle.h"
#include "Ostrel_Grove/Arrival/OstrelArrival.h"

#include "OstrelPlayer.generated.h"

class AOstrelLevelGenerator;
enum class EOstrelChatChannel : uint8;
class UAnimSequence;
class UAnimationAsset;
class UAudioComponent;
class UCameraComponent;
class UInputAction;
class UInputMappingContext;
class UOstrelInventory;
class UOstrelInventoryUI;
class UOstrelPauseMenu;
class UOstrelItem;
class UOstrelLevelRegistry;
class UOstrelCharacterMovement;
class UOstrelLevelTheme;
class USkeletalMesh;
class USkeletalMeshComponent;
class USoundBase;
class UUserWidget;
class USpotLightComponent;
class UStaticMesh;
class UStaticMeshComponent;

// The survivor every player controls: a first-person character with a camera, a hand-held flashlight, an inventory,
// stamina and sanity, and the walk, sprint, crouch, prone, wade, swim, dive and noclip states. The server owns the
// replicated state; the owning client predicts its own movement and asks the server for every change of state.
UCLASS(Blueprintable)
class AOstrelPlayer : public ACharacter
{
	GENERATED_BODY()

public:
	explicit AOstrelPlayer(const FObjectInitializer& ObjectInitializer = FObjectInitializer::Get());

	void GetLifetimeReplicatedProps(TArray<FLifetimeProperty>& OutLifetimeProps) const override;
	// A client learns the pawn's player state by replication; the state must know its pawn there too, since chat and
	// voice find the player's pawn through it.
	void OnRep_PlayerState() override;

	// ---- Engine operations ----
	// A wall the pawn walked into is logged at most every 5 seconds, to trace players stuck on geometry.
	void NotifyHit(UPrimitiveComponent* MyComp, AActor* Other, UPrimitiveComponent* OtherComp, bool bSelfMoved, FVector HitLocation,
		FVector HitNormal, FVector NormalImpulse, const FHitResult& Hit) override;
	void Tick(float DeltaSeconds) override;
	// A pawn never possesses a local player or takes input by itself, whatever its asset says: the game mode decides.
	void PreInitializeComponents() override;
	void BeginPlay() override;
	// The owning client's pawn was possessed or restarted: its input, view and level generator.
	void PawnClientRestart() override;
	// The eye point is the stance's camera place on the capsule, so a crouched or prone pawn looks from low down.
	FVector GetPawnViewLocation() const override;
	void SetupPlayerInputComponent(UInputComponent* PlayerInputComponent) override;
	// Dropped while the player may not act.
	void AddMovementInput(FVector WorldDirection, float ScaleValue = 1.0f, bool bForce = false) override;
	// Only while the player may act; a crouched pawn stands up instead of jumping.
	void Jump() override;
	void StopJumping() override;
	// Landing hard in shallow water splashes.
	void Landed(const FHitResult& Hit) override;

	// ---- Remote calls ----
	UFUNCTION(Server, Reliable)
	void ServerToggleFlashlight();
	virtual void ServerToggleFlashlight_Implementation();
	UFUNCTION(Server, Reliable)
	void ServerSetFlashlightState(bool bNewState);
	virtual void ServerSetFlashlightState_Implementation(bool bNewState);
	UFUNCTION(Server, Reliable)
	void ServerDebugWarpByName(FName LevelName);
	virtual void ServerDebugWarpByName_Implementation(FName LevelName);
	UFUNCTION(Server, Reliable)
	void ServerDebugWarp(UOstrelLevelTheme* Theme);
	virtual void ServerDebugWarp_Implementation(UOstrelLevelTheme* Theme);
	UFUNCTION(Server, Reliable)
	void ServerRequestNoclip();
	virtual void ServerRequestNoclip_Implementation();
	UFUNCTION(Server, Reliable)
	void ServerStopDive();
	virtual void ServerStopDive_Implementation();
	UFUNCTION(Server, Reliable)
	void ServerStartDive();
	virtual void ServerStartDive_Implementation();
	UFUNCTION(Server, Reliable)
	void ServerStopSprint();
	virtual void ServerStopSprint_Implementation();
	UFUNCTION(Server, Reliable)
	void ServerStartSprint();
	virtual void ServerStartSprint_Implementation();
	UFUNCTION(Server, Reliable)
	void ServerRequestStarterInventoryItems();
	virtual void ServerRequestStarterInventoryItems_Implementation();

	// ---- Level arrival messages: the server's commit, the owner's acknowledgement, the server's confirmation ----
	UFUNCTION(Client, Reliable)
	void ClientCommitLevelArrival(const FOstrelArrivalCommit& Commit);
	virtual void ClientCommitLevelArrival_Implementation(const FOstrelArrivalCommit& Commit);
	// Checked by the level generator, not by a validation function: a failed check must reach the player as text.
	UFUNCTION(Server, Reliable)
	void ServerAcknowledgeLevelArrival(const FOstrelArrivalIdentity& Identity);
	virtual void ServerAcknowledgeLevelArrival_Implementation(const FOstrelArrivalIdentity& Identity);
	UFUNCTION(Client, Reliable)
	void ClientConfirmLevelArrival(const FOstrelArrivalIdentity& Identity);
	virtual void ClientConfirmLevelArrival_Implementation(const FOstrelArrivalIdentity& Identity);
	// Hands a received commit to the level generator once this is the local controller's pawn and a generator
	// exists; offered again every tick until taken.
	void DeliverPendingArrivalCommit();

	// ---- Vitals and speed caps ----
	// The theme of the pawn's own level: its theme state's theme; a standalone game without a state uses the
	// generator's current theme, a networked one has none.
	UOstrelLevelTheme* GetCurrentLevelTheme() const;
	// The theme's threat class within 0..5; 0 without a theme.
	float GetCurrentThreatClass() const;
	bool IsPoolroomsArchetype() const;
	// A chasing hallway level: horde chase on a linear hallway (or the linear-chase archetype).
	bool IsChaseHallway() const;
	// The pawn runs in a hallway chase it takes part in: it sprints whenever it moves and never tires.
	bool IsChaseSprintForced() const;
	float GetBaseMovementSpeed() const;
	float GetSanitySpeedMultiplier() const;
	float GetThreatClassSpeedMultiplier() const;
	float GetLowSanityStaminaDrainFactor() const;
	float GetLowSanityStaminaRegenFactor() const;
	// The fraction of sanity left (not a percentage), as last computed.
	UFUNCTION(BlueprintPure, Category = "Sanity")
	float GetSanityPercent() const { return SanityFraction; }
	// Writes the movement component's speed caps from the stance, water, vitals and theme; every rule that changes
	// one of them ends here, so the server and the predicting owner reach the same caps.
	void UpdateMovementSpeed();
	void UpdateStamina(float DeltaSeconds);
	void UpdateSanity(float DeltaSeconds);
	// A sanity loss rate (per second) applied over the next sanity update.
	void AddPendingSanityLoss(float Rate) { PendingSanityLoss += Rate; }
	// Adds a fraction (0..1) of the maximum sanity at once.
	UFUNCTION(BlueprintCallable, Category = "Sanity")
	void BoostSanity(float Fraction);
	// The vitals, water state and screen of a new life; the inventory is emptied.
	void ResetForDeath();
	void BeginSprint();
	void EndSprint();
	UFUNCTION()
	void OnRep_MovementVitals();

	// ---- Flashlight ----
	UFUNCTION()
	void OnRep_FlashlightOn();
	UFUNCTION(BlueprintPure, Category = "Flashlight")
	bool IsFlashlightOn() const;
	UFUNCTION(BlueprintCallable, Category = "Flashlight")
	void SetFlickerEnabled(bool bEnabled);
	// The flicker timer's target: dims for FlickerDuration, then restores and waits for the next flicker.
	UFUNCTION()
	void UpdateFlicker();
	UFUNCTION(BlueprintPure, Category = "Flashlight")
	FVector GetFlashlightWorldLocation() const;
	UFUNCTION(BlueprintPure, Category = "Flashlight")
	FVector GetFlashlightForward() const;
	// Shows or hides the light (the click plays either way) and starts or ends the flicker.
	void ApplyFlashlightState(bool bOn);
	void SetFlashlightState(bool bOn);
	// The held flashlight's copies and the light at its lens, kept out of walls.
	void UpdateHeldFlashlight();
	// The light goes to the lens, or 2 units short of whatever lies between Start and the lens.
	void PlaceFlashlightAtLens(const FVector& Start, const FVector& Lens);

	// ---- First-person presentation ----
	// SurvivorFirstPersonMesh when it shares the body's skeleton, else none.
	USkeletalMesh* GetSurvivorFirstPersonMesh() const;
	// The owner sees its own first-person copy of the survivor: never on a dedicated server, and only with a matching
	// copy mesh, a body playing a survivor animation and a "Head" bone on the body.
	bool UsesSurvivorFirstPersonBody() const;
	// One of the body's twelve state animations (the first-person swim is the copy's own).
	bool IsSurvivorAnimation(const UAnimationAsset* Animation) const;
	// The body's animation for a state, crouch and prone and the flashlight twins first; every choice must share the
	// body's skeleton. The menu scene's figure uses it too.
	UAnimSequence* SelectSurvivorAnimation(bool bSwimming, bool bMoving) const;
	// Puts the body on the animation and play rate of the pawn's motion; a body playing anything else is left alone.
	void ApplySurvivorAnimationState();
	// Starts the body on the walk loop unless something else animates it already.
	void RefreshSurvivorAnimation();
	// The owner's first-person copy: shown on the survivor mesh in step with the body, or hidden.
	void RefreshFirstPersonPresentation();
	// The copy and the flashlight arm follow the body's animation and position.
	void UpdateFirstPersonArms();
	// After the body's bones have moved: the copy takes its place and pose, then the held lamp follows.
	void SyncFirstPersonAfterBones();

	// ---- Stances ----
	UFUNCTION()
	void OnRep_Prone();
	// The owner's camera bobs with its steps around the stance's eye point, scaled by the user's bob strength.
	void UpdateCameraBob(float DeltaSeconds);
	// The camera's place above the capsule centre for the current stance.
	FVector GetStanceCameraOffset() const;
	UOstrelCharacterMovement* GetOstrelMovement() const;

	// ---- Water ----
	// Dry, wading or swimming from the depth of the feet below the theme's water surface.
	void UpdateSwimmingState();
	// Ground less than SwimDepthThreshold under the surface at the pawn's place (shallow water).
	bool ProbeWaterDepth(double SurfaceZ) const;
	UFUNCTION(Server, Reliable)
	void ServerSwimAction();
	virtual void ServerSwimAction_Implementation();
	void RequestSwimAction();
	// Admits a splash at world time Now unless one is still playing; the next waits for the sound's length
	// (0.75 to 3 seconds).
	bool TryBeginWaterSplash(double Now, float Duration);
	// A splash of entering the water; refused on a dedicated server, during replay, with the gate closed, for a
	// non-finite speed, without a water theme or a sound, or while the last splash plays.
	bool PlayWaterSplash(bool bShallow, float ImpactSpeed);
	// The owner's camera under the surface: tinted, blurred and vignetted, blended in and out; last of the screen
	// rules, so it wins where they overlap.
	void UpdateUnderwaterPostProcess(float DeltaSeconds);
	// The owner's splash detector: a fall through the surface faster than 160 units a second splashes, a teleport
	// or a jump in time does not. True when a splash played.
	bool UpdateWaterSplash(float DeltaSeconds);
	// The theme's wet footstep (a variant other than the last one) or shallow splash, else its deep splash, else the
	// pawn's own sound; none without a water theme.
	USoundBase* SelectWaterSound(bool bSplash, bool bShallow);
	// The theme's volume for that sound within 0..2; 0 without a water theme or for a non-finite value.
	float GetWaterSoundVolume(bool bSplash, bool bShallow) const;
	// The owner's steps: one every FootstepInterval units walked (or swum), wet or on the level's floor.
	void UpdateFootsteps();
	// The owner's breath: a gasp when exhaustion begins, a sigh when it ends, a breath every SprintBreathInterval
	// seconds of sprinting.
	void UpdateBreathingCues(float DeltaSeconds);
	// The water surface height of a theme's level, or unset without water.
	bool GetWaterSurfaceHeight(double& OutSurfaceZ) const;
	// Owner-only screen feedback of the vitals, run in this order after the stamina and sanity updates.
	void UpdateStaminaPostProcess();
	void UpdateSanityPostProcess();

	// ---- Gameplay-input gate ----
	// The one predicate in front of every gameplay action: closed while the player's arrival is unfinished or
	// rejected, while the local level is being prepared (or a network client has no generator yet), while the server
	// holds the player's death or, on a dedicated server, while the player's login or lease is not current, and while
	// movement is off.
	UFUNCTION(BlueprintPure, Category = "Input")
	bool CanAcceptGameplayInput() const;
	// The common freeze: drops pending input, stops voice, jumping, sprinting and diving, and halts the movement.
	// Overlays, the flashlight and the movement mode are left as they are.
	UFUNCTION(BlueprintCallable, Category = "Input")
	void CancelMovementActions();

	// ---- Input ----
	// Adds the mapping contexts to the local player's enhanced input: DefaultMappingContext at priority 0, then
	// IMC_Ostrel at priority 1.
	UFUNCTION(BlueprintCallable, Category = "Input")
	void SetupInput();
	void HandleMoveInput(const FInputActionValue& Value);
	void HandleLookInput(const FInputActionValue& Value);
	void HandleGamepadMoveForward(float Value);
	void HandleGamepadMoveRight(float Value);
	void HandleGamepadLookYaw(float Value);
	void HandleGamepadLookPitch(float Value);
	void HandleJumpOrSwimUp();
	void HandleSprintPressed();
	void HandleSprintReleased();
	void BeginDive();
	void EndDive();
	void ToggleFlashlight();
	void ToggleCrouch();
	void ToggleProne();
	void StartVoiceTransmission();
	void StopVoiceTransmission();
	void OpenLocalChat();
	void OpenGlobalChat();
	void HandleNoclipInput();
	void UseHotkeySlot1() { UseInventoryHotkey(0); }
	void UseHotkeySlot2() { UseInventoryHotkey(1); }
	void UseHotkeySlot3() { UseInventoryHotkey(2); }
	void UseHotkeySlot4() { UseInventoryHotkey(3); }
	void UseHotkeySlot5() { UseInventoryHotkey(4); }
	void UseHotkeySlot6() { UseInventoryHotkey(5); }
	void UseHotkeySlot7() { UseInventoryHotkey(6); }
	void UseHotkeySlot8() { UseInventoryHotkey(7); }
	void UseHotkeySlot9() { UseInventoryHotkey(8); }

	// The right stick's turn for one frame: the axis value outside the dead zone (at most 0.4; 0.12 when not finite)
	// rescaled to 0..1, times the user sensitivity (within 0.25..3), the frame time at 60 frames a second and the
	// rate; zero for a non-finite axis, rate or sensitivity or a frame time that is not finite and positive.
	static float ComputeGamepadLookRate(float AxisValue, float DeltaTime, float RateMultiplier, float UserSensitivity, float DeadZone);
	// The mouse's turn: the measured motion times the sensitivity (within 0.25..3, 1 when not finite), pitch negated
	// when inverted; zero when either component is not finite.
	static FVector2D ScaleLookInput(const FVector2D& Delta, float Sensitivity, bool bInvert);

	// ---- Overlays, hotkeys and development tools ----
	UFUNCTION(BlueprintCallable, Category = "UI")
	void ToggleInventory();
	UFUNCTION(BlueprintCallable, Category = "UI")
	void CloseInventory();
	UFUNCTION(BlueprintCallable, Category = "UI")
	void TogglePauseMenu();
	UFUNCTION(BlueprintCallable, Category = "UI")
	void ClosePauseMenu();
	bool IsPauseMenuOpen() const { return bPauseMenuOpen; }
	// Set while the pause menu owns the player's input.
	bool bPauseMenuOpen = false;
	UFUNCTION(BlueprintCallable, Category = "Development")
	void PrintInventoryDebug();
	UFUNCTION(BlueprintCallable, Category = "Development")
	void DebugTestInventory();
	UFUNCTION(BlueprintCallable, Category = "Development")
	void DebugWarpToPoolrooms();
	UFUNCTION(BlueprintCallable, Category = "Development")
	void DebugWarpToLevelBang();
	// The starter inventory (3 almond waters, 2 royal rations) for an empty inventory, on a server with development
	// tools.
	void GrantStarterInventory();
	// Moves the player to the next level of the route, wrapping round; a client asks the server.
	void NoclipToNextRouteLevel();
	// Uses the item of a slot (0..8) while the inventory overlay is open, with on-screen feedback.
	void UseInventoryHotkey(int32 SlotIndex);
	// The development route: the level registries' menu entries, then AvailableLevelThemes, then the canonical
	// route, each valid theme once.
	void GetExplorationRouteThemes(TArray<UOstrelLevelTheme*>& OutThemes);
	// The pause menu's route buttons: a warp to that theme.
	void RequestDevelopmentWarp(UOstrelLevelTheme* Theme);
	// Whether a theme may be a stop of the route: a stable level identity, an archetype that fits it, and for the
	// chase hallway the abandoned-hallway policy without hostile spawns.
	static bool IsValidRouteTheme(const UOstrelLevelTheme* Theme);

	// ---- Components ----
	UPROPERTY(VisibleAnywhere, Category = "Inventory")
	TObjectPtr<UOstrelInventory> Inventory;
	UPROPERTY(VisibleAnywhere, Category = "Camera")
	TObjectPtr<UCameraComponent> CameraComponent;
	UPROPERTY(VisibleAnywhere, Category = "Camera")
	TObjectPtr<USkeletalMeshComponent> FirstPersonArms;
	UPROPERTY(VisibleAnywhere, Category = "Flashlight")
	TObjectPtr<USpotLightComponent> FlashlightComponent;
	UPROPERTY(VisibleAnywhere, Category = "Flashlight")
	TObjectPtr<USkeletalMeshComponent> FlashlightViewArm;
	UPROPERTY(VisibleAnywhere, Category = "Flashlight")
	TObjectPtr<UStaticMeshComponent> OwnerFlashlightMesh;
	UPROPERTY(VisibleAnywhere, Category = "Flashlight")
	TObjectPtr<UStaticMeshComponent> WorldFlashlightMesh;

	// ---- Survivor body ----
	UPROPERTY(EditDefaultsOnly, Category = "Survivor")
	TObjectPtr<USkeletalMesh> SurvivorFirstPersonMesh;
	UPROPERTY(EditDefaultsOnly, Category = "Survivor")
	TObjectPtr<UAnimSequence> SurvivorWalkAnimation;
	UPROPERTY(EditDefaultsOnly, Category = "Survivor")
	TObjectPtr<UAnimSequence> SurvivorIdleAnimation;
	UPROPERTY(EditDefaultsOnly, Category = "Survivor")
	TObjectPtr<UAnimSequence> SurvivorSwimAnimation;
	UPROPERTY(EditDefaultsOnly, Category = "Survivor")
	TObjectPtr<UAnimSequence> SurvivorTreadAnimation;
	UPROPERTY(EditDefaultsOnly, Category = "Survivor")
	TObjectPtr<UAnimSequence> SurvivorFirstPersonSwimAnimation;
	UPROPERTY(EditDefaultsOnly, Category = "Survivor")
	TObjectPtr<UAnimSequence> SurvivorCrouchIdleAnimation;
	UPROPERTY(EditDefaultsOnly, Category = "Survivor")
	TObjectPtr<UAnimSequence> SurvivorCrouchWalkAnimation;
	UPROPERTY(EditDefaultsOnly, Category = "Survivor")
	TObjectPtr<UAnimSequence> SurvivorProneIdleAnimation;
	UPROPERTY(EditDefaultsOnly, Category = "Survivor")
	TObjectPtr<UAnimSequence> SurvivorProneCrawlAnimation;

	// ---- Level arrival ----
	// The world's level generator that runs this pawn's arrival.
	TWeakObjectPtr<AOstrelLevelGenerator> LevelGenerator;
	// A commit received from the server, held until the level generator takes it.
	FOstrelArrivalCommit PendingArrivalCommit;
	bool bHasPendingArrivalCommit = false;

	// ---- Camera ----
	UPROPERTY(EditAnywhere, Category = "Camera")
	float CameraBobAmplitude = 2.0f;
	UPROPERTY(EditAnywhere, Category = "Camera")
	float CameraBobFrequency = 8.0f;
	// The camera's place on the capsule as built; stance and bob offsets start from it.
	FVector BaseCameraRelativeLocation = FVector::ZeroVector;
	float CameraBobPhase = 0.0f;
	// The first-person copy was set up, whether it showed the survivor body then, and the body's bone notification.
	bool bFirstPersonPresentationInitialized = false;
	bool bUsedSurvivorFirstPersonBody = false;
	FDelegateHandle BodyBoneUpdateHandle;

	// ---- Flashlight ----
	UPROPERTY(EditDefaultsOnly, Category = "Flashlight")
	TObjectPtr<UStaticMesh> HeldFlashlightMesh;
	UPROPERTY(EditDefaultsOnly, Category = "Flashlight")
	TObjectPtr<USkeletalMesh> FlashlightViewArmMesh;
	UPROPERTY(EditDefaultsOnly, Category = "Flashlight")
	FTransform FlashlightGripTransform;
	UPROPERTY(EditDefaultsOnly, Category = "Flashlight")
	TObjectPtr<UAnimSequence> FlashlightIdleAnimation;
	UPROPERTY(EditDefaultsOnly, Category = "Flashlight")
	TObjectPtr<UAnimSequence> FlashlightWalkAnimation;
	UPROPERTY(EditDefaultsOnly, Category = "Flashlight")
	TObjectPtr<UAnimSequence> FlashlightSwimAnimation;
	UPROPERTY(EditDefaultsOnly, Category = "Flashlight")
	TObjectPtr<UAnimSequence> FlashlightTreadAnimation;
	UPROPERTY(EditAnywhere, Category = "Flashlight")
	float FlickerIntervalMin = 0.05f;
	UPROPERTY(EditAnywhere, Category = "Flashlight")
	float FlickerIntervalMax = 0.3f;
	UPROPERTY(EditAnywhere, Category = "Flashlight")
	bool bFlickerEnabled = true;
	UPROPERTY(VisibleAnywhere, Category = "Flashlight")
	float BaseFlashlightIntensity = 420.0f;
	UPROPERTY(EditAnywhere, Category = "Flashlight")
	float FlickerMinBrightness = 0.05f;
	UPROPERTY(EditAnywhere, Category = "Flashlight")
	float FlickerDuration = 0.3f;
	UPROPERTY(Replicated)
	bool bFlashlightDisabledByTheme = false;
	UPROPERTY(ReplicatedUsing = OnRep_FlashlightOn)
	bool bFlashlightOn = false;
	// The light is dimmed by a flicker.
	bool bFlickerDimmed = false;
	FTimerHandle FlickerTimerHandle;

	// ---- Sounds ----
	UPROPERTY(EditAnywhere, Category = "Audio")
	TObjectPtr<USoundBase> FootstepSound;
	UPROPERTY(EditAnywhere, Category = "Audio")
	TObjectPtr<USoundBase> FlashlightClickSound;
	UPROPERTY(EditAnywhere, Category = "Audio")
	float FootstepInterval = 150.0f;
	UPROPERTY(EditAnywhere, Category = "Audio")
	TObjectPtr<USoundBase> WaterSplashSound;
	UPROPERTY(EditAnywhere, Category = "Audio")
	TObjectPtr<USoundBase> DeepWaterSplashSound;
	UPROPERTY(EditAnywhere, Category = "Audio")
	TObjectPtr<USoundBase> SprintBreathingSound;
	UPROPERTY(EditAnywhere, Category = "Audio")
	TObjectPtr<USoundBase> ExhaustedBreathingSound;
	UPROPERTY(EditAnywhere, Category = "Audio")
	TObjectPtr<USoundBase> StaminaRecoveredSound;
	UPROPERTY()
	TObjectPtr<UAudioComponent> BreathingAudioComponent;

	// ---- Input assets ----
	UPROPERTY(EditAnywhere, Category = "Input")
	TObjectPtr<UInputMappingContext> DefaultMappingContext;
	UPROPERTY(EditAnywhere, Category = "Input")
	TObjectPtr<UInputMappingContext> IMC_Ostrel;
	UPROPERTY(EditAnywhere, Category = "Input")
	TObjectPtr<UInputAction> FlashlightAction;
	UPROPERTY(EditAnywhere, Category = "Input")
	TObjectPtr<UInputAction> MoveAction;
	UPROPERTY(EditAnywhere, Category = "Input")
	TObjectPtr<UInputAction> LookAction;
	UPROPERTY(EditAnywhere, Category = "Input")
	TObjectPtr<UInputAction> SprintAction;
	UPROPERTY(EditAnywhere, Category = "Input")
	TObjectPtr<UInputAction> JumpAction;
	UPROPERTY(EditAnywhere, Category = "Input")
	TObjectPtr<UInputAction> NoclipAction;
	UPROPERTY(EditAnywhere, Category = "Input")
	TObjectPtr<UInputAction> InventoryAction;
	UPROPERTY(EditAnywhere, Category = "Input")
	float GamepadLookSensitivity = 1.6f;
	UPROPERTY(EditAnywhere, Category = "Development")
	bool bEnableDebugInputBindings = false;

	// ---- Overlays ----
	UPROPERTY(BlueprintReadOnly, Category = "UI")
	bool bInventoryOpen = false;
	UPROPERTY(EditAnywhere, Category = "UI")
	TSubclassOf<UOstrelInventoryUI> InventoryWidgetClass;
	// Made on first opening and kept for the next.
	UPROPERTY(BlueprintReadOnly, Category = "UI")
	TObjectPtr<UOstrelInventoryUI> InventoryWidget;
	UPROPERTY(EditAnywhere, Category = "UI")
	TSubclassOf<UOstrelPauseMenu> PauseMenuWidgetClass;
	// A new one each time the pause overlay opens; none while it is closed.
	UPROPERTY(BlueprintReadOnly, Category = "UI")
	TObjectPtr<UOstrelPauseMenu> PauseMenuWidget;

	// ---- Levels and development travel ----
	// The starter items granted last, kept loaded.
	UPROPERTY()
	TArray<TObjectPtr<UOstrelItem>> RuntimeStarterItems;
	// The route's themes, kept loaded.
	UPROPERTY()
	TArray<TObjectPtr<UOstrelLevelTheme>> RuntimeLevelThemes;
	UPROPERTY(EditAnywhere, Category = "Levels")
	TObjectPtr<UOstrelLevelRegistry> LevelRegistry;
	UPROPERTY(EditAnywhere, Category = "Levels")
	TArray<TObjectPtr<UOstrelLevelTheme>> AvailableLevelThemes;
	UPROPERTY(VisibleAnywhere, Category = "Levels")
	int32 CurrentLevelIndex = 0;
	UPROPERTY(EditAnywhere, Category = "Development")
	TObjectPtr<UOstrelLevelTheme> DebugPoolroomsTheme;
	UPROPERTY(EditAnywhere, Category = "Development")
	TObjectPtr<UOstrelLevelTheme> DebugLevelBangTheme;

	// ---- Speeds ----
	UPROPERTY(EditAnywhere, Category = "Movement")
	float DefaultWalkSpeed = 300.0f;
	UPROPERTY(EditAnywhere, Category = "Movement")
	float CrouchSpeed = 135.0f;
	UPROPERTY(EditAnywhere, Category = "Movement")
	float ProneSpeed = 65.0f;
	UPROPERTY(EditAnywhere, Category = "Movement")
	float SprintSpeed = 500.0f;
	UPROPERTY(EditAnywhere, Category = "Movement")
	float LimpSpeed = 150.0f;
	UPROPERTY(EditAnywhere, Category = "Movement")
	float WadingSpeed = 250.0f;
	UPROPERTY(EditAnywhere, Category = "Movement")
	float WadingSprintSpeed = 350.0f;
	UPROPERTY(VisibleAnywhere, ReplicatedUsing = OnRep_MovementVitals, Category = "Movement")
	bool bIsSprinting = false;
	UPROPERTY(VisibleAnywhere, ReplicatedUsing = OnRep_Prone, Category = "Movement")
	bool bIsProne = false;

	// ---- Water ----
	UPROPERTY(EditAnywhere, Category = "Water")
	float SwimSpeed = 180.0f;
	UPROPERTY(EditAnywhere, Category = "Water")
	float SwimSprintMultiplier = 1.35f;
	UPROPERTY(EditAnywhere, Category = "Water")
	float SwimDepthThreshold = 80.0f;
	UPROPERTY(EditAnywhere, Category = "Water")
	float SwimBuoyancy = 1.2f;
	UPROPERTY(EditAnywhere, Category = "Water")
	float DiveSpeed = 200.0f;
	UPROPERTY(VisibleAnywhere, Replicated, Category = "Water")
	bool bIsSwimming = false;
	UPROPERTY(VisibleAnywhere, Replicated, Category = "Water")
	bool bIsDiving = false;
	UPROPERTY(VisibleAnywhere, Replicated, Category = "Water")
	bool bIsWading = false;
	// The jump input is held while swimming.
	bool bSwimUpHeld = false;
	// The current theme has water, with its surface at this height.
	bool bInWaterLevel = false;
	float WaterSurfaceHeight = 0.0f;
	// The camera was under the surface last frame; its effect is on; how far it is blended in (0..1).
	bool bCameraSubmerged = false;
	bool bUnderwaterEffectApplied = false;
	float UnderwaterBlend = 0.0f;
	// World time before which no splash plays.
	double NextSplashTime = 0.0;
	// Splashes and wet footsteps started, for the self-checks.
	int32 NumWaterSplashes = 0;
	int32 NumWaterFootsteps = 0;
	// The wet footstep variant played last; -1 before the first.
	int32 LastWaterSoundIndex = -1;
	// Distance walked since the last step, and where the pawn stood last frame.
	float FootstepDistance = 0.0f;
	FVector LastFootstepLocation = FVector::ZeroVector;
	// The splash detector's sample of last frame: whether it is usable, whether the feet were clear of the water,
	// which theme it belongs to, and the place, feet height, surface height and falling speed.
	bool bSplashSampleValid = false;
	bool bSplashSampleAboveWater = false;
	TWeakObjectPtr<const UOstrelLevelTheme> SplashSampleTheme;
	FVector SplashSampleLocation = FVector::ZeroVector;
	double SplashSampleFeetZ = 0.0;
	double SplashSampleSurfaceZ = 0.0;
	float SplashSampleFallSpeed = 0.0f;

	// ---- Stamina ----
	UPROPERTY(EditAnywhere, Category = "Stamina")
	float SprintBreathInterval = 2.5f;
	// The owner's breath: time since the last sprint breath, and the exhaustion flag of last frame.
	float SprintBreathTimer = 0.0f;
	bool bWasExhaustedLastFrame = false;
	UPROPERTY(EditAnywhere, Category = "Stamina")
	float MaxStamina = 100.0f;
	UPROPERTY(VisibleAnywhere, ReplicatedUsing = OnRep_MovementVitals, Category = "Stamina")
	float CurrentStamina = 100.0f;
	UPROPERTY(EditAnywhere, Category = "Stamina")
	float StaminaDrainRate = 8.0f;
	UPROPERTY(EditAnywhere, Category = "Stamina")
	float StaminaRegenRate = 24.0f;
	UPROPERTY(EditAnywhere, Category = "Stamina")
	float ExhaustionRecoveryThreshold = 20.0f;
	UPROPERTY(VisibleAnywhere, ReplicatedUsing = OnRep_MovementVitals, Category = "Stamina")
	bool bIsExhausted = false;
	UPROPERTY(EditAnywhere, Category = "Stamina")
	float LowSanityStaminaDrainMultiplier = 1.65f;
	UPROPERTY(EditAnywhere, Category = "Stamina")
	float LowSanityStaminaRegenMultiplier = 0.55f;
	UPROPERTY(EditAnywhere, Category = "Stamina")
	float ThreatStaminaDrainMultiplier = 0.12f;
	UPROPERTY(EditAnywhere, Category = "Stamina")
	float ThreatStaminaRegenPenalty = 0.07f;
	UPROPERTY(EditAnywhere, Category = "Stamina")
	float WadingStaminaDrainMultiplier = 1.35f;
	UPROPERTY(EditAnywhere, Category = "Stamina")
	float SwimmingStaminaDrainMultiplier = 1.8f;

	// ---- Sanity ----
	UPROPERTY(EditAnywhere, Category = "Sanity")
	float MaxSanity = 100.0f;
	UPROPERTY(VisibleAnywhere, ReplicatedUsing = OnRep_MovementVitals, Category = "Sanity")
	float CurrentSanity = 100.0f;
	UPROPERTY(EditAnywhere, Category = "Sanity")
	float SanityRegenRate = 2.0f;
	UPROPERTY(EditAnywhere, Category = "Sanity")
	float SanityMinSpeedMultiplier = 0.55f;
	UPROPERTY(EditAnywhere, Category = "Sanity")
	float SanityEffectThreshold = 0.7f;
	// CurrentSanity / MaxSanity as last computed (1 without a positive maximum).
	float SanityFraction = 1.0f;
	// A loss rate (units per second) gathered since the last sanity update.
	float PendingSanityLoss = 0.0f;

	// ---- Diagnostics ----
	// The last logged local input-state word (all bits set until the first one).
	uint32 LastLoggedInputState = 0xFFFFFFFFu;
	// The local input state of this frame as one word: gate, overlays, cursor, ignored input, movement mode, view,
	// camera, controller, input component, local player, viewport and displayed-camera bits.
	uint32 ComputeLocalInputState(double& OutViewDistance, double& OutViewAngle) const;

private:
	// The held lamp's owner copy and world copy on their arm or body.
	bool PlaceHeldFlashlightCopy(UStaticMeshComponent* Copy, USkeletalMeshComponent* Parent, bool bWanted);
	// The first-person flashlight arm is shown: the light is on and the arm mesh shares the body's skeleton.
	bool IsFlashlightArmInUse() const;
	// A one-shot flicker after a random wait between FlickerIntervalMin and FlickerIntervalMax.
	void ScheduleFlicker();
	// The per-frame steps of this pawn's own features, in the order Tick runs them.
	void UpdateFieldOfView();
	void UpdateLocalInputStateDiagnostic();
	void RecoverStuckFalling(float DeltaSeconds);
	// The yaw-only basis of the control rotation, and the full one (pitch included) for a swimmer's forward.
	FRotator GetMoveRotation() const;
	void AddGamepadLookInput(float AxisValue, bool bYaw);
	void OpenChatEntry(EOstrelChatChannel Channel);
	bool PassesDevelopmentToolGuard() const;
	AOstrelLevelGenerator* FindLevelGenerator();
	void WarpToTheme(UOstrelLevelTheme* Theme);
	// Cursor and input mode for an overlay: shown with game-and-interface input (or interface-only input) focused on
	// the overlay, or hidden with game-only input.
	void ShowOverlayCursor(bool bShow, UUserWidget* FocusWidget = nullptr, bool bInterfaceOnly = false);

	// World time of the last movement-blocker log line.
	float LastMovementBlockerLogTime = -10.0f;
	// The authority's clock for putting a pawn left falling back on its feet.
	float StuckFallingTimer = 0.0f;
};
