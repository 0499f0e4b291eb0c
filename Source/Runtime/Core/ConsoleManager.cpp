/*
 * Keeps named console variables and commands and decides which of several settings of a variable
 * is in force. Registration creates an object or revives an unregistered one, files it by name
 * under a lock and, for variables, applies values that arrived for that name earlier. Setting a
 * variable parses the text to its type, stores the result as a layer for its priority, then
 * publishes the highest layer to the target variable and the change callbacks. Typed console lines
 * and ini sections take this same path, each with its own priority. Unregistering hides an object
 * from lookups but keeps it allocated.
 */
#include "Core/ConsoleManager.h"

#include "Core/ConfigCacheIni.h"
#include "Core/ConsoleVariablesEngine.h"
#include "Core/Map.h"

#include <cmath>
#include <limits>
#include <memory>
#include <mutex>
#include <vector>

DEFINE_LOG_CATEGORY(LogConsoleManager);

// Masks out the behaviour flags first, so the combined result of GetFlags() can be passed as it
// is. A priority without a case here reads as "Unknown".
const TCHAR* GetConsoleVariableSetByName(EConsoleVariableFlags SetBy)
{
	switch (static_cast<uint32>(SetBy) & ECVF_SetByMask)
	{
	case ECVF_SetByConstructor:
		return TEXT("Constructor");
	case ECVF_SetByScalability:
		return TEXT("Scalability");
	case ECVF_SetByGameSetting:
		return TEXT("GameSetting");
	case ECVF_SetByProjectSetting:
		return TEXT("ProjectSetting");
	case ECVF_SetBySystemSettingsIni:
		return TEXT("SystemSettingsIni");
	case ECVF_SetByDeviceProfile:
		return TEXT("DeviceProfile");
	case ECVF_SetByGameOverride:
		return TEXT("GameOverride");
	case ECVF_SetByConsoleVariablesIni:
		return TEXT("ConsoleVariablesIni");
	case ECVF_SetByCommandline:
		return TEXT("Commandline");
	case ECVF_SetByCode:
		return TEXT("Code");
	case ECVF_SetByConsole:
		return TEXT("Console");
	default:
		return TEXT("Unknown");
	}
}

