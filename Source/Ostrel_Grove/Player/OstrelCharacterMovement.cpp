/*
 * Moves the player on foot, crouched, prone and in water, and ties every networked move to the
 * placement it was made for. The client's saved move records the held wishes and the arrival
 * fence, the server performs a move only when that fence equals its own current one, and the
 * response returns the accepted fence for the client to compare in turn. Before a move runs,
 * freezes are checked first, then the swimming state, then the stance wishes, because each step
 * relies on the one before. Prone is the engine's crouch with a lower capsule, so the crouch
 * height must be set before the engine acts on the wish.
 */
#include "Ostrel_Grove/Player/OstrelCharacterMovement.h"
#include "Core/Logging.h"
#include "Core/Math/MathUtility.h"
#include "Core/Serialization/Archive.h"
#include "Engine/Components/CapsuleComponent.h"
#include "Engine/Components/PrimitiveComponent.h"
#include "Engine/GameFramework/PlayerController.h"
#include "Engine/World/World.h"
#include "Ostrel_Grove/Framework/OstrelGameMode.h"
#include "Ostrel_Grove/Generation/OstrelLevelGenerator.h"
#include "Ostrel_Grove/Generation/OstrelLevelTheme.h"
#include "Ostrel_Grove/Player/OstrelPlayer.h"
#include "PhysicsCore/CollisionQueryParams.h"
#include "PhysicsCore/CollisionShape.h"

namespace
{
constexpr float ProneStepHeight = 18.0f;
constexpr float StandingStepHeight = 45.0f;
// A capsule at most this tall (half height) is the prone one.
constexpr float ProneHalfHeightLimit = 34.1f;
// Slack for comparing capsule sizes: a half height 0.05 off still matches a stance, one 0.2 off
// does not.
constexpr float CapsuleTolerance = 0.1f;
// Swimmers rise or sink at most this fast under buoyancy alone.
constexpr float MaxBuoyancyCommand = 180.0f;
// Where the swim-up input stops rising: the feet this far below the surface.
constexpr float SwimUpFeetDepth = 15.0f;
constexpr float VerticalDamping = 1.5f;

// Null covers a missing player, an unset reference and an object that IsValid rejects, so callers
// need a single test.
AOstrelLevelGenerator* GetGenerator(const AOstrelPlayer* Player)
{
	AOstrelLevelGenerator* Generator = Player ? Player->LevelGenerator.Get() : nullptr;
	return IsValid(Generator) ? Generator : nullptr;
}
} // namespace

// ---- Fence ----

bool FOstrelArrivalFence::Serialize(FArchive& Ar)
{
	// Reading and writing share this order, so client and server must agree on it.
	Ar << ArrivalInstance;
	Ar << ArrivalRevision;
	return !Ar.IsError();
}

// ---- Move records and the response ----

void FOstrelCharacterNetworkMoveData::ClientFillNetworkMoveData(const FSavedMove_Character& ClientMove, ENetworkMoveType MoveType)
{
	FCharacterNetworkMoveData::ClientFillNetworkMoveData(ClientMove, MoveType);
	// The cast holds because AllocateNewMove creates every saved move of this component as
	// FSavedMove_OstrelCharacter.
	ArrivalFence = static_cast<const FSavedMove_OstrelCharacter&>(ClientMove).ArrivalFence;
}

bool FOstrelCharacterNetworkMoveData::Serialize(UCharacterMovementComponent& CharacterMovement, FArchive& Ar, UPackageMap* PackageMap,
	ENetworkMoveType MoveType)
{
	// The fence follows the engine's data in the stream and is not touched once that part has
	// failed.
	return FCharacterNetworkMoveData::Serialize(CharacterMovement, Ar, PackageMap, MoveType) && ArrivalFence.Serialize(Ar);
}

