#pragma once

#include "CoreUObject/ObjectPtr.h"
#include "CoreUObject/SubclassOf.h"
#include "Engine/GameFramework/GameModeBase.h"

#include "OstrelMainMenuMode.generated.h"

class AOstrelMenuScene;
class UOstrelMainMenu;

// The game mode of the client's menu map: it builds the hub scene behind the menu, makes it the player's view and
// shows the main menu with the mouse free. The menu map spawns no pawn.
UCLASS()
class AOstrelMainMenuMode : public AGameModeBase
{
	GENERATED_BODY()

public:
	explicit AOstrelMainMenuMode(const FObjectInitializer& ObjectInitializer = FObjectInitializer::Get());

	void BeginPlay() override;
	// The menu leaves the screen with its map: joining a server (or any other map) must not leave it drawn over
	// the game.
	void EndPlay(const EEndPlayReason::Type EndPlayReason) override;

	UPROPERTY(EditAnywhere, BlueprintReadOnly, Category = "Menu")
	TSubclassOf<UOstrelMainMenu> MainMenuWidgetClass;
	UPROPERTY(Transient)
	TObjectPtr<AOstrelMenuScene> MenuScene;
	UPROPERTY(Transient)
	TObjectPtr<UOstrelMainMenu> MainMenuWidget;
};
