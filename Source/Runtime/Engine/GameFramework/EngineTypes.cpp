/*
 * Decides from the command line whether this process is a dedicated server.
 */
#include "Engine/GameFramework/EngineTypes.h"

#include "Core/CommandLine.h"
#include "Core/Parse.h"

bool IsRunningDedicatedServer()
{
	return FParse::Param(FCommandLine::Get(), TEXT("server"));
}
