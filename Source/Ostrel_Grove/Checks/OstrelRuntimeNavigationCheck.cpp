// Foundation check of the server's runtime navigation: one bounds volume per loaded layer, meshes built only around
// invokers, paths that keep to their own floor and lead around walls, and a stalker that follows real paths, keeps a
// path for a still goal, replans for a real move but not every frame, steers by itself toward an unreachable goal,
// switches floors with its layer and drops its path when navigation is switched off.

#include "Ostrel_Grove/Checks/OstrelCheckFrame.h"

#include "Engine/AI/AIController.h"
#include "Engine/AI/NavigationSystem.h"
#include "Engine/Components/BoxComponent.h"
#include "Engine/Movement/CharacterMovementComponent.h"
#include "Engine/World/World.h"
#include "Ostrel_Grove/Generation/OstrelLevelGenerator.h"
#include "Ostrel_Grove/Stalkers/OstrelStalker.h"

namespace
{
UBoxComponent* NewBlock(AOstrelLevelGenerator& Generator, const FVector& Center, const FVector& HalfExtent)
{
	UBoxComponent* Box = NewObject<UBoxComponent>(&Generator);
	Box->SetBoxExtent(HalfExtent);
	Box->SetCollisionProfileName(TEXT("BlockAll"));
	Box->SetWorldLocation(Center);
	Box->RegisterComponent();
	return Box;
}

// Four half-second navigation ticks, each finishing the build, as the server would over two seconds.
void SettleNavigation(UNavigationSystemV1& Navigation)
{
	for (int32 Tick = 0; Tick < 4; ++Tick)
	{
		Navigation.Tick(0.5f);
		Navigation.Build();
	}
}

bool IsMoving(const AAIController& Controller)
{
	return Controller.GetMoveStatus() == EPathFollowingStatus::Moving;
}

uint32 RequestOf(const AAIController& Controller)
{
	return Controller.GetPathFollowingComponent()->GetCurrentRequestId().RequestID;
}
} // namespace

IMPLEMENT_SIMPLE_AUTOMATION_TEST(FOstrelRuntimeNavigationTest, "Ostrel.Foundation.RuntimeNavigation", OstrelChecks::EditorCheckFlags)

