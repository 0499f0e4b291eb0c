// Outdoor ground: every cell of a procedural-terrain level is one square height-field chunk with collision, built
// from the world seed on every machine so all players stand on the same surface, dressed with grass and a tree.

#include "Ostrel_Grove/Generation/OstrelLevelGenerator.h"
#include "Ostrel_Grove/Generation/OstrelGeneratedComponents.h"

#include "Core/Logging.h"
#include "Core/Math/MathUtility.h"
#include "Engine/Components/ProceduralMeshComponent.h"
#include "Engine/Components/StaticMeshComponent.h"
#include "Engine/GameFramework/Pawn.h"

#include <cmath>

namespace
{
// Half-open on purpose: the slope tint starts at the threshold and is full 10 degrees above it.
FLinearColor SlopeColour(const FVector& Normal, float ThresholdDegrees)
{
	// The Z of a unit normal is the cosine of its tilt from straight up. The clamp stops rounding
	// from pushing it past 1, where acos would return NaN.
	const double Angle = FMath::RadiansToDegrees(std::acos(FMath::Clamp(Normal.Z, -1.0, 1.0)));
	const double Blend = FMath::Clamp((Angle - ThresholdDegrees) * 0.1, 0.0, 1.0);
	// Red rises as green falls, and the two add up to 255. With a threshold of 30, a slope of 35
	// degrees blends to 0.5, so red is 127 and green 128.
	const uint8 Steep = static_cast<uint8>(static_cast<int32>(Blend * 255.0));
	return FLinearColor::FromSRGBColor(FColor(Steep, static_cast<uint8>(255 - Steep), 0, 255));
}
} // namespace

float AOstrelLevelGenerator::FractalNoise(float X, float Y) const
{
	const FOstrelOutdoorCache& Outdoor = ThemeCache.Outdoor;
	float Sum = 0.0f;
	float AmplitudeSum = 0.0f;
	float Frequency = 1.0f;
	float Amplitude = 1.0f;
	for (int32 Octave = 0; Octave < Outdoor.TerrainNoiseOctaves; ++Octave)
	{
		Sum += ValueNoise2D(X * Frequency, Y * Frequency) * Amplitude;
		AmplitudeSum += Amplitude;
		Frequency *= Outdoor.TerrainNoiseLacunarity;
		Amplitude *= Outdoor.TerrainNoisePersistence;
	}
	return AmplitudeSum > 0.0f ? Sum / AmplitudeSum : 0.0f;
}

// The height depends only on the world position, the seed and the theme's settings, never on the
// chunk asking, so neighbouring chunks agree along their shared edge. The result leaves out the
// actor's Z and the level offset; callers that place something in the world must add both.
float AOstrelLevelGenerator::GetTerrainHeight(double WorldX, double WorldY) const
{
	const FOstrelOutdoorCache& Outdoor = ThemeCache.Outdoor;
	const int32 Seed = WorldSeed;
	// The seed slides the sampling window over the noise, in world units because the offset is
	// added before scaling. Seed 123456789 shifts X by 6789 and Y by 2345.
	const double OffsetX = Seed % 10000;
	const double OffsetY = (Seed / 10000) % 10000;
	const float Noise = FractalNoise(static_cast<float>((OffsetX + WorldX) * Outdoor.TerrainNoiseScale),
		static_cast<float>((OffsetY + WorldY) * Outdoor.TerrainNoiseScale));
	return Noise * Outdoor.TerrainNoiseAmplitude + Outdoor.TerrainBaseHeight;
}

// The location is written even when the result is false, so callers must check the result before
// using it.
bool AOstrelLevelGenerator::GetHighestTerrainPoint(FVector& OutLocation) const
{
	OutLocation = HighestTerrainLocation;
	return bHasHighestTerrainPoint;
}

