/*
 * Ties a viewport to a world context and keeps one overlay for the widgets drawn over the world.
 * Adding content or painting creates that overlay on first use, while removing and ticking leave a
 * missing one alone. Ticking and painting both hand Slate the same overlay and the current
 * viewport size.
 */
#include "Engine/GameFramework/GameViewportClient.h"

#include "Engine/GameFramework/Engine.h"
#include "Engine/World/WorldContext.h"
#include "Slate/Application/SlateApplication.h"
#include "Slate/Widgets/SOverlay.h"

void UGameViewportClient::Init(FWorldContext& WorldContext, UGameInstance* OwningGameInstance, bool bCreateNewAudioDevice)
{
	WorldContextHandle = WorldContext.ContextHandle;
	WorldContext.GameViewport = this;
	GameInstance = OwningGameInstance;
}

UWorld* UGameViewportClient::GetWorld() const
{
	const FWorldContext* Context = GEngine ? GEngine->GetWorldContextFromHandle(WorldContextHandle) : nullptr;
	return Context ? Context->World() : nullptr;
}

TSharedRef<SOverlay> UGameViewportClient::GetViewportOverlayWidget()
{
	// Creation and registration happen together, so repeated calls return the same overlay without
	// registering it again.
	if (!ViewportOverlayWidget)
	{
		ViewportOverlayWidget = SNew(SOverlay);
		FSlateApplication::Get().RegisterGameViewport(ViewportOverlayWidget.ToSharedRef());
	}
	return ViewportOverlayWidget.ToSharedRef();
}

void UGameViewportClient::AddViewportWidgetContent(TSharedRef<SWidget> ViewportContent, const int32 ZOrder)
{
	GetViewportOverlayWidget()->AddSlot(ZOrder)[ViewportContent];
}

void UGameViewportClient::RemoveViewportWidgetContent(TSharedRef<SWidget> ViewportContent)
{
	if (ViewportOverlayWidget)
	{
		ViewportOverlayWidget->RemoveSlot(ViewportContent);
	}
}

void UGameViewportClient::RemoveAllViewportWidgets()
{
	if (ViewportOverlayWidget)
	{
		ViewportOverlayWidget->ClearChildren();
	}
}

void UGameViewportClient::Tick(float DeltaTime)
{
	// Time adds up even with no overlay, so widgets first ticked later get the viewport's whole
	// running time rather than a clock starting at zero.
	WidgetTime += DeltaTime;
	if (ViewportOverlayWidget)
	{
		FSlateApplication::Get().TickWidgetTree(ViewportOverlayWidget.ToSharedRef(), ViewportSize, WidgetTime, DeltaTime);
	}
}

void UGameViewportClient::PaintViewportWidgets(FSlateWindowElementList& OutDrawElements)
{
	FSlateApplication::Get().PaintWidgetTree(GetViewportOverlayWidget(), ViewportSize, OutDrawElements);
}
