/*
 * Exercises the configuration cache, from the meaning of single lines up to full load and save
 * cycles on real files. The syntax tests feed text straight into a config file object. The fixture
 * tests write a project default and a saved copy into a temporary folder, start the config system,
 * work through GConfig, flush, and compare the bytes on disk. Values flow from the default file
 * through the saved copy into the cache, and return to the saved copy as differences only. GConfig
 * and the branch names are global, so files are written before the system starts and it is shut
 * down after each fixture test.
 */
#include "Core/ConfigCacheIni.h"

#include "Runtime/Core/PlatformTestSupport.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <cmath>
#include <limits>
#include <memory>

using namespace PlatformTest;

namespace
{
// The same section name is spelled out in the raw ini texts below; the two have to stay equal, or
// the getters would look in a section the files do not have.
const TCHAR* const SettingsSection = TEXT("/Script/Ostrel_Grove.OstrelGameUserSettings");

// Counts only lines of category LogConfig at exactly Warning level, so errors and warnings of
// other categories do not disturb the exact totals the tests expect.
int32 CountConfigWarnings(const FLogCapture& Capture)
{
	int32 Count = 0;
	for (const FCapturedLogLine& Line : Capture.GetLines())
	{
		Count += Line.Category == FName(TEXT("LogConfig")) && Line.Verbosity == ELogVerbosity::Warning ? 1 : 0;
	}
	return Count;
}

// A private project folder and saved folder per test, selected through the command line as the executable does.
class ConfigCacheIniTest : public ::testing::Test
{
protected:
	// A fatal failure here keeps the test body from running, so no test works on paths without a
	// folder behind them. The config system is not started yet: each test first writes its files
	// and then starts it.
	void SetUp() override
	{
		ASSERT_TRUE(TempDir.IsValid());
		// The quotes keep each path in one piece should the temporary folder's name hold a blank.
		CommandLine = std::make_unique<FScopedCommandLine>(
			FString::Printf(TEXT("-ProjectDir=\"%s\" -SavedDir=\"%s\""), *TempDir.Path("Project"), *TempDir.Path("Saved")));
	}
	// The config system goes down while the command line naming the test's folders is still in
	// place. TempDir is a plain member and so outlives both steps.
	void TearDown() override
	{
		FConfigCacheIni::ShutdownConfigSystem();
		CommandLine.reset();
	}

	// Takes the branch name without prefix or extension: "Game" becomes
	// Project/Config/DefaultGame.ini. A file written after the config system has started is not
	// seen for that branch until the next start.
	void WriteDefault(const std::string& Branch, const std::string& Text) const
	{
		WriteRawText(DefaultIni(Branch), Text);
	}
	void WriteSaved(const std::string& Branch, const std::string& Text) const { WriteRawText(SavedIni(Branch), Text); }
	std::filesystem::path DefaultIni(const std::string& Branch) const
	{
		return TempDir.Native() / "Project" / "Config" / ("Default" + Branch + ".ini");
	}
	// The platform folder is fixed to Linux, and the first fixture test compares this path with
	// GGameIni, so a change of the layout has to be made here as well.
	std::filesystem::path SavedIni(const std::string& Branch) const
	{
		return TempDir.Native() / "Saved" / "Config" / "Linux" / (Branch + ".ini");
	}

