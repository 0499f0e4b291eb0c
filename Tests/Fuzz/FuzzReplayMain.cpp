// Runs a fuzz target over saved inputs, without libFuzzer: each argument is a file or a folder of files. A
// crash, a sanitizer report or a failed check in the target fails the run.
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* Data, size_t Size);

namespace
{
void RunFile(const std::filesystem::path& File)
{
	std::ifstream In(File, std::ios::binary);
	const std::vector<char> Bytes((std::istreambuf_iterator<char>(In)), std::istreambuf_iterator<char>());
	LLVMFuzzerTestOneInput(reinterpret_cast<const uint8_t*>(Bytes.data()), Bytes.size());
}
} // namespace

int main(int ArgCount, char** Arguments)
{
	size_t Inputs = 0;
	for (int Index = 1; Index < ArgCount; ++Index)
	{
		const std::filesystem::path Path(Arguments[Index]);
		if (std::filesystem::is_directory(Path))
		{
			for (const auto& Entry : std::filesystem::directory_iterator(Path))
			{
				if (Entry.is_regular_file())
				{
					RunFile(Entry.path());
					++Inputs;
				}
			}
		}
		else
		{
			RunFile(Path);
			++Inputs;
		}
	}
	// The empty input too, which a corpus rarely keeps.
	LLVMFuzzerTestOneInput(nullptr, 0);
	std::printf("Replayed %zu inputs.\n", Inputs);
	return 0;
}
