// Datagrams from a connected peer: the packet header, the bunches and the channels they open, in clear.
#include "Net/LoopbackNetwork.h"
#include "Net/PacketConnection.h"

#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* Data, size_t Size)
{
	FLoopbackNetwork Network;
	const std::unique_ptr<FLoopbackTransport> Server = Network.CreateEndpoint(7777);
	const std::unique_ptr<FLoopbackTransport> Client = Network.CreateEndpoint();
	const TSharedRef<FPacketConnection> Connection =
		MakeShared<FPacketConnection>(*Server, Client->GetLocalAddress(), true, FPacketConnectionSettings(), 1.0);
	Connection->ChannelFactory = [](FPacketConnection& Owner, uint32 Index, FName ChName) {
		return std::make_unique<FNetChannel>(Owner, Index, ChName, false);
	};
	// The input is cut into datagrams at each 0xFF 0x00 pair, so one run can carry several packets.
	size_t Start = 0;
	for (size_t Index = 0; Index <= Size; ++Index)
	{
		if (Index == Size || (Index + 1 < Size && Data[Index] == 0xFF && Data[Index + 1] == 0x00))
		{
			Connection->ReceivedRawPacket(Data + Start, static_cast<int32>(Index - Start), 1.0 + 0.01 * static_cast<double>(Start));
			Start = Index + 2;
			++Index;
		}
	}
	Connection->Tick(2.0);
	return 0;
}
