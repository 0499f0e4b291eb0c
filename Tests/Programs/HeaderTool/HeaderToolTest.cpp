// HeaderTool as a program: generated tables for a fixture header, the include path under an include root, file:line
// errors for malformed markers, and the build's rule that each header's outputs depend on that header alone.

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <sys/wait.h>

namespace
{
// The outcome of one command. ExitCode stays -1 when the command could not be started or did not
// exit normally, so it matches none of the statuses the tests expect.
struct FRunResult
{
	int ExitCode = -1;
	std::string Output;
};

// Runs Command through the shell and waits for it to end. The pipe carries only standard output,
// so 2>&1 folds the error stream into Output, where the tests look for messages. Callers must
// quote their paths.
FRunResult RunCommand(const std::string& Command)
{
	FRunResult Result;
	FILE* Pipe = popen((Command + " 2>&1").c_str(), "r");
	if (!Pipe)
	{
		return Result;
	}
	char Buffer[4096];
	// A read of 0 bytes means end of file or an error and ends the loop. Reading to the end before
	// pclose keeps the child from blocking on a full pipe.
	while (size_t Read = fread(Buffer, 1, sizeof(Buffer), Pipe))
	{
		Result.Output.append(Buffer, Read);
	}
	const int Status = pclose(Pipe);
	// pclose returns a wait status rather than an exit code, so an exit with 2 has to be unpacked
	// to give 2.
	Result.ExitCode = WIFEXITED(Status) ? WEXITSTATUS(Status) : -1;
	return Result;
}

// A file that cannot be opened reads as an empty string, so a check that some text is absent needs
// another beside it that finds text.
std::string ReadAll(const std::filesystem::path& Path)
{
	std::ifstream File(Path);
	std::stringstream Buffer;
	Buffer << File.rdbuf();
	return Buffer.str();
}

// Returns the one-based number of the first line holding Needle, or 0 when none does. Looking
// lines up lets a fixture gain lines without changes here, as long as the needle does not turn up
// earlier in it.
int LineOf(const std::filesystem::path& Path, const std::string& Needle)
{
	std::ifstream File(Path);
	std::string Line;
	for (int Number = 1; std::getline(File, Line); ++Number)
	{
		if (Line.find(Needle) != std::string::npos)
		{
			return Number;
		}
	}
	return 0;
}

class HeaderToolTest : public ::testing::Test
{
protected:
	void SetUp() override
	{
		// The process id and test name keep tests that run at the same time apart. The folder is
		// also cleared up front, because a killed run never reaches TearDown and its process id
		// can be used again.
		OutDir = std::filesystem::temp_directory_path() / ("headertool-" + std::to_string(getpid()) + "-" +
															::testing::UnitTest::GetInstance()->current_test_info()->name());
		std::filesystem::remove_all(OutDir);
	}
	void TearDown() override { std::filesystem::remove_all(OutDir); }

	// Passes no include root. The package name becomes part of generated names, as in
	// FID_Fixtures_GoodTypes_h.
	FRunResult Generate(const std::string& Fixture) const
	{
		return RunCommand(std::string("\"") + OSTREL_HEADER_TOOL_PATH + "\" \"" + FixturePath(Fixture).string() + "\" --output \"" + OutDir.string() +
				   "\" --package Fixtures");
	}
	static std::filesystem::path FixturePath(const std::string& Name) { return std::filesystem::path(OSTREL_HEADER_TOOL_FIXTURES) / Name; }

	std::filesystem::path OutDir;
};
} // namespace

