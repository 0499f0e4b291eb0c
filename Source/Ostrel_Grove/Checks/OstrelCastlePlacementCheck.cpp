// Check of the outdoor castle landmark: it moves to a newly found peak only once nobody is near the old one, and its
// exit opens within the interaction radius of where the castle actually stands.

#include "Ostrel_Grove/Checks/OstrelCheckFrame.h"

#include "Engine/Components/StaticMeshComponent.h"
#include "Ostrel_Grove/Generation/OstrelLevelGenerator.h"
#include "Ostrel_Grove/Player/OstrelPlayer.h"

// Walks one castle through three states: placed with a pawn near it, held back while a new peak
// waits, and moved once the pawn has left. The steps share one generator, so their order matters.
IMPLEMENT_SIMPLE_AUTOMATION_TEST(FOstrelCastlePlacementTest, "Ostrel.Foundation.CastlePlacement", OstrelChecks::EditorCheckFlags)

bool FOstrelCastlePlacementTest::RunTest(const FString& Parameters)
{
	OstrelChecks::FCheckWorld World(true);
	AOstrelLevelGenerator* Generator = World ? World.Spawn<AOstrelLevelGenerator>() : nullptr;
	AOstrelPlayer* Pawn = World ? World.Spawn<AOstrelPlayer>() : nullptr;
	UStaticMesh* Cube = OstrelChecks::LoadCubeMesh();
	if (!TestNotNull(TEXT("Castle fixture has a generator"), Generator) || !TestNotNull(TEXT("Castle fixture has a pawn"), Pawn) ||
		!TestNotNull(TEXT("Castle fixture has the cube mesh"), Cube))
	{
		return false;
	}
	Generator->CastleMeshAsset = Cube;
	Generator->CastleInteractionRadius = 500.0f;
	Generator->HighestTerrainLocation = FVector(1000.0, 1000.0, 0.0);
	Generator->UpdateCastle();
	// Stands 100 units from the castle at X 1000, well inside the radius of 500.
	Pawn->SetActorLocation(FVector(1100.0, 1000.0, 0.0));
	Generator->AllPlayerPawns.Add(Pawn);
	TestTrue(TEXT("Actual landmark has a reachable exit"), Generator->IsPawnNearCastle(Pawn));

	UStaticMeshComponent* Castle = Generator->CastleMeshComponent.Get();
	if (!TestNotNull(TEXT("Castle fixture places its landmark"), Castle))
	{
		return false;
	}
	const FVector Peak(10000.0, 10000.0, 500.0);
	Generator->HighestTerrainLocation = Peak;
	Generator->UpdateCastle();
	// Compares the component itself, so a replacement at the same spot would fail too.
	TestTrue(TEXT("A new peak cannot replace a landmark being approached"), Generator->CastleMeshComponent.Get() == Castle);
	TestTrue(TEXT("Approached landmark remains at its visible position"),
		Castle->GetComponentLocation().Equals(FVector(1000.0, 1000.0, 0.0), OstrelChecks::Tolerance));
	TestTrue(TEXT("Exit remains attached to the visible landmark while relocation is deferred"), Generator->IsPawnNearCastle(Pawn));

	// The pawn now stands on the new peak, but UpdateCastle has not run since, so the castle is
	// still at the old site. The exit must follow the placed component and not
	// HighestTerrainLocation.
	Pawn->SetActorLocation(Peak);
	TestFalse(TEXT("Unplaced candidate peak cannot activate the exit"), Generator->IsPawnNearCastle(Pawn));
	Generator->UpdateCastle();
	// Fetched again because the move may have put a new component in place of the one in Castle.
	const UStaticMeshComponent* Moved = Generator->CastleMeshComponent.Get();
	TestTrue(TEXT("Landmark relocates once old site is clear"), Moved && Moved->GetComponentLocation().Equals(Peak, OstrelChecks::Tolerance));
	TestTrue(TEXT("Exit follows actual relocated geometry"), Generator->IsPawnNearCastle(Pawn));

	// The castle stands at X 10000, so 10501 is one unit past the radius of 500.
	Pawn->SetActorLocation(FVector(10501.0, 10000.0, 500.0));
	TestFalse(TEXT("Beyond exit radius is rejected"), Generator->IsPawnNearCastle(Pawn));
	TestFalse(TEXT("Null pawn cannot activate exit"), Generator->IsPawnNearCastle(nullptr));
	return true;
}
