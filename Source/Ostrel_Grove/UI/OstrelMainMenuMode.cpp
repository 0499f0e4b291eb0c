/*
 * Sets up the menu map in a fixed order: hub scene, local controller, view target, widget, then
 * input focus. A hub that fails to build is tolerated and leaves the menu on its own backdrop
 * image, while a missing widget class, controller or widget ends the setup early. EndPlay takes
 * the widget off the screen again.
 */
#include "Ostrel_Grove/UI/OstrelMainMenuMode.h"

#include "Engine/GameFramework/InputModes.h"
#include "Engine/GameFramework/PlayerController.h"
#include "Engine/World/World.h"
#include "Ostrel_Grove/Framework/OstrelGameInstance.h"
#include "Ostrel_Grove/UI/OstrelMainMenu.h"
#include "Ostrel_Grove/UI/OstrelMenuScene.h"

namespace
{
APlayerController* FindFirstLocalController(const UWorld& World)
{
	for (FConstPlayerControllerIterator It = World.GetPlayerControllerIterator(); It; ++It)
	{
		if (APlayerController* Controller = It->Get(); Controller && Controller->IsLocalController())
		{
			return Controller;
		}
	}
	return nullptr;
}
} // namespace

AOstrelMainMenuMode::AOstrelMainMenuMode(const FObjectInitializer& ObjectInitializer) : Super(ObjectInitializer)
{
	MainMenuWidgetClass = UOstrelMainMenu::StaticClass();
	PlayerControllerClass = APlayerController::StaticClass();
	DefaultPawnClass = nullptr;
}

void AOstrelMainMenuMode::EndPlay(const EEndPlayReason::Type EndPlayReason)
{
	if (MainMenuWidget)
	{
		MainMenuWidget->RemoveFromParent();
	}
	Super::EndPlay(EndPlayReason);
}

void AOstrelMainMenuMode::BeginPlay()
{
	Super::BeginPlay();
	UWorld* World = GetWorld();

	// The hub scene, far below anything else in the map.
	MenuScene = Cast<AOstrelMenuScene>(World->SpawnActor(AOstrelMenuScene::StaticClass(), FVector(0.0, 0.0, -50000.0), FRotator::ZeroRotator));
	if (MenuScene)
	{
		// The scene also builds itself in its own BeginPlay; bHubBuilt makes the later of the two
		// calls return at once.
		MenuScene->BuildHubScene();
	}
	if (!MainMenuWidgetClass)
	{
		UE_LOG(LogTemp, Warning, TEXT("MainMenuMode: No MainMenuWidgetClass set!"));
		return;
	}

	APlayerController* Controller = FindFirstLocalController(*World);
	if (!Controller)
	{
		return;
	}
	const bool bHubShown = MenuScene && MenuScene->bHubBuilt;
	if (bHubShown)
	{
		Controller->SetViewTarget(MenuScene);
	}

	MainMenuWidget = Cast<UOstrelMainMenu>(CreateWidget(Controller, MainMenuWidgetClass.Get()));
	if (!MainMenuWidget)
	{
		return;
	}
	MainMenuWidget->bHasMenuScene = bHubShown;
	MainMenuWidget->AddToViewport(0);

	// Must follow AddToViewport, which builds the Slate widget that GetCachedWidget hands over for
	// focus.
	Controller->SetInputMode(FInputModeUIOnly().SetWidgetToFocus(MainMenuWidget->GetCachedWidget()).SetLockMouseToViewportBehavior(EMouseLockMode::DoNotLock));
	Controller->SetShowMouseCursor(true);
	UE_LOG(LogTemp, Verbose, TEXT("MainMenuMode: Displayed main menu widget"));

	// A loop-back network probe signs in and joins through the menu's own join.
	if (UOstrelGameInstance* GameInstance = Cast<UOstrelGameInstance>(GetGameInstance()))
	{
		// The callback may run after the menu has been destroyed, so it holds a weak pointer and
		// does nothing once that is stale.
		GameInstance->StartNetworkProbeSignIn(MainMenuWidget,
			[WeakMenu = TWeakObjectPtr<UOstrelMainMenu>(MainMenuWidget)]
			{
				if (UOstrelMainMenu* Menu = WeakMenu.Get())
				{
					Menu->ConnectToOfficialServer(FString());
				}
			});
	}
}