// Samples the heights, builds the mesh arrays and registers the chunk, then lets it compete for
// the level's highest point before vegetation and structures are added. A cell that already has a
// chunk returns at once, so nothing on it is spawned twice.
void AOstrelLevelGenerator::GenerateTerrainChunk(int32 GridX, int32 GridY, FRoomData& Room)
{
	const int64 Key = GetRoomKey(GridX, GridY);
	if (TerrainChunks.Contains(Key))
	{
		return;
	}
	const FOstrelOutdoorCache& Outdoor = ThemeCache.Outdoor;
	// The lower bound keeps N - 1 from reaching zero as a divisor; the upper one caps a chunk at
	// 16384 vertices. SpawnTerrainVegetation repeats this clamp for its grass count, so change
	// both together.
	const int32 N = FMath::Clamp(Outdoor.TerrainResolution, 8, 128);
	const double R = RoomSize;
	const FVector Root = GetActorLocation();
	const FVector Corner(GridX * R + Root.X, GridY * R + Root.Y, Root.Z + CurrentLevelZOffset);
	// N vertices span N - 1 gaps, which puts the last column exactly on the neighbour's first. A
	// 1000 unit room with 11 vertices a side has a spacing of 100.
	const double D = R / (N - 1);

	// Heights on a grid one spacing wider than the chunk, so edge normals match the neighbour's.
	const int32 Wide = N + 2;
	TArray<double> Heights;
	Heights.SetNum(Wide * Wide);
	for (int32 Row = -1; Row <= N; ++Row)
	{
		for (int32 Column = -1; Column <= N; ++Column)
		{
			Heights[(Row + 1) * Wide + Column + 1] = GetTerrainHeight(Corner.X + Column * D, Corner.Y + Row * D);
		}
	}
	// Accepts rows and columns from -1 to N; the added 1 shifts the border onto index 0. With N at
	// 8 the row width is 10, so vertex (0, 0) is read from index 11.
	const auto HeightAt = [&Heights, Wide](int32 Row, int32 Column) { return Heights[(Row + 1) * Wide + Column + 1]; };

	TArray<FVector> Vertices;
	TArray<FVector> Normals;
	TArray<FVector2D> UVs;
	TArray<FLinearColor> Colours;
	TArray<FProcMeshTangent> Tangents;
	Vertices.Reserve(N * N);
	// Starts below any real height so the first vertex always replaces it, even on ground far
	// under zero.
	double Highest = -1.0e300;
	FVector HighestLocal = FVector::ZeroVector;
	for (int32 Row = 0; Row < N; ++Row)
	{
		for (int32 Column = 0; Column < N; ++Column)
		{
			const FVector Local(Column * D, Row * D, HeightAt(Row, Column));
			Vertices.Add(Local);
			UVs.Add(FVector2D(static_cast<double>(Column) / (N - 1), static_cast<double>(Row) / (N - 1)));
			if (Local.Z > Highest)
			{
				Highest = Local.Z;
				HighestLocal = Local;
			}
			// The slope is the height difference across both neighbours over two spacings. At the
			// chunk's rim this reads the extra border samples. A rise of 1 per unit along X gives
			// a normal tilted by 45 degrees.
			const double DX = (HeightAt(Row, Column + 1) - HeightAt(Row, Column - 1)) / (2.0 * D);
			const double DY = (HeightAt(Row + 1, Column) - HeightAt(Row - 1, Column)) / (2.0 * D);
			const FVector Normal = FVector(-DX, -DY, 1.0).GetSafeNormal();
			Normals.Add(Normal);
			Tangents.Add(FProcMeshTangent(FVector(1.0, 0.0, DX).GetSafeNormal(), false));
			Colours.Add(SlopeColour(Normal, Outdoor.TerrainSlopeThreshold));
		}
	}
	TArray<int32> Triangles;
	Triangles.Reserve((N - 1) * (N - 1) * 6);
	for (int32 Row = 0; Row < N - 1; ++Row)
	{
		for (int32 Column = 0; Column < N - 1; ++Column)
		{
			// A and B are neighbours in one row, C and E the vertices below them in the next. With
			// N at 8, row 1 and column 2 give 10, 11, 18 and 19. Both triangles wind the same way;
			// reversing one would turn its face downwards.
			const int32 A = N * Row + Column;
			const int32 B = A + 1;
			const int32 C = A + N;
			const int32 E = C + 1;
			Triangles.Append({A, C, B, B, C, E});
		}
	}

	UProceduralMeshComponent* Chunk =
		NewObject<UProceduralMeshComponent>(this, FName(FString::Printf(TEXT("G%d_Terrain_%d_%d"), LevelGeneration, GridX, GridY)));
	if (!Chunk)
	{
		UE_LOG(LogTemp, Error, TEXT("Failed to create terrain chunk at (%d, %d)"), GridX, GridY);
		return;
	}
	Chunk->SetMobility(EComponentMobility::Movable);
	Chunk->SetupAttachment(GetRootComponent());
	// The vertices are relative to the cell's corner, so the component itself must sit there.
	Chunk->SetWorldLocation(Corner);
	Chunk->RegisterComponent();
	Chunk->CreateMeshSection_LinearColor(0, Vertices, Triangles, Normals, UVs, Colours, Tangents, true);
	if (TerrainMaterial)
	{
		Chunk->SetMaterial(0, TerrainMaterial);
	}
	// The chunk is an open sheet with no simple collision shape added, so its own triangles answer
	// simple queries too.
	Chunk->bUseComplexAsSimpleCollision = true;
	Chunk->SetCollisionEnabled(ECollisionEnabled::QueryAndPhysics);
	Chunk->SetCollisionObjectType(ECC_WorldStatic);
	Chunk->SetCollisionResponseToAllChannels(ECR_Block);
	Chunk->ComponentTags.Add(FName(TEXT("GeneratedWalkable")));
	// Recorded only once the chunk exists, so a failed creation leaves the cell free for another
	// attempt.
	TerrainChunks.Add(Key, Chunk);

	// Compared in world Z across the chunks built so far, so the high point can move as more cells
	// are generated. On a tie the earlier point stays, which spares the castle a needless move.
	if (!bHasHighestTerrainPoint || Corner.Z + Highest > HighestTerrainZ)
	{
		bHasHighestTerrainPoint = true;
		HighestTerrainZ = Corner.Z + Highest;
		HighestTerrainLocation = Corner + HighestLocal;
		HighestTerrainCell = FIntPoint(GridX, GridY);
		if (Outdoor.bCastleOnHighestPoint && CastleMeshAsset)
		{
			UpdateCastle();
		}
	}
	if (Outdoor.bSpawnVegetation)
	{
		SpawnTerrainVegetation(GridX, GridY, Room.MeshComponents);
	}
	if (Outdoor.bSpawnStructures && !StructureMeshList.IsEmpty())
	{
		SpawnOutdoorStructures(GridX, GridY, Room);
	}
}

