// HeaderTool: reads one header's reflection markers and writes <Name>.generated.h and <Name>.gen.cpp.
//
//   HeaderTool <header> --output <dir> --package <Package> [--module <Module>] [--include-root <dir>]...
//
// The generated source includes the header by its path under the first include root that holds it (so the
// generated files name no absolute path and the build tree can move), or by its absolute path when none does.
//
// Errors are printed as "file:line: error: message" and end the tool with exit code 1, so the build stops there.

#include "CodeGenerator.h"
#include "HeaderParser.h"
#include "Tokenizer.h"

#include <filesystem>
#include <fstream>
#include <iostream>
#include <sstream>
#include <vector>

namespace
{
bool ReadFile(const std::filesystem::path& Path, std::string& Out)
{
	std::ifstream File(Path, std::ios::binary);
	if (!File)
	{
		return false;
	}
	std::ostringstream Buffer;
	Buffer << File.rdbuf();
	Out = Buffer.str();
	return true;
}

// Leaves an unchanged output untouched, so the build does not recompile what includes it.
bool WriteIfChanged(const std::filesystem::path& Path, const std::string& Content)
{
	std::string Existing;
	if (ReadFile(Path, Existing) && Existing == Content)
	{
		return true;
	}
	const std::filesystem::path Temporary = Path.string() + ".tmp";
	{
		std::ofstream File(Temporary, std::ios::binary | std::ios::trunc);
		if (!File || !(File << Content) || !File.flush())
		{
			return false;
		}
	}
	std::error_code Error;
	std::filesystem::rename(Temporary, Path, Error);
	return !Error;
}

int Usage()
{
	std::cerr << "usage: HeaderTool <header> --output <dir> --package <Package> [--module <Module>] [--include-root <dir>]...\n";
	return 2;
}

std::string IncludePathOf(const std::filesystem::path& Header, const std::vector<std::filesystem::path>& Roots)
{
	for (const std::filesystem::path& Root : Roots)
	{
		const std::filesystem::path Relative = Header.lexically_relative(Root);
		if (!Relative.empty() && *Relative.begin() != "..")
		{
			return Relative.generic_string();
		}
	}
	return Header.generic_string();
}
} // namespace

int main(int ArgCount, char** Args)
{
	std::string Header;
	std::string OutputDir;
	std::string Package;
	std::string Module;
	std::vector<std::filesystem::path> IncludeRoots;
	for (int Index = 1; Index < ArgCount; ++Index)
	{
		const std::string Arg = Args[Index];
		auto Next = [&](std::string& Into) {
			if (Index + 1 >= ArgCount)
			{
				return false;
			}
			Into = Args[++Index];
			return true;
		};
		if (Arg == "--output")
		{
			if (!Next(OutputDir))
			{
				return Usage();
			}
		}
		else if (Arg == "--package")
		{
			if (!Next(Package))
			{
				return Usage();
			}
		}
		else if (Arg == "--module")
		{
			if (!Next(Module))
			{
				return Usage();
			}
		}
		else if (Arg == "--include-root")
		{
			std::string Root;
			if (!Next(Root))
			{
				return Usage();
			}
			const std::filesystem::path Normal = std::filesystem::absolute(Root).lexically_normal();
			IncludeRoots.push_back(Normal.has_filename() ? Normal : Normal.parent_path());
		}
		else if (Header.empty() && Arg.rfind("--", 0) != 0)
		{
			Header = Arg;
		}
		else
		{
			return Usage();
		}
	}
	if (Header.empty() || OutputDir.empty() || Package.empty())
	{
		return Usage();
	}
	if (Module.empty())
	{
		Module = Package;
	}

	const std::filesystem::path HeaderPath = std::filesystem::absolute(Header).lexically_normal();
	std::string Source;
	if (!ReadFile(HeaderPath, Source))
	{
		std::cerr << HeaderPath.string() << ":1: error: cannot read the header\n";
		return 1;
	}

	HeaderTool::FGeneratorOptions Options;
	Options.IncludePath = IncludePathOf(HeaderPath, IncludeRoots);
	Options.BaseName = HeaderPath.stem().string();
	Options.Package = Package;
	Options.Module = Module;

	HeaderTool::FGeneratedFiles Files;
	try
	{
		const HeaderTool::FTokenStream Tokens = HeaderTool::Tokenize(Source);
		const HeaderTool::FHeaderModel Model = HeaderTool::ParseHeader(Tokens);
		Files = HeaderTool::GenerateCode(Model, Options);
	}
	catch (const HeaderTool::FParseError& Error)
	{
		std::cerr << HeaderPath.string() << ":" << Error.Line << ": error: " << Error.Message << "\n";
		return 1;
	}

	std::error_code Error;
	std::filesystem::create_directories(OutputDir, Error);
	const std::filesystem::path OutDir(OutputDir);
	if (!WriteIfChanged(OutDir / (Options.BaseName + ".generated.h"), Files.Header) ||
		!WriteIfChanged(OutDir / (Options.BaseName + ".gen.cpp"), Files.Source))
	{
		std::cerr << HeaderPath.string() << ":1: error: cannot write the generated files into " << OutputDir << "\n";
		return 1;
	}
	return 0;
}
