#pragma once

#include "Core/Array.h"
#include "Core/CoreTypes.h"
#include "Core/Name.h"
#include "Core/String.h"

#include <memory>
#include <mutex>

// A module's entry points: the manager calls StartupModule once when the module is loaded and ShutdownModule once
// when it is unloaded.
class IModuleInterface
{
public:
	virtual ~IModuleInterface() = default;
	virtual void StartupModule() {}
	virtual void ShutdownModule() {}
	virtual bool IsGameModule() const { return false; }
};

class FDefaultModuleImpl : public IModuleInterface
{
};

class FDefaultGameModuleImpl : public FDefaultModuleImpl
{
public:
	bool IsGameModule() const override { return true; }
};

// Knows every module linked into the executable (registered at static initialisation by IMPLEMENT_MODULE) and the
// ones that are loaded. Used from the game thread.
class FModuleManager
{
public:
	using FInitializeModuleFunction = IModuleInterface* (*)();

	static FModuleManager& Get();

	// Refuses (false) a second registration under a name that is already known.
	bool RegisterStaticallyLinkedModule(const FName& ModuleName, FInitializeModuleFunction InitializeModule);
	// Records the game module the executable starts; the game name is the project's name.
	void SetPrimaryGameModule(const FName& ModuleName, const TCHAR* GameName);
	const FName& GetPrimaryGameModuleName() const { return PrimaryGameModuleName; }
	// The build target's name, written at static initialisation by IMPLEMENT_PRIMARY_GAME_MODULE.
	const FString& GetBuildTargetName() const { return BuildTargetName; }

	// Creates and starts the module the first time; later calls return the loaded one. Null (with an error logged)
	// for a module that is not linked in.
	IModuleInterface* LoadModule(const FName& ModuleName);
	IModuleInterface& LoadModuleChecked(const FName& ModuleName);
	template <typename ModuleType>
	static ModuleType& LoadModuleChecked(const FName& ModuleName)
	{
		return static_cast<ModuleType&>(Get().LoadModuleChecked(ModuleName));
	}
	IModuleInterface* GetModule(const FName& ModuleName) const;
	template <typename ModuleType>
	static ModuleType& GetModuleChecked(const FName& ModuleName)
	{
		IModuleInterface* Module = Get().GetModule(ModuleName);
		check(Module);
		return static_cast<ModuleType&>(*Module);
	}
	bool IsModuleLoaded(const FName& ModuleName) const;
	bool ModuleExists(const FName& ModuleName) const;

	// Calls ShutdownModule and destroys the module; false when it was not loaded.
	bool UnloadModule(const FName& ModuleName);
	// Unloads every loaded module in the reverse order of their finished start-ups, so dependents go first.
	void UnloadModulesAtShutdown();

private:
	struct FModuleInfo
	{
		FName Name;
		FInitializeModuleFunction InitializeModule = nullptr;
		std::unique_ptr<IModuleInterface> Module;
	};

	FModuleManager() = default;
	FModuleInfo* FindInfo(const FName& ModuleName);
	const FModuleInfo* FindInfo(const FName& ModuleName) const;

	mutable std::recursive_mutex Lock;
	// unique_ptr entries keep each module's record in place while modules load others from StartupModule.
	TArray<std::unique_ptr<FModuleInfo>> Modules;
	TArray<FName> LoadOrder;
	FName PrimaryGameModuleName;
	FString BuildTargetName;
};

// Registers ModuleClass as the statically linked module ModuleName (an identifier, e.g. Ostrel_Grove).
#define IMPLEMENT_MODULE(ModuleClass, ModuleName)                                                                              \
	namespace                                                                                                                  \
	{                                                                                                                          \
	IModuleInterface* InitializeModule##ModuleName()                                                                           \
	{                                                                                                                          \
		return new ModuleClass();                                                                                              \
	}                                                                                                                          \
	[[maybe_unused]] const bool bModuleRegistered##ModuleName =                                                                                 \
		FModuleManager::Get().RegisterStaticallyLinkedModule(FName(TEXT(#ModuleName)), &InitializeModule##ModuleName);        \
	}

#define IMPLEMENT_GAME_MODULE(ModuleClass, ModuleName) IMPLEMENT_MODULE(ModuleClass, ModuleName)

// The game module the executable loads at start-up; GameName (a string literal) also becomes the build target name.
#define IMPLEMENT_PRIMARY_GAME_MODULE(ModuleClass, ModuleName, GameName)                                                       \
	static_assert(sizeof(GameName) <= 127, "The build target name holds at most 126 characters.");                            \
	IMPLEMENT_MODULE(ModuleClass, ModuleName)                                                                                  \
	namespace                                                                                                                  \
	{                                                                                                                          \
	[[maybe_unused]] const bool bPrimaryGameModule##ModuleName =                                                                                \
		(FModuleManager::Get().SetPrimaryGameModule(FName(TEXT(#ModuleName)), TEXT(GameName)), true);                          \
	}
