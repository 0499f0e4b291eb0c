#pragma once

#include "CoreUObject/WeakObjectPtr.h"
#include "UMG/Blueprint/UserWidget.h"

#include "OstrelPauseMenu.generated.h"

class AOstrelPlayer;
class SButton;
class UOstrelLevelTheme;

// The in-game "SURVIVAL MENU": an overlay over the running online world (nothing pauses) with Resume, Quit to
// desktop and the settings, and where the client's configuration allows development tools one button per level
// route that asks to be moved there. The player pawn creates, owns and removes it; the back keys close it, also
// while a control inside it has focus, and a held key never closes and reopens it. However it goes, it ends the
// microphone checks of its settings.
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
	FReply WarpToRoute(TWeakObjectPtr<UOstrelLevelTheme> Theme);

	TSharedRef<SWidget> RebuildWidget() override;
	FReply NativeOnFocusReceived(const FGeometry& InGeometry, const FFocusEvent& InFocusEvent) override;
	FReply NativeOnPreviewKeyDown(const FGeometry& InGeometry, const FKeyEvent& InKeyEvent) override;
	FReply NativeOnKeyDown(const FGeometry& InGeometry, const FKeyEvent& InKeyEvent) override;
	void NativeDestruct() override;

private:
	// One button per route level; nothing without development tools or an owning pawn.
	TSharedRef<SWidget> BuildRouteButtons();
	static bool IsBackKey(const FKey& Key);
	// A fresh back key closes the menu; a repeat of a held one is swallowed.
	FReply HandleBackKey(const FKeyEvent& InKeyEvent);
};
