// Checks of how level themes hold on to the assets they name and which themes may use the ceiling hand-off.

#include "Ostrel_Grove/Checks/OstrelCheckFrame.h"

#include "CoreUObject/FieldIterator.h"
#include "CoreUObject/GarbageCollection.h"
#include "CoreUObject/Property.h"
#include "CoreUObject/WeakObjectPtr.h"
#include "Engine/Assets/Material.h"
#include "Engine/Assets/StaticMesh.h"
#include "Engine/World/World.h"
#include "Ostrel_Grove/Generation/OstrelLevelGenerator.h"
#include "Ostrel_Grove/Generation/OstrelLevelTheme.h"

// Three editor checks look at level themes from different sides. One follows obstacle assets
// through two garbage collections, one searches two saved themes for a leftover material name, and
// one walks a single theme through a chain of settings and asks SupportsCeilingHandoff after each
// change. The first depends on its order: resolve the theme, collect with the caches filled, drop
// the caches and the world, then collect again. The other two create no world and only talk to the
// theme object. A failed expectation is recorded and the run goes on, except where a missing
// object would be used next.
IMPLEMENT_SIMPLE_AUTOMATION_TEST(FOstrelHallwayAssetLifetimeTest, "Ostrel.Foundation.HallwayAssetLifetime", OstrelChecks::EditorCheckFlags)

bool FOstrelHallwayAssetLifetimeTest::RunTest(const FString& Parameters)
{
	OstrelChecks::FCheckWorld World(true);
	if (!TestNotNull(TEXT("Asset lifetime fixture world"), World.Get()))
	{
		return false;
	}
	// The pointer is kept apart from the fixture because the root flag has to be taken off it
	// after World.Destroy().
	UWorld* RootedWorld = World.Get();
	// Rooting keeps the world alive through the first collection. It needs the matching
	// RemoveFromRoot below, or the world would also survive the second one.
	RootedWorld->AddToRoot();
	AOstrelLevelGenerator* Generator = World.Spawn<AOstrelLevelGenerator>();

	// The theme names its obstacle assets only softly, so the generator's caches are all that keeps them.
	UPackage* Transient = GetTransientPackage();
	// These raw locals are invisible to the garbage collector, and the objects carry no keep
	// flags, so neither can save an asset from collection.
	UStaticMesh* SingleObstacle = NewObject<UStaticMesh>(Transient);
	UStaticMesh* ListedObstacle = NewObject<UStaticMesh>(Transient);
	UMaterial* ObstacleMaterial = NewObject<UMaterial>(Transient);
	UOstrelLevelTheme* Theme = OstrelChecks::NewTransientTheme(TEXT("HallwayAssetLifetimeTheme"));
	Theme->bLinearHallway = true;
	Theme->HallwayObstacleMesh = SingleObstacle;
	Theme->HallwayObstacleMeshes.Add(TSoftObjectPtr<UStaticMesh>(ListedObstacle));
	Theme->HallwayObstacleMaterial = ObstacleMaterial;
	// Weak pointers tell whether an object still lives without keeping it alive. After the second
	// collection the raw pointers may dangle, so only these are asked.
	const TWeakObjectPtr<UStaticMesh> WeakSingle(SingleObstacle);
	const TWeakObjectPtr<UStaticMesh> WeakListed(ListedObstacle);
	const TWeakObjectPtr<UMaterial> WeakMaterial(ObstacleMaterial);

	Generator->CurrentTheme = Theme;
	Generator->ResolveThemeAssets();
	TestEqual(TEXT("Ordinary theme resolution caches its single obstacle"), Generator->HallwayObstacleMesh.Get(), SingleObstacle);
	TestEqual(TEXT("Ordinary theme resolution caches its obstacle list"), Generator->HallwayObstacleMeshList.Num(), 1);

	// The second argument asks for a full purge, so unreachable objects are gone when the call
	// returns and the weak pointers give a final answer.
	CollectGarbage(GARBAGE_COLLECTION_KEEPFLAGS, true);
	TestTrue(TEXT("Cached single obstacle survives collection before its first spawn"), WeakSingle.IsValid());
	TestTrue(TEXT("Cached listed obstacle survives collection before its first spawn"), WeakListed.IsValid());
	TestTrue(TEXT("Cached obstacle material survives collection before its first spawn"), WeakMaterial.IsValid());
	if (const FProperty* MaterialProperty = AOstrelLevelGenerator::StaticClass()->FindPropertyByName(FName(TEXT("HallwayObstacleMaterial"))))
	{
		AddInfo(FString::Printf(TEXT("Hallway obstacle material native offset=0x%x"), MaterialProperty->GetOffset_ForInternal()));
	}

	// Once the generator and its world are gone nothing holds the assets any more.
	Generator->HallwayObstacleMesh = nullptr;
	Generator->HallwayObstacleMeshList.Empty();
	Generator->HallwayObstacleMaterial = nullptr;
	Generator->Destroy();
	World.Destroy();
	// This comes after the world is torn down and before the collection, because a rooted world
	// would survive it along with whatever it still references.
	RootedWorld->RemoveFromRoot();
	CollectGarbage(GARBAGE_COLLECTION_KEEPFLAGS, true);
	TestFalse(TEXT("Single obstacle is released after its cache owner is destroyed"), WeakSingle.IsValid());
	TestFalse(TEXT("Listed obstacle is released after its cache owner is destroyed"), WeakListed.IsValid());
	TestFalse(TEXT("Obstacle material is released after its cache owner is destroyed"), WeakMaterial.IsValid());
	return !HasAnyErrors();
}