	FScopedTempDir TempDir;
	std::unique_ptr<FScopedCommandLine> CommandLine;
};

// One row of the syntax table: Lines is the body of a section, and Expected lists the values of
// Key in order. An empty Expected means the key is gone, while a list with one empty string means
// the key is there with an empty value.
struct FSyntaxCase
{
	const char* Name;
	const char* Lines;
	std::vector<std::string> Expected;
};

TEST(ConfigIniSyntax, EachLineFormReadsAsTheEngineDoes)
{
	// The prefixes differ in how they treat values already held: "+Key=b", "+Key=a", "+Key=b"
	// gives b, a because + skips a value it finds, while ".Key=a" twice gives a, a. A plain line
	// drops the earlier values, but later + lines extend it, which is why the mixed line end case
	// yields one, two, three.
	const FSyntaxCase Cases[] = {
		{"plain", "Key=Value", {"Value"}},
		{"blanks around key and value", "  Key =  Spaced Value  ", {"Spaced Value"}},
		{"value holding '='", "Key=a=b==c", {"a=b==c"}},
		{"empty value", "Key=", {""}},
		{"quoted with escapes", R"(Key="  padded \"x\" \\ end ")", {R"(  padded "x" \ end )"}},
		{"quoted keeps other backslashes", R"(Key="C:\Temp\new")", {"C:\\Temp\new"}},
		{"quotes that are not the whole value", R"(Key=(Name="a",Tag="b"))", {R"((Name="a",Tag="b"))"}},
		{"unterminated quote taken as written", R"(Key="open)", {R"("open)"}},
		{"later plain line replaces", "Key=first\nKey=second", {"second"}},
		{"plain line replaces a whole array", "+Key=a\n+Key=b\nKey=c", {"c"}},
		{"keys ignore case", "KEY=upper\nkey=lower", {"lower"}},
		{"+ adds unique in order", "+Key=b\n+Key=a\n+Key=b", {"b", "a"}},
		{". adds duplicates", ".Key=a\n.Key=a", {"a", "a"}},
		{"- removes a value", "+Key=a\n+Key=b\n+Key=c\n-Key=b", {"a", "c"}},
		{"! clears the array", "+Key=a\n+Key=b\n!Key=ClearArray\n+Key=c", {"c"}},
		{"comments", "; Key=semicolon\n# Key=hash\n  ;Key=indented\nKey=real", {"real"}},
		{"text after a value is part of it", "Key=value ; not a comment", {"value ; not a comment"}},
		{"CRLF and CR line ends", "Key=one\r\n+Key=two\r+Key=three", {"one", "two", "three"}},
		{"UTF-8 text", "Key=caf\xC3\xA9 \xE2\x82\xAC", {"caf\xC3\xA9 \xE2\x82\xAC"}},
		{"- of the last value leaves no key", "+Key=a\n-Key=a", {}},
		{"- of a value it does not hold", "+Key=a\n-Key=A\n-Key=b", {"a"}},
		{"+ compares exactly", "+Key=a\n+Key=A", {"a", "A"}},
		{"- removes every copy", ".Key=a\n.Key=b\n.Key=a\n-Key=a", {"b"}},
		{"+ after - adds again", "+Key=a\n-Key=a\n+Key=a", {"a"}},
		{"cleared key set again", "+Key=a\n!Key=ClearArray\nKey=back", {"back"}},
	};
	for (const FSyntaxCase& Case : Cases)
	{
		// A new file object for each row keeps values of one case out of the next.
		FConfigFile File;
		const int32 Skipped = File.CombineFromBuffer(
			FString(TEXT("[/Script/Ostrel_Grove.OstrelGameMode]\n")) + FString::FromUtf8(Case.Lines), TEXT("syntax test"), true);
		// The return value is the number of lines that were skipped. Zero is expected for comments
		// and unterminated quotes too, so these count as understood and not as faults.
		EXPECT_EQ(Skipped, 0) << Case.Name;
		// The header was written in mixed case and is looked up in lower case, so each row also
		// proves that section names ignore case.
		const FConfigSection* Section = File.FindSection(TEXT("/script/ostrel_grove.ostrelgamemode"));
		// The section has to exist even when its only key was removed; the fatal check also guards
		// the pointer used on the next line.
		ASSERT_NE(Section, nullptr) << Case.Name;
		EXPECT_EQ(ToUtf8List(Section->GetValues(TEXT("Key"))), Case.Expected) << Case.Name;
	}
}

// Many keys dropped and set again: the section keeps the order of first appearance of the keys it still holds, with
// the ones set again after a drop at the end, through the compaction of the dropped slots.
TEST(ConfigIniSyntax, DroppedKeysLeaveTheOthersInOrder)
{
	FString Text = TEXT("[S]\n");
	for (int32 Index = 0; Index < 100; ++Index)
	{
		Text += FString::Printf(TEXT("+Key%d=v%d\n"), Index, Index);
	}
	// Drops keys 0, 3, 6 up to 99, which is 34 of the 100, and so leaves 66.
	for (int32 Index = 0; Index < 100; Index += 3)
	{
		Text += FString::Printf(TEXT("!Key%d=ClearArray\n"), Index);
	}
	Text += TEXT("Key0=again\n");
	FConfigFile File;
	ASSERT_EQ(File.CombineFromBuffer(Text, TEXT("drops"), false), 0);
	const FConfigSection& Section = *File.FindSection(TEXT("S"));
	std::vector<std::string> Expected;
	for (int32 Index = 0; Index < 100; ++Index)
	{
		if (Index % 3 != 0)
		{
			Expected.push_back("Key" + std::to_string(Index));
		}
	}
	// Key0 was dropped and set again, so it counts as new and comes after Key98, which brings the
	// total to 67.
	Expected.push_back("Key0");
	EXPECT_EQ(ToUtf8List(Section.GetKeys()), Expected);
	EXPECT_EQ(Section.Num(), static_cast<int32>(Expected.size()));
	// Key3 was dropped and its neighbour Key4 was kept; asking for both shows that a lookup still
	// finds the right entry after the slots have moved.
	EXPECT_EQ(ToUtf8List(Section.GetValues(TEXT("Key3"))), std::vector<std::string>{});
	EXPECT_EQ(ToUtf8List(Section.GetValues(TEXT("Key4"))), std::vector<std::string>{"v4"});
	EXPECT_EQ(Section.Find(TEXT("Key0"))->GetValue().ToUtf8(), "again");
}

