#include "EngineTestFixture.h"

#include "Engine/AI/AIController.h"
#include "Engine/Components/CameraComponent.h"
#include "Engine/GameFramework/Character.h"
#include "Engine/GameFramework/PlayerCameraManager.h"

// A camera on the pawn's aim: the view the camera manager shows and the camera component itself (with what hangs
// from it) agree, pitch included, as the pawn turns.
TEST_F(FEngineWorldTest, ACameraOnThePawnsAimTurnsWithTheViewItShows)
{
	StartPlay();
	ACharacter* Pawn = Spawn<ACharacter>(FVector(0.0, 0.0, 100.0));
	UCameraComponent* Eye = NewObject<UCameraComponent>(Pawn);
	Eye->SetupAttachment(Pawn->GetRootComponent());
	Eye->SetRelativeLocation(FVector(18.0, 0.0, 66.0));
	Eye->bUsePawnControlRotation = true;
	Eye->RegisterComponent();
	USceneComponent* Held = NewObject<USceneComponent>(Pawn);
	Held->SetupAttachment(Eye);
	Held->SetRelativeLocation(FVector(30.0, 0.0, 0.0));
	Held->RegisterComponent();
	AAIController* Controller = Spawn<AAIController>();
	Controller->Possess(Pawn);
	APlayerCameraManager* Camera = Spawn<APlayerCameraManager>();
	Camera->SetViewTarget(Pawn);

	for (const FRotator Aim : {FRotator(-10.0, 25.0, 0.0), FRotator(40.0, -120.0, 0.0), FRotator(0.0, 0.0, 0.0)})
	{
		Controller->SetControlRotation(Aim);
		Camera->UpdateCamera(0.0f);
		EXPECT_TRUE(Camera->GetCameraRotation().Equals(Aim, 1e-3)) << Camera->GetCameraRotation().ToString().ToUtf8();
		EXPECT_LT(FMath::RadiansToDegrees(Camera->GetCameraRotation().Quaternion().AngularDistance(Eye->GetComponentQuat())), 1e-3);
		EXPECT_TRUE(Held->GetComponentLocation().Equals(Eye->GetComponentLocation() + Aim.Vector() * 30.0, 1e-3));
	}
}
