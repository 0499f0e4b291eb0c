/*
 * Carries a sprint wish and an integer token from a client's movement component to the server and
 * back, and counts what happens on the way. The client snapshots both into a saved move; the token
 * then travels as an extra serialized field, while the wish travels as a bit in the compressed
 * flags. The server checks the token before it performs a move, remembers what it accepted and
 * copies that into its response, which the client records on arrival. A character that uses this
 * movement and a replicated box platform complete the setup.
 */
#include "Runtime/Engine/Movement/CharacterPredictionTestTypes.h"

#include "Core/Serialization/Archive.h"
#include "Engine/Components/BoxComponent.h"

// ---- Move data and response ----

void FPredictionTestMoveData::ClientFillNetworkMoveData(const FSavedMove_Character& ClientMove, ENetworkMoveType MoveType)
{
	FCharacterNetworkMoveData::ClientFillNetworkMoveData(ClientMove, MoveType);
	// The cast is unchecked. It holds because AllocateNewMove creates the saved moves as
	// FSavedMove_PredictionTest.
	MoveToken = static_cast<const FSavedMove_PredictionTest&>(ClientMove).MoveToken;
}

bool FPredictionTestMoveData::Serialize(UCharacterMovementComponent& CharacterMovement, FArchive& Ar, UPackageMap* PackageMap, ENetworkMoveType MoveType)
{
	if (!FCharacterNetworkMoveData::Serialize(CharacterMovement, Ar, PackageMap, MoveType))
	{
		return false;
	}
	// The token follows the base fields for both writing and reading, so its place in the stream
	// must stay the same on both ends. If the base part fails, the token is left untouched.
	Ar << MoveToken;
	return !Ar.IsError();
}

FPredictionTestMoveDataContainer::FPredictionTestMoveDataContainer()
{
	// Points the inherited slots at the derived records, so that code working through the base
	// pointers reaches the overrides with the token.
	NewMoveData = &TestMoveData[0];
	PendingMoveData = &TestMoveData[1];
	OldMoveData = &TestMoveData[2];
}

void FPredictionTestMoveResponseContainer::ServerFillResponseData(const UCharacterMovementComponent& CharacterMovement,
	const FCharacterMoveResponseData& PendingAdjustment)
{
	FCharacterMoveResponseDataContainer::ServerFillResponseData(CharacterMovement, PendingAdjustment);
	const UPredictionTestMovement& Movement = static_cast<const UPredictionTestMovement&>(CharacterMovement);
	// These come from the last accepted move, not from PendingAdjustment. A refused move leaves
	// them unchanged, so a response filled after it repeats the earlier values, or -1 and false if
	// none was accepted.
	AcceptedMoveToken = Movement.LastReceivedMoveToken;
	bAcceptedSprint = Movement.bLastReceivedSprint;
}

bool FPredictionTestMoveResponseContainer::Serialize(UCharacterMovementComponent& CharacterMovement, FArchive& Ar, UPackageMap* PackageMap)
{
	if (!FCharacterMoveResponseDataContainer::Serialize(CharacterMovement, Ar, PackageMap))
	{
		return false;
	}
	Ar << AcceptedMoveToken;
	Ar << bAcceptedSprint;
	return !Ar.IsError();
}

// ---- Saved move ----

void FSavedMove_PredictionTest::Clear()
{
	FSavedMove_Character::Clear();
	bWantsToSprint = false;
	MoveToken = 0;
}

void FSavedMove_PredictionTest::SetMoveFor(ACharacter* Character, float InDeltaTime, const FVector& NewAccel,
	FNetworkPredictionData_Client_Character& ClientData)
{
	FSavedMove_Character::SetMoveFor(Character, InDeltaTime, NewAccel, ClientData);
	const UPredictionTestMovement* Movement = Cast<UPredictionTestMovement>(Character->GetCharacterMovement());
	bWantsToSprint = Movement && Movement->bWantsToSprint;
	MoveToken = Movement ? Movement->MoveToken : 0;
}

