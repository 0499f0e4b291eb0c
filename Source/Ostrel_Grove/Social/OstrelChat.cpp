/*
 * Carries text chat between players through a component owned by each player state. On the server,
 * a sent line passes the participant check, the rate limit and the text check, and is then handed
 * to the chat component of each receiver in reach. That component's client side keeps a short
 * history and refreshes the widget, while notices tell the sender what happened. The tick ties the
 * widget to the sign-in state: it appears for the local signed-in player and is removed, along
 * with the history, when that state is lost.
 */
#include "Ostrel_Grove/Social/OstrelChat.h"

#include "Engine/Components/SceneComponent.h"
#include "Engine/GameFramework/PlayerController.h"
#include "Engine/World/ActorIterator.h"
#include "Engine/World/World.h"
#include "Ostrel_Grove/Framework/OstrelPlayerState.h"
#include "Ostrel_Grove/Player/OstrelPlayer.h"
#include "Ostrel_Grove/Social/OstrelVoiceChat.h"
#include "Ostrel_Grove/UI/OstrelChatUI.h"

#include <cmath>
#include <cwctype>
#include <locale.h>

namespace
{
const TCHAR* const NotJoinedNotice = TEXT("Message not sent: wait until your player has finished joining or changing levels.");
const TCHAR* const WaitNotice = TEXT("Please wait before sending another message.");
constexpr int32 WidgetZOrder = 5;

// Control characters, zero-width and direction marks, bidirectional embeddings, overrides and isolates: none may
// stand in a chat line.
bool IsForbiddenCharacter(TCHAR Unit)
{
	return Unit <= 0x1F || Unit == 0x7F || (Unit >= 0x200B && Unit <= 0x200F) || (Unit >= 0x202A && Unit <= 0x202E) ||
		   (Unit >= 0x2066 && Unit <= 0x2069);
}

// White space as the C library's Unicode classification has it, independent of the process's own locale.
bool IsWideWhitespace(TCHAR Unit)
{
	// Created once on first use and kept for the life of the process. If the system lacks this
	// locale, the engine's own test is used instead.
	static const locale_t Utf8Locale = newlocale(LC_CTYPE_MASK, "C.UTF-8", static_cast<locale_t>(nullptr));
	return Utf8Locale ? iswspace_l(static_cast<wint_t>(Unit), Utf8Locale) != 0 : FChar::IsWhitespace(Unit);
}

// Only A to Z are folded, so the result does not depend on a locale. Accented letters must match
// exactly.
bool EqualsIgnoringAsciiCase(const FString& A, const FString& B)
{
	if (A.Len() != B.Len())
	{
		return false;
	}
	const auto Lower = [](TCHAR C) { return C >= u'A' && C <= u'Z' ? static_cast<TCHAR>(C - u'A' + u'a') : C; };
	for (int32 Index = 0; Index < A.Len(); ++Index)
	{
		if (Lower(A[Index]) != Lower(B[Index]))
		{
			return false;
		}
	}
	return true;
}

bool IsFinite(const FVector& Position)
{
	return std::isfinite(Position.X) && std::isfinite(Position.Y) && std::isfinite(Position.Z);
}

// Signed in: the game's player state with a validated login, an account id and a loaded server profile.
const AOstrelPlayerState* AsSignedIn(const APlayerState* PlayerState)
{
	const AOstrelPlayerState* OstrelState = Cast<AOstrelPlayerState>(PlayerState);
	const bool bSignedIn = OstrelState && OstrelState->IsLoginDatabaseValidated() && !OstrelState->GetAccountId().IsEmpty() &&
						   OstrelState->HasServerProfileSnapshot();
	return bSignedIn ? OstrelState : nullptr;
}

} // namespace

#include <cmath>

UOstrelChat::UOstrelChat(const FObjectInitializer& ObjectInitializer) : Super(ObjectInitializer)
{
	// The server and client calls below travel through this component, which requires it to be
	// replicated.
	SetIsReplicatedByDefault(true);
	PrimaryComponentTick.bCanEverTick = true;
	// The tick only looks after the widget, so twice a second is enough.
	PrimaryComponentTick.TickInterval = 0.5f;
}

// A forbidden character rejects the whole line instead of being removed, so even a tab at the end
// fails. Spaces around the text are trimmed: "  hi  " becomes "hi", and a line of spaces becomes
// empty and is refused. OutClean may hold text that is too long when the result is false, so it
// must not be used then.
bool UOstrelChat::SanitizeMessage(const FString& Raw, FString& OutClean)
{
	OutClean.Reset();
	// Bounds the work of the scans below before any character is read.
	if (Raw.Len() > MaxRawLength)
	{
		return false;
	}
	for (int32 Index = 0; Index < Raw.Len(); ++Index)
	{
		if (IsForbiddenCharacter(Raw[Index]))
		{
			return false;
		}
	}
	int32 First = 0;
	int32 End = Raw.Len();
	while (First < End && IsWideWhitespace(Raw[First]))
	{
		++First;
	}
	while (End > First && IsWideWhitespace(Raw[End - 1]))
	{
		--End;
	}
	OutClean = Raw.Mid(First, End - First);
	return OutClean.Len() >= 1 && OutClean.Len() <= MaxMessageLength;
}

