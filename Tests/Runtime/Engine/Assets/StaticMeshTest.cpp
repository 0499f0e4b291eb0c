/*
 * Checks how static, instanced and procedural meshes load, count triangles, refuse bad input,
 * choose materials and collide. The fixture points the asset loader at the project's Content
 * directory during each test and resets it afterwards. Collision tests spawn a component, give it
 * geometry and trace a line through the world, so the point and component hit tell which surface
 * was met. Expected heights follow from the box sizes, scales and component positions.
 */
#include "Runtime/Engine/World/CollisionTestFixture.h"
#include "CoreUObject/AssetLoader.h"
#include "CoreUObject/UObjectGlobals.h"
#include "Engine/Components/InstancedStaticMeshComponent.h"
#include "Engine/Components/ProceduralMeshComponent.h"
#include "Engine/Assets/MaterialInterface.h"
#include "Engine/Assets/StaticMesh.h"
#include "Engine/Components/StaticMeshComponent.h"

#include <filesystem>

class StaticMeshTest : public FCollisionWorldTest
{
protected:
	void SetUp() override
	{
		// The base fixture comes first here and last in TearDown, so the content override lives
		// strictly inside its lifetime.
		FCollisionWorldTest::SetUp();
		const std::filesystem::path Root(OSTREL_PROJECT_DIR);
		FAssetLoader::SetContentDirOverride(FString((Root / "Content").string().c_str()));
	}
	void TearDown() override
	{
		// The override is static state shared by the process; left in place, it would redirect
		// asset loading in later tests.
		FAssetLoader::SetContentDirOverride(FString());
		FCollisionWorldTest::TearDown();
	}

	// The cube has a half extent of 50 on each axis and is centred on its origin, so unscaled its
	// top lies 50 above the component.
	static UStaticMesh* Cube() { return LoadObject<UStaticMesh>(nullptr, TEXT("/Engine/BasicShapes/Cube.Cube")); }

	// Traces from Z 1000 down to -1000, so the highest surface at that X and Y is reported.
	// Geometry wholly outside this span is missed.
	bool TraceDown(FHitResult& Hit, double X, double Y, bool bTraceComplex = false)
	{
		FCollisionQueryParams Params(SCENE_QUERY_STAT(MeshTest), bTraceComplex);
		return World->LineTraceSingleByChannel(Hit, FVector(X, Y, 1000.0), FVector(X, Y, -1000.0), ECC_Visibility, Params);
	}
};

TEST_F(StaticMeshTest, BasicShapesLoadWithTheirBoundsAndBoxes)
{
	UStaticMesh* Mesh = Cube();
	ASSERT_NE(Mesh, nullptr);
	EXPECT_EQ(Mesh->GetBounds().BoxExtent, FVector(50.0));
	EXPECT_EQ(Mesh->GetBounds().Origin, FVector::ZeroVector);
	ASSERT_EQ(Mesh->GetSimpleCollisionBoxes().Num(), 1);
	EXPECT_EQ(Mesh->GetSimpleCollisionBoxes()[0].HalfExtent, FVector(50.0));
	EXPECT_EQ(Mesh->GetNumMaterialSlots(), 1);

	UStaticMesh* Plane = LoadObject<UStaticMesh>(nullptr, TEXT("/Engine/BasicShapes/Plane.Plane"));
	ASSERT_NE(Plane, nullptr);
	EXPECT_EQ(Plane->GetBounds().BoxExtent, FVector(50.0, 50.0, 0.0));
	// The plane, like the engine's, shows the basic shape material where its component sets none.
	EXPECT_EQ(Plane->GetMaterial(0), LoadObject<UMaterialInterface>(nullptr, TEXT("/Engine/BasicShapes/BasicShapeMaterial.BasicShapeMaterial")));
	// Needed beside the comparison above, which would also hold if both sides were null.
	EXPECT_NE(Plane->GetMaterial(0), nullptr);
}

