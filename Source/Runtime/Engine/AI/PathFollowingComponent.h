#pragma once

#include "Core/Array.h"
#include "Core/Math/Vector.h"
#include "Engine/Components/ActorComponent.h"

#include "PathFollowingComponent.generated.h"

namespace EPathFollowingStatus
{
enum Type : uint8
{
	Idle,
	// A move was requested and waits for its path.
	Waiting,
	Paused,
	Moving,
};
} // namespace EPathFollowingStatus

namespace EPathFollowingRequestResult
{
enum Type : uint8
{
	Failed,
	AlreadyAtGoal,
	RequestSuccessful,
};
} // namespace EPathFollowingRequestResult

// Each accepted move request gets a new identity.
struct FAIRequestID
{
	uint32 RequestID = 0;
	bool IsValid() const { return RequestID != 0; }
	bool operator==(const FAIRequestID& Other) const { return RequestID == Other.RequestID; }
};

// Walks the controller's pawn along a path: movement input toward the next corner, the next corner once within
// reach, and idle again at the goal (within the acceptance radius).
UCLASS()
class UPathFollowingComponent : public UActorComponent
{
	GENERATED_BODY()

public:
	explicit UPathFollowingComponent(const FObjectInitializer& ObjectInitializer = FObjectInitializer::Get());

	EPathFollowingStatus::Type GetStatus() const { return Status; }
	FAIRequestID GetCurrentRequestId() const { return CurrentRequestId; }
	const TArray<FVector>& GetPathPoints() const { return PathPoints; }
	int32 GetNextPathIndex() const { return NextPathIndex; }
	// Starts following Points (the first is the start) and returns the request's identity.
	FAIRequestID RequestMove(const TArray<FVector>& Points, float AcceptanceRadius, bool bStopOnOverlap);
	void AbortMove();
	void PauseMove();
	void ResumeMove();

	void TickComponent(float DeltaTime, ELevelTick TickType, FActorComponentTickFunction* ThisTickFunction) override;

private:
	bool HasReached(const FVector& PawnLocation, const FVector& Point, bool bGoal) const;

	TArray<FVector> PathPoints;
	int32 NextPathIndex = 0;
	float AcceptanceRadius = 0.0f;
	bool bStopOnOverlap = true;
	EPathFollowingStatus::Type Status = EPathFollowingStatus::Idle;
	FAIRequestID CurrentRequestId;
	uint32 NextRequestId = 1;
};
