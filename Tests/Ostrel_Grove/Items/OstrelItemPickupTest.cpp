// World pickups: taken whole by a player within reach who has room for them, never by another connection's pawn,
// and not straight back by the player who has just dropped them.

#include "CoreUObject/AssetLoader.h"
#include "Engine/Assets/StaticMesh.h"
#include "Engine/Components/CapsuleComponent.h"
#include "Engine/Components/SphereComponent.h"
#include "Engine/Components/StaticMeshComponent.h"
#include "Ostrel_Grove/Items/OstrelInventoryTestFixture.h"
#include "Ostrel_Grove/Items/OstrelItemPickup.h"

#include <filesystem>
#include <limits>

namespace
{
class OstrelItemPickupTest : public FOstrelInventoryTest
{
public:
	void SetUp() override
	{
		FOstrelInventoryTest::SetUp();
		// Radius 34 and half height 88 put the ends of the capsule's axis 88 - 34 = 54 cm from its
		// centre. The distances in the reach test rest on these numbers.
		Pawn->GetCapsuleComponent()->SetCapsuleSize(34.0f, 88.0f);
		Pawn->SetActorLocation(FVector(0.0, 0.0, 90.0));
		Stone = MakeItem(TEXT("stone"), 5);
	}

	// The offset is measured from the pawn's centre, not from its feet. Returns null when the
	// spawn fails, so callers assert on the result before using it.
	AOstrelItemPickup* SpawnPickup(const FVector& Offset, int32 Count = 2)
	{
		AOstrelItemPickup* Pickup = World->SpawnActor<AOstrelItemPickup>(Pawn->GetActorLocation() + Offset, FRotator::ZeroRotator);
		if (Pickup)
		{
			Pickup->InitializePickup(Stone, Count, -1.0f);
		}
		return Pickup;
	}

	// Calls the overlap handler directly, so a test decides when an overlap happens without
	// running physics.
	void Overlap(AOstrelItemPickup& Pickup) { Pickup.OnOverlapBegin(Pickup.InteractionSphere.Get(), Pawn, nullptr, 0, false, FHitResult()); }

