/*
 * Gives the shooter tests children of the game's classes that turn designer events into counters
 * and strings a test can read afterwards. Most data flows one way: the game raises an event, a BP_
 * method or a recorder handler stores it, and the test reads the field. The pickup also acts on
 * its event, by finishing its respawn. UShooterEventRecorder stands outside the actors and has to
 * be bound with Listen() before the events it should catch.
 */
#pragma once

#include "Core/Array.h"
#include "Ostrel_Grove/Variant_Shooter/AI/ShooterAIController.h"
#include "Ostrel_Grove/Variant_Shooter/ShooterBulletCounterUI.h"
#include "Ostrel_Grove/Variant_Shooter/ShooterCharacter.h"
#include "Ostrel_Grove/Variant_Shooter/ShooterGameMode.h"
#include "Ostrel_Grove/Variant_Shooter/ShooterNPC.h"
#include "Ostrel_Grove/Variant_Shooter/ShooterPickup.h"
#include "Ostrel_Grove/Variant_Shooter/ShooterPlayerController.h"
#include "Ostrel_Grove/Variant_Shooter/ShooterProjectile.h"
#include "Ostrel_Grove/Variant_Shooter/ShooterUI.h"
#include "Ostrel_Grove/Variant_Shooter/ShooterWeapon.h"

#include "ShooterTestTypes.generated.h"

// Plain children of the abstract shooter classes, as designers would make them, writing down their designer events.

UCLASS()
class ATestShooterCharacter : public AShooterCharacter
{
	GENERATED_BODY()

public:
	// UFUNCTION() registers the method with reflection under this exact name; without it, or under
	// another name, a lookup by name would not find it.
	UFUNCTION()
	void BP_OnDeath() { ++Deaths; }

	int32 Deaths = 0;
};

UCLASS()
class ATestShooterNPC : public AShooterNPC
{
	GENERATED_BODY()
};

UCLASS()
class ATestShooterProjectile : public AShooterProjectile
{
	GENERATED_BODY()

public:
	// Keeps only the number of hits; the hit result itself is dropped.
	UFUNCTION()
	void BP_OnProjectileHit(const FHitResult& Hit) { ++Hits; }

	int32 Hits = 0;
};

// A semi-automatic pistol firing test projectiles.
UCLASS()
class ATestShooterPistol : public AShooterWeapon
{
	GENERATED_BODY()

public:
	explicit ATestShooterPistol(const FObjectInitializer& ObjectInitializer = FObjectInitializer::Get()) : Super(ObjectInitializer)
	{
		// Set in the constructor, so the class defaults and each spawned pistol hold it without a
		// setup call. bFullAuto keeps the base class's value.
		ProjectileClass = ATestShooterProjectile::StaticClass();
	}
};

// A fully automatic rifle.
UCLASS()
class ATestShooterRifle : public AShooterWeapon
{
	GENERATED_BODY()

public:
	explicit ATestShooterRifle(const FObjectInitializer& ObjectInitializer = FObjectInitializer::Get()) : Super(ObjectInitializer)
	{
		ProjectileClass = ATestShooterProjectile::StaticClass();
		// Apart from its type, this flag is all that sets the rifle apart from the test pistol.
		bFullAuto = true;
	}
};

// A pistol of a designer's own kind: holding a pistol already counts as holding it.
UCLASS()
class ATestShooterPistolVariant : public ATestShooterPistol
{
	// A cast to ATestShooterPistol accepts this variant, but a cast to the variant refuses a plain
	// pistol.
	GENERATED_BODY()
};

// Its respawn effect is over at once.
UCLASS()
class ATestShooterPickup : public AShooterPickup
{
	GENERATED_BODY()

public:
	UFUNCTION()
	void BP_OnRespawn()
	{
		// Counted before FinishRespawn(), so anything that call sets off already sees this respawn
		// in the count.
		++Respawns;
		FinishRespawn();
	}

	int32 Respawns = 0;
};

UCLASS()
class ATestShooterGameMode : public AShooterGameMode
{
	GENERATED_BODY()
};

UCLASS()
class ATestShooterPlayerController : public AShooterPlayerController
{
	GENERATED_BODY()
};

UCLASS()
class ATestShooterAIController : public AShooterAIController
{
	GENERATED_BODY()
};

UCLASS()
class UTestShooterUI : public UShooterUI
{
	GENERATED_BODY()

public:
	// Team 1 reaching score 3 is stored as "1:3". The uint8 is promoted to int when passed on, so
	// %d prints a number and not a character.
	UFUNCTION()
	void BP_UpdateScore(uint8 TeamByte, int32 Score) { Scores.Add(FString::Printf(TEXT("%d:%d"), TeamByte, Score)); }

	TArray<FString> Scores;
};

UCLASS()
class UTestBulletCounterUI : public UShooterBulletCounterUI
{
	GENERATED_BODY()

public:
	// The magazine size arrives first but is written last: size 10 with 7 bullets gives "7/10".
	UFUNCTION()
	void BP_UpdateBulletCounter(int32 MagazineSize, int32 BulletCount) { Counts.Add(FString::Printf(TEXT("%d/%d"), BulletCount, MagazineSize)); }
	UFUNCTION()
	void BP_Damaged(float LifePercent) { Lives.Add(LifePercent); }

	// Entries are appended in the order of the calls, so a repeated update shows as a second equal
	// entry.
	TArray<FString> Counts;
	TArray<float> Lives;
};

// Listens to a character's two events.
UCLASS()
class UShooterEventRecorder : public UObject
{
	GENERATED_BODY()

public:
	// Character must not be null. Listening to several characters mixes their entries in the same
	// arrays.
	void Listen(AShooterCharacter* Character)
	{
		Character->OnBulletCountUpdated.AddDynamic(this, &UShooterEventRecorder::HandleBulletCount);
		Character->OnDamaged.AddDynamic(this, &UShooterEventRecorder::HandleDamaged);
	}
	void Listen(AShooterNPC* NPC) { NPC->OnPawnDeath.AddDynamic(this, &UShooterEventRecorder::HandleDeath); }

	// The handlers have to stay UFUNCTION()s, because AddDynamic binds them by their reflected
	// name.
	UFUNCTION()
	void HandleBulletCount(int32 MagazineSize, int32 Bullets) { Counts.Add(FString::Printf(TEXT("%d/%d"), Bullets, MagazineSize)); }
	UFUNCTION()
	void HandleDamaged(float LifePercent) { Lives.Add(LifePercent); }
	UFUNCTION()
	void HandleDeath() { ++Deaths; }

	TArray<FString> Counts;
	TArray<float> Lives;
	// One counter for every NPC listened to; it does not tell which one died.
	int32 Deaths = 0;
};