IMPLEMENT_SIMPLE_AUTOMATION_TEST(FOstrelRunSoftReferenceRepairTest, "Ostrel.Foundation.RunSoftReferenceRepair", OstrelChecks::EditorCheckFlags)

bool FOstrelRunSoftReferenceRepairTest::RunTest(const FString& Parameters)
{
	// A material that was removed from the project; no property may still name it.
	const TCHAR* const RemovedMaterial = TEXT("tripo_mat_980133ad");
	for (const TCHAR* Path : {TEXT("/Game/Ostrel/Themes/DA_Run.DA_Run"),
			 TEXT("/Game/Ostrel/Templates/DA_Template_LinearChase.DA_Template_LinearChase")})
	{
		UOstrelLevelTheme* Theme = OstrelChecks::LoadTheme(Path);
		if (!TestNotNull(Path, Theme))
		{
			return false;
		}
		TestFalse(TEXT("Forgotten corridor has no Poolrooms decorations"), Theme->bSpawnPoolroomsDecorations);
		// IsNull asks whether the path is empty, which is stricter than asking whether the asset
		// loads: a path to a deleted asset resolves to nothing but is not null.
		TestTrue(TEXT("Unused railing material has a truly null soft path"), Theme->RailingMaterial.ToSoftObjectPath().IsNull());
		// The iterator visits every reflected property, inherited ones included, so a property
		// added to the theme later is searched without touching this check.
		for (TFieldIterator<FProperty> It(Theme->GetClass()); It; ++It)
		{
			FString Exported;
			// Exporting to text turns a soft reference into its path, also inside arrays and
			// structs, so one substring search covers them. Export appends, hence a new string for
			// each property.
			It->ExportTextItem_InContainer(Exported, Theme, nullptr, Theme, 0);
			if (Exported.Contains(RemovedMaterial, ESearchCase::IgnoreCase))
			{
				AddError(FString::Printf(TEXT("Dangling material remains in %s.%s: %s"), Path, *It->GetName(), *Exported));
			}
		}
	}
	return !HasAnyErrors();
}

IMPLEMENT_SIMPLE_AUTOMATION_TEST(FOstrelCeilingHandoffEligibilityTest, "Ostrel.Foundation.CeilingHandoffEligibility", OstrelChecks::EditorCheckFlags)

bool FOstrelCeilingHandoffEligibilityTest::RunTest(const FString& Parameters)
{
	UOstrelLevelTheme* Theme = OstrelChecks::NewTransientTheme(TEXT("CeilingHandoffTheme"));
	Theme->LevelArchetype = EOstrelLevelArchetype::Maze;
	Theme->bVariableCeilingHeight = false;
	Theme->bSpawnWater = false;
	Theme->LightType = EOstrelLightType::PointLight;
	TestTrue(TEXT("Existing flat lit maze retains its handoff"), Theme->SupportsCeilingHandoff());

	// One field differs from the accepted set-up above, so the water alone must cause the refusal.
	Theme->bSpawnWater = true;
	TestFalse(TEXT("Wet ordinary maze is not treated as flat dry architecture"), Theme->SupportsCeilingHandoff());

	// Water stays on from the previous step, so the Poolrooms case is accepted although it is wet.
	Theme->LevelArchetype = EOstrelLevelArchetype::Poolrooms;
	Theme->bVariableCeilingHeight = true;
	Theme->bPoolroomsCeilingBays = true;
	Theme->MinCeilingHeight = 720.0f;
	Theme->MaxCeilingHeight = 720.0f;
	TestTrue(TEXT("Explicit uniform-height Poolroom bays support a shared ceiling shade"), Theme->SupportsCeilingHandoff());

	Theme->MaxCeilingHeight = 900.0f;
	TestFalse(TEXT("Variable-height Poolroom recipe does not silently opt in"), Theme->SupportsCeilingHandoff());

	// The height goes back to a uniform 720 so that the missing bays flag is the only reason left
	// to refuse.
	Theme->MaxCeilingHeight = 720.0f;
	Theme->bPoolroomsCeilingBays = false;
	TestFalse(TEXT("Legacy Poolroom height overrides do not silently opt in"), Theme->SupportsCeilingHandoff());

	Theme->bPoolroomsCeilingBays = true;
	Theme->LightType = EOstrelLightType::NoLights;
	TestFalse(TEXT("Unlit rooms cannot enable cosmetic ceiling illumination"), Theme->SupportsCeilingHandoff());
	return true;
}
