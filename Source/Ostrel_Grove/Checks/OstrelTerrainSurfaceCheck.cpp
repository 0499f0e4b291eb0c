// The outdoor starter's ground and its exit gateway: one chunk per generated cell, chunks that meet without cracks
// or shading seams across the sign change of the cell index, upward normals with perpendicular tangents, ground not
// all marked as steep rock, and a gateway that stands on the ground, lets a standing player through, keeps solid
// piers and opens the exit only from its approach.

#include "Ostrel_Grove/Checks/OstrelCheckFrame.h"

#include "Engine/Assets/StaticMesh.h"
#include "Engine/Components/ProceduralMeshComponent.h"
#include "Engine/Components/StaticMeshComponent.h"
#include "Engine/World/World.h"
#include "Ostrel_Grove/Generation/OstrelLevelGenerator.h"
#include "Ostrel_Grove/Generation/OstrelLevelTheme.h"
#include "Ostrel_Grove/Player/OstrelPlayer.h"
#include "PhysicsCore/CollisionShape.h"

#include <cmath>

using namespace OstrelChecks;

namespace
{
const TCHAR* const StarterPath = TEXT("/Game/Ostrel/Templates/DA_Template_OutdoorTerrain.DA_Template_OutdoorTerrain");

// Rejects NaN and infinity in each component. The sign check on Z alone would let a normal with a
// broken X or Y through.
bool IsFiniteVector(const FVector& Vector)
{
	return std::isfinite(Vector.X) && std::isfinite(Vector.Y) && std::isfinite(Vector.Z);
}
} // namespace

IMPLEMENT_SIMPLE_AUTOMATION_TEST(FOstrelTerrainSurfaceTest, "Ostrel.Foundation.TerrainSurface", OstrelChecks::EditorCheckFlags)

