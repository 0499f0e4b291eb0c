#pragma once

#include "Core/Array.h"
#include "Core/Math/Vector.h"
#include "Core/String.h"
#include "CoreUObject/ObjectPtr.h"
#include "Engine/Components/ActorComponent.h"

#include "OstrelChat.generated.h"

class APlayerController;
class APlayerState;
class UOstrelChatUI;

// The two text chat channels: nearby players on the same level, or everyone on the server.
UENUM(BlueprintType)
enum class EOstrelChatChannel : uint8
{
	Local,
	Global,
};

// One delivered chat line. The server fills the sender from the sender's verified identity, never from the client.
USTRUCT(BlueprintType)
struct FOstrelChatMessage
{
	GENERATED_BODY()

	UPROPERTY()
	EOstrelChatChannel Channel = EOstrelChatChannel::Local;
	UPROPERTY()
	FString Sender;
	UPROPERTY()
	FString Text;
};

// A player's text chat, hosted by the player state so that it exists on the server and on every client. The owning
// client sends through its own component; the server checks the sender, the send rate, the text and the channel,
// delivers the line to every player that qualifies and answers the sender with a notice. On the owning client the
// component keeps the received lines and creates and removes the chat widget as the player signs in and out.
UCLASS()
class UOstrelChat : public UActorComponent
{
	GENERATED_BODY()

public:
	explicit UOstrelChat(const FObjectInitializer& ObjectInitializer = FObjectInitializer::Get());

	static constexpr int32 MaxHistory = 100;
	static constexpr int32 MaxRawLength = 512;
	static constexpr int32 MaxMessageLength = 280;
	static constexpr double MaxSendTokens = 4.0;
	static constexpr double WaitNoticeInterval = 2.0;
	// 30 m, squared, in cm².
	static constexpr double LocalRangeSquared = 9000000.0;

	// The owning client's chat widget while it exists; null everywhere else.
	UPROPERTY(Transient)
	TObjectPtr<UOstrelChatUI> View;
	// The lines this client received, oldest first; owning client only.
	UPROPERTY(Transient)
	TArray<FOstrelChatMessage> History;
	// Server side: the send rate limit. The first check does not refill; the wait-notice time lies far enough back
	// that the first "please wait" is never suppressed.
	double LastSendTime = -1.0;
	double SendTokens = MaxSendTokens;
	double LastWaitNoticeTime = -10.0;

	// Cleans one chat line: refuses raw text over 512 UTF-16 units or holding a control, zero-width or
	// bidirectional formatting character (so a line can neither break nor pose as another speaker), then trims the
	// white space and accepts 1 to 280 units. OutClean is emptied first.
	static bool SanitizeMessage(const FString& Raw, FString& OutClean);
	// The per-sender budget: up to 4 messages at once, then one more per second of game time.
	bool TryConsumeSendToken(double Now);
	// A signed-in player (validated login, account id, loaded profile) controlling a player character that can
	// accept gameplay input.
	static bool IsActiveParticipant(const APlayerState* PlayerState);
	// Where a player stands for chat and voice: its pawn's root component, or the origin without one.
	static FVector GetPlayerPosition(const APlayerState& PlayerState);
	// The same level (ASCII letter case ignored) and within 30 m, boundary included; an empty level id is never in
	// range, nor is a position that is not finite.
	static bool IsWithinLocalRange(const FString& LevelIdA, const FVector& PositionA, const FString& LevelIdB, const FVector& PositionB);

	// The local player opens the chat text entry on a channel: only on the owning machine, while the widget exists,
	// the mouse cursor is hidden (no menu has it) and the player may act; the player's movement actions are
	// cancelled first, so keys typed into the entry do not keep the survivor walking.
	UFUNCTION(BlueprintCallable, Category = "Chat")
	void BeginChatEntry(EOstrelChatChannel Channel);

	UFUNCTION(Server, Reliable)
	void ServerSend(EOstrelChatChannel Channel, const FString& Text);
	virtual void ServerSend_Implementation(EOstrelChatChannel Channel, const FString& Text);
	UFUNCTION(Client, Reliable)
	void ClientReceive(const FOstrelChatMessage& Message);
	virtual void ClientReceive_Implementation(const FOstrelChatMessage& Message);
	UFUNCTION(Client, Reliable)
	void ClientNotice(const FString& Text);
	virtual void ClientNotice_Implementation(const FString& Text);

	void TickComponent(float DeltaTime, ELevelTick TickType, FActorComponentTickFunction* ThisTickFunction) override;
	void EndPlay(const EEndPlayReason::Type EndPlayReason) override;

private:
	// Delivers a checked line to every qualifying player and returns how many of them are not the sender.
	int32 Route(const APlayerState& Sender, const FOstrelChatMessage& Message) const;
	static FString SentNotice(EOstrelChatChannel Channel, int32 OtherReceivers);
	APlayerController* GetLocalOwningController() const;
	void ShowWidget(APlayerController& Controller);
	void RemoveWidget();
};
