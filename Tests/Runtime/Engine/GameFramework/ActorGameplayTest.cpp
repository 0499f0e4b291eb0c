// What an actor does in play besides living: damage it takes, noises it makes and who hears of them, turning all of
// its collision off and on, and the bounds of its colliding parts.

#include "Engine/Components/BoxComponent.h"
#include "Engine/Components/PawnNoiseEmitterComponent.h"
#include "Engine/Components/SphereComponent.h"
#include "Engine/GameFramework/DamageEvents.h"
#include "Engine/GameFramework/GameplayStatics.h"
#include "Engine/GameFramework/NoiseEvents.h"
#include "Engine/GameFramework/Pawn.h"
#include "Runtime/Engine/EngineTestFixture.h"

namespace
{
// Begins play in SetUp, so actors spawned by these tests come straight into play.
class ActorGameplayTest : public FEngineWorldTest
{
protected:
	void SetUp() override
	{
		FEngineWorldTest::SetUp();
		StartPlay();
	}

	// An actor whose root is a blocking box of that half size.
	AActor* SpawnBox(const FVector& Location, double HalfSize)
	{
		AActor* Actor = Spawn<AActor>(Location);
		UBoxComponent* Box = NewObject<UBoxComponent>(Actor);
		// The extent is a half size: 10 gives a cube 20 units wide.
		Box->SetBoxExtent(FVector(HalfSize));
		Actor->SetRootComponent(Box);
		// A bare AActor has no root component to hold the location it was spawned with, so the box
		// is placed again once it is the root.
		Box->SetWorldLocation(Location);
		Box->SetCollisionProfileName(FName(TEXT("BlockAll")));
		// Registered last, so the box enters the world with its size, place and collision profile
		// already set.
		Box->RegisterComponent();
		return Actor;
	}

