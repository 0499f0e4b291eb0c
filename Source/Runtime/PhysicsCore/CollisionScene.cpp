/*
 * Keeps the bodies of the collision world and the primitives and broad-phase proxies made from
 * them in step. A description is validated, copied into a body slot and turned into primitives,
 * each of which gets a leaf in the tree; later edits update the record first, then its primitives,
 * proxies and bounds. Bodies and primitives live in vectors whose freed slots are reused, so they
 * refer to each other by index, and handles carry a serial to tell an old body from a new one in
 * the same slot. Changes to static bodies can also be recorded as boxes for a caller to collect.
 */
#include "PhysicsCore/CollisionScene.h"

#include "Core/Logging.h"
#include "PhysicsCore/Private/CollisionBodyRecord.h"
#include "PhysicsCore/Private/CollisionPrimitive.h"
#include "PhysicsCore/Private/TriangleMeshShape.h"

DEFINE_LOG_CATEGORY_STATIC(LogCollision, Log, All);

using PhysicsCore::FCollisionPrimitive;
using PhysicsCore::FTriangleMeshShape;

// Defined here rather than in the header, because the vectors hold types that are only declared
// there and must be complete to be constructed and destroyed.
FCollisionScene::FCollisionScene() = default;
FCollisionScene::~FCollisionScene() = default;

FCollisionScene::FBodyRecord* FCollisionScene::FindRecord(FCollisionBodyHandle Handle)
{
	if (Handle.Index < 0 || Handle.Index >= static_cast<int32>(Bodies.size()))
	{
		return nullptr;
	}
	FBodyRecord& Record = Bodies[static_cast<size_t>(Handle.Index)];
	// The index alone is not enough: after a slot is reused, an old handle still points at it, but
	// its serial no longer matches.
	return Record.bInUse && Record.Serial == Handle.Serial ? &Record : nullptr;
}

const FCollisionScene::FBodyRecord* FCollisionScene::FindRecord(FCollisionBodyHandle Handle) const
{
	return const_cast<FCollisionScene*>(this)->FindRecord(Handle);
}

// Gives the first problem found as text for the caller's warning, or an empty string when the
// description can be used.
FString FCollisionScene::ValidateDesc(const FCollisionBodyDesc& Desc)
{
	if (Desc.Transform.ContainsNaN())
	{
		return FString(TEXT("the transform is not finite"));
	}
	if (!IsValidCollisionChannel(Desc.Settings.ObjectType))
	{
		return FString::Printf(TEXT("object type %d is not a collision channel"), static_cast<int32>(Desc.Settings.ObjectType));
	}
	return Desc.Geometry.Validate();
}

// Growing the vector can move every primitive, so take references only after this call. A reused
// slot still holds old data, and callers overwrite it with a fresh primitive.
int32 FCollisionScene::AllocatePrimitive()
{
	if (!FreePrimitives.IsEmpty())
	{
		return FreePrimitives.Pop();
	}
	Primitives.emplace_back();
	return static_cast<int32>(Primitives.size()) - 1;
}

// Writes the world-space shape into the primitive from the record's current description. For a
// mesh, Record.Mesh must already be built; for instanced boxes, Item must be a valid index into
// Instances. The tree is not touched, so the caller has to create or move the proxy afterwards.
void FCollisionScene::PlacePrimitive(const FBodyRecord& Record, int32 PrimitiveIndex, int32 Item)
{
	FCollisionPrimitive& Primitive = Primitives[static_cast<size_t>(PrimitiveIndex)];
	const FCollisionGeometry& Geometry = Record.Desc.Geometry;
	Primitive.Item = Item;
	switch (Geometry.Shape)
	{
	case ECollisionBodyShape::Sphere:
		Primitive.SetSphere(Record.Desc.Transform, Geometry.SphereRadius);
		break;
	case ECollisionBodyShape::Capsule:
		Primitive.SetCapsule(Record.Desc.Transform, Geometry.CapsuleRadius, Geometry.CapsuleHalfHeight);
		break;
	case ECollisionBodyShape::TriangleMesh:
		Primitive.SetMesh(Record.Mesh.get());
		break;
	case ECollisionBodyShape::InstancedBoxes:
		// The instance transform is relative to the body, so it is combined with the body's
		// transform to place the box in the world.
		Primitive.SetBox(Geometry.Instances[Item] * Record.Desc.Transform, Geometry.BoxHalfExtent);
		break;
	case ECollisionBodyShape::Box:
	default:
		Primitive.SetBox(Record.Desc.Transform, Geometry.BoxHalfExtent);
		break;
	}
}