TEST(ConfigIniSyntax, WrittenTextReadsBackToTheSameValues)
{
	FConfigFile Base;
	Base.CombineFromBuffer(TEXT("[S]\nKept=1\n+List=a\n+List=b\nDropped=x\n"), TEXT("base"), true);
	FConfigFile Changed = Base;
	Changed.FindOrAddSection(TEXT("Empty"));
	FConfigSection& Section = *Changed.FindSection(TEXT("S"));
	// These values break a careless writer: the repeated b would be lost with + lines, and the
	// value made of quotes would lose them on reading. Odd holds a leading blank, a tab, a line
	// break and a backslash, which need quoting and escapes to survive.
	Section.SetValues(TEXT("List"), {TEXT("b"), TEXT("b"), TEXT("\"q\"")});
	Section.Remove(TEXT("Dropped"));
	Section.Set(TEXT("Odd"), TEXT(" lead\ttab\nline\\ "));

	// The written text is laid over a fresh copy of Base, which still holds Dropped=x and the old
	// List. The values match only if the text also carries the removals.
	FConfigFile Reread = Base;
	EXPECT_EQ(Reread.CombineFromBuffer(Changed.WriteToString(), TEXT("written"), false), 0);
	for (const TCHAR* Key : {TEXT("Kept"), TEXT("List"), TEXT("Dropped"), TEXT("Odd")})
	{
		EXPECT_EQ(ToUtf8List(Reread.FindSection(TEXT("S"))->GetValues(Key)), ToUtf8List(Section.GetValues(Key))) << FString(Key).ToUtf8();
	}
	// A section without keys has no value lines to announce it, so its header alone must bring it
	// back.
	EXPECT_NE(Reread.FindSection(TEXT("Empty")), nullptr);
}

TEST_F(ConfigCacheIniTest, SavedCopyOverridesTheProjectDefaults)
{
	WriteDefault("Game", "[/Script/Ostrel_Grove.OstrelGameInstance]\n"
						 "ServiceUrl=http://127.0.0.1:8080/api\n"
						 "Port=7777\n"
						 "+Levels=Level0\n+Levels=Level1\n+Levels=Level2\n"
						 "Gone=soon\n"
						 "[OnlyDefault]\nA=1\n");
	// The saved lines are edits on top of the defaults: Port=7800 replaces 7777, the two Levels
	// lines turn Level0, Level1, Level2 into Level0, Level2, Level3, and the ! line makes Gone
	// disappear.
	WriteSaved("Game", "[/Script/Ostrel_Grove.OstrelGameInstance]\n"
					   "Port=7800\n"
					   "-Levels=Level1\n+Levels=Level3\n"
					   "!Gone=ClearArray\n"
					   "[OnlySaved]\nB=2\n");
	FConfigCacheIni::InitializeConfigSystem();
	ASSERT_NE(GConfig, nullptr);
	// The global name of a branch is the path of its saved copy, also the place a flush writes to.
	// The short branch name and that path have to lead to the same file object.
	EXPECT_EQ(GGameIni.ToUtf8(), SavedIni("Game").string());
	EXPECT_EQ(GConfig->FindConfigFile(TEXT("Game")), GConfig->FindConfigFile(GGameIni));

	const TCHAR* const Section = TEXT("/Script/Ostrel_Grove.OstrelGameInstance");
	FString Url;
	int32 Port = 0;
	TArray<FString> Levels;
	EXPECT_TRUE(GConfig->GetString(Section, TEXT("serviceurl"), Url, GGameIni));
	EXPECT_EQ(Url.ToUtf8(), "http://127.0.0.1:8080/api");
	EXPECT_TRUE(GConfig->GetInt(Section, TEXT("Port"), Port, GGameIni));
	EXPECT_EQ(Port, 7800);
	EXPECT_EQ(GConfig->GetArray(Section, TEXT("Levels"), Levels, GGameIni), 3);
	EXPECT_EQ(ToUtf8List(Levels), (std::vector<std::string>{"Level0", "Level2", "Level3"}));
	FString Gone;
	EXPECT_FALSE(GConfig->GetString(Section, TEXT("Gone"), Gone, GGameIni));
	EXPECT_EQ(GConfig->GetIntOrDefault(TEXT("OnlyDefault"), TEXT("A"), 0, GGameIni), 1);
	EXPECT_EQ(GConfig->GetIntOrDefault(TEXT("OnlySaved"), TEXT("B"), 0, GGameIni), 2);

	TArray<FString> Lines;
	EXPECT_TRUE(GConfig->GetSection(Section, Lines, GGameIni));
	// An array gives one line per value, and a key changed by the saved copy keeps the place it
	// had in the defaults, so Port stays second.
	EXPECT_EQ(ToUtf8List(Lines),
		(std::vector<std::string>{"ServiceUrl=http://127.0.0.1:8080/api", "Port=7800", "Levels=Level0", "Levels=Level2", "Levels=Level3"}));
	EXPECT_TRUE(GConfig->DoesSectionExist(TEXT("onlydefault"), GGameIni));
	EXPECT_FALSE(GConfig->DoesSectionExist(TEXT("Missing"), GGameIni));

	// Every branch exists, also without any file behind it.
	for (const FString* Branch : {&GEngineIni, &GInputIni, &GGameUserSettingsIni, &GScalabilityIni})
	{
		EXPECT_NE(GConfig->FindConfigFile(*Branch), nullptr) << Branch->ToUtf8();
	}
	// The editor settings are not among the loaded branches, and asking for them finds nothing
	// instead of creating a file entry.
	EXPECT_EQ(GConfig->FindConfigFile(GEditorSettingsIni), nullptr);
}