// Points the engine's three slots at records that have room for the fence. The casts to
// FOstrelCharacterNetworkMoveData depend on this.
FOstrelCharacterNetworkMoveDataContainer::FOstrelCharacterNetworkMoveDataContainer()
{
	NewMoveData = &MoveData[0];
	PendingMoveData = &MoveData[1];
	OldMoveData = &MoveData[2];
}

void FOstrelCharacterMoveResponseDataContainer::ServerFillResponseData(const UCharacterMovementComponent& CharacterMovement,
	const FCharacterMoveResponseData& PendingAdjustment)
{
	FCharacterMoveResponseDataContainer::ServerFillResponseData(CharacterMovement, PendingAdjustment);
	// This is the fence of the last move the server performed, not the current one. After a reset
	// it stays unset until a new move is accepted, and the client ignores such a response.
	ArrivalFence = static_cast<const UOstrelCharacterMovement&>(CharacterMovement).GetAcceptedArrivalFence();
}

bool FOstrelCharacterMoveResponseDataContainer::Serialize(UCharacterMovementComponent& CharacterMovement, FArchive& Ar, UPackageMap* PackageMap)
{
	return FCharacterMoveResponseDataContainer::Serialize(CharacterMovement, Ar, PackageMap) && ArrivalFence.Serialize(Ar);
}

// ---- Saved move ----

void FSavedMove_OstrelCharacter::Clear()
{
	// A move object may be used again, so wishes and fence must not survive from its previous use.
	FSavedMove_Character::Clear();
	bDiving = false;
	bSwimUp = false;
	bWantsProne = false;
	ArrivalFence = FOstrelArrivalFence();
}

void FSavedMove_OstrelCharacter::SetMoveFor(ACharacter* Character, float InDeltaTime, const FVector& NewAccel,
	FNetworkPredictionData_Client_Character& ClientData)
{
	FSavedMove_Character::SetMoveFor(Character, InDeltaTime, NewAccel, ClientData);
	const AOstrelPlayer* Player = Cast<AOstrelPlayer>(Character);
	const UOstrelCharacterMovement* Movement = Cast<UOstrelCharacterMovement>(Character->GetCharacterMovement());
	bDiving = Player && Player->bIsDiving;
	bSwimUp = Player && Player->bSwimUpHeld;
	bWantsProne = Movement && Movement->bWantsToProne;
	// Taken when the move is made, so a later placement cannot relabel it.
	ArrivalFence = Movement ? Movement->GetCurrentArrivalFence() : FOstrelArrivalFence();
}

// A combined move has one set of flags and one fence, so two moves that differ in any of them must
// stay separate or one would be replayed with the other's input.
bool FSavedMove_OstrelCharacter::CanCombineWith(const FSavedMovePtr& NewMove, ACharacter* InCharacter, float MaxDelta) const
{
	const FSavedMove_OstrelCharacter* Other = static_cast<const FSavedMove_OstrelCharacter*>(NewMove.Get());
	if (!Other || !(Other->ArrivalFence == ArrivalFence) || Other->bDiving != bDiving || Other->bSwimUp != bSwimUp ||
		Other->bWantsProne != bWantsProne)
	{
		return false;
	}
	return FSavedMove_Character::CanCombineWith(NewMove, InCharacter, MaxDelta);
}

void FSavedMove_OstrelCharacter::PrepMoveFor(ACharacter* Character)
{
	UOstrelCharacterMovement* Movement = Character ? Cast<UOstrelCharacterMovement>(Character->GetCharacterMovement()) : nullptr;
	// A move of an earlier placement is not replayed into this one.
	if (Movement)
	{
		const FOstrelArrivalFence Current = Movement->GetCurrentArrivalFence();
		// Leaving before the base call keeps the old move's state off the character entirely. With
		// no current fence there is nothing to compare, and the move is prepared as usual.
		if (Current.IsSet() && !(Current == ArrivalFence))
		{
			return;
		}
	}
	FSavedMove_Character::PrepMoveFor(Character);
	if (AOstrelPlayer* Player = Cast<AOstrelPlayer>(Character))
	{
		Player->bIsDiving = bDiving;
		Player->bSwimUpHeld = bSwimUp;
	}
	if (Movement)
	{
		Movement->bWantsToProne = bWantsProne;
	}
}

