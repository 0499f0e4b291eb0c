/*
 * Searches the command line anew on every call, caching nothing.
 */
#include "Core/App.h"

#include "Core/CommandLine.h"
#include "Core/Parse.h"

bool FApp::IsUnattended()
{
	return FParse::Param(FCommandLine::Get(), TEXT("unattended"));
}