// Places at most one structure in a cell, after a density draw, a distance check and a flatness
// check. The start cell and its eight neighbours stay clear: with the start at (4, 4), cell (5, 3)
// is skipped while (6, 4) may be built on.
void AOstrelLevelGenerator::SpawnOutdoorStructures(int32 GridX, int32 GridY, FRoomData& Room)
{
	const FOstrelOutdoorCache& Outdoor = ThemeCache.Outdoor;
	const FRandomStream Stream(MakeCellSeed(GridX, GridY).GetInitialSeed());
	if (DrawFraction(Stream, 6) > Outdoor.StructureSpawnDensity ||
		(FMath::Abs(GridX - ActiveStartGridX) <= 1 && FMath::Abs(GridY - ActiveStartGridY) <= 1))
	{
		return;
	}

	// Only on flat ground: the steepest of four samples 0.3 rooms off the centre, diagonally.
	const FVector Root = GetActorLocation();
	const double R = RoomSize;
	const double CentreX = GridX * R + Root.X + R / 2.0;
	const double CentreY = GridY * R + Root.Y + R / 2.0;
	const double Height = GetTerrainHeight(CentreX, CentreY);
	const double Reach = 0.3 * R;
	double Steepest = 0.0;
	for (const FVector2D& Offset : {FVector2D(Reach, -Reach), FVector2D(Reach, Reach), FVector2D(-Reach, Reach), FVector2D(-Reach, -Reach)})
	{
		Steepest = FMath::Max(Steepest, FMath::Abs(GetTerrainHeight(CentreX + Offset.X, CentreY + Offset.Y) - Height));
	}
	// 1 is level ground and 0 is a height difference as large as Reach or larger. In a 1000 unit
	// room Reach is 300, so a difference of 60 gives 0.8.
	const double Flatness = 1.0 - FMath::Clamp(Steepest / Reach, 0.0, 1.0);
	if (Flatness < Outdoor.StructureMinFlatness)
	{
		return;
	}

	const int32 Count = StructureMeshList.Num();
	// The cap keeps the index valid should the product round up to Count. An empty entry in the
	// list leaves the cell without a structure.
	UStaticMesh* Mesh = StructureMeshList[FMath::Min(static_cast<int32>(DrawFraction(Stream, 7) * Count), Count - 1)];
	if (!Mesh)
	{
		return;
	}
	const double Yaw = DrawFraction(Stream, 8) * 360.0;
	UStaticMeshComponent* Structure =
		NewObject<UStaticMeshComponent>(this, FName(FString::Printf(TEXT("G%d_Structure_%d_%d"), LevelGeneration, GridX, GridY)));
	if (!Structure)
	{
		return;
	}
	Structure->SetMobility(EComponentMobility::Movable);
	Structure->SetStaticMesh(Mesh);
	if (StructureMaterialAsset)
	{
		Structure->SetMaterial(0, StructureMaterialAsset);
	}
	Structure->SetupAttachment(GetRootComponent());
	Structure->SetWorldTransform(FTransform(FRotator(0.0, Yaw, 0.0), FVector(CentreX, CentreY, CurrentLevelZOffset + Root.Z + Height), Outdoor.StructureScale));
	Structure->SetCollisionEnabled(ECollisionEnabled::QueryAndPhysics);
	Structure->SetCollisionObjectType(ECC_WorldStatic);
	Structure->SetCollisionResponseToAllChannels(ECR_Block);
	// Registered last, so the mesh, transform and collision settings are in place when the
	// component goes live.
	Structure->RegisterComponent();
	Room.MeshComponents.Add(Structure);
}