bool FOstrelRuntimeNavigationTest::RunTest(const FString& Parameters)
{
	OstrelChecks::FCheckWorld World(true);
	UNavigationSystemV1* Navigation = World ? UNavigationSystemV1::CreateForWorld(*World.Get()) : nullptr;
	AOstrelLevelGenerator* Generator = Navigation ? OstrelChecks::SpawnGenerator(World, nullptr) : nullptr;
	if (!TestNotNull(TEXT("Runtime navigation system exists"), Generator))
	{
		return false;
	}
	AOstrelLevelGenerator& G = *Generator;
	TestTrue(TEXT("Generation is restricted to invokers"), Navigation->bGenerateNavigationOnlyAroundNavigationInvokers);

	// Two layers 100 m apart; the lower one has a wall across the direct line and a pad out of reach.
	for (int32 Layer = 0; Layer < 2; ++Layer)
	{
		const double Z = 10000.0 * Layer;
		FRoomData Room;
		Room.LayerIndex = Layer;
		Room.CollisionBoxes.Add(NewBlock(G, FVector(0.0, 0.0, Z - 20.0), FVector(1000.0, 1000.0, 20.0)));
		if (Layer == 0)
		{
			Room.CollisionBoxes.Add(NewBlock(G, FVector(0.0, -400.0, 150.0), FVector(50.0, 600.0, 150.0)));
			Room.CollisionBoxes.Add(NewBlock(G, FVector(3500.0, 0.0, -20.0), FVector(500.0, 500.0, 20.0)));
		}
		G.LoadedRooms.Add(AOstrelLevelGenerator::MakeRoomKey(0, 0, Layer), Room);
		APawn* Player = World->SpawnActor<APawn>(APawn::StaticClass(), FVector(-600.0, 0.0, Z + 90.0), FRotator::ZeroRotator);
		G.AllPlayerPawns.Add(Player);
		FPlayerThemeState State;
		State.PlayerPawn = Player;
		State.LayerIndex = Layer;
		G.PlayerThemeStates.Add(State);
	}
	G.UpdateRuntimeNavigation();
	TestEqual(TEXT("Each loaded layer has its own bounds"), G.RuntimeNavigationBounds.Num(), 2);
	Navigation->SetBuildEnabled(true);
	SettleNavigation(*Navigation);

	for (int32 Layer = 0; Layer < 2; ++Layer)
	{
		const double Z = 10000.0 * Layer;
		const UNavigationPath* Path = UNavigationSystemV1::FindPathToLocationSynchronously(World.Get(), FVector(-600.0, 0.0, Z), FVector(600.0, 0.0, Z));
		if (!TestNotNull(TEXT("Generated collision produces a path"), Path))
		{
			continue;
		}
		TestTrue(TEXT("Path is valid"), Path->IsValid());
		TestFalse(TEXT("Path reaches destination"), Path->IsPartial());
		TestTrue(TEXT("Lower-layer wall is routed around"), Path->PathPoints.Num() >= (Layer == 0 ? 3 : 2));
		for (const FVector& Point : Path->PathPoints)
		{
			TestTrue(TEXT("Path stays on its own floor"), FMath::Abs(Point.Z - Z) < 50.0);
		}
	}

	AOstrelStalker* Stalker = World->SpawnActor<AOstrelStalker>(AOstrelStalker::StaticClass(), FVector(-600.0, 0.0, 96.0), FRotator::ZeroRotator);
	AAIController* AI = nullptr;
	if (Stalker)
	{
		Stalker->SpawnDefaultController();
		Stalker->GetCharacterMovement()->SetMovementMode(MOVE_Walking);
		AI = Cast<AAIController>(Stalker->GetController());
	}
	if (TestNotNull(TEXT("Real enemy AI controller exists"), AI))
	{
		Stalker->MoveTowardLocation(FVector(600.0, 0.0, 96.0), 0.016f);
		TestTrue(TEXT("Enemy follows an actual complete path"), IsMoving(*AI));
		const uint32 First = RequestOf(*AI);
		for (int32 Step = 0; Step < 90; ++Step)
		{
			Stalker->MoveTowardLocation(FVector(600.0, 0.0, 96.0), 0.016f);
		}
		TestTrue(TEXT("Stationary goal reuses its path across many ticks"), RequestOf(*AI) == First);
		Stalker->MoveTowardLocation(FVector(600.0, 500.0, 96.0), 0.016f);
		const uint32 Replanned = RequestOf(*AI);
		TestTrue(TEXT("Meaningful target movement replans"), Replanned != First);
		Stalker->MoveTowardLocation(FVector(600.0, 700.0, 96.0), 0.016f);
		TestTrue(TEXT("Moving target cannot replan every frame"), RequestOf(*AI) == Replanned);

		FNavLocation Pad;
		TestTrue(TEXT("Disconnected destination is itself navigable"),
			Navigation->ProjectPointToNavigation(FVector(3500.0, 0.0, 96.0), Pad, FVector(100.0, 100.0, 150.0)));
		Stalker->ConsumeMovementInputVector();
		Stalker->MoveTowardLocation(FVector(3500.0, 0.0, 96.0), 0.4f);
		TestFalse(TEXT("Unreachable goal leaves no stale path"), IsMoving(*AI));
		// The direct steering's input is what the movement turns into velocity on its next update.
		const FVector Steering = Stalker->GetPendingMovementInputVector();
		TestTrue(TEXT("Unreachable goal falls back to local movement"),
			FMath::Abs(Steering.X) > 0.0001 || FMath::Abs(Steering.Y) > 0.0001 || FMath::Abs(Steering.Z) > 0.0001);
		Stalker->MoveTowardLocation(FVector(600.0, 0.0, 96.0), 0.4f);
		TestTrue(TEXT("Available navigation recovers after failure"), IsMoving(*AI));

		Stalker->EntityLayerIndex = 1;
		Stalker->SetActorLocation(FVector(-600.0, 0.0, 10096.0), false, nullptr, ETeleportType::TeleportPhysics);
		Stalker->MoveTowardLocation(FVector(600.0, 0.0, 10096.0), 0.016f);
		TestEqual(TEXT("Changing layer immediately selects the new floor"), Stalker->GetPathLayerIndex(), 1);
		TestTrue(TEXT("New-layer path is active"), IsMoving(*AI));
		Stalker->bUseNavMesh = false;
		Stalker->MoveTowardLocation(FVector(600.0, 0.0, 10096.0), 0.016f);
		TestFalse(TEXT("Disabling navigation stops the owned path"), IsMoving(*AI));
	}

	// Unloading the lower layer takes its volume and its navigation, and leaves the other layer's.
	if (FRoomData* Lower = G.LoadedRooms.Find(AOstrelLevelGenerator::MakeRoomKey(0, 0, 0)))
	{
		for (const TObjectPtr<UBoxComponent>& Box : Lower->CollisionBoxes)
		{
			if (Box)
			{
				Box->DestroyComponent();
			}
		}
		G.LoadedRooms.Remove(AOstrelLevelGenerator::MakeRoomKey(0, 0, 0));
	}
	G.UpdateRuntimeNavigation();
	SettleNavigation(*Navigation);
	TestEqual(TEXT("Unloaded layer bounds are removed"), G.RuntimeNavigationBounds.Num(), 1);
	FNavLocation Projected;
	TestFalse(TEXT("Unloaded floor is no longer navigable"),
		Navigation->ProjectPointToNavigation(FVector(-600.0, 0.0, 0.0), Projected, FVector(100.0, 100.0, 100.0)));
	TestTrue(TEXT("Remaining layer is still navigable"),
		Navigation->ProjectPointToNavigation(FVector(-600.0, 0.0, 10000.0), Projected, FVector(100.0, 100.0, 100.0)));

	G.ClearRuntimeNavigation();
	TestEqual(TEXT("Cleanup unregisters invokers"), G.NavigationInvokers.Num(), 0);
	TestEqual(TEXT("Cleanup destroys runtime bounds"), G.RuntimeNavigationBounds.Num(), 0);
	return true;
}
