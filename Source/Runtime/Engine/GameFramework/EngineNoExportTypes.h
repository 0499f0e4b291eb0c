#pragma once

// Reflection of the collision structs that PhysicsCore declares without knowing about reflection (overlap event
// parameters carry an FHitResult). HeaderTool reads the mirrors below; the compiler skips them and uses the real types.

#include "CoreUObject/NoExportTypes.h"
#include "CoreUObject/ObjectMacros.h"
#include "PhysicsCore/HitResult.h"

#include "EngineNoExportTypes.generated.h"

#if !CPP
USTRUCT(NoExport)
struct FHitResult
{
	UPROPERTY() int32 FaceIndex;
	UPROPERTY() float Time;
	UPROPERTY() float Distance;
	UPROPERTY() FVector Location;
	UPROPERTY() FVector ImpactPoint;
	UPROPERTY() FVector Normal;
	UPROPERTY() FVector ImpactNormal;
	UPROPERTY() FVector TraceStart;
	UPROPERTY() FVector TraceEnd;
	UPROPERTY() float PenetrationDepth;
	UPROPERTY() int32 MyItem;
	UPROPERTY() int32 Item;
	UPROPERTY() uint8 ElementIndex;
	UPROPERTY() bool bBlockingHit;
	UPROPERTY() bool bStartPenetrating;
	UPROPERTY() FName BoneName;
	UPROPERTY() FName MyBoneName;
};
#endif
