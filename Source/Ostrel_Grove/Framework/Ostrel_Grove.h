#pragma once

#include "Core/Logging.h"
#include "Core/ModuleManager.h"

DECLARE_LOG_CATEGORY_EXTERN(LogOstrel_Grove, Log, All);

// The primary game module. Starting it fixes the versions that clients and servers compare when they connect, so it
// must run before any connection is made.
class FOstrel_GroveModule : public FDefaultGameModuleImpl
{
public:
	void StartupModule() override;
};
