#pragma once

#include "CoreUObject/SubclassOf.h"
#include "CoreUObject/WeakObjectPtr.h"
#include "Slate/Input/Events.h"
#include "Slate/Input/Reply.h"
#include "Slate/Layout/Geometry.h"
#include "UMG/Components/Widget.h"

#include "UserWidget.generated.h"

class APlayerController;
class SObjectWidget;
class UGameInstance;
class UGameViewportClient;
class ULocalPlayer;
class UWorld;

// A widget the game builds in code: RebuildWidget makes its Slate tree; NativeConstruct runs each time that tree is
// built (on being added to the viewport), NativeTick every frame while it is shown, NativeDestruct when it goes. On
// the viewport it sits at a Z order among the others.
UCLASS(Blueprintable)
class UUserWidget : public UWidget
{
	GENERATED_BODY()

public:
	UUserWidget() = default;

	// Runs NativeOnInitialized the first time; CreateWidget calls it.
	bool Initialize();

	// Shows the widget on its player's game viewport, above widgets of lower Z order. A widget already shown stays
	// where it is.
	void AddToViewport(int32 ZOrder = 0);
	// Shows the widget on its owning local player's part of the screen; the viewport has one player, so that is the
	// whole viewport. Refused without an owning local player.
	void AddToPlayerScreen(int32 ZOrder = 0);
	// Takes the widget off the viewport (its Slate tree goes, and with it NativeDestruct); the object stays.
	void RemoveFromParent();
	bool IsInViewport() const;

	void SetOwningPlayer(APlayerController* LocalPlayerController);
	APlayerController* GetOwningPlayer() const;
	ULocalPlayer* GetOwningLocalPlayer() const;
	UWorld* GetWorld() const override;

	// Whether the widget can take keyboard focus.
	void SetIsFocusable(bool bInIsFocusable) { bIsFocusable = bInIsFocusable; }
	bool IsFocusable() const { return bIsFocusable; }
	// Gives the widget keyboard focus (when it is shown and focusable).
	void SetKeyboardFocus();
	bool HasKeyboardFocus() const;

	virtual void NativeOnInitialized() {}
	virtual void NativeConstruct() {}
	virtual void NativeDestruct() {}
	virtual void NativeTick(const FGeometry& MyGeometry, float InDeltaTime) {}
	virtual FReply NativeOnPreviewKeyDown(const FGeometry& InGeometry, const FKeyEvent& InKeyEvent) { return FReply::Unhandled(); }
	virtual FReply NativeOnKeyDown(const FGeometry& InGeometry, const FKeyEvent& InKeyEvent) { return FReply::Unhandled(); }
	virtual FReply NativeOnKeyUp(const FGeometry& InGeometry, const FKeyEvent& InKeyEvent) { return FReply::Unhandled(); }
	virtual FReply NativeOnFocusReceived(const FGeometry& InGeometry, const FFocusEvent& InFocusEvent) { return FReply::Unhandled(); }
	virtual void NativeOnFocusLost(const FFocusEvent& InFocusEvent) {}

	void BeginDestroy() override;

protected:
	TSharedRef<SWidget> WrapBuiltWidget(const TSharedRef<SWidget>& BuiltWidget) override;
	void OnWidgetRebuilt() override;

private:
	UGameViewportClient* GetGameViewport() const;

	TWeakObjectPtr<APlayerController> OwningPlayer;
	TWeakPtr<SObjectWidget> ObjectWidget;
	TWeakObjectPtr<UGameViewportClient> ViewportShownOn;
	bool bInitialized = false;
	bool bIsFocusable = false;
};

// Makes a user widget of the class for a player (its owner) or, without one, in a world or game instance.
UUserWidget* CreateWidget(APlayerController* OwningPlayer, TSubclassOf<UUserWidget> UserWidgetClass, FName WidgetName = NAME_None);
UUserWidget* CreateWidget(UWorld* World, TSubclassOf<UUserWidget> UserWidgetClass, FName WidgetName = NAME_None);
UUserWidget* CreateWidget(UGameInstance* GameInstance, TSubclassOf<UUserWidget> UserWidgetClass, FName WidgetName = NAME_None);

template <typename WidgetType, typename OwnerType>
WidgetType* CreateWidget(OwnerType* Owner, TSubclassOf<UUserWidget> UserWidgetClass = WidgetType::StaticClass(), FName WidgetName = NAME_None)
{
	return Cast<WidgetType>(CreateWidget(Owner, UserWidgetClass, WidgetName));
}
