#pragma once

#include "Core/CoreTypes.h"
#include "Core/Guid.h"
#include "Core/Math/Rotator.h"
#include "Core/Math/Vector.h"
#include "Core/String.h"
#include "CoreUObject/CoreUObject.h"

#include "OstrelArrival.generated.h"

// Which world and which arrival a pawn's placement belongs to. The defaults mean "none": layer, revision and life
// have no value until the server places the pawn.
USTRUCT(BlueprintType)
struct FOstrelArrivalIdentity
{
	GENERATED_BODY()

	UPROPERTY()
	FGuid Instance;
	UPROPERTY()
	int32 Seed = 0;
	UPROPERTY()
	int32 Generation = 0;
	UPROPERTY()
	FString Level;
	UPROPERTY()
	int32 Layer = -1;
	UPROPERTY()
	uint32 Revision = 0;
	UPROPERTY()
	int64 Life = -1;
};

// An arrival identity with the pose the server chose for the pawn.
USTRUCT(BlueprintType)
struct FOstrelArrivalCommit
{
	GENERATED_BODY()

	UPROPERTY()
	FOstrelArrivalIdentity Identity;
	// The pawn's capsule centre, cm.
	UPROPERTY()
	FVector Center = FVector::ZeroVector;
	// Yaw only.
	UPROPERTY()
	FRotator Facing = FRotator::ZeroRotator;
	UPROPERTY()
	int32 GridX = 0;
	UPROPERTY()
	int32 GridY = 0;
	// 0 standing, 1 crouched, 2 prone.
	UPROPERTY()
	uint8 Stance = 0;
};
