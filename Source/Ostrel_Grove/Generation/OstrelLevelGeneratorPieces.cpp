// The three factories every room is assembled from: a floor slab walked on through an invisible box, a wall panel
// drawn from both sides with a box that blocks, and a plain visual mesh. Each component is owned by the generator,
// named "<Kind>_G<generation>_<serial>", movable, attached to the root where it stands and registered at once.

#include "Ostrel_Grove/Generation/OstrelLevelGenerator.h"

#include "Core/Logging.h"
#include "Core/Math/MathUtility.h"
#include "Engine/Assets/StaticMesh.h"
#include "Engine/Components/BoxComponent.h"
#include "Engine/Components/StaticMeshComponent.h"

namespace
{
void SetAllMaterials(UStaticMeshComponent& Mesh, UMaterialInterface* Material)
{
	// At least one slot is written, so a component with no mesh, or a mesh that reports no slots,
	// still gets the material in slot 0.
	const int32 Slots = FMath::Max(Mesh.GetStaticMesh() ? Mesh.GetStaticMesh()->GetNumMaterialSlots() : 0, 1);
	for (int32 Slot = 0; Slot < Slots; ++Slot)
	{
		Mesh.SetMaterial(Slot, Material);
	}
}
} // namespace

// Kind "WallBox" with generation 2 and serial 17 gives "WallBox_G2_17". PrepareLocalLevelFor
// raises the generation when it discards rooms, which sets later names apart from those of the
// discarded pieces.
FString AOstrelLevelGenerator::MakePieceName(const TCHAR* Kind, int32 Serial) const
{
	return FString::Printf(TEXT("%s_G%d_%d"), Kind, LevelGeneration, Serial);
}

// Hands out the current number, then advances. The floor and wall factories call it once per piece
// and reuse the result, so a mesh and its box share a serial and differ only in Kind.
int32 AOstrelLevelGenerator::TakeComponentSerial()
{
	return GeneratedComponentSerial++;
}

// A null Material leaves the mesh with the materials it already has.
void AOstrelLevelGenerator::SetMaterialOnAllSlots(UStaticMeshComponent* Mesh, UMaterialInterface* Material)
{
	if (Mesh && Material)
	{
		SetAllMaterials(*Mesh, Material);
	}
}

// Returns the component unregistered, so callers can still set tags, materials and render flags;
// each must then call RegisterComponent itself. Collision is off because the floor and wall boxes
// do the blocking.
UStaticMeshComponent* AOstrelLevelGenerator::NewPieceMesh(UStaticMesh* Mesh, const FString& Name, const FTransform& Transform)
{
	UStaticMeshComponent* Component = NewObject<UStaticMeshComponent>(this, FName(Name));
	if (!Component)
	{
		return nullptr;
	}
	Component->SetMobility(EComponentMobility::Movable);
	Component->SetStaticMesh(Mesh);
	Component->SetupAttachment(GetRootComponent());
	// Set after the attachment, so the world transform is converted to one relative to the root.
	// In the other order the root's own offset would be added on top.
	Component->SetWorldTransform(Transform);
	Component->SetCollisionEnabled(ECollisionEnabled::NoCollision);
	return Component;
}

// Location.Z is the walking height. ZAdjust shifts only the visible slab, never the box. The box
// is not returned: it is recorded in Room->CollisionBoxes, a step a null Room skips.
UStaticMeshComponent* AOstrelLevelGenerator::SpawnFloor(UStaticMesh* Mesh, const FVector& Location, const FVector& Scale, float HalfThickness,
	FRoomData* Room, float ZAdjust, UMaterialInterface* Material)
{
	if (!Mesh)
	{
		return nullptr;
	}
	const int32 Serial = TakeComponentSerial();
	UStaticMeshComponent* Floor = NewPieceMesh(Mesh, MakePieceName(TEXT("FloorMesh"), Serial),
		FTransform(FRotator::ZeroRotator, FVector(Location.X, Location.Y, Location.Z + ZAdjust), Scale));
	if (!Floor)
	{
		return nullptr;
	}
	Floor->ComponentTags.Add(FName(TEXT("GeneratedFloor")));
	SetMaterialOnAllSlots(Floor, Material);
	Floor->RegisterComponent();

	UBoxComponent* Box = NewObject<UBoxComponent>(this, FName(MakePieceName(TEXT("FloorCol"), Serial)));
	if (!Box)
	{
		return Floor;
	}
	// The box's top face is the slab's top, however thin the mesh; a tiny tile still gets a box 10 wide.
	const FBoxSphereBounds Bounds = Mesh->GetBounds();
	// With Location.Z 300 and HalfThickness 2, Half becomes 5 and the box centre 295, so it spans
	// 290 to 300.
	const double Half = FMath::Max(static_cast<double>(HalfThickness), 5.0);
	Box->SetMobility(EComponentMobility::Movable);
	Box->SetupAttachment(GetRootComponent());
	Box->InitBoxExtent(FVector(FMath::Max(Scale.X * Bounds.BoxExtent.X, 5.0), FMath::Max(Scale.Y * Bounds.BoxExtent.Y, 5.0), Half));
	Box->SetWorldLocation(FVector(Location.X + Scale.X * Bounds.Origin.X, Location.Y + Scale.Y * Bounds.Origin.Y, Location.Z - Half));
	Box->SetGenerateOverlapEvents(false);
	Box->SetCollisionEnabled(ECollisionEnabled::QueryAndPhysics);
	Box->SetCollisionObjectType(ECC_WorldStatic);
	Box->SetCollisionResponseToAllChannels(ECR_Block);
	Box->ComponentTags.Add(FName(TEXT("GeneratedWalkable")));
	Box->RegisterComponent();
	if (Room)
	{
		Room->CollisionBoxes.Add(Box);
	}
	return Floor;
}

