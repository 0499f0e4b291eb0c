/*
 * Provides an actor, a game mode and a game instance that note down what the engine does to them,
 * so that tests can check calls after the fact. Remote calls append their arguments to arrays on
 * the object they ran on, so what a server call received is read from the server's actor and what
 * a client call received from that client's copy. The login and encryption overrides record their
 * calls and steer the join through the error text or response they give back.
 */
#include "Runtime/Engine/Replication/ReplicationTestTypes.h"

#include "CoreUObject/CoreNet.h"
#include "Engine/GameFramework/PlayerController.h"
#include "Engine/Replication/NetDriver.h"
#include "Engine/Components/SceneComponent.h"

AReplTestActor::AReplTestActor(const FObjectInitializer& ObjectInitializer) : Super(ObjectInitializer)
{
	// Replicating and always relevant from the start, so a spawned actor reaches clients without
	// setup; relevance tests switch the second flag off.
	bReplicates = true;
	bAlwaysRelevant = true;
	SetRootComponent(CreateDefaultSubobject<USceneComponent>(TEXT("Root")));
}

void AReplTestActor::GetLifetimeReplicatedProps(TArray<FLifetimeProperty>& OutLifetimeProps) const
{
	// Keeps the base actor's own replicated properties in the list.
	Super::GetLifetimeReplicatedProps(OutLifetimeProps);
	DOREPLIFETIME(AReplTestActor, Health);
	DOREPLIFETIME_CONDITION(AReplTestActor, OwnerSecret, COND_OwnerOnly);
	DOREPLIFETIME_CONDITION(AReplTestActor, HiddenFromOwner, COND_SkipOwner);
	DOREPLIFETIME_CONDITION(AReplTestActor, InitialOnlyValue, COND_InitialOnly);
	DOREPLIFETIME_CONDITION(AReplTestActor, AutonomousValue, COND_AutonomousOnly);
	DOREPLIFETIME_CONDITION(AReplTestActor, SimulatedValue, COND_SimulatedOnly);
	DOREPLIFETIME(AReplTestActor, PublicCount);
	DOREPLIFETIME(AReplTestActor, Items);
	DOREPLIFETIME(AReplTestActor, Target);
	DOREPLIFETIME(AReplTestActor, SomeClass);
	DOREPLIFETIME(AReplTestActor, Aim);
}

void AReplTestActor::OnRep_Health(int32 OldHealth)
{
	// Health already holds the new value when this runs, so a change from 100 to 80 puts 100 and
	// 80 at the same index of the two arrays.
	OldHealths.Add(OldHealth);
	NewHealths.Add(Health);
}

bool AReplTestActor::ServerSubmit_Validate(int32 Value)
{
	// Counted before the verdict, so refused calls count too. Zero passes, negative values do not.
	++ValidateCalls;
	return Value >= 0;
}

void AReplTestActor::ServerSubmit_Implementation(int32 Value)
{
	ServerReceived.Add(Value);
	// Read during the call, as the driver knows the calling connection only while handling it.
	// ServerCallers lines up with ServerReceived only while no other server call has added to the
	// latter.
	const UNetDriver* Driver = GetNetDriver();
	ServerCallers.Add(Driver ? Driver->GetServerCallConnection() : nullptr);
}

void AReplTestActor::ServerUnreliableSubmit_Implementation(int32 Value)
{
	ServerReceived.Add(Value);
}

void AReplTestActor::ClientNotify_Implementation(int32 Value)
{
	ClientReceived.Add(Value);
}

void AReplTestActor::MulticastAnnounce_Implementation(const FString& Text)
{
	Announcements.Add(Text);
}

void AReplTestActor::ServerAim_Implementation(const FVector_NetQuantize100& Where, int32 Sequence)
{
	AimsReceived.Add(Where);
	ServerReceived.Add(Sequence);
}

void AReplTestActor::ClientFace_Implementation(const FVector_NetQuantizeNormal& Direction)
{
	FacesReceived.Add(Direction);
}

AReplTestGameMode::AReplTestGameMode(const FObjectInitializer& ObjectInitializer) : Super(ObjectInitializer)
{
	// Players get no pawn, so a login brings just the controller.
	DefaultPawnClass = nullptr;
}

void AReplTestGameMode::PreLogin(const FString& Options, const FString& Address, const FString& UniqueId, FString& ErrorMessage)
{
	Super::PreLogin(Options, Address, UniqueId, ErrorMessage);
	PreLoginOptions.Add(Options);
	PreLoginUniqueIds.Add(UniqueId);
	if (Options.Contains(TEXT("Banned=1")))
	{
		// A non-empty message is what refuses the login; it replaces whatever the base class
		// wrote.
		ErrorMessage = TEXT("You are banned from this server.");
	}
}

void AReplTestGameMode::PostLogin(APlayerController* NewPlayer)
{
	Super::PostLogin(NewPlayer);
	++PostLogins;
}

void AReplTestGameMode::Logout(AController* Exiting)
{
	// Noted before the base class handles the exit; the entry does not keep the controller alive.
	LoggedOut.Add(Exiting);
	Super::Logout(Exiting);
}

void UReplTestGameInstance::ReceivedNetworkEncryptionToken(const FString& EncryptionToken, const FOnEncryptionKeyResponse& Delegate)
{
	Tokens.Add(EncryptionToken);
	DelegateTarget = static_cast<const UObject*>(Delegate.GetObjectForTimerManager());
	FEncryptionKeyResponse Response(RefusalText.IsEmpty() ? EEncryptionResponse::Success : EEncryptionResponse::Failure, RefusalText);
	Response.EncryptionData.Key = Key;
	// Answers at once, inside the engine's call, with no wait to simulate.
	Delegate.ExecuteIfBound(Response);
}

void UReplTestGameInstance::ReceivedNetworkEncryptionAck(const FOnEncryptionKeyResponse& Delegate)
{
	++Acks;
	FEncryptionKeyResponse Response(EEncryptionResponse::Success, FString());
	Response.EncryptionData.Key = Key;
	Delegate.ExecuteIfBound(Response);
}

EEncryptionFailureAction UReplTestGameInstance::ReceivedNetworkEncryptionFailure(UNetConnection* Connection)
{
	EncryptionFailures.Add(Connection);
	return EEncryptionFailureAction::AllowConnection;
}

void UReplTestGameInstance::ReturnToMainMenu()
{
	// The reason is copied before the base class acts on the return.
	MenuReturns.Add(ReturnToMainMenuReason.ToString());
	Super::ReturnToMainMenu();
}
