#pragma once

#include "Core/String.h"

class UOstrelGameInstance;

// The loop-back network probe: a client started with -OstrelNetworkProbe signs in from a private session file and
// joins through the menu's own encrypted join, for audits that run a dedicated server and the account service on
// this machine. The sign-in is used only for that fixed local destination.

// "NetworkProbe/session.json" under the saved folder.
FString GetNetworkProbeSessionPath();
// The official server at 127.0.0.1 on port 17778 or 17779 and the account service at https://127.0.0.1:18897/ostrel,
// compared whole (letter case ignored, nothing trimmed).
bool IsNetworkProbeDestination(const UOstrelGameInstance& GameInstance);
// The session file's token: 1 to 2,048 bytes of a JSON object whose "token" has exactly 43 characters.
bool ReadNetworkProbeSession(const FString& FilePath, FString& OutToken);