TEST_F(ConfigCacheIniTest, FlushWritesOnlyTheChangesToTheSavedCopyDurably)
{
	const std::string Defaults = "[/Script/Ostrel_Grove.OstrelGameUserSettings]\n"
								 "; shipped defaults\n"
								 "MasterVolume=1.0\n"
								 "AmbienceVolume=0.7\n"
								 "bMotionBlurEnabled=False\n"
								 "+RecentServers=a\n+RecentServers=b\n"
								 "Legacy=1\n";
	WriteDefault("GameUserSettings", Defaults);
	FConfigCacheIni::InitializeConfigSystem();

	GConfig->SetFloat(SettingsSection, TEXT("MasterVolume"), 0.4f, GGameUserSettingsIni);
	// Sets the value it already has by default, so no AmbienceVolume line may show up in the saved
	// copy.
	GConfig->SetString(SettingsSection, TEXT("AmbienceVolume"), TEXT("0.7"), GGameUserSettingsIni);
	// Starts from a, b. The new list is written as a clear followed by the full list, and the
	// second c needs the . prefix because + would skip it as already present.
	GConfig->SetArray(SettingsSection, TEXT("RecentServers"), {TEXT("b"), TEXT("c"), TEXT("c")}, GGameUserSettingsIni);
	EXPECT_TRUE(GConfig->RemoveKey(SettingsSection, TEXT("Legacy"), GGameUserSettingsIni));
	GConfig->SetString(SettingsSection, TEXT("PlayerName"), TEXT("  Ann \"the\" Brave\n"), GGameUserSettingsIni);
	GConfig->SetBool(TEXT("Extra"), TEXT("bFlag"), true, GGameUserSettingsIni);
	// With false as first argument the file stays in the cache after the write; the loose file
	// test passes true and finds it gone.
	GConfig->Flush(false, GGameUserSettingsIni);

	EXPECT_EQ(ReadRawText(DefaultIni("GameUserSettings")), Defaults);
	// Keys still held come first in their order, with the new PlayerName after the default ones,
	// and the clear line for the removed Legacy follows them. A blank line separates the sections.
	EXPECT_EQ(ReadRawText(SavedIni("GameUserSettings")), "[/Script/Ostrel_Grove.OstrelGameUserSettings]\n"
														  "MasterVolume=0.4\n"
														  "!RecentServers=ClearArray\n"
														  "+RecentServers=b\n"
														  "+RecentServers=c\n"
														  ".RecentServers=c\n"
														  "PlayerName=\"  Ann \\\"the\\\" Brave\\n\"\n"
														  "!Legacy=ClearArray\n"
														  "\n"
														  "[Extra]\n"
														  "bFlag=True\n");
	// The temporary file of the durable write is gone, and only the changed branch was written.
	EXPECT_EQ(ListNames(SavedIni("GameUserSettings").parent_path()), std::vector<std::string>{"GameUserSettings.ini"});

	// Starting again builds the cache from the files, so the checks below read what was stored and
	// not what was left in memory.
	FConfigCacheIni::InitializeConfigSystem();
	float Volume = 0.0f;
	TArray<FString> Servers;
	FString Name;
	FString Legacy;
	EXPECT_TRUE(GConfig->GetFloat(SettingsSection, TEXT("MasterVolume"), Volume, GGameUserSettingsIni));
	EXPECT_FLOAT_EQ(Volume, 0.4f);
	// Comes from the default file, as the saved copy holds no line for it.
	EXPECT_EQ(GConfig->GetFloatOrDefault(SettingsSection, TEXT("AmbienceVolume"), 0.0f, GGameUserSettingsIni), 0.7f);
	GConfig->GetArray(SettingsSection, TEXT("RecentServers"), Servers, GGameUserSettingsIni);
	EXPECT_EQ(ToUtf8List(Servers), (std::vector<std::string>{"b", "c", "c"}));
	EXPECT_TRUE(GConfig->GetString(SettingsSection, TEXT("PlayerName"), Name, GGameUserSettingsIni));
	EXPECT_EQ(Name.ToUtf8(), "  Ann \"the\" Brave\n");
	EXPECT_FALSE(GConfig->GetString(SettingsSection, TEXT("Legacy"), Legacy, GGameUserSettingsIni));
	EXPECT_TRUE(GConfig->GetBoolOrDefault(TEXT("Extra"), TEXT("bFlag"), false, GGameUserSettingsIni));
}