// Must stay the mirror image of UpdateFromCompressedFlags: a bit added on one side only would make
// the server simulate a different input from the client.
uint8 FSavedMove_OstrelCharacter::GetCompressedFlags() const
{
	uint8 Flags = FSavedMove_Character::GetCompressedFlags();
	Flags |= bDiving ? UOstrelCharacterMovement::FLAG_Diving : 0;
	Flags |= bSwimUp ? UOstrelCharacterMovement::FLAG_SwimUp : 0;
	Flags |= bWantsProne ? UOstrelCharacterMovement::FLAG_WantsProne : 0;
	return Flags;
}

FSavedMovePtr FNetworkPredictionData_Client_OstrelCharacter::AllocateNewMove()
{
	return FSavedMovePtr(std::make_shared<FSavedMove_OstrelCharacter>());
}

// ---- Movement ----

UOstrelCharacterMovement::UOstrelCharacterMovement(const FObjectInitializer& ObjectInitializer) : Super(ObjectInitializer)
{
	// The network code then works with these members. ServerMove_PerformMovement and
	// ClientHandleMoveResponse check that what they receive belongs to them before using the
	// fence.
	SetNetworkMoveDataContainer(OstrelMoveDataContainer);
	SetMoveResponseDataContainer(OstrelMoveResponseContainer);
}

AOstrelPlayer* UOstrelCharacterMovement::GetOstrelOwner() const
{
	return Cast<AOstrelPlayer>(CharacterOwner);
}

// Created on first use and owned by the component; the caller only borrows the pointer.
FNetworkPredictionData_Client* UOstrelCharacterMovement::GetPredictionData_Client() const
{
	if (!ClientPredictionData)
	{
		ClientPredictionData = std::make_unique<FNetworkPredictionData_Client_OstrelCharacter>(*this);
	}
	return ClientPredictionData.get();
}

FOstrelArrivalFence UOstrelCharacterMovement::GetCurrentArrivalFence() const
{
	FOstrelArrivalFence Fence;
	const AOstrelPlayer* Player = GetOstrelOwner();
	const AOstrelLevelGenerator* Generator = GetGenerator(Player);
	if (!Generator || !Generator->GetPlayerArrivalFence(Player, Fence.ArrivalInstance, Fence.ArrivalRevision))
	{
		// A fresh fence is returned so that nothing the failed lookup may have written gets out.
		// Callers see it as not set.
		return FOstrelArrivalFence();
	}
	return Fence;
}

// ---- Server ----

void UOstrelCharacterMovement::ServerMove_Implementation(float, const FVector&, const FVector&, uint8, const FRotator&, UPrimitiveComponent*, FName, uint8)
{
}

// These parameters hold no fence to compare, so the body is empty and a move sent this way changes
// nothing.
void UOstrelCharacterMovement::ServerMoveDual_Implementation(float, const FVector&, const FVector&, uint8, float, const FVector&, const FVector&, uint8,
	const FRotator&, UPrimitiveComponent*, FName, uint8)
{
}

void UOstrelCharacterMovement::ServerMoveOld_Implementation(float, const FVector&, uint8)
{
}

// Shared by both directions: the server asks it before performing a move and the client before
// handling a response.
bool UOstrelCharacterMovement::CanAcceptOwnerMoves() const
{
	const AOstrelPlayer* Player = GetOstrelOwner();
	return IsValid(Player) && Player->CanAcceptGameplayInput() && GetGenerator(Player);
}

