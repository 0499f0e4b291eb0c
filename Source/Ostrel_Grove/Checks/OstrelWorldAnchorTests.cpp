// Checks of the server's world anchor (its persisted world seed) and of the seeds derived from it.

#include "Ostrel_Grove/Checks/OstrelCheckFrame.h"

#include "Core/FileHelper.h"
#include "Core/FileManager.h"
#include "Core/Guid.h"
#include "Ostrel_Grove/Generation/OstrelLevelGenerator.h"
#include "Ostrel_Grove/Generation/OstrelLevelTheme.h"
#include "Ostrel_Grove/Persistence/OstrelServerStore.h"

IMPLEMENT_SIMPLE_AUTOMATION_TEST(FOstrelWorldAnchorTest, "Ostrel.Foundation.WorldAnchor", OstrelChecks::EditorCheckFlags)

bool FOstrelWorldAnchorTest::RunTest(const FString& Parameters)
{
	using namespace OstrelChecks;

	// The anchor is written once and never rerolled.
	const FString AnchorPath =
		MakeSavedFilePath(TEXT("Automation/WorldAnchor"), FGuid::NewGuid().ToString(EGuidFormats::Digits) + TEXT(".json"));
	int32 Seed = 0;
	FString Error;
	TestTrue(TEXT("First server start commits an anchor"), FOstrelServerStore::LoadOrCreateWorldAnchor(AnchorPath, -123456, Seed, Error));
	TestEqual(TEXT("Signed seeds are preserved"), Seed, -123456);
	TestTrue(TEXT("Another start loads the committed anchor"), FOstrelServerStore::LoadOrCreateWorldAnchor(AnchorPath, 999, Seed, Error));
	TestEqual(TEXT("Restart cannot reroll the world"), Seed, -123456);

	// Damaged or unsupported anchors fail closed and stay as they are.
	for (const TCHAR* Stored : {TEXT("not-json"), TEXT("{\"version\":2,\"seed\":1}"), TEXT("{\"version\":1,\"seed\":1.5}"),
			 TEXT("{\"version\":1,\"seed\":2147483648}"), TEXT("{\"version\":1}")})
	{
		FFileHelper::SaveStringToFile(Stored, *AnchorPath);
		Error.Reset();
		TestFalse(TEXT("Corrupt/unsupported anchors fail closed"), FOstrelServerStore::LoadOrCreateWorldAnchor(AnchorPath, 999, Seed, Error));
		FString Kept;
		FFileHelper::LoadFileToString(Kept, *AnchorPath);
		TestEqual(TEXT("Failure leaves stored evidence intact"), Kept, FString(Stored));
		TestFalse(TEXT("Storage failure explains its cause"), Error.IsEmpty());
	}
	IFileManager::Get().Delete(*AnchorPath);

	// A client adopts only a ready seed.
	FCheckWorld World(false);
	AOstrelLevelGenerator* Generator = SpawnGenerator(World, nullptr);
	Generator->WorldSeed = 12345;
	Generator->bWorldSeedReady = true;
	Generator->OnRep_WorldSeed();
	TestEqual(TEXT("The former sentinel is a valid ready seed"), Generator->GetGenerationSeed(), 12345);
	Generator->WorldSeed = 456;
	Generator->bWorldSeedReady = false;
	Generator->OnRep_WorldSeed();
	TestEqual(TEXT("An unready client cannot initialize a provisional layout"), Generator->GetGenerationSeed(), 12345);

	// Cell seeds depend on the seed and the stable level, not on the order in which levels were entered.
	UOstrelLevelTheme* Theme = NewTransientTheme(TEXT("WorldAnchorTheme"));
	Theme->LevelId = EOstrelLevelId::Custom;
	Theme->CustomLevelId = FName(TEXT("StableMaze"));
	Generator->CurrentTheme = Theme;
	const auto CellSeedOnLayer = [Generator](int32 LayerIndex)
	{
		Generator->SetActiveLayer(LayerIndex);
		const int32 CellSeed = Generator->MakeCellSeed(-21, 50).GetInitialSeed();
		Generator->RestoreActiveLayer();
		return CellSeed;
	};
	const int32 StableSeed = CellSeedOnLayer(1);
	TestEqual(TEXT("Different level arrival order keeps the same cell layout"), CellSeedOnLayer(7), StableSeed);
	Theme->CustomLevelId = FName(TEXT("AnotherMaze"));
	TestNotEqual(TEXT("Different stable levels have independent layouts"), CellSeedOnLayer(1), StableSeed);

	// The layer seed wraps at the largest seed.
	Generator->WorldSeed = 2147483647;
	Theme->LevelZOffset = 10000.0f;
	if (const FLevelLayerInfo* Layer = Generator->GetOrCreateLayerForTheme(Theme);
		TestNotNull(TEXT("A boundary seed can create a level layer"), Layer))
	{
		TestEqual(TEXT("Layer seed addition wraps deterministically"), Layer->LayerSeed, -2147473649);
	}
	return true;
}