namespace
{
// Writes OutValue only on success. Infinity and NaN are refused here, so no numeric parser below
// has to deal with them.
bool ParseFiniteNumber(const FString& Text, double& OutValue)
{
	double Value = 0.0;
	if (!LexTryParseString(Value, *Text) || !std::isfinite(Value))
	{
		return false;
	}
	OutValue = Value;
	return true;
}

// Text to a value of the variable's type. Numbers, and the words true/false, yes/no, on/off, are accepted by every
// numeric type; anything else is refused rather than read as zero.
bool ParseConsoleValue(const FString& Text, int32& OutValue)
{
	// The order matters: a plain integer is taken exactly, then the words, and a real number comes
	// last because it loses its fraction.
	bool bWord = false;
	double Number = 0.0;
	if (LexTryParseString(OutValue, *Text))
	{
		return true;
	}
	if (LexTryParseString(bWord, *Text))
	{
		OutValue = bWord ? 1 : 0;
		return true;
	}
	// The cast below truncates toward zero, so the open bounds lie one beyond the int32 range:
	// 2147483647.9 still fits and becomes 2147483647, while 2147483648 is refused. Without the
	// check the cast would be undefined for large numbers.
	if (ParseFiniteNumber(Text, Number) && Number > double(std::numeric_limits<int32>::min()) - 1.0 &&
		Number < double(std::numeric_limits<int32>::max()) + 1.0)
	{
		OutValue = static_cast<int32>(Number);
		return true;
	}
	return false;
}

bool ParseConsoleValue(const FString& Text, float& OutValue)
{
	bool bWord = false;
	double Number = 0.0;
	// Checked again after narrowing: 1e39 is a finite double but overflows a float, so it is
	// refused instead of being stored as infinity.
	if (ParseFiniteNumber(Text, Number) && std::isfinite(static_cast<float>(Number)))
	{
		OutValue = static_cast<float>(Number);
		return true;
	}
	if (LexTryParseString(bWord, *Text))
	{
		OutValue = bWord ? 1.0f : 0.0f;
		return true;
	}
	return false;
}

bool ParseConsoleValue(const FString& Text, bool& OutValue)
{
	double Number = 0.0;
	if (LexTryParseString(OutValue, *Text))
	{
		return true;
	}
	// Any non-zero number counts as true, fractions included: 0.5 gives true, where the int32
	// overload would truncate it to 0.
	if (ParseFiniteNumber(Text, Number))
	{
		OutValue = Number != 0.0;
		return true;
	}
	return false;
}

// Cannot fail, so a string variable takes whatever text Set hands over, the empty string included.
bool ParseConsoleValue(const FString& Text, FString& OutValue)
{
	OutValue = Text;
	return true;
}

FString ConsoleValueToString(int32 Value)
{
	return FString::Printf(TEXT("%d"), Value);
}
FString ConsoleValueToString(float Value)
{
	// %g keeps six significant digits, so 0.1234567 is shown as 0.123457; the variable itself
	// still holds the full float.
	return FString::Printf(TEXT("%g"), Value);
}
FString ConsoleValueToString(bool Value)
{
	return Value ? TEXT("true") : TEXT("false");
}
FString ConsoleValueToString(const FString& Value)
{
	return Value;
}

// The three conversions below back the typed getters, so a variable can be read as a type other
// than its own. Strings are parsed on each read; the other types are converted directly.
template <typename T>
bool ConsoleValueToBool(const T& Value)
{
	if constexpr (std::is_same_v<T, FString>)
	{
		return Value.ToBool();
	}
	else
	{
		return Value != T(0);
	}
}
template <typename T>
int32 ConsoleValueToInt(const T& Value)
{
	if constexpr (std::is_same_v<T, FString>)
	{
		return FCString::Atoi(*Value);
	}
	else if constexpr (std::is_same_v<T, float>)
	{
		// 2147483520 is the largest float below 2^31. Values at or beyond it in either direction,
		// and non-finite ones, give 0, because casting a float outside the int32 range is
		// undefined.
		return std::isfinite(Value) && std::fabs(Value) < 2147483520.0f ? static_cast<int32>(Value) : 0;
	}
	else
	{
		return static_cast<int32>(Value);
	}
}
template <typename T>
float ConsoleValueToFloat(const T& Value)
{
	if constexpr (std::is_same_v<T, FString>)
	{
		return FCString::Atof(*Value);
	}
	else
	{
		// An int32 beyond 2^24 may be rounded here: 16777217 becomes 16777216.
		return static_cast<float>(Value);
	}
}

constexpr uint32 PriorityOf(uint32 SetBy)
{
	return SetBy & ECVF_SetByMask;
}

// What the registry needs of every object it owns, whatever its interface.
class IRegisteredObject
{
public:
	virtual ~IRegisteredObject() = default;
	virtual void Unregister() = 0;
};

// Common to variables and commands: name, help and behaviour flags.
template <typename InterfaceType>
class TConsoleObject : public InterfaceType, public IRegisteredObject
{
public:
	TConsoleObject(const FString& InName, const TCHAR* InHelp, uint32 InFlags) : Name(InName) { Describe(InHelp, InFlags); }

	const TCHAR* GetHelp() const override { return *Help; }
	void SetHelp(const TCHAR* InHelp) override { Help = InHelp ? InHelp : TEXT(""); }
	// The set-by bits are not kept in Flags; a variable adds them from its top layer in
	// GetFlags().
	void SetFlags(EConsoleVariableFlags NewFlags) override { Flags = NewFlags & ECVF_FlagMask; }

	const FString& GetName() const { return Name; }
	bool IsUnregistered() const { return (Flags & ECVF_Unregistered) != 0; }
	void MarkUnregistered() { Flags |= ECVF_Unregistered; }

protected:
	// Assigns Flags as a whole instead of adding to them, which is how reviving an object drops
	// its earlier unregistered mark.
	void Describe(const TCHAR* InHelp, uint32 InFlags)
	{
		SetHelp(InHelp);
		Flags = InFlags & ECVF_FlagMask;
	}

