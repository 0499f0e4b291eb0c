#pragma once

#include "Core/Map.h"
#include "Core/String.h"

// The server's account of remote calls it refuses (a call on an actor the sender does not own, a function the
// sender may not call, a component that does not replicate): a client can send thousands a second, so each
// connection gets a few log lines a period and one summary line for the rest, all connections together a capped
// number of lines a period with one summary for what the cap held back, and a connection that keeps sending calls
// it may not make is closed.
class FRemoteCallRefusals
{
public:
	struct FSettings
	{
		double PeriodSeconds = 10.0;
		int32 LinesPerConnection = 3;
		int32 LinesPerPeriod = 30;
		// Refusals of one connection within one period after which it is closed.
		int32 CloseAfter = 100;
	};

	enum class EVerdict : uint8
	{
		// Write the refusal's own line.
		Log,
		// Counted; a summary tells of it later.
		Quiet,
		// The connection keeps doing it: close it (the refusals say so in one line).
		Close,
	};

	FRemoteCallRefusals() = default;
	explicit FRemoteCallRefusals(const FSettings& InSettings) : Settings(InSettings) {}

	// Counts one refused call from the connection at Address ("ip:port").
	EVerdict Refuse(const FString& Address, double Now);
	// Writes the summaries of the periods that have ended and forgets connections that went quiet.
	void Flush(double Now);

private:
	struct FConnectionPeriod
	{
		double StartTime = 0.0;
		int32 Refused = 0;
		int32 Logged = 0;
		bool bClosed = false;
	};

	// Starts a new period of the cap for all connections once the last one has ended, with its summary.
	void RollPeriod(double Now);
	// True when one more line fits in this period's cap for all connections.
	bool TakeLine(double Now);
	void FlushConnection(const FString& Address, const FConnectionPeriod& Period, double Now);

	FSettings Settings;
	TMap<FString, FConnectionPeriod> Connections;
	double PeriodStart = 0.0;
	int32 LinesThisPeriod = 0;
	int32 HeldBack = 0;
};
