// The network viewport audit's launch rules: where its three processes meet, which receipts count as written, and
// which invocations each process refuses before it starts playing.

#include "Ostrel_Grove/Checks/OstrelNetworkViewportAudit.h"
#include "Ostrel_Grove/Checks/OstrelNetworkViewportClientCommand.h"
#include "Ostrel_Grove/Generation/LevelGeneratorTestFixture.h"
#include "Ostrel_Grove/Items/OstrelItem.h"

#include "Runtime/Core/PlatformTestSupport.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>

namespace
{
using namespace OstrelNetworkViewportAudit;

// Passed to the resolver as the project root. It ends in a slash while the "project itself" case
// does not, so the containment check has to treat both spellings as the same folder.
const FString ProjectDirectory = TEXT("/srv/OstrelGrove/");

// One command line and the directory it should resolve to. Name is there only to identify the row
// when the comparison fails.
struct FCoordinationCase
{
	const char* Name;
	const TCHAR* CommandLine;
	const TCHAR* Expected;
};

// The trial bounds are inclusive: 1 and 99 resolve, 0 and 100 do not, and 1x is refused instead of
// being read as 1. A valid trial is not enough, since the directory must also be given, be
// absolute and lie outside the project.
TEST(OstrelNetworkViewportCoordinationTest, ResolvesOnlyAnAbsoluteDirectoryOutsideTheProjectForATrialOf1To99)
{
	// Dots have to be collapsed before the project check: /srv/x/../OstrelGrove/a becomes
	// /srv/OstrelGrove/a and is refused. In /tmp/../../audit the first pair of dots removes tmp
	// and the second has nothing left to remove, so the path is refused. /srv/OstrelGroveAudit
	// shares the project's leading characters but is a different folder, so a bare prefix
	// comparison would wrongly reject it. Trailing slashes go, except where they form the root, as
	// in C:/.
	const FCoordinationCase Cases[] = {
		{"plain", TEXT("-NetworkViewportTrial=1 -NetworkViewportCoord=/tmp/audit"), TEXT("/tmp/audit")},
		{"last trial", TEXT("-NetworkViewportTrial=99 -NetworkViewportCoord=/tmp/audit"), TEXT("/tmp/audit")},
		{"trial 0", TEXT("-NetworkViewportTrial=0 -NetworkViewportCoord=/tmp/audit"), TEXT("")},
		{"trial 100", TEXT("-NetworkViewportTrial=100 -NetworkViewportCoord=/tmp/audit"), TEXT("")},
		{"trial not a number", TEXT("-NetworkViewportTrial=1x -NetworkViewportCoord=/tmp/audit"), TEXT("")},
		{"negative trial", TEXT("-NetworkViewportTrial=-3 -NetworkViewportCoord=/tmp/audit"), TEXT("")},
		{"no trial", TEXT("-NetworkViewportCoord=/tmp/audit"), TEXT("")},
		{"no directory", TEXT("-NetworkViewportTrial=1"), TEXT("")},
		{"empty directory", TEXT("-NetworkViewportTrial=1 -NetworkViewportCoord="), TEXT("")},
		{"relative", TEXT("-NetworkViewportTrial=1 -NetworkViewportCoord=tmp/audit"), TEXT("")},
		{"dot relative", TEXT("-NetworkViewportTrial=1 -NetworkViewportCoord=./audit"), TEXT("")},
		{"trailing slash", TEXT("-NetworkViewportTrial=1 -NetworkViewportCoord=/tmp/audit/"), TEXT("/tmp/audit")},
		{"backslashes", TEXT("-NetworkViewportTrial=1 -NetworkViewportCoord=\\\\host\\share\\audit\\"), TEXT("//host/share/audit")},
		{"double-slash root kept", TEXT("-NetworkViewportTrial=1 -NetworkViewportCoord=//"), TEXT("//")},
		{"drive root kept", TEXT("-NetworkViewportTrial=1 -NetworkViewportCoord=C:\\"), TEXT("C:/")},
		{"drive path", TEXT("-NetworkViewportTrial=1 -NetworkViewportCoord=D:/Audit/Run/"), TEXT("D:/Audit/Run")},
		{"dots collapse", TEXT("-NetworkViewportTrial=1 -NetworkViewportCoord=/tmp/./a/../audit"), TEXT("/tmp/audit")},
		{"dots climb above root", TEXT("-NetworkViewportTrial=1 -NetworkViewportCoord=/tmp/../../audit"), TEXT("")},
		{"drive dots climb above root", TEXT("-NetworkViewportTrial=1 -NetworkViewportCoord=C:/../audit"), TEXT("")},
		{"project itself", TEXT("-NetworkViewportTrial=1 -NetworkViewportCoord=/srv/OstrelGrove"), TEXT("")},
		{"inside the project", TEXT("-NetworkViewportTrial=1 -NetworkViewportCoord=/srv/OstrelGrove/Saved/Audit"), TEXT("")},
		{"inside the project in other case", TEXT("-NetworkViewportTrial=1 -NetworkViewportCoord=/SRV/ostrelgrove/Saved"), TEXT("")},
		{"back into the project by dots", TEXT("-NetworkViewportTrial=1 -NetworkViewportCoord=/srv/x/../OstrelGrove/a"), TEXT("")},
		{"a sibling sharing the prefix", TEXT("-NetworkViewportTrial=1 -NetworkViewportCoord=/srv/OstrelGroveAudit"),
			TEXT("/srv/OstrelGroveAudit")},
		{"quoted with a blank", TEXT("-NetworkViewportTrial=1 -NetworkViewportCoord=\"/tmp/my audit\""), TEXT("/tmp/my audit")},
		{"value ends at a blank", TEXT("-NetworkViewportTrial=1 -NetworkViewportCoord=/tmp/a -x"), TEXT("/tmp/a")},
	};
	for (const FCoordinationCase& Case : Cases)
	{
		EXPECT_EQ(ResolveCoordinationDirectory(Case.CommandLine, ProjectDirectory).ToUtf8(), FString(Case.Expected).ToUtf8()) << Case.Name;
	}
}

// Covers the receipt functions against a real directory. They take only a file name and find the
// folder through the process command line, so each block below installs its own command line
// first.
TEST(OstrelNetworkViewportCoordinationTest, ReceiptsExistOnlyDirectlyInTheResolvedDirectory)
{
	PlatformTest::FScopedTempDir Temp;
	ASSERT_TRUE(Temp.IsValid());
	const FString Directory = Temp.Path("coord");
	// The nested folder and its receipt are made before the first check, under the very name asked
	// for later. A recursive search would find it and fail the sub-folder expectation.
	std::filesystem::create_directories(Temp.Native() / "coord" / "nested");
	PlatformTest::WriteRawText(Temp.Native() / "coord" / "nested" / "client1.ready.json", "{}");
	{
		// The replacement command line lasts until the end of this block, so the calls that depend
		// on it have to stay inside the braces.
		PlatformTest::FScopedCommandLine CommandLine(TEXT("-NetworkViewportTrial=3 -NetworkViewportCoord=") + Directory);
		EXPECT_TRUE(CoordinationDirectoryExists());
		EXPECT_FALSE(ReceiptExists(TEXT("client1.ready.json"))) << "a receipt in a sub-folder does not count";
		// An assertion and not an expectation, because the existence check and the file read that
		// follow mean nothing if the write failed.
		ASSERT_TRUE(WriteReceipt(TEXT("client1.ready.json"), MakeReadyReceipt()));
		EXPECT_TRUE(ReceiptExists(TEXT("client1.ready.json")));
		EXPECT_FALSE(ReceiptExists(TEXT("client2.ready.json")));

		// Reads the bytes from disk without going through the audit's own code. The search for
		// plain characters works because this receipt holds only ASCII text; the test below covers
		// what happens to other text.
		std::ifstream Stream(Temp.Native() / "coord" / "client1.ready.json", std::ios::binary);
		const std::string Text((std::istreambuf_iterator<char>(Stream)), std::istreambuf_iterator<char>());
		// The blank after the colon is part of the expected form, so a switch to condensed JSON
		// would fail here as well as at the tab check.
		EXPECT_NE(Text.find("\"ready\": true"), std::string::npos) << Text;
		EXPECT_NE(Text.find('\t'), std::string::npos) << "pretty form, tab indented: " << Text;
	}
	{
		// The same directory with an out-of-range trial resolves to nothing: no receipt exists and none is written.
		PlatformTest::FScopedCommandLine CommandLine(TEXT("-NetworkViewportTrial=0 -NetworkViewportCoord=") + Directory);
		// The folder and client1's receipt are still on disk from the block above, so these
		// refusals can come only from trial 0.
		EXPECT_FALSE(CoordinationDirectoryExists());
		EXPECT_FALSE(ReceiptExists(TEXT("client1.ready.json")));
		// Uses client2's name because client1's receipt already exists, which would hide an
		// unwanted write.
		EXPECT_FALSE(WriteReceipt(TEXT("client2.ready.json"), MakeReadyReceipt()));
	}
	// Looks at the disk directly, outside the block, so the answer does not depend on the resolver
	// that has just refused the directory.
	EXPECT_FALSE(std::filesystem::exists(Temp.Native() / "coord" / "client2.ready.json"));
	{
		// Trial 3 is valid and the path is well formed, but the folder was never created.
		// Resolving a path and finding it on disk are separate conditions.
		PlatformTest::FScopedCommandLine CommandLine(TEXT("-NetworkViewportTrial=3 -NetworkViewportCoord=") + Temp.Path("missing"));
		EXPECT_FALSE(CoordinationDirectoryExists());
	}
}

// One character outside ASCII, the e with an acute accent, is enough to change the encoding of the
// whole file. The target path is passed in directly, so no command line is needed here.
TEST(OstrelNetworkViewportCoordinationTest, WritesNonAsciiTextAsUtf16WithAByteOrderMark)
{
	PlatformTest::FScopedTempDir Temp;
	ASSERT_TRUE(Temp.IsValid());
	TSharedRef<FJsonObject> Object = MakeShared<FJsonObject>();
	Object->SetStringField(TEXT("name"), TEXT("Pool\u00e9"));
	ASSERT_TRUE(WriteCoordinationJson(Temp.Path("report.json"), Object));
	std::ifstream Stream(Temp.Native() / "report.json", std::ios::binary);
	const std::string Bytes((std::istreambuf_iterator<char>(Stream)), std::istreambuf_iterator<char>());
	// Guards the two index reads below: a file with fewer than two bytes ends the test here.
	ASSERT_GE(Bytes.size(), 2u);
	// 0xFF then 0xFE is the little-endian UTF-16 mark. The cast matters because char may be
	// signed, in which case the first byte would read as -1 and never equal 0xFF.
	EXPECT_EQ(static_cast<uint8>(Bytes[0]), 0xFF);
	EXPECT_EQ(static_cast<uint8>(Bytes[1]), 0xFE);
}

// The two switches report bad input differently. A role that is missing or not a number gives 0
// either way, while quality keeps the cases apart: 0 when the switch is absent, -1 when its value
// is not a number.
TEST(OstrelNetworkViewportSwitchTest, ParsesRoleAndQuality)
{
	EXPECT_EQ(ParseRole(TEXT("-NetworkViewportRole=2")), 2);
	EXPECT_EQ(ParseRole(TEXT("-NetworkViewportRole=two")), 0);
	EXPECT_EQ(ParseRole(TEXT("-game")), 0);
	EXPECT_EQ(ParseQuality(TEXT("-game")), 0);
	EXPECT_EQ(ParseQuality(TEXT("-NetworkViewportQuality=3")), 3);
	EXPECT_EQ(ParseQuality(TEXT("-NetworkViewportQuality=high")), -1);
}

TEST(OstrelNetworkViewportSwitchTest, PlaysTheWaterCaptureOnlyOnARenderingSoundingSecondClientWithNoOtherPhase)
{
	// The first row is the accepted form, and the refused rows each differ from it in one respect:
	// the role, the missing -game, a switch that turns off rendering or sound, or another phase. A
	// refusal therefore points to a single rule.
	const struct
	{
		int32 Role;
		const TCHAR* CommandLine;
		bool bExpected;
	} Cases[] = {
		{2, TEXT("-game -NetworkViewportWaterCapture"), true},
		{1, TEXT("-game -NetworkViewportWaterCapture"), false},
		{2, TEXT("-NetworkViewportWaterCapture"), false},
		{2, TEXT("-game -nullrhi -NetworkViewportWaterCapture"), false},
		{2, TEXT("-game -NoSound -NetworkViewportWaterCapture"), false},
		{2, TEXT("-game -NetworkViewportWaterCapture -NetworkViewportChat"), false},
		{2, TEXT("-game -NetworkViewportWaterCapture -NetworkViewportDoor"), false},
		{2, TEXT("-game -NetworkViewportWaterCapture -NetworkViewportAudio"), false},
		{2, TEXT("-game -NetworkViewportWaterCapture -NetworkViewportRunRoute"), false},
		// The exposure review and the reconnect are not among the phases it excludes.
		{2, TEXT("-game -NetworkViewportWaterCapture -NetworkViewportExposureSweep"), true},
	};
	for (const auto& Case : Cases)
	{
		EXPECT_EQ(IsStandaloneWaterCaptureClient(Case.Role, Case.CommandLine), Case.bExpected)
			<< "role " << Case.Role << " " << FString(Case.CommandLine).ToUtf8();
	}
}

// The item's settings and whether it suits a pickup of three, the quantity the test passes for
// every row.
struct FFixtureItemCase
{
	const char* Name;
	bool bUsable;
	bool bConsumeOnUse;
	int32 MaxStackSize;
	bool bExpected;
};

// The stack limit is inclusive: a limit of 3 holds the pickup of 3 in one slot, while a limit of 2
// would need a second slot. Both flags are required as well, so a limit of 64 does not rescue an
// item that is unusable or kept on use.
TEST(OstrelNetworkViewportInventoryTest, HandsOutOnlyAConsumableThatStacksThePickupInOneSlot)
{
	const FFixtureItemCase Cases[] = {
		{"usable consumable stacking exactly three", true, true, 3, true},
		{"usable consumable stacking many", true, true, 64, true},
		{"a stack of two splits the pickup", true, true, 2, false},
		{"not usable", false, true, 64, false},
		{"kept on use, so the use would not show in the count", true, false, 64, false},
	};
	for (const FFixtureItemCase& Case : Cases)
	{
		// Each row gets a new item in the transient package, so no flag carries over from the row
		// before.
		UOstrelItem* Item = NewObject<UOstrelItem>(GetTransientPackage());
		Item->bUsable = Case.bUsable;
		Item->bConsumeOnUse = Case.bConsumeOnUse;
		Item->MaxStackSize = Case.MaxStackSize;
		EXPECT_EQ(IsStackableConsumable(*Item, 3), Case.bExpected) << Case.Name;
	}
}

// Steps 40 to 42 expect the baseline plus three, two and one. With a baseline of 5, step 40
// expects 5 + 3 = 8 and step 42 expects 5 + 1 = 6. The neighbouring steps 39 and 43, and the
// distant step 4, give -1, which means no count is expected there.
TEST(OstrelNetworkViewportInventoryTest, ExpectsThePickupLessEachAnsweredRequestAtEachStep)
{
	const struct
	{
		int32 Step;
		int32 Baseline;
		int32 Expected;
	} Cases[] = {{40, 0, 3}, {41, 0, 2}, {42, 0, 1}, {40, 5, 8}, {42, 5, 6}, {39, 5, -1}, {43, 5, -1}, {4, 0, -1}};
	for (const auto& Case : Cases)
	{
		EXPECT_EQ(GetExpectedInventoryCount(Case.Step, Case.Baseline), Case.Expected) << "step " << Case.Step;
	}
}

// 41.99995 is 0.00005 away from 42 and passes; 41.9998 and 42.0002 are 0.0002 away and fail, so
// the tolerance applies in both directions. Floats near 42 lie about 0.000004 apart, fine enough
// for these differences to survive rounding. A value of -1 matches itself but not 0.
TEST(OstrelNetworkViewportInventoryTest, KeepsTheDurabilityThroughAReconnectWithinATenThousandth)
{
	const struct
	{
		float Restored;
		float Remembered;
		bool bExpected;
	} Cases[] = {{42.0f, 42.0f, true}, {41.99995f, 42.0f, true}, {41.9998f, 42.0f, false}, {42.0002f, 42.0f, false},
		{-1.0f, -1.0f, true}, {0.0f, -1.0f, false}};
	for (const auto& Case : Cases)
	{
		EXPECT_EQ(IsSameDurability(Case.Restored, Case.Remembered), Case.bExpected) << Case.Restored << " for " << Case.Remembered;
	}
}

// The word may stand at the start or in the middle of the status, so the whole text is searched. A
// finished result such as "Used Almond Water." must not be taken for a pending request.
TEST(OstrelNetworkViewportInventoryTest, TreatsAnyCaseOfRequestingAsStillAwaited)
{
	EXPECT_TRUE(IsRequestingStatus(TEXT("Requesting item use...")));
	EXPECT_TRUE(IsRequestingStatus(TEXT("still requesting a drop")));
	EXPECT_FALSE(IsRequestingStatus(TEXT("Used Almond Water.")));
	EXPECT_FALSE(IsRequestingStatus(TEXT("")));
}

// Sets just the three fields the probe checks here depend on; the rest of the message keeps its
// defaults.
FOstrelChatMessage ChatEntry(EOstrelChatChannel Channel, const TCHAR* Sender, const TCHAR* Text)
{
	FOstrelChatMessage Entry;
	Entry.Channel = Channel;
	Entry.Sender = Sender;
	Entry.Text = Text;
	return Entry;
}

// Entry is the message as it arrived, while Channel and Role say which probe line is being looked
// for. They are kept apart so that a row can ask for one channel and supply a message from
// another.
struct FProbeLineCase
{
	const char* Name;
	FOstrelChatMessage Entry;
	EOstrelChatChannel Channel;
	int32 Role;
	bool bMatches;
};

// Channel, sender and text must all agree. Local text that arrived on Global fails whichever
// channel is asked for: asked as Local the channel is wrong, and asked as Global the text is
// wrong. NetworkProbe10 is refused for role 1, so the sender is compared whole and not by prefix,
// and a trailing blank in the text is not trimmed away.
TEST(OstrelNetworkViewportChatTest, AProbeLineCountsOnlyOnItsOwnChannelFromItsOwnRole)
{
	constexpr EOstrelChatChannel Local = EOstrelChatChannel::Local;
	constexpr EOstrelChatChannel Global = EOstrelChatChannel::Global;
	// The lines are spelled out instead of being built with FormatProbeChatLine, so this test does
	// not lean on the formatter to supply its own expected text.
	const TCHAR* const Local1 = TEXT("Network viewport local message from player 1");
	const TCHAR* const Local2 = TEXT("Network viewport local message from player 2");
	const TCHAR* const Global2 = TEXT("Network viewport global message from player 2");
	const FProbeLineCase Cases[] = {
		{"local line of role 1", ChatEntry(Local, TEXT("NetworkProbe1"), Local1), Local, 1, true},
		{"global line of role 2", ChatEntry(Global, TEXT("NetworkProbe2"), Global2), Global, 2, true},
		{"sender in other letter case", ChatEntry(Local, TEXT("networkprobe2"), Local2), Local, 2, true},
		{"text in other letter case", ChatEntry(Global, TEXT("NetworkProbe2"), TEXT("NETWORK VIEWPORT GLOBAL MESSAGE FROM PLAYER 2")),
			Global, 2, true},
		{"local text sent on Global", ChatEntry(Global, TEXT("NetworkProbe1"), Local1), Local, 1, false},
		{"local text on Global asked as Global", ChatEntry(Global, TEXT("NetworkProbe1"), Local1), Global, 1, false},
		{"other role's line", ChatEntry(Local, TEXT("NetworkProbe1"), Local1), Local, 2, false},
		{"right text, other sender", ChatEntry(Local, TEXT("NetworkProbe2"), Local1), Local, 1, false},
		{"sender with a suffix", ChatEntry(Local, TEXT("NetworkProbe10"), Local1), Local, 1, false},
		{"trailing blank", ChatEntry(Local, TEXT("NetworkProbe1"), TEXT("Network viewport local message from player 1 ")), Local, 1,
			false},
	};
	for (const FProbeLineCase& Case : Cases)
	{
		EXPECT_EQ(MatchesProbeChatLine(Case.Entry, Case.Channel, Case.Role), Case.bMatches) << Case.Name;
	}
}

// Order and unrelated entries do not matter, but both roles must appear on the channel asked for.
// Local1 with Global2 has one line from each probe and still fails for Local, because role 2's
// line came on the other channel.
TEST(OstrelNetworkViewportChatTest, BothProbesLinesMustHaveArrivedOnTheChannel)
{
	// The formatted FString is a temporary that lives until the end of this full expression, so
	// the pointer taken from it stays valid while ChatEntry runs.
	const FOstrelChatMessage Local1 =
		ChatEntry(EOstrelChatChannel::Local, TEXT("NetworkProbe1"), *FormatProbeChatLine(EOstrelChatChannel::Local, 1));
	const FOstrelChatMessage Local2 =
		ChatEntry(EOstrelChatChannel::Local, TEXT("NetworkProbe2"), *FormatProbeChatLine(EOstrelChatChannel::Local, 2));
	const FOstrelChatMessage Global2 =
		ChatEntry(EOstrelChatChannel::Global, TEXT("NetworkProbe2"), *FormatProbeChatLine(EOstrelChatChannel::Global, 2));

	EXPECT_FALSE(HasBothProbeChatLines({}, EOstrelChatChannel::Local));
	EXPECT_FALSE(HasBothProbeChatLines({Local1}, EOstrelChatChannel::Local));
	EXPECT_FALSE(HasBothProbeChatLines({Local1, Global2}, EOstrelChatChannel::Local));
	EXPECT_TRUE(HasBothProbeChatLines({Global2, Local2, Local1}, EOstrelChatChannel::Local));
	EXPECT_FALSE(HasBothProbeChatLines({Local1, Local2, Global2}, EOstrelChatChannel::Global));
}

// The text flags compare the entry with the lines expected on the channel it arrived on, while the
// sender flags are decided separately. A known sender can therefore appear with unknown text, and
// a stranger with a matching line.
TEST(OstrelNetworkViewportChatTest, DiagnosticsDescribeAnEntryAgainstItsOwnChannelWithoutItsText)
{
	// The Local line of role 1 that arrived on Global is not role 1's text there.
	const TSharedRef<FJsonObject> Misrouted = DescribeChatEntry(
		ChatEntry(EOstrelChatChannel::Global, TEXT("NETWORKPROBE1"), TEXT("Network viewport local message from player 1")));
	// The channel is written as a number: 1 for Global here and 0 for Local below. The length
	// counts characters, blanks included, and the sentence ending in "player 1" has 44.
	EXPECT_EQ(Misrouted->GetNumberField(TEXT("channel")), 1.0);
	EXPECT_EQ(Misrouted->GetNumberField(TEXT("text_length")), 44.0);
	EXPECT_FALSE(Misrouted->GetBoolField(TEXT("matches_player1_text")));
	EXPECT_FALSE(Misrouted->GetBoolField(TEXT("matches_player2_text")));
	EXPECT_TRUE(Misrouted->GetBoolField(TEXT("sender_is_player1")));
	EXPECT_FALSE(Misrouted->GetBoolField(TEXT("sender_is_player2")));

	const TSharedRef<FJsonObject> Local2 = DescribeChatEntry(
		ChatEntry(EOstrelChatChannel::Local, TEXT("Stranger"), TEXT("network viewport local message from player 2")));
	EXPECT_EQ(Local2->GetNumberField(TEXT("channel")), 0.0);
	EXPECT_FALSE(Local2->GetBoolField(TEXT("matches_player1_text")));
	EXPECT_TRUE(Local2->GetBoolField(TEXT("matches_player2_text")));
	EXPECT_FALSE(Local2->GetBoolField(TEXT("sender_is_player1")));
	EXPECT_FALSE(Local2->GetBoolField(TEXT("sender_is_player2")));
	// The message itself stays out of the report; only its length and the match flags describe it.
	EXPECT_FALSE(Local2->HasField(TEXT("text")));
}

// A null history still yields a usable report: the step is filled in and received_messages is
// present but has no entries, so a reader of the report need not test for a missing field.
TEST(OstrelNetworkViewportChatTest, DiagnosticsListTheHistoryOldestFirstAndNothingWithoutTypedChat)
{
	const TSharedRef<FJsonObject> Untyped = BuildChatDiagnostics(12, nullptr);
	EXPECT_EQ(Untyped->GetNumberField(TEXT("step")), 12.0);
	EXPECT_TRUE(Untyped->GetArrayField(TEXT("received_messages")).IsEmpty());

	// The Global entry of the Local line, then role 2's Local line from a sender written in other letters.
	const TArray<FOstrelChatMessage> History = {
		ChatEntry(EOstrelChatChannel::Global, TEXT("NetworkProbe1"), *FormatProbeChatLine(EOstrelChatChannel::Local, 1)),
		ChatEntry(EOstrelChatChannel::Local, TEXT("networkPROBE2"), *FormatProbeChatLine(EOstrelChatChannel::Local, 2)),
	};
	const TSharedRef<FJsonObject> Report = BuildChatDiagnostics(31, &History);
	EXPECT_EQ(Report->GetNumberField(TEXT("step")), 31.0);
	const TArray<TSharedPtr<FJsonValue>>& Received = Report->GetArrayField(TEXT("received_messages"));
	// Stops the test before the two index reads below if an entry was dropped or added.
	ASSERT_EQ(Received.Num(), 2);
	const TSharedPtr<FJsonObject> First = Received[0]->AsObject();
	const TSharedPtr<FJsonObject> Second = Received[1]->AsObject();
	TArray<FString> Keys;
	// Collects the field names in the order the object iterates them. The array comparison below
	// is exact, so an added, missing or reordered field fails the test.
	for (const auto& Pair : First->Values)
	{
		Keys.Add(Pair.Key);
	}
	EXPECT_EQ(Keys, (TArray<FString>{TEXT("channel"), TEXT("text_length"), TEXT("matches_player1_text"), TEXT("matches_player2_text"),
						TEXT("sender_is_player1"), TEXT("sender_is_player2")}));
	// Entry 0 of the report has to be entry 0 of History, the Global one, which shows that the
	// list is not reversed.
	EXPECT_EQ(First->GetNumberField(TEXT("channel")), 1.0);
	EXPECT_FALSE(First->GetBoolField(TEXT("matches_player1_text")));
	EXPECT_TRUE(First->GetBoolField(TEXT("sender_is_player1")));
	EXPECT_EQ(Second->GetNumberField(TEXT("channel")), 0.0);
	EXPECT_TRUE(Second->GetBoolField(TEXT("matches_player2_text")));
	EXPECT_TRUE(Second->GetBoolField(TEXT("sender_is_player2")));
	EXPECT_FALSE(Second->GetBoolField(TEXT("sender_is_player1")));
}

// The invocation that passes all checks for roles 1 and 2. Role is stored as given, without a
// range check, so that the rows with role 0 and role 3 can be built from the same base.
FClientInvocation GoodClient(int32 Role)
{
	FClientInvocation Invocation;
	Invocation.bHasWorld = true;
	Invocation.bHasGameInstance = true;
	Invocation.bProbeSignIn = true;
	Invocation.Role = Role;
	Invocation.MasterServerAddress = TEXT("127.0.0.1");
	Invocation.MasterServerPort = 17778;
	Invocation.LoginApiBaseURL = TEXT("https://127.0.0.1:18897/ostrel");
	Invocation.bCoordinationDirectoryExists = true;
	return Invocation;
}

// Role 2 may use port 17778 or 17779, role 1 only 17778. The account service address is compared
// without regard to letter case but including its port, so 18896 is refused for a client even
// though the server test below accepts it.
TEST(OstrelNetworkViewportPreconditionTest, AcceptsOnlyAPrivateLoopbackProbeClient)
{
	struct FCase
	{
		const char* Name;
		int32 Role;
		// A plain function pointer is enough because the lambdas in the table capture nothing.
		// Each one spoils or varies the good invocation after it has been built.
		void (*Change)(FClientInvocation&);
		bool bExpected;
	};
	const FCase Cases[] = {
		{"role 1", 1, [](FClientInvocation&) {}, true},
		{"role 2", 2, [](FClientInvocation&) {}, true},
		{"role 2 on the spare port", 2, [](FClientInvocation& I) { I.MasterServerPort = 17779; }, true},
		{"role 1 on the spare port", 1, [](FClientInvocation& I) { I.MasterServerPort = 17779; }, false},
		{"another port", 1, [](FClientInvocation& I) { I.MasterServerPort = 7777; }, false},
		{"role 0", 0, [](FClientInvocation&) {}, false},
		{"role 3", 3, [](FClientInvocation&) {}, false},
		{"no probe sign-in", 1, [](FClientInvocation& I) { I.bProbeSignIn = false; }, false},
		{"no game instance", 1, [](FClientInvocation& I) { I.bHasGameInstance = false; }, false},
		{"another server", 1, [](FClientInvocation& I) { I.MasterServerAddress = TEXT("10.0.0.1"); }, false},
		{"public account service", 1, [](FClientInvocation& I) { I.LoginApiBaseURL = TEXT("https://accounts.example/ostrel"); }, false},
		{"account service in other case", 1, [](FClientInvocation& I) { I.LoginApiBaseURL = TEXT("HTTPS://127.0.0.1:18897/Ostrel"); }, true},
		{"second account service port", 1, [](FClientInvocation& I) { I.LoginApiBaseURL = TEXT("https://127.0.0.1:18896/ostrel"); }, false},
		{"no coordination directory", 2, [](FClientInvocation& I) { I.bCoordinationDirectoryExists = false; }, false},
	};
	for (const FCase& Case : Cases)
	{
		// Built anew for each row, so a change made by one row cannot decide the result of the
		// next.
		FClientInvocation Invocation = GoodClient(Case.Role);
		Case.Change(Invocation);
		EXPECT_EQ(IsPrivateLoopbackClient(Invocation), Case.bExpected) << Case.Name;
	}
}

// The loopback and private_api fields are verdicts on the address and the URL, printed as 0 or 1,
// while role and port appear as numbers. The line therefore reports neither the address nor the
// URL itself.
TEST(OstrelNetworkViewportPreconditionTest, ReadinessLineReportsWhatTheClientFound)
{
	EXPECT_EQ(FormatReadinessLine(GoodClient(2)).ToUtf8(),
		"Private invocation readiness: world=1 instance=1 role=2 probe=1 loopback=1 port=17778 private_api=1 coord_exists=1");
	// Only the port is set, yet the line shows port=-1. Without a world and a game instance the
	// stored number is not reported, so the line cannot suggest a connection setting that was
	// never found.
	FClientInvocation Bare;
	Bare.MasterServerPort = 17778;
	EXPECT_EQ(FormatReadinessLine(Bare).ToUtf8(),
		"Private invocation readiness: world=0 instance=0 role=0 probe=0 loopback=0 port=-1 private_api=0 coord_exists=0");
}

// The server accepts the account service on 18897 or 18896, but not on 18898. The key length has a
// lower bound that 32 characters meet and 31 do not. Each refused row breaks one condition and
// leaves the others good.
TEST(OstrelNetworkViewportPreconditionTest, AcceptsOnlyALoopbackServerWithARealKey)
{
	struct FCase
	{
		const char* Name;
		void (*Change)(FServerInvocation&);
		bool bExpected;
	};
	const FCase Cases[] = {
		{"first account service", [](FServerInvocation&) {}, true},
		{"second account service", [](FServerInvocation& I) { I.LoginDatabaseURL = TEXT("https://127.0.0.1:18896/ostrel"); }, true},
		{"another account service", [](FServerInvocation& I) { I.LoginDatabaseURL = TEXT("https://127.0.0.1:18898/ostrel"); }, false},
		{"31-character key", [](FServerInvocation& I) { I.LoginDatabaseServerKey = FString::ChrN(31, u'k'); }, false},
		{"no server switch", [](FServerInvocation& I) { I.bServerSwitch = false; }, false},
		{"not a dedicated game server", [](FServerInvocation& I) { I.bDedicatedServerWithGameMode = false; }, false},
		{"public address", [](FServerInvocation& I) { I.AuthorisedServerIP = TEXT("203.0.113.5"); }, false},
		{"no coordination directory", [](FServerInvocation& I) { I.bCoordinationDirectoryExists = false; }, false},
	};
	for (const FCase& Case : Cases)
	{
		// The good values are assigned inside the loop and before Change runs. Calling Change
		// earlier would let these assignments overwrite the row's variation, and the refused rows
		// would then pass as good.
		FServerInvocation Invocation;
		Invocation.bServerSwitch = true;
		Invocation.bDedicatedServerWithGameMode = true;
		Invocation.AuthorisedServerIP = TEXT("127.0.0.1");
		Invocation.LoginDatabaseURL = TEXT("https://127.0.0.1:18897/ostrel");
		Invocation.LoginDatabaseServerKey = FString::ChrN(32, u'k');
		Invocation.bCoordinationDirectoryExists = true;
		Case.Change(Invocation);
		EXPECT_EQ(IsLoopbackServerFixture(Invocation), Case.bExpected) << Case.Name;
	}
}
} // namespace

