#pragma once

class IConsoleManager;

// Registers the engine console variables that the game reads or sets, with the engine's default values. The console
// manager calls this once when it is created, so the variables exist before any module looks them up.
void RegisterEngineConsoleVariables(IConsoleManager& Manager);
