// Materials from content, dynamic instances with their parent fallback, and material slots on mesh components.

#include "Runtime/Engine/TestContentDir.h"

#include "CoreUObject/Package.h"
#include "CoreUObject/UObjectGlobals.h"
#include "Engine/Assets/Material.h"
#include "Engine/Assets/MaterialInstanceConstant.h"
#include "Engine/Assets/MaterialInstanceDynamic.h"
#include "Engine/Components/SkeletalMeshComponent.h"

#include <gtest/gtest.h>

namespace
{
// Holds no objects between tests; each test builds its own materials, so changes to one can't leak
// into the next.
class MaterialInstanceTest : public ::testing::Test
{
protected:
	// The two scalars and the tint give tests something to override and something to leave alone.
	// CollapseDarkening stays at zero whatever the caller passes.
	UMaterial* NewMaterial(float Emissive, const FLinearColor& Tint)
	{
		UMaterial* Material = NewObject<UMaterial>(GetTransientPackage());
		Material->ScalarParameters.Add(TEXT("EmissiveMultiplier"), Emissive);
		Material->ScalarParameters.Add(TEXT("CollapseDarkening"), 0.0f);
		Material->VectorParameters.Add(TEXT("Tint"), Tint);
		return Material;
	}
};

TEST_F(MaterialInstanceTest, MaterialAssetsCarryTheirParameterDefaults)
{
	FTestContentDir Content;
	// Write returns the path that LoadObject takes, so the test never builds the object path
	// itself.
	const FString Path = Content.Write("Materials/M_Lamp", R"({"Class": "/Script/Engine.Material", "Properties": {
		"ScalarParameters": {"EmissiveMultiplier": 4.5, "CollapseDarkening": 0},
		"VectorParameters": {"Tint": {"R": 1, "G": 0.9, "B": 0.7, "A": 1}}}})");
	const UMaterial* Material = LoadObject<UMaterial>(nullptr, *Path);
	ASSERT_NE(Material, nullptr);
	float Emissive = 0.0f;
	EXPECT_TRUE(Material->GetScalarParameterValue(TEXT("EmissiveMultiplier"), Emissive));
	EXPECT_FLOAT_EQ(Emissive, 4.5f);
	FLinearColor Tint;
	EXPECT_TRUE(Material->GetVectorParameterValue(TEXT("Tint"), Tint));
	EXPECT_EQ(Tint, FLinearColor(1.0f, 0.9f, 0.7f, 1.0f));
	// Starts at a value no lookup would produce, so a failed lookup that wrote zero would be
	// noticed.
	float Missing = -7.0f;
	EXPECT_FALSE(Material->GetScalarParameterValue(TEXT("Roughness"), Missing));
	EXPECT_FLOAT_EQ(Missing, -7.0f) << "a missing parameter leaves the output alone";
	// A base material is the end of its own parent chain and therefore answers with itself.
	EXPECT_EQ(Material->GetMaterial(), Material);
}

