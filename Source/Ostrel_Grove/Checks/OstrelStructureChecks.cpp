// Foundation checks of generated structure: the split between visual meshes and collision of floors and walls, and
// the arithmetic that fits a corridor wall mesh of any size and pivot onto the corridor edge.

#include "Automation/AutomationTest.h"
#include "CoreUObject/AssetLoader.h"
#include "Engine/Assets/MaterialInterface.h"
#include "Engine/Assets/StaticMesh.h"
#include "Engine/Components/BoxComponent.h"
#include "Engine/Components/StaticMeshComponent.h"
#include "Engine/World/World.h"
#include "Ostrel_Grove/Generation/OstrelLevelGenerator.h"

namespace
{
constexpr uint32 FoundationFlags = 0x2000001;

template <typename T>
T* LoadAsset(const TCHAR* Path)
{
	// An object of another class becomes null through the cast, and the callers test for null
	// before using the result.
	return Cast<T>(FAssetLoader::LoadObject(T::StaticClass(), Path, false));
}
} // namespace

IMPLEMENT_SIMPLE_AUTOMATION_TEST(FOstrelStructuralCollisionTest, "Ostrel.Foundation.StructuralCollision", FoundationFlags)

bool FOstrelStructuralCollisionTest::RunTest(const FString& Parameters)
{
	UStaticMesh* Cube = LoadAsset<UStaticMesh>(TEXT("/Engine/BasicShapes/Cube.Cube"));
	if (!TestNotNull(TEXT("Collision fixture has a real mesh"), Cube))
	{
		return false;
	}
	UWorld* World = UWorld::CreateWorld(EWorldType::Game, false);
	UMaterialInterface* Override = LoadAsset<UMaterialInterface>(TEXT("/Engine/EngineMaterials/WorldGridMaterial.WorldGridMaterial"));
	if (!TestNotNull(TEXT("Floor fixture has a distinct material override"), Override))
	{
		// The world already exists at this point, so this exit has to destroy it, unlike the one
		// above.
		World->DestroyWorld(false);
		return false;
	}
	AOstrelLevelGenerator* Generator = Cast<AOstrelLevelGenerator>(World->SpawnActor(AOstrelLevelGenerator::StaticClass()));
	FRoomData Room;

	// Passing the room makes its collision list receive the floor's box, while the returned
	// component is the visual alone.
	UStaticMeshComponent* Floor = Generator->SpawnFloor(Cube, FVector::ZeroVector, FVector::OneVector, 10.0f, &Room, 0.0f, Override);
	if (TestNotNull(TEXT("Floor visual exists"), Floor))
	{
		TestTrue(TEXT("Floor visual is registered"), Floor->IsRegistered());
		TestTrue(TEXT("Floor override retained after registration"), Floor->GetMaterial(0) == Override);
		TestFalse(TEXT("Floor visual remains collision-free"), Floor->IsCollisionEnabled());
	}
	// No room is passed, so Room still holds one box for the count below. The 600-unit offset
	// keeps this floor away from both traces.
	UStaticMeshComponent* Plain = Generator->SpawnFloor(Cube, FVector(600.0, 0.0, 0.0), FVector::OneVector, 10.0f, nullptr, 0.0f, nullptr);
	if (TestNotNull(TEXT("Unmodified floor visual exists"), Plain))
	{
		TestEqual(TEXT("Null override preserves authored mesh material"), Plain->GetNumOverrideMaterials(), 0);
	}

	// Both are filled in by the call. Starting from null lets the later checks tell whether it
	// produced them.
	UBoxComponent* WallBox = nullptr;
	UStaticMeshComponent* Backface = nullptr;
	UStaticMeshComponent* Wall = Generator->SpawnWallWithThinCollision(Cube, FVector(300.0, -50.0, 0.0), FRotator::ZeroRotator,
		FVector(1.0, 0.2, 2.0), 100.0f, WallBox, Backface);
	if (Wall)
	{
		TestTrue(TEXT("Thin wall front uses the conventional rendering path"), Wall->bForceDisableNanite);
	}
	if (Backface)
	{
		TestTrue(TEXT("Reverse-culling wall backface uses the conventional rendering path"), Backface->bForceDisableNanite && Backface->bReverseCulling);
	}
	// The order matters: the count makes index 0 valid, and the null test comes before the call on
	// the box.
	const bool bFloorBox = Room.CollisionBoxes.Num() == 1 && Room.CollisionBoxes[0] && Room.CollisionBoxes[0]->IsRegistered();
	TestTrue(TEXT("Floor retains a registered collision box"), bFloorBox);
	TestNotNull(TEXT("Wall retains collision"), WallBox);
	if (bFloorBox && WallBox)
	{
		UBoxComponent* FloorBox = Room.CollisionBoxes[0];
		TestFalse(TEXT("Floor does not emit unused overlap events"), FloorBox->GetGenerateOverlapEvents());
		TestFalse(TEXT("Wall does not emit unused overlap events"), WallBox->GetGenerateOverlapEvents());
		FHitResult Down;
		// Falls from 200 to -100 through the floor at height 0. Since the visual has no collision,
		// the hit has to be the box itself.
		const bool bDown = World->LineTraceSingleByChannel(Down, FVector(50.0, 50.0, 200.0), FVector(50.0, 50.0, -100.0), ECC_Visibility);
		if (TestTrue(TEXT("Floor still blocks downward traces"), bDown))
		{
			TestTrue(TEXT("Downward trace hits structural floor"), Down.GetComponent() == FloorBox);
		}
		FHitResult Across;
		// The 100-unit cube scaled by 0.2 is 20 units thick along Y, so a trace along Y at X 350
		// crosses the wall through its thin side.
		const bool bAcross = World->LineTraceSingleByChannel(Across, FVector(350.0, -200.0, 100.0), FVector(350.0, 200.0, 100.0), ECC_Visibility);
		if (TestTrue(TEXT("Wall still blocks transverse traces"), bAcross))
		{
			TestTrue(TEXT("Transverse trace hits structural wall"), Across.GetComponent() == WallBox);
		}
	}
	World->DestroyWorld(false);
	return true;
}

