#pragma once

#include "Core/String.h"

class UOstrelGameInstance;

// The loop-back network probe: a client started with -OstrelNetworkProbe signs in from a private session file and
// joins through the menu's own encrypted join, for audits that run a dedicated server and the account service on
// this machine. The sign-in is used only for that fixed local destination.

// "NetworkProbe/session.json" under the saved folder.
FString GetNetworkProbeSessionPath();
// The loop-back destination the probe accepts: the fixed local-play ports, unless a test run that took free ports names
// its own with -NetworkProbeServerPort= (the spare server port is the next one) and -NetworkProbeAccountPort=.
struct FNetworkProbeDestination
{
	int32 ServerPort = 17778;
	int32 SpareServerPort = 17779;
	int32 AccountServicePort = 18897;

	static FNetworkProbeDestination FromCommandLine(const TCHAR* CommandLine);
	// "https://127.0.0.1:<AccountServicePort>/ostrel".
	FString GetAccountServiceURL() const;
};

// The official server at 127.0.0.1 on the destination's server or spare port and the account service at its URL,
// compared whole (letter case ignored, nothing trimmed).
bool IsNetworkProbeDestination(const UOstrelGameInstance& GameInstance);
// The session file's token: 1 to 2,048 bytes of a JSON object whose "token" has exactly 43 characters.
bool ReadNetworkProbeSession(const FString& FilePath, FString& OutToken);
