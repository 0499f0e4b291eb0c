#include "AccountServiceFixture.h"

#include "TokenCrypto.h"

namespace AccountServiceTest
{
using AccountService::BoolField;
using AccountService::IntegralField;

namespace
{
FJson SaveBody(const std::string& AccountId, int64_t LifeId, int64_t Revision, double Stamina = 80.0)
{
	return FJson{{"account_id", AccountId},
		{"player_ip", "127.0.0.1"},
		{"server_ip", "127.0.0.1"},
		{"last_level_id", "Level1"},
		{"life_id", LifeId},
		{"checkpoint", {{"x", 120.5}, {"y", -40.0}, {"z", 92.0}, {"world_seed", 1234}, {"generation_version", 2}, {"stance", "crouched"},
						   {"room_size", 800.0}}},
		{"stamina", Stamina},
		{"sanity", 55.5},
		{"inventory", FJson::array({FJson{{"asset", "/Game/Ostrel/Items/DA_AlmondWater.DA_AlmondWater"},
						  {"id", "0F8FAD5B-D9CB-469F-A165-70867728950E"}, {"count", 2}, {"durability", 100}}})},
		{"profile_id", AccountId},
		{"save_slot_id", "primary"},
		{"revision", Revision}};
}

FJson DeathBody(const std::string& AccountId, const std::string& EventId, int64_t LifeId)
{
	return FJson{{"account_id", AccountId}, {"event_id", EventId}, {"life_id", LifeId}};
}
} // namespace

TEST_F(AccountServiceTest, JoinThenRedeemGivesTheSameKeyToClientAndServer)
{
	const AccountService::FAccount Account = CreateAccount("mira", "Mira Vale");
	const FJoinReply Joined = Join(SignIn("mira"));

	const FReply Reply = PostServer("/ostrel/join/redeem", FJson{{"join_token", Joined.JoinToken}});

	ASSERT_EQ(Reply.Status, 200) << Reply.Body;
	EXPECT_EQ(Reply.String("server_session").size(), 43u);
	EXPECT_NE(Reply.String("server_session"), Joined.JoinToken);
	ASSERT_EQ(Joined.Key.size(), 32u);
	EXPECT_EQ(DecodeKey(Reply.String("encryption_key")), Joined.Key);
	EXPECT_EQ(Reply.String("account_id"), Account.AccountId);
	EXPECT_EQ(Reply.String("display_name"), "Mira Vale");
}

TEST_F(AccountServiceTest, SecondRedeemOfTheSameJoinTokenFails)
{
	CreateAccount("mira");
	const FJoinReply Joined = Join(SignIn("mira"));
	Redeem(Joined.JoinToken);

	const FReply Again = PostServer("/ostrel/join/redeem", FJson{{"join_token", Joined.JoinToken}});

	EXPECT_EQ(Again.Status, 401);
	EXPECT_EQ(Again.String("reason"), "Join credential expired or invalid.");
	EXPECT_FALSE(Again.Json.contains("encryption_key"));
}

TEST_F(AccountServiceTest, RedeemIsAcceptedOnlyWithinThirtySecondsOfTheJoin)
{
	CreateAccount("mira");
	const std::string Token = SignIn("mira");

	const FJoinReply InTime = Join(Token);
	Clock->AdvanceMs(29999);
	EXPECT_EQ(PostServer("/ostrel/join/redeem", FJson{{"join_token", InTime.JoinToken}}).Status, 200);

	const FJoinReply Late = Join(Token);
	Clock->AdvanceMs(30000);
	EXPECT_EQ(PostServer("/ostrel/join/redeem", FJson{{"join_token", Late.JoinToken}}).Status, 401);
}

TEST_F(AccountServiceTest, ALateRedeemStillUsesUpTheToken)
{
	CreateAccount("mira");
	const FJoinReply Joined = Join(SignIn("mira"));
	Clock->AdvanceMs(31000);
	EXPECT_EQ(PostServer("/ostrel/join/redeem", FJson{{"join_token", Joined.JoinToken}}).Status, 401);

	Clock->AdvanceMs(-31000);
	EXPECT_EQ(PostServer("/ostrel/join/redeem", FJson{{"join_token", Joined.JoinToken}}).Status, 401);
}

TEST_F(AccountServiceTest, ServerRoutesRefuseAMissingOrWrongServerKey)
{
	CreateAccount("mira");
	const FJoinReply Joined = Join(SignIn("mira"));
	const std::vector<FHeaders> BadKeys = {
		{},
		{{"X-Server-Key", ""}},
		{{"X-Server-Key", "wrong-key-wrong-key-wrong-key-wrong-key"}},
		{{"X-Server-Key", TestServerKey.substr(0, TestServerKey.size() - 1)}},
		{{"X-Server-Key", TestServerKey + "x"}},
		{{"X-Server-Key", TestServerKey + " x"}},
		{{"Authorization", "Bearer " + TestServerKey}},
	};
	const std::pair<const char*, FJson> Routes[] = {
		{"/ostrel/join/redeem", FJson{{"join_token", Joined.JoinToken}}},
		{"/ostrel/validate", FJson{{"authtoken", Joined.JoinToken}}},
		{"/ostrel/profile", FJson{{"authtoken", Joined.JoinToken}}},
		{"/ostrel/save", SaveBody("someone", 1, 1)},
		{"/ostrel/death", DeathBody("someone", "0F8FAD5B-D9CB-469F-A165-70867728950E", 1)},
	};
	for (const auto& [Route, Body] : Routes)
	{
		for (size_t Index = 0; Index < BadKeys.size(); ++Index)
		{
			const FReply Reply = PostJson(Route, Body, BadKeys[Index]);
			EXPECT_EQ(Reply.Status, 403) << Route << " key case " << Index;
			EXPECT_EQ(Reply.String("reason"), "Server key rejected.") << Route;
		}
	}
	// None of the refused attempts used up the join credential.
	EXPECT_EQ(Redeem(Joined.JoinToken).Key, Joined.Key);
}

TEST_F(AccountServiceTest, ValidateConfirmsTheServerSessionAndItsAccount)
{
	AccountService::FAccount Account;
	const std::string Session = AdmitPlayer("mira", &Account);

	const FReply Admission = PostServer("/ostrel/validate",
		FJson{{"authtoken", Session}, {"player_ip", "127.0.0.1"}, {"player_name", "Mira"}, {"server_ip", "127.0.0.1"}});
	EXPECT_EQ(Admission.Status, 200);
	EXPECT_EQ(BoolField(Admission.Json, "valid"), true);
	EXPECT_EQ(Admission.String("account_id"), Account.AccountId);
	EXPECT_EQ(Admission.String("display_name"), "mira");

	const FReply Lease = PostServer("/ostrel/validate", FJson{{"authtoken", Session}, {"account_id", Account.AccountId}});
	EXPECT_EQ(BoolField(Lease.Json, "valid"), true);
	EXPECT_EQ(Lease.String("account_id"), Account.AccountId);
}

TEST_F(AccountServiceTest, ValidateRefusesOtherTokens)
{
	AccountService::FAccount Account;
	const std::string Session = AdmitPlayer("mira", &Account);
	const std::string SignInToken = SignIn("mira");
	struct FCase
	{
		const char* Name;
		FJson Body;
	};
	const FCase Cases[] = {
		{"unknown session", FJson{{"authtoken", AccountService::NewToken()}}},
		{"a sign-in token is not a server session", FJson{{"authtoken", SignInToken}}},
		{"another account's id", FJson{{"authtoken", Session}, {"account_id", "another-account"}}},
		{"empty token", FJson{{"authtoken", ""}}},
	};
	for (const FCase& Case : Cases)
	{
		const FReply Reply = PostServer("/ostrel/validate", Case.Body);
		EXPECT_EQ(Reply.Status, 200) << Case.Name;
		EXPECT_EQ(BoolField(Reply.Json, "valid"), false) << Case.Name;
		EXPECT_FALSE(Reply.String("reason").empty()) << Case.Name;
	}
	EXPECT_EQ(PostServer("/ostrel/validate", FJson{{"player_ip", "127.0.0.1"}}).Status, 400);
}

TEST_F(AccountServiceTest, ServerSessionLapsesAfterADay)
{
	const std::string Session = AdmitPlayer("mira");

	Clock->AdvanceMs(int64_t(24) * 3600 * 1000);

	EXPECT_EQ(BoolField(PostServer("/ostrel/validate", FJson{{"authtoken", Session}}).Json, "valid"), false);
}

TEST_F(AccountServiceTest, ProfileOfANewAccountStartsTheFirstLife)
{
	AccountService::FAccount Account;
	const std::string Session = AdmitPlayer("mira", &Account);

	const FReply Reply = PostServer("/ostrel/profile",
		FJson{{"authtoken", Session}, {"account_id", Account.AccountId}, {"player_ip", "127.0.0.1"}, {"server_ip", "127.0.0.1"}});

	ASSERT_EQ(Reply.Status, 200) << Reply.Body;
	EXPECT_EQ(Reply.String("profile_id"), Account.AccountId);
	EXPECT_EQ(Reply.String("save_slot_id"), "primary");
	EXPECT_EQ(Reply.String("last_level_id"), "Level0");
	EXPECT_EQ(IntegralField(Reply.Json, "life_id", 0, 1000), 1);
	EXPECT_EQ(IntegralField(Reply.Json, "revision", 0, 1000), 0);
	EXPECT_EQ(IntegralField(Reply.Json, "stamina", 0, 100), 100);
	EXPECT_EQ(IntegralField(Reply.Json, "sanity", 0, 100), 100);
	EXPECT_EQ(Reply.Json["inventory"], FJson::array());
	EXPECT_TRUE(Reply.Json["checkpoint"].is_null());
}

TEST_F(AccountServiceTest, ProfileNeedsTheAccountsOwnLiveSession)
{
	AccountService::FAccount Account;
	const std::string Session = AdmitPlayer("mira", &Account);

	EXPECT_EQ(PostServer("/ostrel/profile", FJson{{"authtoken", AccountService::NewToken()}, {"account_id", Account.AccountId}}).Status, 401);
	EXPECT_EQ(PostServer("/ostrel/profile", FJson{{"authtoken", Session}, {"account_id", "another-account"}}).Status, 401);
	EXPECT_EQ(PostServer("/ostrel/profile", FJson{{"account_id", Account.AccountId}}).Status, 401);
}

TEST_F(AccountServiceTest, SaveIsGivenBackByTheNextProfile)
{
	AccountService::FAccount Account;
	const std::string Session = AdmitPlayer("mira", &Account);
	const FJson Body = SaveBody(Account.AccountId, 1, 1);

	const FReply Saved = PostServer("/ostrel/save", Body);
	ASSERT_EQ(Saved.Status, 200) << Saved.Body;

	const FReply Profile = PostServer("/ostrel/profile", FJson{{"authtoken", Session}, {"account_id", Account.AccountId}});
	EXPECT_EQ(Profile.String("last_level_id"), "Level1");
	EXPECT_EQ(IntegralField(Profile.Json, "revision", 0, 1000), 1);
	EXPECT_EQ(Profile.Json["stamina"], Body["stamina"]);
	EXPECT_EQ(Profile.Json["sanity"], Body["sanity"]);
	EXPECT_EQ(Profile.Json["inventory"], Body["inventory"]);
	EXPECT_EQ(Profile.Json["checkpoint"], Body["checkpoint"]);
}

TEST_F(AccountServiceTest, SaveWithAnOlderRevisionConflicts)
{
	const AccountService::FAccount Account = CreateAccount("mira");
	struct FStep
	{
		int64_t LifeId;
		int64_t Revision;
		double Stamina;
		int Status;
	};
	// Equal revisions are the game's own retries after a crash and must settle with 200.
	const FStep Steps[] = {
		{1, 3, 70.0, 200},
		{1, 2, 10.0, 409},
		{1, 3, 70.0, 200},
		{1, 0, 10.0, 409},
		{1, 4, 60.0, 200},
		{2, 5, 10.0, 409},
		{0, 9, 10.0, 409},
	};
	for (const FStep& Step : Steps)
	{
		const FReply Reply = PostServer("/ostrel/save", SaveBody(Account.AccountId, Step.LifeId, Step.Revision, Step.Stamina));
		EXPECT_EQ(Reply.Status, Step.Status) << "life " << Step.LifeId << " revision " << Step.Revision << ": " << Reply.Body;
	}
	const std::string Session = Redeem(Join(SignIn("mira")).JoinToken).ServerSession;
	const FReply Profile = PostServer("/ostrel/profile", FJson{{"authtoken", Session}, {"account_id", Account.AccountId}});
	EXPECT_EQ(IntegralField(Profile.Json, "revision", 0, 1000), 4);
	EXPECT_EQ(IntegralField(Profile.Json, "stamina", 0, 100), 60);
}

TEST_F(AccountServiceTest, SaveForAnUnknownAccountIsNotFound)
{
	EXPECT_EQ(PostServer("/ostrel/save", SaveBody("no-such-account", 1, 1)).Status, 404);
}

TEST_F(AccountServiceTest, DeathStartsTheNextLifeFromAFreshRecord)
{
	AccountService::FAccount Account;
	const std::string Session = AdmitPlayer("mira", &Account);
	ASSERT_EQ(PostServer("/ostrel/save", SaveBody(Account.AccountId, 1, 7)).Status, 200);

	const FReply Death = PostServer("/ostrel/death", DeathBody(Account.AccountId, "0F8FAD5B-D9CB-469F-A165-70867728950E", 1));

	ASSERT_EQ(Death.Status, 200) << Death.Body;
	EXPECT_EQ(IntegralField(Death.Json, "life_id", 1, 1000), 2);
	const FReply Profile = PostServer("/ostrel/profile", FJson{{"authtoken", Session}, {"account_id", Account.AccountId}});
	EXPECT_EQ(IntegralField(Profile.Json, "life_id", 0, 1000), 2);
	EXPECT_EQ(IntegralField(Profile.Json, "revision", 0, 1000), 0);
	EXPECT_EQ(Profile.String("last_level_id"), "Level0");
	EXPECT_EQ(Profile.Json["inventory"], FJson::array());
	EXPECT_TRUE(Profile.Json["checkpoint"].is_null());
	// The new life's first save starts again at revision 1; the dead life's saves settle as conflicts.
	EXPECT_EQ(PostServer("/ostrel/save", SaveBody(Account.AccountId, 2, 1)).Status, 200);
	EXPECT_EQ(PostServer("/ostrel/save", SaveBody(Account.AccountId, 1, 8)).Status, 409);
}

TEST_F(AccountServiceTest, RepeatedDeathGetsTheSameAnswerAndAStaleOneConflicts)
{
	const AccountService::FAccount Account = CreateAccount("mira");
	const AccountService::FAccount Other = CreateAccount("oren");
	const std::string EventId = "0F8FAD5B-D9CB-469F-A165-70867728950E";
	ASSERT_EQ(IntegralField(PostServer("/ostrel/death", DeathBody(Account.AccountId, EventId, 1)).Json, "life_id", 1, 100), 2);

	// The game may post a death twice, and compares event ids without regard to case.
	const FReply Repeated = PostServer("/ostrel/death", DeathBody(Account.AccountId, "0f8fad5b-d9cb-469f-a165-70867728950e", 1));
	EXPECT_EQ(Repeated.Status, 200);
	EXPECT_EQ(IntegralField(Repeated.Json, "life_id", 1, 100), 2);

	EXPECT_EQ(PostServer("/ostrel/death", DeathBody(Account.AccountId, "1B4E28BA-2FA1-11D2-883F-0016D3CCA427", 1)).Status, 409);
	EXPECT_EQ(PostServer("/ostrel/death", DeathBody(Other.AccountId, EventId, 1)).Status, 409);
	EXPECT_EQ(IntegralField(PostServer("/ostrel/death", DeathBody(Account.AccountId, "1B4E28BA-2FA1-11D2-883F-0016D3CCA427", 2)).Json,
				  "life_id", 1, 100),
		3);
}

TEST_F(AccountServiceTest, PublicAddressLookupAnswersTheCallersAddressAsText)
{
	const FReply Reply = Get("/ostrel/public-ip");

	EXPECT_EQ(Reply.Status, 200);
	EXPECT_EQ(Reply.Body, "127.0.0.1");
	EXPECT_EQ(Reply.ContentType, "text/plain");
}
} // namespace AccountServiceTest