	UOstrelItem* Stone = nullptr;
};

TEST_F(OstrelItemPickupTest, ReachIsTheCappedRadiusPastTheCapsule)
{
	// The two distances lie on either side of the limit of 300 + 34 = 334: 333 is within reach,
	// 335 is not.
	AOstrelItemPickup* Near = SpawnPickup(FVector(333.0, 0.0, 0.0));
	AOstrelItemPickup* Far = SpawnPickup(FVector(0.0, -335.0, 0.0));
	ASSERT_TRUE(Near && Far);
	// Both radii are set above the cap. If 500 counted in full, the far pickup would be within
	// reach as well.
	Near->PickupRadius = 500.0f;
	Far->PickupRadius = 500.0f;
	EXPECT_FALSE(Far->TryPickup(Pawn));
	EXPECT_TRUE(Far->bCanPickup) << "a refused pickup is ready again";
	EXPECT_TRUE(Near->TryPickup(Pawn)) << "300 cm of radius count, plus the capsule's 34";
	EXPECT_TRUE(Near->IsActorBeingDestroyed());
	EXPECT_EQ(Inventory()->CountItemsOfType(Stone), 2);

	// Along the capsule's axis the reach is measured from the axis segment, not its centre.
	AOstrelItemPickup* Above = SpawnPickup(FVector(0.0, 0.0, 150.0));
	ASSERT_NE(Above, nullptr);
	EXPECT_TRUE(Above->IsWithinReach(*Pawn)) << "150 cm above the centre, 96 above the top of the axis";
	// An infinite radius is refused outright instead of being capped at 300, which would have
	// covered the 96 cm.
	Above->PickupRadius = std::numeric_limits<float>::infinity();
	EXPECT_FALSE(Above->IsWithinReach(*Pawn));
}

TEST_F(OstrelItemPickupTest, APickupThatCannotBeTakenStaysReady)
{
	AOstrelItemPickup* Pickup = SpawnPickup(FVector(50.0, 0.0, 0.0));
	ASSERT_NE(Pickup, nullptr);
	// Without slots the inventory has no room, so the overlap must leave the stack in the world.
	Inventory()->MaxSlots = 0;
	Overlap(*Pickup);
	EXPECT_TRUE(Pickup->bCanPickup);
	EXPECT_FALSE(Pickup->IsActorBeingDestroyed());

	// Room is restored first, so the next refusal can only come from the disabled movement.
	Inventory()->MaxSlots = 20;
	Pawn->GetCharacterMovement()->DisableMovement();
	Overlap(*Pickup);
	EXPECT_FALSE(Pickup->IsActorBeingDestroyed()) << "a player who may not act takes nothing";
	Pawn->GetCharacterMovement()->SetMovementMode(MOVE_Walking);

	// A remote request names a pawn; the pawn must belong to the connection that sent it.
	Pickup->ServerPickup_Implementation(Pawn);
	// The pawn can move and has room again, which leaves the sender of the request as the reason
	// for refusing it.
	EXPECT_FALSE(Pickup->IsActorBeingDestroyed());
	EXPECT_FALSE(Pickup->ServerPickup_Validate(nullptr));

	// The same pickup is taken after all these refusals, which shows that none of them left it
	// locked.
	Overlap(*Pickup);
	EXPECT_TRUE(Pickup->IsActorBeingDestroyed());
	EXPECT_EQ(Inventory()->CountItemsOfType(Stone), 2);
}

TEST_F(OstrelItemPickupTest, TheDroppingPlayerDoesNotTakeTheStackBackInTheSameInstant)
{
	// An offset of -88 is the capsule's half height, so the stack lies at the pawn's feet and well
	// within reach.
	AOstrelItemPickup* Pickup = SpawnPickup(FVector(20.0, 0.0, -88.0));
	ASSERT_NE(Pickup, nullptr);
	Pickup->IgnoreOverlapsOfNow(Pawn);
	Overlap(*Pickup);
	EXPECT_FALSE(Pickup->IsActorBeingDestroyed());
	// Only time moves on between the two overlaps, so the ignored instant alone explains the first
	// refusal.
	Tick();
	Overlap(*Pickup);
	EXPECT_TRUE(Pickup->IsActorBeingDestroyed()) << "a later overlap takes it";
}

TEST_F(OstrelItemPickupTest, InitializingSetsTheStackOfAtLeastOneUnit)
{
	// A count of 0 is raised to 1 during initialisation.
	AOstrelItemPickup* Pickup = SpawnPickup(FVector::ZeroVector, 0);
	ASSERT_NE(Pickup, nullptr);
	EXPECT_EQ(Pickup->StackCount, 1);
	// The count differs from the first call, so a partly applied second call would show.
	Pickup->InitializePickup(nullptr, 4, 10.0f);
	EXPECT_EQ(Pickup->StackCount, 1) << "without a definition nothing changes";
	EXPECT_EQ(Pickup->ItemData.Get(), Stone);
}
TEST_F(OstrelItemPickupTest, TheItemsMeshStandsOnThePickupsOrigin)
{
	// The mesh is loaded while SpawnPickup initialises the pickup, so the content folder and the
	// item's mesh and scale must be set before it.
	FAssetLoader::SetContentDirOverride(FString::FromUtf8((std::filesystem::path(OSTREL_PROJECT_DIR) / "Content").string()));
	Stone->WorldMesh = TSoftObjectPtr<UStaticMesh>(FSoftObjectPath(TEXT("/Engine/BasicShapes/Cube.Cube")));
	Stone->WorldMeshScale = FVector(0.1, 0.1, 0.25);
	AOstrelItemPickup* Pickup = SpawnPickup(FVector(600.0, 0.0, 0.0));
	// Reset before the first assertion, since a failed one returns early and would leave the
	// override to later tests.
	FAssetLoader::SetContentDirOverride(FString());
	ASSERT_NE(Pickup, nullptr);
	ASSERT_NE(Pickup->MeshComponent->GetStaticMesh(), nullptr);
	const FBox Box = Pickup->MeshComponent->Bounds.GetBox();
	// The engine's cube is 100 cm high and centred on its pivot. At a Z scale of 0.25 it is 25 cm
	// high and must be raised 12.5 cm to stand on the origin.
	EXPECT_NEAR(Box.Min.Z, Pickup->GetActorLocation().Z, 1e-3) << "a supply rests on its surface, not half inside it";
	EXPECT_NEAR(Box.Max.Z - Box.Min.Z, 25.0, 1e-3);
}
} // namespace
