#pragma once

#include "Core/ConfigCacheIni.h"
#include "Core/FileHelper.h"
#include "Core/FileManager.h"
#include "CoreUObject/Package.h"
#include "CoreUObject/UObjectGlobals.h"
#include "Engine/GameFramework/GameEngine.h"
#include "Ostrel_Grove/UI/OstrelGameUserSettings.h"

#include <gtest/gtest.h>

#include <cmath>

// An engine whose user settings are the game's, loaded from what the user-settings file on disk holds when the test
// asks; the file starts absent (a first run) and is removed again afterwards.
class FOstrelSettingsTest : public ::testing::Test
{
protected:
	static constexpr const TCHAR* Section = TEXT("/Script/Ostrel_Grove.OstrelGameUserSettings");

	void SetUp() override
	{
		SavedEngine = GEngine;
		IFileManager::Get().Delete(*SettingsFilename());
		FConfigCacheIni::InitializeConfigSystem();
	}

	void TearDown() override
	{
		DropEngine();
		IFileManager::Get().Delete(*SettingsFilename());
		FConfigCacheIni::InitializeConfigSystem();
	}

	static FString SettingsFilename() { return FConfigCacheIni::GetDestIniFilename(TEXT("GameUserSettings")); }

	// The engine's settings as a fresh start reads them from the file.
	UOstrelGameUserSettings* Load()
	{
		DropEngine();
		FConfigCacheIni::InitializeConfigSystem();
		Engine = NewObject<UGameEngine>(GetTransientPackage());
		Engine->AddToRoot();
		Engine->GameUserSettingsClassName = TEXT("/Script/Ostrel_Grove.OstrelGameUserSettings");
		GEngine = Engine;
		return UOstrelGameUserSettings::GetOstrelGameUserSettings();
	}

	// A file of this build's version whose graphics were set up before, with the given lines in the game's section.
	UOstrelGameUserSettings* LoadFile(const FString& Lines)
	{
		const FString Text = FString(TEXT("[/Script/Ostrel_Grove.OstrelGameUserSettings]\nVersion=1\nbGraphicsInitialized=True\n")) + Lines + TEXT("\n");
		EXPECT_TRUE(FFileHelper::SaveStringToFile(Text, *SettingsFilename()));
		return Load();
	}

	// A key of the game's section as the file on disk holds it; empty when it holds none.
	static FString SavedString(const TCHAR* Key)
	{
		FConfigCacheIni::InitializeConfigSystem();
		FString Value;
		GConfig->GetString(Section, Key, Value, GGameUserSettingsIni);
		return Value;
	}

	// A number the file holds; NaN when it holds none.
	static float SavedFloat(const TCHAR* Key)
	{
		const FString Value = SavedString(Key);
		return Value.IsEmpty() ? NAN : FCString::Atof(*Value);
	}

	void DropEngine()
	{
		if (Engine)
		{
			Engine->RemoveFromRoot();
			Engine = nullptr;
		}
		GEngine = SavedEngine;
	}

	UEngine* SavedEngine = nullptr;
	UGameEngine* Engine = nullptr;
};