	FString Name;
	FString Help;
	uint32 Flags = 0;
};

// One variable of type T. The value lives either in OwnValue or in a C++ variable owned by the
// registrant, and Target points at whichever is in use, so reads and writes go through Target.
// Layers remembers one value per priority and holds at least the constructor layer from Revive
// onward, which is why Layers.Last() needs no empty check.
template <typename T>
class TConsoleVariable final : public TConsoleObject<IConsoleVariable>
{
public:
	TConsoleVariable(const FString& InName, const T& DefaultValue, const TCHAR* InHelp, uint32 InFlags, T* InRef)
		: TConsoleObject(InName, InHelp, InFlags)
	{
		// Shares the path of a later re-registration, so a new variable and a revived one start in
		// the same state.
		Revive(DefaultValue, InHelp, InFlags, InRef);
	}

	// Fresh registration, also of a name that was unregistered before: the default is the only value again.
	void Revive(const T& DefaultValue, const TCHAR* InHelp, uint32 InFlags, T* InRef)
	{
		Describe(InHelp, InFlags);
		OwnValue = DefaultValue;
		// A given InRef must stay alive until Unregister moves Target back to OwnValue, because
		// the getters and ApplyEffective dereference it.
		Target = InRef ? InRef : &OwnValue;
		*Target = DefaultValue;
		// Layers of an earlier registration must go, or an old high-priority value would outrank
		// the new default.
		Layers.Reset();
		Layers.Add({ECVF_SetByConstructor, DefaultValue});
	}

	void Unregister() override
	{
		MarkUnregistered();
		// The referenced C++ variable may die with its owner; keep the value here from now on.
		OwnValue = *Target;
		// Must come after the copy above, which still reads through the old target.
		Target = &OwnValue;
		// Callbacks belong to the registration that is ending; a later Revive starts without them.
		OnChanged.Clear();
	}

	IConsoleVariable* AsVariable() override { return this; }
	EConsoleVariableFlags GetFlags() const override { return static_cast<EConsoleVariableFlags>(Flags | CurrentPriority()); }

	void Set(const TCHAR* InValue, EConsoleVariableFlags SetBy) override
	{
		// Null is treated as empty text. Numeric types refuse that with a warning, while a string
		// variable becomes empty. Surrounding blanks are lost for strings too.
		const FString Text = FString(InValue ? InValue : TEXT("")).TrimStartAndEnd();
		// Parsing goes into a local, so a failed parse cannot leave the variable half changed.
		T Parsed{};
		if (IsUnregistered())
		{
			UE_LOG(LogConsoleManager, Warning, TEXT("Console variable '%s' is no longer registered; '%s' was not applied."), *Name, *Text);
			return;
		}
		if (!ParseConsoleValue(Text, Parsed))
		{
			UE_LOG(LogConsoleManager, Warning, TEXT("'%s' is not a valid value for console variable '%s'; it keeps '%s'."), *Text, *Name,
				*GetString());
			return;
		}
		SetValue(Parsed, SetBy);
	}

	// Withdraws the value set at one priority and falls back to the next highest layer. Callbacks
	// fire only if the effective value changes; a priority that was never set is ignored.
	void Unset(EConsoleVariableFlags SetBy) override
	{
		const uint32 Priority = PriorityOf(SetBy);
		// The constructor layer is the fallback of last resort. Removing it could leave Layers
		// empty and break CurrentPriority and ApplyEffective.
		if (Priority == ECVF_SetByConstructor)
		{
			return;
		}
		if (Layers.RemoveAll([Priority](const FLayer& Layer) { return Layer.Key == Priority; }) > 0)
		{
			ApplyEffective();
		}
	}

	bool GetBool() const override { return ConsoleValueToBool(*Target); }
	int32 GetInt() const override { return ConsoleValueToInt(*Target); }
	float GetFloat() const override { return ConsoleValueToFloat(*Target); }
	FString GetString() const override { return ConsoleValueToString(*Target); }

	bool IsVariableBool() const override { return std::is_same_v<T, bool>; }
	bool IsVariableInt() const override { return std::is_same_v<T, int32>; }
	bool IsVariableFloat() const override { return std::is_same_v<T, float>; }
	bool IsVariableString() const override { return std::is_same_v<T, FString>; }

	void SetOnChangedCallback(const FConsoleVariableDelegate& Callback) override { OnChanged.Add(Callback); }
	FConsoleVariableMulticastDelegate& OnChangedDelegate() override { return OnChanged; }

private:
	using FLayer = TPair<uint32, T>;

	uint32 CurrentPriority() const { return Layers.Last().Key; }

