/*
 * Fills in one predicted move and compares, merges and replays it. SetMoveFor snapshots the input
 * and starting state from the character before the move is simulated, and PostUpdate stores the
 * result afterwards. CanCombineWith then weighs a pending move against the next one. If they
 * merge, CombineWith rewinds the character and stretches the new move over both. On a replay
 * PrepMoveFor puts the input back and PostUpdate runs again in replay mode. Modes are kept packed
 * in one byte, so that start and end states compare with a single test.
 */
#include "Engine/Movement/SavedMove_Character.h"

#include "Engine/GameFramework/Character.h"
#include "Engine/Movement/CharacterMovementComponent.h"
#include "Engine/Replication/NetSerialization.h"
#include "Engine/Movement/NetworkPredictionData_Client_Character.h"
#include "Engine/Components/PrimitiveComponent.h"

#include <cmath>

namespace
{
// Accelerations closer than this in direction (cosine) count as the same input for combining and importance.
constexpr double AccelDotThreshold = 0.9;
// Magnitudes differing by less than this (cm/s^2) count as the same.
constexpr double AccelMagThreshold = 1.0;
} // namespace

// Assigns a default-constructed base object, which resets the fields declared in this class only.
// An override has to reset the fields its subclass adds and call this one as well.
void FSavedMove_Character::Clear()
{
	*this = FSavedMove_Character();
}

// Has to run before the move is simulated, because the jump counters, velocity and base are read
// from the character as they stand. The timestamp is whatever ClientData holds at this moment, so
// it must already be the one meant for this move.
void FSavedMove_Character::SetMoveFor(ACharacter* Character, float InDeltaTime, const FVector& NewAccel,
	FNetworkPredictionData_Client_Character& ClientData)
{
	CharacterOwner = Character;
	DeltaTime = InDeltaTime;
	SetInitialPosition(Character);
	// Rounded before the magnitude and direction are derived, so that all three describe the same
	// vector. Simulating with the unrounded input would let client and server drift apart by the
	// rounding error.
	Acceleration = RoundAcceleration(NewAccel);
	AccelMag = static_cast<float>(Acceleration.Size());
	// Tiny magnitudes give a zero direction instead of a division by almost nothing, and
	// IsImportantMove never looks at the direction of a move with zero magnitude.
	AccelNormal = AccelMag > 1.0e-8f ? Acceleration / AccelMag : FVector::ZeroVector;
	bPressedJump = Character->bPressedJump;
	JumpKeyHoldTime = Character->JumpKeyHoldTime;
	JumpForceTimeRemaining = Character->JumpForceTimeRemaining;
	JumpMaxCount = Character->JumpMaxCount;
	JumpCurrentCount = Character->JumpCurrentCount;
	const UCharacterMovementComponent* Movement = Character->GetCharacterMovement();
	bWantsToCrouch = Movement && Movement->bWantsToCrouch;
	TimeStamp = ClientData.CurrentTimeStamp;
}

void FSavedMove_Character::SetInitialPosition(ACharacter* Character)
{
	const UCharacterMovementComponent* Movement = Character->GetCharacterMovement();
	StartLocation = Character->GetActorLocation();
	StartRotation = Character->GetActorRotation();
	StartControlRotation = Character->GetControlRotation().Clamp();
	StartVelocity = Movement ? Movement->Velocity : FVector::ZeroVector;
	StartPackedMovementMode = Movement ? PackMovementMode(Movement->MovementMode, Movement->CustomMovementMode) : 0;
	MaxSpeed = Movement ? Movement->GetMaxSpeed() : 0.0f;
	StartBase = Character->GetMovementBase();
	StartBoneName = Character->GetBasedMovement().BoneName;
	// Kept by the last update: a base moved since carries the character there before this move runs.
	StartRelativeLocation = UCharacterMovementComponent::UsesRelativeLocation(StartBase.Get()) ? Character->GetBasedMovement().Location : FVector::ZeroVector;
}

