/*
 * Signs a client in from a stored token and joins a server through a callback, with nobody
 * pressing the menu's button. The start passes its gates in order: command-line switch,
 * destination, then session file. Only after those is the session set and a ticker started, which
 * polls the login service flags until they allow the join, rule it out or the wait runs too long.
 * Every outcome past the first gate uses up the single attempt this game instance gets.
 */
#include "Ostrel_Grove/Framework/OstrelEncryptedJoin.h"

#include "Core/CommandLine.h"
#include "Core/FileHelper.h"
#include "Core/FileManager.h"
#include "Core/Logging.h"
#include "Core/Parse.h"
#include "Core/Paths.h"
#include "Core/PlatformTime.h"
#include "Engine/World/Ticker.h"
#include "Ostrel_Grove/Framework/OstrelGameInstance.h"
#include "Ostrel_Grove/Framework/OstrelJsonText.h"

namespace
{
constexpr int32 ProbeTokenLength = 43;
constexpr int64 MaxSessionFileBytes = 2048;
constexpr float ReadinessTickSeconds = 0.1f;
constexpr double ReadinessTimeoutSeconds = 30.0;
} // namespace

FString GetNetworkProbeSessionPath()
{
	return FPaths::Combine(FPaths::ProjectSavedDir(), TEXT("NetworkProbe/session.json"));
}

FNetworkProbeDestination FNetworkProbeDestination::FromCommandLine(const TCHAR* CommandLine)
{
	FNetworkProbeDestination Destination;
	// Writes the port only on success, so an absent or refused value leaves the default standing.
	const auto ReadPort = [CommandLine](const TCHAR* Switch, int32& OutPort) {
		FString Text;
		int32 Port = 0;
		// Stopping at 65534 leaves room for the spare port, which is one higher.
		if (FParse::Value(CommandLine, Switch, Text) && Text.IsNumeric() && LexTryParseString(Port, *Text) && Port > 0 && Port < 65535)
		{
			OutPort = Port;
			return true;
		}
		return false;
	};
	// The spare follows only a port that was accepted: 20000 gives 20001, while a refused value
	// keeps the default pair.
	if (ReadPort(TEXT("NetworkProbeServerPort="), Destination.ServerPort))
	{
		Destination.SpareServerPort = Destination.ServerPort + 1;
	}
	ReadPort(TEXT("NetworkProbeAccountPort="), Destination.AccountServicePort);
	return Destination;
}

FString FNetworkProbeDestination::GetAccountServiceURL() const
{
	return FString::Printf(TEXT("https://127.0.0.1:%d/ostrel"), AccountServicePort);
}

bool IsNetworkProbeDestination(const UOstrelGameInstance& GameInstance)
{
	// The command line can move the ports but not the host, which stays loop-back.
	const FNetworkProbeDestination Destination = FNetworkProbeDestination::FromCommandLine(FCommandLine::Get());
	return GameInstance.MasterServerAddress.Equals(TEXT("127.0.0.1"), ESearchCase::IgnoreCase)
		&& (GameInstance.MasterServerPort == Destination.ServerPort || GameInstance.MasterServerPort == Destination.SpareServerPort)
		&& GameInstance.LoginApiBaseURL.Equals(Destination.GetAccountServiceURL(), ESearchCase::IgnoreCase);
}

bool ReadNetworkProbeSession(const FString& FilePath, FString& OutToken)
{
	// Cleared first so that no failure leaves an earlier token in the caller's hands.
	OutToken.Empty();
	const int64 Size = IFileManager::Get().FileSize(*FilePath);
	FString Text;
	// The size is tested before loading, so an oversized file is never read into memory.
	if (Size < 1 || Size > MaxSessionFileBytes || !FFileHelper::LoadFileToString(Text, *FilePath))
	{
		return false;
	}
	const TSharedPtr<FJsonObject> Session = ParseJsonObjectText(Text);
	FString Token;
	if (!Session.IsValid() || !Session->TryGetStringField(TEXT("token"), Token) || Token.Len() != ProbeTokenLength)
	{
		return false;
	}
	OutToken = Token;
	return true;
}

void UOstrelGameInstance::StartNetworkProbeSignIn(UObject* MainMenu, TFunction<void()> ConnectToOfficialServer)
{
	// Returning here leaves the flag unset, so a later call with a valid menu can still start the
	// probe.
	if (bNetworkProbeStarted || !MainMenu || !FParse::Param(FCommandLine::Get(), TEXT("OstrelNetworkProbe")))
	{
		return;
	}
	// Set before the remaining checks, so a rejected destination or session file is not tried
	// again.
	bNetworkProbeStarted = true;
	// Must come before the token is read, so that the token is never put to use for another
	// destination.
	if (!IsNetworkProbeDestination(*this))
	{
		UE_LOG(LogTemp, Error, TEXT("NetworkProbe: rejected non-fixture destination"));
		return;
	}
	FString Token;
	if (!ReadNetworkProbeSession(GetNetworkProbeSessionPath(), Token))
	{
		UE_LOG(LogTemp, Error, TEXT("NetworkProbe: missing or invalid private session file"));
		return;
	}
	SetAuthSession(Token, TEXT("Private network fixture"));

	// Wait for the menu's health check, then join the way the menu's own button does.
	const double Deadline = FPlatformTime::Seconds() + ReadinessTimeoutSeconds;
	// The wait outlasts this call, so the callback is moved into the lambda and the objects are
	// held weakly. Returning true keeps the ticker running; false removes it.
	FTSTicker::GetCoreTicker().AddTicker(TEXT("NetworkProbeReadiness"), ReadinessTickSeconds,
		[WeakThis = TWeakObjectPtr<UOstrelGameInstance>(this), WeakMenu = TWeakObjectPtr<UObject>(MainMenu), Deadline,
			ConnectToOfficialServer = std::move(ConnectToOfficialServer)](float)
		{
			const UOstrelGameInstance* GameInstance = WeakThis.Get();
			if (!GameInstance || !WeakMenu.IsValid())
			{
				return false;
			}
			// The deadline counts only while a request is in flight; a check found finished at 31
			// seconds is still judged by its result.
			if (GameInstance->bLoginServiceStatusRequestInFlight)
			{
				if (FPlatformTime::Seconds() < Deadline)
				{
					return true;
				}
				UE_LOG(LogTemp, Error, TEXT("NetworkProbe: online readiness timed out"));
				return false;
			}
			if (GameInstance->bLastLoginServiceOnline && GameInstance->bLastJoinServiceEnabled)
			{
				UE_LOG(LogTemp, Display, TEXT("NetworkProbe: starting normal encrypted menu join; browser approval not tested"));
				// Returning false straight afterwards keeps the join to a single call.
				ConnectToOfficialServer();
				return false;
			}
			UE_LOG(LogTemp, Error, TEXT("NetworkProbe: online joining unavailable after readiness check"));
			return false;
		});
}