void UOstrelCharacterMovement::ServerMove_PerformMovement(const FCharacterNetworkMoveData& MoveData)
{
	// The ownership test comes first because it is what makes the cast below valid.
	if (!GetNetworkMoveDataContainer().OwnsMoveData(&MoveData) || !CanAcceptOwnerMoves())
	{
		return;
	}
	const FOstrelArrivalFence& MoveFence = static_cast<const FOstrelCharacterNetworkMoveData&>(MoveData).ArrivalFence;
	const FOstrelArrivalFence Current = GetCurrentArrivalFence();
	// Drops moves that were sent before the latest placement but arrive after it; performing one
	// would apply input from the old position at the new one. An unset current fence refuses
	// everything.
	if (!Current.IsSet() || !(Current == MoveFence))
	{
		return;
	}
	// Recorded before the move runs, so a response filled during or after it names this placement.
	AcceptedArrivalInstance = Current.ArrivalInstance;
	AcceptedArrivalRevision = Current.ArrivalRevision;
	Super::ServerMove_PerformMovement(MoveData);
}

void UOstrelCharacterMovement::UpdateFromCompressedFlags(uint8 Flags)
{
	// The engine's flags, the crouch wish among them, are unpacked first; otherwise the clearing
	// below would be overwritten.
	Super::UpdateFromCompressedFlags(Flags);
	AOstrelPlayer* Player = GetOstrelOwner();
	if (!Player)
	{
		return;
	}
	if (!Player->CanAcceptGameplayInput())
	{
		Player->bIsDiving = false;
		Player->bSwimUpHeld = false;
		bWantsToProne = false;
		bWantsToCrouch = false;
		return;
	}
	Player->bIsDiving = (Flags & FLAG_Diving) != 0;
	Player->bSwimUpHeld = (Flags & FLAG_SwimUp) != 0;
	bWantsToProne = (Flags & FLAG_WantsProne) != 0;
}

// ---- Owning client ----

void UOstrelCharacterMovement::ClientHandleMoveResponse(const FCharacterMoveResponseDataContainer& MoveResponse)
{
	// The address test ensures that the fence read from the member below is the one that came with
	// this response.
	if (&MoveResponse != &OstrelMoveResponseContainer || !CanAcceptOwnerMoves())
	{
		return;
	}
	const FOstrelArrivalFence Current = GetCurrentArrivalFence();
	// A correction meant for an earlier placement would pull the pawn away from where it has just
	// been put.
	if (!Current.IsSet() || !(Current == OstrelMoveResponseContainer.ArrivalFence))
	{
		return;
	}
	Super::ClientHandleMoveResponse(MoveResponse);
}

bool UOstrelCharacterMovement::ClientUpdatePositionAfterServerUpdate()
{
	AOstrelPlayer* Player = GetOstrelOwner();
	const AOstrelLevelGenerator* Generator = GetGenerator(Player);
	if (Generator && Generator->IsPlayerArrivalBlocking(Player))
	{
		// Cancels the requested replay instead of leaving it pending until the arrival is over.
		GetPredictionData_Client_Character()->bUpdatePosition = false;
		return false;
	}
	// Replaying goes through PrepMoveFor, which overwrites these wishes with those of old moves.
	// The live ones are kept here and put back afterwards.
	const bool bRealWantsToProne = bWantsToProne;
	const bool bRealDiving = Player && Player->bIsDiving;
	const bool bRealSwimUp = Player && Player->bSwimUpHeld;
	const bool bReplayed = Super::ClientUpdatePositionAfterServerUpdate();
	// Evaluated after the replay because replayed moves can themselves end the player's input or
	// destroy the pawn. In that case the wishes are dropped rather than restored.
	const bool bKeep = Player && Player->CanAcceptGameplayInput() && !Player->IsActorBeingDestroyed();
	bWantsToProne = bKeep && bRealWantsToProne;
	if (Player)
	{
		Player->bIsDiving = bKeep && bRealDiving;
		Player->bSwimUpHeld = bKeep && bRealSwimUp;
	}
	return bReplayed;
}