	void SetValue(const T& NewValue, EConsoleVariableFlags SetBy)
	{
		const uint32 Priority = PriorityOf(SetBy);
		// Refused before the layer is stored, so the rejected console value cannot surface later
		// through Unset. Other priorities may still change a read-only variable.
		if ((Flags & ECVF_ReadOnly) && Priority == ECVF_SetByConsole)
		{
			UE_LOG(LogConsoleManager, Warning, TEXT("Console variable '%s' is read only and cannot be changed from the console."), *Name);
			return;
		}
		// Stored even when a higher priority hides it. With a default of 1 and a high-priority 5,
		// setting 3 at a priority in between leaves 5 in force, and unsetting the high one then
		// yields 3. Storing first also makes a new highest priority the current one, so it passes
		// the comparison below.
		StoreLayer(Priority, NewValue);
		if (Priority < CurrentPriority())
		{
			UE_LOG(LogConsoleManager, Warning,
				TEXT("Setting console variable '%s' to '%s' with priority %s has no effect while it is set with the higher priority %s; "
					 "the value remains '%s'."),
				*Name, *ConsoleValueToString(NewValue), GetConsoleVariableSetByName(static_cast<EConsoleVariableFlags>(Priority)),
				GetConsoleVariableSetByName(static_cast<EConsoleVariableFlags>(CurrentPriority())), *GetString());
			return;
		}
		ApplyEffective();
	}

	// Layers stay sorted by priority, so the last one decides the value.
	void StoreLayer(uint32 Priority, const T& NewValue)
	{
		int32 Index = 0;
		while (Index < Layers.Num() && Layers[Index].Key < Priority)
		{
			++Index;
		}
		// An equal priority overwrites in place, which keeps at most one layer per priority;
		// otherwise Index is the position that preserves the order.
		if (Index < Layers.Num() && Layers[Index].Key == Priority)
		{
			Layers[Index].Value = NewValue;
		}
		else
		{
			Layers.Insert({Priority, NewValue}, Index);
		}
	}

	void ApplyEffective()
	{
		const T& Effective = Layers.Last().Value;
		// Compares with the live value, not with the previous layer, so a referenced variable that
		// C++ code changed directly is brought back to the top layer on the next apply. Setting
		// the same value again triggers no callbacks.
		if (*Target == Effective)
		{
			return;
		}
		*Target = Effective;
		// Comes after the assignment so that callbacks read the new value. Effective is not used
		// past this point, because a callback may set the variable again and move the layers.
		OnChanged.Broadcast(this);
	}

	T OwnValue{};
	T* Target = &OwnValue;
	TArray<FLayer> Layers;
	FConsoleVariableMulticastDelegate OnChanged;
};

class FConsoleCommand final : public TConsoleObject<IConsoleCommand>
{
public:
	using FHandler = FConsoleCommandWithWorldArgsAndResultDelegate;

	FConsoleCommand(const FString& InName, const TCHAR* InHelp, const FHandler& InHandler, uint32 InFlags)
		: TConsoleObject(InName, InHelp, InFlags), Handler(InHandler)
	{
	}

	void Revive(const TCHAR* InHelp, const FHandler& InHandler, uint32 InFlags)
	{
		Describe(InHelp, InFlags);
		Handler = InHandler;
	}
	void Unregister() override
	{
		MarkUnregistered();
		// Releases whatever the handler captured, since the command object itself stays allocated.
		Handler.Unbind();
	}

	IConsoleCommand* AsCommand() override { return this; }
	EConsoleVariableFlags GetFlags() const override { return static_cast<EConsoleVariableFlags>(Flags); }

