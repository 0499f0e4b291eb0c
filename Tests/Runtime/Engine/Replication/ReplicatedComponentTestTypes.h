#pragma once

#include "Core/Array.h"
#include "Core/String.h"
#include "Engine/GameFramework/Actor.h"
#include "Engine/Components/ActorComponent.h"
#include "Engine/GameFramework/PlayerState.h"

#include "ReplicatedComponentTestTypes.generated.h"

// A replicated component, like a chat component on a player state: properties of several conditions and remote
// calls of each kind, recording what reached them.
UCLASS()
class UReplTestComponent : public UActorComponent
{
	GENERATED_BODY()

public:
	explicit UReplTestComponent(const FObjectInitializer& ObjectInitializer = FObjectInitializer::Get());

	void GetLifetimeReplicatedProps(TArray<FLifetimeProperty>& OutLifetimeProps) const override;

	UPROPERTY(ReplicatedUsing = OnRep_Topic)
	FString Topic;

	UPROPERTY(Replicated)
	int32 OwnerOnlyCount = 0;

	UPROPERTY(Replicated)
	TObjectPtr<AActor> Target;

	// Not in the lifetime list: stays where it was set.
	UPROPERTY()
	int32 LocalOnly = 0;

	UFUNCTION()
	void OnRep_Topic(const FString& OldTopic);

	UFUNCTION(Server, Reliable, WithValidation)
	void ServerSay(const FString& Text);

	UFUNCTION(Client, Reliable)
	void ClientHear(const FString& Text);

	UFUNCTION(NetMulticast, Reliable)
	void MulticastShout(const FString& Text);

	TArray<FString> OldTopics;
	TArray<FString> ServerHeard;
	TArray<FString> ClientHeard;
	TArray<FString> Shouts;
};

// An actor with two replicated default-subobject components and one that does not replicate.
UCLASS()
class AReplTestComponentActor : public AActor
{
	GENERATED_BODY()

public:
	explicit AReplTestComponentActor(const FObjectInitializer& ObjectInitializer = FObjectInitializer::Get());

	UReplTestComponent* FindPart(FName Name) const;
};

// A player state hosting a chat-like component, found by class as the game finds its components.
UCLASS()
class AReplTestPlayerState : public APlayerState
{
	GENERATED_BODY()

public:
	explicit AReplTestPlayerState(const FObjectInitializer& ObjectInitializer = FObjectInitializer::Get());
};
