#pragma once

#include "Core/Array.h"
#include "Core/CoreTypes.h"
#include "Core/Delegate.h"
#include "Core/Logging.h"
#include "Core/String.h"

#include <type_traits>

class UWorld;
class FOutputDevice;
class IConsoleVariable;
class IConsoleCommand;

DECLARE_LOG_CATEGORY_EXTERN(LogConsoleManager, Log, All);

// Behaviour flags (low bits) and, in the top byte, the priority ("set by") of a value. A console variable remembers
// the value each priority gave it; the highest priority that has set it decides its value, so a set with a lower
// priority does not take effect until the higher ones are withdrawn (IConsoleVariable::Unset).
enum EConsoleVariableFlags : uint32
{
	ECVF_FlagMask = 0x0000ffff,
	ECVF_Default = 0x0,
	ECVF_Cheat = 0x1,
	ECVF_CreatedFromIni = 0x2,
	// Cannot be changed from the console; code and ini files still can.
	ECVF_ReadOnly = 0x4,
	ECVF_Unregistered = 0x8,
	ECVF_RenderThreadSafe = 0x10,
	ECVF_Scalability = 0x20,
	ECVF_ScalabilityGroup = 0x40,

	ECVF_SetByMask = 0xff000000,
	ECVF_SetByConstructor = 0x00000000,
	ECVF_SetByScalability = 0x01000000,
	ECVF_SetByGameSetting = 0x02000000,
	ECVF_SetByProjectSetting = 0x03000000,
	ECVF_SetBySystemSettingsIni = 0x04000000,
	ECVF_SetByDeviceProfile = 0x05000000,
	ECVF_SetByGameOverride = 0x06000000,
	ECVF_SetByConsoleVariablesIni = 0x07000000,
	ECVF_SetByCommandline = 0x08000000,
	ECVF_SetByCode = 0x09000000,
	ECVF_SetByConsole = 0x0A000000,
};

// The priority's name without its prefix ("GameSetting", "Console"); "Unknown" for a value outside the list.
const TCHAR* GetConsoleVariableSetByName(EConsoleVariableFlags SetBy);

DECLARE_DELEGATE_OneParam(FConsoleVariableDelegate, IConsoleVariable*);
DECLARE_MULTICAST_DELEGATE_OneParam(FConsoleVariableMulticastDelegate, IConsoleVariable*);
DECLARE_DELEGATE(FConsoleCommandDelegate);
DECLARE_DELEGATE_OneParam(FConsoleCommandWithArgsDelegate, const TArray<FString>&);
DECLARE_DELEGATE_TwoParams(FConsoleCommandWithWorldAndArgsDelegate, const TArray<FString>&, UWorld*);
// A command that can fail to run: it returns false (after saying why) and so does the console input that ran it.
DECLARE_DELEGATE_RetVal_TwoParams(bool, FConsoleCommandWithWorldArgsAndResultDelegate, const TArray<FString>&, UWorld*);
DECLARE_DELEGATE_TwoParams(FConsoleObjectVisitor, const TCHAR*, class IConsoleObject*);

class IConsoleObject
{
public:
	virtual ~IConsoleObject() = default;

	virtual const TCHAR* GetHelp() const = 0;
	virtual void SetHelp(const TCHAR* Help) = 0;
	// The behaviour flags together with the priority that currently decides the value.
	virtual EConsoleVariableFlags GetFlags() const = 0;
	// Changes the behaviour flags; the priority bits are ignored (they follow from the sets).
	virtual void SetFlags(EConsoleVariableFlags NewFlags) = 0;
	bool TestFlags(EConsoleVariableFlags Test) const { return (GetFlags() & Test) != 0; }

	virtual IConsoleVariable* AsVariable() { return nullptr; }
	virtual IConsoleCommand* AsCommand() { return nullptr; }
};

class IConsoleVariable : public IConsoleObject
{
public:
	// Parses InValue for the variable's type; text that is not a value of that type is refused with a warning. A
	// set with a lower priority than the one that currently decides the value is remembered but does not take effect.
	virtual void Set(const TCHAR* InValue, EConsoleVariableFlags SetBy = ECVF_SetByCode) = 0;
	// Withdraws the value set with that priority; the next lower priority that has set the variable decides again.
	// The constructor's default cannot be withdrawn.
	virtual void Unset(EConsoleVariableFlags SetBy) = 0;

	virtual bool GetBool() const = 0;
	virtual int32 GetInt() const = 0;
	virtual float GetFloat() const = 0;
	virtual FString GetString() const = 0;

	virtual bool IsVariableBool() const { return false; }
	virtual bool IsVariableInt() const { return false; }
	virtual bool IsVariableFloat() const { return false; }
	virtual bool IsVariableString() const { return false; }

	// Called after every set or withdrawal that changed the value (not for sets that did not take effect).
	virtual void SetOnChangedCallback(const FConsoleVariableDelegate& Callback) = 0;
	virtual FConsoleVariableMulticastDelegate& OnChangedDelegate() = 0;

