#pragma once

#include "Core/CommandLine.h"
#include "Engine/GameFramework/GameEngine.h"
#include "Engine/GameFramework/GameEngineLoop.h"
#include "Engine/GameFramework/GameInstance.h"
#include "Engine/GameFramework/PlayerController.h"
#include "Engine/Input/PlayerInput.h"
#include "Slate/Input/InputCoreTypes.h"
#include "Engine/World/World.h"

#include <gtest/gtest.h>

// A sample variant started as a player starts it: the executable's engine loop with the variant's map as the first
// command-line word, run headless at 30 frames a second, its local player driven as a keyboard would.
class FVariantGameTest : public ::testing::Test
{
protected:
	void TearDown() override
	{
		Loop.Exit();
		if (bCommandLineSet)
		{
			FCommandLine::Set(*SavedCommandLine);
		}
	}

	void StartGame(const TCHAR* MapURL)
	{
		SavedCommandLine = FCommandLine::Get();
		bCommandLineSet = true;
		FCommandLine::Set(*(FString(MapURL) + TEXT(" -nosound -unattended ") + SavedCommandLine));
		ASSERT_TRUE(Loop.Init());
		const UGameEngine* Engine = Cast<UGameEngine>(GEngine);
		ASSERT_NE(Engine, nullptr);
		World = Engine->GameInstance->GetWorld();
		ASSERT_NE(World, nullptr);
		Controller = Engine->GameInstance->GetFirstLocalPlayerController(World);
		ASSERT_NE(Controller, nullptr);
		Run(0.1);
	}

	void Run(double Seconds)
	{
		for (double Time = 0.0; Time < Seconds - 1e-9; Time += FrameTime)
		{
			Loop.Tick(FrameTime);
		}
	}

	void Key(const FKey& Pressed, EInputEvent Event) const { Controller->InputKey(FInputKeyParams(Pressed, Event, 1.0)); }

	static constexpr double FrameTime = 1.0 / 30.0;
	FGameEngineLoop Loop;
	UWorld* World = nullptr;
	APlayerController* Controller = nullptr;

private:
	FString SavedCommandLine;
	bool bCommandLineSet = false;
};