// Expects a record with no primitives, since new indices are appended. One primitive is made per
// instance for instanced boxes and at most one for other shapes, so the position in
// PrimitiveIndices is also the instance index.
void FCollisionScene::BuildPrimitives(FBodyRecord& Record, int32 BodyIndex, TArray<int32>* Deferred)
{
	const FCollisionGeometry& Geometry = Record.Desc.Geometry;
	int32 Count = 1;
	if (Geometry.Shape == ECollisionBodyShape::TriangleMesh)
	{
		Record.Mesh = std::make_unique<FTriangleMeshShape>();
		Record.Mesh->Build(Geometry.Vertices, Geometry.Indices, Record.Desc.Transform);
		// A mesh with no triangles left gets no primitive. The body still exists and its handle
		// works, but its bounds stay empty.
		Count = Record.Mesh->IsEmpty() ? 0 : 1;
	}
	else if (Geometry.Shape == ECollisionBodyShape::InstancedBoxes)
	{
		Count = Geometry.Instances.Num();
	}
	for (int32 Index = 0; Index < Count; ++Index)
	{
		const int32 PrimitiveIndex = AllocatePrimitive();
		FCollisionPrimitive& Primitive = Primitives[static_cast<size_t>(PrimitiveIndex)];
		Primitive = FCollisionPrimitive();
		Primitive.SetFilter(Record.Desc);
		Primitive.BodyIndex = BodyIndex;
		// All primitives of a body share its registration order, which decides between equally
		// near results.
		Primitive.Order = Record.Order;
		PlacePrimitive(Record, PrimitiveIndex, Geometry.Shape == ECollisionBodyShape::InstancedBoxes ? Index : INDEX_NONE);
		if (Deferred)
		{
			Deferred->Add(PrimitiveIndex);
		}
		else
		{
			// Runs after PlacePrimitive, because the leaf is created from the bounds set there.
			Primitives[static_cast<size_t>(PrimitiveIndex)].ProxyId = Tree.CreateProxy(Primitive.Bounds, PrimitiveIndex);
		}
		Record.PrimitiveIndices.Add(PrimitiveIndex);
	}
	RefreshBodyBounds(Record);
}

// With Proxies, the slots are freed while the tree still has leaves naming them. The caller must
// destroy those proxies before a query runs or a slot is taken again.
void FCollisionScene::DestroyPrimitives(FBodyRecord& Record, TArray<int32>* Proxies)
{
	for (const int32 PrimitiveIndex : Record.PrimitiveIndices)
	{
		FCollisionPrimitive& Primitive = Primitives[static_cast<size_t>(PrimitiveIndex)];
		if (Proxies)
		{
			Proxies->Add(Primitive.ProxyId);
		}
		else
		{
			Tree.DestroyProxy(Primitive.ProxyId);
		}
		// A free slot is made afresh when it is taken again; only its mesh pointer would dangle.
		Primitive.Mesh = nullptr;
		FreePrimitives.Add(PrimitiveIndex);
	}
	Record.PrimitiveIndices.Reset();
	Record.Mesh.reset();
	Record.Bounds = FBox();
}

void FCollisionScene::RefreshBodyBounds(FBodyRecord& Record)
{
	// Starts from an empty box, so bounds can shrink as well as grow. The primitives must have
	// been placed already.
	Record.Bounds = FBox();
	for (const int32 PrimitiveIndex : Record.PrimitiveIndices)
	{
		Record.Bounds += Primitives[static_cast<size_t>(PrimitiveIndex)].Bounds;
	}
}

// Records the body's current bounds, so editing methods call it before the change for the space
// left and after it for the space taken. Bodies without shapes, of another object type or with
// collision off add nothing.
void FCollisionScene::NoteStaticChange(const FBodyRecord& Record)
{
	if (bRecordStaticChanges && Record.Bounds.IsValid && Record.Desc.Settings.ObjectType == ECC_WorldStatic &&
		Record.Desc.Settings.CollisionEnabled != ECollisionEnabled::NoCollision)
	{
		StaticChanges.Add(Record.Bounds);
	}
}