// Both outputs are cleared first and filled only once their component is registered, so a non-null
// return can still come with a null box or backface; check each one separately.
UStaticMeshComponent* AOstrelLevelGenerator::SpawnWallWithThinCollision(UStaticMesh* Mesh, const FVector& Location, const FRotator& Rotation,
	const FVector& Scale, float Thickness, UBoxComponent*& OutBox, UStaticMeshComponent*& OutBackface)
{
	OutBox = nullptr;
	OutBackface = nullptr;
	if (!Mesh)
	{
		return nullptr;
	}
	const int32 Serial = TakeComponentSerial();
	const FTransform Transform(Rotation, Location, Scale);
	UStaticMeshComponent* Front = NewPieceMesh(Mesh, MakePieceName(TEXT("WallMesh"), Serial), Transform);
	if (!Front)
	{
		UE_LOG(LogTemp, Warning, TEXT("SpawnWallWithThinCollision: Failed to create MeshComponent"));
		return nullptr;
	}
	Front->SetForceDisableNanite(true);
	Front->RegisterComponent();
	if (!Front->IsRegistered())
	{
		UE_LOG(LogTemp, Warning, TEXT("SpawnWallWithThinCollision: MeshComponent failed to register"));
		return Front;
	}

	// The panel seen from behind, so a one-sided wall mesh closes the room from both sides.
	if (UStaticMeshComponent* Back = NewPieceMesh(Mesh, MakePieceName(TEXT("WallBackfaceMesh"), Serial), Transform))
	{
		Back->SetForceDisableNanite(true);
		Back->SetReverseCulling(true);
		Back->RegisterComponent();
		OutBackface = Back;
	}

	UBoxComponent* Box = NewObject<UBoxComponent>(this, FName(MakePieceName(TEXT("WallBox"), Serial)));
	if (!Box)
	{
		return Front;
	}
	// However thin the panel, the box is at least max(Thickness, 50) thick, centred on it.
	const FBoxSphereBounds Bounds = Mesh->GetBounds();
	// Thickness runs along the panel's local Y. A Thickness of 20 is raised to 50, giving a half
	// extent of 25; a panel whose scaled half depth is 40 keeps 40.
	const FVector Extent(Scale.X * Bounds.BoxExtent.X, FMath::Max(0.5 * FMath::Max(static_cast<double>(Thickness), 50.0), Scale.Y * Bounds.BoxExtent.Y),
		Scale.Z * Bounds.BoxExtent.Z);
	// Scaled, rotated, then moved, as the mesh transform does, so the box also fits a panel whose
	// pivot is off centre.
	const FVector Centre = Location + Rotation.RotateVector(Bounds.Origin * Scale);
	Box->SetMobility(EComponentMobility::Movable);
	Box->SetupAttachment(GetRootComponent());
	// A mirrored panel has a negative scale: -2 times 50 gives -100, while a box extent must be
	// positive.
	Box->InitBoxExtent(FVector(FMath::Abs(Extent.X), FMath::Abs(Extent.Y), FMath::Abs(Extent.Z)));
	Box->SetWorldLocationAndRotation(Centre, Rotation);
	Box->SetGenerateOverlapEvents(false);
	Box->SetCollisionEnabled(ECollisionEnabled::QueryAndPhysics);
	Box->SetCollisionProfileName(FName(TEXT("BlockAll")));
	if (WallPhysicsMaterial)
	{
		Box->SetPhysMaterialOverride(WallPhysicsMaterial);
	}
	Box->RegisterComponent();
	OutBox = Box;
	return Front;
}

// Adds no box, so the piece never blocks.
UStaticMeshComponent* AOstrelLevelGenerator::SpawnMeshComponent(UStaticMesh* Mesh, const FVector& Location, const FRotator& Rotation, const FVector& Scale)
{
	if (!Mesh)
	{
		return nullptr;
	}
	UStaticMeshComponent* Component =
		NewPieceMesh(Mesh, MakePieceName(TEXT("MeshComponent"), TakeComponentSerial()), FTransform(Rotation, Location, Scale));
	if (!Component)
	{
		return nullptr;
	}
	const FVector Extent = Mesh->GetBounds().BoxExtent;
	// The extent is the unscaled half size, so a flat plane with 0 on one axis qualifies at
	// whatever Scale it is placed.
	if (FMath::Min3(Extent.X, Extent.Y, Extent.Z) < 0.1)
	{
		Component->SetForceDisableNanite(true);
	}
	Component->RegisterComponent();
	return Component;
}
