#pragma once

#include "Core/CoreTypes.h"

// Starts the runtime and the game module, then runs the mode the command line selects ("--help", "-help" or "-h"
// print the switches and return 0 before anything starts):
// - "-ListChecks": prints one line per registered check (FAutomationCheckRunner::FormatListLine) on standard output,
//   which then carries nothing else (the log still goes to the log file);
// - "-RunChecks=<name or dotted prefix>": runs the selected checks in this process's context (editor for the check
//   tool; client with "-game"; server with "-server") inside the frame loop; exit code 0 only when one ran and all passed;
// - "-server [-ExitAfterSeconds=N]": the dedicated server's frame loop at 30 Hz until SIGINT/SIGTERM or the time limit;
// - otherwise a client, which loads the menu map and runs the same frame loop.
// "-SavedDir=" and "-UserDir=" move the saved and per-user folders. Returns the process exit code.
int32 GuardedMain(int32 ArgC, const char* const* ArgV);
