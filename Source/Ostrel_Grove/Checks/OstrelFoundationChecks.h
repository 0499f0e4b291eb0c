#pragma once

// Small fixtures that foundation checks share: each is a function object made inside a check, holding references to
// the check's world, generator or lists, that builds or finds one thing. They keep no state of their own.

#include "Core/Array.h"
#include "Core/Math/Box.h"
#include "Core/Math/Vector.h"
#include "Core/String.h"

class AOstrelLevelGenerator;
class AOstrelPlayer;
class FAutomationTestBase;
class UOstrelInventory;
class UOstrelItem;
class UStaticMeshComponent;
class UBoxComponent;
class UInputComponent;
class UObject;
class UOstrelLevelTheme;
class UWorld;
struct FInputKeyBinding;
struct FKey;

namespace OstrelFoundationChecks
{
// A runner of a chase check: a player 91 cm above its layer's floor (the upper chase theme's floor lies 1,000,000 cm
// up), linked to the generator and given a theme state on the theme and layer. It is registered with the generator
// only through that state, so the check keeps control of the generator's viewer lists.
class SpawnChaseRunner
{
public:
	SpawnChaseRunner(UWorld& InWorld, const UOstrelLevelTheme* InUpperChaseTheme, AOstrelLevelGenerator& InGenerator)
		: World(InWorld), UpperChaseTheme(InUpperChaseTheme), Generator(InGenerator)
	{
	}

	AOstrelPlayer* operator()(UOstrelLevelTheme* Theme, int32 LayerIndex, double DistanceY) const;

private:
	UWorld& World;
	const UOstrelLevelTheme* UpperChaseTheme;
	AOstrelLevelGenerator& Generator;
};

// A walking player at the origin, linked to the generator and given a theme state on the theme (with its level
// offset) and layer; registered with the generator only through that state.
class SpawnPolicyPlayer
{
public:
	SpawnPolicyPlayer(UWorld& InWorld, AOstrelLevelGenerator& InGenerator) : World(InWorld), Generator(InGenerator) {}

	AOstrelPlayer* operator()(UOstrelLevelTheme* Theme, int32 LayerIndex) const;

private:
	UWorld& World;
	AOstrelLevelGenerator& Generator;
};

// A solid box for a drop to rest on: a plain actor whose root is a registered "BlockAll" box at the centre with the
// half extents; the box is appended to the check's list.
class SpawnSupportBox
{
public:
	SpawnSupportBox(UWorld& InWorld, TArray<UBoxComponent*>& InBoxes) : World(InWorld), Boxes(InBoxes) {}

	void operator()(const FVector& Centre, const FVector& HalfExtents) const;

private:
	UWorld& World;
	TArray<UBoxComponent*>& Boxes;
};

// Drives one analog key of a pawn's input as a frame of input would: the first axis-key binding of the key gets the
// value. True when the key has such a binding; nothing happens otherwise.
class DriveAxisKey
{
public:
	explicit DriveAxisKey(UInputComponent& InInput) : Input(InInput) {}

	bool operator()(const FKey& Key, float Value) const;

private:
	UInputComponent& Input;
};

// The commit step of a grant that must roll back: it checks that it sees the candidate inventory (3 of the supply)
// and refuses.
class RejectCommit
{
public:
	RejectCommit(FAutomationTestBase& InCheck, const UOstrelInventory& InInventory, const UOstrelItem& InSupply)
		: Check(InCheck), Inventory(InInventory), Supply(InSupply)
	{
	}

	bool operator()() const;

private:
	FAutomationTestBase& Check;
	const UOstrelInventory& Inventory;
	const UOstrelItem& Supply;
};

// The commit step of a grant that becomes durable with the save: it consumes the claim for "test-account" with a save
// body that counts the candidate inventory's supply.
class CommitRecoverySnapshot
{
public:
	CommitRecoverySnapshot(const UOstrelInventory& InInventory, const UOstrelItem& InSupply, const FString& InClaimDirectory,
		const FString& InClaimKey, const FString& InTransactionId)
		: Inventory(InInventory), Supply(InSupply), ClaimDirectory(InClaimDirectory), ClaimKey(InClaimKey), TransactionId(InTransactionId)
	{
	}

	bool operator()() const;

private:
	const UOstrelInventory& Inventory;
	const UOstrelItem& Supply;
	FString ClaimDirectory;
	FString ClaimKey;
	FString TransactionId;
};

// The world box of each piece of a component: every instance of an instanced one, else its bounds.
TArray<FBox> PieceBoxes(const UStaticMeshComponent& Component);

// Whether a key binding is the Escape pause binding: its key is Escape and it calls a handler of either kind.
bool IsBoundEscapeKey(const FInputKeyBinding& Binding);

// A strict order of objects by name, ASCII letters compared without case, so that listing components sorted by it
// is the same on every run; names that differ only in case are equal.
struct NameOrder
{
	bool operator()(const UObject& A, const UObject& B) const;
	bool operator()(const UObject* A, const UObject* B) const { return (*this)(*A, *B); }
};
} // namespace OstrelFoundationChecks
