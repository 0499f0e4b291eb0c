// Foundation check of rebuilt geometry and dust in a world where what the generator destroyed is still pending
// deletion: every rebuilt piece is registered under a name no earlier piece carried, a rebuilt floor holds a trace,
// and refreshing Level 0 keeps exactly its budget of dust emitters.

#include "Automation/AutomationTest.h"
#include "CoreUObject/AssetLoader.h"
#include "Engine/Assets/StaticMesh.h"
#include "Engine/Components/BoxComponent.h"
#include "Engine/Components/NiagaraComponent.h"
#include "Engine/Components/StaticMeshComponent.h"
#include "Engine/GameFramework/Engine.h"
#include "Engine/World/World.h"
#include "Engine/World/WorldContext.h"
#include "Ostrel_Grove/Generation/OstrelLevelGenerator.h"
#include "Ostrel_Grove/Generation/OstrelLevelTheme.h"

// Builds, checks and destroys a wall and a floor three times over, then applies one dusty theme
// three times, collecting component names as it goes. Destroyed components are kept in the root
// set, so garbage collection cannot free their names and a reused name is sure to show. Once the
// world exists, each return goes through Finish, which releases those components and then the
// world.
IMPLEMENT_SIMPLE_AUTOMATION_TEST(FOstrelGeometryLifecycleTest, "Ostrel.Foundation.GeometryLifecycle", 0x2000001)

bool FOstrelGeometryLifecycleTest::RunTest(const FString& Parameters)
{
	UWorld* World = UWorld::CreateWorld(EWorldType::Game, false);
	// Rooted because this local pointer does not protect the world from garbage collection.
	World->AddToRoot();
	if (GEngine)
	{
		GEngine->CreateNewWorldContext(EWorldType::Game).SetCurrentWorld(World);
	}
	TArray<UObject*> Kept;
	// Unroots the components before the world goes, since a rooted component would keep itself and
	// what it refers to alive. It hands the result back, so callers can clean up and return in one
	// statement.
	const auto Finish = [&](bool bResult)
	{
		for (UObject* Object : Kept)
		{
			Object->RemoveFromRoot();
		}
		if (GEngine)
		{
			GEngine->DestroyWorldContext(World);
		}
		World->RemoveFromRoot();
		World->DestroyWorld(false);
		return bResult;
	};
	AOstrelLevelGenerator* Generator = Cast<AOstrelLevelGenerator>(World->SpawnActor(AOstrelLevelGenerator::StaticClass()));
	UStaticMesh* Cube = Cast<UStaticMesh>(FAssetLoader::LoadObject(UStaticMesh::StaticClass(), TEXT("/Engine/BasicShapes/Cube.Cube"), false));
	if (!TestNotNull(TEXT("Fixture cube exists"), Cube))
	{
		return Finish(false);
	}

	// Lives across the passes: the first fills it, and the second and third must bring names it
	// does not yet hold.
	TSet<FString> StructuralNames;
	for (int32 Pass = 0; Pass < 3; ++Pass)
	{
		UBoxComponent* WallBox = nullptr;
		UStaticMeshComponent* Backface = nullptr;
		UStaticMeshComponent* Wall = Generator->SpawnWallWithThinCollision(Cube, FVector::ZeroVector, FRotator::ZeroRotator,
			FVector(1.0, 0.1, 2.0), 100.0f, WallBox, Backface);
		FRoomData Room;
		UStaticMeshComponent* Floor = Generator->SpawnFloor(Cube, FVector::ZeroVector, FVector(4.0, 4.0, 0.1), 10.0f, &Room, 0.0f, nullptr);
		TArray<UActorComponent*> Pieces = {Wall, Backface, WallBox, Floor};
		// SpawnFloor puts its collision boxes in the room, so they are gathered from there and
		// held to the same rules as the returned pieces.
		for (UBoxComponent* Box : Room.CollisionBoxes)
		{
			Pieces.Add(Box);
		}
		for (UActorComponent* Piece : Pieces)
		{
			if (!TestNotNull(TEXT("Rebuilt structural component exists"), Piece))
			{
				return Finish(false);
			}
			TestTrue(TEXT("Rebuilt geometry is registered"), Piece->IsRegistered());
			TestFalse(TEXT("Rebuild does not reuse pending deletion names"), StructuralNames.Contains(Piece->GetName()));
			StructuralNames.Add(Piece->GetName());
			// Rooted before it is destroyed below, so the object and its name still exist when the
			// next pass builds.
			Piece->AddToRoot();
			Kept.Add(Piece);
		}
		FHitResult Hit;
		// The engine cube is 100 units wide, so the scale of 4 gives a 400-unit floor, and the
		// point (100, 100) lies on it whether it is placed by its corner or its centre.
		TestTrue(TEXT("Rebuilt floor supports a downward trace"),
			World->LineTraceSingleByChannel(Hit, FVector(100.0, 100.0, 80.0), FVector(100.0, 100.0, -80.0), ECC_Visibility));
		for (UActorComponent* Piece : Pieces)
		{
			// Has to follow the trace, which needs the floor's collision still in place.
			Piece->DestroyComponent();
		}
		Generator->ClearLevel();
	}

	UOstrelLevelTheme* Level0 =
		Cast<UOstrelLevelTheme>(FAssetLoader::LoadObject(UOstrelLevelTheme::StaticClass(), TEXT("/Game/Ostrel/Themes/DA_Lobby.DA_Lobby"), false));
	if (!TestNotNull(TEXT("Authored dusty Level0 exists"), Level0))
	{
		return Finish(false);
	}
	Generator->EnsureAtmosphereComponents();
	Generator->CurrentTheme = Level0;
	TSet<FString> DustNames;
	for (int32 Refresh = 0; Refresh < 3; ++Refresh)
	{
		Generator->ApplyTheme();
		// An exact count catches both emitters left over from the previous refresh and emitters
		// that were not replaced.
		TestEqual(TEXT("Refreshing Level0 retains the authored dust emitter budget"), Generator->DustParticleComponents.Num(), Level0->DustEmittersPerChunk);
		TestTrue(TEXT("Dust remains active after a repeated theme refresh"), Generator->bDustActive);
		for (UNiagaraComponent* Dust : Generator->DustParticleComponents)
		{
			if (!TestNotNull(TEXT("Dust component exists"), Dust))
			{
				return Finish(false);
			}
			TestTrue(TEXT("Replacement dust is registered"), Dust->IsRegistered());
			TestFalse(TEXT("Same-generation dust does not reuse pending cleanup objects"), DustNames.Contains(Dust->GetName()));
			DustNames.Add(Dust->GetName());
			// Keeps the emitter's name taken through the next ApplyTheme, as was done for the
			// walls and floors.
			Dust->AddToRoot();
			Kept.Add(Dust);
		}
	}
	return Finish(true);
}
