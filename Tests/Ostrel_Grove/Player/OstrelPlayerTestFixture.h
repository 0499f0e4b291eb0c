#pragma once

#include "Audio/AudioDeviceManager.h"
#include "CoreUObject/GarbageCollection.h"
#include "CoreUObject/UObjectGlobals.h"
#include "Engine/Components/BoxComponent.h"
#include "Engine/GameFramework/GameEngine.h"
#include "Engine/GameFramework/GameInstance.h"
#include "Engine/GameFramework/GameViewportClient.h"
#include "Engine/GameFramework/LocalPlayer.h"
#include "Engine/GameFramework/PlayerController.h"
#include "Engine/Input/PlayerInput.h"
#include "Engine/Movement/CharacterMovementComponent.h"
#include "Engine/World/World.h"
#include "Ostrel_Grove/Framework/OstrelGameMode.h"
#include "Ostrel_Grove/Framework/OstrelPlayerState.h"
#include "Ostrel_Grove/Generation/OstrelLevelGenerator.h"
#include "Ostrel_Grove/Player/OstrelPlayer.h"
#include "Ostrel_Grove/UI/OstrelGameUserSettings.h"

#include <gtest/gtest.h>

#include <memory>

// A standalone game with the game's game mode, an engine (for the user settings and on-screen messages), a level
// generator, and one local player whose controller possesses an Ostrel pawn standing in walking mode. Except on a
// dedicated server the world has an audio device, which the tests mix by hand.
class FOstrelPlayerTest : public ::testing::Test
{
public:
	void SetUp() override
	{
		PreviousEngine = GEngine;
		Engine = NewObject<UEngine>(GetTransientPackage(), UGameEngine::StaticClass());
		Engine->AddToRoot();
		Engine->GameUserSettingsClassName = TEXT("/Script/Ostrel_Grove.OstrelGameUserSettings");
		GEngine = Engine;
		Settings = UOstrelGameUserSettings::GetOstrelGameUserSettings();
		ASSERT_NE(Settings, nullptr);

		World = UWorld::CreateWorld(EWorldType::Game, false);
		ASSERT_NE(World, nullptr);
		World->SetNetMode(NetMode);
		if (NetMode != NM_DedicatedServer)
		{
			AudioDevices = std::make_unique<FAudioDeviceManager>(EAudioOutputKind::Manual);
			AudioDevices->CreateAudioDevice(World);
		}
		GameMode = Cast<AOstrelGameMode>(UGameInstance::SpawnGameMode(AOstrelGameMode::StaticClass(), World));
		ASSERT_NE(GameMode, nullptr);
		World->AuthorityGameMode = GameMode;
		World->InitializeActorsForPlay(FURL());
		World->BeginPlay();
		AddFloor();
		Generator = Cast<AOstrelLevelGenerator>(World->SpawnActor(AOstrelLevelGenerator::StaticClass()));
		ASSERT_NE(Generator, nullptr);

		LocalPlayer = NewObject<ULocalPlayer>(GetTransientPackage());
		LocalPlayer->AddToRoot();
		Viewport = NewObject<UGameViewportClient>(Engine);
		Engine->GameViewport = Viewport;
		LocalPlayer->PlayerAdded(Viewport, 0);
		Controller = Cast<APlayerController>(World->SpawnActor(APlayerController::StaticClass()));
		ASSERT_NE(Controller, nullptr);
		Controller->SetPlayer(LocalPlayer);
		Pawn = SpawnPlayer(FVector(0.0, 0.0, 98.0));
		ASSERT_NE(Pawn, nullptr);
		Controller->Possess(Pawn);
		Pawn->GetCharacterMovement()->SetMovementMode(MOVE_Walking);
	}

	void TearDown() override
	{
		if (World)
		{
			World->DestroyWorld(false);
		}
		AudioDevices.reset();
		LocalPlayer->PlayerRemoved();
		LocalPlayer->RemoveFromRoot();
		GEngine = PreviousEngine;
		Engine->RemoveFromRoot();
		Engine->MarkAsGarbage();
		CollectGarbage();
	}

	// A pawn of the fixture's class (the native one unless a test asks for the authored blueprint).
	AOstrelPlayer* SpawnPlayer(const FVector& Location = FVector(0.0, 0.0, 100.0))
	{
		AOstrelPlayer* Spawned = World->SpawnActor<AOstrelPlayer>(PawnClass ? PawnClass : AOstrelPlayer::StaticClass(), Location, FRotator::ZeroRotator);
		if (Spawned)
		{
			Spawned->LevelGenerator = Generator;
		}
		return Spawned;
	}

	void Key(const FKey& Key, EInputEvent Event) { Controller->InputKey(FInputKeyParams(Key, Event, 1.0)); }
	void Axis(const FKey& Key, double Value) { Controller->InputKey(FInputKeyParams(Key, IE_Axis, Value)); }
	void Tick(float DeltaSeconds = 1.0f / 60.0f) { World->Tick(LEVELTICK_All, DeltaSeconds); }
	// The last on-screen message (the top line), or empty.
	FString TopScreenMessage() const
	{
		return Engine->GetOnScreenDebugMessages().IsEmpty() ? FString() : Engine->GetOnScreenDebugMessages()[0].Text;
	}

	// The player stands on this floor: a 40 m slab whose top is at Z = 0.
	void AddFloor()
	{
		AActor* Floor = World->SpawnActor<AActor>(AActor::StaticClass(), FVector::ZeroVector, FRotator::ZeroRotator);
		UBoxComponent* Box = NewObject<UBoxComponent>(Floor);
		Box->SetBoxExtent(FVector(2000.0, 2000.0, 50.0));
		Floor->SetRootComponent(Box);
		Box->SetWorldLocation(FVector(0.0, 0.0, -50.0));
		Box->SetCollisionProfileName(FName(TEXT("BlockAll")));
		Box->RegisterComponent();
	}

	ENetMode NetMode = NM_Standalone;
	UClass* PawnClass = nullptr;
	std::unique_ptr<FAudioDeviceManager> AudioDevices;
	UEngine* PreviousEngine = nullptr;
	UEngine* Engine = nullptr;
	UOstrelGameUserSettings* Settings = nullptr;
	UGameViewportClient* Viewport = nullptr;
	UWorld* World = nullptr;
	AOstrelGameMode* GameMode = nullptr;
	AOstrelLevelGenerator* Generator = nullptr;
	ULocalPlayer* LocalPlayer = nullptr;
	APlayerController* Controller = nullptr;
	AOstrelPlayer* Pawn = nullptr;
};
