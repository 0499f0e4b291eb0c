#pragma once

#include "Core/String.h"
#include "CoreUObject/Object.h"

#include "MenuStandIn.generated.h"

class UOstrelGameInstance;

// Plays the main menu's part for a headless client until the game has its menu: it checks the account service when
// the menu would appear, signs in the way it was told (a password, the browser, or the sign-in remembered from an
// earlier run), and once signed in asks the game instance to join the official server, as the menu's join button
// does. It only calls the game instance's operations and listens to its events; everything else is the game's.
UCLASS()
class UMenuStandIn : public UObject
{
	GENERATED_BODY()

public:
	enum class ESignIn : uint8
	{
		Password,
		Browser,
		Remembered,
	};

	void Begin(UOstrelGameInstance* InGameInstance, ESignIn InSignIn, FString InUsername, FString InPassword, FString InSecretsFile);

	UFUNCTION()
	void HandleLoginServiceStatusChanged(bool bOnline, const FString& Message);
	UFUNCTION()
	void HandleLoginSucceeded(const FString& AuthToken, const FString& DisplayName);
	UFUNCTION()
	void HandleLoginFailed(const FString& Reason);

private:
	void SignIn();
	void Join();
	// For the test's leak check only: the secrets this client holds, in a file only this user may read.
	void WriteSecrets() const;

	UOstrelGameInstance* GameInstance = nullptr;
	ESignIn SignInKind = ESignIn::Password;
	FString Username;
	FString Password;
	FString SecretsFile;
	bool bSignInStarted = false;
	bool bJoinStarted = false;
};
