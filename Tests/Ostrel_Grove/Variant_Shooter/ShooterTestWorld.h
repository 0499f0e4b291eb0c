/*
 * Extends the template test world with a shooter game mode, an event recorder and helpers for
 * spawning characters, counting actors and building walls. SetUp() has to run before any helper,
 * since they rely on World and Recorder. The first SpawnPlayerCharacter() call makes the local
 * controller, and later calls reuse it to possess the new character.
 */
#pragma once

#include "Engine/Components/BoxComponent.h"
#include "Engine/GameFramework/GameplayStatics.h"
#include "Ostrel_Grove/Framework/TemplateTestWorld.h"
#include "Ostrel_Grove/Variant_Shooter/ShooterTestTypes.h"

// The sample world with the shooter game mode, and what the shooter tests build in it.
class FShooterTestWorld : public FTemplateTestWorld
{
public:
	void SetUp() override
	{
		// Has to be chosen before the base SetUp() runs; the cast below then checks that the world
		// really got this game mode.
		GameModeClass = ATestShooterGameMode::StaticClass();
		FTemplateTestWorld::SetUp();
		GameMode = Cast<ATestShooterGameMode>(World->GetAuthGameMode());
		ASSERT_NE(GameMode, nullptr);
		Recorder = NewObject<UShooterEventRecorder>(GetTransientPackage());
		// The garbage collector does not see the plain pointer held here, so rooting is what keeps
		// the recorder alive.
		Recorder->AddToRoot();
	}

	void TearDown() override
	{
		// Pairs with AddToRoot(); a recorder left rooted would outlive the test.
		Recorder->RemoveFromRoot();
		FTemplateTestWorld::TearDown();
	}

	// A shooter character possessed by a local shooter controller, listened to by the recorder.
	ATestShooterCharacter* SpawnPlayerCharacter(const FVector& Location = FVector(0.0, 0.0, 100.0))
	{
		if (!PlayerController)
		{
			PlayerController = SpawnLocalController<ATestShooterPlayerController>(ATestShooterPlayerController::StaticClass(),
				[this](ATestShooterPlayerController& PC) { ConfigurePlayerController(PC); });
		}
		ATestShooterCharacter* Character = Spawn<ATestShooterCharacter>(ATestShooterCharacter::StaticClass(), Location);
		if (Character)
		{
			// Bound before Possess(), so events raised during possession are recorded too.
			Recorder->Listen(Character);
			PlayerController->Possess(Character);
		}
		return Character;
	}

	// Does nothing here; a derived fixture overrides it to change the controller, which happens
	// once because the controller is reused.
	virtual void ConfigurePlayerController(ATestShooterPlayerController& PC) {}

	template <typename T>
	int32 CountActors() const
	{
		TArray<AActor*> Found;
		// Children of T are counted as well, so asking for ATestShooterPistol also counts its
		// variants.
		UGameplayStatics::GetAllActorsOfClass(World, T::StaticClass(), Found);
		return Found.Num();
	}

	// A static blocking box centred there.
	AActor* AddWall(const FVector& Center, const FVector& Extent)
	{
		AActor* Wall = World->SpawnActor<AActor>(AActor::StaticClass(), Center, FRotator::ZeroRotator);
		UBoxComponent* Box = NewObject<UBoxComponent>(Wall);
		// The extent is half the size: 50 on an axis makes a wall 100 units thick there.
		Box->SetBoxExtent(Extent);
		Wall->SetRootComponent(Box);
		// A plain AActor has no root component when it spawns, so the spawn location is not kept
		// and is set again on the box.
		Box->SetWorldLocation(Center);
		Box->SetCollisionProfileName(FName(TEXT("BlockAll")));
		// Registered last, so the physics state is created with the extent, place and collision
		// profile already set.
		Box->RegisterComponent();
		return Wall;
	}

	ATestShooterGameMode* GameMode = nullptr;
	ATestShooterPlayerController* PlayerController = nullptr;
	UShooterEventRecorder* Recorder = nullptr;
};