bool FSavedMove_PredictionTest::CanCombineWith(const FSavedMovePtr& NewMove, ACharacter* InCharacter, float MaxDelta) const
{
	const FSavedMove_PredictionTest* Other = static_cast<const FSavedMove_PredictionTest*>(NewMove.Get());
	// Merged moves share one flag and one token, so moves that differ in either must stay
	// separate: tokens 3 and 4 never combine, whatever the base class would allow.
	if (!Other || Other->bWantsToSprint != bWantsToSprint || Other->MoveToken != MoveToken)
	{
		return false;
	}
	return FSavedMove_Character::CanCombineWith(NewMove, InCharacter, MaxDelta);
}

void FSavedMove_PredictionTest::PrepMoveFor(ACharacter* Character)
{
	FSavedMove_Character::PrepMoveFor(Character);
	if (UPredictionTestMovement* Movement = Cast<UPredictionTestMovement>(Character->GetCharacterMovement()))
	{
		// Only the wish is restored, because GetMaxSpeed depends on it; the token has no effect on
		// simulation.
		Movement->bWantsToSprint = bWantsToSprint;
	}
}

uint8 FSavedMove_PredictionTest::GetCompressedFlags() const
{
	// Adds the sprint bit to the base flags: base flags 0x01 with sprint give 0x11.
	// UpdateFromCompressedFlags must test the same bit.
	return FSavedMove_Character::GetCompressedFlags() | (bWantsToSprint ? FLAG_Custom_0 : 0);
}

FSavedMovePtr FNetworkPredictionData_Client_PredictionTest::AllocateNewMove()
{
	return FSavedMovePtr(std::make_shared<FSavedMove_PredictionTest>());
}

// ---- Movement ----

UPredictionTestMovement::UPredictionTestMovement(const FObjectInitializer& ObjectInitializer) : Super(ObjectInitializer)
{
	// Both containers are members, constructed after the base class but before this body runs, so
	// they can be registered here and live as long as the component.
	SetNetworkMoveDataContainer(TestMoveDataContainer);
	SetMoveResponseDataContainer(TestMoveResponseContainer);
}

FNetworkPredictionData_Client* UPredictionTestMovement::GetPredictionData_Client() const
{
	// Created on first use and then reused. Creating the derived type here is what makes new saved
	// moves come from its AllocateNewMove.
	if (!ClientPredictionData)
	{
		ClientPredictionData = std::make_unique<FNetworkPredictionData_Client_PredictionTest>(*this);
	}
	return ClientPredictionData.get();
}

void UPredictionTestMovement::UpdateFromCompressedFlags(uint8 Flags)
{
	Super::UpdateFromCompressedFlags(Flags);
	bWantsToSprint = (Flags & FSavedMove_Character::FLAG_Custom_0) != 0;
}

float UPredictionTestMovement::GetMaxSpeed() const
{
	const float Speed = Super::GetMaxSpeed();
	// Sprint counts only on the ground: a base speed of 600 becomes 1200 while walking and stays
	// 600 in the air.
	return bWantsToSprint && IsMovingOnGround() ? Speed * 2.0f : Speed;
}

void UPredictionTestMovement::ServerMove_PerformMovement(const FCharacterNetworkMoveData& MoveData)
{
	// The downcast below is valid only for a record from this component's own container, so
	// ownership is tested first.
	const bool bOwnRecord = GetNetworkMoveDataContainer().OwnsMoveData(&MoveData) && GetCurrentNetworkMoveData() == &MoveData;
	const FPredictionTestMoveData* TestData = bOwnRecord ? static_cast<const FPredictionTestMoveData*>(&MoveData) : nullptr;
	const bool bUnpacked = !bOwnRecord && bAcceptUnpackedMoves && GetCurrentNetworkMoveData() == &MoveData;
	// With a required token of 5, an own record carrying 5 passes and one carrying 4 is refused. A
	// record from elsewhere passes only if bAcceptUnpackedMoves is set. Refusal returns before the
	// base call and before any last-received field changes.
	if (!bUnpacked && (!TestData || TestData->MoveToken != RequiredMoveToken))
	{
		++NumRefusedMoves;
		return;
	}
	// An unpacked move has no token field, so the required token is recorded in its place.
	LastReceivedMoveToken = TestData ? TestData->MoveToken : RequiredMoveToken;
	bLastReceivedSprint = (MoveData.CompressedMoveFlags & FSavedMove_Character::FLAG_Custom_0) != 0;
	// Old and pending moves are performed too, but must not overwrite the base recorded for the
	// newest one.
	if (MoveData.NetworkMoveType == ENetworkMoveType::NewMove)
	{
		LastReceivedMoveBase = MoveData.MovementBase;
		bLastReceivedRelativeToBase = MoveData.bRelativeToBase;
	}
	Super::ServerMove_PerformMovement(MoveData);
}

