#pragma once

#include "Core/CoreTypes.h"

#include <cstdio>

// The program's own help: "--help", "-help" or "-h" (any letter case) among the arguments asks for it. The caller
// prints it and stops before anything starts, so nothing is logged, loaded, joined or written in the saved folders.
bool AsksForHelp(int32 ArgC, const char* const* ArgV);
// The switches the program takes, one paragraph each, for a terminal.
const char* GetHelpText();
void PrintHelp(std::FILE* Out);
