#include "Runtime/Engine/Replication/ReplicationTestSupport.h"

#include "Net/PacketConnection.h"

namespace
{
// Both sides have something to send on every frame: the owner calls the server, the server's actor changes.
class FFramePacketsTest : public FReplicationTest
{
protected:
	void SetUp() override
	{
		FReplicationTest::SetUp();
		AddClient(FString(), TEXT("owner"));
		ServerActor = SpawnServerActor(ServerController(0));
		Run(0.2);
		OwnerCopy = ClientCopy<AReplTestActor>(Clients[0], ServerActor);
		ASSERT_NE(OwnerCopy, nullptr);
		Session.BeforeWorldsTick = [this] {
			++ServerActor->Health;
			OwnerCopy->ServerUnreliableSubmit(ServerActor->Health);
		};
		Run(0.2);
	}

	static int64 PacketsSent(const UNetConnection* Connection) { return Connection->GetPacketConnection()->GetStats().PacketsSent; }

	AReplTestActor* ServerActor = nullptr;
	AReplTestActor* OwnerCopy = nullptr;
};
} // namespace

TEST_F(FFramePacketsTest, EachSideSendsOnePacketPerFrameWithTheAckInIt)
{
	constexpr int32 Frames = 60;
	const UNetConnection* ToClient = ServerDriver->ClientConnections[0];
	const UNetConnection* ToServer = Clients[0].World->GetNetDriver()->ServerConnection;
	const int64 ServerBefore = PacketsSent(ToClient);
	const int64 ClientBefore = PacketsSent(ToServer);

	Run(Frames * (1.0 / 30.0), 1.0 / 30.0);

	// An acknowledgement of its own ahead of each frame's data would double these.
	EXPECT_LE(PacketsSent(ToClient) - ServerBefore, Frames + 2);
	EXPECT_LE(PacketsSent(ToServer) - ClientBefore, Frames + 2);
	EXPECT_GE(ServerActor->ServerReceived.Num(), Frames / 2) << "the owner's calls kept arriving";
}