	bool Execute(const TArray<FString>& Args, UWorld* InWorld, FOutputDevice& OutputDevice) override
	{
		return !IsUnregistered() && Handler.IsBound() && Handler.Execute(Args, InWorld);
	}

private:
	FHandler Handler;
};

// Blanks are refused because ProcessUserConsoleInput ends the name at the first one, so such a
// name could not be typed.
bool IsValidConsoleName(const TCHAR* Name)
{
	if (!Name || !*Name)
	{
		return false;
	}
	for (const TCHAR* Char = Name; *Char; ++Char)
	{
		if (FChar::IsWhitespace(*Char) || *Char < 0x20)
		{
			return false;
		}
	}
	return true;
}

// Owns the objects and maps names to them. The typed overloads funnel into RegisterVariable and
// RegisterCommand, which hold the rules on duplicates and revival.
class FConsoleManager final : public IConsoleManager
{
public:
	IConsoleVariable* RegisterConsoleVariable(const TCHAR* Name, bool DefaultValue, const TCHAR* Help, uint32 Flags) override
	{
		return RegisterVariable<bool>(Name, DefaultValue, Help, Flags, nullptr);
	}
	IConsoleVariable* RegisterConsoleVariable(const TCHAR* Name, int32 DefaultValue, const TCHAR* Help, uint32 Flags) override
	{
		return RegisterVariable<int32>(Name, DefaultValue, Help, Flags, nullptr);
	}
	IConsoleVariable* RegisterConsoleVariable(const TCHAR* Name, float DefaultValue, const TCHAR* Help, uint32 Flags) override
	{
		return RegisterVariable<float>(Name, DefaultValue, Help, Flags, nullptr);
	}
	IConsoleVariable* RegisterConsoleVariable(const TCHAR* Name, const TCHAR* DefaultValue, const TCHAR* Help, uint32 Flags) override
	{
		return RegisterVariable<FString>(Name, FString(DefaultValue ? DefaultValue : TEXT("")), Help, Flags, nullptr);
	}
	IConsoleVariable* RegisterConsoleVariable(const TCHAR* Name, const FString& DefaultValue, const TCHAR* Help, uint32 Flags) override
	{
		return RegisterVariable<FString>(Name, DefaultValue, Help, Flags, nullptr);
	}
	// In the Ref overloads the variable's current content doubles as the default, so initialise it
	// before registering.
	IConsoleVariable* RegisterConsoleVariableRef(const TCHAR* Name, bool& RefValue, const TCHAR* Help, uint32 Flags) override
	{
		return RegisterVariable<bool>(Name, RefValue, Help, Flags, &RefValue);
	}
	IConsoleVariable* RegisterConsoleVariableRef(const TCHAR* Name, int32& RefValue, const TCHAR* Help, uint32 Flags) override
	{
		return RegisterVariable<int32>(Name, RefValue, Help, Flags, &RefValue);
	}
	IConsoleVariable* RegisterConsoleVariableRef(const TCHAR* Name, float& RefValue, const TCHAR* Help, uint32 Flags) override
	{
		return RegisterVariable<float>(Name, RefValue, Help, Flags, &RefValue);
	}
	IConsoleVariable* RegisterConsoleVariableRef(const TCHAR* Name, FString& RefValue, const TCHAR* Help, uint32 Flags) override
	{
		return RegisterVariable<FString>(Name, RefValue, Help, Flags, &RefValue);
	}

	// The simpler delegate forms are wrapped into the one handler type that commands store. The
	// lambda holds its own copy of the delegate and reports success whenever the delegate ran. An
	// unbound delegate becomes an empty handler, so Execute returns false.
	IConsoleCommand* RegisterConsoleCommand(const TCHAR* Name, const TCHAR* Help, const FConsoleCommandDelegate& Command,
		uint32 Flags) override
	{
		return RegisterCommand(Name, Help,
			Command.IsBound() ? FConsoleCommand::FHandler::CreateLambda(
									[Command](const TArray<FString>&, UWorld*) { return Command.ExecuteIfBound(); })
							  : FConsoleCommand::FHandler(),
			Flags);
	}
	IConsoleCommand* RegisterConsoleCommand(const TCHAR* Name, const TCHAR* Help, const FConsoleCommandWithArgsDelegate& Command,
		uint32 Flags) override
	{
		return RegisterCommand(Name, Help,
			Command.IsBound() ? FConsoleCommand::FHandler::CreateLambda(
									[Command](const TArray<FString>& Args, UWorld*) { return Command.ExecuteIfBound(Args); })
							  : FConsoleCommand::FHandler(),
			Flags);
	}
	IConsoleCommand* RegisterConsoleCommand(const TCHAR* Name, const TCHAR* Help, const FConsoleCommandWithWorldAndArgsDelegate& Command,
		uint32 Flags) override
	{
		return RegisterCommand(Name, Help,
			Command.IsBound() ? FConsoleCommand::FHandler::CreateLambda(
									[Command](const TArray<FString>& Args, UWorld* World) { return Command.ExecuteIfBound(Args, World); })
							  : FConsoleCommand::FHandler(),
			Flags);
	}
	IConsoleCommand* RegisterConsoleCommand(const TCHAR* Name, const TCHAR* Help,
		const FConsoleCommandWithWorldArgsAndResultDelegate& Command, uint32 Flags) override
	{
		return RegisterCommand(Name, Help, Command, Flags);
	}

