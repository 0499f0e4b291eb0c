#pragma once

#include "Core/CoreTypes.h"
#include "Core/String.h"

// The process command line as one string, in the engine's form: switches ("-server"), key values
// ("-SavedDir=/tmp/x", quoted when they hold blanks: -SavedDir="/tmp/a b"). Read it with FParse.
// Set it at start-up (and in tests); Get's pointer stays valid until the next Set or Append.
struct FCommandLine
{
	static bool Set(const TCHAR* NewCommandLine);
	static const TCHAR* Get();
	static void Append(const TCHAR* AppendString);
	static bool IsInitialized();

	// Joins argv[1..] with blanks. An argument holding a blank is quoted: after its "=" for a key value
	// (-Key="a b"), whole otherwise ("a b"); an argument that already holds quotes is kept as given.
	static FString BuildFromArgV(int32 ArgC, const char* const* ArgV);
};
