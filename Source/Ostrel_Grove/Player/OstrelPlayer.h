#pragma once

#include "Core/Math/Transform.h"
#include "CoreUObject/ObjectPtr.h"
#include "CoreUObject/SubclassOf.h"
#include "CoreUObject/WeakObjectPtr.h"
#include "Engine/GameFramework/Character.h"
#include "Ostrel_Grove/Arrival/OstrelArrival.h"

#include "OstrelPlayer.generated.h"

class AOstrelLevelGenerator;
class UOstrelLevelRegistry;
class UOstrelLevelTheme;
class UOstrelPauseMenu;

// The survivor every player controls: a first-person character with stamina, sanity, a flashlight and the walk,
// sprint, crouch, prone, wade, swim, dive and noclip states. These are its reflected settings and state with their
// defaults; the server owns the replicated state.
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

	// ---- Gameplay-input gate ----
	// The one predicate in front of every gameplay action: closed while the local level is being prepared (or a
	// network client has no generator yet), while the server holds the player's death or, on a dedicated server,
	// while the player's login or lease is not current, and while movement is off.
	UFUNCTION(BlueprintPure, Category = "Input")
	bool CanAcceptGameplayInput() const;
	// The common freeze: drops pending input, stops voice, jumping, sprinting and diving, and halts the movement.
	// Overlays, the flashlight and the movement mode are left as they are.
	UFUNCTION(BlueprintCallable, Category = "Input")
	void CancelMovementActions();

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

	// ---- Flashlight ----
	UPROPERTY(EditDefaultsOnly, Category = "Flashlight")
	FTransform FlashlightGripTransform;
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
	UPROPERTY(Replicated)
	bool bFlashlightOn = false;

	// ---- Footsteps ----
	UPROPERTY(EditAnywhere, Category = "Audio")
	float FootstepInterval = 150.0f;

	// ---- Input ----
	UPROPERTY(EditAnywhere, Category = "Input")
	float GamepadLookSensitivity = 1.6f;
	UPROPERTY(EditAnywhere, Category = "Development")
	bool bEnableDebugInputBindings = false;

	// ---- Overlays ----
	UPROPERTY(BlueprintReadOnly, Category = "UI")
	bool bInventoryOpen = false;

	// ---- Pause menu: an overlay that takes the input while the world keeps running ----
	// Opens the pause menu, or closes it when it is open.
	void TogglePauseMenu();
	void ClosePauseMenu();
	UPROPERTY(EditAnywhere, BlueprintReadWrite, Category = "UI")
	TSubclassOf<UOstrelPauseMenu> PauseMenuWidgetClass;
	UPROPERTY(Transient)
	TObjectPtr<UOstrelPauseMenu> PauseMenuWidget;
	bool bPauseMenuOpen = false;

	// ---- Levels and development travel ----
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
	UPROPERTY(VisibleAnywhere, Replicated, Category = "Movement")
	bool bIsSprinting = false;
	UPROPERTY(VisibleAnywhere, Replicated, Category = "Movement")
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

	// ---- Stamina ----
	UPROPERTY(EditAnywhere, Category = "Stamina")
	float SprintBreathInterval = 2.5f;
	UPROPERTY(EditAnywhere, Category = "Stamina")
	float MaxStamina = 100.0f;
	UPROPERTY(VisibleAnywhere, Replicated, Category = "Stamina")
	float CurrentStamina = 100.0f;
	UPROPERTY(EditAnywhere, Category = "Stamina")
	float StaminaDrainRate = 8.0f;
	UPROPERTY(EditAnywhere, Category = "Stamina")
	float StaminaRegenRate = 24.0f;
	UPROPERTY(EditAnywhere, Category = "Stamina")
	float ExhaustionRecoveryThreshold = 20.0f;
	UPROPERTY(VisibleAnywhere, Replicated, Category = "Stamina")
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
	UPROPERTY(VisibleAnywhere, Replicated, Category = "Sanity")
	float CurrentSanity = 100.0f;
	UPROPERTY(EditAnywhere, Category = "Sanity")
	float SanityRegenRate = 2.0f;
	UPROPERTY(EditAnywhere, Category = "Sanity")
	float SanityMinSpeedMultiplier = 0.55f;
	UPROPERTY(EditAnywhere, Category = "Sanity")
	float SanityEffectThreshold = 0.7f;
};
