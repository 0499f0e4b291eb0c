/*
 * Supplies the decisions and the file exchange for a network test with a server and two client
 * roles. Command-line switches give the role, the quality and a coordination directory, and JSON
 * receipts are looked up and written in that directory. A refused directory becomes an empty path,
 * on which the receipt functions return false without touching the disk. The chat helpers build
 * the expected lines and match received ones against the same format, and the invocation checks
 * compare values gathered by the caller with the loopback settings.
 */
#include "Ostrel_Grove/Checks/OstrelNetworkViewportAudit.h"

#include "Core/CommandLine.h"
#include "Core/FileHelper.h"
#include "Core/Json/JsonSerializer.h"
#include "Core/Json/JsonValue.h"
#include "Core/Parse.h"
#include "Core/Paths.h"
#include "Engine/GameFramework/Engine.h"
#include "Engine/World/World.h"
#include "Engine/World/WorldContext.h"
#include "Ostrel_Grove/Framework/OstrelEncryptedJoin.h"
#include "Ostrel_Grove/Generation/OstrelLevelGenerator.h"
#include "Ostrel_Grove/Generation/OstrelLevelTheme.h"
#include "Ostrel_Grove/Items/OstrelItem.h"

namespace OstrelNetworkViewportAudit
{
namespace
{
// A whole decimal number, or false.
bool ParseDecimal(const TCHAR* CommandLine, const TCHAR* Switch, int32& OutValue)
{
	FString Text;
	// Nine digits at most keep the value within int32, as 999999999 fits and ten digits may not.
	// Signs, spaces and points fail the digit test below, and OutValue is left alone on failure.
	if (!FParse::Value(CommandLine, Switch, Text) || Text.IsEmpty() || Text.Len() > 9)
	{
		return false;
	}
	for (int32 Index = 0; Index < Text.Len(); ++Index)
	{
		if (!FChar::IsDigit(Text[Index]))
		{
			return false;
		}
	}
	OutValue = FCString::Atoi(*Text);
	return true;
}

// The part of a normalised absolute path that ".." may never climb out of: "//", "X:/" or "/".
FString RootOf(const FString& Path)
{
	if (Path.StartsWith(TEXT("//")))
	{
		return TEXT("//");
	}
	if (Path.Len() >= 2 && FChar::IsAlpha(Path[0]) && Path[1] == u':')
	{
		return Path.Len() >= 3 && Path[2] == u'/' ? Path.Left(3) : Path.Left(2);
	}
	return TEXT("/");
}

// Runs before the slashes are unified, so it has to know a share path in its backslash form too.
bool IsAbsolute(const FString& Path)
{
	return Path.StartsWith(TEXT("/")) || Path.StartsWith(TEXT("\\\\")) ||
		   (Path.Len() >= 2 && FChar::IsAlpha(Path[0]) && Path[1] == u':');
}

// Slashes only, "." and ".." collapsed below the root, no trailing slash but on a root; false when ".." climbs above it.
bool NormaliseAbsolute(FString& Path)
{
	// Must come first, because RootOf recognises forward slashes alone.
	Path.ReplaceInline(TEXT("\\"), TEXT("/"));
	const FString Root = RootOf(Path);
	FString Rest = Path.RightChop(Root.Len());
	while (Rest.StartsWith(TEXT("/")))
	{
		Rest = Rest.RightChop(1);
	}
	// The root has been taken off, so ".." cannot consume it: "/a/../../b" is handed over as
	// "a/../../b" and refused.
	if (!FPaths::CollapseRelativeDirectories(Rest))
	{
		return false;
	}
	while (Rest.EndsWith(TEXT("/")))
	{
		Rest = Rest.LeftChop(1);
	}
	Path = Root + Rest;
	return true;
}

// Equal counts as inside; letter case is ignored.
bool IsInsideDirectory(const FString& Path, FString Directory)
{
	while (Directory.Len() > 1 && Directory.EndsWith(TEXT("/")))
	{
		Directory = Directory.LeftChop(1);
	}
	if (Path.Equals(Directory, ESearchCase::IgnoreCase))
	{
		return true;
	}
	// The closing slash keeps siblings apart: "/work/game2" starts with "/work/game" but not with
	// "/work/game/".
	const FString Prefix = Directory.EndsWith(TEXT("/")) ? Directory : Directory + TEXT("/");
	return Path.StartsWith(Prefix, ESearchCase::IgnoreCase);
}

FString ReceiptPath(const FString& Name)
{
	const FString Directory = ResolveCoordinationDirectory();
	return Directory.IsEmpty() ? FString() : FPaths::Combine(Directory, Name);
}
} // namespace

// Both switches must be valid. The trial number does not become part of the path, but without one
// from 1 to 99 the result is empty, as it is for a directory that is relative, climbs above its
// root or lies in the project.
FString ResolveCoordinationDirectory(const TCHAR* CommandLine, const FString& ProjectDirectory)
{
	int32 Trial = 0;
	if (!ParseDecimal(CommandLine, TEXT("NetworkViewportTrial="), Trial) || Trial < 1 || Trial > 99)
	{
		return FString();
	}
	FString Directory;
	// The false argument keeps the value from being cut at a separator such as a comma. The order
	// of the tests matters, since NormaliseAbsolute rewrites Directory in place.
	if (!FParse::Value(CommandLine, TEXT("NetworkViewportCoord="), Directory, false) || Directory.IsEmpty() ||
		!IsAbsolute(Directory) || !NormaliseAbsolute(Directory))
	{
		return FString();
	}
	// Compared after normalising, so a path that leads back into the project by way of ".." is
	// caught. The project directory itself is refused too.
	if (IsInsideDirectory(Directory, FPaths::ConvertRelativePathToFull(ProjectDirectory)))
	{
		return FString();
	}
	return Directory;
}

FString ResolveCoordinationDirectory()
{
	return ResolveCoordinationDirectory(FCommandLine::Get(), FPaths::ProjectDir());
}

bool CoordinationDirectoryExists()
{
	const FString Directory = ResolveCoordinationDirectory();
	return !Directory.IsEmpty() && FPaths::DirectoryExists(Directory);
}

bool ReceiptExists(const FString& Name)
{
	const FString Path = ReceiptPath(Name);
	return !Path.IsEmpty() && FPaths::FileExists(Path);
}

bool WriteReceipt(const FString& Name, const TSharedRef<FJsonObject>& Receipt)
{
	const FString Path = ReceiptPath(Name);
	return !Path.IsEmpty() && WriteCoordinationJson(Path, Receipt);
}

TSharedRef<FJsonObject> MakeReadyReceipt()
{
	TSharedRef<FJsonObject> Receipt = MakeShared<FJsonObject>();
	Receipt->SetBoolField(TEXT("ready"), true);
	return Receipt;
}

bool WriteCoordinationJson(const FString& Path, const TSharedRef<FJsonObject>& Object)
{
	FString Text;
	// The text is built in memory first, so a failure here leaves an existing file untouched.
	if (!FJsonSerializer::Serialize(Object, TJsonWriterFactory<>::Create(&Text)))
	{
		return false;
	}
	return FFileHelper::SaveStringToFile(Text, *Path, FFileHelper::EEncodingOptions::AutoDetect);
}

FString FormatVector(const FVector& Value)
{
	// Gives three decimals per axis, for example "X=1.500 Y=0.000 Z=-20.250".
	return FString::Printf(TEXT("X=%3.3f Y=%3.3f Z=%3.3f"), Value.X, Value.Y, Value.Z);
}

// Returns the first match among the engine's worlds, and null when there is no engine or no world
// in dedicated server mode. A context may be null or have no world yet.
UWorld* FindDedicatedServerWorld()
{
	if (!GEngine)
	{
		return nullptr;
	}
	for (const auto& Context : GEngine->GetWorldContexts())
	{
		UWorld* World = Context ? Context->World() : nullptr;
		if (World && World->GetNetMode() == NM_DedicatedServer)
		{
			return World;
		}
	}
	return nullptr;
}

// An empty string stands for a missing pawn, a pawn the generator has no theme state for, or a
// state without a theme.
FString GetPlayerLevel(const AOstrelLevelGenerator& Generator, APawn* Survivor)
{
	FPlayerThemeState State;
	if (!Survivor || !Generator.GetPlayerThemeStateByRef(Survivor, State))
	{
		return FString();
	}
	const UOstrelLevelTheme* Theme = State.CurrentTheme.Get();
	return Theme ? Theme->GetStableLevelId() : FString();
}

// Zero means missing or malformed: "2" gives 2 and "2a" gives 0. The range is left to the callers,
// so 7 comes back as 7.
int32 ParseRole(const TCHAR* CommandLine)
{
	int32 Role = 0;
	return ParseDecimal(CommandLine, TEXT("NetworkViewportRole="), Role) ? Role : 0;
}

// Tells a missing switch, 0, from a malformed one, -1: "high" gives -1, while an explicit 0 looks
// the same as no switch.
int32 ParseQuality(const TCHAR* CommandLine)
{
	FString Text;
	if (!FParse::Value(CommandLine, TEXT("NetworkViewportQuality="), Text))
	{
		return 0;
	}
	int32 Quality = 0;
	return ParseDecimal(CommandLine, TEXT("NetworkViewportQuality="), Quality) ? Quality : -1;
}

bool IsStandaloneWaterCaptureClient(int32 Role, const TCHAR* CommandLine)
{
	// Only a game client opens a renderer, and -nullrhi forbids one.
	const bool bRenders = FParse::Param(CommandLine, TEXT("game")) && !FParse::Param(CommandLine, TEXT("nullrhi"));
	if (Role != 2 || !bRenders || FParse::Param(CommandLine, TEXT("nosound")))
	{
		return false;
	}
	// Each of these switches gives the client another scenario to run, so one of them is enough to
	// rule out the standalone capture.
	for (const TCHAR* Switch : {TEXT("NetworkViewportChat"), TEXT("NetworkViewportInventory"), TEXT("NetworkViewportDoor"),
			 TEXT("NetworkViewportAudio"), TEXT("NetworkViewportRunRoute")})
	{
		if (FParse::Param(CommandLine, Switch))
		{
			return false;
		}
	}
	return true;
}

// The whole count has to fit into a single stack.
bool IsStackableConsumable(const UOstrelItem& Item, int32 Count)
{
	return Item.bUsable && Item.bConsumeOnUse && Item.MaxStackSize >= Count;
}

// The count falls by one with each step: with a baseline of 2, steps 40, 41 and 42 expect 5, 4 and
// 3. Other steps give -1, which no real count can equal.
int32 GetExpectedInventoryCount(int32 Step, int32 Baseline)
{
	constexpr int32 FirstStep = 40;
	constexpr int32 LastStep = 42;
	return Step >= FirstStep && Step <= LastStep ? Baseline + 3 - (Step - FirstStep) : -1;
}

// Subtracts in double so the difference is not rounded to float again. The tolerance itself still
// counts as equal, and a NaN on either side gives false.
bool IsSameDurability(float Restored, float Remembered)
{
	constexpr double Tolerance = 0.0001;
	return FMath::Abs(static_cast<double>(Restored) - static_cast<double>(Remembered)) <= Tolerance;
}

bool IsRequestingStatus(const FString& Status)
{
	return Status.Contains(TEXT("Requesting"), ESearchCase::IgnoreCase);
}

FString GetProbeName(int32 Role)
{
	return FString::Printf(TEXT("NetworkProbe%d"), Role);
}

FString FormatProbeChatLine(EOstrelChatChannel Channel, int32 Role)
{
	// Any channel other than Local is worded as global.
	return FString::Printf(TEXT("Network viewport %s message from player %d"),
		Channel == EOstrelChatChannel::Local ? TEXT("local") : TEXT("global"), Role);
}

bool MatchesProbeChatLine(const FOstrelChatMessage& Entry, EOstrelChatChannel Channel, int32 Role)
{
	return Entry.Channel == Channel && Entry.Text.Equals(FormatProbeChatLine(Channel, Role), ESearchCase::IgnoreCase) &&
		   Entry.Sender.Equals(GetProbeName(Role), ESearchCase::IgnoreCase);
}

// Needs the lines of both roles, so a client must see its own message as well as the other's.
// Order, repeats and unrelated entries make no difference.
bool HasBothProbeChatLines(const TArray<FOstrelChatMessage>& History, EOstrelChatChannel Channel)
{
	const auto HasLineOf = [&History, Channel](int32 Role) {
		return History.ContainsByPredicate(
			[Channel, Role](const FOstrelChatMessage& Entry) { return MatchesProbeChatLine(Entry, Channel, Role); });
	};
	return HasLineOf(1) && HasLineOf(2);
}

// Reports the length and match flags in place of the chat text and sender name. Text and sender
// are judged separately, so a right line under a wrong name can be told apart. The expected text
// follows the entry's own channel, so a local line that arrives as global matches neither player.
TSharedRef<FJsonObject> DescribeChatEntry(const FOstrelChatMessage& Entry)
{
	const auto IsProbeText = [&Entry](int32 Role)
	{ return Entry.Text.Equals(FormatProbeChatLine(Entry.Channel, Role), ESearchCase::IgnoreCase); };
	const auto IsProbeSender = [&Entry](int32 Role) { return Entry.Sender.Equals(GetProbeName(Role), ESearchCase::IgnoreCase); };
	TSharedRef<FJsonObject> Description = MakeShared<FJsonObject>();
	Description->SetNumberField(TEXT("channel"), static_cast<int32>(Entry.Channel));
	Description->SetNumberField(TEXT("text_length"), Entry.Text.Len());
	Description->SetBoolField(TEXT("matches_player1_text"), IsProbeText(1));
	Description->SetBoolField(TEXT("matches_player2_text"), IsProbeText(2));
	Description->SetBoolField(TEXT("sender_is_player1"), IsProbeSender(1));
	Description->SetBoolField(TEXT("sender_is_player2"), IsProbeSender(2));
	return Description;
}

TSharedRef<FJsonObject> BuildChatDiagnostics(int32 Step, const TArray<FOstrelChatMessage>* History)
{
	TArray<TSharedPtr<FJsonValue>> Received;
	// A null history produces the same empty list as a history without messages.
	if (History)
	{
		for (const FOstrelChatMessage& Entry : *History)
		{
			Received.Add(MakeShared<FJsonValueObject>(DescribeChatEntry(Entry)));
		}
	}
	TSharedRef<FJsonObject> Report = MakeShared<FJsonObject>();
	Report->SetNumberField(TEXT("step"), Step);
	Report->SetArrayField(TEXT("received_messages"), Received);
	return Report;
}

bool IsPrivateLoopbackClient(const FClientInvocation& Invocation)
{
	const FNetworkProbeDestination Destination = FNetworkProbeDestination::FromCommandLine(FCommandLine::Get());
	const bool bRole = Invocation.Role == 1 || Invocation.Role == 2;
	// The spare port is open to role 2 alone; role 1 has to use the main server port.
	const bool bPort = Invocation.MasterServerPort == Destination.ServerPort ||
					   (Invocation.Role == 2 && Invocation.MasterServerPort == Destination.SpareServerPort);
	return Invocation.bProbeSignIn && bRole && Invocation.bHasGameInstance &&
		   Invocation.MasterServerAddress.Equals(LoopbackAddress, ESearchCase::IgnoreCase) && bPort &&
		   Invocation.LoginApiBaseURL.Equals(Destination.GetAccountServiceURL(), ESearchCase::IgnoreCase) &&
		   Invocation.bCoordinationDirectoryExists;
}

FString FormatReadinessLine(const FClientInvocation& Invocation)
{
	// Without a game instance the address, port and URL have no source, so both flags print 0 and
	// the port prints -1 whatever the fields hold.
	const bool bLoopback = Invocation.bHasGameInstance && Invocation.MasterServerAddress.Equals(LoopbackAddress, ESearchCase::IgnoreCase);
	const bool bPrivateApi = Invocation.bHasGameInstance &&
		Invocation.LoginApiBaseURL.Equals(FNetworkProbeDestination::FromCommandLine(FCommandLine::Get()).GetAccountServiceURL(), ESearchCase::IgnoreCase);
	return FString::Printf(
		TEXT("Private invocation readiness: world=%d instance=%d role=%d probe=%d loopback=%d port=%d private_api=%d coord_exists=%d"),
		Invocation.bHasWorld ? 1 : 0, Invocation.bHasGameInstance ? 1 : 0, Invocation.Role, Invocation.bProbeSignIn ? 1 : 0,
		bLoopback ? 1 : 0, Invocation.bHasGameInstance ? Invocation.MasterServerPort : -1, bPrivateApi ? 1 : 0,
		Invocation.bCoordinationDirectoryExists ? 1 : 0);
}

bool IsLoopbackServerFixture(const FServerInvocation& Invocation)
{
	const FString TestRunURL = FNetworkProbeDestination::FromCommandLine(FCommandLine::Get()).GetAccountServiceURL();
	// Accepts either of two fixed loopback URLs or the one derived from this run's command line.
	const bool bAccountService = Invocation.LoginDatabaseURL.Equals(LoopbackAccountServiceURL, ESearchCase::IgnoreCase) ||
								 Invocation.LoginDatabaseURL.Equals(SecondLoopbackAccountServiceURL, ESearchCase::IgnoreCase) ||
								 Invocation.LoginDatabaseURL.Equals(TestRunURL, ESearchCase::IgnoreCase);
	return Invocation.bServerSwitch && Invocation.bDedicatedServerWithGameMode &&
		   Invocation.AuthorisedServerIP.Equals(LoopbackAddress, ESearchCase::IgnoreCase) && bAccountService &&
		   Invocation.LoginDatabaseServerKey.Len() >= MinimumServerKeyLength && Invocation.bCoordinationDirectoryExists;
}
} // namespace OstrelNetworkViewportAudit
