#pragma once

#include "Core/CommandLine.h"
#include "Core/String.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace PlatformTest
{
// A fresh folder under the system's temporary folder, removed with everything in it.
class FScopedTempDir
{
public:
	FScopedTempDir()
	{
		std::string Template = (std::filesystem::temp_directory_path() / "ostrel-platform-XXXXXX").string();
		if (mkdtemp(Template.data()))
		{
			Root = Template;
		}
	}
	~FScopedTempDir()
	{
		std::error_code Ignored;
		if (!Root.empty())
		{
			// Read-only entries left by a failed test must not stop the clean-up.
			std::filesystem::permissions(Root, std::filesystem::perms::owner_all, std::filesystem::perm_options::add, Ignored);
			std::filesystem::remove_all(Root, Ignored);
		}
	}
	FScopedTempDir(const FScopedTempDir&) = delete;
	FScopedTempDir& operator=(const FScopedTempDir&) = delete;

	bool IsValid() const { return !Root.empty(); }
	const std::filesystem::path& Native() const { return Root; }
	// The folder joined with a relative path, as the runtime's path text.
	FString Path(const std::string& Relative = std::string()) const
	{
		return FString::FromUtf8(Relative.empty() ? Root.string() : (Root / Relative).string());
	}

private:
	std::filesystem::path Root;
};

// Replaces the process command line for one test and puts the old one back.
class FScopedCommandLine
{
public:
	explicit FScopedCommandLine(const FString& CommandLine) : Saved(FCommandLine::Get()) { FCommandLine::Set(*CommandLine); }
	~FScopedCommandLine() { FCommandLine::Set(*Saved); }
	FScopedCommandLine(const FScopedCommandLine&) = delete;
	FScopedCommandLine& operator=(const FScopedCommandLine&) = delete;

private:
	FString Saved;
};

// Test files are made and read with the standard library, so a fault in the code under test cannot hide itself.
inline void WriteRawBytes(const std::filesystem::path& File, const std::vector<uint8>& Bytes)
{
	std::filesystem::create_directories(File.parent_path());
	std::ofstream Stream(File, std::ios::binary | std::ios::trunc);
	Stream.write(reinterpret_cast<const char*>(Bytes.data()), static_cast<std::streamsize>(Bytes.size()));
}

inline void WriteRawText(const std::filesystem::path& File, const std::string& Text)
{
	WriteRawBytes(File, std::vector<uint8>(Text.begin(), Text.end()));
}

inline std::vector<uint8> ReadRawBytes(const std::filesystem::path& File)
{
	std::ifstream Stream(File, std::ios::binary);
	return std::vector<uint8>(std::istreambuf_iterator<char>(Stream), std::istreambuf_iterator<char>());
}

inline std::string ReadRawText(const std::filesystem::path& File)
{
	const std::vector<uint8> Bytes = ReadRawBytes(File);
	return std::string(Bytes.begin(), Bytes.end());
}

// Names of the entries directly inside Directory, sorted.
inline std::vector<std::string> ListNames(const std::filesystem::path& Directory)
{
	std::vector<std::string> Names;
	std::error_code Error;
	for (const auto& Entry : std::filesystem::directory_iterator(Directory, Error))
	{
		Names.push_back(Entry.path().filename().string());
	}
	std::sort(Names.begin(), Names.end());
	return Names;
}

inline std::vector<std::string> ToUtf8List(const TArray<FString>& Strings)
{
	std::vector<std::string> Result;
	for (const FString& Item : Strings)
	{
		Result.push_back(Item.ToUtf8());
	}
	return Result;
}
} // namespace PlatformTest
