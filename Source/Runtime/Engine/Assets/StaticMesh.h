#pragma once

#include "Core/Array.h"
#include "Core/Math/BoxSphereBounds.h"
#include "Core/Name.h"
#include "CoreUObject/Object.h"
#include "CoreUObject/ObjectPtr.h"
#include "Engine/Assets/MaterialInterface.h"

#include "StaticMesh.generated.h"

// One box of a mesh's simple collision, in the mesh's space; the stand-in meshes are drawn as these boxes, each with
// the material of its slot.
struct FStaticMeshCollisionBox
{
	FVector Center = FVector::ZeroVector;
	FVector HalfExtent = FVector::ZeroVector;
	int32 MaterialIndex = 0;
};

// A mesh asset as the stand-in content describes it: local bounds, simple collision boxes and material slots. Its
// "Mesh" section is read by the importer registered with the asset loader:
//   "Mesh": {"Bounds": {"Origin": [0,0,0], "BoxExtent": [50,50,50]},
//            "SimpleBoxes": [{"Center": [0,0,0], "Extent": [50,50,50], "Material": 0}], "Materials": ["Material"]}
// A box's "Material" is its slot (0 when left out). A slot is its name, or {"Name": ..., "Material": path} with the
// material it shows where its component sets none.
UCLASS(BlueprintType)
class UStaticMesh : public UObject
{
	GENERATED_BODY()

public:
	UStaticMesh();

	FBoxSphereBounds GetBounds() const { return Bounds; }
	FBox GetBoundingBox() const { return Bounds.GetBox(); }
	void SetBounds(const FBoxSphereBounds& InBounds) { Bounds = InBounds; }

	const TArray<FStaticMeshCollisionBox>& GetSimpleCollisionBoxes() const { return SimpleBoxes; }
	void AddSimpleCollisionBox(const FVector& Center, const FVector& HalfExtent);
	// The triangles of the surface its boxes give it: 12 for a solid box, 2 for a flat one (one quad), none for a
	// box that has collapsed to a line or a point.
	int32 GetNumTriangles() const;

	const TArray<FName>& GetMaterialSlotNames() const { return MaterialSlots; }
	int32 GetNumMaterialSlots() const { return MaterialSlots.Num(); }
	// INDEX_NONE for a name that is no slot.
	int32 GetMaterialIndex(FName SlotName) const { return MaterialSlots.Find(SlotName); }
	// The material a slot shows where its component sets none; null for a slot without one.
	UMaterialInterface* GetMaterial(int32 MaterialIndex) const;

	// Reads the "Mesh" section of a content file; false with the reason when it is malformed (nothing changes then).
	bool ImportFromJson(const FString& JsonText, FString& OutError);

private:
	FBoxSphereBounds Bounds = FBoxSphereBounds(FVector::ZeroVector, FVector::ZeroVector, 0.0);
	TArray<FStaticMeshCollisionBox> SimpleBoxes;
	TArray<FName> MaterialSlots;
	UPROPERTY()
	TArray<TObjectPtr<UMaterialInterface>> SlotMaterials;
};
