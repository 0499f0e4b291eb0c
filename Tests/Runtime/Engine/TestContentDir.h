#pragma once

#include "Core/String.h"

#include <filesystem>
#include <string>

// A private content folder for one test: assets written into it load by their /Game/ path until it goes away,
// and then the project's own content folder is back.
class FTestContentDir
{
public:
	FTestContentDir();
	~FTestContentDir();
	FTestContentDir(const FTestContentDir&) = delete;
	FTestContentDir& operator=(const FTestContentDir&) = delete;

	// Writes Content/<RelativePath>.json and returns the asset's object path ("/Game/Dir/Name.Name").
	FString Write(const std::string& RelativePath, const std::string& Json) const;

private:
	std::filesystem::path Root;
};