TEST_F(MaterialInstanceTest, DynamicInstanceOverridesAndFallsBackToItsParent)
{
	UMaterial* Parent = NewMaterial(2.0f, FLinearColor(0.1f, 0.2f, 0.3f, 1.0f));
	// A different object from the parent, so the outer and parent checks below can't pass by
	// mixing the two up.
	UObject* Owner = NewObject<UMaterial>(GetTransientPackage());
	UMaterialInstanceDynamic* Instance = UMaterialInstanceDynamic::Create(Parent, Owner);
	ASSERT_NE(Instance, nullptr);
	EXPECT_EQ(Instance->GetOuter(), Owner);
	EXPECT_EQ(Instance->Parent, Parent);
	EXPECT_EQ(Instance->GetMaterial(), Parent);
	EXPECT_FLOAT_EQ(Instance->K2_GetScalarParameterValue(TEXT("EmissiveMultiplier")), 2.0f) << "the parent's value until set";

	// The second write must replace 8 with 6 in place. The tint is kept apart from the scalars, so
	// the scalar array still counts one entry afterwards.
	Instance->SetScalarParameterValue(TEXT("EmissiveMultiplier"), 8.0f);
	Instance->SetScalarParameterValue(TEXT("EmissiveMultiplier"), 6.0f);
	Instance->SetVectorParameterValue(TEXT("Tint"), FLinearColor(1.0f, 0.0f, 0.0f, 1.0f));
	EXPECT_EQ(Instance->ScalarParameterValues.Num(), 1) << "setting again changes the one value";
	EXPECT_FLOAT_EQ(Instance->K2_GetScalarParameterValue(TEXT("EmissiveMultiplier")), 6.0f);
	// Not set on the instance, so the lookup goes on to the parent.
	EXPECT_FLOAT_EQ(Instance->K2_GetScalarParameterValue(TEXT("CollapseDarkening")), 0.0f);
	EXPECT_EQ(Instance->K2_GetVectorParameterValue(TEXT("Tint")), FLinearColor(1.0f, 0.0f, 0.0f, 1.0f));
	float ParentValue = 0.0f;
	ASSERT_TRUE(Parent->GetScalarParameterValue(TEXT("EmissiveMultiplier"), ParentValue));
	EXPECT_FLOAT_EQ(ParentValue, 2.0f) << "the parent is never changed";

	// A parameter unknown to the parent is still kept by the instance.
	Instance->SetScalarParameterValue(TEXT("Wetness"), 0.5f);
	EXPECT_FLOAT_EQ(Instance->K2_GetScalarParameterValue(TEXT("Wetness")), 0.5f);
	// This getter has no success flag: a name found nowhere reads as zero, just like a parameter
	// set to zero. GetScalarParameterValue tells the two apart by its return value.
	EXPECT_FLOAT_EQ(Instance->K2_GetScalarParameterValue(TEXT("Nothing")), 0.0f);

	// Clearing drops scalar and vector overrides together, so the parent's values show again: 6
	// goes back to 2 and red to the parent's tint.
	Instance->ClearParameterValues();
	EXPECT_FLOAT_EQ(Instance->K2_GetScalarParameterValue(TEXT("EmissiveMultiplier")), 2.0f);
	EXPECT_EQ(Instance->K2_GetVectorParameterValue(TEXT("Tint")), FLinearColor(0.1f, 0.2f, 0.3f, 1.0f));

	// Without an owner the instance lands in the transient package rather than having no outer.
	EXPECT_EQ(UMaterialInstanceDynamic::Create(Parent, nullptr)->GetOuter(), GetTransientPackage());
}

TEST_F(MaterialInstanceTest, InstancesChainThroughContentAndSurviveCycles)
{
	FTestContentDir Content;
	Content.Write("Materials/M_Water", R"({"Class": "/Script/Engine.Material", "Properties": {
		"ScalarParameters": {"Opacity": 0.6, "WaveSpeed": 1.0}}})");
	// The instance names its parent by object path, so M_Water has to be written before that path
	// is resolved. It overrides Opacity only and leaves WaveSpeed to the parent.
	const FString InstancePath = Content.Write("Materials/MI_ClearWater", R"({"Class": "/Script/Engine.MaterialInstanceConstant",
		"Properties": {"Parent": "/Game/Materials/M_Water.M_Water",
		"ScalarParameterValues": [{"ParameterInfo": {"Name": "Opacity"}, "ParameterValue": 0.3}]}})");
	UMaterialInstanceConstant* Clear = LoadObject<UMaterialInstanceConstant>(nullptr, *InstancePath);
	ASSERT_NE(Clear, nullptr);
	ASSERT_NE(Clear->Parent, nullptr);

	// This makes a chain of three: dynamic instance, constant instance, material. The nearest
	// level that holds a value wins.
	UMaterialInstanceDynamic* Animated = UMaterialInstanceDynamic::Create(Clear, nullptr);
	Animated->SetScalarParameterValue(TEXT("WaveSpeed"), 3.0f);
	EXPECT_FLOAT_EQ(Animated->K2_GetScalarParameterValue(TEXT("WaveSpeed")), 3.0f);
	EXPECT_FLOAT_EQ(Animated->K2_GetScalarParameterValue(TEXT("Opacity")), 0.3f) << "from the constant instance";
	// Emptying the middle level shows at once in the dynamic instance, 0.3 becoming 0.6, so values
	// must be looked up through the chain and not copied when the instance is created.
	Clear->ScalarParameterValues.Empty();
	EXPECT_FLOAT_EQ(Animated->K2_GetScalarParameterValue(TEXT("Opacity")), 0.6f) << "from the material at the root";
	// GetMaterial passes over the constant instance and returns the material at the root.
	EXPECT_EQ(Animated->GetMaterial(), Clear->Parent.Get());

	// Instances made each other's parent answer instead of recursing forever.
	UMaterialInstanceDynamic* First = UMaterialInstanceDynamic::Create(nullptr, nullptr);
	// The loop can be closed only once both instances exist, so First starts without a parent and
	// gets Second afterwards.
	UMaterialInstanceDynamic* Second = UMaterialInstanceDynamic::Create(First, nullptr);
	First->Parent = Second;
	float Value = 0.0f;
	// Neither instance holds Opacity, so the search goes round the loop and must end in a plain
	// failure. The loop has no base material either, hence the null below.
	EXPECT_FALSE(First->GetScalarParameterValue(TEXT("Opacity"), Value));
	EXPECT_EQ(First->GetMaterial(), nullptr);
}