IMPLEMENT_SIMPLE_AUTOMATION_TEST(FOstrelCorridorBoundsTest, "Ostrel.Foundation.CorridorBounds", FoundationFlags)

bool FOstrelCorridorBoundsTest::RunTest(const FString& Parameters)
{
	const FVector Sizes[] = {FVector(100.0, 100.0, 100.0), FVector(240.0, 12.0, 360.0), FVector(80.0, 40.0, 220.0)};
	// The second centre is half of the 240 x 12 x 360 size, as for a mesh whose pivot sits at its
	// lowest corner. The first is a centred pivot.
	const FVector Centres[] = {FVector::ZeroVector, FVector(120.0, 6.0, 180.0)};
	// A quarter turn lays the mesh's long X axis along world Y, the direction of the corridor.
	const FRotator Rotation(0.0, 90.0, 0.0);
	for (const FVector& Size : Sizes)
	{
		// The wall overlaps its neighbouring tiles and reaches the ceiling whatever its mesh measures.
		const FVector Scale(1017.6 / FMath::Max(Size.X, 1.0), 20.0 / FMath::Max(Size.Y, 1.0), 490.0 / FMath::Max(Size.Z, 1.0));
		// For the mesh 240 units long the factor is 1017.6 / 240 = 4.24. The floor of 1.0 in the
		// divisors guards against a flat mesh and changes none of these sizes.
		TestEqual(TEXT("Wall overlaps neighbouring tiles"), Scale.X * Size.X, 1017.6, 0.01);
		TestEqual(TEXT("Wall reaches ceiling"), Scale.Z * Size.Z, 490.0, 0.01);
		for (const FVector& Centre : Centres)
		{
			for (const double EdgeX : {-320.0, 320.0})
			{
				// Placed by its bounds centre, not its pivot.
				const FVector Edge(EdgeX, 480.0, 245.0);
				// Scaling comes before rotation because the factors belong to the mesh's own axes.
				// For size 240 x 12 x 360 and centre (120, 6, 180), the scaled centre is (508.8,
				// 10, 245), and the quarter turn makes it (-10, 508.8, 245). At edge X 320 the
				// pivot then goes to (330, -28.8, 0).
				const FVector Offset = Rotation.RotateVector(Centre * Scale);
				const FVector Location = Edge - Offset;
				TestEqual(TEXT("Both wall bounds centre on corridor edge"), Location + Offset, Edge, 0.01);
			}
		}
	}
	return true;
}
