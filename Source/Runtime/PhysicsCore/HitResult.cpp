/*
 * Resets a hit record, finds and counts the blocking hits in a result array, and formats a hit as
 * text.
 */
#include "PhysicsCore/HitResult.h"

void FHitResult::Reset(float InTime, bool bPreserveTraceData)
{
	// Copied out first because the assignment below overwrites the whole record, trace ends
	// included.
	const FVector SavedStart = TraceStart;
	const FVector SavedEnd = TraceEnd;
	*this = FHitResult(InTime);
	if (bPreserveTraceData)
	{
		TraceStart = SavedStart;
		TraceEnd = SavedEnd;
	}
}

const FHitResult* FHitResult::GetFirstBlockingHit(const TArray<FHitResult>& InHits)
{
	// Goes by array order, not by Time. The pointer refers into InHits, so it dangles once the
	// array reallocates, and it is null when nothing blocks.
	return InHits.FindByPredicate([](const FHitResult& Hit) { return Hit.bBlockingHit; });
}

int32 FHitResult::GetNumBlockingHits(const TArray<FHitResult>& InHits)
{
	int32 Count = 0;
	for (const FHitResult& Hit : InHits)
	{
		Count += Hit.bBlockingHit ? 1 : 0;
	}
	return Count;
}

FString FHitResult::ToString() const
{
	return FString::Printf(TEXT("bBlockingHit:%s bStartPenetrating:%s Time:%f Location:%s ImpactPoint:%s Normal:%s ImpactNormal:%s "
								"TraceStart:%s TraceEnd:%s PenetrationDepth:%f Item:%d FaceIndex:%d Distance:%f"),
						   bBlockingHit ? TEXT("True") : TEXT("False"), bStartPenetrating ? TEXT("True") : TEXT("False"), Time,
						   *Location.ToString(), *ImpactPoint.ToString(), *Normal.ToString(), *ImpactNormal.ToString(),
						   *TraceStart.ToString(), *TraceEnd.ToString(), PenetrationDepth, Item, FaceIndex, Distance);
}
