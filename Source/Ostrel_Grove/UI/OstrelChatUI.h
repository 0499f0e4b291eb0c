#pragma once

#include "Core/Map.h"
#include "Core/Text.h"
#include "CoreUObject/ObjectPtr.h"
#include "CoreUObject/WeakObjectPtr.h"
#include "Ostrel_Grove/Social/OstrelChat.h"
#include "Ostrel_Grove/UI/OstrelFrameRateSample.h"
#include "UMG/Blueprint/UserWidget.h"

#include "OstrelChatUI.generated.h"

class AOstrelPlayerState;
class SButton;
class SEditableTextBox;
class SScrollBox;
class STextBlock;
class SVerticalBox;
class UOstrelVoiceChat;

// The local player's chat and nearby-voice panel during play, built in code. Closed, it stays on screen without
// taking input: the key hints, the own voice status, the newest chat lines, the last notice, and in the corner the
// player's level and position and, when the user asks for it, the frame rate. Open, it adds the channel switch, the
// nearby voice players with their mute buttons, the text input and Send and Close, and takes the input while the
// game keeps running. The player state's chat component creates and removes it.
UCLASS()
class UOstrelChatUI : public UUserWidget
{
	GENERATED_BODY()

public:
	UOstrelChatUI() = default;

	static const TCHAR* const LengthNotice;
	static constexpr int32 VisibleHistoryLines = 6;
	static constexpr float PositionInterval = 0.25f;
	static constexpr float RosterInterval = 0.5f;

	UPROPERTY(Transient)
	TObjectPtr<UOstrelChat> Chat;
	EOstrelChatChannel Channel = EOstrelChatChannel::Local;
	bool bOpen = false;

	TSharedPtr<SEditableTextBox> InputBox;
	TSharedPtr<STextBlock> HistoryText;
	TSharedPtr<STextBlock> NoticeText;
	TSharedPtr<SScrollBox> HistoryScroll;
	TSharedPtr<SVerticalBox> ChatControls;
	TSharedPtr<SVerticalBox> VoiceRoster;
	TSharedPtr<SScrollBox> RosterScroll;

	// The players the roster shows, in order, and the row and mute button built for each.
	TArray<TWeakObjectPtr<AOstrelPlayerState>> RosterPlayers;
	TMap<TWeakObjectPtr<AOstrelPlayerState>, TSharedPtr<SWidget>> RosterRows;
	TMap<TWeakObjectPtr<AOstrelPlayerState>, TSharedPtr<SButton>> RosterMuteButtons;

	FText PositionText;
	float PositionTimer = 0.0f;
	float RosterTimer = 0.0f;
	FFrameRateSample FrameRateSample;

	// Opens text entry on the channel and moves the input to the interface.
	void OpenChat(EOstrelChatChannel InChannel);
	// Back to the compact panel and to game input; the notice stays.
	void CloseChat();
	// Sends the typed line when it is valid and closes; otherwise says why and keeps the text for editing.
	FReply SendChatMessage();
	// The newest lines of the chat component's history.
	void RefreshHistory();
	void ShowNotice(const FText& Text);
	// Rebuilds the nearby-voice list when the players in voice range changed.
	void RefreshVoiceRoster();

	TSharedRef<SWidget> RebuildWidget() override;
	void NativeTick(const FGeometry& MyGeometry, float InDeltaTime) override;
	FReply NativeOnKeyDown(const FGeometry& InGeometry, const FKeyEvent& InKeyEvent) override;
	void ReleaseSlateResources(bool bReleaseChildren) override;

private:
	// The line the position readout shows for the owning player now; empty until the player's profile is loaded.
	FText ComputePositionText() const;
	UOstrelVoiceChat* GetOwnVoice() const;
	AOstrelPlayerState* GetOwnState() const;
	static bool IsShowingPerformanceStats();
	TSharedRef<SWidget> BuildRosterRow(const TWeakObjectPtr<AOstrelPlayerState>& Player);
	FText GetRosterRowText(const TWeakObjectPtr<AOstrelPlayerState>& Player) const;
	FText GetMuteLabel(const TWeakObjectPtr<AOstrelPlayerState>& Player) const;
	void ToggleMute(const TWeakObjectPtr<AOstrelPlayerState>& Player);
	// The mute button that has keyboard focus and its position in the list, or -1.
	int32 FindFocusedMuteButton(TWeakObjectPtr<AOstrelPlayerState>& OutPlayer) const;
	void RestoreRosterFocus(int32 OldIndex, const TWeakObjectPtr<AOstrelPlayerState>& OldPlayer);
	void UpdateFrameRateSample();
};