// A token bucket that refills by one token a second up to MaxSendTokens, each send costing one.
// With 0.4 tokens left, a call 0.7 seconds later finds 1.1, succeeds and leaves 0.1.
bool UOstrelChat::TryConsumeSendToken(double Now)
{
	if (!std::isfinite(Now))
	{
		return false;
	}
	// A negative time means that no call has been made yet, so there is nothing to refill.
	if (LastSendTime >= 0.0)
	{
		SendTokens = FMath::Min(SendTokens + FMath::Max(Now - LastSendTime, 0.0), MaxSendTokens);
	}
	// Moves forward on refused calls too, since their refill has already been added. It does not
	// move back, so a clock that steps backwards cannot earn the same time twice.
	LastSendTime = FMath::Max(LastSendTime, Now);
	if (SendTokens >= 1.0)
	{
		SendTokens -= 1.0;
		return true;
	}
	return false;
}

bool UOstrelChat::IsActiveParticipant(const APlayerState* PlayerState)
{
	// Chat and voice admit the same players.
	return UOstrelVoiceChat::IsActiveParticipant(PlayerState);
}

// Falls back to the world origin when there is no pawn or root component.
FVector UOstrelChat::GetPlayerPosition(const APlayerState& PlayerState)
{
	const APawn* Pawn = PlayerState.GetPawn();
	const USceneComponent* Root = Pawn ? Pawn->GetRootComponent() : nullptr;
	return Root ? Root->GetComponentLocation() : FVector::ZeroVector;
}

// An empty level id matches nothing, not even another empty one. A distance exactly at the limit
// is still in range.
bool UOstrelChat::IsWithinLocalRange(const FString& LevelIdA, const FVector& PositionA, const FString& LevelIdB, const FVector& PositionB)
{
	return !LevelIdA.IsEmpty() && EqualsIgnoringAsciiCase(LevelIdA, LevelIdB) && IsFinite(PositionA) && IsFinite(PositionB) &&
		   FVector::DistSquared(PositionA, PositionB) <= LocalRangeSquared;
}

void UOstrelChat::ServerSend_Implementation(EOstrelChatChannel Channel, const FString& Text)
{
	// The sender is whoever owns this component: the connection that called it, never a name the client gave.
	const APlayerState* Sender = GetOwner<APlayerState>();
	if (!IsActiveParticipant(Sender))
	{
		ClientNotice(NotJoinedNotice);
		return;
	}
	const UWorld* World = GetWorld();
	const double Now = World ? World->GetTimeSeconds() : 0.0;
	// The token is spent before the text is checked, so rejected lines count against the rate
	// limit as well.
	if (!TryConsumeSendToken(Now))
	{
		// The wait notice has its own interval, so repeated sends do not each cause a reply.
		if (Now - LastWaitNoticeTime >= WaitNoticeInterval)
		{
			LastWaitNoticeTime = Now;
			ClientNotice(WaitNotice);
		}
		return;
	}
	FOstrelChatMessage Message;
	// The channel arrives from the client and may hold a value outside the enum.
	const bool bKnownChannel = Channel == EOstrelChatChannel::Local || Channel == EOstrelChatChannel::Global;
	if (!bKnownChannel || !SanitizeMessage(Text, Message.Text))
	{
		ClientNotice(UOstrelChatUI::LengthNotice);
		return;
	}
	Message.Channel = Channel;
	Message.Sender = CastChecked<AOstrelPlayerState>(Sender)->GetAuthenticatedDisplayName();
	ClientNotice(SentNotice(Channel, Route(*Sender, Message)));
}

// Delivers the line to the sender as well, but leaves the sender out of the returned count.
int32 UOstrelChat::Route(const APlayerState& Sender, const FOstrelChatMessage& Message) const
{
	const AOstrelPlayerState& SenderState = *CastChecked<AOstrelPlayerState>(&Sender);
	const FVector SenderPosition = GetPlayerPosition(SenderState);
	int32 OtherReceivers = 0;
	for (TActorIterator<AOstrelPlayerState> It(GetWorld()); It; ++It)
	{
		const AOstrelPlayerState* Receiver = AsSignedIn(*It);
		// Receivers need a valid pawn for both channels, although only the local one compares
		// positions.
		const AOstrelPlayer* ReceiverPawn = Receiver ? Receiver->GetPawn<AOstrelPlayer>() : nullptr;
		if (!IsValid(ReceiverPawn))
		{
			continue;
		}
		if (Message.Channel == EOstrelChatChannel::Local &&
			!IsWithinLocalRange(SenderState.GetLastKnownLevelId(), SenderPosition, Receiver->GetLastKnownLevelId(), GetPlayerPosition(*Receiver)))
		{
			continue;
		}
		UOstrelChat* ReceiverChat = Receiver->FindComponentByClass<UOstrelChat>();
		if (!ReceiverChat)
		{
			continue;
		}
		ReceiverChat->ClientReceive(Message);
		if (Receiver != &SenderState)
		{
			++OtherReceivers;
		}
	}
	return OtherReceivers;
}