	void UnregisterConsoleObject(IConsoleObject* ConsoleObject) override
	{
		std::lock_guard<std::recursive_mutex> Guard(Lock);
		// Searches by address without dereferencing the argument, so null or a pointer that is no
		// longer in the map is simply not found.
		for (const auto& Pair : Objects)
		{
			if (Pair.Value == ConsoleObject)
			{
				Unregister(Pair.Value);
				return;
			}
		}
	}
	void UnregisterConsoleObject(const TCHAR* Name) override
	{
		std::lock_guard<std::recursive_mutex> Guard(Lock);
		if (IConsoleObject* const* Object = Objects.Find(FString(Name ? Name : TEXT(""))))
		{
			Unregister(*Object);
		}
	}

	IConsoleVariable* FindConsoleVariable(const TCHAR* Name) const override
	{
		IConsoleObject* Object = FindConsoleObject(Name);
		return Object ? Object->AsVariable() : nullptr;
	}
	IConsoleObject* FindConsoleObject(const TCHAR* Name) const override
	{
		std::lock_guard<std::recursive_mutex> Guard(Lock);
		IConsoleObject* const* Object = Name ? Objects.Find(FString(Name)) : nullptr;
		// Unregistered objects stay in the map for revival, so they have to be filtered out here.
		return Object && !IsUnregistered(*Object) ? *Object : nullptr;
	}
	void ForEachConsoleObjectThatStartsWith(const FConsoleObjectVisitor& Visitor, const TCHAR* ThatStartsWith) const override
	{
		// The matches are copied under the lock and visited after it is released, so a visitor may
		// register or unregister objects without disturbing the iteration. An object unregistered
		// by an earlier visit is still visited.
		TArray<TPair<FString, IConsoleObject*>> Matches;
		{
			std::lock_guard<std::recursive_mutex> Guard(Lock);
			const FString Prefix(ThatStartsWith ? ThatStartsWith : TEXT(""));
			for (const auto& Pair : Objects)
			{
				if (!IsUnregistered(Pair.Value) && Pair.Key.StartsWith(Prefix, ESearchCase::IgnoreCase))
				{
					Matches.Add({Pair.Key, Pair.Value});
				}
			}
		}
		for (const auto& Match : Matches)
		{
			Visitor.ExecuteIfBound(*Match.Key, Match.Value);
		}
	}

	// Returns false when the name is unknown and also when a command reports failure, so the
	// result alone does not tell the two apart.
	bool ProcessUserConsoleInput(const TCHAR* Input, FOutputDevice& Ar, UWorld* InWorld) override
	{
		const FString Line = FString(Input ? Input : TEXT("")).Replace(TEXT("\t"), TEXT(" ")).TrimStartAndEnd();
		// Presetting Name to the whole line covers input without an argument, where there is no
		// space to split at.
		FString Name = Line;
		FString Rest;
		if (Line.Split(TEXT(" "), &Name, &Rest))
		{
			Rest.TrimStartAndEndInline();
		}
		IConsoleObject* Object = Name.IsEmpty() ? nullptr : FindConsoleObject(*Name);
		if (!Object)
		{
			return false;
		}
		if (IConsoleCommand* Command = Object->AsCommand())
		{
			TArray<FString> Args;
			// Empty pieces are dropped, so repeated spaces add no arguments. Quotes do not group
			// words here.
			Rest.ParseIntoArray(Args, TEXT(" "), true);
			return Command->Execute(Args, InWorld, Ar);
		}
		// Not null at this point: the manager creates just variables and commands, and commands
		// have returned above.
		IConsoleVariable* Variable = Object->AsVariable();
		if (Rest == TEXT("?"))
		{
			Ar.Serialize(*FString::Printf(TEXT("HELP for '%s': %s"), *Name, Variable->GetHelp()), ELogVerbosity::Display,
				FName(TEXT("Cmd")));
			return true;
		}
		if (!Rest.IsEmpty())
		{
			// Everything after the name is the value, inner spaces included. Quotes allow values
			// that cannot be typed bare: "" empties a string variable, and "?" in quotes is
			// assigned instead of asking for help.
			Variable->Set(*Rest.TrimQuotes(), ECVF_SetByConsole);
		}
		// Printed after a set as well, and read back from the variable, so a refused or outranked
		// value shows up as the old one still in force.
		Ar.Serialize(*FString::Printf(TEXT("%s = \"%s\"  LastSetBy: %s"), *Name, *Variable->GetString(),
						 GetConsoleVariableSetByName(Variable->GetFlags())),
			ELogVerbosity::Display, FName(TEXT("Cmd")));
		return true;
	}

