#pragma once

#include "CoreUObject/WeakObjectPtr.h"
#include "UMG/Blueprint/UserWidget.h"

#include "OstrelPauseMenu.generated.h"

class AOstrelPlayer;

// The pause overlay over the game (which does not pause): a title and the keys that close it. The pawn that opened
// it owns it.
UCLASS()
class UOstrelPauseMenu : public UUserWidget
{
	GENERATED_BODY()

public:
	UOstrelPauseMenu() = default;

	void SetOwningOstrelPlayer(AOstrelPlayer* Player);

	UPROPERTY()
	TWeakObjectPtr<AOstrelPlayer> OwningPlayer;

protected:
	TSharedRef<SWidget> RebuildWidget() override;
};