TEST_F(StaticMeshTest, TrianglesFollowTheShapeOfEachBox)
{
	// Six faces of two triangles each make 12; the flat plane counts as a single face and gives 2.
	EXPECT_EQ(Cube()->GetNumTriangles(), 12);
	EXPECT_EQ(LoadObject<UStaticMesh>(nullptr, TEXT("/Engine/BasicShapes/Plane.Plane"))->GetNumTriangles(), 2);
	UStaticMesh* Mesh = NewObject<UStaticMesh>();
	EXPECT_EQ(Mesh->GetNumTriangles(), 0);
	// Zero thickness along Y leaves one rectangle, so 2 triangles. The full box added next brings
	// the total to 2 + 12 = 14.
	Mesh->AddSimpleCollisionBox(FVector::ZeroVector, FVector(5.0, 0.0, 5.0));
	EXPECT_EQ(Mesh->GetNumTriangles(), 2);
	Mesh->AddSimpleCollisionBox(FVector(20.0, 0.0, 0.0), FVector(5.0));
	EXPECT_EQ(Mesh->GetNumTriangles(), 14);
	// A box collapsed to a line has no surface.
	Mesh->AddSimpleCollisionBox(FVector::ZeroVector, FVector(5.0, 0.0, 0.0));
	EXPECT_EQ(Mesh->GetNumTriangles(), 14);
}

TEST_F(StaticMeshTest, MalformedMeshSectionsAreRefusedAndChangeNothing)
{
	UStaticMesh* Mesh = NewObject<UStaticMesh>();
	// One box is added beforehand so that a failed import that cleared or extended the list would
	// show in the count.
	Mesh->AddSimpleCollisionBox(FVector::ZeroVector, FVector(5.0));
	const TCHAR* Bad[] = {
		TEXT("not json"),
		TEXT("{\"Class\": \"UStaticMesh\"}"),
		TEXT("{\"Mesh\": {\"Bounds\": {\"BoxExtent\": [1, 2]}}}"),
		TEXT("{\"Mesh\": {\"Bounds\": {\"BoxExtent\": [1, -2, 3]}}}"),
		TEXT("{\"Mesh\": {\"Bounds\": {\"BoxExtent\": [1, 2, 3]}, \"SimpleBoxes\": [{\"Center\": [0, 0, 0]}]}}"),
		TEXT("{\"Mesh\": {\"Bounds\": {\"BoxExtent\": [1, 2, 3]}, \"Materials\": [3]}}"),
	};
	// Each text fails for its own reason: no JSON, no Mesh section, two numbers instead of three,
	// a negative extent, a box without an extent, and a material entry that is a number.
	for (const TCHAR* Text : Bad)
	{
		FString Error;
		EXPECT_FALSE(Mesh->ImportFromJson(FString(Text), Error)) << FString(Text).ToUtf8();
		// A refusal must come with a message, not just a false result.
		EXPECT_FALSE(Error.IsEmpty());
	}
	EXPECT_EQ(Mesh->GetSimpleCollisionBoxes().Num(), 1);
}