	void SetOrDeferConsoleVariable(const TCHAR* Name, const TCHAR* Value, EConsoleVariableFlags SetBy) override
	{
		std::lock_guard<std::recursive_mutex> Guard(Lock);
		const FString Key(Name ? Name : TEXT(""));
		if (!IsValidConsoleName(*Key))
		{
			UE_LOG(LogConsoleManager, Warning, TEXT("'%s' is not a console variable name; its value was ignored."), *Key);
			return;
		}
		// The lookup takes the lock again, which the recursive mutex permits. An unregistered
		// variable is not found, so its value is deferred until the name is registered again.
		if (IConsoleObject* Object = FindConsoleObject(*Key))
		{
			if (IConsoleVariable* Variable = Object->AsVariable())
			{
				Variable->Set(Value, SetBy);
			}
			else
			{
				UE_LOG(LogConsoleManager, Warning, TEXT("'%s' is a console command, not a variable; its value was ignored."), *Key);
			}
			return;
		}
		TArray<FDeferredValue>& Values = Deferred.FindOrAdd(Key);
		const uint32 Priority = PriorityOf(SetBy);
		// Keeps one pending value per priority, the newest, and moves it to the end. After A=1,
		// B=2, A=3 for priorities A and B, the list is B=2, A=3.
		Values.RemoveAll([Priority](const FDeferredValue& Existing) { return Existing.Key == Priority; });
		Values.Add({Priority, FString(Value ? Value : TEXT(""))});
	}

private:
	using FDeferredValue = TPair<uint32, FString>;

	static bool IsUnregistered(const IConsoleObject* Object) { return (Object->GetFlags() & ECVF_Unregistered) != 0; }
	static void Unregister(IConsoleObject* Object)
	{
		// A cross cast: TConsoleObject inherits the console interface and IRegisteredObject side
		// by side, and neither derives from the other.
		if (auto* Registered = dynamic_cast<IRegisteredObject*>(Object))
		{
			Registered->Unregister();
		}
	}

	template <typename T>
	IConsoleVariable* RegisterVariable(const TCHAR* Name, const T& DefaultValue, const TCHAR* Help, uint32 Flags, T* Ref)
	{
		std::lock_guard<std::recursive_mutex> Guard(Lock);
		if (!IsValidConsoleName(Name))
		{
			UE_LOG(LogConsoleManager, Error, TEXT("Cannot register console variable '%s': a name must be non-empty and without blanks."),
				Name ? Name : TEXT(""));
			return nullptr;
		}
		const FString Key(Name);
		if (IConsoleObject* const* Existing = Objects.Find(Key))
		{
			if (!IsUnregistered(*Existing))
			{
				// The live variable wins even if its type differs from T; the new default, help,
				// flags and Ref are not used.
				if (IConsoleVariable* Variable = (*Existing)->AsVariable())
				{
					UE_LOG(LogConsoleManager, Warning, TEXT("Console variable '%s' is already registered; the existing one is used."),
						Name);
					return Variable;
				}
				UE_LOG(LogConsoleManager, Error, TEXT("Cannot register console variable '%s': a console command has that name."), Name);
				return nullptr;
			}
			// Reviving the same object keeps pointers from the earlier registration working. With
			// another type the cast fails, and a new object takes over the name below while the
			// old one stays in Owned.
			if (auto* SameType = dynamic_cast<TConsoleVariable<T>*>(*Existing))
			{
				SameType->Revive(DefaultValue, Help, Flags, Ref);
				ApplyDeferred(Key, SameType);
				return SameType;
			}
		}
		auto Created = std::make_unique<TConsoleVariable<T>>(Key, DefaultValue, Help, Flags, Ref);
		TConsoleVariable<T>* Variable = Created.get();
		Owned.push_back(std::move(Created));
		Objects.Add(Key, Variable);
		// Comes after the variable is complete and in the map, because deferred values go through
		// the normal Set with its parsing and priority rules.
		ApplyDeferred(Key, Variable);
		return Variable;
	}

