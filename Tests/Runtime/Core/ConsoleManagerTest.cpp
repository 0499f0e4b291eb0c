/*
 * Tests the console variable system: registration and lookup by name, the priorities that decide
 * which of several set values counts, parsing of text, typed console input, and values taken from
 * the engine ini. A variable keeps a value for each priority that set it and shows the highest, so
 * withdrawing one uncovers the next. The manager is shared by the whole process; the tests
 * therefore use names starting with OstrelTest and scoped objects that unregister themselves, so
 * that no state passes from one test to another.
 */
#include "Core/ConfigCacheIni.h"
#include "Core/ConsoleManager.h"

#include "Runtime/Core/PlatformTestSupport.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

using namespace PlatformTest;

namespace
{
// The priorities from lowest to highest.
const EConsoleVariableFlags PriorityOrder[] = {
	ECVF_SetByConstructor,
	ECVF_SetByScalability,
	ECVF_SetByGameSetting,
	ECVF_SetByProjectSetting,
	ECVF_SetBySystemSettingsIni,
	ECVF_SetByDeviceProfile,
	ECVF_SetByGameOverride,
	ECVF_SetByConsoleVariablesIni,
	ECVF_SetByCommandline,
	ECVF_SetByCode,
	ECVF_SetByConsole,
};

// The priority shares the flag word with bits such as ECVF_ReadOnly, so it has to be masked out
// before comparing.
EConsoleVariableFlags SetByOf(const IConsoleVariable* Variable)
{
	return static_cast<EConsoleVariableFlags>(Variable->GetFlags() & ECVF_SetByMask);
}

// Keeps one entry per message and ignores verbosity and category, so an index into Lines is the
// position of the output call.
class FCollectingOutput : public FOutputDevice
{
public:
	void Serialize(const TCHAR* Message, ELogVerbosity::Type, const FName&) override { Lines.push_back(FString(Message).ToUtf8()); }
	std::vector<std::string> Lines;
};

// One expected engine variable. The default is held as a float for both kinds, which is exact for
// the small whole numbers in the table.
struct FEngineVariableCase
{
	const TCHAR* Name;
	bool bInt;
	float Default;
};

// Reads the current values, which equal the defaults only as long as nothing else in the process
// has changed these variables.
TEST(ConsoleManager, EngineVariablesTheGameUsesExistWithTheirDefaults)
{
	const FEngineVariableCase Cases[] = {
		{TEXT("r.MotionBlurQuality"), true, 4},
		{TEXT("r.VolumetricFog"), true, 1},
		{TEXT("r.VolumetricFog.GridPixelSize"), true, 16},
		{TEXT("r.VolumetricFog.GridSizeZ"), true, 64},
		{TEXT("r.Lumen.DiffuseIndirect.Allow"), true, 1},
		{TEXT("r.Lumen.Reflections.Allow"), true, 1},
		{TEXT("r.Lumen.Reflections.ScreenTraces"), true, 1},
		{TEXT("r.AntiAliasingMethod"), true, 4},
		{TEXT("r.ScreenPercentage"), false, 100},
		{TEXT("r.Water.SingleLayer.Reflection"), true, 1},
		{TEXT("r.ProfileGPU.ShowUI"), true, 1},
		{TEXT("r.ProfileGPU.ThresholdPercent"), false, 0},
		{TEXT("r.ScreenshotDelegate"), true, 1},
		{TEXT("sg.ShadowQuality"), true, 3},
		{TEXT("sg.EffectsQuality"), true, 3},
		{TEXT("t.MaxFPS"), false, 0},
		{TEXT("p.NetUsePackedMovementRPCs"), true, 1},
		{TEXT("net.BitReader.EnsureOnOverflow"), true, 0},
		{TEXT("BitReader.LogFatalOnOverflow"), true, 0},
	};
	for (const FEngineVariableCase& Case : Cases)
	{
		const std::string Name = FString(Case.Name).ToUtf8();
		IConsoleVariable* Variable = IConsoleManager::Get().FindConsoleVariable(Case.Name);
		ASSERT_NE(Variable, nullptr) << Name;
		EXPECT_EQ(Variable->IsVariableInt(), Case.bInt) << Name;
		EXPECT_EQ(Variable->GetFloat(), Case.Default) << Name;
	}
	// Checked apart from the table because its value is a string.
	IConsoleVariable* Root = IConsoleManager::Get().FindConsoleVariable(TEXT("r.ProfileGPU.Root"));
	ASSERT_NE(Root, nullptr);
	EXPECT_EQ(Root->GetString().ToUtf8(), "*");
	// Lookup ignores case, as the engine's does.
	EXPECT_EQ(IConsoleManager::Get().FindConsoleVariable(TEXT("R.MOTIONBLURQUALITY")),
		IConsoleManager::Get().FindConsoleVariable(TEXT("r.MotionBlurQuality")));
	EXPECT_EQ(IConsoleManager::Get().FindConsoleVariable(TEXT("r.NoSuchVariable")), nullptr);
}

TEST(ConsoleManager, HigherOrEqualPriorityWinsForEveryPairOfPriorities)
{
	for (const EConsoleVariableFlags First : PriorityOrder)
	{
		for (const EConsoleVariableFlags Second : PriorityOrder)
		{
			// Built anew for each of the 121 pairs, so every pair starts from 0 at constructor
			// priority with no older values stored.
			TAutoConsoleVariable<int32> Variable(TEXT("OstrelTest.Priority"), 0, TEXT("priority table"));
			int32 Changes = 0;
			Variable->OnChangedDelegate().AddLambda([&Changes](IConsoleVariable*) { ++Changes; });
			Variable->Set(TEXT("1"), First);
			Variable->Set(TEXT("2"), Second);

			// Compares the flags as numbers, which works because their values rise with the
			// priority. Equal priorities count as a win for the later call.
			const bool bSecondWins = Second >= First;
			const std::string Pair = std::string(FString(GetConsoleVariableSetByName(First)).ToUtf8()) + " then " +
									 FString(GetConsoleVariableSetByName(Second)).ToUtf8();
			EXPECT_EQ(Variable.GetValueOnGameThread(), bSecondWins ? 2 : 1) << Pair;
			EXPECT_EQ(SetByOf(Variable.AsVariable()), bSecondWins ? Second : First) << Pair;
			// The first set always counts, from 0 to 1. Console followed by Code therefore ends at
			// 1 with one change, Code followed by Console at 2 with two.
			EXPECT_EQ(Changes, bSecondWins ? 2 : 1) << Pair;
		}
	}
}

TEST(ConsoleManager, PriorityNamesAreTheEngines)
{
	const char* const Names[] = {"Constructor", "Scalability", "GameSetting", "ProjectSetting", "SystemSettingsIni", "DeviceProfile",
		"GameOverride", "ConsoleVariablesIni", "Commandline", "Code", "Console"};
	// Names and PriorityOrder run in parallel, so a new priority has to go to the same position in
	// both, and the bound of 11 has to follow.
	for (int32 Index = 0; Index < 11; ++Index)
	{
		EXPECT_EQ(FString(GetConsoleVariableSetByName(PriorityOrder[Index])).ToUtf8(), Names[Index]);
	}
}

TEST(ConsoleManager, OnChangedFiresOnlyWhenTheValueChanges)
{
	TAutoConsoleVariable<int32> Variable(TEXT("OstrelTest.Changes"), 4, TEXT("change notifications"));
	std::vector<int32> Seen;
	IConsoleVariable* Notified = nullptr;
	Variable->SetOnChangedCallback(FConsoleVariableDelegate::CreateLambda([&](IConsoleVariable* Changed) {
		Notified = Changed;
		Seen.push_back(Changed->GetInt());
	}));

	// The priority moves up to GameSetting but the value stays 4, and only a new value notifies.
	Variable->Set(TEXT("4"), ECVF_SetByGameSetting);
	EXPECT_TRUE(Seen.empty()) << "same value";
	Variable->Set(TEXT("3"), ECVF_SetByGameSetting);
	EXPECT_EQ(Seen, std::vector<int32>{3});
	EXPECT_EQ(Notified, Variable.AsVariable());
	// The 1 does not show now, but it is stored under its own priority and appears when
	// GameSetting is withdrawn below.
	Variable->Set(TEXT("1"), ECVF_SetByScalability);
	EXPECT_EQ(Seen, std::vector<int32>{3}) << "lower priority";
	Variable->Set(TEXT("not a number"), ECVF_SetByConsole);
	EXPECT_EQ(Seen, std::vector<int32>{3}) << "refused text";
	Variable->Unset(ECVF_SetByDeviceProfile);
	EXPECT_EQ(Seen, std::vector<int32>{3}) << "withdrawing a priority that never set it";
	Variable->Unset(ECVF_SetByGameSetting);
	EXPECT_EQ(Seen, (std::vector<int32>{3, 1})) << "withdrawal reveals the lower value";
	Variable->Unset(ECVF_SetByScalability);
	EXPECT_EQ(Seen, (std::vector<int32>{3, 1, 4})) << "back to the default";
	// The constructor value is the floor under the others and cannot be withdrawn, so the default
	// 4 remains and there is no fourth notification.
	Variable->Unset(ECVF_SetByConstructor);
	EXPECT_EQ(Variable.GetValueOnGameThread(), 4);
	EXPECT_EQ(Seen.size(), 3u);
}

// The user settings withdraw their own values, let the scalability pass run, then set theirs again: the scalability
// choice shows through only while the settings' value is withdrawn.
TEST(ConsoleManager, WithdrawnGameSettingRevealsTheScalabilityValue)
{
	TAutoConsoleVariable<int32> Fog(TEXT("OstrelTest.Fog"), 1, TEXT("withdrawal"));
	Fog->Set(TEXT("0"), ECVF_SetByGameSetting);
	// Opened after the first set, so the warning found below belongs to the scalability value that
	// was held back.
	FLogCapture Capture;
	Fog->Set(TEXT("1"), ECVF_SetByScalability);
	EXPECT_EQ(Fog.GetValueOnGameThread(), 0);
	EXPECT_TRUE(Capture.Contains(TEXT("OstrelTest.Fog"), ELogVerbosity::Warning));

	Fog->Unset(ECVF_SetByGameSetting);
	EXPECT_EQ(Fog.GetValueOnGameThread(), 1);
	EXPECT_EQ(SetByOf(Fog.AsVariable()), ECVF_SetByScalability);
	// The scalability value changes to 2 while it is the visible one; the game setting then covers
	// it again with 0.
	Fog->Set(TEXT("2"), ECVF_SetByScalability);
	Fog->Set(TEXT("0"), ECVF_SetByGameSetting);
	EXPECT_EQ(Fog.GetValueOnGameThread(), 0);
	EXPECT_EQ(SetByOf(Fog.AsVariable()), ECVF_SetByGameSetting);
}

// One text to parse. Shown is what the variable prints after accepting it, which may differ from
// the input, and is not looked at when the text is refused.
struct FParseCase
{
	const TCHAR* Text;
	bool bAccepted;
	const char* Shown;
};

// Sets each text on a new variable of type T. On acceptance the normalised text and Code priority
// are expected, the latter because Set without a priority uses it; on refusal both the value and
// the constructor priority must be untouched. A default has to differ from the accepted results,
// or a text wrongly refused would be harder to notice.
template <typename T>
void ExpectParsing(const TCHAR* Name, const T& Default, std::initializer_list<FParseCase> Cases)
{
	for (const FParseCase& Case : Cases)
	{
		TAutoConsoleVariable<T> Variable(Name, Default, TEXT("parsing"));
		const FString Before = Variable->GetString();
		Variable->Set(Case.Text);
		const std::string Label = FString(Name).ToUtf8() + " <- '" + FString(Case.Text).ToUtf8() + "'";
		EXPECT_EQ(Variable->GetString().ToUtf8(), Case.bAccepted ? std::string(Case.Shown) : Before.ToUtf8()) << Label;
		EXPECT_EQ(SetByOf(Variable.AsVariable()), Case.bAccepted ? ECVF_SetByCode : ECVF_SetByConstructor) << Label;
	}
}

TEST(ConsoleManager, ValuesAreParsedForTheVariablesTypeOrRefused)
{
	// Blanks around a number are ignored, words such as true and Off count as 1 and 0, and 3.9 is
	// cut to 3. 99999999999 does not fit 32 bits and is refused rather than clamped.
	ExpectParsing<int32>(TEXT("OstrelTest.Int"), 9,
		{{TEXT("7"), true, "7"}, {TEXT(" -8 "), true, "-8"}, {TEXT("true"), true, "1"}, {TEXT("Off"), true, "0"},
			{TEXT("3.9"), true, "3"}, {TEXT("abc"), false, ""}, {TEXT(""), false, ""}, {TEXT("99999999999"), false, ""}});
	// 1e39 lies beyond the largest float, about 3.4e38, so it is refused like the written forms of
	// infinity and not-a-number.
	ExpectParsing<float>(TEXT("OstrelTest.Float"), 2.5f,
		{{TEXT("0.5"), true, "0.5"}, {TEXT("1e3"), true, "1000"}, {TEXT("yes"), true, "1"}, {TEXT("nan"), false, ""},
			{TEXT("inf"), false, ""}, {TEXT("1e39"), false, ""}, {TEXT("half"), false, ""}});
	ExpectParsing<bool>(TEXT("OstrelTest.Bool"), false,
		{{TEXT("True"), true, "true"}, {TEXT("2"), true, "true"}, {TEXT("on"), true, "true"}, {TEXT("maybe"), false, ""}});
	ExpectParsing<FString>(TEXT("OstrelTest.String"), FString(TEXT("*")), {{TEXT("*SLW*"), true, "*SLW*"}});
}

TEST(ConsoleManager, ConversionsBetweenTypes)
{
	TAutoConsoleVariable<float> Float(TEXT("OstrelTest.Convert"), 2.75f, TEXT("conversion"));
	// Cuts towards zero instead of rounding, so 2.75 gives 2.
	EXPECT_EQ(Float->GetInt(), 2);
	EXPECT_TRUE(Float->GetBool());
	EXPECT_EQ(Float->GetString().ToUtf8(), "2.75");
	Float->Set(0.0f);
	EXPECT_FALSE(Float->GetBool());
	// An integer argument on a float variable is converted and not refused.
	Float->Set(7);
	EXPECT_EQ(Float.GetValueOnGameThread(), 7.0f);
}

TEST(ConsoleManager, ReadOnlyVariablesRefuseTheConsoleOnly)
{
	TAutoConsoleVariable<int32> Variable(TEXT("OstrelTest.ReadOnly"), 1, TEXT("read only"), ECVF_ReadOnly);
	// Console is the highest priority and would win by order alone, so the refusal can only come
	// from the read-only flag.
	Variable->Set(TEXT("5"), ECVF_SetByConsole);
	EXPECT_EQ(Variable.GetValueOnGameThread(), 1);
	Variable->Set(TEXT("6"), ECVF_SetByCode);
	EXPECT_EQ(Variable.GetValueOnGameThread(), 6);
	EXPECT_TRUE(Variable->TestFlags(ECVF_ReadOnly));
}

TEST(ConsoleManager, RegistrationLifetime)
{
	IConsoleManager& Manager = IConsoleManager::Get();
	IConsoleVariable* Kept = nullptr;
	{
		TAutoConsoleVariable<int32> Variable(TEXT("OstrelTest.Lifetime"), 1, TEXT("lifetime"));
		Variable->Set(TEXT("5"));
		// The name is already taken, apart from case, so the existing object is returned and the
		// new default of 9 is ignored.
		EXPECT_EQ(Manager.RegisterConsoleVariable(TEXT("ostreltest.lifetime"), 9, TEXT("again")), Variable.AsVariable());
		EXPECT_EQ(Variable.GetValueOnGameThread(), 5) << "registering again keeps the value";
		Kept = Manager.FindConsoleVariable(TEXT("OstrelTest.Lifetime"));
	}
	EXPECT_EQ(Manager.FindConsoleVariable(TEXT("OstrelTest.Lifetime")), nullptr);
	// A pointer kept past unregistration stays safe to use; sets are refused.
	Kept->Set(TEXT("7"));
	EXPECT_EQ(Kept->GetInt(), 5);

	// Registering the name again revives the same object, so Kept becomes usable once more. The
	// old 5 is forgotten, and default, priority and help text are those of the new registration.
	TAutoConsoleVariable<int32> Revived(TEXT("OstrelTest.Lifetime"), 2, TEXT("revived"));
	EXPECT_EQ(Revived.AsVariable(), Kept);
	EXPECT_EQ(Revived.GetValueOnGameThread(), 2);
	EXPECT_EQ(SetByOf(Kept), ECVF_SetByConstructor);
	EXPECT_EQ(FString(Kept->GetHelp()).ToUtf8(), "revived");

	EXPECT_EQ(Manager.RegisterConsoleVariable(TEXT(""), 1, TEXT("no name")), nullptr);
	// Console input separates the name from the value at a blank, so a name containing one could
	// never be typed.
	EXPECT_EQ(Manager.RegisterConsoleVariable(TEXT("has blank"), 1, TEXT("blank")), nullptr);
}

TEST(ConsoleManager, ReferenceVariablesWriteThroughUntilUnregistered)
{
	int32 Stored = 3;
	IConsoleVariable* Kept = nullptr;
	{
		FAutoConsoleVariableRef Reference(TEXT("OstrelTest.Reference"), Stored, TEXT("reference"));
		Kept = Reference.AsVariable();
		EXPECT_EQ(Kept->GetInt(), 3);
		Kept->Set(TEXT("8"));
		EXPECT_EQ(Stored, 8);
		// Writes behind the variable's back: reads go straight to Stored, with no second copy that
		// could be out of date.
		Stored = 11;
		EXPECT_EQ(Kept->GetInt(), 11) << "the C++ variable is the value";
	}
	// Once the reference object is gone, the C++ variable may go out of scope at any time. A set
	// through the kept pointer must therefore not write to it, and 20 stays.
	Stored = 20;
	Kept->Set(TEXT("30"));
	EXPECT_EQ(Stored, 20);
}

TEST(ConsoleManager, ConsoleInputSetsShowsAndRunsCommands)
{
	IConsoleManager& Manager = IConsoleManager::Get();
	TAutoConsoleVariable<int32> Variable(TEXT("OstrelTest.Input"), 1, TEXT("Help for the input test."));
	// Declared before the command whose lambda refers to it, so it is destroyed after the command
	// has been unregistered.
	std::vector<std::string> Received;
	FAutoConsoleCommand Command(TEXT("OstrelTest.Command"), TEXT("echo"),
		FConsoleCommandWithArgsDelegate::CreateLambda([&Received](const TArray<FString>& Args) { Received = ToUtf8List(Args); }));
	FCollectingOutput Output;

	// Leading blanks, the run of blanks before the value and the case of the name do not matter.
	EXPECT_TRUE(Manager.ProcessUserConsoleInput(TEXT("  ostreltest.input   5 "), Output, nullptr));
	EXPECT_EQ(Variable.GetValueOnGameThread(), 5);
	EXPECT_EQ(SetByOf(Variable.AsVariable()), ECVF_SetByConsole);
	EXPECT_TRUE(Manager.ProcessUserConsoleInput(TEXT("OstrelTest.Input"), Output, nullptr));
	EXPECT_TRUE(Manager.ProcessUserConsoleInput(TEXT("OstrelTest.Input ?"), Output, nullptr));
	// Setting a value prints a line as well, so the plain query is at index 1 and the help at
	// index 2.
	ASSERT_EQ(Output.Lines.size(), 3u);
	EXPECT_EQ(Output.Lines[1], "OstrelTest.Input = \"5\"  LastSetBy: Console");
	EXPECT_NE(Output.Lines[2].find("Help for the input test."), std::string::npos);

	EXPECT_TRUE(Manager.ProcessUserConsoleInput(TEXT("OstrelTest.Command a  b"), Output, nullptr));
	// The double blank between the arguments does not produce an empty one.
	EXPECT_EQ(Received, (std::vector<std::string>{"a", "b"}));
	// A command that can fail fails the console input that ran it.
	bool bCommandSucceeds = false;
	FAutoConsoleCommand Fallible(TEXT("OstrelTest.Fallible"), TEXT("fails until told otherwise"),
		FConsoleCommandWithWorldArgsAndResultDelegate::CreateLambda([&bCommandSucceeds](const TArray<FString>&, UWorld*)
			{ return bCommandSucceeds; }));
	EXPECT_FALSE(Manager.ProcessUserConsoleInput(TEXT("OstrelTest.Fallible"), Output, nullptr));
	bCommandSucceeds = true;
	EXPECT_TRUE(Manager.ProcessUserConsoleInput(TEXT("OstrelTest.Fallible"), Output, nullptr));
	EXPECT_FALSE(Manager.ProcessUserConsoleInput(TEXT("OstrelTest.Unknown 1"), Output, nullptr));
	EXPECT_FALSE(Manager.ProcessUserConsoleInput(TEXT("   "), Output, nullptr));
	// Commands and variables share one set of names, so a variable cannot take the name of a
	// command.
	EXPECT_EQ(Manager.RegisterConsoleVariable(TEXT("OstrelTest.Command"), 1, TEXT("clash")), nullptr);

	int32 Visited = 0;
	Manager.ForEachConsoleObjectThatStartsWith(
		FConsoleObjectVisitor::CreateLambda([&Visited](const TCHAR*, IConsoleObject*) { ++Visited; }), TEXT("ostreltest.in"));
	// The prefix would also match OstrelTest.Int and the OstrelTest.Ini names used by other tests,
	// so the count of one also shows that those were unregistered.
	EXPECT_EQ(Visited, 1);
}

// Console variable sections of the engine's ini files apply with their priorities, also to variables registered later.
TEST(ConsoleManagerIni, EngineIniSectionsApplyAtTheirPriorities)
{
	FScopedTempDir TempDir;
	ASSERT_TRUE(TempDir.IsValid());
	FScopedCommandLine CommandLine(
		FString::Printf(TEXT("-ProjectDir=\"%s\" -SavedDir=\"%s\""), *TempDir.Path("Project"), *TempDir.Path("Saved")));
	WriteRawText(TempDir.Native() / "Project" / "Config" / "DefaultEngine.ini",
		"[/Script/Engine.RendererSettings]\nOstrelTest.Ini.Existing=2\n"
		"[SystemSettings]\nOstrelTest.Ini.Existing=3\nOstrelTest.Ini.Later=5\n"
		"[ConsoleVariables]\nOstrelTest.Ini.Existing=4\n");
	// Registered before the ini is read, so the three sections apply to a live variable. Their
	// values 2, 3 and 4 are stored at rising priorities, and the withdrawals below uncover them
	// one by one in reverse.
	TAutoConsoleVariable<int32> Existing(TEXT("OstrelTest.Ini.Existing"), 1, TEXT("set before the ini is read"));

	FConfigCacheIni::InitializeConfigSystem();
	EXPECT_EQ(Existing.GetValueOnGameThread(), 4);
	EXPECT_EQ(SetByOf(Existing.AsVariable()), ECVF_SetByConsoleVariablesIni);
	Existing->Unset(ECVF_SetByConsoleVariablesIni);
	EXPECT_EQ(Existing.GetValueOnGameThread(), 3);
	Existing->Unset(ECVF_SetBySystemSettingsIni);
	EXPECT_EQ(Existing.GetValueOnGameThread(), 2);

	// No such variable existed when the ini was read. Its value was kept by name and is applied on
	// registration, above the default of 1.
	TAutoConsoleVariable<int32> Later(TEXT("OstrelTest.Ini.Later"), 1, TEXT("registered after the ini was read"));
	EXPECT_EQ(Later.GetValueOnGameThread(), 5);
	EXPECT_EQ(SetByOf(Later.AsVariable()), ECVF_SetBySystemSettingsIni);
	// GameSetting ranks below SystemSettingsIni, so the 0 is held back and 5 stays visible.
	Later->Set(TEXT("0"), ECVF_SetByGameSetting);
	EXPECT_EQ(Later.GetValueOnGameThread(), 5);
	// There is no fixture to do this, and it has to happen while the temporary folder and its
	// command line still exist.
	FConfigCacheIni::ShutdownConfigSystem();
}
} // namespace