	void Set(bool InValue, EConsoleVariableFlags SetBy = ECVF_SetByCode) { Set(InValue ? TEXT("1") : TEXT("0"), SetBy); }
	void Set(int32 InValue, EConsoleVariableFlags SetBy = ECVF_SetByCode) { Set(*FString::Printf(TEXT("%d"), InValue), SetBy); }
	void Set(float InValue, EConsoleVariableFlags SetBy = ECVF_SetByCode) { Set(*FString::Printf(TEXT("%.9g"), InValue), SetBy); }
	void Set(const FString& InValue, EConsoleVariableFlags SetBy = ECVF_SetByCode) { Set(*InValue, SetBy); }
};

class IConsoleCommand : public IConsoleObject
{
public:
	// Runs the command with its blank-separated arguments; false when it could not run.
	virtual bool Execute(const TArray<FString>& Args, UWorld* InWorld, FOutputDevice& OutputDevice) = 0;
};

// The registry of console variables and commands. Names are matched ignoring ASCII case. Variables are used on the
// game thread; registration may happen during static initialisation.
class IConsoleManager
{
public:
	static IConsoleManager& Get();

	// Registering a name again returns the existing variable (with a warning) and leaves its value alone.
	virtual IConsoleVariable* RegisterConsoleVariable(const TCHAR* Name, bool DefaultValue, const TCHAR* Help,
		uint32 Flags = ECVF_Default) = 0;
	virtual IConsoleVariable* RegisterConsoleVariable(const TCHAR* Name, int32 DefaultValue, const TCHAR* Help,
		uint32 Flags = ECVF_Default) = 0;
	virtual IConsoleVariable* RegisterConsoleVariable(const TCHAR* Name, float DefaultValue, const TCHAR* Help,
		uint32 Flags = ECVF_Default) = 0;
	virtual IConsoleVariable* RegisterConsoleVariable(const TCHAR* Name, const TCHAR* DefaultValue, const TCHAR* Help,
		uint32 Flags = ECVF_Default) = 0;
	virtual IConsoleVariable* RegisterConsoleVariable(const TCHAR* Name, const FString& DefaultValue, const TCHAR* Help,
		uint32 Flags = ECVF_Default) = 0;
	// A variable whose value lives in RefValue (which must outlive the registration); its current content is the default.
	virtual IConsoleVariable* RegisterConsoleVariableRef(const TCHAR* Name, bool& RefValue, const TCHAR* Help,
		uint32 Flags = ECVF_Default) = 0;
	virtual IConsoleVariable* RegisterConsoleVariableRef(const TCHAR* Name, int32& RefValue, const TCHAR* Help,
		uint32 Flags = ECVF_Default) = 0;
	virtual IConsoleVariable* RegisterConsoleVariableRef(const TCHAR* Name, float& RefValue, const TCHAR* Help,
		uint32 Flags = ECVF_Default) = 0;
	virtual IConsoleVariable* RegisterConsoleVariableRef(const TCHAR* Name, FString& RefValue, const TCHAR* Help,
		uint32 Flags = ECVF_Default) = 0;

	virtual IConsoleCommand* RegisterConsoleCommand(const TCHAR* Name, const TCHAR* Help, const FConsoleCommandDelegate& Command,
		uint32 Flags = ECVF_Default) = 0;
	virtual IConsoleCommand* RegisterConsoleCommand(const TCHAR* Name, const TCHAR* Help, const FConsoleCommandWithArgsDelegate& Command,
		uint32 Flags = ECVF_Default) = 0;
	virtual IConsoleCommand* RegisterConsoleCommand(const TCHAR* Name, const TCHAR* Help,
		const FConsoleCommandWithWorldAndArgsDelegate& Command, uint32 Flags = ECVF_Default) = 0;
	virtual IConsoleCommand* RegisterConsoleCommand(const TCHAR* Name, const TCHAR* Help,
		const FConsoleCommandWithWorldArgsAndResultDelegate& Command, uint32 Flags = ECVF_Default) = 0;

	// The object stays allocated (pointers kept elsewhere remain safe) but can no longer be found; registering the
	// name again revives it.
	virtual void UnregisterConsoleObject(IConsoleObject* ConsoleObject) = 0;
	virtual void UnregisterConsoleObject(const TCHAR* Name) = 0;

	virtual IConsoleVariable* FindConsoleVariable(const TCHAR* Name) const = 0;
	virtual IConsoleObject* FindConsoleObject(const TCHAR* Name) const = 0;
	// Visits registered objects whose name starts with the text (ignoring case), in registration order.
	virtual void ForEachConsoleObjectThatStartsWith(const FConsoleObjectVisitor& Visitor, const TCHAR* ThatStartsWith = TEXT("")) const = 0;

	// Runs one console line: "name" shows a variable, "name value" sets it with the console's priority, "name ?"
	// shows its help, and a command runs with the rest of the line as arguments. False when the name is unknown.
	virtual bool ProcessUserConsoleInput(const TCHAR* Input, FOutputDevice& Ar, UWorld* InWorld) = 0;