TEST_F(HeaderToolTest, WritesTheBodyMacroAndTablesOfAFixtureHeader)
{
	const FRunResult Result = Generate("GoodTypes.h");
	ASSERT_EQ(Result.ExitCode, 0) << Result.Output;
	const std::string Header = ReadAll(OutDir / "GoodTypes.generated.h");
	const std::string Source = ReadAll(OutDir / "GoodTypes.gen.cpp");

	const int BodyLine = LineOf(FixturePath("GoodTypes.h"), "GENERATED_BODY()");
	EXPECT_NE(Header.find("#define CURRENT_FILE_ID FID_Fixtures_GoodTypes_h"), std::string::npos);
	EXPECT_NE(Header.find("#define FID_Fixtures_GoodTypes_h_" + std::to_string(BodyLine) + "_GENERATED_BODY"), std::string::npos);
	EXPECT_NE(Header.find("DECLARE_OSTREL_CLASS(UFixtureThing, UObject)"), std::string::npos);
	// The author declared ServerPoke_Validate; only the _Implementation is declared for them.
	EXPECT_NE(Header.find("virtual void ServerPoke_Implementation(const TArray<int32>& Values, UObject* Target);"), std::string::npos);
	EXPECT_EQ(Header.find("ServerPoke_Validate"), std::string::npos);
	EXPECT_NE(Header.find("enum class EFixtureMode : uint8;"), std::string::npos);

	// Each fragment must appear verbatim, so a change of spacing or field order in the output
	// fails here too. Inner rows are numbered from the inside out: for Nested, Inner0 is the key,
	// Inner1 the array's element and Inner2 the array, so the map row points at Inner0 and Inner2.
	for (const char* Expected : {
			 ".ConfigName = TEXT(\"Game\")",
			 "&Inner0, &Inner2}, nullptr, TEXT(\"OnRep_Value\")}",
			 "CPF_Edit | CPF_Config",
			 "{TEXT(\"Limit\"), TEXT(\"EditCondition\"), TEXT(\"bEnabled && (Limit > 2)\")}",
			 "{&BuildValue<decltype(UFixtureThing::Limit)>, TEXT(\"int32\")}, TEXT(\"Multi|Line\")}",
			 "{&BuildMap<decltype(UFixtureThing::Nested)>, TEXT(\"TMap<FName, TArray<TObjectPtr<UObject>>>\"), nullptr, &Inner0, &Inner2}",
			 "{&BuildArray<TMapValueT<decltype(UFixtureThing::Nested)>>, TEXT(\"TArray<TObjectPtr<UObject>>\"), nullptr, &Inner1}",
			 "{TEXT(\"bEnabled\"), 0, CPF_NativeAccessSpecifierPublic, 1, {nullptr, TEXT(\"bool\")}, nullptr, nullptr, &Get_bEnabled, &Set_bEnabled}",
			 "#if (WITH_EDITOR)",
			 "FUNC_Native | FUNC_Event | FUNC_Net | FUNC_NetServer | FUNC_NetValidate | FUNC_Public",
			 ".Native = &Exec_ServerPoke, .Validate = &Validate_ServerPoke, .Params = Params_ServerPoke}",
			 "{TEXT(\"Values\"), offsetof(Parms_ServerPoke, Values), CPF_Parm | CPF_ReferenceParm | CPF_ConstParm, 1,",
			 "return static_cast<UFixtureThing*>(Object)->ServerPoke_Validate(P.Values, P.Target);",
			 "void UFixtureThing::ServerPoke(const TArray<int32>& Values, UObject* Target)",
			 "P.ReturnValue = static_cast<UFixtureThing*>(Object)->Inline(P.A);",
			 "{TEXT(\"EFixtureMode::On\"), static_cast<int64>(EFixtureMode::On)}",
			 "{TEXT(\"EFixtureMode::Off\"), TEXT(\"DisplayName\"), TEXT(\"Switched Off\")}",
			 ".Signature = {.Name = TEXT(\"OnChanged__DelegateSignature\")",
			 "{nullptr, TEXT(\"DisplayName\"), TEXT(\"Fixture (odd, name)\")}",
		 })
	{
		EXPECT_NE(Source.find(Expected), std::string::npos) << Expected;
	}
	// ServerPoke is the fixture's only network function and is Unreliable, so the flag may not
	// occur anywhere.
	EXPECT_EQ(Source.find("FUNC_NetReliable"), std::string::npos);
	// The editor-only property's row is the only code under the condition.
	const size_t Condition = Source.find("#if (WITH_EDITOR)");
	EXPECT_LT(Source.find("EditorOnly", Condition), Source.find("#endif", Condition));
	// The first mention in the whole file must also be the first one after the condition, which
	// proves that nothing above it names the property.
	EXPECT_EQ(Source.find("EditorOnly"), Source.find("EditorOnly", Condition));
	// Every type is in the one list the registration walks, in declaration order.
	const size_t Types = Source.find("FCompiledInType Z_CompiledInTypes[] = {");
	ASSERT_NE(Types, std::string::npos);
	const size_t Enum = Source.find("\tZ_Enum_EFixtureMode,\n", Types);
	const size_t Delegate = Source.find("\tZ_DelegateStatics_FOnChanged::Delegate,\n", Types);
	const size_t Class = Source.find("\tZ_Statics_UFixtureThing::Class,\n", Types);
	// A failed find gives npos, the largest size_t. A missing enum or delegate therefore fails one
	// of these comparisons, but a missing class would pass them and needs its own check.
	EXPECT_LT(Enum, Delegate);
	EXPECT_LT(Delegate, Class);
	EXPECT_NE(Class, std::string::npos);
	EXPECT_NE(Source.find("FCompiledInRegistration Z_CompiledInRegistration(Z_CompiledInTypes);"), std::string::npos);
}