// Moves the castle to the current highest point by destroying the old component and creating a new
// one. It is held in CastleMeshComponent, not in a room's list, as its cell can change.
void AOstrelLevelGenerator::UpdateCastle()
{
	if (!CastleMeshAsset)
	{
		return;
	}
	if (CastleMeshComponent && !CastleMeshComponent->IsBeingDestroyed())
	{
		// A player within three interaction radii pins the castle where it stands: a radius of 500
		// keeps it while anyone is within 1500. It then stays put until a later call, so
		// HighestTerrainLocation may differ from the castle's real position.
		const double Keep = 3.0 * CastleInteractionRadius;
		const FVector Standing = CastleMeshComponent->GetComponentLocation();
		for (const TWeakObjectPtr<APawn>& Pawn : AllPlayerPawns)
		{
			if (Pawn.IsValid() && FVector::DistSquared(Pawn->GetActorLocation(), Standing) <= Keep * Keep)
			{
				return;
			}
		}
		// The old castle holds its name until it is collected; it gives it up so the new one carries the level's name.
		CastleMeshComponent->Rename(nullptr);
		OstrelGeneratedComponents::DestroyAndForget(CastleMeshComponent);
	}
	UStaticMeshComponent* Castle = NewObject<UStaticMeshComponent>(this, FName(FString::Printf(TEXT("G%d_Castle"), LevelGeneration)));
	if (!Castle)
	{
		return;
	}
	Castle->SetMobility(EComponentMobility::Movable);
	Castle->SetStaticMesh(CastleMeshAsset);
	if (CastleMaterialAsset)
	{
		Castle->SetMaterial(0, CastleMaterialAsset);
	}
	Castle->SetupAttachment(GetRootComponent());
	Castle->SetWorldLocation(HighestTerrainLocation);
	Castle->SetWorldScale3D(ThemeCache.Outdoor.CastleScale);
	Castle->SetCollisionEnabled(ECollisionEnabled::QueryAndPhysics);
	Castle->SetCollisionObjectType(ECC_WorldStatic);
	Castle->SetCollisionResponseToAllChannels(ECR_Block);
	Castle->RegisterComponent();
	CastleMeshComponent = Castle;
	UE_LOG(LogTemp, Verbose, TEXT("Castle placed at (%s), highest Z=%.1f"), *HighestTerrainLocation.ToString(), HighestTerrainZ);
}