// Forgets everything predicted or accepted for the previous placement, on whichever side it runs:
// saved moves, a pending replay, mesh smoothing, server timing and velocity.
void UOstrelCharacterMovement::ResetArrivalFence()
{
	if (ClientPredictionData)
	{
		ClientPredictionData->Reset();
		ClientPredictionData->bUpdatePosition = false;
		// The offset is zeroed before it is applied, so the mesh does not glide over from the old
		// position.
		ClientPredictionData->MeshTranslationOffset = FVector::ZeroVector;
		ApplyMeshTranslationOffset();
		ClientPredictionData->AppliedMeshOffset = FVector::ZeroVector;
	}
	ResetPredictionData_Server();
	bJustTeleported = true;
	bForceNextFloorCheck = true;
	// With no accepted fence, responses match no placement until the server performs a move of the
	// new one.
	AcceptedArrivalInstance = FGuid();
	AcceptedArrivalRevision = 0;
	StopMovementImmediately();
}

// ---- Before each move ----

void UOstrelCharacterMovement::ClearStanceWishes()
{
	bWantsToCrouch = false;
	bWantsToProne = false;
}

// Returns true when this move must be skipped. A missing owner returns false, which leaves the
// decision to the engine.
bool UOstrelCharacterMovement::ApplyMovementFreezes()
{
	AOstrelPlayer* Player = GetOstrelOwner();
	if (!Player)
	{
		return false;
	}
	const UWorld* World = GetWorld();
	// The login check applies only to the authoritative pawn on a dedicated server; in other net
	// modes, or without a game mode, it is passed over.
	if (Player->HasAuthority() && World && World->GetNetMode() == NM_DedicatedServer)
	{
		const AOstrelGameMode* GameMode = World->GetAuthGameMode<AOstrelGameMode>();
		if (GameMode && !GameMode->IsPlayerLoginDatabaseValidated(Player->GetController<APlayerController>()))
		{
			ClearStanceWishes();
			StopMovementImmediately();
			DisableMovement();
			Player->CancelMovementActions();
			return true;
		}
	}
	if (Player->CanAcceptGameplayInput())
	{
		return false;
	}
	const AOstrelLevelGenerator* Generator = GetGenerator(Player);
	// Only a blocking arrival also stops the pawn and switches its movement off. Any other loss of
	// input clears the stance wishes and leaves velocity and movement mode alone.
	if (Generator && Generator->IsPlayerArrivalBlocking(Player))
	{
		StopMovementImmediately();
		DisableMovement();
	}
	ClearStanceWishes();
	return true;
}

void UOstrelCharacterMovement::UpdateCharacterStateBeforeMovement(float DeltaSeconds)
{
	AOstrelPlayer* Player = GetOstrelOwner();
	// A simulated proxy has no wishes of its own to apply; its capsule is matched to the
	// replicated flags by RefreshProneCrouchHeight.
	if (!Player || Player->GetLocalRole() == ROLE_SimulatedProxy)
	{
		Super::UpdateCharacterStateBeforeMovement(DeltaSeconds);
		return;
	}
	if (ApplyMovementFreezes())
	{
		bSkipMovementUpdate = true;
		return;
	}
	// Swimming is settled first because ApplyStanceWishes reads it, and both run before the base
	// call, which carries out the crouch or the rise with the height chosen here.
	Player->UpdateSwimmingState();
	ApplyStanceWishes();
	Super::UpdateCharacterStateBeforeMovement(DeltaSeconds);

	const UCapsuleComponent* Capsule = Player->GetCapsuleComponent();
	// Read from the capsule after the base call, not from the wish: a pawn that wants to rise but
	// has no headroom is still prone.
	Player->bIsProne = IsCrouching() && Capsule->GetUnscaledCapsuleHalfHeight() <= ProneHalfHeightLimit;
	if (IsCrouching())
	{
		Player->bIsSprinting = false;
	}
	MaxStepHeight = Player->bIsProne ? ProneStepHeight : StandingStepHeight;
	// Comes last so that the speed is worked out from this move's final prone and sprint flags.
	Player->UpdateMovementSpeed();
}