void FCollisionScene::SetRecordStaticChanges(bool bRecord)
{
	bRecordStaticChanges = bRecord;
	if (!bRecord)
	{
		// Turning recording off also drops the boxes not yet taken.
		StaticChanges.Empty();
	}
}

void FCollisionScene::TakeStaticChanges(TArray<FBox>& OutChanged)
{
	OutChanged = std::move(StaticChanges);
	// A moved-from array should not be relied on to be empty, so it is reset before new changes
	// are added.
	StaticChanges.Reset();
}

FCollisionBodyHandle FCollisionScene::AddBody(const FCollisionBodyDesc& Desc)
{
	return AddRecord(Desc, nullptr);
}

// Handles match Descs by position. If the second of three is refused, its handle is invalid and
// the primitives of the other two still go into the tree together.
TArray<FCollisionBodyHandle> FCollisionScene::AddBodies(const TArray<FCollisionBodyDesc>& Descs)
{
	TArray<FCollisionBodyHandle> Handles;
	Handles.Reserve(Descs.Num());
	TArray<int32> Deferred;
	for (const FCollisionBodyDesc& Desc : Descs)
	{
		Handles.Add(AddRecord(Desc, &Deferred));
	}
	TArray<FBox> Bounds;
	Bounds.Reserve(Deferred.Num());
	for (const int32 PrimitiveIndex : Deferred)
	{
		// Read by index once all bodies are built, as the vector may have moved while they were
		// added.
		Bounds.Add(Primitives[static_cast<size_t>(PrimitiveIndex)].Bounds);
	}
	TArray<int32> ProxyIds;
	Tree.CreateProxies(Bounds, Deferred, ProxyIds);
	for (int32 Index = 0; Index < Deferred.Num(); ++Index)
	{
		// Proxy ids come back in the order of Deferred. Each primitive needs its own for later
		// moves and removal.
		Primitives[static_cast<size_t>(Deferred[Index])].ProxyId = ProxyIds[Index];
	}
	return Handles;
}

FCollisionBodyHandle FCollisionScene::AddRecord(const FCollisionBodyDesc& Desc, TArray<int32>* Deferred)
{
	// Checked before a slot is taken, so a refused description leaves the scene unchanged.
	const FString Problem = ValidateDesc(Desc);
	if (!Problem.IsEmpty())
	{
		UE_LOG(LogCollision, Warning, TEXT("Collision body refused: %s."), *Problem);
		return FCollisionBodyHandle();
	}
	int32 BodyIndex;
	if (!FreeBodies.IsEmpty())
	{
		BodyIndex = FreeBodies.Pop();
	}
	else
	{
		Bodies.emplace_back();
		BodyIndex = static_cast<int32>(Bodies.size()) - 1;
	}
	FBodyRecord& Record = Bodies[static_cast<size_t>(BodyIndex)];
	Record.Desc = Desc;
	Record.bInUse = true;
	// The counter only goes up and is not tied to the slot, so a new body in a reused slot still
	// ranks after those registered earlier.
	Record.Order = NextOrder++;
	BuildPrimitives(Record, BodyIndex, Deferred);
	// Comes after the build, which is what fills in the bounds.
	NoteStaticChange(Record);
	++NumBodies;
	return FCollisionBodyHandle{BodyIndex, Record.Serial};
}

bool FCollisionScene::RemoveBody(FCollisionBodyHandle Handle)
{
	FBodyRecord* Record = FindRecord(Handle);
	if (Record == nullptr)
	{
		return false;
	}
	// Must come first, because destroying the primitives clears the bounds this records.
	NoteStaticChange(*Record);
	DestroyPrimitives(*Record);
	ReleaseRecord(*Record, Handle.Index);
	return true;
}

int32 FCollisionScene::RemoveBodies(const TArray<FCollisionBodyHandle>& Handles)
{
	TArray<int32> Proxies;
	int32 Removed = 0;
	for (const FCollisionBodyHandle& Handle : Handles)
	{
		if (FBodyRecord* Record = FindRecord(Handle))
		{
			NoteStaticChange(*Record);
			DestroyPrimitives(*Record, &Proxies);
			// Releasing inside the loop changes the serial, so a handle listed twice is removed
			// and counted once.
			ReleaseRecord(*Record, Handle.Index);
			++Removed;
		}
	}
	Tree.DestroyProxies(Proxies);
	return Removed;
}