FString UOstrelChat::SentNotice(EOstrelChatChannel Channel, int32 OtherReceivers)
{
	const bool bGlobal = Channel == EOstrelChatChannel::Global;
	// The count excludes the sender, so zero means nobody else got the line. A count of 1 on the
	// local channel reads "Sent to 1 other connected player within 30 m on this level."
	if (OtherReceivers == 0)
	{
		return bGlobal ? TEXT("Sent. No other connected players are on this server.")
					   : TEXT("Sent. No other connected players are within 30 m on this level. Try Global.");
	}
	return FString::Printf(TEXT("Sent to %d other connected player%s%s."), OtherReceivers, OtherReceivers == 1 ? TEXT("") : TEXT("s"),
		bGlobal ? TEXT(" on this server") : TEXT(" within 30 m on this level"));
}

void UOstrelChat::ClientReceive_Implementation(const FOstrelChatMessage& Message)
{
	History.Add(Message);
	if (History.Num() > MaxHistory)
	{
		// Drops the oldest lines, which stand at the front.
		History.RemoveAt(0, History.Num() - MaxHistory);
	}
	if (View)
	{
		View->RefreshHistory();
	}
}

void UOstrelChat::ClientNotice_Implementation(const FString& Text)
{
	if (View)
	{
		View->ShowNotice(FText::FromString(Text));
	}
}

// Null unless the owner's controller is local to this machine, which keeps the widget off other
// players' copies of the component.
APlayerController* UOstrelChat::GetLocalOwningController() const
{
	const APlayerState* PlayerState = GetOwner<APlayerState>();
	APlayerController* Controller = PlayerState ? PlayerState->GetPlayerController() : nullptr;
	return Controller && Controller->IsLocalController() ? Controller : nullptr;
}

// Does nothing, without a notice, if the mouse cursor is showing, the widget does not exist yet or
// the pawn is not accepting input.
void UOstrelChat::BeginChatEntry(EOstrelChatChannel Channel)
{
	APlayerController* Controller = GetLocalOwningController();
	if (!Controller || Controller->ShouldShowMouseCursor() || !View)
	{
		return;
	}
	AOstrelPlayer* Player = Controller->GetPawn<AOstrelPlayer>();
	if (!Player || !Player->CanAcceptGameplayInput())
	{
		return;
	}
	Player->CancelMovementActions();
	View->OpenChat(Channel);
}

void UOstrelChat::TickComponent(float DeltaTime, ELevelTick TickType, FActorComponentTickFunction* ThisTickFunction)
{
	Super::TickComponent(DeltaTime, TickType, ThisTickFunction);
	const bool bSignedIn = AsSignedIn(GetOwner<APlayerState>()) != nullptr;
	if (View && !bSignedIn)
	{
		RemoveWidget();
		return;
	}
	// Polling covers a sign-in or controller that becomes available late: each tick tries again
	// until the widget exists.
	if (View || !bSignedIn || IsNetMode(NM_DedicatedServer))
	{
		return;
	}
	if (APlayerController* Controller = GetLocalOwningController())
	{
		ShowWidget(*Controller);
	}
}

void UOstrelChat::ShowWidget(APlayerController& Controller)
{
	UOstrelChatUI* Widget = CreateWidget<UOstrelChatUI>(&Controller);
	if (!Widget)
	{
		return;
	}
	// The widget needs its link to this component before RefreshHistory is called on it.
	Widget->Chat = this;
	View = Widget;
	Widget->AddToViewport(WidgetZOrder);
	Widget->RefreshHistory();
}

// View must not be null, which both callers check. The history is cleared too, so a later sign-in
// starts with an empty chat.
void UOstrelChat::RemoveWidget()
{
	View->CloseChat();
	View->RemoveFromParent();
	View = nullptr;
	History.Reset();
}

void UOstrelChat::EndPlay(const EEndPlayReason::Type EndPlayReason)
{
	// The widget must not stay on screen bound to a component that is going away.
	if (View)
	{
		RemoveWidget();
	}
	Super::EndPlay(EndPlayReason);
}
