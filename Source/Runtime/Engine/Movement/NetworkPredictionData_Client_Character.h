#pragma once

#include "Core/Array.h"
#include "Core/Math/Vector.h"
#include "Engine/Movement/SavedMove_Character.h"

class ACharacter;
class UCharacterMovementComponent;

// What a movement component keeps on a client to predict: created on first use, owned by the component.
class FNetworkPredictionData_Client
{
public:
	FNetworkPredictionData_Client() = default;
	virtual ~FNetworkPredictionData_Client() = default;
	FNetworkPredictionData_Client(const FNetworkPredictionData_Client&) = delete;
	FNetworkPredictionData_Client& operator=(const FNetworkPredictionData_Client&) = delete;
};

// A character's client prediction: the owning client's unacknowledged moves (oldest first), the move held back to
// be sent with the next one, the last move the server acknowledged, the move clock, and on simulated proxies the
// smoothing of the visible mesh toward each replicated position.
class FNetworkPredictionData_Client_Character : public FNetworkPredictionData_Client
{
public:
	explicit FNetworkPredictionData_Client_Character(const UCharacterMovementComponent& ClientMovement);
	~FNetworkPredictionData_Client_Character() override;

	// A cleared move: from the pool when one is free, else a new one (AllocateNewMove).
	FSavedMovePtr CreateSavedMove();
	// Subclasses return their own saved-move type.
	virtual FSavedMovePtr AllocateNewMove();
	// Back to the pool (or released when the pool is full).
	void FreeMove(const FSavedMovePtr& Move);
	// The index in SavedMoves of the move with this timestamp, or INDEX_NONE.
	int32 GetSavedMoveIndex(float TimeStamp) const;
	// The server has this move: it becomes the last acknowledged move and every older one is released.
	void AckMove(int32 AckedMoveIndex, UCharacterMovementComponent& CharacterMovementComponent);
	// Advances the move clock by DeltaTime and gives the time the next move covers, computed from the timestamps as
	// the server computes it (and limited to MaxMoveDeltaTime), so both ends simulate the same time.
	float UpdateTimeStampAndDeltaTime(float DeltaTime, ACharacter& CharacterOwner, UCharacterMovementComponent& CharacterMovementComponent);
	// Releases every saved, pending and acknowledged move and forgets a pending correction.
	void Reset();

	TArray<FSavedMovePtr> SavedMoves;
	TArray<FSavedMovePtr> FreeMoves;
	// Performed but not sent yet: it may still merge with the next move.
	FSavedMovePtr PendingMove;
	FSavedMovePtr LastAckedMove;

	int32 MaxFreeMoveCount = 96;
	// Beyond this the oldest unacknowledged moves are dropped (the server corrects what they would have done).
	int32 MaxSavedMoveCount = 96;

	// The clock of the moves (seconds, restarted every MinTimeBetweenTimeStampResets).
	float CurrentTimeStamp = 0.0f;
	// World time of the last move sent.
	double ClientUpdateTime = 0.0;
	// Longest time one move may cover; the server limits moves the same way.
	float MaxMoveDeltaTime = 0.125f;
	// A correction arrived: the unacknowledged moves are replayed before the next move.
	bool bUpdatePosition = false;

	// ---- Simulated proxies: smoothing ----
	// Where the visible mesh is relative to the capsule (world space) while it catches up with a correction.
	FVector MeshTranslationOffset = FVector::ZeroVector;
	// The part of the mesh's relative location the smoothing has added.
	FVector AppliedMeshOffset = FVector::ZeroVector;
	// Seconds over which the mesh closes most of a correction.
	float SmoothNetUpdateTime = 0.1f;
	// Corrections at least this long (cm) are not smoothed: the mesh jumps with the capsule.
	float NoSmoothNetUpdateDist = 384.0f;
	// A smoothing offset never grows beyond this (cm).
	float MaxSmoothNetUpdateDist = 256.0f;
};
