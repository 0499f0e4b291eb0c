// HeaderTool: reads one header's reflection markers and writes <Name>.generated.h and <Name>.gen.cpp.
//
//   HeaderTool <header> --output <dir> --package <Package> [--module <Module>]
//
// Errors are printed as "file:line: error: message" and end the tool with exit code 1, so the build stops there.

#include "CodeGenerator.h"
#include "HeaderParser.h"
#include "Tokenizer.h"

#include <filesystem>
#include <fstream>
#include <iostream>
#include <sstream>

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
	std::cerr << "usage: HeaderTool <header> --output <dir> --package <Package> [--module <Module>]\n";
	return 2;
}
} // namespace

int main(int ArgCount, char** Args)
{
	std::string Header;
	std::string OutputDir;
	std::string Package;
	std::string Module;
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
	Options.HeaderPath = HeaderPath.generic_string();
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