void UOstrelCharacterMovement::ApplyStanceWishes()
{
	const AOstrelPlayer* Player = GetOstrelOwner();
	// No stance is held while swimming, during a forced chase sprint or off the ground. Clearing
	// the wishes lets the engine stand the pawn up.
	if (Player->bIsSwimming || Player->IsChaseSprintForced() || !IsMovingOnGround())
	{
		ClearStanceWishes();
	}
	// The engine knows only the crouch wish, so prone has to raise it too. Without this, a prone
	// wish alone would never lower the capsule.
	if (bWantsToProne)
	{
		bWantsToCrouch = true;
	}
	SetCrouchedHalfHeight(bWantsToProne ? ProneHalfHeight : CrouchedHalfHeightDefault);
	// Between the crouched and the prone capsule the engine's crouch runs again with the new height.
	const float HalfHeight = Player->GetCapsuleComponent()->GetUnscaledCapsuleHalfHeight();
	if (IsCrouching() && bWantsToCrouch && HalfHeight != GetCrouchedHalfHeight())
	{
		// False because this pawn performs the change itself; RefreshProneCrouchHeight passes true
		// for a stance decided elsewhere.
		Crouch(false);
	}
}

void UOstrelCharacterMovement::RefreshProneCrouchHeight()
{
	AOstrelPlayer* Player = GetOstrelOwner();
	if (!Player || Player->GetLocalRole() != ROLE_SimulatedProxy)
	{
		return;
	}
	SetCrouchedHalfHeight(Player->bIsProne ? ProneHalfHeight : CrouchedHalfHeightDefault);
	const float HalfHeight = Player->GetCapsuleComponent()->GetUnscaledCapsuleHalfHeight();
	// Crouched to prone leaves bIsCrouched unchanged, so the difference in height is what reveals
	// the change. The tolerance avoids repeating the crouch over rounding.
	if (Player->bIsCrouched && FMath::Abs(HalfHeight - GetCrouchedHalfHeight()) > CapsuleTolerance)
	{
		Crouch(true);
	}
}

// Recognises a stance only when the capsule's radius, its half height and the crouch flag all
// agree. Sizes are unscaled, so the actor's scale has no influence. On failure OutStance is left
// as it was.
bool UOstrelCharacterMovement::GetStanceFromCapsule(uint8& OutStance) const
{
	const AOstrelPlayer* Player = GetOstrelOwner();
	const UCapsuleComponent* Capsule = Player ? Player->GetCapsuleComponent() : nullptr;
	if (!Capsule || FMath::Abs(Capsule->GetUnscaledCapsuleRadius() - CapsuleRadius) > CapsuleTolerance)
	{
		return false;
	}
	const float HalfHeight = Capsule->GetUnscaledCapsuleHalfHeight();
	auto Near = [HalfHeight](float Expected) { return FMath::Abs(HalfHeight - Expected) <= CapsuleTolerance; };
	if (!Player->bIsCrouched && Near(StandingHalfHeight))
	{
		OutStance = 0;
		return true;
	}
	if (Player->bIsCrouched && Near(CrouchedHalfHeightDefault))
	{
		OutStance = 1;
		return true;
	}
	if (Player->bIsCrouched && Near(ProneHalfHeight))
	{
		OutStance = 2;
		return true;
	}
	return false;
}

float UOstrelCharacterMovement::GetStanceCapsuleHalfHeight(uint8 Stance)
{
	switch (Stance)
	{
	case 0:
		return StandingHalfHeight;
	case 1:
		return CrouchedHalfHeightDefault;
	case 2:
		return ProneHalfHeight;
	// Zero marks an unknown stance; ServerPlaceWithStance relies on it to refuse the request.
	default:
		return 0.0f;
	}
}

