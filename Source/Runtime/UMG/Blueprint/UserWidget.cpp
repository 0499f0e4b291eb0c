/*
 * Creates user widgets, finds the player, world and viewport that belong to them, and puts their
 * Slate widget on the screen. The CreateWidget overloads choose an outer and an owning player and
 * end in MakeUserWidget. AddToViewport records the viewport it used, and RemoveFromParent needs
 * that record to take the widget off again. Keyboard focus goes through the SObjectWidget made by
 * WrapBuiltWidget, which is held weakly and so may be gone at any call.
 */
#include "UMG/Blueprint/UserWidget.h"

#include "Engine/GameFramework/Engine.h"
#include "Engine/GameFramework/GameInstance.h"
#include "Engine/GameFramework/GameViewportClient.h"
#include "Engine/GameFramework/LocalPlayer.h"
#include "Engine/GameFramework/PlayerController.h"
#include "Engine/World/World.h"
#include "Slate/Application/SlateApplication.h"
#include "UMG/Slate/SObjectWidget.h"

bool UUserWidget::Initialize()
{
	if (bInitialized)
	{
		return false;
	}
	// Set before the hook runs, so that a call to Initialize from within NativeOnInitialized
	// returns false instead of running the hook again.
	bInitialized = true;
	NativeOnInitialized();
	return true;
}

TSharedRef<SWidget> UUserWidget::WrapBuiltWidget(const TSharedRef<SWidget>& BuiltWidget)
{
	const TSharedRef<SObjectWidget> Wrapper = SNew(SObjectWidget).WidgetObject(this)[BuiltWidget];
	ObjectWidget = Wrapper;
	return Wrapper;
}

void UUserWidget::OnWidgetRebuilt()
{
	NativeConstruct();
}

// Goes from the most specific source to the most general: the local player's viewport, that of the
// world's game instance, that of a game instance among the outers, and last the engine's. The walk
// over the outers can still succeed when GetWorld returns null. The result is null if all of them
// fail.
UGameViewportClient* UUserWidget::GetGameViewport() const
{
	if (const ULocalPlayer* LocalPlayer = GetOwningLocalPlayer(); LocalPlayer && LocalPlayer->ViewportClient)
	{
		return LocalPlayer->ViewportClient;
	}
	if (const UWorld* World = GetWorld(); World && World->GetGameInstance() && World->GetGameInstance()->GetGameViewportClient())
	{
		return World->GetGameInstance()->GetGameViewportClient();
	}
	for (const UObject* Outer = GetOuter(); Outer; Outer = Outer->GetOuter())
	{
		if (const UGameInstance* GameInstance = Cast<UGameInstance>(Outer); GameInstance && GameInstance->GetGameViewportClient())
		{
			return GameInstance->GetGameViewportClient();
		}
	}
	return GEngine ? GEngine->GameViewport.Get() : nullptr;
}

void UUserWidget::AddToViewport(int32 ZOrder)
{
	if (IsInViewport())
	{
		UE_LOG(LogTemp, Warning, TEXT("AddToViewport: the widget '%s' is already on the screen."), *GetName());
		return;
	}
	UGameViewportClient* Viewport = GetGameViewport();
	if (!Viewport)
	{
		UE_LOG(LogTemp, Warning, TEXT("AddToViewport: the widget '%s' has no game viewport to show on."), *GetName());
		return;
	}
	ViewportShownOn = Viewport;
	Viewport->AddViewportWidgetContent(TakeWidget(), ZOrder);
}

void UUserWidget::AddToPlayerScreen(int32 ZOrder)
{
	if (!GetOwningLocalPlayer())
	{
		UE_LOG(LogTemp, Warning, TEXT("AddToPlayerScreen: the widget '%s' has no local player to show for."), *GetName());
		return;
	}
	// The local player is only a condition here. The viewport is chosen by GetGameViewport, which
	// takes this player's own if it has one.
	AddToViewport(ZOrder);
}

void UUserWidget::RemoveFromParent()
{
	UGameViewportClient* Viewport = ViewportShownOn.Get();
	// Cleared on every path, so a second call finds no viewport and returns at once.
	ViewportShownOn.Reset();
	if (!Viewport)
	{
		return;
	}
	if (const TSharedPtr<SWidget> Widget = GetCachedWidget())
	{
		// The focus is given up before the widget leaves the viewport. The test covers focus on
		// the wrapper itself, not on a widget inside it.
		if (HasKeyboardFocus())
		{
			FSlateApplication::Get().ClearKeyboardFocus(EFocusCause::SetDirectly);
		}
		Viewport->RemoveViewportWidgetContent(Widget.ToSharedRef());
	}
}

