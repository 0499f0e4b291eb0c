#pragma once

#include "Engine/Components/ActorComponent.h"

#include "OstrelChat.generated.h"

// The two text chat channels: nearby players on the same level, or everyone on the server.
UENUM(BlueprintType)
enum class EOstrelChatChannel : uint8
{
	Local,
	Global,
};

// A player's text chat, hosted by the player state so that it exists on the server and on every client.
UCLASS()
class UOstrelChat : public UActorComponent
{
	GENERATED_BODY()

public:
	explicit UOstrelChat(const FObjectInitializer& ObjectInitializer = FObjectInitializer::Get());

	float GetSendTokens() const { return SendTokens; }
	double GetLastSendTokenTime() const { return LastSendTokenTime; }
	double GetLastRateLimitNoticeTime() const { return LastRateLimitNoticeTime; }

private:
	// The send rate limiter starts with a full burst and no refill yet; the notice time lies far enough back that the
	// first "please wait" notice is never suppressed.
	float SendTokens = 4.0f;
	double LastSendTokenTime = -1.0;
	double LastRateLimitNoticeTime = -10.0;
};
