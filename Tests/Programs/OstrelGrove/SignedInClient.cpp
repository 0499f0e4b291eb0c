// A game client that signs in and joins the official server the way a player does from the main menu, with the menu
// played by UMenuStandIn until the game has its own: the account service health check, then a password sign-in, a
// browser sign-in (the game opens the approval page through xdg-open; a test puts its own opener first on PATH), or
// the sign-in the game remembered from an earlier browser sign-in, then the game instance's join with its encrypted
// travel. Everything else is the game's own launch code. The client logs when its player first controls a pawn, so
// that a test can tell an admitted player from one still held by the server, and every inventory the server
// replicated to it, so that a test can compare what the player holds. Every second it reports where its pawn stands,
// on which level and layer, and how many rooms of that layer it has built. With -WalkEast the player holds its
// movement input toward +X from the moment it may move until it arrives in another level.
//   OstrelGroveSignedInClient -SignIn=password -SignInUser=<name> -SignInPasswordFile=<file> [-WalkEast] [options]
//   OstrelGroveSignedInClient -SignIn=browser|remembered [-WalkEast] [options]
// The password file is deleted once read. -SignInSecretsOut=<file> writes the session token, join credential and
// connection key this client held to that file (0600), so that a test can show they appear nowhere else.

#include "Core/Base64.h"
#include "Core/FileHelper.h"
#include "Core/Json/JsonSerializer.h"
#include "Core/Logging.h"
#include "CoreUObject/Casts.h"
#include "Engine/GameFramework/Engine.h"
#include "Engine/GameFramework/GameEngine.h"
#include "Engine/GameFramework/Character.h"
#include "Engine/GameFramework/Pawn.h"
#include "Engine/GameFramework/PlayerController.h"
#include "Engine/Movement/CharacterMovementComponent.h"
#include "Engine/World/ActorIterator.h"
#include "Engine/World/Ticker.h"
#include "Engine/World/World.h"
#include "Launch.h"
#include "InventoryText.h"
#include "MenuStandIn.h"
#include "Ostrel_Grove/Framework/OstrelGameInstance.h"
#include "Ostrel_Grove/Generation/OstrelLevelGenerator.h"
#include "Ostrel_Grove/Items/OstrelInventory.h"
#include "Ostrel_Grove/Player/OstrelPlayer.h"

#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <string>
#include <unistd.h>
#include <vector>

