// Spawning and destroying many actors leaves nothing behind once the garbage is collected.

#include "Runtime/Engine/EngineTestFixture.h"
#include "Runtime/Engine/EngineTestTypes.h"

#include "CoreUObject/UObjectArray.h"

namespace
{
using ActorLeakTest = FEngineWorldTest;

TEST_F(ActorLeakTest, TenThousandActorsComeAndGoWithoutALeak)
{
	constexpr int32 Count = 10000;
	StartPlay();
	// One round first: the class default objects it makes on first use stay, as they must.
	World->DestroyActor(Spawn<AEngineTestTickActor>());
	CollectGarbage();
	const int32 ObjectsBefore = GUObjectArray.GetObjectArrayNumMinusAvailable();
	const int32 ActorsBefore = World->GetActorCount();
	const int32 TicksBefore = World->GetTickTaskManager().GetNumRegistered();

	TArray<TWeakObjectPtr<AActor>> Actors;
	TArray<TWeakObjectPtr<UActorComponent>> Components;
	Actors.Reserve(Count);
	for (int32 Index = 0; Index < Count; ++Index)
	{
		AEngineTestTickActor* Actor = Spawn<AEngineTestTickActor>(FVector(Index, 0.0, 0.0));
		ASSERT_NE(Actor, nullptr);
		// A component made at run time, and a timer bound to the actor, must go with it.
		USceneComponent* Extra = NewObject<USceneComponent>(Actor);
		Actor->AddInstanceComponent(Extra);
		Extra->RegisterComponent();
		FTimerHandle Handle;
		World->GetTimerManager().SetTimer(Handle, FTimerDelegate::CreateWeakLambda(Actor, [] {}), 5.0f, true);
		Actors.Add(Actor);
		Components.Add(Extra);
	}
	EXPECT_EQ(World->GetActorCount(), ActorsBefore + Count);
	TickFrames(2, 0.1f);

	for (const TWeakObjectPtr<AActor>& Actor : Actors)
	{
		ASSERT_TRUE(World->DestroyActor(Actor.Get()));
	}
	EXPECT_EQ(World->GetActorCount(), ActorsBefore);
	EXPECT_EQ(World->GetTickTaskManager().GetNumRegistered(), TicksBefore);
	EXPECT_EQ(World->GetTimerManager().GetNumTimers(), 0);
	CollectGarbage();

	int32 Surviving = 0;
	for (const TWeakObjectPtr<AActor>& Actor : Actors)
	{
		Surviving += Actor.IsValid(true) ? 1 : 0;
	}
	for (const TWeakObjectPtr<UActorComponent>& Component : Components)
	{
		Surviving += Component.IsValid(true) ? 1 : 0;
	}
	EXPECT_EQ(Surviving, 0);
	EXPECT_EQ(GUObjectArray.GetObjectArrayNumMinusAvailable(), ObjectsBefore);
	TickFrames(1, 0.1f);
}
} // namespace