void UPredictionTestMovement::ClientHandleMoveResponse(const FCharacterMoveResponseDataContainer& MoveResponse)
{
	// The address comparison shows that the response is this component's own container; any other
	// response goes to the base class uncounted.
	if (&MoveResponse == &TestMoveResponseContainer)
	{
		++NumResponses;
		LastResponseMoveToken = TestMoveResponseContainer.AcceptedMoveToken;
		bLastResponseSprint = TestMoveResponseContainer.bAcceptedSprint;
	}
	Super::ClientHandleMoveResponse(MoveResponse);
}

void UPredictionTestMovement::ClientAdjustPosition(float TimeStamp, const FVector& NewLocation, const FVector& NewVelocity, UPrimitiveComponent* NewBase,
	FName NewBaseBoneName, bool bHasBase, bool bBaseRelativePosition, uint8 ServerMovementMode)
{
	++NumAdjustments;
	Super::ClientAdjustPosition(TimeStamp, NewLocation, NewVelocity, NewBase, NewBaseBoneName, bHasBase, bBaseRelativePosition, ServerMovementMode);
}

bool UPredictionTestMovement::ClientUpdatePositionAfterServerUpdate()
{
	// The replay sets the sprint wish of every old move; the player's current wish wins afterwards.
	const bool bRealWantsToSprint = bWantsToSprint;
	const bool bReplayed = Super::ClientUpdatePositionAfterServerUpdate();
	bWantsToSprint = bRealWantsToSprint;
	NumReplays += bReplayed ? 1 : 0;
	return bReplayed;
}

void UPredictionTestMovement::MoveAutonomous(float ClientTimeStamp, float DeltaTime, uint8 CompressedFlags, const FVector& NewAccel)
{
	// Counts only calls made while bClientUpdating is set, leaving out moves performed outside a
	// replay.
	NumReplayedMoves += bClientUpdating ? 1 : 0;
	Super::MoveAutonomous(ClientTimeStamp, DeltaTime, CompressedFlags, NewAccel);
}

void UPredictionTestMovement::SendClientAdjustment()
{
	// Copied before the base call, so it holds the adjustment as it was pending on entry. A zero
	// timestamp keeps the previous copy.
	if (GetPredictionData_Server_Character()->PendingAdjustment.TimeStamp > 0.0f)
	{
		LastSentAdjustment = GetPredictionData_Server_Character()->PendingAdjustment;
	}
	Super::SendClientAdjustment();
}

// ---- Character ----

APredictionTestCharacter::APredictionTestCharacter(const FObjectInitializer& ObjectInitializer)
	: Super(ObjectInitializer.SetDefaultSubobjectClass<UPredictionTestMovement>(ACharacter::CharacterMovementComponentName))
{
	bAlwaysRelevant = true;
}

UPredictionTestMovement* APredictionTestCharacter::GetTestMovement() const
{
	return Cast<UPredictionTestMovement>(GetCharacterMovement());
}

// ---- Platform ----

APredictionTestPlatform::APredictionTestPlatform(const FObjectInitializer& ObjectInitializer) : Super(ObjectInitializer)
{
	bReplicates = true;
	bAlwaysRelevant = true;
	SetReplicateMovement(true);
	Deck = CreateDefaultSubobject<UBoxComponent>(TEXT("Deck"));
	// Extents are half sizes: the deck measures 4000 by 4000 by 40, centred on the actor.
	Deck->SetBoxExtent(FVector(2000.0, 2000.0, 20.0), false);
	SetRootComponent(Deck);
}
