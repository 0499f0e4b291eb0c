/*
 * Checks the JSON exchanged with the profile service in both directions. Save and death bodies are
 * built from plain values and compared as text; profile replies are read into a reply record or
 * refused with a fixed failure text. MakeSource gives a complete save from which a test changes
 * what it needs. MakeEntry, MakeProgress and MakeReply nest into each other, so a case can break
 * one rule and leave the rest of the reply valid. The asset lookup passed to the reader records
 * each path it is asked for, which shows what is looked up and what is refused earlier.
 */
#include "Ostrel_Grove/Persistence/OstrelProgressRecords.h"

#include "Core/Json/JsonSerializer.h"
#include "Core/Logging.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace
{
// The same id appears as text in the JSON below. The two middle words are split by a hyphen there:
// 0x4E5F6071 becomes 4E5F-6071.
const FGuid ItemGuid(0x0A1B2C3D, 0x4E5F6071, 0x8293A4B5, 0xC6D7E8F9);

FOstrelSaveBodySource MakeSource()
{
	FOstrelSaveBodySource Source;
	Source.AccountId = TEXT("acc-1");
	Source.PlayerAddress = TEXT("127.0.0.1");
	Source.ServerPublicIP = TEXT("203.0.113.7");
	Source.LevelId = TEXT("Level0");
	Source.LifeId = 4;
	Source.Checkpoint.WorldSeed = 42;
	Source.Checkpoint.X = 10.5;
	Source.Checkpoint.Y = -20.0;
	Source.Checkpoint.Z = 96.0;
	// Written to the body by name: stance 1 becomes "crouched".
	Source.Checkpoint.Stance = 1;
	Source.Checkpoint.Yaw = 90.0;
	Source.Checkpoint.RoomSize = 800.0;
	// Chosen so that the conversion shows: 30 of 60 is sent as 50 percent, and the sanity of 150
	// out of 100 is cut to 100.
	Source.CurrentStamina = 30.0;
	Source.MaxStamina = 60.0;
	Source.CurrentSanity = 150.0;
	Source.MaxSanity = 100.0;
	Source.Inventory.Add({TEXT("/Game/Ostrel/Items/DA_AlmondWater.DA_AlmondWater"), ItemGuid, 3, 75.0});
	Source.bHasProfileIdentity = true;
	Source.ProfileId = TEXT("profile-9");
	Source.SaveSlotId = TEXT("slot-1");
	Source.Revision = 12;
	return Source;
}

// Parses the text and prints it again without whitespace, so expected bodies can be written
// compactly while member order and values still count. Text that does not parse yields "not json",
// which makes the comparison fail with a readable result.
std::string Condensed(const FString& PrettyText)
{
	TSharedPtr<FJsonObject> Object;
	if (!FJsonSerializer::Deserialize(TJsonReaderFactory<>::Create(PrettyText), Object))
	{
		return "not json";
	}
	FString Text;
	FJsonSerializer::Serialize(Object, TJsonWriterFactory<TCHAR, TCondensedJsonPrintPolicy<TCHAR>>::Create(&Text));
	return Text.ToUtf8();
}

TEST(ProgressRecordsTest, SaveBodyHoldsEveryMemberInTheServiceOrder)
{
	FString Body;
	ASSERT_TRUE(FOstrelProgressRecords::BuildSaveBody(MakeSource(), Body));
	// Only the opening is compared with its line breaks and tab, because Condensed drops the
	// layout for the full comparison.
	EXPECT_TRUE(Body.StartsWith(TEXT("{\r\n\t\"account_id\": \"acc-1\",\r\n"), ESearchCase::CaseSensitive)) << "pretty printed";
	// The generation version is not part of the source; the builder adds it. Whole numbers are
	// written without a fraction, so -20.0 appears as -20.
	EXPECT_EQ(Condensed(Body),
		"{\"account_id\":\"acc-1\",\"player_ip\":\"127.0.0.1\",\"server_ip\":\"203.0.113.7\",\"last_level_id\":\"Level0\","
		"\"life_id\":4,\"checkpoint\":{\"world_seed\":42,\"generation_version\":2,\"stance\":\"crouched\",\"x\":10.5,\"y\":-20,"
		"\"z\":96,\"yaw\":90,\"room_size\":800},\"stamina\":50,\"sanity\":100,"
		"\"inventory\":[{\"asset\":\"/Game/Ostrel/Items/DA_AlmondWater.DA_AlmondWater\",\"id\":\"0A1B2C3D-4E5F-6071-8293-A4B5C6D7E8F9\","
		"\"count\":3,\"durability\":75}],\"profile_id\":\"profile-9\",\"save_slot_id\":\"slot-1\",\"revision\":12}");
}

TEST(ProgressRecordsTest, SaveBodyOfAPlayerWithoutTheGamesPlayerStateHasNoProfileMembers)
{
	FOstrelSaveBodySource Source = MakeSource();
	// ProfileId and SaveSlotId stay filled in the source, so the flag alone must keep both members
	// out of the body. The revision is sent either way.
	Source.bHasProfileIdentity = false;
	// An empty inventory is still sent as an empty array, and the server address also keeps its
	// member.
	Source.Inventory.Empty();
	Source.ServerPublicIP.Empty();
	FString Body;
	ASSERT_TRUE(FOstrelProgressRecords::BuildSaveBody(Source, Body));
	EXPECT_EQ(Condensed(Body),
		"{\"account_id\":\"acc-1\",\"player_ip\":\"127.0.0.1\",\"server_ip\":\"\",\"last_level_id\":\"Level0\",\"life_id\":4,"
		"\"checkpoint\":{\"world_seed\":42,\"generation_version\":2,\"stance\":\"crouched\",\"x\":10.5,\"y\":-20,\"z\":96,\"yaw\":90,"
		"\"room_size\":800},\"stamina\":50,\"sanity\":100,\"inventory\":[],\"revision\":12}");
}

TEST(ProgressRecordsTest, VitalsArePercentOfTheMaximumClamped)
{
	EXPECT_EQ(FOstrelProgressRecords::ToVitalPercent(30.0, 60.0), 50.0);
	EXPECT_EQ(FOstrelProgressRecords::ToVitalPercent(150.0, 100.0), 100.0);
	EXPECT_EQ(FOstrelProgressRecords::ToVitalPercent(-5.0, 100.0), 0.0);
	EXPECT_EQ(FOstrelProgressRecords::ToVitalPercent(10.0, 0.0), 100.0) << "no maximum reads as full";
	// A maximum below zero has to be caught before dividing: 10 of -1 would come to -1000 percent
	// and be clamped to 0 instead of reading as full.
	EXPECT_EQ(FOstrelProgressRecords::ToVitalPercent(10.0, -1.0), 100.0);
}

TEST(ProgressRecordsTest, SaveBodyWithAnUnrestorableCheckpointIsNotBuilt)
{
	FOstrelSaveBodySource Source = MakeSource();
	// The limit for a coordinate is inclusive: 100000000 is accepted further down, and half a unit
	// more is refused.
	Source.Checkpoint.X = 100000000.5;
	// Filled beforehand to show that a refused build leaves the caller's text alone.
	FString Body = TEXT("untouched");
	EXPECT_FALSE(FOstrelProgressRecords::BuildSaveBody(Source, Body));
	EXPECT_EQ(Body.ToUtf8(), "untouched");
	Source.Checkpoint.X = 100000000.0;
	EXPECT_TRUE(FOstrelProgressRecords::BuildSaveBody(Source, Body));
}

TEST(ProgressRecordsTest, DeathBodyNamesTheEndedLife)
{
	// Compared without Condensed, so the line breaks and tabs of the body count here as well.
	EXPECT_EQ(FOstrelProgressRecords::BuildDeathBody(TEXT("acc-1"), TEXT("5E2A0000-0000-4000-8000-000000000001"), 7).ToUtf8(),
		"{\r\n\t\"account_id\": \"acc-1\",\r\n\t\"event_id\": \"5E2A0000-0000-4000-8000-000000000001\",\r\n\t\"life_id\": 7\r\n}");
}

const std::string ItemAsset = "/Game/Ostrel/Items/DA_AlmondWater.DA_AlmondWater";
const std::string ValidEntry =
	"{\"asset\":\"" + ItemAsset + "\",\"id\":\"0A1B2C3D-4E5F-6071-8293-A4B5C6D7E8F9\",\"count\":3,\"durability\":75}";

// Members is appended directly after the last identity member, so it must be empty or begin with a
// comma. The spaces around the profile id are deliberate: they show that identity strings are
// trimmed.
std::string MakeReply(const std::string& Members)
{
	return "{\"profile_id\":\" profile-9 \",\"save_slot_id\":\"slot-1\",\"last_level_id\":\"Level0\"" + Members + "}";
}

// The result begins with a comma to fit MakeReply, and Extra has to begin with one too.
std::string MakeProgress(const std::string& Inventory, const std::string& Extra = std::string())
{
	return ",\"life_id\":4,\"revision\":11,\"stamina\":50,\"sanity\":25,\"inventory\":[" + Inventory + "]" + Extra;
}

// The arguments are raw JSON, so a string must bring its own quotes. This lets a case put a number
// or null where a string or number belongs.
std::string MakeEntry(const std::string& Asset, const std::string& Count, const std::string& Durability,
	const std::string& Id = "\"0A1B2C3D-4E5F-6071-8293-A4B5C6D7E8F9\"")
{
	return "{\"asset\":" + Asset + ",\"id\":" + Id + ",\"count\":" + Count + ",\"durability\":" + Durability + "}";
}

class ProfileReplyTest : public ::testing::Test
{
protected:
	// Reads into the shared Reply member, so a test that reads twice also shows whether values of
	// the first reply are left behind.
	bool Read(const std::string& Content, FString& OutFailure, bool bConnected = true, int32 Code = 200)
	{
		return FOstrelProgressRecords::ReadProfileResponse(bConnected, Code, FString::FromUtf8(Content), TEXT("Tester"),
			[this](const FString& AssetPath)
			{
				// Recorded before the answer is given, so lookups of unknown assets are listed
				// too.
				RequestedAssets.push_back(AssetPath.ToUtf8());
				// Asset paths do not depend on case, which is why an entry under "/game/" is
				// accepted as well.
				return AssetPath.Equals(FString::FromUtf8(ItemAsset), ESearchCase::IgnoreCase);
			},
			Reply, OutFailure);
	}

	FOstrelProfileReply Reply;
	std::vector<std::string> RequestedAssets;
};

TEST_F(ProfileReplyTest, ValidReplyIsReadWhole)
{
	FString Failure;
	const std::string Checkpoint = ",\"checkpoint\":{\"world_seed\":42,\"generation_version\":2,\"stance\":\"prone\",\"x\":1,\"y\":2,"
								   "\"z\":3,\"yaw\":45,\"room_size\":800}";
	// The same entry is sent twice with the same id, and both are kept: repeated ids are not a
	// reason to refuse a reply.
	ASSERT_TRUE(Read(MakeReply(MakeProgress(ValidEntry + "," + ValidEntry, Checkpoint)), Failure)) << Failure.ToUtf8();
	EXPECT_TRUE(Failure.IsEmpty());
	EXPECT_EQ(Reply.ProfileId.ToUtf8(), "profile-9") << "identity strings are stored trimmed";
	EXPECT_EQ(Reply.SaveSlotId.ToUtf8(), "slot-1");
	EXPECT_EQ(Reply.LevelId.ToUtf8(), "Level0");
	EXPECT_EQ(Reply.LifeId, 4);
	EXPECT_EQ(Reply.Revision, 11);
	EXPECT_EQ(Reply.Stamina, 50.0);
	EXPECT_EQ(Reply.Sanity, 25.0);
	ASSERT_EQ(Reply.Items.Num(), 2);
	EXPECT_EQ(Reply.Items[0].AssetPath.ToUtf8(), ItemAsset);
	EXPECT_EQ(Reply.Items[0].UniqueId, ItemGuid);
	EXPECT_EQ(Reply.Items[0].Count, 3);
	EXPECT_EQ(Reply.Items[0].Durability, 75.0);
	ASSERT_TRUE(Reply.bHasCheckpoint);
	// The stance name is turned back into its number: "prone" becomes 2.
	EXPECT_EQ(Reply.Checkpoint.Stance, 2);
	EXPECT_EQ(Reply.Checkpoint.RoomSize, 800.0);
}

TEST_F(ProfileReplyTest, FallbackIdentityNamesAreRead)
{
	FString Failure;
	// None of the preferred identity names is present here, so each value has to come from its
	// second name.
	ASSERT_TRUE(Read("{\"id\":\"p\",\"save_slot\":\"s\",\"level_id\":\"Poolrooms\"" + MakeProgress("") + "}", Failure));
	EXPECT_EQ(Reply.ProfileId.ToUtf8(), "p");
	EXPECT_EQ(Reply.SaveSlotId.ToUtf8(), "s");
	EXPECT_EQ(Reply.LevelId.ToUtf8(), "Poolrooms");

	// When both names are present, "profile_id" wins over "id".
	ASSERT_TRUE(Read("{\"profile_id\":\"first\",\"id\":\"second\"" + MakeProgress("") + "}", Failure));
	EXPECT_EQ(Reply.ProfileId.ToUtf8(), "first");
	// The previous read stored "Poolrooms", so an empty level also shows that the reply is reset
	// for each read.
	EXPECT_TRUE(Reply.LevelId.IsEmpty()) << "neither level member: empty, which the theme lookup then refuses";
	EXPECT_FALSE(Reply.bHasCheckpoint);
}

TEST_F(ProfileReplyTest, IdentityIsReadEvenWhenTheProgressIsRefused)
{
	FString Failure;
	// The reply has its identity but no progress members. The read fails, yet the identity already
	// stored stays available to the caller.
	EXPECT_FALSE(Read(MakeReply(""), Failure));
	EXPECT_EQ(Failure.ToUtf8(), "Server inventory could not be loaded.");
	EXPECT_TRUE(Reply.bIdentityRead);
	EXPECT_EQ(Reply.ProfileId.ToUtf8(), "profile-9");

	// An array is valid JSON but not an object, so there is no identity to read, and the flag set
	// by the previous read must be cleared.
	EXPECT_FALSE(Read("[]", Failure));
	EXPECT_FALSE(Reply.bIdentityRead);
}

TEST_F(ProfileReplyTest, TransportFailuresAreLoggedWithThePlayer)
{
	struct FCase
	{
		bool bConnected;
		int32 Code;
		std::string Content;
		std::string Failure;
		std::string Log;
	};
	// The replies with codes 500, 199 and 300 carry a valid body, so only the code can refuse
	// them; 199 and 300 are the neighbours of the accepted range. With code 200 it is the content
	// that fails, and the empty body counts as invalid too.
	const FCase Cases[] = {
		{false, 0, "", "Server progress could not be loaded. Please reconnect later.", "LoginDB profile unavailable for Tester"},
		{true, 500, MakeReply(MakeProgress("")), "Server progress could not be loaded.", "LoginDB profile returned HTTP 500 for Tester"},
		{true, 199, MakeReply(MakeProgress("")), "Server progress could not be loaded.", "LoginDB profile returned HTTP 199 for Tester"},
		{true, 300, MakeReply(MakeProgress("")), "Server progress could not be loaded.", "LoginDB profile returned HTTP 300 for Tester"},
		{true, 200, "[]", "Server progress was invalid.", "LoginDB profile response invalid for Tester"},
		{true, 200, "not json", "Server progress was invalid.", "LoginDB profile response invalid for Tester"},
		{true, 200, "", "Server progress was invalid.", "LoginDB profile response invalid for Tester"},
	};
	for (const FCase& Case : Cases)
	{
		// A new capture for each case keeps a line logged by an earlier case from satisfying this
		// one.
		FLogCapture Capture;
		FString Failure;
		EXPECT_FALSE(Read(Case.Content, Failure, Case.bConnected, Case.Code)) << Case.Failure;
		EXPECT_EQ(Failure.ToUtf8(), Case.Failure);
		EXPECT_TRUE(Capture.Contains(FString::FromUtf8(Case.Log), ELogVerbosity::Warning)) << Case.Log;
	}
	FString Failure;
	EXPECT_TRUE(Read(MakeReply(MakeProgress("")), Failure, true, 299)) << "any 2xx reply is read";
}

TEST_F(ProfileReplyTest, RepliesAreRefusedWithTheTextOfTheFirstBrokenRule)
{
	// Used when a progress member is absent, has the wrong type or is out of range, or when there
	// are more than 100 entries. A life and revision of 0 are valid; a stamina of 100.5 or a
	// sanity of -0.1 is not.
	const std::string Loaded = "Server inventory could not be loaded.";
	// Used when an entry has the wrong shape: it is no object, a member is absent or of the wrong
	// type, or the asset does not begin with the game's content folder.
	const std::string Invalid = "Server inventory is invalid.";
	// Used when an entry has the right types but cannot be restored: the count is not a whole
	// number from 1 to 999, the durability is below 0 or above 100, the path is malformed or the
	// asset is not found.
	const std::string Unavailable = "An inventory item is unavailable.";
	// Used when the id is a string but not a GUID. An id that is a number breaks the shape rule
	// instead.
	const std::string Identity = "Invalid inventory identity.";
	// A checkpoint of null counts as none and is accepted. An empty object, a string or a room
	// size of 299 is refused.
	const std::string Checkpoint = "Server checkpoint is invalid.";
	const std::string Asset = "\"" + ItemAsset + "\"";
	std::string Hundred;
	for (int Index = 0; Index < 100; ++Index)
	{
		// Joins the entries with commas and puts none before the first. One hundred entries are
		// the most a reply may hold; the case with one more is refused.
		Hundred += (Index ? "," : "") + ValidEntry;
	}
	struct FCase
	{
		std::string Members;
		// Left empty for a reply that must be accepted.
		std::string Failure;
	};
	// Two cases break two rules at once to fix the order of the checks. A count of 1000 is
	// reported before the bad id of the same entry, and a broken inventory before a broken
	// checkpoint.
	const FCase Cases[] = {
		{MakeProgress(""), ""},
		{",\"life_id\":0,\"revision\":0,\"stamina\":100.0,\"sanity\":0,\"inventory\":[]", ""},
		{MakeProgress(Hundred), ""},
		{MakeProgress(Hundred + "," + ValidEntry), Loaded},
		{",\"revision\":0,\"stamina\":1,\"sanity\":1,\"inventory\":[]", Loaded},
		{",\"life_id\":-1,\"revision\":0,\"stamina\":1,\"sanity\":1,\"inventory\":[]", Loaded},
		{",\"life_id\":1.5,\"revision\":0,\"stamina\":1,\"sanity\":1,\"inventory\":[]", Loaded},
		{",\"life_id\":\"1\",\"revision\":0,\"stamina\":1,\"sanity\":1,\"inventory\":[]", Loaded},
		{",\"life_id\":1,\"revision\":-1,\"stamina\":1,\"sanity\":1,\"inventory\":[]", Loaded},
		{",\"life_id\":1,\"revision\":0,\"stamina\":100.5,\"sanity\":1,\"inventory\":[]", Loaded},
		{",\"life_id\":1,\"revision\":0,\"stamina\":1,\"sanity\":-0.1,\"inventory\":[]", Loaded},
		{",\"life_id\":1,\"revision\":0,\"stamina\":1,\"sanity\":1,\"inventory\":{}", Loaded},
		{",\"life_id\":1,\"revision\":0,\"stamina\":1,\"sanity\":1", Loaded},
		{MakeProgress("1"), Invalid},
		{MakeProgress("{\"id\":\"0A1B2C3D-4E5F-6071-8293-A4B5C6D7E8F9\",\"count\":1,\"durability\":1}"), Invalid},
		{MakeProgress(MakeEntry("\"/Engine/BasicShapes/Cube.Cube\"", "1", "1")), Invalid},
		{MakeProgress(MakeEntry("7", "1", "1")), Invalid},
		{MakeProgress(MakeEntry(Asset, "\"1\"", "1")), Invalid},
		{MakeProgress(MakeEntry(Asset, "1", "null")), Invalid},
		{MakeProgress(MakeEntry(Asset, "1", "1", "5")), Invalid},
		{MakeProgress(MakeEntry(Asset, "1000", "1")), Unavailable},
		{MakeProgress(MakeEntry(Asset, "2.5", "1")), Unavailable},
		{MakeProgress(MakeEntry(Asset, "0", "1")), Unavailable},
		{MakeProgress(MakeEntry(Asset, "999", "100")), ""},
		{MakeProgress(MakeEntry(Asset, "1", "100.5")), Unavailable},
		{MakeProgress(MakeEntry(Asset, "1", "-1")), Unavailable},
		{MakeProgress(MakeEntry("\"/Game/Ostrel/Items/DA_Missing.DA_Missing\"", "1", "1")), Unavailable},
		{MakeProgress(MakeEntry("\"/game/Ostrel/Items/DA_AlmondWater.DA_AlmondWater\"", "1", "1")), ""},
		{MakeProgress(MakeEntry("\"/Game/../Engine/Secret.Secret\"", "1", "1")), Unavailable},
		{MakeProgress(MakeEntry(Asset, "1", "1", "\"not-a-guid\"")), Identity},
		{MakeProgress(ValidEntry + "," + MakeEntry(Asset, "1000", "1", "\"bad\"")), Unavailable},
		{MakeProgress("", ",\"checkpoint\":null"), ""},
		{MakeProgress("", ",\"checkpoint\":{}"), Checkpoint},
		{MakeProgress("", ",\"checkpoint\":\"none\""), Checkpoint},
		{MakeProgress("", ",\"checkpoint\":{\"world_seed\":42,\"generation_version\":2,\"stance\":\"prone\",\"x\":1,\"y\":2,\"z\":3,"
						  "\"yaw\":45,\"room_size\":299}"),
			Checkpoint},
		{MakeProgress(MakeEntry(Asset, "1000", "1"), ",\"checkpoint\":{}"), Unavailable},
	};
	for (const FCase& Case : Cases)
	{
		FString Failure;
		const std::string Content = MakeReply(Case.Members);
		// An accepted reply must also leave the failure text empty, so the result and the text are
		// checked together.
		EXPECT_EQ(Read(Content, Failure), Case.Failure.empty()) << Content;
		EXPECT_EQ(Failure.ToUtf8(), Case.Failure) << Content;
	}
}

TEST_F(ProfileReplyTest, OnlyWellFormedGameAssetsAreLoaded)
{
	FString Failure;
	// The path is checked before the lookup is called, so text from the service cannot lead to a
	// load outside the content folder.
	EXPECT_FALSE(Read(MakeReply(MakeProgress(MakeEntry("\"/Game/../../etc/passwd\"", "1", "1"))), Failure));
	// The path is well formed here, but the count of 1000 refuses the entry before its asset is
	// looked up.
	EXPECT_FALSE(Read(MakeReply(MakeProgress(MakeEntry("\"/Game/Items/DA_A.DA_A\"", "1000", "1"))), Failure));
	EXPECT_TRUE(RequestedAssets.empty()) << "nothing is loaded for a malformed path or an entry already refused";
	EXPECT_TRUE(Read(MakeReply(MakeProgress(ValidEntry)), Failure));
	// The list was empty until the valid reply, so this also shows that one entry causes exactly
	// one lookup.
	EXPECT_EQ(RequestedAssets, std::vector<std::string>{ItemAsset});
}

TEST(GameAssetPathTest, AcceptsObjectPathsInsideTheContentFolderOnly)
{
	struct FCase
	{
		const char* Path;
		bool bWellFormed;
	};
	// The object name after the dot is optional, but there may be only one dot and text is needed
	// on both sides of it. Empty folder names and the folders "." and ".." are refused, as are
	// colons, backslashes, spaces and line breaks. Hyphens, digits and underscores are accepted.
	const FCase Cases[] = {
		{"/Game/Ostrel/Items/DA_AlmondWater.DA_AlmondWater", true},
		{"/Game/DA_Item", true},
		{"/game/Items/DA_Item.DA_Item", true},
		{"/Game/Items/DA-Item_2.DA-Item_2", true},
		{"/Game/", false},
		{"/Game", false},
		{"/Engine/BasicShapes/Cube.Cube", false},
		{"/Game/../Engine/Cube.Cube", false},
		{"/Game/Items/../../x", false},
		{"/Game/./Items/A.A", false},
		{"/Game//Items/A.A", false},
		{"/Game/Items/", false},
		{"/Game/Items/A.", false},
		{"/Game/Items/.A", false},
		{"/Game/Items/A.B.C", false},
		{"/Game/Items/A:B", false},
		{"/Game/Items\\A.A", false},
		{"/Game/Items/A A.A", false},
		{"/Game/Items/A.A\n", false},
		{"Game/Items/A.A", false},
	};
	for (const FCase& Case : Cases)
	{
		EXPECT_EQ(FOstrelProgressRecords::IsWellFormedGameAssetPath(FString::FromUtf8(Case.Path)), Case.bWellFormed) << Case.Path;
	}
	// All characters are valid here, so the length of 6 + 1100 = 1106 is the only reason for
	// refusing the path.
	EXPECT_FALSE(FOstrelProgressRecords::IsWellFormedGameAssetPath(TEXT("/Game/") + FString::ChrN(1100, u'a')));
}
} // namespace