bool UUserWidget::IsInViewport() const
{
	// Both parts are needed, since a recorded viewport alone does not mean that a Slate widget
	// still exists.
	return ViewportShownOn.IsValid() && GetCachedWidget().IsValid();
}

void UUserWidget::SetOwningPlayer(APlayerController* LocalPlayerController)
{
	OwningPlayer = LocalPlayerController;
}

APlayerController* UUserWidget::GetOwningPlayer() const
{
	return OwningPlayer.Get();
}

ULocalPlayer* UUserWidget::GetOwningLocalPlayer() const
{
	const APlayerController* Controller = GetOwningPlayer();
	return Controller ? Controller->GetLocalPlayer() : nullptr;
}

UWorld* UUserWidget::GetWorld() const
{
	// With an owning player its world is the answer and the outers are not asked. Otherwise the
	// nearest outer that has a world, or is one, decides.
	if (const APlayerController* Controller = GetOwningPlayer())
	{
		return Controller->GetWorld();
	}
	for (const UObject* Outer = GetOuter(); Outer; Outer = Outer->GetOuter())
	{
		if (UWorld* World = Outer->GetWorld())
		{
			return World;
		}
		if (const UWorld* AsWorld = Cast<UWorld>(Outer))
		{
			return const_cast<UWorld*>(AsWorld);
		}
	}
	return nullptr;
}

void UUserWidget::SetKeyboardFocus()
{
	// Without a live wrapper, as before the Slate widget is first built, the request is dropped
	// and not kept for later.
	if (const TSharedPtr<SObjectWidget> Widget = ObjectWidget.Pin())
	{
		FSlateApplication::Get().SetKeyboardFocus(Widget, EFocusCause::SetDirectly);
	}
}

bool UUserWidget::HasKeyboardFocus() const
{
	const TSharedPtr<SObjectWidget> Widget = ObjectWidget.Pin();
	return Widget && Widget->HasKeyboardFocus();
}

void UUserWidget::BeginDestroy()
{
	// The Slate side may outlive this object for a moment; it must not call back into it.
	if (const TSharedPtr<SObjectWidget> Widget = ObjectWidget.Pin())
	{
		Widget->ResetWidget();
	}
	ReleaseSlateResources(true);
	Super::BeginDestroy();
}

namespace
{
UUserWidget* MakeUserWidget(UObject* Outer, TSubclassOf<UUserWidget> UserWidgetClass, FName WidgetName, APlayerController* OwningPlayer)
{
	if (!UserWidgetClass)
	{
		UE_LOG(LogTemp, Error, TEXT("CreateWidget: no user widget class was given."));
		return nullptr;
	}
	UUserWidget* Widget = NewObject<UUserWidget>(Outer, UserWidgetClass.Get(), WidgetName);
	if (!Widget)
	{
		return nullptr;
	}
	// The player must be set before Initialize, because NativeOnInitialized may ask for the owning
	// player or for the world, which GetWorld takes from the player first.
	Widget->SetOwningPlayer(OwningPlayer);
	Widget->Initialize();
	return Widget;
}
} // namespace

UUserWidget* CreateWidget(APlayerController* OwningPlayer, TSubclassOf<UUserWidget> UserWidgetClass, FName WidgetName)
{
	if (!OwningPlayer)
	{
		UE_LOG(LogTemp, Error, TEXT("CreateWidget: no owning player was given."));
		return nullptr;
	}
	return MakeUserWidget(OwningPlayer, UserWidgetClass, WidgetName, OwningPlayer);
}

UUserWidget* CreateWidget(UWorld* World, TSubclassOf<UUserWidget> UserWidgetClass, FName WidgetName)
{
	if (!World)
	{
		UE_LOG(LogTemp, Error, TEXT("CreateWidget: no world was given."));
		return nullptr;
	}
	// With the game instance as outer, GetGameViewport can reach it by walking the outers. If the
	// world has no player controller yet, the widget is still created, but without an owning
	// player.
	UObject* Outer = World->GetGameInstance() ? static_cast<UObject*>(World->GetGameInstance()) : static_cast<UObject*>(World);
	return MakeUserWidget(Outer, UserWidgetClass, WidgetName, World->GetFirstPlayerController());
}

UUserWidget* CreateWidget(UGameInstance* GameInstance, TSubclassOf<UUserWidget> UserWidgetClass, FName WidgetName)
{
	if (!GameInstance)
	{
		UE_LOG(LogTemp, Error, TEXT("CreateWidget: no game instance was given."));
		return nullptr;
	}
	// No owning player is set, so GetWorld relies on the outers, and AddToPlayerScreen refuses the
	// widget until SetOwningPlayer gives it a controller with a local player.
	return MakeUserWidget(GameInstance, UserWidgetClass, WidgetName, nullptr);
}
