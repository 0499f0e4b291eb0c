#pragma once

#include "Core/String.h"

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <string_view>
#include <vector>

// The file readers under fuzzing take paths, so each input is written into a folder of this process's own under the
// system's temporary folder; Reset empties it between inputs, and it is removed when the process ends.
class FFuzzScratchFolder
{
public:
	FFuzzScratchFolder()
	{
		std::string Template = (std::filesystem::temp_directory_path() / "ostrel-fuzz-XXXXXX").string();
		if (!mkdtemp(Template.data()))
		{
			std::abort();
		}
		Root = Template;
	}
	~FFuzzScratchFolder()
	{
		std::error_code Ignored;
		std::filesystem::remove_all(Root, Ignored);
	}
	FFuzzScratchFolder(const FFuzzScratchFolder&) = delete;
	FFuzzScratchFolder& operator=(const FFuzzScratchFolder&) = delete;

	void Reset() const
	{
		std::error_code Ignored;
		std::filesystem::remove_all(Root, Ignored);
		std::filesystem::create_directories(Root);
	}
	FString GetPath() const { return FString::FromUtf8(Root.string()); }

	// Writes the bytes exactly as given, creating the folders on the way.
	static void WriteFile(const FString& Path, std::string_view Bytes)
	{
		const std::filesystem::path File(Path.ToUtf8());
		std::filesystem::create_directories(File.parent_path());
		std::ofstream Out(File, std::ios::binary | std::ios::trunc);
		Out.write(Bytes.data(), static_cast<std::streamsize>(Bytes.size()));
		if (!Out)
		{
			std::abort();
		}
	}
	static bool FileExists(const FString& Path) { return std::filesystem::exists(std::filesystem::path(Path.ToUtf8())); }

	// The input cut at its zero bytes into at most Count parts; missing parts are empty.
	static std::vector<std::string_view> Split(const uint8_t* Data, size_t Size, size_t Count)
	{
		std::string_view Rest(reinterpret_cast<const char*>(Data), Size);
		std::vector<std::string_view> Parts;
		while (Parts.size() + 1 < Count)
		{
			const size_t Zero = Rest.find('\0');
			if (Zero == std::string_view::npos)
			{
				break;
			}
			Parts.push_back(Rest.substr(0, Zero));
			Rest.remove_prefix(Zero + 1);
		}
		Parts.push_back(Rest);
		Parts.resize(Count);
		return Parts;
	}

private:
	std::filesystem::path Root;
};
