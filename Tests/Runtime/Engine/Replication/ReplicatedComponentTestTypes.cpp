/*
 * Receives replicated state and remote calls and records them for tests to compare: the notify
 * keeps the value Topic had before, and the body of each remote call appends its text to a list of
 * its own. GetLifetimeReplicatedProps decides which properties leave the server and for whom. The
 * two host classes create the component as a default subobject under a fixed name, and FindPart
 * uses that name to reach one of several.
 */
#include "Runtime/Engine/Replication/ReplicatedComponentTestTypes.h"

#include "CoreUObject/CoreNet.h"
#include "Engine/Components/SceneComponent.h"

UReplTestComponent::UReplTestComponent(const FObjectInitializer& ObjectInitializer) : Super(ObjectInitializer)
{
	SetIsReplicatedByDefault(true);
}

void UReplTestComponent::GetLifetimeReplicatedProps(TArray<FLifetimeProperty>& OutLifetimeProps) const
{
	Super::GetLifetimeReplicatedProps(OutLifetimeProps);
	DOREPLIFETIME(UReplTestComponent, Topic);
	DOREPLIFETIME_CONDITION(UReplTestComponent, OwnerOnlyCount, COND_OwnerOnly);
	DOREPLIFETIME(UReplTestComponent, Target);
}

void UReplTestComponent::OnRep_Topic(const FString& OldTopic)
{
	OldTopics.Add(OldTopic);
}

bool UReplTestComponent::ServerSay_Validate(const FString& Text)
{
	// Empty text is refused here, so it never gets into ServerHeard.
	return !Text.IsEmpty();
}

void UReplTestComponent::ServerSay_Implementation(const FString& Text)
{
	ServerHeard.Add(Text);
}

void UReplTestComponent::ClientHear_Implementation(const FString& Text)
{
	ClientHeard.Add(Text);
}

void UReplTestComponent::MulticastShout_Implementation(const FString& Text)
{
	Shouts.Add(Text);
}

AReplTestComponentActor::AReplTestComponentActor(const FObjectInitializer& ObjectInitializer) : Super(ObjectInitializer)
{
	bReplicates = true;
	bAlwaysRelevant = true;
	SetRootComponent(CreateDefaultSubobject<USceneComponent>(TEXT("Root")));
	CreateDefaultSubobject<UReplTestComponent>(TEXT("Chat"));
	CreateDefaultSubobject<UReplTestComponent>(TEXT("Voice"));
	// The component's constructor turns replication on, so it has to be turned off again after
	// creation.
	CreateDefaultSubobject<UReplTestComponent>(TEXT("Unreplicated"))->SetIsReplicated(false);
}

UReplTestComponent* AReplTestComponentActor::FindPart(FName Name) const
{
	// Gives null when no component has the name, or when the one that has it is of another class.
	for (UActorComponent* Component : GetComponents())
	{
		if (Component && Component->GetFName() == Name)
		{
			return Cast<UReplTestComponent>(Component);
		}
	}
	return nullptr;
}

AReplTestPlayerState::AReplTestPlayerState(const FObjectInitializer& ObjectInitializer) : Super(ObjectInitializer)
{
	CreateDefaultSubobject<UReplTestComponent>(TEXT("Chat"));
}
