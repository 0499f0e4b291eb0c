#include "Engine/Replication/RemoteCallRefusals.h"

#include "Core/Logging.h"
#include "Core/Math/MathUtility.h"
#include "Net/NetLog.h"

FRemoteCallRefusals::EVerdict FRemoteCallRefusals::Refuse(const FString& Address, double Now)
{
	Flush(Now);
	FConnectionPeriod* Period = Connections.Find(Address);
	if (!Period)
	{
		Period = &Connections.Add(Address, FConnectionPeriod{Now, 0, 0, false});
	}
	++Period->Refused;
	if (Period->bClosed)
	{
		return EVerdict::Quiet;
	}
	if (Period->Refused >= Settings.CloseAfter)
	{
		Period->bClosed = true;
		UE_LOG(LogNet, Warning, TEXT("Closing the connection of %s: %d remote calls it may not make in %.0f s."), *Address, Period->Refused,
			FMath::Max(Now - Period->StartTime, 0.0));
		return EVerdict::Close;
	}
	if (Period->Refused <= Settings.LinesPerConnection && TakeLine(Now))
	{
		++Period->Logged;
		return EVerdict::Log;
	}
	return EVerdict::Quiet;
}

void FRemoteCallRefusals::Flush(double Now)
{
	RollPeriod(Now);
	TArray<FString> Ended;
	for (auto& Pair : Connections)
	{
		if (Now - Pair.Value.StartTime >= Settings.PeriodSeconds)
		{
			Ended.Add(Pair.Key);
		}
	}
	for (const FString& Address : Ended)
	{
		FlushConnection(Address, Connections[Address], Now);
		Connections.Remove(Address);
	}
}

void FRemoteCallRefusals::FlushConnection(const FString& Address, const FConnectionPeriod& Period, double Now)
{
	// A closed connection's line already told of its refusals.
	const int32 Unlogged = Period.Refused - Period.Logged;
	if (Unlogged > 0 && !Period.bClosed && TakeLine(Now))
	{
		UE_LOG(LogNet, Warning, TEXT("%d more remote calls from %s were refused in the last %.0f s."), Unlogged, *Address,
			Now - Period.StartTime);
	}
}

void FRemoteCallRefusals::RollPeriod(double Now)
{
	if (Now - PeriodStart < Settings.PeriodSeconds)
	{
		return;
	}
	if (HeldBack > 0)
	{
		UE_LOG(LogNet, Warning, TEXT("%d lines of refused remote calls were not logged in the last %.0f s."), HeldBack, Now - PeriodStart);
	}
	PeriodStart = Now;
	LinesThisPeriod = 0;
	HeldBack = 0;
}

bool FRemoteCallRefusals::TakeLine(double Now)
{
	RollPeriod(Now);
	if (LinesThisPeriod < Settings.LinesPerPeriod)
	{
		++LinesThisPeriod;
		return true;
	}
	++HeldBack;
	return false;
}