TEST_F(StaticMeshTest, BoxesAreDrawnWithTheirSlotsAndSlotsMayNameTheirMaterial)
{
	UStaticMesh* Mesh = NewObject<UStaticMesh>();
	FString Error;
	// The first box names no slot and gets slot 0, while the second asks for slot 1. A plain
	// string in Materials makes a named slot without a material; an object can give both.
	ASSERT_TRUE(Mesh->ImportFromJson(TEXT(R"({"Mesh": {"Bounds": {"BoxExtent": [100, 50, 50]},
		"SimpleBoxes": [{"Center": [-50, 0, 0], "Extent": [50, 50, 50]}, {"Center": [50, 0, 0], "Extent": [50, 50, 50], "Material": 1}],
		"Materials": ["Bare", {"Name": "Metal", "Material": "/Game/Ostrel/UI/Hub/M_HubMetal.M_HubMetal"}]}})"),
		Error))
		<< Error.ToUtf8();
	ASSERT_EQ(Mesh->GetSimpleCollisionBoxes().Num(), 2);
	EXPECT_EQ(Mesh->GetSimpleCollisionBoxes()[0].MaterialIndex, 0);
	EXPECT_EQ(Mesh->GetSimpleCollisionBoxes()[1].MaterialIndex, 1);
	EXPECT_EQ(Mesh->GetMaterialIndex(FName(TEXT("Metal"))), 1);
	// The slot exists but has no material, which reads the same as index 2 past the end.
	EXPECT_EQ(Mesh->GetMaterial(0), nullptr);
	UMaterialInterface* Metal = Mesh->GetMaterial(1);
	ASSERT_NE(Metal, nullptr);
	EXPECT_EQ(Metal->GetPathName(), FString(TEXT("/Game/Ostrel/UI/Hub/M_HubMetal.M_HubMetal")));
	EXPECT_EQ(Mesh->GetMaterial(2), nullptr);

	// A component shows the mesh's material where it sets none of its own.
	UStaticMeshComponent* Component = SpawnWithRoot<UStaticMeshComponent>(FTransform::Identity);
	EXPECT_EQ(Component->GetNumMaterials(), 0);
	Component->SetStaticMesh(Mesh);
	EXPECT_EQ(Component->GetNumMaterials(), 2) << "the mesh's slots count before the component sets any";
	EXPECT_EQ(Component->GetMaterial(1), Metal);
	UMaterialInterface* Amber = LoadObject<UMaterialInterface>(nullptr, TEXT("/Game/Ostrel/UI/Hub/M_HubAmber.M_HubAmber"));
	ASSERT_NE(Amber, nullptr);
	// The component's own entry wins over the mesh's Metal. Slot 0 is still null because neither
	// the component nor the mesh gives it a material.
	Component->SetMaterial(1, Amber);
	EXPECT_EQ(Component->GetMaterial(1), Amber);
	EXPECT_EQ(Component->GetMaterial(0), nullptr);
	EXPECT_EQ(Component->GetNumMaterials(), 2);
	// Setting element 4 makes five slots, and the count is the larger of the component's 5 and the
	// mesh's 2.
	Component->SetMaterial(4, Amber);
	EXPECT_EQ(Component->GetNumMaterials(), 5) << "a component's own slot past the mesh's counts too";

	// A box drawn with a slot the mesh lacks, or a slot that is neither a name nor a named material, is refused.
	for (const TCHAR* Bad : {TEXT(R"({"Mesh": {"Bounds": {"BoxExtent": [1, 1, 1]}, "SimpleBoxes": [{"Extent": [1, 1, 1], "Material": 1}],
			"Materials": ["Only"]}})"),
			 TEXT(R"({"Mesh": {"Bounds": {"BoxExtent": [1, 1, 1]}, "SimpleBoxes": [{"Extent": [1, 1, 1], "Material": -1}]}})"),
			 TEXT(R"({"Mesh": {"Bounds": {"BoxExtent": [1, 1, 1]}, "Materials": [{"Material": "/Game/X.X"}]}})")})
	{
		EXPECT_FALSE(Mesh->ImportFromJson(FString(Bad), Error)) << FString(Bad).ToUtf8();
	}
	EXPECT_EQ(Mesh->GetSimpleCollisionBoxes().Num(), 2) << "a refused section changes nothing";
	// The slots from the accepted import must survive the refusals too, not only the boxes.
	EXPECT_EQ(Mesh->GetMaterial(1), Metal);
}

TEST_F(StaticMeshTest, MeshCollisionUsesItsBoxesOrElseItsBounds)
{
	UStaticMesh* Mesh = Cube();
	ASSERT_NE(Mesh, nullptr);
	UStaticMeshComponent* Component = SpawnWithRoot<UStaticMeshComponent>(FTransform(FVector(0.0, 0.0, 0.0)));
	FHitResult Hit;
	EXPECT_FALSE(TraceDown(Hit, 0.0, 0.0)) << "no mesh, no collision";
	// The result says whether the mesh changed, so giving the same mesh again returns false.
	EXPECT_TRUE(Component->SetStaticMesh(Mesh));
	EXPECT_FALSE(Component->SetStaticMesh(Mesh));
	// No world tick comes between setting the mesh and tracing, so collision must be in place as
	// soon as the mesh is set.
	ASSERT_TRUE(TraceDown(Hit, 0.0, 0.0));
	EXPECT_NEAR(Hit.ImpactPoint.Z, 50.0, 0.01);

	// Without simple boxes the bounds box collides.
	UStaticMesh* Bare = NewObject<UStaticMesh>();
	// The bounds box is centred at Z 10 with half size 20, so its top is at 30, the height
	// expected below.
	Bare->SetBounds(FBoxSphereBounds(FVector(0.0, 0.0, 10.0), FVector(20.0), 40.0));
	UStaticMeshComponent* Other = SpawnWithRoot<UStaticMeshComponent>(FTransform(FVector(500.0, 0.0, 0.0)));
	Other->SetStaticMesh(Bare);
	ASSERT_TRUE(TraceDown(Hit, 500.0, 0.0));
	EXPECT_NEAR(Hit.ImpactPoint.Z, 30.0, 0.01);
	EXPECT_EQ(Hit.GetComponent(), Other);

	// The plane's box has no thickness and still stops a trace.
	UStaticMeshComponent* Plane = SpawnWithRoot<UStaticMeshComponent>(FTransform(FRotator::ZeroRotator, FVector(1000.0, 0.0, 5.0), FVector(4.0)));
	Plane->SetStaticMesh(LoadObject<UStaticMesh>(nullptr, TEXT("/Engine/BasicShapes/Plane.Plane")));
	// Scale 4 turns the half size of 50 into 200, so the plane covers X from 800 to 1200 and Y
	// from -200 to 200. This point is near a corner; X 1250 below is just outside.
	ASSERT_TRUE(TraceDown(Hit, 1150.0, -150.0));
	EXPECT_NEAR(Hit.ImpactPoint.Z, 5.0, 0.01);
	EXPECT_EQ(Hit.GetComponent(), Plane);
	EXPECT_FALSE(TraceDown(Hit, 1250.0, 0.0));
}