TEST_F(HeaderToolTest, IncludesTheHeaderByItsPathUnderTheFirstIncludeRootThatHoldsIt)
{
	const std::filesystem::path Fixtures(OSTREL_HEADER_TOOL_FIXTURES);
	// Roots is raw command-line text, so each value starts with a space; Include is the directive
	// expected for it.
	struct FCase
	{
		std::string Roots;
		std::string Include;
	};
	// The cases cover a root one folder up with a trailing slash, a root that does not hold the
	// header followed by one that does, and no holding root at all, where the path is written as
	// it was given.
	const FCase Cases[] = {
		{" --include-root \"" + Fixtures.parent_path().string() + "/\"", "#include \"Fixtures/GoodTypes.h\""},
		{" --include-root \"" + (Fixtures / "Elsewhere").string() + "\" --include-root \"" + Fixtures.string() + "\"", "#include \"GoodTypes.h\""},
		// A root that merely shares a prefix with the header's folder does not hold it.
		{" --include-root \"" + Fixtures.string() + "Extra\"", "#include \"" + FixturePath("GoodTypes.h").string() + "\""},
	};
	for (const FCase& Case : Cases)
	{
		const FRunResult Result = RunCommand(std::string("\"") + OSTREL_HEADER_TOOL_PATH + "\" \"" + FixturePath("GoodTypes.h").string() + "\" --output \"" +
											 OutDir.string() + "\" --package Fixtures" + Case.Roots);
		ASSERT_EQ(Result.ExitCode, 0) << Result.Output;
		const std::string Source = ReadAll(OutDir / "GoodTypes.gen.cpp");
		// The cases share one OutDir, so the tool must also replace the output of the case before
		// when the include changes.
		EXPECT_NE(Source.find(Case.Include + "\n"), std::string::npos) << Case.Roots << "\n" << Source.substr(0, 200);
	}
}

TEST_F(HeaderToolTest, RunningAgainOnAnUnchangedHeaderLeavesTheOutputsUntouched)
{
	ASSERT_EQ(Generate("GoodTypes.h").ExitCode, 0);
	const auto Before = std::filesystem::last_write_time(OutDir / "GoodTypes.gen.cpp");
	// Moving the time back an hour exposes a rewrite even if both runs fall within one tick of the
	// file system's clock.
	std::filesystem::last_write_time(OutDir / "GoodTypes.gen.cpp", Before - std::chrono::hours(1));
	// Read back rather than computed, since the file system may round the time it stores.
	const auto Backdated = std::filesystem::last_write_time(OutDir / "GoodTypes.gen.cpp");
	ASSERT_EQ(Generate("GoodTypes.h").ExitCode, 0);
	EXPECT_EQ(std::filesystem::last_write_time(OutDir / "GoodTypes.gen.cpp"), Backdated);
}