namespace
{
constexpr int ExitCodeBadArguments = 3;

struct FOptions
{
	UMenuStandIn::ESignIn SignIn = UMenuStandIn::ESignIn::Password;
	FString Username;
	FString Password;
	FString SecretsFile;
	bool bWalkEast = false;
};

UOstrelGameInstance* GetGameInstance()
{
	const UGameEngine* Engine = Cast<UGameEngine>(GEngine);
	return Engine ? Cast<UOstrelGameInstance>(Engine->GameInstance) : nullptr;
}

bool ReadPasswordFile(const std::string& Path, FString& OutPassword)
{
	FString Text;
	const bool bRead = FFileHelper::LoadFileToString(Text, *FString::FromUtf8(Path));
	std::error_code Ignored;
	std::filesystem::remove(Path, Ignored);
	OutPassword = Text.TrimEnd();
	return bRead && !OutPassword.IsEmpty();
}

// Takes this program's own switches out of the arguments; false when they do not make a sign-in.
bool ParseOptions(std::vector<std::string>& Args, FOptions& Out)
{
	std::string Kind;
	std::string PasswordFile;
	std::vector<std::string> Kept;
	for (const std::string& Arg : Args)
	{
		const auto Take = [&Arg](const char* Switch, std::string& Value) {
			const size_t Length = std::strlen(Switch);
			if (Arg.compare(0, Length, Switch) != 0)
			{
				return false;
			}
			Value = Arg.substr(Length);
			return true;
		};
		std::string User;
		std::string Secrets;
		if (Take("-SignIn=", Kind) || Take("-SignInPasswordFile=", PasswordFile))
		{
			continue;
		}
		if (Arg == "-WalkEast")
		{
			Out.bWalkEast = true;
			continue;
		}
		if (Take("-SignInUser=", User))
		{
			Out.Username = FString::FromUtf8(User);
			continue;
		}
		if (Take("-SignInSecretsOut=", Secrets))
		{
			Out.SecretsFile = FString::FromUtf8(Secrets);
			continue;
		}
		Kept.push_back(Arg);
	}
	Args = Kept;
	if (Kind == "browser" || Kind == "remembered")
	{
		Out.SignIn = Kind == "browser" ? UMenuStandIn::ESignIn::Browser : UMenuStandIn::ESignIn::Remembered;
		return true;
	}
	return Kind == "password" && !Out.Username.IsEmpty() && ReadPasswordFile(PasswordFile, Out.Password);
}

// The generator of the client's world, which builds the rooms this client sees.
const AOstrelLevelGenerator* FindGenerator(UWorld* World)
{
	TActorIterator<AOstrelLevelGenerator> It(World);
	return It ? *It : nullptr;
}

// The level of the pawn as this client knows it; "none" before its theme state has arrived.
FString GetLevelName(const AOstrelLevelGenerator* Generator, const APawn& Pawn)
{
	const FPlayerThemeState* State = Generator ? Generator->FindPlayerThemeState(&Pawn) : nullptr;
	return State ? State->CurrentTheme.ToSoftObjectPath().GetAssetName() : FString(TEXT("none"));
}

// "at X=.. Y=.. Z=.. walking on layer L of <level>, N rooms of that layer built"
FString DescribePlace(const APawn& Pawn)
{
	const FVector Location = Pawn.GetActorLocation();
	const ACharacter* Character = Cast<ACharacter>(&Pawn);
	const bool bWalking = Character && Character->GetCharacterMovement() && Character->GetCharacterMovement()->IsMovingOnGround();
	const AOstrelLevelGenerator* Generator = FindGenerator(Pawn.GetWorld());
	const FPlayerThemeState* State = Generator ? Generator->FindPlayerThemeState(&Pawn) : nullptr;
	const int32 Layer = State ? State->LayerIndex : 0;
	const FString Level = GetLevelName(Generator, Pawn);
	int32 Rooms = 0;
	if (Generator)
	{
		for (const TPair<int64, FRoomData>& Entry : Generator->LoadedRooms)
		{
			Rooms += Entry.Value.LayerIndex == Layer ? 1 : 0;
		}
	}
	return FString::Printf(TEXT("at X=%.1f Y=%.1f Z=%.1f %s on layer %d of %s, %d rooms of that layer built"), Location.X, Location.Y,
		Location.Z, bWalking ? TEXT("walking") : TEXT("not walking"), Layer, *Level, Rooms);
}

// What the client reports of the pawn the server gave: the pawn once, each inventory the player holds and, every
// second, its place.
class FPlayedPawn
{
public:
	void Tick(APawn& Pawn, float DeltaSeconds, bool bWalkEast)
	{
		if (bWalkEast)
		{
			WalkEast(Pawn);
		}
		SinceReport += DeltaSeconds;
		if (SinceReport >= 1.0f)
		{
			SinceReport = 0.0f;
			UE_LOG(LogTemp, Display, TEXT("Signed-in client stands %s."), *DescribePlace(Pawn));
		}
		if (&Pawn != LastPawn)
		{
			LastPawn = &Pawn;
			const FVector Location = Pawn.GetActorLocation();
			UE_LOG(LogTemp, Display, TEXT("Signed-in client controls %s at X=%.1f Y=%.1f Z=%.1f."), *Pawn.GetName(), Location.X,
				Location.Y, Location.Z);
		}
		const AOstrelPlayer* Player = Cast<AOstrelPlayer>(&Pawn);
		if (Player && Player->Inventory)
		{
			const FString Held = DescribeInventory(*Player->Inventory);
			if (Held != LastHeld)
			{
				LastHeld = Held;
				UE_LOG(LogTemp, Display, TEXT("Signed-in client holds: %s."), *Held);
			}
		}
	}

private:
	// Holds the input toward +X in the level the walk began in; once the pawn is in another level it stands.
	void WalkEast(APawn& Pawn)
	{
		const FString Level = GetLevelName(FindGenerator(Pawn.GetWorld()), Pawn);
		if (WalkLevel.IsEmpty() && Level != TEXT("none"))
		{
			WalkLevel = Level;
		}
		if (Level == WalkLevel)
		{
			Pawn.AddMovementInput(FVector(1.0, 0.0, 0.0), 1.0f);
		}
	}

	const APawn* LastPawn = nullptr;
	FString LastHeld;
	float SinceReport = 0.0f;
	FString WalkLevel;
};

// Every frame: starts the menu's part once the game instance and the menu's player exist, then plays the pawn the
// server gives.
void RunMenu(FOptions Options)
{
	FTSTicker::GetCoreTicker().AddTicker(TEXT("MenuStandIn"), 0.0f,
		[Options = std::move(Options), Menu = static_cast<UMenuStandIn*>(nullptr), Played = FPlayedPawn()](float DeltaSeconds) mutable
		{
			UOstrelGameInstance* GameInstance = GetGameInstance();
			const APlayerController* Controller = GameInstance ? GameInstance->GetFirstLocalPlayerController() : nullptr;
			if (!Controller)
			{
				return true;
			}
			if (!Menu)
			{
				Menu = NewObject<UMenuStandIn>(GetTransientPackage());
				Menu->AddToRoot();
				Menu->Begin(GameInstance, Options.SignIn, Options.Username, Options.Password, Options.SecretsFile);
				Options.Password.Empty();
			}
			// Only a pawn the server gave counts, not one of the menu the client is sent back to.
			if (APawn* Pawn = Controller->GetNetMode() == NM_Client ? Controller->GetPawn() : nullptr)
			{
				Played.Tick(*Pawn, DeltaSeconds, Options.bWalkEast);
			}
			return true;
		});
}
} // namespace