// The primitives must be gone by now: this frees the body slot for reuse but does not touch the
// tree or PrimitiveIndices.
void FCollisionScene::ReleaseRecord(FBodyRecord& Record, int32 BodyIndex)
{
	// The slot keeps the rest of its description until it is reused; what holds memory goes now.
	FCollisionGeometry& Geometry = Record.Desc.Geometry;
	Geometry.Vertices.Empty();
	Geometry.Indices.Empty();
	Geometry.Instances.Empty();
	Record.bInUse = false;
	// A new serial makes every handle to the old body stale, even once the slot is reused.
	++Record.Serial;
	FreeBodies.Add(BodyIndex);
	--NumBodies;
}

bool FCollisionScene::IsValidBody(FCollisionBodyHandle Handle) const
{
	return FindRecord(Handle) != nullptr;
}

bool FCollisionScene::SetBodyTransform(FCollisionBodyHandle Handle, const FTransform& Transform)
{
	FBodyRecord* Record = FindRecord(Handle);
	if (Record == nullptr || Transform.ContainsNaN())
	{
		return false;
	}
	NoteStaticChange(*Record);
	Record->Desc.Transform = Transform;
	if (Record->Desc.Geometry.Shape == ECollisionBodyShape::TriangleMesh)
	{
		// World-space triangles are rebuilt; a mesh whose triangles all vanish under the new scale loses its leaf.
		DestroyPrimitives(*Record);
		// The transform was stored above, so the new triangles use it. Handle and registration
		// order survive the rebuild.
		BuildPrimitives(*Record, Handle.Index);
		NoteStaticChange(*Record);
		return true;
	}
	for (const int32 PrimitiveIndex : Record->PrimitiveIndices)
	{
		// Other shapes are placed again in their existing slots, with Item telling each instance
		// which relative transform is its own.
		PlacePrimitive(*Record, PrimitiveIndex, Primitives[static_cast<size_t>(PrimitiveIndex)].Item);
		const FCollisionPrimitive& Primitive = Primitives[static_cast<size_t>(PrimitiveIndex)];
		Tree.MoveProxy(Primitive.ProxyId, Primitive.Bounds);
	}
	RefreshBodyBounds(*Record);
	NoteStaticChange(*Record);
	return true;
}

bool FCollisionScene::SetBodyGeometry(FCollisionBodyHandle Handle, const FCollisionGeometry& Geometry)
{
	FBodyRecord* Record = FindRecord(Handle);
	if (Record == nullptr)
	{
		return false;
	}
	// Validated before anything is destroyed, so a refused geometry leaves the old shape in place.
	const FString Problem = Geometry.Validate();
	if (!Problem.IsEmpty())
	{
		UE_LOG(LogCollision, Warning, TEXT("Collision geometry refused: %s."), *Problem);
		return false;
	}
	NoteStaticChange(*Record);
	DestroyPrimitives(*Record);
	Record->Desc.Geometry = Geometry;
	BuildPrimitives(*Record, Handle.Index);
	NoteStaticChange(*Record);
	return true;
}

bool FCollisionScene::SetBodySettings(FCollisionBodyHandle Handle, const FCollisionBodySettings& Settings)
{
	FBodyRecord* Record = FindRecord(Handle);
	if (Record == nullptr || !IsValidCollisionChannel(Settings.ObjectType))
	{
		return false;
	}
	// Both notes are needed. A body going from WorldStatic to another type is recorded only by
	// this one, and a body going the other way only by the one after the change.
	NoteStaticChange(*Record);
	Record->Desc.Settings = Settings;
	for (const int32 PrimitiveIndex : Record->PrimitiveIndices)
	{
		// Filters are stored in the primitives, so new settings leave the shapes, bounds and
		// proxies alone.
		Primitives[static_cast<size_t>(PrimitiveIndex)].SetFilter(Record->Desc);
	}
	NoteStaticChange(*Record);
	return true;
}

