// The inventory over the network: only its owner receives the stacks, the owner's requests are decided by the server
// and answered to the owner, and a client that sends what no honest client sends loses its connection.

#include "Engine/GameFramework/ActorSpawnParameters.h"
#include "Engine/GameFramework/PlayerController.h"
#include "Engine/Movement/CharacterMovementComponent.h"
#include "Ostrel_Grove/Framework/OstrelGameModeJoinFixture.h"
#include "Ostrel_Grove/Items/OstrelInventory.h"
#include "Ostrel_Grove/Items/OstrelItemPickup.h"
#include "Ostrel_Grove/Player/OstrelPlayer.h"

namespace
{
class OstrelInventoryNetworkTest : public FOstrelGameModeJoinTest
{
protected:
	void SetUp() override
	{
		FOstrelGameModeJoinTest::SetUp();
		Stone = NewObject<UOstrelItem>(GetTransientPackage());
		Stone->ItemId = FName(TEXT("stone"));
		Stone->DisplayName = FText::FromString(TEXT("Stone"));
		Stone->bUsable = true;
		Stone->AddToRoot();
	}

	void TearDown() override
	{
		Stone->RemoveFromRoot();
		FOstrelGameModeJoinTest::TearDown();
	}

	// The first player joined, with three stones in its inventory on the server, and its own pawn on its machine.
	AOstrelPlayer* JoinWithStones()
	{
		APlayerController* ClientPC = JoinAndRelease(0, true);
		ServerPawn = ServerController(0) ? Cast<AOstrelPlayer>(ServerController(0)->GetPawn()) : nullptr;
		if (!ClientPC || !ServerPawn)
		{
			return nullptr;
		}
		EXPECT_EQ(ServerPawn->Inventory->AddItem(Stone, 3, -1.0f), EInventoryResult::Success);
		AOstrelPlayer* OwnPawn = Cast<AOstrelPlayer>(ClientPC->GetPawn());
		EXPECT_TRUE(OwnPawn && RunUntil([OwnPawn] { return OwnPawn->Inventory->Items.Num() == 1; }, 3.0));
		return OwnPawn;
	}

