/*
 * Converts IPv4 addresses between text and host-order numbers. Parse works on locals and writes
 * OutAddress as its last step; text without a port gives port 0, which IsValid reports as false.
 */
#include "Net/NetAddress.h"

#include <arpa/inet.h>

bool FNetAddress::Parse(const FString& Text, FNetAddress& OutAddress)
{
	FString Host = Text.TrimStartAndEnd();
	uint32 ParsedPort = 0;
	FString HostPart;
	FString PortPart;
	if (Host.Split(TEXT(":"), &HostPart, &PortPart, ESearchCase::CaseSensitive, ESearchDir::FromEnd))
	{
		// Five digits at most keep Atoi within range: 99999 still converts and is then refused by
		// the limit below.
		if (PortPart.IsEmpty() || PortPart.Len() > 5)
		{
			return false;
		}
		for (const TCHAR Unit : PortPart.View())
		{
			if (!FChar::IsDigit(Unit))
			{
				return false;
			}
		}
		ParsedPort = static_cast<uint32>(FCString::Atoi(*PortPart));
		if (ParsedPort > 65535)
		{
			return false;
		}
		Host = HostPart;
	}
	uint32 ParsedIp = 0;
	if (Host.Equals(FString(TEXT("localhost")), ESearchCase::IgnoreCase))
	{
		ParsedIp = LoopbackIp;
	}
	else
	{
		in_addr Binary{};
		if (Host.IsEmpty() || inet_pton(AF_INET, Host.ToUtf8().c_str(), &Binary) != 1)
		{
			return false;
		}
		// inet_pton stores network byte order, while Ip is kept in host order.
		ParsedIp = ntohl(Binary.s_addr);
	}
	OutAddress = FNetAddress(ParsedIp, static_cast<uint16>(ParsedPort));
	return true;
}

FString FNetAddress::ToIpString() const
{
	return FString::Printf(TEXT("%u.%u.%u.%u"), (Ip >> 24) & 0xFF, (Ip >> 16) & 0xFF, (Ip >> 8) & 0xFF, Ip & 0xFF);
}

FString FNetAddress::ToString() const
{
	return ToIpString() + FString::Printf(TEXT(":%u"), static_cast<uint32>(Port));
}