void FSavedMove_Character::PostUpdate(ACharacter* Character, EPostUpdateMode PostUpdateMode)
{
	const UCharacterMovementComponent* Movement = Character->GetCharacterMovement();
	SavedLocation = Character->GetActorLocation();
	SavedRotation = Character->GetActorRotation();
	SavedVelocity = Movement ? Movement->Velocity : FVector::ZeroVector;
	SavedControlRotation = Character->GetControlRotation().Clamp();
	EndPackedMovementMode = Movement ? PackMovementMode(Movement->MovementMode, Movement->CustomMovementMode) : 0;
	EndBase = Character->GetMovementBase();
	EndBoneName = Character->GetBasedMovement().BoneName;
	SavedRelativeLocation = UCharacterMovementComponent::UsesRelativeLocation(EndBase.Get())
		? UCharacterMovementComponent::WorldToBaseRelative(EndBase.Get(), SavedLocation)
		: FVector::ZeroVector;
	// Only the first run stores the jump count reached. A replay refreshes the resulting
	// transform, velocity, mode and base but leaves the recorded count alone.
	if (PostUpdateMode == PostUpdate_Record)
	{
		JumpCurrentCount = Character->JumpCurrentCount;
	}
}

bool FSavedMove_Character::IsImportantMove(const FSavedMovePtr& LastAckedMove) const
{
	// With nothing acknowledged to compare against, a move with a flag set or with acceleration
	// matters, and an idle one does not.
	if (!LastAckedMove.IsValid())
	{
		return GetCompressedFlags() != 0 || AccelMag > 0.0f;
	}
	if (GetCompressedFlags() != LastAckedMove->GetCompressedFlags() || EndPackedMovementMode != LastAckedMove->EndPackedMovementMode)
	{
		return true;
	}
	if (std::abs(AccelMag - LastAckedMove->AccelMag) > AccelMagThreshold)
	{
		return true;
	}
	// Both directions are unit vectors, so the dot product is the cosine of the turn. A turn of 30
	// degrees gives about 0.87 and is important, while 20 degrees gives about 0.94 and is not.
	return AccelMag > 0.0f && (AccelNormal | LastAckedMove->AccelNormal) < AccelDotThreshold;
}

bool FSavedMove_Character::CanCombineWith(const FSavedMovePtr& NewMove, ACharacter* InCharacter, float MaxDelta) const
{
	if (!NewMove.IsValid() || bForceNoCombine || NewMove->bForceNoCombine || bOldTimeStampBeforeReset || NewMove->bOldTimeStampBeforeReset)
	{
		return false;
	}
	// A combined time equal to MaxDelta is already refused.
	if (NewMove->DeltaTime + DeltaTime >= MaxDelta)
	{
		return false;
	}
	// Jumps and crouch changes must reach the server as moves of their own.
	if (bPressedJump || NewMove->bPressedJump || GetCompressedFlags() != NewMove->GetCompressedFlags())
	{
		return false;
	}
	// The merged move is simulated with one acceleration, so only moves of the same input merge.
	if (Acceleration != NewMove->Acceleration)
	{
		return false;
	}
	// Three modes have to agree: the one this move started in, the one it ended in and the one the
	// new move starts in. A move that went from walking to falling therefore never merges, as a
	// single simulation from its start would treat the change differently.
	if (StartPackedMovementMode != NewMove->StartPackedMovementMode || EndPackedMovementMode != NewMove->StartPackedMovementMode)
	{
		return false;
	}
	// The base and bone must likewise be the same at the start and end of this move and at the
	// start of the new one.
	if (StartBase.Get() != NewMove->StartBase.Get() || EndBase.Get() != NewMove->StartBase.Get() || StartBoneName != NewMove->StartBoneName ||
		EndBoneName != NewMove->StartBoneName)
	{
		return false;
	}
	// After PostUpdate this move holds the count it ended with and the new move the count it
	// begins with, so a difference means that a jump was counted in between.
	return MaxSpeed == NewMove->MaxSpeed && JumpCurrentCount == NewMove->JumpCurrentCount;
}