namespace
{
// Adds a prepared generator to the shared level fixture, so that pawns registered in the test have
// a level to belong to.
class OstrelNetworkViewportPlayerLevelTest : public FLevelGeneratorTest
{
protected:
	void SetUp() override
	{
		// The base set-up comes first because the next line dereferences Generator.
		FLevelGeneratorTest::SetUp();
		Prepare(*Generator, 12345);
	}
};

// Walks through the ways a survivor can lack a level: never registered, a null pawn, and
// registered but with its theme taken away. Stranger is spawned like the other two and differs
// only in not being registered.
TEST_F(OstrelNetworkViewportPlayerLevelTest, IsTheStableIdOfEachSurvivorsOwnThemeAndEmptyWithoutOne)
{
	APawn* First = SpawnPawnAt(FVector(50.0, 50.0, 100.0));
	APawn* Second = SpawnPawnAt(FVector(150.0, 50.0, 100.0));
	APawn* Stranger = SpawnPawnAt(FVector(250.0, 50.0, 100.0));
	ASSERT_TRUE(First && Second && Stranger);
	Generator->RegisterPlayerPawn(First);
	Generator->RegisterPlayerPawn(Second);
	EXPECT_EQ(GetPlayerLevel(*Generator, First).ToUtf8(), "Level0");
	EXPECT_EQ(GetPlayerLevel(*Generator, Stranger).ToUtf8(), "") << "a survivor without a level state";
	EXPECT_EQ(GetPlayerLevel(*Generator, nullptr).ToUtf8(), "");

	// Changes the theme on Second's own state after both pawns were registered. First must still
	// report Level0, which would fail if the level were read from something the survivors share.
	Generator->GetPlayerThemeState(Second)->CurrentTheme = MakeTheme(EOstrelLevelId::Poolrooms);
	EXPECT_EQ(GetPlayerLevel(*Generator, Second).ToUtf8(), "Poolrooms");
	EXPECT_EQ(GetPlayerLevel(*Generator, First).ToUtf8(), "Level0") << "each survivor has its own level";

	// The state object remains and only its theme is cleared, so this reaches a different branch
	// from Stranger, who has no state at all.
	Generator->GetPlayerThemeState(Second)->CurrentTheme = nullptr;
	EXPECT_EQ(GetPlayerLevel(*Generator, Second).ToUtf8(), "") << "a level state without a theme";
}
} // namespace

