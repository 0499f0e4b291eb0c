/*
 * Gives a test its own temporary content folder by redirecting the asset loader, whose override is
 * shared, so keep one object alive at a time.
 */
#include "Runtime/Engine/TestContentDir.h"

#include "Core/FileHelper.h"
#include "CoreUObject/AssetLoader.h"

#include <gtest/gtest.h>

#include <atomic>

#include <unistd.h>

FTestContentDir::FTestContentDir()
{
	static std::atomic<int> Counter = 0;
	// Process id and counter keep parallel runs and successive objects apart.
	Root = std::filesystem::temp_directory_path() / ("engine-content-" + std::to_string(::getpid()) + "-" + std::to_string(++Counter));
	std::filesystem::create_directories(Root);
	FAssetLoader::SetContentDirOverride(FString(Root.string().c_str()));
}

FTestContentDir::~FTestContentDir()
{
	FAssetLoader::SetContentDirOverride(FString());
	std::error_code Error;
	// The error code overload keeps a failed removal from throwing in the destructor.
	std::filesystem::remove_all(Root, Error);
}

FString FTestContentDir::Write(const std::string& RelativePath, const std::string& Json) const
{
	const std::filesystem::path File = Root / (RelativePath + ".json");
	std::filesystem::create_directories(File.parent_path());
	EXPECT_TRUE(FFileHelper::SaveStringToFile(FString(Json.c_str()), *FString(File.string().c_str())));
	// "Maps/Lamp" yields "/Game/Maps/Lamp.Lamp".
	const std::string Name = File.stem().string();
	return FString(("/Game/" + RelativePath + "." + Name).c_str());
}