TEST_F(ConfigCacheIniTest, EmptiedSectionAndRestoredDefaultsRoundTrip)
{
	WriteDefault("Game", "[Keep]\nA=1\n[Wipe]\nX=1\n+Y=2\n");
	WriteSaved("Game", "[Keep]\nA=5\n");
	FConfigCacheIni::InitializeConfigSystem();
	// Emptying a section that has defaults cannot be stored by leaving it out, since the defaults
	// would return on the next start. Each default key therefore gets its own clear line.
	EXPECT_TRUE(GConfig->EmptySection(TEXT("Wipe"), GGameIni));
	GConfig->SetString(TEXT("Keep"), TEXT("A"), TEXT("1"), GGameIni);
	GConfig->Flush(false);
	// Back at its default, A no longer needs a line in the saved copy.
	EXPECT_EQ(ReadRawText(SavedIni("Game")), "[Wipe]\n!X=ClearArray\n!Y=ClearArray\n");

	FConfigCacheIni::InitializeConfigSystem();
	TArray<FString> Lines;
	// The section still exists after the reload and has no lines, which is a different result from
	// a section that is missing.
	EXPECT_TRUE(GConfig->GetSection(TEXT("Wipe"), Lines, GGameIni));
	EXPECT_TRUE(Lines.IsEmpty());
	EXPECT_EQ(GConfig->GetIntOrDefault(TEXT("Keep"), TEXT("A"), 0, GGameIni), 1);
}

TEST_F(ConfigCacheIniTest, NothingIsWrittenWithoutChanges)
{
	WriteDefault("Engine", "[Core]\nA=1\n");
	FConfigCacheIni::InitializeConfigSystem();
	// Writing the default value again is no change, so the flush must not create a saved copy, not
	// even an empty one.
	GConfig->SetInt(TEXT("Core"), TEXT("A"), 1, GEngineIni);
	GConfig->Flush(false);
	EXPECT_FALSE(std::filesystem::exists(SavedIni("Engine")));
	EXPECT_EQ(ListNames(TempDir.Native() / "Project" / "Config"), std::vector<std::string>{"DefaultEngine.ini"});
}

// One row of the getter table. For each type the flag tells whether the getter succeeds, and the
// value beside it is what it then returns; for a refused read the value is a mere filler.
struct FTypedCase
{
	const char* Key;
	bool bIntRead;
	int32 Int;
	bool bFloatRead;
	float Float;
	bool bBoolRead;
	bool Bool;
};

TEST_F(ConfigCacheIniTest, TypedGettersRefuseValuesOfAnotherType)
{
	WriteDefault("Game", "[Types]\n"
						 "Whole=42\nNegative=-7\nFraction=3.75\nExponent=1e3\nWord=True\n"
						 "Yes=yes\nZero=0\nText=maybe\nNaN=nan\nHuge=1e300\n");
	FConfigCacheIni::InitializeConfigSystem();
	// An integer read takes a fraction and cuts it, so 3.75 gives 3 and 1e3 gives 1000. A boolean
	// read is stricter and accepts whole numbers and words, with -7 as true but 3.75 refused.
	// 1e300 fits a double but not a float, whose largest value is about 3.4e38, and it is refused
	// rather than turned into infinity.
	const FTypedCase Cases[] = {
		{"Whole", true, 42, true, 42.0f, true, true},
		{"Negative", true, -7, true, -7.0f, true, true},
		{"Fraction", true, 3, true, 3.75f, false, false},
		{"Exponent", true, 1000, true, 1000.0f, false, false},
		{"Word", false, 0, false, 0.0f, true, true},
		{"Yes", false, 0, false, 0.0f, true, true},
		{"Zero", true, 0, true, 0.0f, true, false},
		{"Text", false, 0, false, 0.0f, false, false},
		{"NaN", false, 0, false, 0.0f, false, false},
		{"Huge", false, 0, false, 0.0f, false, false},
		{"Missing", false, 0, false, 0.0f, false, false},
	};
	for (const FTypedCase& Case : Cases)
	{
		const FString Key = FString::FromUtf8(Case.Key);
		// No row expects -99, so finding it after a refused read proves that the getter left the
		// output alone.
		int32 Int = -99;
		float Float = -99.0f;
		bool Bool = Case.Bool;
		// A new capture per row, opened before the three reads, makes the warning count belong to
		// this key alone.
		FLogCapture Capture;
		EXPECT_EQ(GConfig->GetInt(TEXT("Types"), *Key, Int, GGameIni), Case.bIntRead) << Case.Key;
		EXPECT_EQ(Int, Case.bIntRead ? Case.Int : -99) << Case.Key;
		EXPECT_EQ(GConfig->GetFloat(TEXT("Types"), *Key, Float, GGameIni), Case.bFloatRead) << Case.Key;
		EXPECT_EQ(Float, Case.bFloatRead ? Case.Float : -99.0f) << Case.Key;
		// A boolean has no spare value to serve as a marker, so it starts as the opposite of the
		// expected one: success has to flip it, and refusal has to leave it.
		Bool = !Case.Bool;
		EXPECT_EQ(GConfig->GetBool(TEXT("Types"), *Key, Bool, GGameIni), Case.bBoolRead) << Case.Key;
		EXPECT_EQ(Bool, Case.bBoolRead ? Case.Bool : !Case.Bool) << Case.Key;
		// A present value of the wrong type is reported; a missing key is simply absent.
		const int32 Refusals = !Case.bIntRead + !Case.bFloatRead + !Case.bBoolRead;
		// Fraction is refused only as a boolean and gives one warning, Text is refused three times
		// and gives three, and Missing gives none although all three reads fail.
		EXPECT_EQ(CountConfigWarnings(Capture), std::string(Case.Key) == "Missing" ? 0 : Refusals) << Case.Key;
	}
}

