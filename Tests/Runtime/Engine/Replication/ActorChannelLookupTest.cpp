#include "Runtime/Engine/Replication/ReplicationTestTypes.h"

#include "CoreUObject/Package.h"
#include "CoreUObject/UObjectGlobals.h"
#include "Engine/Replication/NetConnection.h"

#include <gtest/gtest.h>

#include <random>

namespace
{
class FActorChannelLookupTest : public ::testing::Test
{
protected:
	void SetUp() override
	{
		Connection = NewObject<UNetConnection>(GetTransientPackage());
		for (int32 Index = 0; Index < 40; ++Index)
		{
			Actors.Add(NewObject<AReplTestActor>(GetTransientPackage()));
		}
	}

	void Open(int32 ActorIndex)
	{
		FActorChannel Channel;
		Channel.ChIndex = NextChIndex++;
		Channel.Actor = Actors[ActorIndex];
		Connection->AddActorChannel(std::move(Channel));
	}

	void Close(int32 ActorIndex)
	{
		if (const FActorChannel* Channel = Connection->FindActorChannel(Actors[ActorIndex]))
		{
			Connection->RemoveActorChannel(Channel->ChIndex);
		}
	}

	UNetConnection* Connection = nullptr;
	TArray<AReplTestActor*> Actors;
	uint32 NextChIndex = 1;
};
} // namespace

// The server looks every relevant actor up through its slot each frame while channels of other actors open and
// close (and the channel store grows and compacts): each look-up must find what the plain look-up finds.
TEST_F(FActorChannelLookupTest, SlotLookUpsFollowChannelsOpeningAndClosingAroundThem)
{
	std::mt19937 Random(7);
	TArray<int32> SlotOf;
	for (int32 Index = 0; Index < Actors.Num(); ++Index)
	{
		SlotOf.Add(Index);
	}
	for (int32 Step = 0; Step < 4000; ++Step)
	{
		const int32 ActorIndex = static_cast<int32>(Random() % Actors.Num());
		switch (Random() % 4)
		{
		case 0:
			if (!Connection->FindActorChannel(Actors[ActorIndex]))
			{
				Open(ActorIndex);
			}
			break;
		case 1:
			Close(ActorIndex);
			break;
		case 2:
		{
			// A slot passes to another actor (the driver reuses the slots of actors that stopped replicating).
			const int32 Other = static_cast<int32>(Random() % Actors.Num());
			std::swap(SlotOf[ActorIndex], SlotOf[Other]);
			break;
		}
		default:
			break;
		}
		for (int32 Index = 0; Index < Actors.Num(); ++Index)
		{
			ASSERT_EQ(Connection->FindActorChannel(Actors[Index], SlotOf[Index]), Connection->FindActorChannel(Actors[Index]))
				<< "step " << Step << ", actor " << Index;
		}
	}
}

// An actor looked up before it had a channel is found once its channel opens, and not once it has closed; a channel
// reopened for it is the new one.
TEST_F(FActorChannelLookupTest, SlotLookUpSeesItsOwnActorsChannelComeAndGo)
{
	constexpr int32 Slot = 3;
	EXPECT_EQ(Connection->FindActorChannel(Actors[0], Slot), nullptr);
	Open(0);
	FActorChannel* First = Connection->FindActorChannel(Actors[0], Slot);
	ASSERT_NE(First, nullptr);
	EXPECT_EQ(First->Actor.Get(), Actors[0]);

	Close(0);
	EXPECT_EQ(Connection->FindActorChannel(Actors[0], Slot), nullptr);

	Open(0);
	FActorChannel* Reopened = Connection->FindActorChannel(Actors[0], Slot);
	ASSERT_NE(Reopened, nullptr);
	EXPECT_EQ(Reopened, Connection->FindActorChannel(Actors[0]));

	Connection->ClearActorChannels();
	EXPECT_EQ(Connection->FindActorChannel(Actors[0], Slot), nullptr);
}