bool FOstrelTerrainSurfaceTest::RunTest(const FString& Parameters)
{
	UOstrelLevelTheme* Starter = LoadTheme(StarterPath);
	if (!TestNotNull(TEXT("Actual outdoor starter exists"), Starter))
	{
		return false;
	}
	FCheckWorld World(true);
	AOstrelLevelGenerator* Generator = SpawnGenerator(World, Starter);
	if (!TestNotNull(TEXT("Terrain generator"), Generator))
	{
		return false;
	}
	// A fixed seed is set before any cell is generated, so each run examines the same ground.
	Generator->WorldSeed = 123456;
	Generator->ResolveThemeAssets();
	const FOstrelOutdoorCache& Outdoor = Generator->ThemeCache.Outdoor;
	TestTrue(TEXT("Actual starter selects procedural outdoor terrain"), Outdoor.bOutdoorLevel && Outdoor.bProceduralTerrain);
	// The number of vertices along one side of a chunk, and so the row stride in the vertex
	// indices below.
	const int32 N = Outdoor.TerrainResolution;

	// The row from -1 to 1 crosses the sign change of the cell index, and the two cells at Y = 1
	// add another pair. That gives three neighbouring pairs along X for the seam check.
	const FIntPoint Cells[] = {{-1, 0}, {0, 0}, {1, 0}, {0, 1}, {1, 1}};
	for (const FIntPoint& Cell : Cells)
	{
		Generator->GenerateRoom(Cell.X, Cell.Y);
	}
	TestEqual(TEXT("Actual starter generates all five terrain chunks"), Generator->TerrainChunks.Num(), 5);

	// The first two flags start true and a single bad vertex clears them, while the third starts
	// false and a single gentle vertex sets it.
	bool bUpward = true;
	bool bTangent = true;
	bool bGentle = false;
	int32 Vertices = 0;
	for (const auto& Pair : Generator->TerrainChunks)
	{
		const FProcMeshSection* Section = Pair.Value ? Pair.Value->GetProcMeshSection(0) : nullptr;
		if (!TestNotNull(TEXT("Generated terrain has a mesh section"), Section))
		{
			continue;
		}
		for (int32 Index = 0; Index < Section->Vertices.Num(); ++Index)
		{
			const FVector& Normal = Section->Normals[Index];
			bUpward = bUpward && IsFiniteVector(Normal) && Normal.Z > 0.0;
			// A dot product near zero means the two directions are perpendicular.
			bTangent = bTangent && FMath::Abs(FVector::DotProduct(Section->Tangents[Index].TangentX, Normal)) < 0.001;
			// Full red, 255, marks steep rock; one vertex below that is enough to show that the
			// marking is not uniform.
			bGentle = bGentle || Section->VertexColors[Index].ToFColor(true).R < 255;
			++Vertices;
		}
	}

	// Seams along +X, including the one between cells -1 and 0.
	bool bPositions = true;
	bool bNormals = true;
	int32 EdgeSamples = 0;
	for (const FIntPoint& Left : {FIntPoint(-1, 0), FIntPoint(0, 0), FIntPoint(0, 1)})
	{
		const TObjectPtr<UProceduralMeshComponent>* LeftChunk = Generator->TerrainChunks.Find(AOstrelLevelGenerator::MakeRoomKey(Left.X, Left.Y, 0));
		const TObjectPtr<UProceduralMeshComponent>* RightChunk =
			Generator->TerrainChunks.Find(AOstrelLevelGenerator::MakeRoomKey(Left.X + 1, Left.Y, 0));
		// Find returns a pointer to the map's value, so both a missing key and a null component
		// must be ruled out. Either case has already been reported by the count or the section
		// check above.
		if (!LeftChunk || !RightChunk || !*LeftChunk || !*RightChunk)
		{
			continue;
		}
		const FProcMeshSection* A = (*LeftChunk)->GetProcMeshSection(0);
		const FProcMeshSection* B = (*RightChunk)->GetProcMeshSection(0);
		if (!A || !B)
		{
			continue;
		}
		for (int32 Row = 0; Row < N; ++Row)
		{
			// Vertices are stored row by row, so the left chunk's last column meets the right
			// chunk's first. With N = 5 and Row = 1, index 9 is compared with index 5.
			const int32 LeftIndex = (Row + 1) * N - 1;
			const int32 RightIndex = Row * N;
			// Vertices are relative to their chunk, so each needs its component's location before
			// the two can be compared. Adding only the location relies on chunks having no
			// rotation or scale.
			const FVector LeftWorld = (*LeftChunk)->GetComponentLocation() + A->Vertices[LeftIndex];
			const FVector RightWorld = (*RightChunk)->GetComponentLocation() + B->Vertices[RightIndex];
			bPositions = bPositions && LeftWorld.Equals(RightWorld, 0.01);
			bNormals = bNormals && A->Normals[LeftIndex].Equals(B->Normals[RightIndex], 0.001);
			++EdgeSamples;
		}
	}
	TestTrue(TEXT("Outdoor ground normals point upward"), bUpward);
	TestTrue(TEXT("Terrain tangents are perpendicular to their normals"), bTangent);
	TestTrue(TEXT("Gentle ground is not all marked as steep rock"), bGentle);
	TestTrue(TEXT("Adjacent positive and negative chunks meet at identical positions"), bPositions);
	TestTrue(TEXT("Shared terrain edges have matching shading normals"), bNormals);

	UStaticMeshComponent* Castle = Generator->CastleMeshComponent;
	if (TestTrue(TEXT("Actual outdoor starter places its exit landmark"), Castle && !Castle->IsBeingDestroyed() && Castle->GetStaticMesh()))
	{
		// The probe offsets below are measured from the gateway's pivot, which the next check
		// requires to be at ground level.
		const FVector Site = Castle->GetComponentLocation();
		const FBox Box = Castle->GetStaticMesh()->GetBoundingBox();
		TestTrue(TEXT("Actual gateway has a ground-level pivot"), FMath::Abs(Box.Min.Z) <= 1e-8);
		// The bounding box gives only the outer size, at least 400 high and 300 wide; whether the
		// gap is clear is left to the sweep below.
		TestTrue(TEXT("Actual gateway opening fits a standing player"), Box.Max.Z >= 400.0 && Box.Max.Y - Box.Min.Y >= 300.0);
		TestEqual(TEXT("Gateway uses three simple material slots"), Castle->GetNumMaterials(), 3);
		// The stand-in draws its collision boxes, twelve triangles each.
		AddInfo(FString::Printf(TEXT("Actual gateway LOD0: %d triangles, %d material slots"), 12 * Castle->GetStaticMesh()->GetSimpleCollisionBoxes().Num(),
			Castle->GetNumMaterials()));
		FHitResult Hit;
		// The capsule has radius 42 and half height 96. Centred 110 above the pivot it spans
		// heights from 14 to 206, so ground rising less than 14 does not count as an obstacle.
		TestFalse(TEXT("Standing capsule can pass through the actual gateway opening"),
			World->SweepSingleByChannel(Hit, Site + FVector(-200.0, 0.0, 110.0), Site + FVector(200.0, 0.0, 110.0), FQuat::Identity, ECC_Pawn,
				FCollisionShape::MakeCapsule(42.0f, 96.0f)));
		// The same path along X, moved 170 sideways, must be blocked. Together with the sweep this
		// rules out a gateway with no collision at all.
		TestTrue(TEXT("Gateway pier retains blocking collision"),
			World->LineTraceSingleByChannel(Hit, Site + FVector(-200.0, 170.0, 200.0), Site + FVector(200.0, 170.0, 200.0), ECC_Visibility));
		AOstrelPlayer* Probe = World.Spawn<AOstrelPlayer>();
		if (TestNotNull(TEXT("Exit probe"), Probe))
		{
			// The probe stands on the -X side at 450 and then at 600, so the activation distance
			// must lie between them. If height counts too, the distances are about 460 and 608.
			Probe->SetActorLocation(Site + FVector(-450.0, 0.0, 96.0));
			TestTrue(TEXT("Player can trigger the actual exit from its open approach"), Generator->IsPawnNearCastle(Probe));
			Probe->SetActorLocation(Site + FVector(-600.0, 0.0, 96.0));
			TestFalse(TEXT("Exit cannot activate outside its approach radius"), Generator->IsPawnNearCastle(Probe));
		}
	}
	// The counts show how much evidence the flags rest on; with all three pairs compared, the edge
	// samples come to 3 * N.
	AddInfo(FString::Printf(TEXT("Actual terrain: %d vertices, %d shared edge samples; upward=%d tangent=%d gentle=%d position=%d normal=%d"), Vertices,
		EdgeSamples, bUpward, bTangent, bGentle, bPositions, bNormals));
	return true;
}