TEST_F(ConfigCacheIniTest, NumbersAreWrittenSoTheyReadBackExactly)
{
	FConfigCacheIni::InitializeConfigSystem();
	struct FFloatCase
	{
		float Value;
		const char* Text;
	};
	// The text is the shortest one that reads back to the same float. The neighbour just above
	// 0.3f needs all the digits of 0.30000004, since "0.3" would read back as 0.3f itself.
	for (const FFloatCase& Case : {FFloatCase{0.7f, "0.7"}, FFloatCase{100.0f, "100"}, FFloatCase{1e-7f, "1e-07"},
			 FFloatCase{std::nextafter(0.3f, 1.0f), "0.30000004"}, FFloatCase{-2.5f, "-2.5"}})
	{
		GConfig->SetFloat(TEXT("Numbers"), TEXT("F"), Case.Value, GGameIni);
		float Read = 0.0f;
		EXPECT_EQ(GConfig->GetStringOrDefault(TEXT("Numbers"), TEXT("F"), FString(), GGameIni).ToUtf8(), Case.Text);
		EXPECT_TRUE(GConfig->GetFloat(TEXT("Numbers"), TEXT("F"), Read, GGameIni));
		EXPECT_EQ(Read, Case.Value) << Case.Text;
	}
	// In double precision this sum is 0.30000000000000004, so a detour through float or a short
	// fixed number of digits would fail the exact comparison.
	GConfig->SetDouble(TEXT("Numbers"), TEXT("D"), 0.1 + 0.2, GGameIni);
	double Read = 0.0;
	EXPECT_TRUE(GConfig->GetDouble(TEXT("Numbers"), TEXT("D"), Read, GGameIni));
	EXPECT_EQ(Read, 0.1 + 0.2);
	GConfig->SetInt(TEXT("Numbers"), TEXT("I"), -12, GGameIni);
	GConfig->SetBool(TEXT("Numbers"), TEXT("B"), false, GGameIni);
	EXPECT_EQ(GConfig->GetStringOrDefault(TEXT("Numbers"), TEXT("I"), FString(), GGameIni).ToUtf8(), "-12");
	EXPECT_EQ(GConfig->GetStringOrDefault(TEXT("Numbers"), TEXT("B"), FString(), GGameIni).ToUtf8(), "False");

	// Non-finite numbers would not read back, so they are refused.
	GConfig->SetFloat(TEXT("Numbers"), TEXT("F"), std::numeric_limits<float>::infinity(), GGameIni);
	// -2.5 is the last value of the loop above, still in place after the refused write.
	EXPECT_EQ(GConfig->GetStringOrDefault(TEXT("Numbers"), TEXT("F"), FString(), GGameIni).ToUtf8(), "-2.5");
}

TEST_F(ConfigCacheIniTest, TextValuesMayUseTheTextMacros)
{
	WriteDefault("Game", "[Texts]\n"
						 "Plain=Enter the backrooms\n"
						 "Invariant=INVTEXT(\"Level 0\")\n"
						 "Localized=NSLOCTEXT(\"Menu\", \"Join\", \"Join \\\"official\\\" server\")\n"
						 "Short=LOCTEXT(\"Key\", \"Leave\")\n"
						 "Broken=NSLOCTEXT(\"Menu\", \"Join\")\n");
	FConfigCacheIni::InitializeConfigSystem();
	struct FTextCase
	{
		const TCHAR* Key;
		const char* Expected;
	};
	// The displayed text is the last argument of each macro, with its escaped quotes resolved.
	// NSLOCTEXT with two arguments is not a complete macro, so the raw line is returned as the
	// text and the read still succeeds.
	for (const FTextCase& Case : {FTextCase{TEXT("Plain"), "Enter the backrooms"}, FTextCase{TEXT("Invariant"), "Level 0"},
			 FTextCase{TEXT("Localized"), "Join \"official\" server"}, FTextCase{TEXT("Short"), "Leave"},
			 FTextCase{TEXT("Broken"), "NSLOCTEXT(\"Menu\", \"Join\")"}})
	{
		FText Text;
		EXPECT_TRUE(GConfig->GetText(TEXT("Texts"), Case.Key, Text, GGameIni));
		EXPECT_EQ(Text.ToString().ToUtf8(), Case.Expected);
	}
}

