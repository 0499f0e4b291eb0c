#pragma once

#include "CoreUObject/ObjectPtr.h"
#include "Engine/GameMode.h"

#include "OstrelGameMode.generated.h"

class UOstrelLevelTheme;

// The game mode of the play map on the dedicated server: it admits, spawns and places players and keeps their
// server-side records. Its configuration comes from [/Script/Ostrel_Grove.OstrelGameMode] in the game
// configuration; the addresses and keys have no built-in value.
UCLASS(Config = Game)
class AOstrelGameMode : public AGameMode
{
	GENERATED_BODY()

public:
	explicit AOstrelGameMode(const FObjectInitializer& ObjectInitializer = FObjectInitializer::Get());

	// Development tools (warps, noclip, test inventory) are honoured only while this is set.
	UPROPERTY(Config, EditDefaultsOnly, Category = "Ostrel|Development")
	bool bAllowDevelopmentTools = false;

	// Theme of the first level, used by the arrival of a new life.
	UPROPERTY(EditAnywhere, BlueprintReadWrite, Category = "Ostrel|Levels")
	TObjectPtr<UOstrelLevelTheme> Level0Theme;

	// The public address this server must have to admit players; empty admits from any address.
	UPROPERTY(Config, VisibleAnywhere, Category = "Ostrel|Admission")
	FString AuthorisedServerIP;
	// Password players must give in their login options; empty asks for none.
	UPROPERTY(Config, VisibleAnywhere, Category = "Ostrel|Admission")
	FString ServerPassword;

	// The account database service and its request paths.
	UPROPERTY(Config, VisibleAnywhere, Category = "Ostrel|Accounts")
	FString LoginDatabaseURL;
	UPROPERTY(Config, VisibleAnywhere, Category = "Ostrel|Accounts")
	FString LoginDatabaseValidatePath = TEXT("validate");
	UPROPERTY(Config, VisibleAnywhere, Category = "Ostrel|Accounts")
	FString LoginDatabaseProfilePath = TEXT("profile");
	UPROPERTY(Config, VisibleAnywhere, Category = "Ostrel|Accounts")
	FString LoginDatabaseSavePath = TEXT("save");
	// Sent as the server key header to the account database; comes from the server's configuration only.
	UPROPERTY(Config, VisibleAnywhere, Category = "Ostrel|Accounts")
	FString LoginDatabaseServerKey;

	// Answers a plain GET with the caller's public IP address as text.
	UPROPERTY(Config, VisibleAnywhere, Category = "Ostrel|Admission")
	FString ServerPublicIPResolveURL = TEXT("https://api.ipify.org");
};
