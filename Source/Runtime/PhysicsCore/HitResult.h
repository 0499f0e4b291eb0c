#pragma once

#include "Core/Array.h"
#include "Core/Math/Vector.h"
#include "Core/Name.h"
#include "Core/String.h"
#include "PhysicsCore/CollisionKey.h"

class AActor;
class UPrimitiveComponent;

// What a trace or sweep found. Time is the fraction of the way from TraceStart to TraceEnd; Location is where the
// query shape's centre was at the hit (the impact point itself for a line), ImpactPoint lies on the surface hit.
// Normal belongs to the query shape (for a sphere it points at the sphere's centre), ImpactNormal to the surface hit;
// both face against the motion. A query that began inside a blocking body reports bStartPenetrating with Time 0, the
// way out as its normals and, for sweeps, how deep it was (PenetrationDepth).
//
// The body is named by the keys its owner registered it with (CollisionKey.h). GetActor and GetComponent are
// defined by the Engine module, which alone knows what the keys stand for.
struct FHitResult
{
	int32 FaceIndex = INDEX_NONE;
	float Time = 1.0f;
	float Distance = 0.0f;
	FVector Location = FVector::ZeroVector;
	FVector ImpactPoint = FVector::ZeroVector;
	FVector Normal = FVector::ZeroVector;
	FVector ImpactNormal = FVector::ZeroVector;
	FVector TraceStart = FVector::ZeroVector;
	FVector TraceEnd = FVector::ZeroVector;
	float PenetrationDepth = 0.0f;
	int32 MyItem = INDEX_NONE;
	// Per-body detail: the instance index for instanced boxes, INDEX_NONE otherwise.
	int32 Item = INDEX_NONE;
	uint8 ElementIndex = 0;
	bool bBlockingHit = false;
	bool bStartPenetrating = false;
	FName BoneName;
	FName MyBoneName;
	FCollisionKey ActorKey = nullptr;
	FCollisionKey ComponentKey = nullptr;
	// Set only when the query asked for physical materials and the body has one.
	FCollisionKey PhysMaterialKey = nullptr;

	FHitResult() = default;
	explicit FHitResult(float InTime) : Time(InTime) {}
	FHitResult(const FVector& Start, const FVector& End) : TraceStart(Start), TraceEnd(End) {}

	void Init() { *this = FHitResult(); }
	void Init(const FVector& Start, const FVector& End) { *this = FHitResult(Start, End); }
	// Back to "nothing hit" with the given time, keeping the trace's ends unless told otherwise.
	void Reset(float InTime = 1.0f, bool bPreserveTraceData = true);

	// A blocking hit that did not begin inside the body.
	bool IsValidBlockingHit() const { return bBlockingHit && !bStartPenetrating; }
	bool HasValidHitObjectHandle() const { return ActorKey != nullptr || ComponentKey != nullptr; }

	AActor* GetActor() const;
	UPrimitiveComponent* GetComponent() const;

	static const FHitResult* GetFirstBlockingHit(const TArray<FHitResult>& InHits);
	static int32 GetNumBlockingHits(const TArray<FHitResult>& InHits);
	static int32 GetNumOverlapHits(const TArray<FHitResult>& InHits) { return InHits.Num() - GetNumBlockingHits(InHits); }

	FString ToString() const;
};
