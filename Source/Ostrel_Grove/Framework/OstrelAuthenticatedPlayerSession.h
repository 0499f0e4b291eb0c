#pragma once

#include "Core/String.h"
#include "CoreUObject/CoreUObject.h"

#include "OstrelAuthenticatedPlayerSession.generated.h"

// The identity the account database confirmed for one admitted player, as the game mode stored it.
USTRUCT(BlueprintType)
struct FOstrelAuthenticatedPlayerSession
{
	GENERATED_BODY()

	// The player's network address as the connection reports it.
	UPROPERTY(BlueprintReadOnly, Category = "Ostrel|Admission")
	FString PlayerAddress;
	// Surrounding white space removed.
	UPROPERTY(BlueprintReadOnly, Category = "Ostrel|Admission")
	FString AccountId;
	UPROPERTY(BlueprintReadOnly, Category = "Ostrel|Admission")
	FString DisplayName;
	UPROPERTY(BlueprintReadOnly, Category = "Ostrel|Admission")
	bool bLoginDatabaseValidated = false;
	// Platform-clock second at which the record was stored.
	UPROPERTY(BlueprintReadOnly, Category = "Ostrel|Admission")
	double LoginValidatedAtSeconds = 0.0;
};