void FSavedMove_Character::CombineWith(const FSavedMove_Character* OldMove, ACharacter* InCharacter, APlayerController* PC,
	const FVector& OldStartLocation)
{
	UCharacterMovementComponent* Movement = InCharacter->GetCharacterMovement();
	// Back to where the old move started, with its velocity: the merged move is simulated from there.
	InCharacter->SetActorLocationAndRotation(OldStartLocation, OldMove->StartRotation, false, nullptr, ETeleportType::TeleportPhysics);
	if (Movement)
	{
		Movement->Velocity = OldMove->StartVelocity;
		uint8 Mode = 0;
		uint8 Custom = 0;
		UnpackMovementMode(OldMove->StartPackedMovementMode, Mode, Custom);
		Movement->SetMovementMode(static_cast<EMovementMode>(Mode), Custom);
		// The merged move starts on the old move's base, with no base motion owed from before the revert.
		Movement->SetBase(OldMove->StartBase.Get(), OldMove->StartBoneName);
		Movement->SaveBaseLocation();
	}
	// Only the start state is taken over. Acceleration, flags and timestamp stay those of the new
	// move, so the merged move ends at the new move's time.
	StartLocation = OldMove->StartLocation;
	StartRotation = OldMove->StartRotation;
	StartVelocity = OldMove->StartVelocity;
	StartControlRotation = OldMove->StartControlRotation;
	StartPackedMovementMode = OldMove->StartPackedMovementMode;
	StartBase = OldMove->StartBase;
	StartBoneName = OldMove->StartBoneName;
	StartRelativeLocation = OldMove->StartRelativeLocation;
	// The merged move covers both spans: 0.016 s and 0.017 s become one move of 0.033 s.
	DeltaTime += OldMove->DeltaTime;
	// The character's jump counters go back along with its position, otherwise the time of the old
	// move would be counted twice when the merged move is simulated.
	InCharacter->JumpCurrentCount = OldMove->JumpCurrentCount;
	InCharacter->JumpKeyHoldTime = OldMove->JumpKeyHoldTime;
	InCharacter->JumpForceTimeRemaining = OldMove->JumpForceTimeRemaining;
}

// Mirrors the input half of SetMoveFor. Position, velocity and acceleration are not touched here,
// so the code that replays the move has to supply them.
void FSavedMove_Character::PrepMoveFor(ACharacter* Character)
{
	Character->bPressedJump = bPressedJump;
	Character->JumpKeyHoldTime = JumpKeyHoldTime;
	Character->JumpForceTimeRemaining = JumpForceTimeRemaining;
	Character->JumpMaxCount = JumpMaxCount;
	Character->JumpCurrentCount = JumpCurrentCount;
	if (UCharacterMovementComponent* Movement = Character->GetCharacterMovement())
	{
		Movement->bWantsToCrouch = bWantsToCrouch;
	}
}

FVector FSavedMove_Character::GetRevertedLocation() const
{
	const UPrimitiveComponent* Base = StartBase.Get();
	// If a moving base has shifted by 100 units along X since the move began, the result is
	// shifted by the same 100 units. Elsewhere the recorded world location is still right.
	return UCharacterMovementComponent::UsesRelativeLocation(Base) ? UCharacterMovementComponent::BaseRelativeToWorld(Base, StartRelativeLocation)
																	: StartLocation;
}

uint8 FSavedMove_Character::GetCompressedFlags() const
{
	uint8 Result = 0;
	if (bPressedJump)
	{
		Result |= FLAG_JumpPressed;
	}
	if (bWantsToCrouch)
	{
		Result |= FLAG_WantsToCrouch;
	}
	return Result;
}

FVector FSavedMove_Character::RoundAcceleration(const FVector& InAccel)
{
	return FVector_NetQuantize10::Quantize(InAccel);
}

uint8 FSavedMove_Character::PackMovementMode(uint8 MovementMode, uint8 CustomMode)
{
	if (MovementMode != MOVE_Custom)
	{
		// Values above MOVE_Custom are not valid modes and become MOVE_None. Passed through, they
		// would unpack as custom modes.
		return MovementMode < MOVE_Custom ? MovementMode : static_cast<uint8>(MOVE_None);
	}
	// Added up as int32 so that the sum can pass 255 and be clamped. Wrapped into a byte, a high
	// custom mode would come out as a small number and unpack as an ordinary mode.
	const int32 Packed = MOVE_Custom + CustomMode;
	return static_cast<uint8>(Packed > 255 ? 255 : Packed);
}

void FSavedMove_Character::UnpackMovementMode(uint8 Packed, uint8& OutMovementMode, uint8& OutCustomMode)
{
	if (Packed >= MOVE_Custom)
	{
		OutMovementMode = MOVE_Custom;
		OutCustomMode = static_cast<uint8>(Packed - MOVE_Custom);
		return;
	}
	OutMovementMode = Packed;
	OutCustomMode = 0;
}
