// Scene queries of the runtime's collision scene and of Bullet's collision world on the same 400 generated rooms, side
// by side: line traces, short rays in open air that hit nothing (where a fixed cost per query shows), sphere and
// capsule sweeps, and registering then removing one room (Bullet with its pairing deferred, as a static world sets
// it). Bullet runs in both of the set-ups its users take for
// static level geometry: one box shape per box (dynamic AABB tree broad phase), and one static triangle mesh per room
// (its BVH triangle mesh shape); whichever is faster for a query kind is the yardstick there. Before the timings,
// every world answers the same queries once and any disagreement is printed, so the figures measure the same work.

#include "PhysicsCore/CollisionScene.h"
#include "RoomGridWorkload.h"

#include <benchmark/benchmark.h>
#include <btBulletCollisionCommon.h>

#include <cstdio>
#include <memory>
#include <vector>

namespace
{
constexpr int32 NumQueries = 1 << 16;

const TArray<FBenchmarkRay>& GetLineRays()
{
	static const TArray<FBenchmarkRay> Rays = RoomGridWorkload::MakeRays(4242, NumQueries, 500.0, 5000.0, 20.0, 330.0, FVector(1.0));
	return Rays;
}

// Up to a metre long from starts more than that clear of every box: the look and use traces of a player in the open.
const TArray<FBenchmarkRay>& GetShortOpenAirRays()
{
	static const TArray<FBenchmarkRay> Rays = RoomGridWorkload::MakeRays(99, NumQueries, 20.0, 100.0, 130.0, 220.0, FVector(110.0));
	return Rays;
}

// Sweeps are shorter, as the game's are (movement and drop placement), and start high enough for a standing capsule,
// clear of every box by the capsule's size.
const TArray<FBenchmarkRay>& GetSweepRays()
{
	static const TArray<FBenchmarkRay> Rays = RoomGridWorkload::MakeRays(777, NumQueries, 100.0, 1000.0, 100.0, 250.0, FVector(35.0, 35.0, 97.0));
	return Rays;
}

FQuat BoxRotation(const FBenchmarkBox& Box)
{
	return FRotator(0.0, Box.Yaw, 0.0).Quaternion();
}

class FOstrelWorld
{
public:
	FOstrelWorld()
	{
		for (const FBenchmarkBox& Box : RoomGridWorkload::GetAllBoxes())
		{
			AddBox(Box);
		}
	}

	FCollisionBodyDesc MakeBoxDesc(const FBenchmarkBox& Box) const
	{
		FCollisionBodyDesc Desc;
		Desc.Geometry = FCollisionGeometry::MakeBox(Box.HalfExtent);
		Desc.Transform = FTransform(BoxRotation(Box), Box.Center);
		Desc.Settings = BlockAll;
		return Desc;
	}

	FCollisionBodyHandle AddBox(const FBenchmarkBox& Box) { return Scene.AddBody(MakeBoxDesc(Box)); }

	FCollisionBodySettings BlockAll = [] {
		FCollisionBodySettings Settings;
		FCollisionBodySettings::FromProfile(FName(TEXT("BlockAll")), Settings);
		return Settings;
	}();
	FCollisionScene Scene;
};

btVector3 ToBullet(const FVector& V)
{
	return btVector3(static_cast<btScalar>(V.X), static_cast<btScalar>(V.Y), static_cast<btScalar>(V.Z));
}

btTransform ToBullet(const FBenchmarkBox& Box)
{
	const FQuat Rotation = BoxRotation(Box);
	return btTransform(btQuaternion(static_cast<btScalar>(Rotation.X), static_cast<btScalar>(Rotation.Y), static_cast<btScalar>(Rotation.Z),
						   static_cast<btScalar>(Rotation.W)),
		ToBullet(Box.Center));
}

// A world of static geometry has no pairs to find: a new proxy is not collided with the trees as it enters (its
// pairs would be found at the next pair update, which a static world never asks for), so registering costs Bullet
// only its tree insertion, as at its best.
void DeferPairing(btDbvtBroadphase& Broadphase)
{
	Broadphase.m_deferedcollide = true;
}

class FBulletWorld
{
public:
	FBulletWorld()
		: Dispatcher(&Configuration), World(&Dispatcher, &Broadphase, &Configuration)
	{
		DeferPairing(Broadphase);
		for (const FBenchmarkBox& Box : RoomGridWorkload::GetAllBoxes())
		{
			AddBox(Box);
		}
		World.updateAabbs();
		// Bullet's best case: its trees rebuilt top-down once everything is in.
		Broadphase.optimize();
	}