TEST_F(HeaderToolTest, MalformedMarkersStopWithFileLineErrors)
{
	struct FCase
	{
		const char* Fixture;
		const char* LineNeedle;
		const char* Message;
	};
	// LineNeedle picks the line the error must name. Where something is absent, that is the marker
	// of the type that needs it.
	const FCase Cases[] = {
		{"MissingReliability.h", "UFUNCTION(Server)", "must be declared Reliable or Unreliable"},
		{"UnbalancedMarker.h", "UPROPERTY(EditAnywhere", "unbalanced '('"},
		{"UnknownSpecifier.h", "UPROPERTY(EditAnywher)", "unknown UPROPERTY specifier 'EditAnywher'"},
		{"MissingBody.h", "UCLASS()", "needs GENERATED_BODY()"},
		{"MissingInclude.h", "USTRUCT()", "must be \"MissingInclude.generated.h\""},
	};
	for (const FCase& Case : Cases)
	{
		const FRunResult Result = Generate(Case.Fixture);
		EXPECT_EQ(Result.ExitCode, 1) << Case.Fixture;
		const std::string Prefix = FixturePath(Case.Fixture).string() + ":" + std::to_string(LineOf(FixturePath(Case.Fixture), Case.LineNeedle)) + ": error: ";
		// rfind from position 0 can match only at the start, so the error must be the first thing
		// printed.
		EXPECT_EQ(Result.Output.rfind(Prefix, 0), 0u) << Case.Fixture << ": " << Result.Output;
		EXPECT_NE(Result.Output.find(Case.Message), std::string::npos) << Case.Fixture << ": " << Result.Output;
		// A rejected header must not leave a source file behind.
		EXPECT_FALSE(std::filesystem::exists(OutDir / (std::filesystem::path(Case.Fixture).stem().string() + ".gen.cpp"))) << Case.Fixture;
	}
	// A command line without a header gives 2, which sets it apart from the 1 of a rejected
	// header.
	EXPECT_EQ(RunCommand(std::string("\"") + OSTREL_HEADER_TOOL_PATH + "\" --output x").ExitCode, 2);
}

TEST(HeaderToolBuildRulesTest, EachHeadersTablesDependOnThatHeaderOnly)
{
	if (std::string(OSTREL_GENERATOR) != "Ninja")
	{
		GTEST_SKIP() << "the check reads Ninja's build graph";
	}
	const std::string Query = std::string("\"") + OSTREL_MAKE_PROGRAM + "\" -C \"" + OSTREL_BUILD_DIR + "\" -t query ";
	const FRunResult DataAsset = RunCommand(Query + "Generated/CoreUObject/DataAsset.gen.cpp");
	ASSERT_EQ(DataAsset.ExitCode, 0) << DataAsset.Output;
	// Ninja lists inputs before outputs; cutting there keeps files built from this one out of the
	// checks below.
	const std::string Inputs = DataAsset.Output.substr(0, DataAsset.Output.find("outputs:"));
	EXPECT_NE(Inputs.find("Source/Runtime/CoreUObject/DataAsset.h"), std::string::npos) << Inputs;
	EXPECT_NE(Inputs.find("HeaderTool"), std::string::npos) << Inputs;
	EXPECT_EQ(Inputs.find("Blueprint.h"), std::string::npos) << Inputs;
	EXPECT_EQ(Inputs.find("NoExportTypes.h"), std::string::npos) << Inputs;
}

TEST(HeaderToolBuildRulesTest, GeneratedSourcesNameNoPathOfTheCheckout)
{
	const std::filesystem::path Generated = std::filesystem::path(OSTREL_BUILD_DIR) / "Generated";
	const std::string Checkout = OSTREL_PROJECT_DIR;
	// The include is relative to the Source folder, not to the checkout.
	EXPECT_NE(ReadAll(Generated / "CoreUObject" / "DataAsset.gen.cpp").find("#include \"Runtime/CoreUObject/DataAsset.h\"\n"), std::string::npos);
	size_t Checked = 0;
	for (const auto& Entry : std::filesystem::recursive_directory_iterator(Generated))
	{
		if (Entry.path().extension() == ".cpp" || Entry.path().extension() == ".h")
		{
			EXPECT_EQ(ReadAll(Entry.path()).find(Checkout), std::string::npos) << Entry.path();
			++Checked;
		}
	}
	// Without this, a scan that found no files would pass.
	EXPECT_GT(Checked, 0u);
}
