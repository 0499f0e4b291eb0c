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

	// A real world (non-zero instance), this game's generation, a level id of 1 to 128 characters, a layer, a
	// revision and a life. The seed may be anything.
	bool IsValid() const;
	// Field for field; the level id without regard to ASCII letter case.
	bool Matches(const FOstrelArrivalIdentity& Other) const;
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

	// A valid identity, a known stance, a finite centre within 1e8 cm, a flat facing whose yaw lies in [-180, 360):
	// the server sends yaw in (-180, 180], the wire returns it in [0, 360).
	bool IsValid() const;
	// Matching identities, centres within 0.01 cm per axis, facings within 0.01 degrees per axis across the wrap,
	// the same cell and stance.
	bool IsEquivalent(const FOstrelArrivalCommit& Other) const;
};

// The server's record of one pawn's latest arrival. It stays after completion with both flags clear.
struct FOstrelPendingArrival
{
	FOstrelArrivalCommit Commit;
	// Platform seconds.
	double Deadline = 0.0;
	bool bAwaitingAcknowledgement = false;
	bool bRejected = false;
};

namespace OstrelArrival
{
// The world generation every arrival carries.
inline constexpr int32 Generation = 2;
// Seconds each side waits for the other.
inline constexpr double DeadlineSeconds = 30.0;
// The camera's fade from black after an arrival.
inline constexpr float FadeInSeconds = 0.65f;

// Level ids are the same without regard to ASCII letter case.
bool LevelIdsMatch(const FString& A, const FString& B);

// The messages that end a player's stay when an arrival fails.
extern const TCHAR* const UnsupportedCommitText;
extern const TCHAR* const OtherInstanceText;
extern const TCHAR* const ChangedCompletedText;
extern const TCHAR* const ConflictingCommitText;
extern const TCHAR* const WorldMismatchText;
extern const TCHAR* const PrepareFailedText;
extern const TCHAR* const CollisionMismatchText;
extern const TCHAR* const FinishFailedText;
extern const TCHAR* const TimeoutText;
extern const TCHAR* const AccountOrLevelChangedText;
extern const TCHAR* const PlayerChangedText;
extern const TCHAR* const NewLifeFailedText;
} // namespace OstrelArrival
