#pragma once

#include "Engine/GameFramework/Actor.h"
#include "Engine/GameFramework/Character.h"
#include "Engine/Movement/CharacterMoveResponseData.h"
#include "Engine/Movement/CharacterMovementComponent.h"
#include "Engine/Movement/CharacterNetworkMoveData.h"
#include "Engine/Movement/NetworkPredictionData_Client_Character.h"
#include "Engine/Movement/SavedMove_Character.h"

#include "CharacterPredictionTestTypes.generated.h"

// A move record with a token field of the test game.
class FPredictionTestMoveData : public FCharacterNetworkMoveData
{
public:
	int32 MoveToken = 0;

	void ClientFillNetworkMoveData(const FSavedMove_Character& ClientMove, ENetworkMoveType MoveType) override;
	bool Serialize(UCharacterMovementComponent& CharacterMovement, FArchive& Ar, UPackageMap* PackageMap, ENetworkMoveType MoveType) override;
};

class FPredictionTestMoveDataContainer : public FCharacterNetworkMoveDataContainer
{
public:
	FPredictionTestMoveDataContainer();

	FPredictionTestMoveData TestMoveData[3];
};

// The response with the token and sprint state the server accepted.
class FPredictionTestMoveResponseContainer : public FCharacterMoveResponseDataContainer
{
public:
	void ServerFillResponseData(const UCharacterMovementComponent& CharacterMovement, const FCharacterMoveResponseData& PendingAdjustment) override;
	bool Serialize(UCharacterMovementComponent& CharacterMovement, FArchive& Ar, UPackageMap* PackageMap) override;

	int32 AcceptedMoveToken = 0;
	bool bAcceptedSprint = false;
};

// A movement subclass of the kind a game writes: a sprint wish that travels as custom flag 0x10 and doubles the
// walking speed, a move token that travels in its own move-data field and comes back in its own response field,
// and a server that refuses moves whose token is not the one it expects. It also counts what the prediction did.
UCLASS()
class UPredictionTestMovement : public UCharacterMovementComponent
{
	GENERATED_BODY()

public:
	explicit UPredictionTestMovement(const FObjectInitializer& ObjectInitializer = FObjectInitializer::Get());

	FNetworkPredictionData_Client* GetPredictionData_Client() const override;
	void UpdateFromCompressedFlags(uint8 Flags) override;
	float GetMaxSpeed() const override;
	void ServerMove_PerformMovement(const FCharacterNetworkMoveData& MoveData) override;
	void ClientHandleMoveResponse(const FCharacterMoveResponseDataContainer& MoveResponse) override;
	void ClientAdjustPosition(float TimeStamp, const FVector& NewLocation, const FVector& NewVelocity, UPrimitiveComponent* NewBase, FName NewBaseBoneName,
		bool bHasBase, bool bBaseRelativePosition, uint8 ServerMovementMode) override;
	bool ClientUpdatePositionAfterServerUpdate() override;
	void MoveAutonomous(float ClientTimeStamp, float DeltaTime, uint8 CompressedFlags, const FVector& NewAccel) override;
	void SendClientAdjustment() override;

	// Input of the owning client.
	bool bWantsToSprint = false;
	int32 MoveToken = 0;

	// Server: moves with another token are dropped; moves sent without packing carry no token and are dropped too
	// unless accepted here.
	int32 RequiredMoveToken = 0;
	bool bAcceptUnpackedMoves = false;
	int32 LastReceivedMoveToken = -1;
	bool bLastReceivedSprint = false;
	// The base the last performed new move named, and whether its location was relative to one.
	TWeakObjectPtr<UPrimitiveComponent> LastReceivedMoveBase;
	bool bLastReceivedRelativeToBase = false;
	int32 NumRefusedMoves = 0;
	// The answer the server sent last.
	FCharacterMoveResponseData LastSentAdjustment;

	// Client: what came back, and what the prediction did with it.
	int32 LastResponseMoveToken = -1;
	bool bLastResponseSprint = false;
	int32 NumResponses = 0;
	int32 NumAdjustments = 0;
	int32 NumReplays = 0;
	int32 NumReplayedMoves = 0;

private:
	FPredictionTestMoveDataContainer TestMoveDataContainer;
	FPredictionTestMoveResponseContainer TestMoveResponseContainer;
};

// The saved move of the subclass: the sprint wish and the token.
class FSavedMove_PredictionTest : public FSavedMove_Character
{
public:
	bool bWantsToSprint = false;
	int32 MoveToken = 0;

	void Clear() override;
	void SetMoveFor(ACharacter* Character, float InDeltaTime, const FVector& NewAccel, FNetworkPredictionData_Client_Character& ClientData) override;
	bool CanCombineWith(const FSavedMovePtr& NewMove, ACharacter* InCharacter, float MaxDelta) const override;
	void PrepMoveFor(ACharacter* Character) override;
	uint8 GetCompressedFlags() const override;
};

class FNetworkPredictionData_Client_PredictionTest : public FNetworkPredictionData_Client_Character
{
public:
	using FNetworkPredictionData_Client_Character::FNetworkPredictionData_Client_Character;
	FSavedMovePtr AllocateNewMove() override;
};

// A replicated character with the subclass movement.
UCLASS()
class APredictionTestCharacter : public ACharacter
{
	GENERATED_BODY()

public:
	explicit APredictionTestCharacter(const FObjectInitializer& ObjectInitializer = FObjectInitializer::Get());

	UPredictionTestMovement* GetTestMovement() const;
};

class UBoxComponent;

// A replicated moving platform: a wide deck (its built-in box, top face 20 above the actor) that the server moves
// and every client sees through replicated movement.
UCLASS()
class APredictionTestPlatform : public AActor
{
	GENERATED_BODY()

public:
	explicit APredictionTestPlatform(const FObjectInitializer& ObjectInitializer = FObjectInitializer::Get());

	UBoxComponent* GetDeck() const { return Deck; }

private:
	UPROPERTY()
	UBoxComponent* Deck = nullptr;
};