// Scatters grass and then at most one tree from a single stream seeded by the cell, so the order
// and number of draws decide the layout. Each grass plant takes six draws; changing the grass
// count therefore also changes the tree.
void AOstrelLevelGenerator::SpawnTerrainVegetation(int32 GridX, int32 GridY, TArray<TObjectPtr<UStaticMeshComponent>>& MeshComponents)
{
	const FOstrelOutdoorCache& Outdoor = ThemeCache.Outdoor;
	const int32 N = FMath::Clamp(Outdoor.TerrainResolution, 8, 128);
	const double R = RoomSize;
	const FVector Root = GetActorLocation();
	const double BaseZ = Root.Z + CurrentLevelZOffset;
	const FVector Corner(GridX * R + Root.X, GridY * R + Root.Y, BaseZ);
	const FRandomStream Stream(MakeCellSeed(GridX, GridY).GetInitialSeed());
	// These two discarded draws are part of the sequence; removing one would shift every plant in
	// the cell.
	Stream.GetFraction();
	Stream.GetFraction();
	const auto Draw = [&Stream]() { return static_cast<double>(Stream.GetFraction()); };
	// Leaves the plant unregistered so the caller can set collision first, and returns null if
	// creation fails.
	const auto NewPlant = [this](UStaticMesh* Mesh, UMaterialInterface* Material, const FString& Name, const FVector& Location, double Yaw,
							  const FVector& Scale)
	{
		UStaticMeshComponent* Plant = NewObject<UStaticMeshComponent>(this, FName(Name));
		if (Plant)
		{
			Plant->SetMobility(EComponentMobility::Movable);
			Plant->SetStaticMesh(Mesh);
			if (Material)
			{
				Plant->SetMaterial(0, Material);
			}
			Plant->SetupAttachment(GetRootComponent());
			Plant->SetWorldTransform(FTransform(FRotator(0.0, Yaw, 0.0), Location, Scale));
		}
		return Plant;
	};

	if (GrassMeshAsset)
	{
		// Density counts plants per terrain vertex, not per area. At resolution 32 a density of
		// 0.05 gives 51 plants; doubling the resolution roughly quadruples them.
		const int32 Count = FMath::RoundToInt(static_cast<float>(N * N) * Outdoor.GrassSpawnDensity);
		for (int32 Index = 0; Index < Count; ++Index)
		{
			const double X = Corner.X + Draw() * R;
			const double Y = Corner.Y + Draw() * R;
			// Each draw has its own statement, which fixes the order Z, Y, X on every compiler.
			const double ScaleZ = FMath::Lerp(Outdoor.GrassScaleMin.Z, Outdoor.GrassScaleMax.Z, Draw());
			const double ScaleY = FMath::Lerp(Outdoor.GrassScaleMin.Y, Outdoor.GrassScaleMax.Y, Draw());
			const double ScaleX = FMath::Lerp(Outdoor.GrassScaleMin.X, Outdoor.GrassScaleMax.X, Draw());
			const double Yaw = Draw() * 360.0;
			UStaticMeshComponent* Grass = NewPlant(GrassMeshAsset, GrassMaterialAsset,
				FString::Printf(TEXT("G%d_Grass_%d_%d_%d"), LevelGeneration, GridX, GridY, Index), FVector(X, Y, GetTerrainHeight(X, Y) + BaseZ), Yaw,
				FVector(ScaleX, ScaleY, ScaleZ));
			if (Grass)
			{
				Grass->SetCollisionEnabled(ECollisionEnabled::NoCollision);
				Grass->SetCastShadow(false);
				Grass->RegisterComponent();
				MeshComponents.Add(Grass);
			}
		}
	}

	// The fraction stays below 1, so a chance of 1 always plants a tree and 0 never does.
	if (TreeMeshAsset && Draw() < Outdoor.TreeSpawnChance)
	{
		// Keeps the trunk 100 units inside the cell's edges: in a 1000 unit room it falls between
		// 100 and 900.
		const double X = Corner.X + 100.0 + Draw() * (R - 200.0);
		const double Y = Corner.Y + 100.0 + Draw() * (R - 200.0);
		const double Yaw = Draw() * 360.0;
		UStaticMeshComponent* Tree = NewPlant(TreeMeshAsset, TreeMaterialAsset, FString::Printf(TEXT("G%d_Tree_%d_%d"), LevelGeneration, GridX, GridY),
			FVector(X, Y, GetTerrainHeight(X, Y) + BaseZ), Yaw, Outdoor.TreeScale);
		if (Tree)
		{
			Tree->SetCollisionEnabled(ECollisionEnabled::QueryAndPhysics);
			Tree->SetCollisionObjectType(ECC_WorldStatic);
			Tree->SetCollisionResponseToAllChannels(ECR_Block);
			Tree->RegisterComponent();
			MeshComponents.Add(Tree);
		}
	}
}