	UOstrelItem* Stone = nullptr;
	AOstrelPlayer* ServerPawn = nullptr;
};

TEST_F(OstrelInventoryNetworkTest, OnlyTheOwnerSeesTheItemsAndTheServerAnswersItsRequests)
{
	AOstrelPlayer* OwnPawn = JoinWithStones();
	ASSERT_NE(OwnPawn, nullptr);
	EXPECT_EQ(OwnPawn->Inventory->Items[0].UniqueId, ServerPawn->Inventory->Items[0].UniqueId);
	EXPECT_EQ(OwnPawn->Inventory->Items[0].StackCount, 3);

	AnswerJoinsAs(2, TEXT("acct-2"), TEXT("Bo"));
	ASSERT_NE(JoinAndRelease(1, false), nullptr);
	ASSERT_TRUE(RunUntil([this] { return ClientCopyIn(Clients[1], ServerPawn) != nullptr; }, 5.0));
	ServerPawn->Inventory->AddItem(Stone, 1, -1.0f);
	RunUntil([] { return false; }, 0.5);
	EXPECT_TRUE(ClientCopyIn(Clients[1], ServerPawn)->Inventory->Items.IsEmpty()) << "another player never sees the items";

	// The owner asks to use its stack: the server decides, and the answer comes back with the request's id.
	// Both copies of the pawn start frozen, waiting for their arrival.
	ASSERT_TRUE(RunUntil([OwnPawn] { return OwnPawn->CanAcceptGameplayInput(); }, 5.0)) << "the arrival completes";
	EXPECT_EQ(ServerPawn->GetCharacterMovement()->MovementMode, MOVE_Walking);
	TArray<FGuid> Answered;
	bool bAnswerSucceeded = false;
	OwnPawn->Inventory->OnActionResult.AddLambda([&](const FGuid& RequestId, const FOstrelItemInstance& Item, bool bSuccess, bool bDrop)
		{
			Answered.Add(RequestId);
			bAnswerSucceeded = bSuccess;
		});
	const FGuid RequestId = FGuid::NewGuid();
	ASSERT_EQ(OwnPawn->Inventory->RequestUseItem(0, RequestId), EInventoryResult::Success);
	ASSERT_TRUE(RunUntil([&Answered] { return !Answered.IsEmpty(); }, 3.0));
	RunUntil([] { return false; }, 0.2);
	ASSERT_EQ(Answered.Num(), 1) << "one answer per request";
	EXPECT_EQ(Answered[0], RequestId);
	EXPECT_TRUE(bAnswerSucceeded);
	EXPECT_EQ(ServerPawn->Inventory->CountItemsOfType(Stone), 3) << "one of four used";
}

// Even through a pickup its connection owns, a client picks up only for its own pawn, never for another player's.
TEST_F(OstrelInventoryNetworkTest, AClientCannotPickUpForAnotherPlayersPawn)
{
	AOstrelPlayer* OwnPawn = JoinWithStones();
	ASSERT_NE(OwnPawn, nullptr);
	AnswerJoinsAs(2, TEXT("acct-2"), TEXT("Bo"));
	ASSERT_NE(JoinAndRelease(1, false), nullptr);
	AOstrelPlayer* OtherServerPawn = Cast<AOstrelPlayer>(ServerController(1)->GetPawn());
	ASSERT_NE(OtherServerPawn, nullptr);
	OtherServerPawn->GetCharacterMovement()->SetMovementMode(MOVE_Walking);
	ServerPawn->GetCharacterMovement()->SetMovementMode(MOVE_Walking);

	FActorSpawnParameters Params;
	Params.Owner = ServerController(0);
	AOstrelItemPickup* Pickup = World->SpawnActor<AOstrelItemPickup>(OtherServerPawn->GetActorLocation(), FRotator::ZeroRotator, Params);
	ASSERT_NE(Pickup, nullptr);
	Pickup->InitializePickup(Stone, 1, -1.0f);
	ASSERT_TRUE(RunUntil([this, Pickup, OtherServerPawn]
		{ return ClientCopyIn(Clients[0], Pickup) != nullptr && ClientCopyIn(Clients[0], OtherServerPawn) != nullptr; }, 5.0));
	ClientCopyIn(Clients[0], Pickup)->ServerPickup(ClientCopyIn(Clients[0], OtherServerPawn));
	RunUntil([] { return false; }, 0.5);
	EXPECT_FALSE(Pickup->IsActorBeingDestroyed()) << "the request named a pawn of another connection";
	EXPECT_TRUE(OtherServerPawn->Inventory->Items.IsEmpty());
	EXPECT_TRUE(Clients[0].Driver->IsConnectedToServer());
}

// One forged request per run: what the client sends and the call the server names when it closes the connection.
struct FForgedRequest
{
	const char* Name;
	void (*Send)(UOstrelInventory& Inventory, UOstrelItem* Item);
	const TCHAR* Call;
};

class OstrelInventoryForgedRequestTest : public OstrelInventoryNetworkTest, public ::testing::WithParamInterface<FForgedRequest>
{
};

TEST_P(OstrelInventoryForgedRequestTest, ClosesTheSendersConnectionAndChangesNothing)
{
	AOstrelPlayer* OwnPawn = JoinWithStones();
	ASSERT_NE(OwnPawn, nullptr);
	GetParam().Send(*OwnPawn->Inventory, Stone);
	ASSERT_TRUE(RunUntil([this] { return !Clients[0].Driver->GetConnectionFailure().IsEmpty(); }, 3.0));
	EXPECT_TRUE(Clients[0].Driver->GetConnectionFailure().Contains(GetParam().Call));
	EXPECT_EQ(ServerPawn->Inventory->CountItemsOfType(Stone), 3);
}

INSTANTIATE_TEST_SUITE_P(RequestsNoHonestClientSends, OstrelInventoryForgedRequestTest,
	::testing::Values(
		FForgedRequest{"ZeroItemId", [](UOstrelInventory& Inventory, UOstrelItem*) { Inventory.ServerUseItem(FGuid(), FGuid::NewGuid()); },
			TEXT("ServerUseItem")},
		FForgedRequest{"ZeroDropRequestId",
			[](UOstrelInventory& Inventory, UOstrelItem*) { Inventory.ServerDropItem(Inventory.Items[0].UniqueId, 1, FGuid()); },
			TEXT("ServerDropItem")},
		FForgedRequest{"AskingForItems", [](UOstrelInventory& Inventory, UOstrelItem* Item) { Inventory.ServerAddItem(Item, 5); },
			TEXT("ServerAddItem")},
		FForgedRequest{"SwapPastTheSlots", [](UOstrelInventory& Inventory, UOstrelItem*) { Inventory.ServerSwapSlots(0, Inventory.MaxSlots); },
			TEXT("ServerSwapSlots")}),
	[](const ::testing::TestParamInfo<FForgedRequest>& Info) { return std::string(Info.param.Name); });
} // namespace
