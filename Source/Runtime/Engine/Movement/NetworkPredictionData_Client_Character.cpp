/*
 * Keeps the owning client's moves from creation to acknowledgement. CreateSavedMove hands out a
 * pooled or new move, SavedMoves holds those still unanswered, and AckMove turns one into
 * LastAckedMove and frees the older ones. UpdateTimeStampAndDeltaTime measures from the newest
 * saved move, or from LastAckedMove when none is left.
 */
#include "Engine/Movement/NetworkPredictionData_Client_Character.h"

#include "Engine/GameFramework/Character.h"
#include "Engine/Movement/CharacterMovementComponent.h"

FNetworkPredictionData_Client_Character::FNetworkPredictionData_Client_Character(const UCharacterMovementComponent& ClientMovement)
	: SmoothNetUpdateTime(ClientMovement.NetworkSimulatedSmoothLocationTime),
	  NoSmoothNetUpdateDist(ClientMovement.NetworkNoSmoothUpdateDistance),
	  MaxSmoothNetUpdateDist(ClientMovement.NetworkMaxSmoothUpdateDistance)
{
}

FNetworkPredictionData_Client_Character::~FNetworkPredictionData_Client_Character() = default;

// The new move is not added to SavedMoves here; only room for it is made.
FSavedMovePtr FNetworkPredictionData_Client_Character::CreateSavedMove()
{
	FSavedMovePtr Move;
	if (!FreeMoves.IsEmpty())
	{
		Move = FreeMoves.Pop();
		Move->Clear();
	}
	else
	{
		Move = AllocateNewMove();
	}
	// The oldest unacknowledged move goes; should the server need it, its correction covers it. It goes to the pool
	// only after the new move was taken, so the new move is never the one just dropped.
	if (SavedMoves.Num() >= MaxSavedMoveCount)
	{
		FreeMove(SavedMoves[0]);
		SavedMoves.RemoveAt(0);
	}
	return Move;
}

FSavedMovePtr FNetworkPredictionData_Client_Character::AllocateNewMove()
{
	return FSavedMovePtr(std::make_shared<FSavedMove_Character>());
}

void FNetworkPredictionData_Client_Character::FreeMove(const FSavedMovePtr& Move)
{
	if (!Move.IsValid())
	{
		return;
	}
	if (FreeMoves.Num() < MaxFreeMoveCount)
	{
		Move->Clear();
		FreeMoves.Add(Move);
	}
	// A pooled move can be handed out again, so a PendingMove or LastAckedMove still pointing at
	// it would change unnoticed.
	if (PendingMove == Move)
	{
		PendingMove.Reset();
	}
	if (LastAckedMove == Move)
	{
		LastAckedMove.Reset();
	}
}

int32 FNetworkPredictionData_Client_Character::GetSavedMoveIndex(float TimeStamp) const
{
	for (int32 Index = SavedMoves.Num() - 1; Index >= 0; --Index)
	{
		if (SavedMoves[Index]->TimeStamp == TimeStamp)
		{
			return Index;
		}
	}
	return INDEX_NONE;
}

void FNetworkPredictionData_Client_Character::AckMove(int32 AckedMoveIndex, UCharacterMovementComponent& CharacterMovementComponent)
{
	if (!SavedMoves.IsValidIndex(AckedMoveIndex))
	{
		return;
	}
	// Copies the pointer, as RemoveAt destroys the array's element. With index 2 of five moves, 0
	// and 1 are freed, 2 is kept, and 3 and 4 stay unacknowledged.
	const FSavedMovePtr AckedMove = SavedMoves[AckedMoveIndex];
	if (LastAckedMove.IsValid())
	{
		FreeMove(LastAckedMove);
	}
	LastAckedMove = AckedMove;
	for (int32 Index = 0; Index < AckedMoveIndex; ++Index)
	{
		FreeMove(SavedMoves[Index]);
	}
	SavedMoves.RemoveAt(0, AckedMoveIndex + 1);
	if (PendingMove == AckedMove)
	{
		PendingMove.Reset();
	}
}

float FNetworkPredictionData_Client_Character::UpdateTimeStampAndDeltaTime(float DeltaTime, ACharacter& CharacterOwner,
	UCharacterMovementComponent& CharacterMovementComponent)
{
	// Float time stamps lose precision as they grow, so the clock restarts regularly; the server detects the restart.
	if (CurrentTimeStamp > CharacterMovementComponent.MinTimeBetweenTimeStampResets)
	{
		CurrentTimeStamp -= CharacterMovementComponent.MinTimeBetweenTimeStampResets;
		// With a 240 s interval, a clock at 240.01 falls to 0.01 and a 0.02 s step gives 0.03.
		// Measured from the old stamp that would be about -239.98, so a flagged move is no
		// reference and DeltaTime stands.
		for (const FSavedMovePtr& Move : SavedMoves)
		{
			Move->bOldTimeStampBeforeReset = true;
		}
		if (LastAckedMove.IsValid())
		{
			LastAckedMove->bOldTimeStampBeforeReset = true;
		}
	}
	CurrentTimeStamp += DeltaTime;
	float ClientDeltaTime = DeltaTime;
	const FSavedMove_Character* Previous = !SavedMoves.IsEmpty() ? SavedMoves.Last().Get() : LastAckedMove.Get();
	if (Previous && !Previous->bOldTimeStampBeforeReset)
	{
		ClientDeltaTime = CurrentTimeStamp - Previous->TimeStamp;
	}
	return ClientDeltaTime < MaxMoveDeltaTime ? ClientDeltaTime : MaxMoveDeltaTime;
}

void FNetworkPredictionData_Client_Character::Reset()
{
	for (const FSavedMovePtr& Move : SavedMoves)
	{
		FreeMove(Move);
	}
	SavedMoves.Empty();
	// FreeMove ignores null, and the loop has already reset PendingMove if it was also saved, so
	// such a move is pooled once.
	FreeMove(PendingMove);
	FreeMove(LastAckedMove);
	PendingMove.Reset();
	LastAckedMove.Reset();
	bUpdatePosition = false;
	MeshTranslationOffset = FVector::ZeroVector;
}