void UMenuStandIn::Begin(UOstrelGameInstance* InGameInstance, ESignIn InSignIn, FString InUsername, FString InPassword, FString InSecretsFile)
{
	GameInstance = InGameInstance;
	SignInKind = InSignIn;
	Username = std::move(InUsername);
	Password = std::move(InPassword);
	SecretsFile = std::move(InSecretsFile);
	GameInstance->OnLoginServiceStatusChanged.AddDynamic(this, &UMenuStandIn::HandleLoginServiceStatusChanged);
	GameInstance->OnLoginSucceeded.AddDynamic(this, &UMenuStandIn::HandleLoginSucceeded);
	GameInstance->OnLoginFailed.AddDynamic(this, &UMenuStandIn::HandleLoginFailed);
	UE_LOG(LogTemp, Display, TEXT("Menu stand-in: %s at start."),
		GameInstance->HasAuthSession() ? TEXT("a remembered sign-in was restored") : TEXT("signed out"));
	GameInstance->RequestLoginServiceStatus();
}

void UMenuStandIn::HandleLoginServiceStatusChanged(bool bOnline, const FString& Message)
{
	UE_LOG(LogTemp, Display, TEXT("Menu stand-in: account service %s (%s), joining %s."), bOnline ? TEXT("online") : TEXT("offline"),
		*Message, GameInstance->bLastJoinServiceEnabled ? TEXT("open") : TEXT("closed"));
	if (!bSignInStarted)
	{
		SignIn();
	}
}

void UMenuStandIn::SignIn()
{
	bSignInStarted = true;
	switch (SignInKind)
	{
	case ESignIn::Password:
		GameInstance->RequestLogin(Username, Password);
		Password.Empty();
		break;
	case ESignIn::Browser:
		GameInstance->RequestBrowserLogin();
		break;
	case ESignIn::Remembered:
		if (GameInstance->HasAuthSession())
		{
			Join();
		}
		else
		{
			UE_LOG(LogTemp, Error, TEXT("Menu stand-in: there is no remembered sign-in to join with."));
		}
		break;
	}
}

void UMenuStandIn::HandleLoginSucceeded(const FString& AuthToken, const FString& DisplayName)
{
	UE_LOG(LogTemp, Display, TEXT("Menu stand-in: signed in as %s."), *DisplayName);
	Join();
}

void UMenuStandIn::HandleLoginFailed(const FString& Reason)
{
	UE_LOG(LogTemp, Error, TEXT("Menu stand-in: sign-in failed: %s"), *Reason);
}

void UMenuStandIn::Join()
{
	APlayerController* Controller = GameInstance->GetFirstLocalPlayerController();
	if (bJoinStarted || !Controller || !GameInstance->bLastJoinServiceEnabled)
	{
		return;
	}
	bJoinStarted = true;
	WriteSecrets();
	GameInstance->RequestOfficialServerJoin(Controller, [WeakThis = TWeakObjectPtr<UMenuStandIn>(this)](bool bSuccess, const FString& Message) {
		UE_LOG(LogTemp, Display, TEXT("Menu stand-in: join %s: %s"), bSuccess ? TEXT("granted") : TEXT("refused"), *Message);
		if (bSuccess && WeakThis.IsValid())
		{
			WeakThis->WriteSecrets();
		}
	});
}

void UMenuStandIn::WriteSecrets() const
{
	if (SecretsFile.IsEmpty())
	{
		return;
	}
	const std::string Text = GameInstance->AuthSessionToken.ToUtf8() + "\n" + GameInstance->JoinToken.ToUtf8() + "\n"
		+ (GameInstance->JoinEncryptionKey.IsEmpty() ? std::string() : FBase64::Encode(GameInstance->JoinEncryptionKey).ToUtf8()) + "\n";
	const int File = open(SecretsFile.ToUtf8().c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0600);
	if (File >= 0)
	{
		const ssize_t Ignored = write(File, Text.data(), Text.size());
		(void)Ignored;
		close(File);
	}
}

int main(int ArgC, char* ArgV[])
{
	std::vector<std::string> Args(ArgV, ArgV + ArgC);
	FOptions Options;
	if (!ParseOptions(Args, Options))
	{
		std::fprintf(stderr,
			"usage: %s -SignIn=password -SignInUser=<name> -SignInPasswordFile=<file> | -SignIn=browser | -SignIn=remembered [options]\n",
			ArgV[0]);
		return ExitCodeBadArguments;
	}
	RunMenu(std::move(Options));
	std::vector<const char*> Argv;
	for (const std::string& Arg : Args)
	{
		Argv.push_back(Arg.c_str());
	}
	return GuardedMain(static_cast<int32>(Argv.size()), Argv.data());
}
