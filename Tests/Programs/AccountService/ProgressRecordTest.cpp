#include "ProgressRecord.h"

#include <gtest/gtest.h>

namespace AccountServiceTest
{
using namespace AccountService;

namespace
{
FJson GameSaveBody()
{
	// As the game's server writes it: pretty printed, with tab indents and CR LF line ends.
	const char* Text =
		"{\r\n\t\"account_id\": \"acc-1\",\r\n\t\"player_ip\": \"127.0.0.1\",\r\n\t\"server_ip\": \"127.0.0.1\",\r\n"
		"\t\"last_level_id\": \"Level0\",\r\n\t\"life_id\": 1,\r\n\t\"checkpoint\": {\r\n\t\t\"x\": 10.5,\r\n\t\t\"y\": -3,\r\n"
		"\t\t\"z\": 92,\r\n\t\t\"world_seed\": 77,\r\n\t\t\"generation_version\": 2,\r\n\t\t\"stance\": \"prone\",\r\n"
		"\t\t\"room_size\": 800\r\n\t},\r\n\t\"stamina\": 100,\r\n\t\"sanity\": 62.5,\r\n\t\"inventory\": [\r\n\t\t{\r\n"
		"\t\t\t\"asset\": \"/Game/Ostrel/Items/DA_AlmondWater.DA_AlmondWater\",\r\n"
		"\t\t\t\"id\": \"0F8FAD5B-D9CB-469F-A165-70867728950E\",\r\n\t\t\t\"count\": 3,\r\n\t\t\t\"durability\": 100\r\n\t\t}\r\n"
		"\t],\r\n\t\"profile_id\": \"acc-1\",\r\n\t\"save_slot_id\": \"primary\",\r\n\t\"revision\": 4\r\n}";
	return *ParseJsonObject(Text);
}
} // namespace

TEST(AccountServiceProgressRecord, SaveBodyOfTheGameIsAccepted)
{
	FSaveRequest Save;
	std::string Reason;

	ASSERT_TRUE(ParseSaveBody(GameSaveBody(), Save, Reason)) << Reason;

	EXPECT_EQ(Save.AccountId, "acc-1");
	EXPECT_EQ(Save.LifeId, 1);
	EXPECT_EQ(Save.Revision, 4);
	EXPECT_EQ(Save.Record["last_level_id"], "Level0");
	EXPECT_EQ(Save.Record["checkpoint"]["stance"], "prone");
	EXPECT_EQ(Save.Record["sanity"], 62.5);
	EXPECT_EQ(Save.Record["inventory"].size(), 1u);
	// Only progress is kept; addresses and the service's own ids are not the save's to set.
	EXPECT_FALSE(Save.Record.contains("player_ip"));
	EXPECT_FALSE(Save.Record.contains("profile_id"));
}

TEST(AccountServiceProgressRecord, SaveBodiesTheProfileLoadWouldRefuseAreRefused)
{
	const FJson Item = GameSaveBody()["inventory"][0];
	auto WithItem = [&](const char* Key, const FJson& Value) {
		FJson Changed = Item;
		Changed[Key] = Value;
		return FJson::array({Changed});
	};
	const std::pair<const char*, FJson> Changes[] = {
		{"account_id", ""},
		{"account_id", 7},
		{"life_id", 1.5},
		{"life_id", -1},
		{"life_id", "1"},
		{"revision", nullptr},
		{"revision", 2.25},
		{"last_level_id", ""},
		{"stamina", 100.5},
		{"stamina", -0.1},
		{"sanity", "50"},
		{"inventory", FJson::object()},
		{"inventory", FJson::array({Item, 1})},
		{"inventory", WithItem("count", 0)},
		{"inventory", WithItem("count", 1000)},
		{"inventory", WithItem("count", 2.5)},
		{"inventory", WithItem("durability", 101)},
		{"inventory", WithItem("asset", "/Engine/Item.Item")},
		{"inventory", WithItem("id", "")},
		{"checkpoint", "somewhere"},
		{"checkpoint", FJson::array()},
	};
	for (const auto& [Key, Value] : Changes)
	{
		FJson Body = GameSaveBody();
		Body[Key] = Value;
		FSaveRequest Save;
		std::string Reason;
		EXPECT_FALSE(ParseSaveBody(Body, Save, Reason)) << Key << " = " << Value.dump();
		EXPECT_FALSE(Reason.empty()) << Key;
	}
	for (const char* Missing : {"account_id", "life_id", "revision", "last_level_id", "stamina", "sanity", "inventory"})
	{
		FJson Body = GameSaveBody();
		Body.erase(Missing);
		FSaveRequest Save;
		std::string Reason;
		EXPECT_FALSE(ParseSaveBody(Body, Save, Reason)) << "without " << Missing;
	}
}

TEST(AccountServiceProgressRecord, SaveBodyEdgesTheGameAccepts)
{
	FJson Body = GameSaveBody();
	Body["inventory"][0]["asset"] = "/gAME/Ostrel/Items/DA_AlmondWater.DA_AlmondWater";
	Body["stamina"] = 0;
	Body["sanity"] = 100.0;
	Body["revision"] = 5.0;
	Body["checkpoint"] = nullptr;
	FSaveRequest Save;
	std::string Reason;

	ASSERT_TRUE(ParseSaveBody(Body, Save, Reason)) << Reason;
	EXPECT_EQ(Save.Revision, 5);
	EXPECT_TRUE(Save.Record["checkpoint"].is_null());

	Body.erase("checkpoint");
	Body["inventory"] = FJson::array();
	for (int Index = 0; Index < 100; ++Index)
	{
		Body["inventory"].push_back(GameSaveBody()["inventory"][0]);
	}
	ASSERT_TRUE(ParseSaveBody(Body, Save, Reason)) << Reason;
	EXPECT_TRUE(Save.Record["checkpoint"].is_null());
	Body["inventory"].push_back(GameSaveBody()["inventory"][0]);
	EXPECT_FALSE(ParseSaveBody(Body, Save, Reason));
}

TEST(AccountServiceProgressRecord, DeathBody)
{
	FDeathRequest Death;
	std::string Reason;
	ASSERT_TRUE(ParseDeathBody(FJson{{"account_id", "acc-1"}, {"event_id", "0f8fad5b-d9cb-469f-a165-70867728950e"}, {"life_id", 3}},
		Death, Reason));
	EXPECT_EQ(Death.AccountId, "acc-1");
	EXPECT_EQ(Death.EventId, "0F8FAD5B-D9CB-469F-A165-70867728950E");
	EXPECT_EQ(Death.LifeId, 3);

	const FJson Bad[] = {
		FJson{{"event_id", "E1"}, {"life_id", 1}},
		FJson{{"account_id", "acc-1"}, {"life_id", 1}},
		FJson{{"account_id", "acc-1"}, {"event_id", "E1"}},
		FJson{{"account_id", "acc-1"}, {"event_id", "E1"}, {"life_id", 1.5}},
		FJson{{"account_id", "acc-1"}, {"event_id", "../E1"}, {"life_id", 1}},
		FJson{{"account_id", "acc-1"}, {"event_id", std::string(65, 'A')}, {"life_id", 1}},
	};
	for (const FJson& Body : Bad)
	{
		EXPECT_FALSE(ParseDeathBody(Body, Death, Reason)) << Body.dump();
	}
}

TEST(AccountServiceProgressRecord, ProfileReplyOfAFreshLife)
{
	const FJson Reply = BuildProfileReply("acc-1", "Mira", FProgress{1, 0, FreshLifeRecord()});

	const FJson Expected{{"account_id", "acc-1"}, {"display_name", "Mira"}, {"profile_id", "acc-1"}, {"save_slot_id", "primary"},
		{"last_level_id", "Level0"}, {"life_id", 1}, {"revision", 0}, {"stamina", 100}, {"sanity", 100}, {"inventory", FJson::array()},
		{"checkpoint", nullptr}};
	EXPECT_EQ(Reply, Expected);
}
} // namespace AccountServiceTest