TEST_F(ConfigCacheIniTest, MalformedLinesAreSkippedAndTheRestLoads)
{
	std::string Damaged = "Stray=before any section\n"
						  "[Good]\n"
						  "Before=1\n";
	// The length is passed because the bytes include a zero, at which a plain C string would end.
	// The count of 14 covers the line break, so the next line starts cleanly.
	Damaged += std::string("\x01\x02\x00\xff\xfe=binary\x7f\n", 14);
	Damaged += "JustAKey\n"
			   "=no key\n"
			   "[Broken\n"
			   "Lost=1\n"
			   "[Also] trailing\n"
			   "LostToo=1\n"
			   "[Good]\n"
			   "After=2\n";
	WriteDefault("Game", Damaged);
	FLogCapture Capture;
	FConfigCacheIni::InitializeConfigSystem();
	ASSERT_NE(GConfig, nullptr);
	// Eight lines are lost but six warnings are expected, one for each faulty line. Lost and
	// LostToo stand under the refused headers and go without a warning of their own; they must not
	// slip into Good, the last valid section.
	EXPECT_EQ(CountConfigWarnings(Capture), 6);

	TArray<FString> Lines;
	EXPECT_TRUE(GConfig->GetSection(TEXT("Good"), Lines, GGameIni));
	// The second [Good] header continues the first one, so Before and After end up in one section.
	EXPECT_EQ(ToUtf8List(Lines), (std::vector<std::string>{"Before=1", "After=2"}));
	TArray<FString> Sections;
	EXPECT_TRUE(GConfig->GetSectionNames(GGameIni, Sections));
	EXPECT_EQ(ToUtf8List(Sections), std::vector<std::string>{"Good"});
}

TEST_F(ConfigCacheIniTest, BinaryFileLoadsWithoutCrashingAndReportsBriefly)
{
	std::vector<uint8> Garbage(64 * 1024);
	// The fixed start value yields the same bytes on each run, so a failure can be repeated. The
	// top eight bits are taken because the low bits of such a generator repeat in short cycles.
	uint32 State = 12345;
	for (uint8& Byte : Garbage)
	{
		State = State * 1103515245u + 12345u;
		Byte = static_cast<uint8>(State >> 24);
	}
	WriteRawBytes(DefaultIni("Engine"), Garbage);
	WriteSaved("Engine", "[Good]\nKey=1\n");
	FLogCapture Capture;
	FConfigCacheIni::InitializeConfigSystem();
	ASSERT_NE(GConfig, nullptr);
	// Noise of this size holds some hundreds of line ends by chance, so the upper bound shows that
	// reports are capped per file and the log is not flooded.
	EXPECT_LE(CountConfigWarnings(Capture), 21);
	EXPECT_GE(CountConfigWarnings(Capture), 1);
	// A damaged default file does not stop the saved copy of the same branch from loading.
	EXPECT_EQ(GConfig->GetIntOrDefault(TEXT("Good"), TEXT("Key"), 0, GEngineIni), 1);
}

TEST_F(ConfigCacheIniTest, TemporaryCacheNeverTouchesTheDisk)
{
	WriteDefault("GameUserSettings", "[/Script/Ostrel_Grove.OstrelGameUserSettings]\nFieldOfView=90\n");
	FConfigCacheIni::InitializeConfigSystem();
	const std::filesystem::path Loose = TempDir.Native() / "Loose.ini";
	WriteRawText(Loose, "[S]\nK=1\n");
	{
		FConfigCacheIni Private(EConfigCacheType::Temporary);
		// The temporary cache receives its own copy of the branch: 105 is read back from it, while
		// GConfig still holds 90 at the end.
		Private.SetFile(GGameUserSettingsIni, GConfig->FindConfigFile(GGameUserSettingsIni));
		ASSERT_NE(Private.FindConfigFile(GGameUserSettingsIni), nullptr);
		Private.SetInt(SettingsSection, TEXT("FieldOfView"), 105, GGameUserSettingsIni);
		EXPECT_EQ(Private.GetIntOrDefault(SettingsSection, TEXT("FieldOfView"), 0, GGameUserSettingsIni), 105);
		// The file exists and is readable, yet the temporary cache does not load it; the main
		// cache would, as the next test shows.
		EXPECT_EQ(Private.Find(FString::FromUtf8(Loose.string())), nullptr);
		Private.Flush(false);
	}
	EXPECT_FALSE(std::filesystem::exists(SavedIni("GameUserSettings")));
	EXPECT_EQ(GConfig->GetIntOrDefault(SettingsSection, TEXT("FieldOfView"), 0, GGameUserSettingsIni), 90);
}

TEST_F(ConfigCacheIniTest, LooseIniFileLoadsOnFirstUseAndFlushesInPlace)
{
	FConfigCacheIni::InitializeConfigSystem();
	const std::filesystem::path Loose = TempDir.Native() / "Tools" / "Probe.ini";
	// Written after the config system has started, so it can only come in when its path is first
	// asked for.
	WriteRawText(Loose, "[Probe]\nCount=1\n");
	const FString LooseName = FString::FromUtf8(Loose.string());
	EXPECT_EQ(GConfig->GetIntOrDefault(TEXT("Probe"), TEXT("Count"), 0, LooseName), 1);
	GConfig->SetInt(TEXT("Probe"), TEXT("Count"), 2, LooseName);
	// Passing true writes the file and then removes it from the cache. FindConfigFile does not
	// load anything, so it returns null afterwards.
	GConfig->Flush(true, LooseName);
	EXPECT_EQ(GConfig->FindConfigFile(LooseName), nullptr);
	EXPECT_EQ(ReadRawText(Loose), "[Probe]\nCount=2\n");
}