namespace
{
// The test never resets Count, so the counter has to start over by itself after each step. With
// twenty updates per step, each round sees nineteen refusals and then one acceptance; three rounds
// show that the rhythm holds beyond the first step.
TEST(OstrelNetworkViewportClientPacingTest, OnlyEveryTwentiethGatedUpdateRunsAStep)
{
	int32 Count = 0;
	for (int32 Round = 0; Round < 3; ++Round)
	{
		// Starts at 1 and stops short of UpdatesPerStep, leaving the last update of the round to
		// the expectation after the loop.
		for (int32 Update = 1; Update < FNetworkViewportClientCommand::UpdatesPerStep; ++Update)
		{
			ASSERT_FALSE(FNetworkViewportClientCommand::CountGatedUpdate(Count)) << "round " << Round << ", update " << Update;
		}
		EXPECT_TRUE(FNetworkViewportClientCommand::CountGatedUpdate(Count)) << "round " << Round;
	}
}

// In the menu, 2 seconds is still too early and 3 is enough. Outside it, 15 seconds still waits
// and 16 has timed out. At 16 seconds in the menu the result is Returned, so the time limit
// applies only to a probe that is not there.
TEST(OstrelNetworkViewportClientPacingTest, TheFirstProbeCountsAsBackOnlyAfterSettlingInTheMenuInTime)
{
	using EMenuReturn = FNetworkViewportClientCommand::EMenuReturn;
	// The elapsed time is passed in as a plain number, so the limits can be tested without waiting
	// for them.
	struct FCase
	{
		bool bInMenu;
		double Seconds;
		EMenuReturn Expected;
	};
	const FCase Cases[] = {
		{true, 2.0, EMenuReturn::Waiting},
		{true, 3.0, EMenuReturn::Returned},
		{true, 16.0, EMenuReturn::Returned},
		{false, 2.0, EMenuReturn::Waiting},
		{false, 15.0, EMenuReturn::Waiting},
		{false, 16.0, EMenuReturn::TimedOut},
	};
	for (const FCase& Case : Cases)
	{
		EXPECT_EQ(FNetworkViewportClientCommand::JudgeMenuReturn(Case.bInMenu, Case.Seconds), Case.Expected)
			<< "in menu " << Case.bInMenu << " after " << Case.Seconds << " s";
	}
}
} // namespace