	bool TraceHits(const FVector& Start, const FVector& End) const
	{
		FHitResult Hit;
		// True just for a blocking hit on the visibility channel; the details in Hit are dropped.
		return World->LineTraceSingleByChannel(Hit, Start, End, ECC_Visibility);
	}
};

TEST_F(ActorGameplayTest, DamageIsTakenOnlyByActorsThatCanBeDamaged)
{
	AActor* Target = SpawnBox(FVector(100.0, 0.0, 0.0), 10.0);
	EXPECT_FLOAT_EQ(UGameplayStatics::ApplyDamage(Target, 30.0f, nullptr, nullptr, nullptr), 30.0f);
	EXPECT_FLOAT_EQ(UGameplayStatics::ApplyDamage(Target, 0.0f, nullptr, nullptr, nullptr), 0.0f);
	// A null victim is accepted and takes nothing.
	EXPECT_FLOAT_EQ(UGameplayStatics::ApplyDamage(nullptr, 30.0f, nullptr, nullptr, nullptr), 0.0f);
	Target->SetCanBeDamaged(false);
	EXPECT_FLOAT_EQ(UGameplayStatics::ApplyDamage(Target, 30.0f, nullptr, nullptr, nullptr), 0.0f);
	const FDamageEvent Basic;
	// Called without ApplyDamage in between, so the actor's own TakeDamage has to refuse the
	// damage too.
	EXPECT_FLOAT_EQ(Target->TakeDamage(30.0f, Basic, nullptr, nullptr), 0.0f);
}

TEST_F(ActorGameplayTest, ANoiseReachesItsListenersAndTheInstigatorsEmitter)
{
	APawn* Maker = Spawn<APawn>();
	USceneComponent* Root = NewObject<USceneComponent>(Maker);
	Maker->SetRootComponent(Root);
	Root->RegisterComponent();
	Root->SetWorldLocation(FVector(50.0, 60.0, 70.0));
	// The emitter sits on the pawn alone. Belonging has none, and its noise reaches this one
	// through its instigator.
	UPawnNoiseEmitterComponent* Emitter = NewObject<UPawnNoiseEmitterComponent>(Maker);
	Emitter->RegisterComponent();
	AActor* Belonging = Spawn<AActor>(FVector(500.0, 0.0, 0.0));
	Belonging->SetInstigator(Maker);

	TArray<FNoiseEvent> Heard;
	// The lambda holds Heard by reference and the delegate is not part of the test's world, so the
	// handle is kept to unbind it before Heard goes out of scope.
	const FDelegateHandle Listening = GetOnNoiseMade().AddLambda([&Heard](const FNoiseEvent& Noise) { Heard.Add(Noise); });
	Maker->MakeNoise(0.5f);
	Belonging->MakeNoise(2.0f, nullptr, FVector(1.0, 2.0, 3.0), 800.0f, FName(TEXT("Clang")));
	// Unbound before the first ASSERT, which would leave the test early on failure with the lambda
	// still bound.
	GetOnNoiseMade().Remove(Listening);

	ASSERT_EQ(Heard.Num(), 2);
	EXPECT_EQ(Heard[0].Instigator, Maker) << "a pawn is its own noise's instigator";
	EXPECT_TRUE(Heard[0].Location.Equals(FVector(50.0, 60.0, 70.0))) << "at the maker without a location";
	EXPECT_EQ(Heard[1].NoiseMaker, Belonging);
	EXPECT_EQ(Heard[1].Instigator, Maker) << "the maker's instigator";
	EXPECT_FLOAT_EQ(Heard[1].MaxRange, 800.0f);
	EXPECT_EQ(Heard[1].Tag, FName(TEXT("Clang")));
	// The emitter keeps the pawn's own noise (0.5) apart from noise made elsewhere on its behalf
	// (2.0), so the later, louder one does not overwrite the first.
	EXPECT_FLOAT_EQ(Emitter->GetLastNoiseVolume(), 0.5f);
	EXPECT_FLOAT_EQ(Emitter->GetLastRemoteNoiseVolume(), 2.0f);
	EXPECT_TRUE(Emitter->GetLastRemoteNoiseLocation().Equals(FVector(1.0, 2.0, 3.0)));
}

TEST_F(ActorGameplayTest, TurningTheActorsCollisionOffRemovesEveryPartFromTheWorld)
{
	AActor* Target = SpawnBox(FVector(200.0, 0.0, 0.0), 20.0);
	UBoxComponent* Second = NewObject<UBoxComponent>(Target);
	Second->SetBoxExtent(FVector(20.0));
	Second->SetupAttachment(Target->GetRootComponent());
	// Relative to the root at X 200, this puts the box at (200, 200, 0). It spans Y 180 to 220
	// while the first spans -20 to 20, so each trace below can hit just one of them.
	Second->SetRelativeLocation(FVector(0.0, 200.0, 0.0));
	Second->SetCollisionProfileName(FName(TEXT("BlockAll")));
	Second->RegisterComponent();
	const FVector Start(0.0, 0.0, 0.0);
	// Both traces must hit beforehand, or the misses further down would prove nothing.
	ASSERT_TRUE(TraceHits(Start, FVector(400.0, 0.0, 0.0)));
	ASSERT_TRUE(TraceHits(FVector(0.0, 200.0, 0.0), FVector(400.0, 200.0, 0.0)));

	Target->SetActorEnableCollision(false);
	EXPECT_FALSE(Target->GetActorEnableCollision());
	EXPECT_FALSE(Second->IsCollisionEnabled());
	EXPECT_FALSE(TraceHits(Start, FVector(400.0, 0.0, 0.0)));
	EXPECT_FALSE(TraceHits(FVector(0.0, 200.0, 0.0), FVector(400.0, 200.0, 0.0)));
	// Reads the stored setting, not the effective state that IsCollisionEnabled reports, so
	// turning the actor's collision back on can restore each part as it was.
	EXPECT_EQ(Second->BodyInstance.Settings.CollisionEnabled, ECollisionEnabled::QueryAndPhysics) << "each part keeps its own setting";

	Target->SetActorEnableCollision(true);
	EXPECT_TRUE(TraceHits(Start, FVector(400.0, 0.0, 0.0)));
	EXPECT_TRUE(TraceHits(FVector(0.0, 200.0, 0.0), FVector(400.0, 200.0, 0.0)));
}

TEST_F(ActorGameplayTest, ASweepPassesThroughActorsItIgnoresWhileMoving)
{
	AActor* Shooter = SpawnBox(FVector(300.0, 0.0, 0.0), 20.0);
	AActor* Shot = Spawn<AActor>(FVector::ZeroVector);
	USphereComponent* Sphere = NewObject<USphereComponent>(Shot);
	Sphere->InitSphereRadius(5.0f);
	Shot->SetRootComponent(Sphere);
	Sphere->SetCollisionProfileName(FName(TEXT("BlockAllDynamic")));
	Sphere->RegisterComponent();

	FHitResult Hit;
	// The box's near face is at X 280 (300 - 20), so a sphere of radius 5 is stopped with its
	// centre near 275, well short of 600.
	Sphere->MoveComponent(FVector(600.0, 0.0, 0.0), FQuat::Identity, true, &Hit);
	EXPECT_TRUE(Hit.bBlockingHit);
	EXPECT_LT(Sphere->GetComponentLocation().X, 300.0);

	// Back to the start without a sweep, so the second move covers the same path and differs just
	// in the ignored actor.
	Sphere->SetWorldLocation(FVector::ZeroVector);
	Sphere->IgnoreActorWhenMoving(Shooter, true);
	Sphere->MoveComponent(FVector(600.0, 0.0, 0.0), FQuat::Identity, true, &Hit);
	EXPECT_FALSE(Hit.bBlockingHit);
	EXPECT_NEAR(Sphere->GetComponentLocation().X, 600.0, 1e-6);
}

TEST_F(ActorGameplayTest, TheBoundsOfCollidingPartsLeaveTheOthersOut)
{
	AActor* Target = SpawnBox(FVector::ZeroVector, 10.0);
	UBoxComponent* Decoration = NewObject<UBoxComponent>(Target);
	Decoration->SetBoxExtent(FVector(10.0));
	Decoration->SetupAttachment(Target->GetRootComponent());
	// The decoration spans Z 490 to 510, far above the root's -10 to 10, so the top of the bounds
	// shows whether it was counted.
	Decoration->SetRelativeLocation(FVector(0.0, 0.0, 500.0));
	Decoration->SetCollisionProfileName(FName(TEXT("NoCollision")));
	Decoration->RegisterComponent();
	EXPECT_NEAR(Target->GetComponentsBoundingBox().Max.Z, 10.0, 1e-6);
	// Passing true includes parts without collision, which raises the top from 10 to 510.
	EXPECT_NEAR(Target->GetComponentsBoundingBox(true).Max.Z, 510.0, 1e-6);
}
} // namespace
