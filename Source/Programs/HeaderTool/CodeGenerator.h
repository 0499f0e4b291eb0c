#pragma once

#include "HeaderModel.h"

#include <string>

namespace HeaderTool
{
struct FGeneratorOptions
{
	// The header as the generated source includes it: relative to an include root ("Runtime/Engine/Actor.h").
	std::string IncludePath;
	// File name without extension ("OstrelPlayer").
	std::string BaseName;
	// Package the types register in, without "/Script/" ("Ostrel_Grove").
	std::string Package;
	// Module name, part of the file id so that headers of different modules never share macro names.
	std::string Module;
};

struct FGeneratedFiles
{
	std::string Header;
	std::string Source;
};

// Writes the two outputs for one parsed header. Throws FParseError on declarations that are well-formed C++
// but break a reflection rule (an RPC without reliability, a validated function that is not an RPC...).
FGeneratedFiles GenerateCode(const FHeaderModel& Model, const FGeneratorOptions& Options);
} // namespace HeaderTool
