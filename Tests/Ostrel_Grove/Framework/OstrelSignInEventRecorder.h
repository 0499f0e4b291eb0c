#pragma once

#include "CoreUObject/Object.h"
#include "Ostrel_Grove/Framework/OstrelGameInstance.h"

#include <string>
#include <vector>

#include "OstrelSignInEventRecorder.generated.h"

// Listens to a game instance's four sign-in events as the main menu does and writes each down in order, as
// "succeeded <token> <name>", "failed <reason>", "cleared" or "status <online|offline> <message>".
UCLASS()
class USignInEventRecorder : public UObject
{
	GENERATED_BODY()

public:
	void Listen(UOstrelGameInstance* GameInstance)
	{
		GameInstance->OnLoginSucceeded.AddDynamic(this, &USignInEventRecorder::HandleLoginSucceeded);
		GameInstance->OnLoginFailed.AddDynamic(this, &USignInEventRecorder::HandleLoginFailed);
		GameInstance->OnAuthSessionCleared.AddDynamic(this, &USignInEventRecorder::HandleAuthSessionCleared);
		GameInstance->OnLoginServiceStatusChanged.AddDynamic(this, &USignInEventRecorder::HandleLoginServiceStatusChanged);
	}

	UFUNCTION()
	void HandleLoginSucceeded(const FString& AuthToken, const FString& DisplayName)
	{
		Events.push_back("succeeded " + AuthToken.ToUtf8() + " " + DisplayName.ToUtf8());
	}
	UFUNCTION()
	void HandleLoginFailed(const FString& Reason) { Events.push_back("failed " + Reason.ToUtf8()); }
	UFUNCTION()
	void HandleAuthSessionCleared() { Events.push_back("cleared"); }
	UFUNCTION()
	void HandleLoginServiceStatusChanged(bool bOnline, const FString& Message)
	{
		Events.push_back(std::string("status ") + (bOnline ? "online " : "offline ") + Message.ToUtf8());
	}

	// The events so far, which are then forgotten.
	std::vector<std::string> Take()
	{
		std::vector<std::string> Taken;
		Taken.swap(Events);
		return Taken;
	}

	std::vector<std::string> Events;
};
