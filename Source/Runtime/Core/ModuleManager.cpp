/*
 * Holds a record for each registered module and takes modules from registration through start-up
 * to shutdown. Registration stores a name and a factory function. LoadModule runs the factory on
 * first request and appends the name to LoadOrder, which UnloadModulesAtShutdown then empties from
 * the back. FindInfo takes no lock itself, so its callers hold the recursive Lock around it and
 * around their use of the record.
 */
#include "Core/ModuleManager.h"

#include "Core/Logging.h"

DEFINE_LOG_CATEGORY_STATIC(LogModuleManager, Log, All);

FModuleManager& FModuleManager::Get()
{
	// Built on the first call, so registrations that run during static initialisation find a ready
	// manager whatever order the source files are initialised in.
	static FModuleManager Instance;
	return Instance;
}

bool FModuleManager::RegisterStaticallyLinkedModule(const FName& ModuleName, FInitializeModuleFunction InitializeModule)
{
	std::lock_guard<std::recursive_mutex> Guard(Lock);
	// Refusing a null factory here is what lets LoadModule call InitializeModule without testing
	// it.
	if (ModuleName.IsNone() || !InitializeModule || FindInfo(ModuleName))
	{
		return false;
	}
	auto Info = std::make_unique<FModuleInfo>();
	Info->Name = ModuleName;
	Info->InitializeModule = InitializeModule;
	Modules.Add(std::move(Info));
	return true;
}

void FModuleManager::SetPrimaryGameModule(const FName& ModuleName, const TCHAR* GameName)
{
	std::lock_guard<std::recursive_mutex> Guard(Lock);
	PrimaryGameModuleName = ModuleName;
	BuildTargetName = GameName ? FString(GameName) : FString();
}

IModuleInterface* FModuleManager::LoadModule(const FName& ModuleName)
{
	// StartupModule runs with this lock held and may load further modules on the same thread, so
	// the mutex has to be recursive; a plain one would deadlock.
	std::lock_guard<std::recursive_mutex> Guard(Lock);
	FModuleInfo* Info = FindInfo(ModuleName);
	if (!Info)
	{
		UE_LOG(LogModuleManager, Error, TEXT("Module '%s' is not linked into this executable."), *ModuleName.ToString());
		return nullptr;
	}
	if (Info->Module)
	{
		return Info->Module.get();
	}
	Info->Module.reset(Info->InitializeModule());
	// After a null result the record stays unloaded, so the next request runs the factory again.
	if (!Info->Module)
	{
		UE_LOG(LogModuleManager, Error, TEXT("Module '%s' could not be created."), *ModuleName.ToString());
		return nullptr;
	}
	// The module counts as loaded during its StartupModule (asking for itself gives itself back), but joins the
	// shutdown order only after it, so the modules it loads from there (its dependencies) are shut down after it.
	Info->Module->StartupModule();
	LoadOrder.Add(ModuleName);
	UE_LOG(LogModuleManager, Log, TEXT("Module '%s' loaded."), *ModuleName.ToString());
	return Info->Module.get();
}

IModuleInterface& FModuleManager::LoadModuleChecked(const FName& ModuleName)
{
	IModuleInterface* Module = LoadModule(ModuleName);
	check(Module);
	return *Module;
}

IModuleInterface* FModuleManager::GetModule(const FName& ModuleName) const
{
	std::lock_guard<std::recursive_mutex> Guard(Lock);
	const FModuleInfo* Info = FindInfo(ModuleName);
	return Info ? Info->Module.get() : nullptr;
}

bool FModuleManager::IsModuleLoaded(const FName& ModuleName) const
{
	return GetModule(ModuleName) != nullptr;
}

bool FModuleManager::ModuleExists(const FName& ModuleName) const
{
	std::lock_guard<std::recursive_mutex> Guard(Lock);
	return FindInfo(ModuleName) != nullptr;
}

bool FModuleManager::UnloadModule(const FName& ModuleName)
{
	std::lock_guard<std::recursive_mutex> Guard(Lock);
	FModuleInfo* Info = FindInfo(ModuleName);
	if (!Info || !Info->Module)
	{
		return false;
	}
	// The module itself stays in its record until the reset below, so GetModule still finds it
	// during ShutdownModule.
	LoadOrder.Remove(ModuleName);
	Info->Module->ShutdownModule();
	Info->Module.reset();
	UE_LOG(LogModuleManager, Log, TEXT("Module '%s' unloaded."), *ModuleName.ToString());
	return true;
}

void FModuleManager::UnloadModulesAtShutdown()
{
	std::lock_guard<std::recursive_mutex> Guard(Lock);
	while (!LoadOrder.IsEmpty())
	{
		// Taken as a copy, because UnloadModule removes the entry from LoadOrder and goes on using
		// the name.
		const FName Last = LoadOrder.Last();
		if (!UnloadModule(Last))
		{
			// Dropping a refused entry makes sure each pass shortens the list, so the loop ends.
			LoadOrder.Remove(Last);
		}
	}
}

FModuleManager::FModuleInfo* FModuleManager::FindInfo(const FName& ModuleName)
{
	for (const std::unique_ptr<FModuleInfo>& Info : Modules)
	{
		if (Info->Name == ModuleName)
		{
			return Info.get();
		}
	}
	return nullptr;
}

const FModuleManager::FModuleInfo* FModuleManager::FindInfo(const FName& ModuleName) const
{
	// Shares the search above; the cast is sound because that search changes nothing.
	return const_cast<FModuleManager*>(this)->FindInfo(ModuleName);
}