TEST_F(StaticMeshTest, RotatedScaledMeshBoxIsHitOnItsTurnedFace)
{
	AActor* Owner = nullptr;
	UStaticMeshComponent* Component =
		SpawnWithRoot<UStaticMeshComponent>(FTransform(FRotator(0.0, 45.0, 0.0), FVector::ZeroVector, FVector(2.0, 1.0, 1.0)), &Owner);
	Component->SetStaticMesh(Cube());
	// Half sizes 100 along the turned X and 50 along the turned Y: the line y = 0 enters through the turned Y face.
	FHitResult Hit;
	ASSERT_TRUE(World->LineTraceSingleByChannel(Hit, FVector(-500.0, 0.0, 0.0), FVector(500.0, 0.0, 0.0), ECC_Visibility));
	// The face lies 50 from the centre along its normal (-0.707, 0.707). On y = 0 that gives
	// -0.707 x = 50, so x is about -70.7. The normal points back towards the start of the trace.
	EXPECT_NEAR(Hit.ImpactPoint.X, -50.0 * FMath::Sqrt(2.0), 0.01);
	ExpectNear(Hit.ImpactNormal, FVector(-FMath::Sqrt(0.5), FMath::Sqrt(0.5), 0.0), 1e-4);
	EXPECT_EQ(Hit.GetActor(), Owner);
	EXPECT_EQ(Hit.GetComponent(), Component);
}

