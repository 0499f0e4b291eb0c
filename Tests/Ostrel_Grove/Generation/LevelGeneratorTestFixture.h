#pragma once

#include "CoreUObject/GarbageCollection.h"
#include "CoreUObject/UObjectGlobals.h"
#include "Engine/Assets/StaticMesh.h"
#include "Engine/GameFramework/Pawn.h"
#include "Engine/Components/SceneComponent.h"
#include "Engine/World/World.h"
#include "Engine/GameFramework/GameEngine.h"
#include "Net/URL.h"
#include "Ostrel_Grove/Generation/OstrelLevelGenerator.h"
#include "Ostrel_Grove/Generation/OstrelLevelTheme.h"
#include "Ostrel_Grove/UI/OstrelGameUserSettings.h"

#include <gtest/gtest.h>

// An engine for the test's lifetime whose player settings are the game's, so the generator reads them.
struct FScopedOstrelSettings
{
	FScopedOstrelSettings() : Saved(GEngine)
	{
		Engine = NewObject<UGameEngine>(GetTransientPackage());
		Engine->AddToRoot();
		Engine->GameUserSettingsClassName = TEXT("/Script/Ostrel_Grove.OstrelGameUserSettings");
		GEngine = Engine;
		Settings = UOstrelGameUserSettings::GetOstrelGameUserSettings();
	}
	~FScopedOstrelSettings()
	{
		GEngine = Saved;
		Engine->RemoveFromRoot();
	}
	FScopedOstrelSettings(const FScopedOstrelSettings&) = delete;
	FScopedOstrelSettings& operator=(const FScopedOstrelSettings&) = delete;

	UEngine* Saved = nullptr;
	UGameEngine* Engine = nullptr;
	UOstrelGameUserSettings* Settings = nullptr;
};

// A game world holding one generator whose theme is a fresh Level 0 theme built of the engine's cube (floor, walls,
// ceiling and fixture); play has not begun, so tests drive the generator's start-up themselves.
class FLevelGeneratorTest : public ::testing::Test
{
protected:
	void SetUp() override
	{
		World = UWorld::CreateWorld(EWorldType::Game, false);
		ASSERT_NE(World, nullptr);
		Theme = MakeTheme(EOstrelLevelId::Level0);
		Generator = SpawnGenerator(Theme);
		ASSERT_NE(Generator, nullptr);
	}

	void TearDown() override
	{
		if (World)
		{
			World->DestroyWorld(false);
			World = nullptr;
		}
		CollectGarbage();
	}

	UOstrelLevelTheme* MakeTheme(EOstrelLevelId LevelId) const
	{
		UOstrelLevelTheme* NewTheme = NewObject<UOstrelLevelTheme>(GetTransientPackage(),
			MakeUniqueObjectName(GetTransientPackage(), UOstrelLevelTheme::StaticClass(), FName(TEXT("GeneratorTheme"))));
		NewTheme->LevelId = LevelId;
		const FSoftObjectPath Cube(TEXT("/Engine/BasicShapes/Cube.Cube"));
		NewTheme->FloorMesh = TSoftObjectPtr<UStaticMesh>(Cube);
		NewTheme->WallMesh = TSoftObjectPtr<UStaticMesh>(Cube);
		NewTheme->CeilingMesh = TSoftObjectPtr<UStaticMesh>(Cube);
		NewTheme->LightFixtureMesh = TSoftObjectPtr<UStaticMesh>(Cube);
		return NewTheme;
	}

	AOstrelLevelGenerator* SpawnGenerator(UOstrelLevelTheme* InTheme) const
	{
		AOstrelLevelGenerator* NewGenerator = Cast<AOstrelLevelGenerator>(World->SpawnActor(AOstrelLevelGenerator::StaticClass()));
		if (NewGenerator)
		{
			NewGenerator->CurrentTheme = InTheme;
		}
		return NewGenerator;
	}

	// Applies the generator's theme and seeds its world, as the authority's start-up does.
	static void Prepare(AOstrelLevelGenerator& InGenerator, int32 Seed)
	{
		InGenerator.ApplyTheme();
		InGenerator.SeedWorld(Seed);
	}

	// A pawn with a root component (a bare pawn has none to carry its location), at a location.
	APawn* SpawnPawnAt(const FVector& Location) const
	{
		APawn* Pawn = Cast<APawn>(World->SpawnActor(APawn::StaticClass()));
		if (Pawn)
		{
			USceneComponent* Root = NewObject<USceneComponent>(Pawn, TEXT("PawnRoot"));
			Pawn->SetRootComponent(Root);
			Root->RegisterComponent();
			Pawn->SetActorLocation(Location);
		}
		return Pawn;
	}

	void StartPlay() const
	{
		World->InitializeActorsForPlay(FURL());
		World->BeginPlay();
	}

	UWorld* World = nullptr;
	UOstrelLevelTheme* Theme = nullptr;
	AOstrelLevelGenerator* Generator = nullptr;
};
