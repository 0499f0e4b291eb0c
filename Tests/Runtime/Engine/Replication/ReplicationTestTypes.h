#pragma once

#include "Core/Array.h"
#include "Core/String.h"
#include "Engine/GameFramework/Actor.h"
#include "Engine/GameFramework/GameInstance.h"
#include "Engine/GameFramework/GameModeBase.h"
#include "Engine/Replication/NetSerialization.h"

#include "ReplicationTestTypes.generated.h"

// One entry of a replicated list, with a reference to another replicated actor.
USTRUCT()
struct FReplTestItem
{
	GENERATED_BODY()

	UPROPERTY()
	FString Label;

	UPROPERTY()
	int32 Count = 0;

	UPROPERTY()
	TObjectPtr<AActor> Ref;
};

// A replicated actor with a property of every condition the tests pin and remote calls of every kind. Remote
// calls record what reached them.
UCLASS()
class AReplTestActor : public AActor
{
	GENERATED_BODY()

public:
	explicit AReplTestActor(const FObjectInitializer& ObjectInitializer = FObjectInitializer::Get());

	void GetLifetimeReplicatedProps(TArray<FLifetimeProperty>& OutLifetimeProps) const override;

	void SetAlwaysRelevant(bool bIn) { bAlwaysRelevant = bIn; }
	void SetOnlyRelevantToOwner(bool bIn) { bOnlyRelevantToOwner = bIn; }
	void SetNetCullDistanceSquared(float In) { NetCullDistanceSquared = In; }
	void SetNetUpdateFrequency(float In) { NetUpdateFrequency = In; }

	UPROPERTY(ReplicatedUsing = OnRep_Health)
	int32 Health = 100;

	UPROPERTY(Replicated)
	FString OwnerSecret;

	UPROPERTY(Replicated)
	FString HiddenFromOwner;

	UPROPERTY(Replicated)
	int32 InitialOnlyValue = 0;

	UPROPERTY(Replicated)
	int32 AutonomousValue = 0;

	UPROPERTY(Replicated)
	int32 SimulatedValue = 0;

	UPROPERTY(Replicated)
	int32 PublicCount = 0;

	UPROPERTY(Replicated)
	TArray<FReplTestItem> Items;

	UPROPERTY(Replicated)
	TObjectPtr<AActor> Target;

	UPROPERTY(Replicated)
	TObjectPtr<UClass> SomeClass;

	// Travels in its own quantized form.
	UPROPERTY(Replicated)
	FVector_NetQuantize10 Aim;

	UFUNCTION()
	void OnRep_Health(int32 OldHealth);

	UFUNCTION(Server, Reliable, WithValidation)
	void ServerSubmit(int32 Value);

	UFUNCTION(Server, Unreliable)
	void ServerUnreliableSubmit(int32 Value);

	UFUNCTION(Client, Reliable)
	void ClientNotify(int32 Value);

	UFUNCTION(NetMulticast, Reliable)
	void MulticastAnnounce(const FString& Text);

	UFUNCTION(Server, Unreliable)
	void ServerAim(const FVector_NetQuantize100& Where, int32 Sequence);

	UFUNCTION(Client, Unreliable)
	void ClientFace(const FVector_NetQuantizeNormal& Direction);

	// Old and new values each OnRep_Health saw.
	TArray<int32> OldHealths;
	TArray<int32> NewHealths;
	TArray<int32> ServerReceived;
	// The connection each ServerSubmit ran for (null when the server called it itself).
	TArray<class UNetConnection*> ServerCallers;
	TArray<int32> ClientReceived;
	TArray<FString> Announcements;
	TArray<FVector> AimsReceived;
	TArray<FVector> FacesReceived;
	int32 ValidateCalls = 0;
};

// The server's game mode in the tests: refuses logins whose options ask for it, and counts the login steps.
UCLASS()
class AReplTestGameMode : public AGameModeBase
{
	GENERATED_BODY()

public:
	explicit AReplTestGameMode(const FObjectInitializer& ObjectInitializer = FObjectInitializer::Get());

	void PreLogin(const FString& Options, const FString& Address, const FString& UniqueId, FString& ErrorMessage) override;
	void PostLogin(APlayerController* NewPlayer) override;
	void Logout(AController* Exiting) override;

	TArray<FString> PreLoginOptions;
	TArray<FString> PreLoginUniqueIds;
	int32 PostLogins = 0;
	TArray<AController*> LoggedOut;
};

// Hands out (or refuses) one fixed connection key on both sides of an encrypted join and records the engine's calls,
// returns to the menu among them.
UCLASS()
class UReplTestGameInstance : public UGameInstance
{
	GENERATED_BODY()

public:
	void ReceivedNetworkEncryptionToken(const FString& EncryptionToken, const FOnEncryptionKeyResponse& Delegate) override;
	void ReceivedNetworkEncryptionAck(const FOnEncryptionKeyResponse& Delegate) override;
	// Records the call and asks to allow the join, which the engine must refuse all the same.
	EEncryptionFailureAction ReceivedNetworkEncryptionFailure(UNetConnection* Connection) override;
	void ReturnToMainMenu() override;

	TArray<uint8> Key;
	// Non-empty: the server refuses the token with this text.
	FString RefusalText;
	TArray<FString> Tokens;
	// The object the engine bound the server's delegate to.
	const UObject* DelegateTarget = nullptr;
	int32 Acks = 0;
	TArray<const UNetConnection*> EncryptionFailures;
	// Reasons the engine gave each time it sent this game instance back to the menu.
	TArray<FString> MenuReturns;
};
