#pragma once

#include "Core/ConfigCacheIni.h"
#include "Core/String.h"

// Puts a private engine configuration, read from IniText, in place of the global one for a test, and the old one
// back. Header-only, so suites without the shared support library can use it too.
class FScopedEngineConfig
{
public:
	explicit FScopedEngineConfig(const FString& IniText)
		: SavedConfig(GConfig), SavedEngineIni(GEngineIni), Cache(EConfigCacheType::Temporary)
	{
		FConfigFile File;
		File.CombineFromBuffer(IniText, TEXT("TestEngine"), true);
		Cache.SetFile(TEXT("TestEngine.ini"), &File);
		GConfig = &Cache;
		GEngineIni = TEXT("TestEngine.ini");
	}
	~FScopedEngineConfig()
	{
		GConfig = SavedConfig;
		GEngineIni = SavedEngineIni;
	}
	FScopedEngineConfig(const FScopedEngineConfig&) = delete;
	FScopedEngineConfig& operator=(const FScopedEngineConfig&) = delete;

private:
	FConfigCacheIni* SavedConfig;
	FString SavedEngineIni;
	FConfigCacheIni Cache;
};