TEST_F(StaticMeshTest, InstancesCollideAndHitsNameTheInstance)
{
	AActor* Owner = nullptr;
	UInstancedStaticMeshComponent* Instances =
		SpawnWithRoot<UInstancedStaticMeshComponent>(FTransform(FVector(0.0, 1000.0, 0.0)), &Owner);
	Instances->SetStaticMesh(Cube());
	EXPECT_EQ(Instances->AddInstance(FTransform(FVector(0.0, 0.0, 0.0))), 0);
	EXPECT_EQ(Instances->AddInstance(FTransform(FVector(300.0, 0.0, 0.0))), 1);
	// World space: the same place as a relative (600, 0, 0).
	EXPECT_EQ(Instances->AddInstance(FTransform(FVector(600.0, 1000.0, 0.0)), true), 2);
	EXPECT_EQ(Instances->GetInstanceCount(), 3);
	FTransform Relative;
	// Read back relative to the component, which stands at Y 1000, so the world position loses
	// that offset.
	ASSERT_TRUE(Instances->GetInstanceTransform(2, Relative));
	ExpectNear(Relative.GetLocation(), FVector(600.0, 0.0, 0.0));

	FHitResult Hit;
	ASSERT_TRUE(TraceDown(Hit, 600.0, 1000.0));
	// Item carries the index of the instance that was hit, so a caller can tell instances of one
	// component apart.
	EXPECT_EQ(Hit.Item, 2);
	EXPECT_EQ(Hit.GetComponent(), Instances);
	EXPECT_EQ(Hit.GetActor(), Owner);
	EXPECT_NEAR(Hit.ImpactPoint.Z, 50.0, 0.01);
	// The cubes cover X from -50 to 50 and from 250 to 350, which leaves 150 free.
	EXPECT_FALSE(TraceDown(Hit, 150.0, 1000.0)) << "between instances";

	// Removal closes the gap: the instance at X 600 moves from index 2 to 1, so indices kept by a
	// caller go stale. Two instances remain, and index 5 is refused.
	ASSERT_TRUE(Instances->RemoveInstance(0));
	EXPECT_FALSE(Instances->RemoveInstance(5));
	ASSERT_TRUE(TraceDown(Hit, 600.0, 1000.0));
	EXPECT_EQ(Hit.Item, 1);
	EXPECT_FALSE(TraceDown(Hit, 0.0, 1000.0));

	// Index 0 is now the instance that stood at X 300. It moves to the freed place with Z scale 3,
	// so its top is at 50 * 3 = 150.
	ASSERT_TRUE(Instances->UpdateInstanceTransform(0, FTransform(FRotator::ZeroRotator, FVector(0.0, 0.0, 0.0), FVector(1.0, 1.0, 3.0))));
	ASSERT_TRUE(TraceDown(Hit, 0.0, 1000.0));
	EXPECT_EQ(Hit.Item, 0);
	EXPECT_NEAR(Hit.ImpactPoint.Z, 150.0, 0.01);
}

TEST_F(StaticMeshTest, ProceduralTriangleFloorCollides)
{
	UProceduralMeshComponent* Floor = SpawnWithRoot<UProceduralMeshComponent>(FTransform(FVector(0.0, 0.0, 20.0)));
	const TArray<FVector> Vertices = {FVector(0.0, 0.0, 0.0), FVector(1000.0, 0.0, 0.0), FVector(1000.0, 1000.0, 0.0), FVector(0.0, 1000.0, 0.0)};
	// Two triangles share the diagonal from vertex 0 to vertex 2. The trace at (250, 700) has Y
	// above X and so meets the second one, which proves that more than the first is built.
	const TArray<int32> Triangles = {0, 2, 1, 0, 3, 2};
	Floor->CreateMeshSection_LinearColor(0, Vertices, Triangles, {}, {}, {}, {}, true);
	EXPECT_EQ(Floor->GetNumSections(), 1);

	FHitResult Hit;
	ASSERT_TRUE(TraceDown(Hit, 250.0, 700.0));
	ExpectNear(Hit.ImpactPoint, FVector(250.0, 700.0, 20.0));
	// The absolute value accepts either facing, since the sign depends on the winding order.
	EXPECT_NEAR(FMath::Abs(Hit.ImpactNormal.Z), 1.0, 1e-4);
	EXPECT_EQ(Hit.GetComponent(), Floor);
	EXPECT_FALSE(TraceDown(Hit, 1250.0, 700.0));

	// Complex only: simple traces pass, complex ones hit.
	Floor->bUseComplexAsSimpleCollision = false;
	// Rebuilds the collision so that the changed flag takes effect.
	Floor->RecreatePhysicsState();
	EXPECT_FALSE(TraceDown(Hit, 250.0, 700.0));
	EXPECT_TRUE(TraceDown(Hit, 250.0, 700.0, true));

	Floor->ClearMeshSection(0);
	// Traced as complex because a simple trace already missed before the section was cleared and
	// would prove nothing.
	EXPECT_FALSE(TraceDown(Hit, 250.0, 700.0, true));

	// Broken triangles are refused whole.
	Floor->CreateMeshSection_LinearColor(1, Vertices, {0, 1, 7}, {}, {}, {}, {}, true);
	// Index 7 points past the four vertices, so no section is made at all, not even an empty one.
	EXPECT_EQ(Floor->GetProcMeshSection(1), nullptr);
	// The same geometry that was hit before, now with collision switched off by the last argument.
	// The complex trace rules out the flag as the reason for the miss.
	Floor->CreateMeshSection_LinearColor(0, Vertices, Triangles, {}, {}, {}, {}, false);
	EXPECT_FALSE(TraceDown(Hit, 250.0, 700.0, true)) << "a section without collision";
}