// Sets wishes, capsule and flags together without any collision test, so the caller must have an
// owner, a known stance and proof that the capsule fits. Wishes that disagreed with the capsule
// would change the stance again on the next move.
void UOstrelCharacterMovement::ApplyStance(uint8 Stance)
{
	AOstrelPlayer* Player = GetOstrelOwner();
	bWantsToCrouch = Stance != 0;
	bWantsToProne = Stance == 2;
	SetCrouchedHalfHeight(Stance == 2 ? ProneHalfHeight : CrouchedHalfHeightDefault);
	Player->GetCapsuleComponent()->SetCapsuleSize(CapsuleRadius, GetStanceCapsuleHalfHeight(Stance));
	Player->bIsCrouched = Stance != 0;
	Player->bIsProne = Stance == 2;
	MaxStepHeight = Player->bIsProne ? ProneStepHeight : StandingStepHeight;
}

bool UOstrelCharacterMovement::ServerPlaceWithStance(uint8 Stance, const FVector& Point, const FRotator& Rotation)
{
	AOstrelPlayer* Player = GetOstrelOwner();
	UCapsuleComponent* Capsule = Player ? Player->GetCapsuleComponent() : nullptr;
	const UWorld* World = GetWorld();
	uint8 Previous = 0;
	// The present stance must be recognisable too, because it is what a failed placement is rolled
	// back to.
	if (!Capsule || !World || !Player->HasAuthority() || GetStanceCapsuleHalfHeight(Stance) <= 0.0f || !GetStanceFromCapsule(Previous) ||
		Point.ContainsNaN() || Rotation.ContainsNaN())
	{
		return false;
	}
	// Capsule sizes are stored unscaled while the overlap test works in world units: at scale 0.5
	// both radius and half height are halved for the test.
	const double Scale = Capsule->GetComponentScale().GetAbsMin();
	if (!FMath::IsFinite(Scale) || Scale <= 0.0)
	{
		return false;
	}
	// The stance's capsule must fit at the point before anything changes.
	const FCollisionQueryParams Params(FName(TEXT("ServerStanceArrival")), false, Player);
	const FCollisionShape Shape =
		FCollisionShape::MakeCapsule(static_cast<float>(CapsuleRadius * Scale), static_cast<float>(GetStanceCapsuleHalfHeight(Stance) * Scale));
	// The player is passed as the actor to ignore, so its own body at or near the point does not
	// count as an obstacle.
	if (World->OverlapBlockingTestByChannel(Point, FQuat::Identity, Capsule->GetCollisionObjectType(), Shape, Params))
	{
		return false;
	}
	// Captured before ApplyStance, since the steps that follow can change all four values.
	const FTransform OldTransform = Player->GetActorTransform();
	const FVector OldVelocity = Velocity;
	const EMovementMode OldMode = MovementMode;
	const uint8 OldCustomMode = CustomMovementMode;
	ApplyStance(Stance);
	// TeleportTo may shift the pawn to make it fit. A shift of more than 0.1 on any axis counts as
	// a failure: landing 0.5 higher than Point is rolled back.
	const bool bPlaced = Player->TeleportTo(Point, Rotation) && (Player->GetActorLocation() - Point).GetAbsMax() <= 0.1;
	if (!bPlaced)
	{
		// Everything goes back as it was.
		ApplyStance(Previous);
		// The old capsule is back in place by now, so the return trip is made with the size that
		// stood there before.
		Player->TeleportTo(OldTransform.GetLocation(), OldTransform.Rotator());
		SetMovementMode(OldMode, OldCustomMode);
		// Written after SetMovementMode, because a change of mode can alter the velocity.
		Velocity = OldVelocity;
		Player->UpdateMovementSpeed();
		return false;
	}
	// The freeze drops every held wish; the placed stance is then the wish, so the pawn stays in it.
	Player->CancelMovementActions();
	bWantsToCrouch = Stance != 0;
	bWantsToProne = Stance == 2;
	bJustTeleported = true;
	bForceNextFloorCheck = true;
	// An arrival freeze may have switched movement off. Walking also matters for the stance, since
	// ApplyStanceWishes clears crouch and prone for a pawn that is not on the ground.
	SetMovementMode(MOVE_Walking);
	Player->UpdateMovementSpeed();
	Capsule->UpdateOverlaps();
	Player->ForceNetUpdate();
	return true;
}

