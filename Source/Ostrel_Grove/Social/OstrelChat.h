#pragma once

#include "Core/Math/Vector.h"
#include "Core/String.h"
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

	// Local range, shared by local chat and voice: A's level id is not empty and equals B's ignoring the case of ASCII
	// letters, A's position is finite, B's has no NaN, and the two are at most 30 m apart (the boundary included).
	static bool IsWithinLocalRange(const FString& LevelIdA, const FVector& PositionA, const FString& LevelIdB, const FVector& PositionB);
	static constexpr double LocalRangeCentimetres = 3000.0;

	// The local player opens the chat text entry on a channel: only on the owning machine, while the mouse cursor is
	// hidden (no menu has it) and the player may act; the player's movement actions are cancelled first, so keys
	// typed into the entry do not keep the survivor walking.
	UFUNCTION(BlueprintCallable, Category = "Chat")
	void BeginChatEntry(EOstrelChatChannel Channel);
	bool IsChatEntryOpen() const { return bChatEntryOpen; }
	EOstrelChatChannel GetChatEntryChannel() const { return ChatEntryChannel; }

	float GetSendTokens() const { return SendTokens; }
	double GetLastSendTokenTime() const { return LastSendTokenTime; }
	double GetLastRateLimitNoticeTime() const { return LastRateLimitNoticeTime; }

private:
	bool bChatEntryOpen = false;
	EOstrelChatChannel ChatEntryChannel = EOstrelChatChannel::Local;
	// The send rate limiter starts with a full burst and no refill yet; the notice time lies far enough back that the
	// first "please wait" notice is never suppressed.
	float SendTokens = 4.0f;
	double LastSendTokenTime = -1.0;
	double LastRateLimitNoticeTime = -10.0;
};