	// Sets a variable by name, or keeps the value for a variable registered later (ini files are read before every
	// module has registered its variables).
	virtual void SetOrDeferConsoleVariable(const TCHAR* Name, const TCHAR* Value, EConsoleVariableFlags SetBy) = 0;

protected:
	virtual ~IConsoleManager() = default;
};

// Applies every key of an ini section as a console variable value with the given priority (see SetOrDeferConsoleVariable).
void ApplyCVarSettingsFromIni(const TCHAR* InSectionName, const FString& InIniFilename, EConsoleVariableFlags SetBy);

// A console variable registered for as long as this object lives (usually a file-level static).
template <typename T>
class TAutoConsoleVariable
{
	static_assert(std::is_same_v<T, bool> || std::is_same_v<T, int32> || std::is_same_v<T, float> || std::is_same_v<T, FString>,
		"Console variables hold bool, int32, float or FString");

public:
	TAutoConsoleVariable(const TCHAR* Name, const T& DefaultValue, const TCHAR* Help, uint32 Flags = ECVF_Default)
		: Variable(IConsoleManager::Get().RegisterConsoleVariable(Name, DefaultValue, Help, Flags))
	{
	}
	TAutoConsoleVariable(const TCHAR* Name, const T& DefaultValue, const TCHAR* Help, const FConsoleVariableDelegate& Callback,
		uint32 Flags = ECVF_Default)
		: TAutoConsoleVariable(Name, DefaultValue, Help, Flags)
	{
		if (Variable)
		{
			Variable->SetOnChangedCallback(Callback);
		}
	}
	~TAutoConsoleVariable()
	{
		if (Variable)
		{
			IConsoleManager::Get().UnregisterConsoleObject(Variable);
		}
	}
	TAutoConsoleVariable(const TAutoConsoleVariable&) = delete;
	TAutoConsoleVariable& operator=(const TAutoConsoleVariable&) = delete;

	T GetValueOnGameThread() const
	{
		check(Variable);
		if constexpr (std::is_same_v<T, bool>)
		{
			return Variable->GetBool();
		}
		else if constexpr (std::is_same_v<T, int32>)
		{
			return Variable->GetInt();
		}
		else if constexpr (std::is_same_v<T, float>)
		{
			return Variable->GetFloat();
		}
		else
		{
			return Variable->GetString();
		}
	}
	T GetValueOnAnyThread() const { return GetValueOnGameThread(); }
	T GetValueOnRenderThread() const { return GetValueOnGameThread(); }

	IConsoleVariable* AsVariable() const { return Variable; }
	IConsoleVariable* operator->() const
	{
		check(Variable);
		return Variable;
	}

private:
	IConsoleVariable* Variable;
};

// Exposes an existing C++ variable as a console variable for as long as this object lives.
class FAutoConsoleVariableRef
{
public:
	template <typename T>
	FAutoConsoleVariableRef(const TCHAR* Name, T& RefValue, const TCHAR* Help, uint32 Flags = ECVF_Default)
		: Variable(IConsoleManager::Get().RegisterConsoleVariableRef(Name, RefValue, Help, Flags))
	{
	}
	template <typename T>
	FAutoConsoleVariableRef(const TCHAR* Name, T& RefValue, const TCHAR* Help, const FConsoleVariableDelegate& Callback,
		uint32 Flags = ECVF_Default)
		: FAutoConsoleVariableRef(Name, RefValue, Help, Flags)
	{
		if (Variable)
		{
			Variable->SetOnChangedCallback(Callback);
		}
	}
	~FAutoConsoleVariableRef()
	{
		if (Variable)
		{
			IConsoleManager::Get().UnregisterConsoleObject(Variable);
		}
	}
	FAutoConsoleVariableRef(const FAutoConsoleVariableRef&) = delete;
	FAutoConsoleVariableRef& operator=(const FAutoConsoleVariableRef&) = delete;

	IConsoleVariable* AsVariable() const { return Variable; }
	IConsoleVariable* operator->() const
	{
		check(Variable);
		return Variable;
	}

private:
	IConsoleVariable* Variable;
};

// A console command registered for as long as this object lives.
class FAutoConsoleCommand
{
public:
	template <typename DelegateType>
	FAutoConsoleCommand(const TCHAR* Name, const TCHAR* Help, const DelegateType& InCommand, uint32 Flags = ECVF_Default)
		: Command(IConsoleManager::Get().RegisterConsoleCommand(Name, Help, InCommand, Flags))
	{
	}
	~FAutoConsoleCommand()
	{
		if (Command)
		{
			IConsoleManager::Get().UnregisterConsoleObject(Command);
		}
	}
	FAutoConsoleCommand(const FAutoConsoleCommand&) = delete;
	FAutoConsoleCommand& operator=(const FAutoConsoleCommand&) = delete;

private:
	IConsoleCommand* Command;
};
