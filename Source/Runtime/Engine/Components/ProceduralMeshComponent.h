#pragma once

#include "Core/Array.h"
#include "Core/Math/Color.h"
#include "Core/Math/Vector.h"
#include "Core/Math/Vector2D.h"
#include "Engine/Components/MeshComponent.h"

#include "ProceduralMeshComponent.generated.h"

// The tangent of one vertex of a procedural section; bFlipTangentY mirrors the binormal.
struct FProcMeshTangent
{
	FVector TangentX = FVector(1.0, 0.0, 0.0);
	bool bFlipTangentY = false;

	FProcMeshTangent() = default;
	FProcMeshTangent(double X, double Y, double Z) : TangentX(X, Y, Z) {}
	FProcMeshTangent(const FVector& InTangentX, bool bInFlipTangentY) : TangentX(InTangentX), bFlipTangentY(bInFlipTangentY) {}
};

// One section: triangles over its own vertices (three indices per triangle) with optional per-vertex data.
struct FProcMeshSection
{
	TArray<FVector> Vertices;
	TArray<int32> Triangles;
	TArray<FVector> Normals;
	TArray<FVector2D> UV0;
	TArray<FLinearColor> VertexColors;
	TArray<FProcMeshTangent> Tangents;
	bool bEnableCollision = false;
	bool bSectionVisible = true;
	FBox SectionLocalBox = FBox(ForceInit);
};

// A mesh built in code, section by section. Sections made with collision collide as triangles; with
// bUseComplexAsSimpleCollision (the default) those triangles also answer simple queries and sweeps.
UCLASS(BlueprintType)
class UProceduralMeshComponent : public UMeshComponent
{
	GENERATED_BODY()

public:
	explicit UProceduralMeshComponent(const FObjectInitializer& ObjectInitializer = FObjectInitializer::Get());

	// Replaces the section at SectionIndex (sections below it that do not exist yet stay empty). A section whose
	// triangle list is not whole triangles over its vertices is refused with a warning.
	void CreateMeshSection_LinearColor(int32 SectionIndex, const TArray<FVector>& Vertices, const TArray<int32>& Triangles,
		const TArray<FVector>& Normals, const TArray<FVector2D>& UV0, const TArray<FLinearColor>& VertexColors,
		const TArray<FProcMeshTangent>& Tangents, bool bCreateCollision);
	void ClearMeshSection(int32 SectionIndex);
	void ClearAllMeshSections();
	void SetMeshSectionVisible(int32 SectionIndex, bool bNewVisibility);
	bool IsMeshSectionVisible(int32 SectionIndex) const;
	int32 GetNumSections() const { return Sections.Num(); }
	// Null for an index that is no section.
	const FProcMeshSection* GetProcMeshSection(int32 SectionIndex) const;
	// Counts changes of the sections' geometry, so that the renderer uploads a section again only when it changed.
	uint32 GetGeometryRevision() const { return GeometryRevision; }

	UPROPERTY(EditAnywhere)
	bool bUseComplexAsSimpleCollision = true;

	FBoxSphereBounds CalcBounds(const FTransform& LocalToWorld) const override;
	void GetCollisionParts(TArray<FPrimitiveCollisionPart>& OutParts) const override;

private:
	void SectionsChanged();

	TArray<FProcMeshSection> Sections;
	uint32 GeometryRevision = 0;
};