// ---- Swimming ----

void UOstrelCharacterMovement::PhysFlying(float DeltaTime, int32 Iterations)
{
	const AOstrelPlayer* Player = GetOstrelOwner();
	// Swimming runs in the flying mode with a vertical push added; any other flight goes to the
	// engine unchanged.
	if (!Player || !Player->bIsSwimming || !Player->bInWaterLevel || !Player->CanAcceptGameplayInput())
	{
		Super::PhysFlying(DeltaTime, Iterations);
		return;
	}
	const UCapsuleComponent* Capsule = Player->GetCapsuleComponent();
	const double Feet = Player->GetActorLocation().Z - Capsule->GetScaledCapsuleHalfHeight();
	// Positive while the feet are below the surface, negative once they are above it.
	const double Depth = Player->WaterSurfaceHeight - Feet;
	double Command = 0.0;
	// Diving wins when both inputs are held.
	if (Player->bIsDiving)
	{
		Command = -2.0 * Player->SwimSpeed;
	}
	else if (Player->bSwimUpHeld)
	{
		// With the feet 100 deep the command is 2 * (100 - 15) = 170, or twice the swim speed if
		// that is less. At 15 it is 0, and higher up it turns negative, down to -180, so the pawn
		// settles instead of climbing out.
		Command = FMath::Max(FMath::Min(2.0 * (Depth - SwimUpFeetDepth), 2.0 * Player->SwimSpeed), -MaxBuoyancyCommand);
	}
	else
	{
		// Floats with the feet 1.1 half heights under the surface.
		Command = FMath::Clamp(Player->SwimBuoyancy * (Depth - 1.1 * Capsule->GetScaledCapsuleHalfHeight()), -MaxBuoyancyCommand, MaxBuoyancyCommand);
	}
	// The push is not player input, so both values are put back after the step; otherwise it would
	// build up from one step to the next.
	const FVector RealAcceleration = Acceleration;
	const float RealAnalogInputModifier = AnalogInputModifier;
	// Damping grows with vertical speed: a command of 180 is cancelled at 180 / 1.5 = 120 units
	// per second when there is no vertical input.
	Acceleration.Z = Acceleration.Z + Command - VerticalDamping * Velocity.Z;
	// Without stick input the modifier can be 0, which would scale the allowed speed down to
	// nothing and stop a resting swimmer from floating or sinking.
	if (Acceleration.Z != 0.0)
	{
		AnalogInputModifier = 1.0f;
	}
	Super::PhysFlying(DeltaTime, Iterations);
	Acceleration = RealAcceleration;
	AnalogInputModifier = RealAnalogInputModifier;
}

// ---- Movement base ----

void UOstrelCharacterMovement::SetBase(UPrimitiveComponent* NewBase, FName BoneName, bool bNotifyActor)
{
	const AActor* BaseOwner = NewBase ? NewBase->GetOwner() : nullptr;
	// A generated piece that is neither replicated nor stably named cannot be identified across
	// the network, so it must not become the base that positions are sent relative to.
	if (BaseOwner && BaseOwner->IsA<AOstrelLevelGenerator>() && !NewBase->GetIsReplicated() && !NewBase->IsNameStableForNetworking())
	{
		// Clearing the base also clears the floor result. It is put back so that the pawn still
		// counts as standing on the floor it found.
		const FFindFloorResult FloorBefore = CurrentFloor;
		Super::SetBase(nullptr, NAME_None, bNotifyActor);
		CurrentFloor = FloorBefore;
		return;
	}
	Super::SetBase(NewBase, BoneName, bNotifyActor);
}
