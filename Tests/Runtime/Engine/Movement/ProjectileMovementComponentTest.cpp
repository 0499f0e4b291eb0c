// A projectile's flight: its starting speed along its facing, the speed cap, gravity, and what a blocking hit does
// with and without bouncing.

#include "Engine/Components/BoxComponent.h"
#include "Engine/Components/SphereComponent.h"
#include "Engine/Movement/ProjectileMovementComponent.h"
#include "Runtime/Engine/EngineTestFixture.h"

namespace
{
// Tests build their scene with Launch and AddWall, then advance it with TickFrames in a world
// where play has already started.
class ProjectileMovementComponentTest : public FEngineWorldTest
{
protected:
	void SetUp() override
	{
		FEngineWorldTest::SetUp();
		StartPlay();
	}

	// A sphere flying from the origin along its facing (yaw), with the movement's settings from Configure.
	UProjectileMovementComponent* Launch(double Yaw, float InitialSpeed, float MaxSpeed, bool bBounce, float GravityScale = 0.0f)
	{
		AActor* Shot = Spawn<AActor>(FVector(0.0, 0.0, 200.0), FRotator(0.0, Yaw, 0.0));
		USphereComponent* Sphere = NewObject<USphereComponent>(Shot);
		Sphere->InitSphereRadius(10.0f);
		Shot->SetRootComponent(Sphere);
		// The actor was spawned without a root component to hold its transform, so the new root is
		// given the same location and yaw again.
		Sphere->SetWorldLocationAndRotation(FVector(0.0, 0.0, 200.0), FRotator(0.0, Yaw, 0.0));
		Sphere->SetCollisionProfileName(FName(TEXT("BlockAllDynamic")));
		Sphere->RegisterComponent();
		UProjectileMovementComponent* Movement = NewObject<UProjectileMovementComponent>(Shot);
		// Speeds must be set before InitializeComponent, which turns them into the starting
		// velocity.
		Movement->InitialSpeed = InitialSpeed;
		Movement->MaxSpeed = MaxSpeed;
		Movement->bShouldBounce = bBounce;
		Movement->ProjectileGravityScale = GravityScale;
		Movement->RegisterComponent();
		Movement->InitializeComponent();
		return Movement;
	}

	// The wall is 40 thick, so its near face lies 20 before X: a wall at 300 is hit at 280.
	void AddWall(double X)
	{
		AActor* Wall = Spawn<AActor>(FVector(X, 0.0, 200.0));
		UBoxComponent* Box = NewObject<UBoxComponent>(Wall);
		Box->SetBoxExtent(FVector(20.0, 500.0, 500.0));
		Wall->SetRootComponent(Box);
		Box->SetWorldLocation(FVector(X, 0.0, 200.0));
		Box->SetCollisionProfileName(FName(TEXT("BlockAll")));
		Box->RegisterComponent();
	}
};

TEST_F(ProjectileMovementComponentTest, ItStartsAlongItsFacingWithinItsSpeedCap)
{
	struct FCase
	{
		double Yaw;
		float InitialSpeed;
		float MaxSpeed;
		FVector Expected;
	};
	// A MaxSpeed of 0 means no cap, so 3000 stays 3000; a cap of 2000 cuts it to 2000. Yaw 90
	// turns the flight onto +Y.
	const FCase Cases[] = {
		{0.0, 3000.0f, 0.0f, FVector(3000.0, 0.0, 0.0)},
		{90.0, 1000.0f, 0.0f, FVector(0.0, 1000.0, 0.0)},
		{0.0, 3000.0f, 2000.0f, FVector(2000.0, 0.0, 0.0)},
	};
	for (const FCase& Case : Cases)
	{
		// No frame is ticked, so this checks the velocity set at initialization.
		const UProjectileMovementComponent* Movement = Launch(Case.Yaw, Case.InitialSpeed, Case.MaxSpeed, false);
		EXPECT_TRUE(Movement->Velocity.Equals(Case.Expected, 1e-3)) << Case.Yaw << " " << Case.MaxSpeed;
	}
}

TEST_F(ProjectileMovementComponentTest, GravityBendsTheFlight)
{
	UProjectileMovementComponent* Movement = Launch(0.0, 1000.0f, 0.0f, false, 1.0f);
	TickFrames(30, 1.0f / 60.0f);
	// Thirty frames make 0.5 s, and 980 * 0.5 gives 490 downwards. X covers about 500 in that
	// time, above the 450 bound.
	EXPECT_NEAR(Movement->Velocity.Z, -490.0, 1.0);
	EXPECT_LT(Movement->UpdatedComponent->GetComponentLocation().Z, 200.0);
	EXPECT_GT(Movement->UpdatedComponent->GetComponentLocation().X, 450.0);
}

TEST_F(ProjectileMovementComponentTest, AWallStopsAProjectileOrBouncesItBack)
{
	AddWall(300.0);
	UProjectileMovementComponent* Stopping = Launch(0.0, 3000.0f, 0.0f, false);
	// Ten frames at 3000 would cover 500 units, well past the wall. With a radius of 10 the centre
	// should halt near 270.
	TickFrames(10, 1.0f / 60.0f);
	EXPECT_TRUE(Stopping->HasStoppedSimulation());
	EXPECT_TRUE(Stopping->Velocity.IsZero());
	EXPECT_LT(Stopping->UpdatedComponent->GetComponentLocation().X, 281.0) << "it stops at the wall's face";
	// The stopped sphere still blocks the path, so it must go before the second shot flies the
	// same line.
	Stopping->UpdatedComponent->GetOwner()->Destroy();

	UProjectileMovementComponent* Bouncing = Launch(0.0, 3000.0f, 0.0f, true);
	TickFrames(10, 1.0f / 60.0f);
	EXPECT_FALSE(Bouncing->HasStoppedSimulation());
	// A head-on hit reverses X and scales it: a Bounciness of 0.5 would give -1500.
	EXPECT_NEAR(Bouncing->Velocity.X, -3000.0 * Bouncing->Bounciness, 1.0);
	EXPECT_LT(Bouncing->UpdatedComponent->GetComponentLocation().X, 281.0);
}
} // namespace
