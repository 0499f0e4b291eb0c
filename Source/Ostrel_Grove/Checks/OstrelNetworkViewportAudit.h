#pragma once

// What the two network viewport checks share: the launch switches, the coordination directory the dedicated server
// and the two probe clients meet in, their receipts, and the rules each process checks before it starts playing.
// The processes never talk outside the game's own connection; a receipt file is the only ordering between them.

#include "Core/CoreTypes.h"
#include "Core/Json/JsonObject.h"
#include "Core/Math/IntPoint.h"
#include "Core/Math/Vector.h"
#include "Core/SharedPointer.h"
#include "Core/String.h"
#include "Ostrel_Grove/Social/OstrelChat.h"

class UOstrelItem;

class AOstrelLevelGenerator;
class APawn;
class UWorld;

namespace OstrelNetworkViewportAudit
{
inline constexpr const TCHAR* LoopbackAddress = TEXT("127.0.0.1");
// The private loop-back account service the probes sign in to; the server may also use its second port.
inline constexpr const TCHAR* LoopbackAccountServiceURL = TEXT("https://127.0.0.1:18897/ostrel");
inline constexpr const TCHAR* SecondLoopbackAccountServiceURL = TEXT("https://127.0.0.1:18896/ostrel");
// The audit server's ports are the network probe's (FNetworkProbeDestination); only client role 2 may be pointed at
// the spare one.
// A server key shorter than this is not a real one.
inline constexpr int32 MinimumServerKeyLength = 32;
// The clients' windowed output, which every viewport phase expects.
inline constexpr FIntPoint AuditResolution(1920, 1080);
// Every step machine gives up after this long.
inline constexpr double TimeLimitSeconds = 180.0;

// The authenticated display name the account service gives a client role: "NetworkProbe1" or "NetworkProbe2".
FString GetProbeName(int32 Role);
// The line a client role types on a chat channel.
FString FormatProbeChatLine(EOstrelChatChannel Channel, int32 Role);
// The history entry is the role's probe line on that channel, sent by that role; text and sender ignore ASCII case.
bool MatchesProbeChatLine(const FOstrelChatMessage& Entry, EOstrelChatChannel Channel, int32 Role);
// The history holds the probe lines of both roles on the channel.
bool HasBothProbeChatLines(const TArray<FOstrelChatMessage>& History, EOstrelChatChannel Channel);
// What the chat diagnostics tell of one received entry: its channel and length, whether its text is a role's probe
// line on the entry's own channel and whether a role sent it. The text itself stays out of the report.
TSharedRef<FJsonObject> DescribeChatEntry(const FOstrelChatMessage& Entry);
// The chat diagnostics at a step: every entry of the chat history that typing last used, oldest first, described as
// above; none when typed chat never ran (no history).
TSharedRef<FJsonObject> BuildChatDiagnostics(int32 Step, const TArray<FOstrelChatMessage>* History);

// The coordination directory the command line names (NetworkViewportTrial= 1 to 99 and an absolute
// NetworkViewportCoord= outside ProjectDirectory), normalised: slashes only, no trailing slash except on a root, "."
// and ".." collapsed. Empty when any of that fails.
FString ResolveCoordinationDirectory(const TCHAR* CommandLine, const FString& ProjectDirectory);
// The same for this process, resolved afresh at every call.
FString ResolveCoordinationDirectory();
bool CoordinationDirectoryExists();

// A receipt exists when the directory resolves and holds a file of that name directly.
bool ReceiptExists(const FString& Name);
// False when the directory does not resolve or the file cannot be saved.
bool WriteReceipt(const FString& Name, const TSharedRef<FJsonObject>& Receipt);
// {"ready": true}, the receipt of a plain checkpoint.
TSharedRef<FJsonObject> MakeReadyReceipt();
// One JSON object in pretty form, saved whole: 8-bit text when every character is below 128, UTF-16 otherwise.
bool WriteCoordinationJson(const FString& Path, const TSharedRef<FJsonObject>& Object);

// A position or velocity as the audit's reports write it: "X=%3.3f Y=%3.3f Z=%3.3f".
FString FormatVector(const FVector& Value);

// The engine's first world that runs as a dedicated server.
UWorld* FindDedicatedServerWorld();

// The stable level id of the theme in the survivor's own level state; empty without one.
FString GetPlayerLevel(const AOstrelLevelGenerator& Generator, APawn* Survivor);

// NetworkViewportRole= as given; 0 when absent or not a number.
int32 ParseRole(const TCHAR* CommandLine);
// The graphics preset the clients apply first (NetworkViewportQuality=, default 0); -1 when it is not a number.
int32 ParseQuality(const TCHAR* CommandLine);

// An item the inventory fixture can hand out: used up by its Use, and holding a stack of Count in one slot.
bool IsStackableConsumable(const UOstrelItem& Item, int32 Count);
// How many of the fixture's item the first survivor holds at an inventory step: the pickup's three at the first,
// one fewer after the Use and one fewer again after the drop; -1 outside those steps.
int32 GetExpectedInventoryCount(int32 Step, int32 Baseline);
// The item's durability came back through a reconnect unchanged, within 0.0001.
bool IsSameDurability(float Restored, float Remembered);
// The inventory screen still shows a request on its way to the server.
bool IsRequestingStatus(const FString& Status);

// What the client check finds before it starts.
struct FClientInvocation
{
	bool bHasWorld = false;
	bool bHasGameInstance = false;
	bool bProbeSignIn = false;
	int32 Role = 0;
	FString MasterServerAddress;
	int32 MasterServerPort = -1;
	FString LoginApiBaseURL;
	bool bCoordinationDirectoryExists = false;
};
// A probe client of role 1 or 2 pointed only at the loop-back server and account service, with a directory to meet in.
bool IsPrivateLoopbackClient(const FClientInvocation& Invocation);
// The information line the client check records before it judges its invocation.
FString FormatReadinessLine(const FClientInvocation& Invocation);

// The gameplay water capture runs on client role 2 alone, rendering and with sound, and replaces every other phase.
bool IsStandaloneWaterCaptureClient(int32 Role, const TCHAR* CommandLine);

// What the server check finds before it starts.
struct FServerInvocation
{
	bool bServerSwitch = false;
	bool bDedicatedServerWithGameMode = false;
	FString AuthorisedServerIP;
	FString LoginDatabaseURL;
	FString LoginDatabaseServerKey;
	bool bCoordinationDirectoryExists = false;
};
// A dedicated server of the game that trusts only the loop-back address and account service, with a real key.
bool IsLoopbackServerFixture(const FServerInvocation& Invocation);
} // namespace OstrelNetworkViewportAudit