	~FBulletWorld()
	{
		while (!Objects.empty())
		{
			RemoveLast();
		}
	}

	void AddBox(const FBenchmarkBox& Box)
	{
		Shapes.push_back(std::make_unique<btBoxShape>(ToBullet(Box.HalfExtent)));
		Objects.push_back(std::make_unique<btCollisionObject>());
		btCollisionObject& Object = *Objects.back();
		Object.setWorldTransform(ToBullet(Box));
		Object.setCollisionShape(Shapes.back().get());
		Object.setCollisionFlags(btCollisionObject::CF_STATIC_OBJECT);
		World.addCollisionObject(&Object, btBroadphaseProxy::StaticFilter, btBroadphaseProxy::AllFilter ^ btBroadphaseProxy::StaticFilter);
	}

	void RemoveLast()
	{
		World.removeCollisionObject(Objects.back().get());
		Objects.pop_back();
		Shapes.pop_back();
	}

	btDefaultCollisionConfiguration Configuration;
	btCollisionDispatcher Dispatcher;
	btDbvtBroadphase Broadphase;
	btCollisionWorld World;
	std::vector<std::unique_ptr<btBoxShape>> Shapes;
	std::vector<std::unique_ptr<btCollisionObject>> Objects;
};

// One room as Bullet's users build static level geometry: every box's twelve triangles in one mesh, under one static
// BVH triangle mesh shape.
class FBulletRoomMesh
{
public:
	explicit FBulletRoomMesh(const TArray<FBenchmarkBox>& Boxes)
	{
		static const int32 Faces[6][4] = {{0, 1, 3, 2}, {4, 6, 7, 5}, {0, 4, 5, 1}, {2, 3, 7, 6}, {0, 2, 6, 4}, {1, 5, 7, 3}};
		for (const FBenchmarkBox& Box : Boxes)
		{
			const btTransform Transform = ToBullet(Box);
			btVector3 Corners[8];
			for (int32 Corner = 0; Corner < 8; ++Corner)
			{
				const FVector Local((Corner & 4) ? Box.HalfExtent.X : -Box.HalfExtent.X, (Corner & 2) ? Box.HalfExtent.Y : -Box.HalfExtent.Y,
					(Corner & 1) ? Box.HalfExtent.Z : -Box.HalfExtent.Z);
				Corners[Corner] = Transform * ToBullet(Local);
			}
			for (const auto& Face : Faces)
			{
				Mesh.addTriangle(Corners[Face[0]], Corners[Face[1]], Corners[Face[2]]);
				Mesh.addTriangle(Corners[Face[0]], Corners[Face[2]], Corners[Face[3]]);
			}
		}
		Shape = std::make_unique<btBvhTriangleMeshShape>(&Mesh, true);
		Object.setCollisionShape(Shape.get());
		Object.setCollisionFlags(btCollisionObject::CF_STATIC_OBJECT);
	}

	btTriangleMesh Mesh;
	std::unique_ptr<btBvhTriangleMeshShape> Shape;
	btCollisionObject Object;
};

class FBulletRoomMeshWorld
{
public:
	FBulletRoomMeshWorld() : Dispatcher(&Configuration), World(&Dispatcher, &Broadphase, &Configuration)
	{
		DeferPairing(Broadphase);
		for (int32 Y = 0; Y < RoomGridWorkload::GridSize; ++Y)
		{
			for (int32 X = 0; X < RoomGridWorkload::GridSize; ++X)
			{
				AddRoom(RoomGridWorkload::MakeRoom(X, Y));
			}
		}
		World.updateAabbs();
		Broadphase.optimize();
	}

