#include "Engine/AI/AIPerceptionComponent.h"

#include "Engine/GameFramework/Actor.h"

UAIPerceptionComponent::UAIPerceptionComponent(const FObjectInitializer& ObjectInitializer) : Super(ObjectInitializer) {}

void UAIPerceptionComponent::RegisterStimulus(AActor* Source, const FAIStimulus& Stimulus)
{
	if (!Source)
	{
		return;
	}
	KnownActors.Add(TWeakObjectPtr<AActor>(Source), Stimulus);
	OnTargetPerceptionUpdated.Broadcast(Source, Stimulus);
}

void UAIPerceptionComponent::ForgetActor(AActor* Actor)
{
	if (!Actor || KnownActors.Remove(TWeakObjectPtr<AActor>(Actor)) == 0)
	{
		return;
	}
	OnTargetPerceptionForgotten.Broadcast(Actor);
}

void UAIPerceptionComponent::ForgetAll()
{
	for (AActor* Actor : GetKnownActors())
	{
		ForgetActor(Actor);
	}
	KnownActors.Empty();
}

bool UAIPerceptionComponent::IsActorKnown(const AActor* Actor) const
{
	return Actor && KnownActors.Contains(TWeakObjectPtr<AActor>(const_cast<AActor*>(Actor)));
}

bool UAIPerceptionComponent::GetLastStimulus(const AActor* Actor, FAIStimulus& OutStimulus) const
{
	const FAIStimulus* Found = Actor ? KnownActors.Find(TWeakObjectPtr<AActor>(const_cast<AActor*>(Actor))) : nullptr;
	if (!Found)
	{
		return false;
	}
	OutStimulus = *Found;
	return true;
}

TArray<AActor*> UAIPerceptionComponent::GetKnownActors() const
{
	TArray<AActor*> Actors;
	for (const auto& Known : KnownActors)
	{
		if (AActor* Actor = Known.Key.Get())
		{
			Actors.Add(Actor);
		}
	}
	return Actors;
}
