// The game's viewport client leaves players without the engine's in-game console.

#include "Ostrel_Grove/UI/OstrelGameViewportClient.h"

#include "CoreUObject/UObjectGlobals.h"
#include "Engine/GameFramework/GameInstance.h"
#include "Engine/World/WorldContext.h"

#include <gtest/gtest.h>

// The viewport client is initialised once with a console already in place and once without. Both
// runs must end with no console, and the game instance must still arrive, so clearing the console
// cannot replace the engine's own Init.
TEST(OstrelGameViewportClientTest, InitialisationRemovesTheConsole)
{
	for (const bool bWithConsole : {true, false})
	{
		UOstrelGameViewportClient* Viewport = NewObject<UOstrelGameViewportClient>();
		if (bWithConsole)
		{
			Viewport->ViewportConsole = NewObject<UObject>();
		}
		FWorldContext Context;
		UGameInstance* GameInstance = NewObject<UGameInstance>();
		Viewport->Init(Context, GameInstance);
		EXPECT_EQ(Viewport->ViewportConsole.Get(), nullptr) << bWithConsole;
		EXPECT_EQ(Viewport->GetGameInstance(), GameInstance) << "the engine's own initialisation still ran";
	}
}