TEST_F(ConfigCacheIniTest, UnwritableNamesAndUnknownFilesAreRefused)
{
	FConfigCacheIni::InitializeConfigSystem();
	FLogCapture Capture;
	GConfig->SetString(TEXT("S"), TEXT("K"), TEXT("v"), TEXT("NoSuchBranch"));
	// Each key would come back as something else: "+Add" as an array line, "A=B" split at the
	// first '=', ";Comment" as a comment, and the padded one trimmed.
	for (const TCHAR* Key : {TEXT(""), TEXT("+Add"), TEXT("A=B"), TEXT(";Comment"), TEXT(" Padded"), TEXT("Line\nBreak")})
	{
		GConfig->SetString(TEXT("S"), Key, TEXT("v"), GGameIni);
	}
	GConfig->SetString(TEXT(""), TEXT("K"), TEXT("v"), GGameIni);
	GConfig->SetString(TEXT("S"), TEXT("K"), TEXT("bell\a"), GGameIni);
	// One for the unknown branch, six for the keys, one for the empty section name and one for the
	// control character make nine.
	EXPECT_EQ(CountConfigWarnings(Capture), 9);
	// A refused write leaves no trace: S is not created on the way, and the file is not marked as
	// changed.
	EXPECT_FALSE(GConfig->DoesSectionExist(TEXT("S"), GGameIni));
	EXPECT_FALSE(GConfig->FindConfigFile(GGameIni)->bDirty);
}

TEST_F(ConfigCacheIniTest, UnreadableSavedCopyIsNeverOverwritten)
{
	if (geteuid() == 0)
	{
		GTEST_SKIP() << "file permissions do not stop root from reading";
	}
	WriteSaved("GameUserSettings", "[/Script/Ostrel_Grove.OstrelGameUserSettings]\nFieldOfView=100\n");
	// The file loses its permissions before loading, so the cache knows that a saved copy exists
	// but not what is in it.
	chmod(SavedIni("GameUserSettings").c_str(), 0);
	FConfigCacheIni::InitializeConfigSystem();
	GConfig->SetInt(SettingsSection, TEXT("FieldOfView"), 70, GGameUserSettingsIni);
	// Permissions of the file alone would not prevent replacing it by a rename, which needs rights
	// on the folder, so the refusal has to come from the config code.
	GConfig->Flush(false);
	chmod(SavedIni("GameUserSettings").c_str(), S_IRUSR | S_IWUSR);
	EXPECT_EQ(ReadRawText(SavedIni("GameUserSettings")), "[/Script/Ostrel_Grove.OstrelGameUserSettings]\nFieldOfView=100\n");
	// The change stays in memory and is still marked as unsaved.
	EXPECT_TRUE(GConfig->FindConfigFile(GGameUserSettingsIni)->bDirty);
}
} // namespace

// A saved settings file past the size limit is not read at all: the defaults hold, one warning says why, and the file
// is never replaced by a save.
TEST_F(ConfigCacheIniTest, OversizedSavedCopyIsSkippedWithOneWarning)
{
	WriteDefault("GameUserSettings", "[/Script/Ostrel_Grove.OstrelGameUserSettings]\nFieldOfView=90\n");
	std::string Huge = "[/Script/Ostrel_Grove.OstrelGameUserSettings]\nFieldOfView=100\n";
	// The current size is part of each key, so the keys differ: the first is Padding62, the next
	// Padding79. The loop ends with the first line that takes the text past the limit.
	while (static_cast<int64>(Huge.size()) <= FConfigFile::MaxFileBytes)
	{
		Huge += "Padding" + std::to_string(Huge.size()) + "=filler\n";
	}
	WriteSaved("GameUserSettings", Huge);
	const FLogCapture Log;
	FConfigCacheIni::InitializeConfigSystem();
	EXPECT_EQ(GConfig->GetIntOrDefault(SettingsSection, TEXT("FieldOfView"), 0, GGameUserSettingsIni), 90);
	EXPECT_EQ(Log.Count(TEXT("more than the 1048576 a configuration file may hold")), 1);
	GConfig->SetInt(SettingsSection, TEXT("FieldOfView"), 70, GGameUserSettingsIni);
	GConfig->Flush(false);
	// The value 70 was set and flushed, yet the file has to stay as it was, since writing would
	// throw away the content that was never read.
	EXPECT_EQ(ReadRawText(SavedIni("GameUserSettings")), Huge);

	// At the limit it is read.
	WriteSaved("GameUserSettings", Huge.substr(0, Huge.rfind('\n', FConfigFile::MaxFileBytes - 1) + 1));
	// The text is cut after the last line break within the limit, so it ends on a whole line and
	// is at most MaxFileBytes long. Starting again also discards the unsaved 70, so 100 comes from
	// the file.
	FConfigCacheIni::InitializeConfigSystem();
	EXPECT_EQ(GConfig->GetIntOrDefault(SettingsSection, TEXT("FieldOfView"), 0, GGameUserSettingsIni), 100);
}
