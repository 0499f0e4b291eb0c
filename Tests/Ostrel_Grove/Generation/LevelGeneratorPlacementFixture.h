#pragma once

#include "Engine/Components/BoxComponent.h"
#include "Ostrel_Grove/Generation/LevelGeneratorTestFixture.h"
#include "Ostrel_Grove/Player/OstrelCharacterMovement.h"
#include "Ostrel_Grove/Player/OstrelPlayer.h"

// A blocking box of its own actor (not the generator's), centred at Centre.
inline UBoxComponent* SpawnForeignBox(UWorld& World, const FVector& Centre, const FVector& Extent)
{
	AActor* Owner = World.SpawnActor<AActor>(AActor::StaticClass(), Centre, FRotator::ZeroRotator);
	UBoxComponent* Box = NewObject<UBoxComponent>(Owner);
	Box->SetBoxExtent(Extent);
	Owner->SetRootComponent(Box);
	Box->SetWorldLocation(Centre);
	Box->SetCollisionProfileName(FName(TEXT("BlockAll")));
	Box->RegisterComponent();
	return Box;
}

// A Level 0 generator with its start room built and a survivor standing by.
class FLevelGeneratorPlacementTest : public FLevelGeneratorTest
{
protected:
	void SetUp() override
	{
		FLevelGeneratorTest::SetUp();
		Prepare(*Generator, 12345);
		StartX = Generator->GetActiveStartGridX();
		StartY = Generator->GetActiveStartGridY();
		Generator->GenerateRoom(StartX, StartY);
		FloorZ = Generator->GetLayerFloorZ(Generator->GetActiveLayerIndex());
		Player = SpawnPlayer(FVector(0.0, 0.0, 50000.0));
		ASSERT_NE(Player, nullptr);
		Movement = Cast<UOstrelCharacterMovement>(Player->GetCharacterMovement());
		ASSERT_NE(Movement, nullptr);
	}

	AOstrelPlayer* SpawnPlayer(const FVector& Location) const
	{
		return World->SpawnActor<AOstrelPlayer>(AOstrelPlayer::StaticClass(), Location, FRotator::ZeroRotator);
	}

	// The centre of a cell at a height.
	FVector CellCentre(int32 GridX, int32 GridY, double Z) const
	{
		const FVector Corner = Generator->GetCellWorldLocation(GridX, GridY);
		return FVector(Corner.X + 0.5 * Generator->RoomSize, Corner.Y + 0.5 * Generator->RoomSize, Z);
	}

	// The start room's centre with the capsule centre a stance's half height (plus Gap) over the floor.
	FVector RoomPoint(uint8 Stance, double Gap = 2.0) const
	{
		const FVector Corner = Generator->GetCellWorldLocation(StartX, StartY);
		return FVector(Corner.X + 0.5 * Generator->RoomSize, Corner.Y + 0.5 * Generator->RoomSize,
			FloorZ + UOstrelCharacterMovement::GetStanceCapsuleHalfHeight(Stance) + Gap);
	}

	UBoxComponent* AddForeignBox(const FVector& Centre, const FVector& Extent) const { return SpawnForeignBox(*World, Centre, Extent); }

	int32 StartX = 0;
	int32 StartY = 0;
	double FloorZ = 0.0;
	AOstrelPlayer* Player = nullptr;
	UOstrelCharacterMovement* Movement = nullptr;
};

