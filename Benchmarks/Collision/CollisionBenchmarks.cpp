// Scene queries of the runtime's collision scene and of Bullet's collision world (dynamic AABB tree broad phase,
// box shapes) on the same 400 generated rooms, side by side: line traces, sphere and capsule sweeps, and registering
// then removing one room's boxes. Before the timings, both worlds answer the same queries once and any disagreement
// is printed, so the figures are known to measure the same work.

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

	FCollisionBodyHandle AddBox(const FBenchmarkBox& Box)
	{
		FCollisionBodyDesc Desc;
		Desc.Geometry = FCollisionGeometry::MakeBox(Box.HalfExtent);
		Desc.Transform = FTransform(BoxRotation(Box), Box.Center);
		Desc.Settings = BlockAll;
		return Scene.AddBody(Desc);
	}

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

class FBulletWorld
{
public:
	FBulletWorld()
		: Dispatcher(&Configuration), World(&Dispatcher, &Broadphase, &Configuration)
	{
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
		const FQuat Rotation = BoxRotation(Box);
		Object.setWorldTransform(btTransform(btQuaternion(static_cast<btScalar>(Rotation.X), static_cast<btScalar>(Rotation.Y),
														  static_cast<btScalar>(Rotation.Z), static_cast<btScalar>(Rotation.W)),
											 ToBullet(Box.Center)));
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

bool BulletLine(const FBenchmarkRay& Ray, double& OutDistance)
{
	const btVector3 From = ToBullet(Ray.Start);
	const btVector3 To = ToBullet(Ray.End);
	btCollisionWorld::ClosestRayResultCallback Callback(From, To);
	GetBulletWorld().World.rayTest(From, To, Callback);
	OutDistance = Callback.m_closestHitFraction * (Ray.End - Ray.Start).Size();
	return Callback.hasHit();
}

bool OstrelSweep(const FBenchmarkRay& Ray, const FCollisionShape& Shape, double& OutDistance)
{
	FHitResult Hit;
	const bool bHit = GetOstrelWorld().Scene.SweepSingleByChannel(Hit, Ray.Start, Ray.End, FQuat::Identity, ECC_Visibility, Shape);
	OutDistance = Hit.Distance;
	return bHit;
}

bool BulletSweep(const FBenchmarkRay& Ray, const btConvexShape& Shape, double& OutDistance)
{
	const btTransform From(btQuaternion::getIdentity(), ToBullet(Ray.Start));
	const btTransform To(btQuaternion::getIdentity(), ToBullet(Ray.End));
	btCollisionWorld::ClosestConvexResultCallback Callback(From.getOrigin(), To.getOrigin());
	GetBulletWorld().World.convexSweepTest(&Shape, From, To, Callback);
	OutDistance = Callback.m_closestHitFraction * (Ray.End - Ray.Start).Size();
	return Callback.hasHit();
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
	CompareWorlds("Line traces", GetLineRays(), 4096, OstrelLine, BulletLine);
	const FCollisionShape Sphere = FCollisionShape::MakeSphere(20.0f);
	const FCollisionShape Capsule = FCollisionShape::MakeCapsule(34.0f, 96.0f);
	CompareWorlds(
		"Sphere sweeps", GetSweepRays(), 4096, [&](const FBenchmarkRay& Ray, double& Distance) { return OstrelSweep(Ray, Sphere, Distance); },
		[](const FBenchmarkRay& Ray, double& Distance) { return BulletSweep(Ray, BulletSphere(), Distance); });
	CompareWorlds(
		"Capsule sweeps", GetSweepRays(), 4096, [&](const FBenchmarkRay& Ray, double& Distance) { return OstrelSweep(Ray, Capsule, Distance); },
		[](const FBenchmarkRay& Ray, double& Distance) { return BulletSweep(Ray, BulletCapsule(), Distance); });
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

void BM_SphereSweep_Ostrel(benchmark::State& State)
{
	const FCollisionShape Sphere = FCollisionShape::MakeSphere(20.0f);
	RunQueries(State, GetSweepRays(), [&](const FBenchmarkRay& Ray, double& Distance) { return OstrelSweep(Ray, Sphere, Distance); });
}

void BM_SphereSweep_Bullet(benchmark::State& State)
{
	RunQueries(State, GetSweepRays(), [](const FBenchmarkRay& Ray, double& Distance) { return BulletSweep(Ray, BulletSphere(), Distance); });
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
} // namespace

BENCHMARK(BM_LineTrace_Ostrel);
BENCHMARK(BM_LineTrace_Bullet);
BENCHMARK(BM_SphereSweep_Ostrel);
BENCHMARK(BM_SphereSweep_Bullet);
BENCHMARK(BM_CapsuleSweep_Ostrel);
BENCHMARK(BM_CapsuleSweep_Bullet);
BENCHMARK(BM_RegisterAndRemoveRoom_Ostrel);
BENCHMARK(BM_RegisterAndRemoveRoom_Bullet);
