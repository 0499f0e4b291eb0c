// The water path diagnostics' probes around a survivor standing in a generated Level 0 room: the generated floor under
// it, the first thing its capsule meets along +X, and nothing added by a probe that meets nothing.

#include "Ostrel_Grove/Checks/OstrelNetworkViewportWaterPath.h"

#include "Core/Json/JsonObject.h"
#include "Engine/Components/CapsuleComponent.h"
#include "Ostrel_Grove/Generation/LevelGeneratorPlacementFixture.h"

namespace
{
class OstrelNetworkViewportWaterPathTest : public FLevelGeneratorPlacementTest
{
protected:
	TSharedRef<FJsonObject> Probe() const
	{
		TSharedRef<FJsonObject> Record = MakeShared<FJsonObject>();
		OstrelNetworkViewportWaterPath::AddFloorAndForwardProbes(*World, *Player, *Record);
		return Record;
	}
};

TEST_F(OstrelNetworkViewportWaterPathTest, TellsTheGeneratedFloorUnderTheSurvivorAndTheFirstBlockAheadAlongX)
{
	const FVector Standing = RoomPoint(0);
	Player->SetActorLocation(Standing);
	// A block of another actor 300 cm ahead, nearer than the room's walls, and one behind that must not count.
	UBoxComponent* Ahead = AddForeignBox(Standing + FVector(300.0, 0.0, 0.0), FVector(20.0, 100.0, 100.0));
	AddForeignBox(Standing - FVector(200.0, 0.0, 0.0), FVector(20.0, 100.0, 100.0));
	const TSharedRef<FJsonObject> Record = Probe();

	FString FloorName;
	ASSERT_TRUE(Record->TryGetStringField(TEXT("floor_component"), FloorName));
	EXPECT_NE(FloorName.ToUtf8(), "None");
	EXPECT_NEAR(Record->GetNumberField(TEXT("floor_z")), FloorZ, 0.01);
	EXPECT_TRUE(Record->GetBoolField(TEXT("floor_tagged_walkable")));

	EXPECT_EQ(Record->GetStringField(TEXT("forward_block_component")).ToUtf8(), Ahead->GetName().ToUtf8());
	// The capsule's front meets the block's near face.
	const double Radius = Player->GetCapsuleComponent()->GetScaledCapsuleRadius();
	EXPECT_NEAR(Record->GetNumberField(TEXT("forward_block_distance_cm")), 300.0 - 20.0 - Radius, 0.5);
}

TEST_F(OstrelNetworkViewportWaterPathTest, AProbeThatMeetsNothingAddsNothing)
{
	// High above the level: no floor within 200 cm of its feet and nothing along its way.
	Player->SetActorLocation(RoomPoint(0) + FVector(0.0, 0.0, 20000.0));
	const TSharedRef<FJsonObject> Above = Probe();
	for (const TCHAR* Key : {TEXT("floor_component"), TEXT("floor_z"), TEXT("floor_tagged_walkable"), TEXT("forward_block_component"),
			 TEXT("forward_block_distance_cm")})
	{
		EXPECT_FALSE(Above->HasField(Key)) << FString(Key).ToUtf8();
	}

	// 150 cm over the floor its feet are within reach; 250 cm over it they are not.
	Player->SetActorLocation(RoomPoint(0, 150.0));
	EXPECT_TRUE(Probe()->HasField(TEXT("floor_z")));
	Player->SetActorLocation(RoomPoint(0, 250.0));
	EXPECT_FALSE(Probe()->HasField(TEXT("floor_z")));
}
} // namespace
