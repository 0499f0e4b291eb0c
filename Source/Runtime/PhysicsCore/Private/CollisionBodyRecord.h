#pragma once

#include "PhysicsCore/CollisionScene.h"
#include "PhysicsCore/Private/TriangleMeshShape.h"

#include <memory>

// What the scene keeps per registered body.
struct FCollisionScene::FBodyRecord
{
	FCollisionBodyDesc Desc;
	uint32 Serial = 0;
	uint64 Order = 0;
	bool bInUse = false;
	// Into the scene's primitives; in instance order for instanced boxes.
	TArray<int32> PrimitiveIndices;
	std::unique_ptr<PhysicsCore::FTriangleMeshShape> Mesh;
	FBox Bounds;
};
