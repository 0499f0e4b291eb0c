/*
 * Stores a mesh as indexed sections and derives bounds and collision from them. A change of
 * geometry ends in SectionsChanged, which raises the revision and rebuilds both; CalcBounds joins
 * the boxes kept per section, and GetCollisionParts merges the colliding sections into one
 * triangle mesh.
 */
#include "Engine/Components/ProceduralMeshComponent.h"

#include "Core/Logging.h"

UProceduralMeshComponent::UProceduralMeshComponent(const FObjectInitializer& ObjectInitializer) : Super(ObjectInitializer)
{
}

namespace
{
// An empty triangle list passes. With 4 vertices, the indices 0 1 2 0 2 3 pass, while an index of
// 4 or a count of 5 fails.
bool AreWholeTriangles(const TArray<FVector>& Vertices, const TArray<int32>& Triangles)
{
	if (Triangles.Num() % 3 != 0)
	{
		return false;
	}
	for (const int32 Index : Triangles)
	{
		if (!Vertices.IsValidIndex(Index))
		{
			return false;
		}
	}
	return true;
}
} // namespace

void UProceduralMeshComponent::CreateMeshSection_LinearColor(int32 SectionIndex, const TArray<FVector>& Vertices,
	const TArray<int32>& Triangles, const TArray<FVector>& Normals, const TArray<FVector2D>& UV0,
	const TArray<FLinearColor>& VertexColors, const TArray<FProcMeshTangent>& Tangents, bool bCreateCollision)
{
	if (SectionIndex < 0 || !AreWholeTriangles(Vertices, Triangles))
	{
		UE_LOG(LogTemp, Warning,
			TEXT("CreateMeshSection on %s: section %d refused; it needs a section index of 0 or more and whole triangles over its %d vertices."),
			*GetName(), SectionIndex, Vertices.Num());
		return;
	}
	// Creating section 3 in an empty component also adds sections 0 to 2, which hold no geometry
	// but count in GetNumSections.
	while (Sections.Num() <= SectionIndex)
	{
		Sections.AddDefaulted();
	}
	FProcMeshSection& Section = Sections[SectionIndex];
	// Starting from a default section drops the old box, which would otherwise only grow, and
	// makes a hidden section visible again.
	Section = FProcMeshSection();
	Section.Vertices = Vertices;
	Section.Triangles = Triangles;
	Section.Normals = Normals;
	Section.UV0 = UV0;
	Section.VertexColors = VertexColors;
	Section.Tangents = Tangents;
	Section.bEnableCollision = bCreateCollision;
	for (const FVector& Vertex : Vertices)
	{
		Section.SectionLocalBox += Vertex;
	}
	SectionsChanged();
}

void UProceduralMeshComponent::ClearMeshSection(int32 SectionIndex)
{
	if (Sections.IsValidIndex(SectionIndex))
	{
		// Emptied in place, not removed, so that the sections after it keep their indices.
		Sections[SectionIndex] = FProcMeshSection();
		SectionsChanged();
	}
}

void UProceduralMeshComponent::ClearAllMeshSections()
{
	Sections.Reset();
	SectionsChanged();
}

void UProceduralMeshComponent::SetMeshSectionVisible(int32 SectionIndex, bool bNewVisibility)
{
	if (Sections.IsValidIndex(SectionIndex))
	{
		// Geometry is untouched, so the revision stays; a hidden section still counts in the
		// bounds and collision.
		Sections[SectionIndex].bSectionVisible = bNewVisibility;
	}
}

bool UProceduralMeshComponent::IsMeshSectionVisible(int32 SectionIndex) const
{
	return Sections.IsValidIndex(SectionIndex) && Sections[SectionIndex].bSectionVisible;
}

const FProcMeshSection* UProceduralMeshComponent::GetProcMeshSection(int32 SectionIndex) const
{
	return Sections.IsValidIndex(SectionIndex) ? &Sections[SectionIndex] : nullptr;
}

void UProceduralMeshComponent::SectionsChanged()
{
	++GeometryRevision;
	UpdateBounds();
	RecreatePhysicsState();
}

FBoxSphereBounds UProceduralMeshComponent::CalcBounds(const FTransform& LocalToWorld) const
{
	FBox LocalBox(ForceInit);
	for (const FProcMeshSection& Section : Sections)
	{
		if (Section.SectionLocalBox.IsValid)
		{
			LocalBox += Section.SectionLocalBox;
		}
	}
	if (!LocalBox.IsValid)
	{
		return Super::CalcBounds(LocalToWorld);
	}
	return FBoxSphereBounds(LocalBox.TransformBy(LocalToWorld));
}

void UProceduralMeshComponent::GetCollisionParts(TArray<FPrimitiveCollisionPart>& OutParts) const
{
	TArray<FVector> Vertices;
	TArray<int32> Indices;
	for (const FProcMeshSection& Section : Sections)
	{
		if (!Section.bEnableCollision)
		{
			continue;
		}
		const int32 Base = Vertices.Num();
		Vertices.Append(Section.Vertices);
		for (const int32 Index : Section.Triangles)
		{
			// Indices are local to their section, so they shift by the vertices already merged:
			// after a section of 4 vertices, index 2 becomes 6.
			Indices.Add(Base + Index);
		}
	}
	if (Indices.IsEmpty())
	{
		return;
	}
	FPrimitiveCollisionPart& Part = OutParts.AddDefaulted_GetRef();
	Part.Geometry = FCollisionGeometry::MakeTriangleMesh(std::move(Vertices), std::move(Indices));
	Part.Geometry.bComplexAsSimple = bUseComplexAsSimpleCollision;
}
