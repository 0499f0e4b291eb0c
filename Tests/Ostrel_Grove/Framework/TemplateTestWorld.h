#pragma once

#include "CoreUObject/GarbageCollection.h"
#include "CoreUObject/UObjectGlobals.h"
#include "Engine/Components/BoxComponent.h"
#include "Engine/GameFramework/GameEngine.h"
#include "Engine/GameFramework/GameInstance.h"
#include "Engine/GameFramework/GameModeBase.h"
#include "Engine/GameFramework/GameViewportClient.h"
#include "Engine/GameFramework/LocalPlayer.h"
#include "Engine/GameFramework/PlayerController.h"
#include "Engine/Input/InputAction.h"
#include "Engine/Input/InputMappingContext.h"
#include "Engine/Input/PlayerInput.h"
#include "Engine/World/World.h"

#include <functional>

#include <gtest/gtest.h>

// A standalone game world for the sample classes, with a floor, a game viewport and one local player. A controller
// made by SpawnLocalController gets its values before it begins play and takes the local player.
class FTemplateTestWorld : public ::testing::Test
{
public:
	void SetUp() override
	{
		PreviousEngine = GEngine;
		Engine = NewObject<UEngine>(GetTransientPackage(), UGameEngine::StaticClass());
		Engine->AddToRoot();
		GEngine = Engine;
		World = UWorld::CreateWorld(EWorldType::Game, false);
		ASSERT_NE(World, nullptr);
		World->SetNetMode(NM_Standalone);
		AGameModeBase* GameMode = UGameInstance::SpawnGameMode(GameModeClass ? GameModeClass : AGameModeBase::StaticClass(), World);
		ASSERT_NE(GameMode, nullptr);
		World->AuthorityGameMode = GameMode;
		LocalPlayer = NewObject<ULocalPlayer>(GetTransientPackage());
		LocalPlayer->AddToRoot();
		Viewport = NewObject<UGameViewportClient>(Engine);
		Engine->GameViewport = Viewport;
		LocalPlayer->PlayerAdded(Viewport, 0);
		if (BeforeBeginPlay)
		{
			BeforeBeginPlay();
		}
		World->InitializeActorsForPlay(FURL());
		World->BeginPlay();
		AddFloor();
	}

	void TearDown() override
	{
		if (World)
		{
			World->DestroyWorld(false);
		}
		LocalPlayer->PlayerRemoved();
		LocalPlayer->RemoveFromRoot();
		GEngine = PreviousEngine;
		Engine->RemoveFromRoot();
		Engine->MarkAsGarbage();
		CollectGarbage();
	}

	template <typename T>
	T* SpawnLocalController(UClass* Class, const std::function<void(T&)>& Configure = nullptr)
	{
		T* Controller = World->SpawnActorDeferred<T>(Class, FTransform::Identity);
		if (!Controller)
		{
			return nullptr;
		}
		if (Configure)
		{
			Configure(*Controller);
		}
		Controller->SetPlayer(LocalPlayer);
		Controller->FinishSpawning(FTransform::Identity);
		return Controller;
	}

	template <typename T>
	T* Spawn(UClass* Class, const FVector& Location = FVector(0.0, 0.0, 100.0), const FRotator& Rotation = FRotator::ZeroRotator)
	{
		return World->SpawnActor<T>(Class, Location, Rotation);
	}

	// An action of that value type mapped to the key in a new context.
	UInputAction* MapAction(UInputMappingContext& Context, const FKey& Key, EInputActionValueType ValueType = EInputActionValueType::Boolean)
	{
		UInputAction* Action = NewObject<UInputAction>(GetTransientPackage());
		Action->ValueType = ValueType;
		Context.MapKey(Action, Key);
		return Action;
	}

	void Key(APlayerController* Controller, const FKey& Key, EInputEvent Event) { Controller->InputKey(FInputKeyParams(Key, Event, 1.0)); }
	void Axis(APlayerController* Controller, const FKey& Key, double Value) { Controller->InputKey(FInputKeyParams(Key, IE_Axis, Value)); }
	void Tick(float DeltaSeconds = 1.0f / 60.0f) { World->Tick(LEVELTICK_All, DeltaSeconds); }
	void TickFor(float Seconds, float Step = 1.0f / 60.0f)
	{
		for (float Elapsed = 0.0f; Elapsed < Seconds - 1e-4f; Elapsed += Step)
		{
			Tick(Step);
		}
	}

	// A 40 m slab whose top is at Z = 0.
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

	UClass* GameModeClass = nullptr;
	// Runs before play begins, with the local player in place.
	std::function<void()> BeforeBeginPlay;
	UEngine* PreviousEngine = nullptr;
	UEngine* Engine = nullptr;
	UGameViewportClient* Viewport = nullptr;
	UWorld* World = nullptr;
	ULocalPlayer* LocalPlayer = nullptr;
};