int32 FCollisionScene::AddInstance(FCollisionBodyHandle Handle, const FTransform& RelativeTransform)
{
	FBodyRecord* Record = FindRecord(Handle);
	if (Record == nullptr || Record->Desc.Geometry.Shape != ECollisionBodyShape::InstancedBoxes || RelativeTransform.ContainsNaN())
	{
		return INDEX_NONE;
	}
	// The instance and its primitive are both appended, which keeps the two arrays aligned and
	// makes Item the index to return.
	const int32 Item = Record->Desc.Geometry.Instances.Add(RelativeTransform);
	const int32 PrimitiveIndex = AllocatePrimitive();
	FCollisionPrimitive& Primitive = Primitives[static_cast<size_t>(PrimitiveIndex)];
	Primitive = FCollisionPrimitive();
	Primitive.SetFilter(Record->Desc);
	Primitive.BodyIndex = Handle.Index;
	Primitive.Order = Record->Order;
	PlacePrimitive(*Record, PrimitiveIndex, Item);
	Primitives[static_cast<size_t>(PrimitiveIndex)].ProxyId = Tree.CreateProxy(Primitive.Bounds, PrimitiveIndex);
	Record->PrimitiveIndices.Add(PrimitiveIndex);
	RefreshBodyBounds(*Record);
	// One note is enough here, as the new bounds also contain the old ones.
	NoteStaticChange(*Record);
	return Item;
}

bool FCollisionScene::RemoveInstance(FCollisionBodyHandle Handle, int32 InstanceIndex)
{
	FBodyRecord* Record = FindRecord(Handle);
	if (Record == nullptr || Record->Desc.Geometry.Shape != ECollisionBodyShape::InstancedBoxes ||
		!Record->PrimitiveIndices.IsValidIndex(InstanceIndex))
	{
		return false;
	}
	// Noted only before the removal, since the remaining instances lie within these bounds.
	NoteStaticChange(*Record);
	const int32 PrimitiveIndex = Record->PrimitiveIndices[InstanceIndex];
	Tree.DestroyProxy(Primitives[static_cast<size_t>(PrimitiveIndex)].ProxyId);
	Primitives[static_cast<size_t>(PrimitiveIndex)] = FCollisionPrimitive();
	FreePrimitives.Add(PrimitiveIndex);
	Record->PrimitiveIndices.RemoveAt(InstanceIndex);
	// Both arrays drop the same position and keep their order, so the remaining instances still
	// line up with their primitives.
	Record->Desc.Geometry.Instances.RemoveAt(InstanceIndex);
	for (int32 Item = InstanceIndex; Item < Record->PrimitiveIndices.Num(); ++Item)
	{
		// Later instances move down by one: removing 1 from four leaves old items 2 and 3 as 1 and
		// 2. Without this, the next body move would place them with the wrong relative transform.
		Primitives[static_cast<size_t>(Record->PrimitiveIndices[Item])].Item = Item;
	}
	RefreshBodyBounds(*Record);
	return true;
}

bool FCollisionScene::SetInstanceTransform(FCollisionBodyHandle Handle, int32 InstanceIndex, const FTransform& RelativeTransform)
{
	FBodyRecord* Record = FindRecord(Handle);
	if (Record == nullptr || Record->Desc.Geometry.Shape != ECollisionBodyShape::InstancedBoxes ||
		!Record->PrimitiveIndices.IsValidIndex(InstanceIndex) || RelativeTransform.ContainsNaN())
	{
		return false;
	}
	NoteStaticChange(*Record);
	Record->Desc.Geometry.Instances[InstanceIndex] = RelativeTransform;
	const int32 PrimitiveIndex = Record->PrimitiveIndices[InstanceIndex];
	PlacePrimitive(*Record, PrimitiveIndex, InstanceIndex);
	const FCollisionPrimitive& Primitive = Primitives[static_cast<size_t>(PrimitiveIndex)];
	// Only this instance's leaf moves; the body's bounds are then rebuilt from all of its
	// instances.
	Tree.MoveProxy(Primitive.ProxyId, Primitive.Bounds);
	RefreshBodyBounds(*Record);
	NoteStaticChange(*Record);
	return true;
}

const FCollisionBodyDesc* FCollisionScene::GetBodyDesc(FCollisionBodyHandle Handle) const
{
	const FBodyRecord* Record = FindRecord(Handle);
	// Points into the body storage, so use it at once: adding a body can move the records, and
	// removing this one empties its geometry arrays.
	return Record != nullptr ? &Record->Desc : nullptr;
}

FBox FCollisionScene::GetBodyBounds(FCollisionBodyHandle Handle) const
{
	const FBodyRecord* Record = FindRecord(Handle);
	return Record != nullptr ? Record->Bounds : FBox();
}