	IConsoleCommand* RegisterCommand(const TCHAR* Name, const TCHAR* Help, const FConsoleCommand::FHandler& Handler, uint32 Flags)
	{
		std::lock_guard<std::recursive_mutex> Guard(Lock);
		if (!IsValidConsoleName(Name))
		{
			UE_LOG(LogConsoleManager, Error, TEXT("Cannot register console command '%s': a name must be non-empty and without blanks."),
				Name ? Name : TEXT(""));
			return nullptr;
		}
		const FString Key(Name);
		if (IConsoleObject* const* Existing = Objects.Find(Key))
		{
			// Stricter than for variables: a live object of either kind blocks the name, as
			// returning the old command would silently drop the new handler.
			if (!IsUnregistered(*Existing))
			{
				UE_LOG(LogConsoleManager, Error, TEXT("Cannot register console command '%s': the name is already registered."), Name);
				return nullptr;
			}
			if (auto* Command = dynamic_cast<FConsoleCommand*>(*Existing))
			{
				Command->Revive(Help, Handler, Flags);
				return Command;
			}
		}
		auto Created = std::make_unique<FConsoleCommand>(Key, Help, Handler, Flags);
		FConsoleCommand* Command = Created.get();
		Owned.push_back(std::move(Created));
		Objects.Add(Key, Command);
		return Command;
	}

	// Values read from ini files before the variable existed, applied in the order they arrived.
	void ApplyDeferred(const FString& Key, IConsoleVariable* Variable)
	{
		TArray<FDeferredValue> Values;
		// Taking the values out of the map first means they are applied once. A value that does
		// not parse is warned about by Set and leaves the variable as it was.
		if (!Deferred.RemoveAndCopyValue(Key, Values))
		{
			return;
		}
		for (const FDeferredValue& Value : Values)
		{
			Variable->Set(*Value.Value, static_cast<EConsoleVariableFlags>(Value.Key));
		}
	}

	// Guards the containers below. It is recursive because locked methods call FindConsoleObject,
	// and because change callbacks run by SetOrDeferConsoleVariable may call back into the manager
	// on the same thread.
	mutable std::recursive_mutex Lock;
	TMap<FString, IConsoleObject*> Objects;
	TMap<FString, TArray<FDeferredValue>> Deferred;
	// Every object ever created stays allocated until the process ends, so pointers kept by callers never dangle.
	std::vector<std::unique_ptr<IConsoleObject>> Owned;
};

FConsoleManager* CreateConsoleManager()
{
	auto* Manager = new FConsoleManager();
	// Registers on the passed manager: this runs while the static in Get() is still being
	// initialised, so calling Get() from here would re-enter that initialisation.
	RegisterEngineConsoleVariables(*Manager);
	return Manager;
}
} // namespace

IConsoleManager& IConsoleManager::Get()
{
	// Never destroyed: file-level console variables unregister from their destructors at exit, in any order.
	static FConsoleManager* const Instance = CreateConsoleManager();
	return *Instance;
}

// Does nothing when there is no configuration, branch or section. Unknown names are not lost,
// since SetOrDeferConsoleVariable keeps them for a later registration.
void ApplyCVarSettingsFromIni(const TCHAR* InSectionName, const FString& InIniFilename, EConsoleVariableFlags SetBy)
{
	const FConfigFile* File = GConfig ? GConfig->FindConfigFile(InIniFilename) : nullptr;
	const FConfigSection* Section = File ? File->FindSection(InSectionName) : nullptr;
	if (!Section)
	{
		return;
	}
	// GetEntries returns a copy, so a change callback may edit the configuration during the loop.
	// A key with several values is applied once per value at the same priority, so the last valid
	// one stays: 1 then 2 ends as 2.
	for (const FConfigSection::FEntry& Entry : Section->GetEntries())
	{
		IConsoleManager::Get().SetOrDeferConsoleVariable(*Entry.Key, *Entry.Value.GetValue(), SetBy);
	}
}