TEST_F(MaterialInstanceTest, MeshSlotsHoldMaterialsAndMakeDynamicInstances)
{
	USkeletalMeshComponent* Mesh = NewObject<USkeletalMeshComponent>(GetTransientPackage());
	UMaterial* Wall = NewMaterial(1.0f, FLinearColor(1.0f, 1.0f, 1.0f, 1.0f));
	EXPECT_EQ(Mesh->GetNumMaterials(), 0);
	// Setting element 2 makes three slots and leaves 0 and 1 empty. The negative index is ignored
	// and must not change the count.
	Mesh->SetMaterial(2, Wall);
	Mesh->SetMaterial(-1, Wall);
	EXPECT_EQ(Mesh->GetNumMaterials(), 3) << "the slots grow to reach the element";
	EXPECT_EQ(Mesh->GetMaterial(2), Wall);
	EXPECT_EQ(Mesh->GetMaterial(0), nullptr);
	// Reading past the last slot gives null, the same answer as an empty slot.
	EXPECT_EQ(Mesh->GetMaterial(7), nullptr);

	UMaterialInstanceDynamic* Glow = Mesh->CreateDynamicMaterialInstance(2);
	ASSERT_NE(Glow, nullptr);
	EXPECT_EQ(Glow->Parent, Wall);
	EXPECT_EQ(Glow->GetOuter(), Mesh);
	EXPECT_EQ(Mesh->GetMaterial(2), Glow) << "the instance replaces the element's material";
	// A second call must not wrap Glow in another instance, which would lengthen the parent chain
	// with every call.
	EXPECT_EQ(Mesh->CreateDynamicMaterialInstance(2), Glow) << "an element that already has one keeps it";

	EXPECT_EQ(Mesh->CreateDynamicMaterialInstance(0), nullptr) << "no material to instance";
	UMaterial* Floor = NewMaterial(0.0f, FLinearColor(0.0f, 0.0f, 0.0f, 1.0f));
	// Passing a source material lets even an empty slot get an instance, here under a chosen name.
	UMaterialInstanceDynamic* FromSource = Mesh->CreateDynamicMaterialInstance(0, Floor, TEXT("FloorMID"));
	ASSERT_NE(FromSource, nullptr);
	EXPECT_EQ(FromSource->Parent, Floor);
	EXPECT_EQ(FromSource->GetFName(), FName(TEXT("FloorMID")));
	EXPECT_EQ(Mesh->GetMaterial(0), FromSource);

	// The skeletal mesh's own materials show where the component sets none.
	USkeletalMesh* Body = NewObject<USkeletalMesh>(GetTransientPackage());
	// Four mesh materials against the component's three slots: the count becomes the larger of the
	// two, 4.
	Body->Materials.Add(Floor);
	Body->Materials.Add(Floor);
	Body->Materials.Add(Floor);
	Body->Materials.Add(Wall);
	Mesh->SetSkeletalMesh(Body);
	// Setting null removes the component's own entry, so the mesh's Floor shows in slot 0. Slot 2
	// keeps Glow over the mesh's Floor, and slot 3 lies past the component's own slots and shows
	// Wall.
	Mesh->SetMaterial(0, nullptr);
	EXPECT_EQ(Mesh->GetNumMaterials(), 4);
	EXPECT_EQ(Mesh->GetMaterial(0), Floor);
	EXPECT_EQ(Mesh->GetMaterial(2), Glow);
	EXPECT_EQ(Mesh->GetMaterial(3), Wall);
}
} // namespace
