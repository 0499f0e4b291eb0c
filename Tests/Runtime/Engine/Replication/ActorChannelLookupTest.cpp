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

	// Slot, when given, is the actor's: the server opens channels so during its pass.
	void Open(int32 ActorIndex, int32 Slot = INDEX_NONE)
	{
		FActorChannel Channel;
		Channel.ChIndex = NextChIndex++;
		Channel.Actor = Actors[ActorIndex];
		Connection->AddActorChannel(std::move(Channel), Slot);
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

// The server looks the relevant actors up through their slots each frame while channels of other actors open (with
// their slots or without) and close, the channel store grows and compacts, and slots pass to other actors: each
// look-up must find what the plain look-up finds.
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
		switch (Random() % 5)
		{
		case 0:
			if (!Connection->FindActorChannel(Actors[ActorIndex]))
			{
				Open(ActorIndex);
			}
			break;
		case 4:
			if (!Connection->FindActorChannel(Actors[ActorIndex]))
			{
				Open(ActorIndex, SlotOf[ActorIndex]);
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
			Connection->ForgetSlot(SlotOf[ActorIndex]);
			Connection->ForgetSlot(SlotOf[Other]);
			break;
		}
		default:
			break;
		}
		// Only the actors due in a pass are looked up: the others' look-ups wait, perhaps through slots changing hands.
		for (int32 Index = 0; Index < Actors.Num(); ++Index)
		{
			if (Random() % 2 == 0)
			{
				ASSERT_EQ(Connection->FindActorChannel(Actors[Index], SlotOf[Index]), Connection->FindActorChannel(Actors[Index]))
					<< "step " << Step << ", actor " << Index;
			}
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

// An actor leaves replication (its slot is freed), comes back under another slot and gets its channel there, then
// leaves again and comes back under its first slot: that slot must not answer with what it found before.
TEST_F(FActorChannelLookupTest, FreedSlotForgetsWhatItFound)
{
	EXPECT_EQ(Connection->FindActorChannel(Actors[0], 3), nullptr);
	Connection->ForgetSlot(3);
	Open(0, 5);
	EXPECT_NE(Connection->FindActorChannel(Actors[0], 5), nullptr);
	Connection->ForgetSlot(5);
	EXPECT_EQ(Connection->FindActorChannel(Actors[0], 3), Connection->FindActorChannel(Actors[0]));
	EXPECT_NE(Connection->FindActorChannel(Actors[0], 3), nullptr);
}
