#pragma once

#include "Core/Math/Rotator.h"
#include "Core/Math/Vector.h"
#include "Core/SharedPointer.h"
#include "Core/Name.h"
#include "CoreUObject/WeakObjectPtr.h"

class ACharacter;
class APlayerController;
class FNetworkPredictionData_Client_Character;
class FSavedMove_Character;
class UPrimitiveComponent;

using FSavedMovePtr = TSharedPtr<FSavedMove_Character>;

// One move the owning client predicted: the input it was made with (acceleration, jump and crouch wishes, custom
// flags of subclasses) and the state before and after it, kept until the server acknowledges it so that a
// correction can replay it. Subclasses add their own input and extend the virtuals; the client prediction data
// allocates them (AllocateNewMove), pooled and reused after Clear.
class FSavedMove_Character
{
public:
	FSavedMove_Character() = default;
	virtual ~FSavedMove_Character() = default;

	// The bits of the flags byte each move carries to the server. Jump and crouch are the engine's; the custom bits
	// are free for subclasses (a subclass sets them in GetCompressedFlags and reads them in
	// UCharacterMovementComponent::UpdateFromCompressedFlags).
	enum CompressedFlags : uint8
	{
		FLAG_JumpPressed = 0x01,
		FLAG_WantsToCrouch = 0x02,
		FLAG_Reserved_1 = 0x04,
		FLAG_Reserved_2 = 0x08,
		FLAG_Custom_0 = 0x10,
		FLAG_Custom_1 = 0x20,
		FLAG_Custom_2 = 0x40,
		FLAG_Custom_3 = 0x80,
	};

	enum EPostUpdateMode
	{
		PostUpdate_Record,
		PostUpdate_Replay,
	};

	TWeakObjectPtr<ACharacter> CharacterOwner;

	bool bPressedJump = false;
	bool bWantsToCrouch = false;
	// Never merged with another move (a subclass sets it for moves that must reach the server on their own).
	bool bForceNoCombine = false;
	// The client's timestamps restarted after this move was made (see UpdateTimeStampAndDeltaTime).
	bool bOldTimeStampBeforeReset = false;

	float TimeStamp = 0.0f;
	float DeltaTime = 0.0f;
	float JumpKeyHoldTime = 0.0f;
	float JumpForceTimeRemaining = 0.0f;
	int32 JumpMaxCount = 1;
	int32 JumpCurrentCount = 0;

	// Before the move.
	FVector StartLocation = FVector::ZeroVector;
	FVector StartVelocity = FVector::ZeroVector;
	FRotator StartRotation = FRotator::ZeroRotator;
	FRotator StartControlRotation = FRotator::ZeroRotator;
	uint8 StartPackedMovementMode = 0;
	TWeakObjectPtr<UPrimitiveComponent> StartBase;
	FName StartBoneName;
	// Where the move started on StartBase, when that base moves (see UCharacterMovementComponent::UsesRelativeLocation).
	FVector StartRelativeLocation = FVector::ZeroVector;

	// After the move.
	FVector SavedLocation = FVector::ZeroVector;
	FVector SavedVelocity = FVector::ZeroVector;
	FRotator SavedRotation = FRotator::ZeroRotator;
	FRotator SavedControlRotation = FRotator::ZeroRotator;
	uint8 EndPackedMovementMode = 0;
	TWeakObjectPtr<UPrimitiveComponent> EndBase;
	FName EndBoneName;
	// Where the move ended on EndBase, when that base moves.
	FVector SavedRelativeLocation = FVector::ZeroVector;

	// The input: already rounded to what the server receives.
	FVector Acceleration = FVector::ZeroVector;
	float MaxSpeed = 0.0f;
	float AccelMag = 0.0f;
	FVector AccelNormal = FVector::ZeroVector;

	// Back to the state of a new move, ready for reuse.
	virtual void Clear();
	// Records the input of a move about to be performed and the state it starts from.
	virtual void SetMoveFor(ACharacter* Character, float InDeltaTime, const FVector& NewAccel, FNetworkPredictionData_Client_Character& ClientData);
	virtual void SetInitialPosition(ACharacter* Character);
	// Records the state after the move was performed (or replayed).
	virtual void PostUpdate(ACharacter* Character, EPostUpdateMode PostUpdateMode);
	// Worth sending again with later moves until it is acknowledged: its input differs from the last acknowledged one.
	virtual bool IsImportantMove(const FSavedMovePtr& LastAckedMove) const;
	// Whether NewMove may be merged into this (pending, unsent) move: the same input over a combined time of at most
	// MaxDelta. Subclasses refuse when their own input differs.
	virtual bool CanCombineWith(const FSavedMovePtr& NewMove, ACharacter* InCharacter, float MaxDelta) const;
	// This (new) move takes over OldMove, which it replaces: the character goes back to where OldMove started.
	virtual void CombineWith(const FSavedMove_Character* OldMove, ACharacter* InCharacter, APlayerController* PC, const FVector& OldStartLocation);
	// Sets the character's input to this move's before it is replayed.
	virtual void PrepMoveFor(ACharacter* Character);
	virtual uint8 GetCompressedFlags() const;
	// Where the move started, on its start base as that base is now (a moving base has carried it meanwhile).
	FVector GetRevertedLocation() const;
	// A move that may wait to be sent together with the next one.
	virtual bool CanDelaySendingMove() const { return true; }

	// The acceleration the server will decode from this move's wire form.
	static FVector RoundAcceleration(const FVector& InAccel);
	// Movement mode and custom mode in one byte: the mode itself below MOVE_Custom, MOVE_Custom plus the custom mode
	// from there (custom modes beyond 248 saturate).
	static uint8 PackMovementMode(uint8 MovementMode, uint8 CustomMode);
	static void UnpackMovementMode(uint8 Packed, uint8& OutMovementMode, uint8& OutCustomMode);
};
