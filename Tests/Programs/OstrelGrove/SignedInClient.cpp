// A game client that joins the way a signed-in player does: the join credential and connection key that the account
// service granted are read from a ticket file (deleted once read: the key is a secret), become the game instance's
// pending join, and the credential goes on the travel address as its EncryptionToken option. Everything else is the
// game's own launch code. The client logs when its player first controls a pawn, so that a test can tell an admitted
// player from one still held by the server.
//   OstrelGroveSignedInClient <host:port[?options]> -JoinTicket=<file> [-ExitAfterSeconds=N ...]
// The ticket file is the account service's join reply: {"join_token": "...", "encryption_key": "<Base64>"}.

#include "Core/Base64.h"
#include "Core/FileHelper.h"
#include "Core/Json/JsonSerializer.h"
#include "Core/Logging.h"
#include "Core/PlatformTime.h"
#include "CoreUObject/Casts.h"
#include "Engine/GameFramework/Engine.h"
#include "Engine/GameFramework/GameEngine.h"
#include "Engine/GameFramework/Pawn.h"
#include "Engine/GameFramework/PlayerController.h"
#include "Engine/World/Ticker.h"
#include "Launch.h"
#include "Ostrel_Grove/Framework/OstrelGameInstance.h"

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

namespace
{
constexpr int ExitCodeBadTicket = 3;
// As long as the game keeps a credential after the service granted it.
constexpr double CredentialLifetimeSeconds = 30.0;
const char TicketSwitch[] = "-JoinTicket=";

struct FJoinTicket
{
	FString JoinToken;
	TArray<uint8> Key;
};

bool ReadTicket(const std::string& Path, FJoinTicket& OutTicket)
{
	FString Text;
	const bool bRead = FFileHelper::LoadFileToString(Text, *FString(Path.c_str()));
	std::error_code Ignored;
	std::filesystem::remove(Path, Ignored);
	TSharedPtr<FJsonObject> Reply;
	if (!bRead || !FJsonSerializer::Deserialize(TJsonReaderFactory<>::Create(Text), Reply) || !Reply.IsValid())
	{
		return false;
	}
	FString EncodedKey;
	return Reply->TryGetStringField(TEXT("join_token"), OutTicket.JoinToken) && !OutTicket.JoinToken.IsEmpty()
		&& Reply->TryGetStringField(TEXT("encryption_key"), EncodedKey) && FBase64::Decode(EncodedKey, OutTicket.Key);
}

UOstrelGameInstance* GetGameInstance()
{
	const UGameEngine* Engine = Cast<UGameEngine>(GEngine);
	return Engine ? Cast<UOstrelGameInstance>(Engine->GameInstance) : nullptr;
}

// Every frame: hands the ticket over as soon as the game instance exists (before any reply of the server can ask for
// the key, as the core ticker runs before the worlds), then waits for the first pawn.
void WatchJoin(FJoinTicket Ticket)
{
	FTSTicker::GetCoreTicker().AddTicker(TEXT("SignedInClient"), 0.0f,
		[Ticket = std::move(Ticket), bHandedOver = false](float) mutable
		{
			UOstrelGameInstance* GameInstance = GetGameInstance();
			if (!GameInstance)
			{
				return true;
			}
			if (!bHandedOver)
			{
				GameInstance->JoinToken = Ticket.JoinToken;
				GameInstance->JoinEncryptionKey = Ticket.Key;
				GameInstance->JoinCredentialExpiresAt = FPlatformTime::Seconds() + CredentialLifetimeSeconds;
				std::memset(Ticket.Key.GetData(), 0, Ticket.Key.Num());
				bHandedOver = true;
			}
			const APlayerController* Controller = GameInstance->GetFirstLocalPlayerController();
			// Only a pawn the server gave counts, not one of the menu the client is sent back to.
			const APawn* Pawn = Controller && Controller->GetNetMode() == NM_Client ? Controller->GetPawn() : nullptr;
			if (!Pawn)
			{
				return true;
			}
			const FVector Location = Pawn->GetActorLocation();
			UE_LOG(LogTemp, Display, TEXT("Signed-in client controls %s at X=%.1f Y=%.1f Z=%.1f."), *Pawn->GetName(), Location.X,
				Location.Y, Location.Z);
			return false;
		});
}
} // namespace

int main(int ArgC, char* ArgV[])
{
	std::vector<std::string> Args;
	std::string TicketPath;
	for (int Index = 0; Index < ArgC; ++Index)
	{
		const std::string Arg = ArgV[Index];
		if (Arg.rfind(TicketSwitch, 0) == 0)
		{
			TicketPath = Arg.substr(sizeof(TicketSwitch) - 1);
			continue;
		}
		Args.push_back(Arg);
	}
	FJoinTicket Ticket;
	if (Args.size() < 2 || Args[1].empty() || Args[1][0] == '-' || TicketPath.empty() || !ReadTicket(TicketPath, Ticket))
	{
		std::fprintf(stderr, "usage: %s <host:port[?options]> -JoinTicket=<account service join reply> [options]\n", ArgV[0]);
		return ExitCodeBadTicket;
	}
	Args[1] += "?EncryptionToken=" + std::string(Ticket.JoinToken.ToUtf8());
	WatchJoin(std::move(Ticket));

	std::vector<const char*> Argv;
	for (const std::string& Arg : Args)
	{
		Argv.push_back(Arg.c_str());
	}
	return GuardedMain(static_cast<int32>(Argv.size()), Argv.data());
}
