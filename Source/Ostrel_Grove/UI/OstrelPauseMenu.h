#pragma once

#include "CoreUObject/WeakObjectPtr.h"
#include "UMG/Blueprint/UserWidget.h"

#include "OstrelPauseMenu.generated.h"

class AOstrelPlayer;
class SButton;

// The in-game "SURVIVAL MENU": an overlay over the running online world (nothing pauses) with Resume, Quit to
// desktop and the settings. The player pawn creates, owns and removes it; the back keys close it, also while a
// control inside it has focus, and a held key never closes and reopens it.
UCLASS()
class UOstrelPauseMenu : public UUserWidget
{
	GENERATED_BODY()

public:
	UOstrelPauseMenu() = default;

	// The pawn whose menu this is, held weakly; the widget becomes focusable.
	void SetOwningOstrelPlayer(AOstrelPlayer* Player);

	UPROPERTY()
	TWeakObjectPtr<AOstrelPlayer> OwningPlayer;
	// The focus target.
	TSharedPtr<SButton> ResumeButton;

	FReply Resume();
	FReply QuitToDesktop();

	TSharedRef<SWidget> RebuildWidget() override;
	FReply NativeOnFocusReceived(const FGeometry& InGeometry, const FFocusEvent& InFocusEvent) override;
	FReply NativeOnPreviewKeyDown(const FGeometry& InGeometry, const FKeyEvent& InKeyEvent) override;
	FReply NativeOnKeyDown(const FGeometry& InGeometry, const FKeyEvent& InKeyEvent) override;

private:
	static bool IsBackKey(const FKey& Key);
	// A fresh back key closes the menu; a repeat of a held one is swallowed.
	FReply HandleBackKey(const FKeyEvent& InKeyEvent);
};
