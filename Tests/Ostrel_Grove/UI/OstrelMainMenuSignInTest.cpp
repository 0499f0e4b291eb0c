// The main menu against the account service (a scripted fake): a fresh browser sign-in joins exactly once when the
// health check completes, and a sign-in remembered from an earlier run shows the signed-in menu without joining.

#include "Ostrel_Grove/Framework/OstrelSignInTestFixture.h"
#include "Ostrel_Grove/UI/OstrelMainMenu.h"
#include "Slate/Widgets/SButton.h"

namespace
{
const TCHAR* const JoinableHealth = TEXT("{\"online\":true,\"joining_enabled\":true,\"message\":\"Online\"}");

class OstrelMainMenuSignInTest : public FOstrelSignInTest
{
protected:
	void SetUp() override
	{
		FOstrelSignInTest::SetUp();
		Fake->SetRouteReply(TEXT("GET"), URL(TEXT("health")), FFakeHttpReply::Respond(200, JoinableHealth));
		Fake->SetRouteReply(TEXT("POST"), URL(TEXT("join")), FFakeHttpReply::NeverAnswer());
	}
	void TearDown() override
	{
		Root.Reset();
		FOstrelSignInTest::TearDown();
	}

	// The menu as the menu map shows it, after its start-up health check was answered.
	void ShowMenu()
	{
		Menu = NewObject<UOstrelMainMenu>(World);
		Menu->SetOwningPlayer(Controller);
		Root = Menu->TakeWidget();
		PumpHttp();
	}

	int32 Joins() const { return Fake->CountRequests(TEXT("POST"), URL(TEXT("join"))); }

	UOstrelMainMenu* Menu = nullptr;
	TSharedPtr<SWidget> Root;
};

TEST_F(OstrelMainMenuSignInTest, AFreshBrowserSignInJoinsExactlyOnceWhenTheHealthCheckCompletes)
{
	ShowMenu();
	ASSERT_TRUE(GameInstance->bLastJoinServiceEnabled);
	EXPECT_EQ(Menu->GetPrimaryActionLabel().ToString(), TEXT("Sign in / create account"));

	// A browser sign-in succeeds; the menu checks the service again before it joins.
	GameInstance->SetAuthSession(MakeToken(2), TEXT("Ann"));
	GameInstance->OnLoginSucceeded.Broadcast(MakeToken(2), TEXT("Ann"));
	EXPECT_TRUE(GameInstance->bLoginServiceStatusRequestInFlight);
	EXPECT_EQ(Joins(), 0) << "no join while the health check is pending";
	EXPECT_TRUE(Menu->bPendingOfficialEntry);

	PumpHttp();
	EXPECT_EQ(Joins(), 1);
	EXPECT_FALSE(Menu->bPendingOfficialEntry);
	EXPECT_EQ(Menu->StatusMessage, TEXT("Preparing a secure online connection…"));

	// Later health results start nothing more.
	GameInstance->bJoinRequestInFlight = false;
	Menu->RefreshLoginServiceStatus();
	PumpHttp();
	EXPECT_EQ(Fake->CountRequests(TEXT("GET"), URL(TEXT("health"))), 3);
	EXPECT_EQ(Joins(), 1);
}

TEST_F(OstrelMainMenuSignInTest, ARememberedSignInShowsTheSignedInMenuWithoutJoining)
{
	GameInstance->SetAuthSession(MakeToken(3), TEXT("Ann"));
	ShowMenu();
	EXPECT_EQ(Menu->GetPrimaryActionLabel().ToString(), TEXT("Join the official server"));
	EXPECT_TRUE(Menu->IsPrimaryActionEnabled());
	EXPECT_EQ(Menu->GetAccountLineText().ToString(), TEXT("ACCOUNT  /  Ann"));
	EXPECT_EQ(Joins(), 0);

	// The player chooses to join.
	ASSERT_TRUE(Menu->PrimaryActionButton);
	Menu->PrimaryActionButton->SimulateClick();
	EXPECT_EQ(Joins(), 1);
}
} // namespace