	~FBulletRoomMeshWorld()
	{
		while (!Rooms.empty())
		{
			RemoveLast();
		}
	}

	void AddRoom(const TArray<FBenchmarkBox>& Boxes)
	{
		Rooms.push_back(std::make_unique<FBulletRoomMesh>(Boxes));
		World.addCollisionObject(&Rooms.back()->Object, btBroadphaseProxy::StaticFilter, btBroadphaseProxy::AllFilter ^ btBroadphaseProxy::StaticFilter);
	}

	void RemoveLast()
	{
		World.removeCollisionObject(&Rooms.back()->Object);
		Rooms.pop_back();
	}

	btDefaultCollisionConfiguration Configuration;
	btCollisionDispatcher Dispatcher;
	btDbvtBroadphase Broadphase;
	btCollisionWorld World;
	std::vector<std::unique_ptr<FBulletRoomMesh>> Rooms;
};

FBulletRoomMeshWorld& GetBulletRoomMeshWorld()
{
	static FBulletRoomMeshWorld World;
	return World;
}

FOstrelWorld& GetOstrelWorld()
{
	static FOstrelWorld World;
	return World;
}

FBulletWorld& GetBulletWorld()
{
	static FBulletWorld World;
	return World;
}

bool OstrelLine(const FBenchmarkRay& Ray, double& OutDistance)
{
	FHitResult Hit;
	const bool bHit = GetOstrelWorld().Scene.LineTraceSingleByChannel(Hit, Ray.Start, Ray.End, ECC_Visibility);
	OutDistance = Hit.Distance;
	return bHit;
}

bool BulletLineIn(btCollisionWorld& World, const FBenchmarkRay& Ray, double& OutDistance)
{
	const btVector3 From = ToBullet(Ray.Start);
	const btVector3 To = ToBullet(Ray.End);
	btCollisionWorld::ClosestRayResultCallback Callback(From, To);
	World.rayTest(From, To, Callback);
	OutDistance = Callback.m_closestHitFraction * (Ray.End - Ray.Start).Size();
	return Callback.hasHit();
}

bool BulletLine(const FBenchmarkRay& Ray, double& OutDistance)
{
	return BulletLineIn(GetBulletWorld().World, Ray, OutDistance);
}

bool BulletMeshLine(const FBenchmarkRay& Ray, double& OutDistance)
{
	return BulletLineIn(GetBulletRoomMeshWorld().World, Ray, OutDistance);
}

bool OstrelSweep(const FBenchmarkRay& Ray, const FCollisionShape& Shape, double& OutDistance)
{
	FHitResult Hit;
	const bool bHit = GetOstrelWorld().Scene.SweepSingleByChannel(Hit, Ray.Start, Ray.End, FQuat::Identity, ECC_Visibility, Shape);
	OutDistance = Hit.Distance;
	return bHit;
}

bool BulletSweepIn(btCollisionWorld& World, const FBenchmarkRay& Ray, const btConvexShape& Shape, double& OutDistance)
{
	const btTransform From(btQuaternion::getIdentity(), ToBullet(Ray.Start));
	const btTransform To(btQuaternion::getIdentity(), ToBullet(Ray.End));
	btCollisionWorld::ClosestConvexResultCallback Callback(From.getOrigin(), To.getOrigin());
	World.convexSweepTest(&Shape, From, To, Callback);
	OutDistance = Callback.m_closestHitFraction * (Ray.End - Ray.Start).Size();
	return Callback.hasHit();
}

bool BulletSweep(const FBenchmarkRay& Ray, const btConvexShape& Shape, double& OutDistance)
{
	return BulletSweepIn(GetBulletWorld().World, Ray, Shape, OutDistance);
}

bool BulletMeshSweep(const FBenchmarkRay& Ray, const btConvexShape& Shape, double& OutDistance)
{
	return BulletSweepIn(GetBulletRoomMeshWorld().World, Ray, Shape, OutDistance);
}

btSphereShape& BulletSphere()
{
	static btSphereShape Sphere(20.0f);
	return Sphere;
}

btCapsuleShapeZ& BulletCapsule()
{
	// Bullet's capsule height is the distance between its hemisphere centres.
	static btCapsuleShapeZ Capsule(34.0f, 2.0f * (96.0f - 34.0f));
	return Capsule;
}

template <typename FOstrel, typename FBullet>
void CompareWorlds(const char* What, const TArray<FBenchmarkRay>& Rays, int32 Count, FOstrel&& Ostrel, FBullet&& Bullet)
{
	int32 HitCount = 0;
	int32 Disagreements = 0;
	for (int32 Index = 0; Index < Count; ++Index)
	{
		double OstrelDistance = 0.0;
		double BulletDistance = 0.0;
		const bool bOstrel = Ostrel(Rays[Index], OstrelDistance);
		const bool bBullet = Bullet(Rays[Index], BulletDistance);
		HitCount += bOstrel ? 1 : 0;
		// Bullet works in float and sweeps with a small margin: agreement within a centimetre is agreement.
		if (bOstrel != bBullet || (bOstrel && FMath::Abs(OstrelDistance - BulletDistance) > 1.0))
		{
			++Disagreements;
		}
	}
	std::fprintf(stderr, "%s: %d of %d queries hit; the two worlds differ (one misses, or over 1 cm apart) on %d\n", What, HitCount, Count, Disagreements);
}

void CompareOnce()
{
	static bool bCompared = false;
	if (bCompared)
	{
		return;
	}
	bCompared = true;
	const FAabbTree& Tree = GetOstrelWorld().Scene.GetBroadPhase();
	std::fprintf(stderr, "Rooms: %d, boxes: %d, tree height %d, area ratio %.1f\n", RoomGridWorkload::GridSize * RoomGridWorkload::GridSize,
				 RoomGridWorkload::GetAllBoxes().Num(), Tree.GetHeight(), Tree.GetAreaRatio());
	CompareWorlds("Line traces (Bullet boxes)", GetLineRays(), 4096, OstrelLine, BulletLine);
	CompareWorlds("Line traces (Bullet room meshes)", GetLineRays(), 4096, OstrelLine, BulletMeshLine);
	CompareWorlds("Short open-air rays (Bullet boxes)", GetShortOpenAirRays(), 4096, OstrelLine, BulletLine);
	CompareWorlds("Short open-air rays (Bullet room meshes)", GetShortOpenAirRays(), 4096, OstrelLine, BulletMeshLine);
	const FCollisionShape Sphere = FCollisionShape::MakeSphere(20.0f);
	const FCollisionShape Capsule = FCollisionShape::MakeCapsule(34.0f, 96.0f);
	CompareWorlds(
		"Sphere sweeps", GetSweepRays(), 4096, [&](const FBenchmarkRay& Ray, double& Distance) { return OstrelSweep(Ray, Sphere, Distance); },
		[](const FBenchmarkRay& Ray, double& Distance) { return BulletSweep(Ray, BulletSphere(), Distance); });
	CompareWorlds(
		"Capsule sweeps", GetSweepRays(), 4096, [&](const FBenchmarkRay& Ray, double& Distance) { return OstrelSweep(Ray, Capsule, Distance); },
		[](const FBenchmarkRay& Ray, double& Distance) { return BulletSweep(Ray, BulletCapsule(), Distance); });
	CompareWorlds(
		"Sphere sweeps (Bullet room meshes)", GetSweepRays(), 4096,
		[&](const FBenchmarkRay& Ray, double& Distance) { return OstrelSweep(Ray, Sphere, Distance); },
		[](const FBenchmarkRay& Ray, double& Distance) { return BulletMeshSweep(Ray, BulletSphere(), Distance); });
	CompareWorlds(
		"Capsule sweeps (Bullet room meshes)", GetSweepRays(), 4096,
		[&](const FBenchmarkRay& Ray, double& Distance) { return OstrelSweep(Ray, Capsule, Distance); },
		[](const FBenchmarkRay& Ray, double& Distance) { return BulletMeshSweep(Ray, BulletCapsule(), Distance); });
}

template <typename FQuery>
void RunQueries(benchmark::State& State, const TArray<FBenchmarkRay>& Rays, FQuery&& Query)
{
	CompareOnce();
	int32 Index = 0;
	int64 Hits = 0;
	for (auto _ : State)
	{
		double Distance;
		Hits += Query(Rays[Index], Distance) ? 1 : 0;
		benchmark::DoNotOptimize(Distance);
		Index = (Index + 1) & (NumQueries - 1);
	}
	State.SetItemsProcessed(State.iterations());
	State.counters["HitRate"] = static_cast<double>(Hits) / static_cast<double>(State.iterations());
}

void BM_LineTrace_Ostrel(benchmark::State& State)
{
	RunQueries(State, GetLineRays(), OstrelLine);
}

void BM_LineTrace_Bullet(benchmark::State& State)
{
	RunQueries(State, GetLineRays(), BulletLine);
}

void BM_LineTrace_BulletRoomMeshes(benchmark::State& State)
{
	RunQueries(State, GetLineRays(), BulletMeshLine);
}

void BM_ShortOpenAirRay_Ostrel(benchmark::State& State)
{
	RunQueries(State, GetShortOpenAirRays(), OstrelLine);
}

void BM_ShortOpenAirRay_Bullet(benchmark::State& State)
{
	RunQueries(State, GetShortOpenAirRays(), BulletLine);
}

void BM_ShortOpenAirRay_BulletRoomMeshes(benchmark::State& State)
{
	RunQueries(State, GetShortOpenAirRays(), BulletMeshLine);
}

void BM_SphereSweep_Ostrel(benchmark::State& State)
{
	const FCollisionShape Sphere = FCollisionShape::MakeSphere(20.0f);
	RunQueries(State, GetSweepRays(), [&](const FBenchmarkRay& Ray, double& Distance) { return OstrelSweep(Ray, Sphere, Distance); });
}

void BM_SphereSweep_Bullet(benchmark::State& State)
{
	RunQueries(State, GetSweepRays(), [](const FBenchmarkRay& Ray, double& Distance) { return BulletSweep(Ray, BulletSphere(), Distance); });
}

void BM_SphereSweep_BulletRoomMeshes(benchmark::State& State)
{
	RunQueries(State, GetSweepRays(), [](const FBenchmarkRay& Ray, double& Distance) { return BulletMeshSweep(Ray, BulletSphere(), Distance); });
}

void BM_CapsuleSweep_Ostrel(benchmark::State& State)
{
	const FCollisionShape Capsule = FCollisionShape::MakeCapsule(34.0f, 96.0f);
	RunQueries(State, GetSweepRays(), [&](const FBenchmarkRay& Ray, double& Distance) { return OstrelSweep(Ray, Capsule, Distance); });
}

void BM_CapsuleSweep_Bullet(benchmark::State& State)
{
	RunQueries(State, GetSweepRays(), [](const FBenchmarkRay& Ray, double& Distance) { return BulletSweep(Ray, BulletCapsule(), Distance); });
}

void BM_CapsuleSweep_BulletRoomMeshes(benchmark::State& State)
{
	RunQueries(State, GetSweepRays(), [](const FBenchmarkRay& Ray, double& Distance) { return BulletMeshSweep(Ray, BulletCapsule(), Distance); });
}

// One more room, just beyond the grid, registered into the full world and removed again.
const TArray<FBenchmarkBox>& GetExtraRoom()
{
	static const TArray<FBenchmarkBox> Room = RoomGridWorkload::MakeRoom(RoomGridWorkload::GridSize, 0);
	return Room;
}

void BM_RegisterAndRemoveRoom_Ostrel(benchmark::State& State)
{
	static FOstrelWorld World;
	const TArray<FBenchmarkBox>& Room = GetExtraRoom();
	TArray<FCollisionBodyHandle> Handles;
	Handles.Reserve(Room.Num());
	for (auto _ : State)
	{
		for (const FBenchmarkBox& Box : Room)
		{
			Handles.Add(World.AddBox(Box));
		}
		for (const FCollisionBodyHandle& Handle : Handles)
		{
			World.Scene.RemoveBody(Handle);
		}
		Handles.Reset();
	}
	State.SetItemsProcessed(State.iterations() * Room.Num());
	State.counters["BodiesPerRoom"] = Room.Num();
}

// The room's boxes registered together and removed together, as a streamed room enters and leaves.
void BM_RegisterAndRemoveRoom_OstrelTogether(benchmark::State& State)
{
	static FOstrelWorld World;
	const TArray<FBenchmarkBox>& Room = GetExtraRoom();
	TArray<FCollisionBodyDesc> Descs;
	Descs.Reserve(Room.Num());
	for (auto _ : State)
	{
		for (const FBenchmarkBox& Box : Room)
		{
			Descs.Add(World.MakeBoxDesc(Box));
		}
		World.Scene.RemoveBodies(World.Scene.AddBodies(Descs));
		Descs.Reset();
	}
	State.SetItemsProcessed(State.iterations() * Room.Num());
	State.counters["BodiesPerRoom"] = Room.Num();
}

void BM_RegisterAndRemoveRoom_Bullet(benchmark::State& State)
{
	static FBulletWorld World;
	const TArray<FBenchmarkBox>& Room = GetExtraRoom();
	for (auto _ : State)
	{
		for (const FBenchmarkBox& Box : Room)
		{
			World.AddBox(Box);
		}
		for (int32 Index = 0; Index < Room.Num(); ++Index)
		{
			World.RemoveLast();
		}
	}
	State.SetItemsProcessed(State.iterations() * Room.Num());
	State.counters["BodiesPerRoom"] = Room.Num();
}
// The same room as one triangle mesh: built, registered and removed.
void BM_RegisterAndRemoveRoom_BulletRoomMesh(benchmark::State& State)
{
	static FBulletRoomMeshWorld World;
	const TArray<FBenchmarkBox>& Room = GetExtraRoom();
	for (auto _ : State)
	{
		World.AddRoom(Room);
		World.RemoveLast();
	}
	State.SetItemsProcessed(State.iterations() * Room.Num());
	State.counters["BodiesPerRoom"] = Room.Num();
}
} // namespace

BENCHMARK(BM_LineTrace_Ostrel);
BENCHMARK(BM_LineTrace_Bullet);
BENCHMARK(BM_LineTrace_BulletRoomMeshes);
BENCHMARK(BM_ShortOpenAirRay_Ostrel);
BENCHMARK(BM_ShortOpenAirRay_Bullet);
BENCHMARK(BM_ShortOpenAirRay_BulletRoomMeshes);
BENCHMARK(BM_SphereSweep_Ostrel);
BENCHMARK(BM_SphereSweep_Bullet);
BENCHMARK(BM_SphereSweep_BulletRoomMeshes);
BENCHMARK(BM_CapsuleSweep_Ostrel);
BENCHMARK(BM_CapsuleSweep_Bullet);
BENCHMARK(BM_CapsuleSweep_BulletRoomMeshes);
BENCHMARK(BM_RegisterAndRemoveRoom_Ostrel);
BENCHMARK(BM_RegisterAndRemoveRoom_OstrelTogether);
BENCHMARK(BM_RegisterAndRemoveRoom_Bullet);
BENCHMARK(BM_RegisterAndRemoveRoom_BulletRoomMesh);
