/*
 * Checks a stance checkpoint along its whole path: written to JSON, read back under strict rules,
 * then turned into a restore location that may be rescaled for a new room size. Nearly all tests
 * start from MakeK0 and change only the fields they are about. Refusals are checked twice over
 * where it matters, by the returned false and by an output argument that was filled beforehand and
 * must keep its old value.
 */
#include "Ostrel_Grove/Persistence/OstrelStanceCheckpoint.h"

#include "Core/Json/JsonSerializer.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>

namespace
{
// Base checkpoint: the whole signed seed range, an uneven position, a facing near the wrap.
FOstrelStanceCheckpoint MakeK0()
{
	FOstrelStanceCheckpoint Checkpoint;
	// Written as a subtraction because 2147483648 does not fit in a 32-bit int, so a plain negated
	// literal would not have type int.
	Checkpoint.WorldSeed = -2147483647 - 1;
	Checkpoint.X = 125.5;
	Checkpoint.Y = -300.0;
	Checkpoint.Z = 10000.25;
	Checkpoint.Stance = 0;
	Checkpoint.Yaw = -179.5;
	return Checkpoint;
}

// Prints without whitespace, so the tests can compare the whole text. That also pins the order of
// the members and the number format: -300.0 has to come out as -300.
std::string Condensed(const TSharedPtr<FJsonObject>& Object)
{
	FString Text;
	FJsonSerializer::Serialize(Object, TJsonWriterFactory<TCHAR, TCondensedJsonPrintPolicy<TCHAR>>::Create(&Text));
	return Text.ToUtf8();
}

// The result of Deserialize is ignored here, so the caller has to check the pointer. Otherwise a
// typo in a test row could give a null object, which FromJson refuses too, and the row would pass
// for the wrong reason.
TSharedPtr<FJsonObject> Parse(const std::string& Text)
{
	TSharedPtr<FJsonObject> Object;
	FJsonSerializer::Deserialize(TJsonReaderFactory<>::Create(FString::FromUtf8(Text)), Object);
	return Object;
}

TEST(StanceCheckpointTest, ToJsonWritesSevenMembersOrEightWithARoomSize)
{
	EXPECT_EQ(Condensed(MakeK0().ToJson()),
		"{\"world_seed\":-2147483648,\"generation_version\":2,\"stance\":\"standing\",\"x\":125.5,\"y\":-300,\"z\":10000.25,"
		"\"yaw\":-179.5}");
	FOstrelStanceCheckpoint K1 = MakeK0();
	K1.RoomSize = 1000.0;
	K1.Stance = 2;
	EXPECT_EQ(Condensed(K1.ToJson()),
		"{\"world_seed\":-2147483648,\"generation_version\":2,\"stance\":\"prone\",\"x\":125.5,\"y\":-300,\"z\":10000.25,"
		"\"yaw\":-179.5,\"room_size\":1000}");
	FOstrelStanceCheckpoint Unknown = MakeK0();
	// A stance number without a word must still yield an object, since the result is dereferenced
	// at once.
	Unknown.Stance = 7;
	EXPECT_EQ(Unknown.ToJson()->GetStringField(TEXT("stance")).ToUtf8(), "");
}

TEST(StanceCheckpointTest, RoundTripKeepsEveryField)
{
	// 0 stands for "no size recorded": ToJson leaves the member out and loading has to give 0
	// again. 300 and 1000000 are the two ends of the accepted range.
	for (const double RoomSize : {0.0, 300.0, 1000.0, 1000000.0})
	{
		FOstrelStanceCheckpoint Saved = MakeK0();
		Saved.RoomSize = RoomSize;
		Saved.Stance = 1;
		FOstrelStanceCheckpoint Loaded;
		ASSERT_TRUE(FOstrelStanceCheckpoint::FromJson(Saved.ToJson(), Loaded)) << RoomSize;
		EXPECT_EQ(Loaded.WorldSeed, Saved.WorldSeed);
		EXPECT_EQ(Loaded.X, 125.5);
		EXPECT_EQ(Loaded.Y, -300.0);
		EXPECT_EQ(Loaded.Z, 10000.25);
		EXPECT_EQ(Loaded.Stance, 1);
		EXPECT_EQ(Loaded.Yaw, -179.5);
		EXPECT_EQ(Loaded.RoomSize, RoomSize) << "a legacy checkpoint does not invent a room size";
	}
}

TEST(StanceCheckpointTest, StoredFormsAreAcceptedOnlyWhenCompleteAndInRange)
{
	// A valid start shared by the rows that test something else. Rows about the seed or the
	// version spell out all their members instead.
	const std::string Head = "\"world_seed\":7,\"generation_version\":2,";
	struct FCase
	{
		std::string Members;
		bool bAccepted;
	};
	// A refused row generally differs from an accepted one in a single point, so a failure shows
	// which rule broke. Counting members is not enough to pass: the row with "w" in place of "x"
	// has the usual seven, and the one with "extra" but no room size has eight, as many as a valid
	// checkpoint with a room size. Seed 2147483648 is one above the largest 32-bit signed value.
	const FCase Cases[] = {
		{Head + "\"stance\":\"standing\",\"x\":1,\"y\":2,\"z\":3,\"yaw\":0", true},
		{Head + "\"stance\":\"crouched\",\"x\":1,\"y\":2,\"z\":3,\"yaw\":0", true},
		{Head + "\"stance\":\"prone\",\"x\":1,\"y\":2,\"z\":3,\"yaw\":0", true},
		{Head + "\"stance\":\"Standing\",\"x\":1,\"y\":2,\"z\":3,\"yaw\":0", false},
		{Head + "\"stance\":\"sitting\",\"x\":1,\"y\":2,\"z\":3,\"yaw\":0", false},
		{Head + "\"stance\":0,\"x\":1,\"y\":2,\"z\":3,\"yaw\":0", false},
		// Room size: absent, or a number from 300 to 1,000,000.
		{Head + "\"stance\":\"standing\",\"x\":1,\"y\":2,\"z\":3,\"yaw\":0,\"room_size\":300", true},
		{Head + "\"stance\":\"standing\",\"x\":1,\"y\":2,\"z\":3,\"yaw\":0,\"room_size\":299", false},
		{Head + "\"stance\":\"standing\",\"x\":1,\"y\":2,\"z\":3,\"yaw\":0,\"room_size\":299.9", false},
		{Head + "\"stance\":\"standing\",\"x\":1,\"y\":2,\"z\":3,\"yaw\":0,\"room_size\":0", false},
		{Head + "\"stance\":\"standing\",\"x\":1,\"y\":2,\"z\":3,\"yaw\":0,\"room_size\":-1", false},
		{Head + "\"stance\":\"standing\",\"x\":1,\"y\":2,\"z\":3,\"yaw\":0,\"room_size\":1000000", true},
		{Head + "\"stance\":\"standing\",\"x\":1,\"y\":2,\"z\":3,\"yaw\":0,\"room_size\":1000001", false},
		{Head + "\"stance\":\"standing\",\"x\":1,\"y\":2,\"z\":3,\"yaw\":0,\"room_size\":null", false},
		{Head + "\"stance\":\"standing\",\"x\":1,\"y\":2,\"z\":3,\"yaw\":0,\"room_size\":\"400\"", false},
		// Versions and seeds.
		{"\"world_seed\":7,\"generation_version\":1,\"stance\":\"standing\",\"x\":1,\"y\":2,\"z\":3,\"yaw\":0", false},
		{"\"world_seed\":7,\"generation_version\":3,\"stance\":\"standing\",\"x\":1,\"y\":2,\"z\":3,\"yaw\":0", false},
		{"\"world_seed\":7,\"generation_version\":\"2\",\"stance\":\"standing\",\"x\":1,\"y\":2,\"z\":3,\"yaw\":0", false},
		{"\"world_seed\":2147483648,\"generation_version\":2,\"stance\":\"standing\",\"x\":1,\"y\":2,\"z\":3,\"yaw\":0", false},
		{"\"world_seed\":1.5,\"generation_version\":2,\"stance\":\"standing\",\"x\":1,\"y\":2,\"z\":3,\"yaw\":0", false},
		{"\"world_seed\":2147483647,\"generation_version\":2,\"stance\":\"standing\",\"x\":1,\"y\":2,\"z\":3,\"yaw\":0", true},
		{"\"world_seed\":\"7\",\"generation_version\":2,\"stance\":\"standing\",\"x\":1,\"y\":2,\"z\":3,\"yaw\":0", false},
		// Facing and bounds.
		{Head + "\"stance\":\"standing\",\"x\":1,\"y\":2,\"z\":3,\"yaw\":180", true},
		{Head + "\"stance\":\"standing\",\"x\":1,\"y\":2,\"z\":3,\"yaw\":-180", true},
		{Head + "\"stance\":\"standing\",\"x\":1,\"y\":2,\"z\":3,\"yaw\":180.5", false},
		{Head + "\"stance\":\"standing\",\"x\":1,\"y\":2,\"z\":3,\"yaw\":-181", false},
		{Head + "\"stance\":\"standing\",\"x\":100000000,\"y\":-100000000,\"z\":100000000,\"yaw\":0", true},
		{Head + "\"stance\":\"standing\",\"x\":100000001,\"y\":2,\"z\":3,\"yaw\":0", false},
		{Head + "\"stance\":\"standing\",\"x\":1,\"y\":-100000000.5,\"z\":3,\"yaw\":0", false},
		{Head + "\"stance\":\"standing\",\"x\":1,\"y\":2,\"z\":1e9,\"yaw\":0", false},
		{Head + "\"stance\":\"standing\",\"x\":\"1\",\"y\":2,\"z\":3,\"yaw\":0", false},
		// Missing or extra members.
		{Head + "\"stance\":\"standing\",\"y\":2,\"z\":3,\"yaw\":0", false},
		{Head + "\"stance\":\"standing\",\"y\":2,\"z\":3,\"yaw\":0,\"w\":1", false},
		{Head + "\"stance\":\"standing\",\"x\":1,\"y\":2,\"z\":3,\"yaw\":0,\"extra\":1", false},
		{Head + "\"stance\":\"standing\",\"x\":1,\"y\":2,\"z\":3,\"yaw\":0,\"room_size\":400,\"extra\":1", false},
		{"\"generation_version\":2,\"stance\":\"standing\",\"x\":1,\"y\":2,\"z\":3,\"yaw\":0", false},
	};
	for (const FCase& Case : Cases)
	{
		const std::string Text = "{" + Case.Members + "}";
		const TSharedPtr<FJsonObject> Object = Parse(Text);
		ASSERT_TRUE(Object.IsValid()) << Text;
		// Prefilled with X = 125.5, a value no row contains, so a reader that stores x before it
		// finds a later error is caught.
		FOstrelStanceCheckpoint Checkpoint = MakeK0();
		EXPECT_EQ(FOstrelStanceCheckpoint::FromJson(Object, Checkpoint), Case.bAccepted) << Text;
		if (!Case.bAccepted)
		{
			EXPECT_EQ(Checkpoint.X, 125.5) << "a refused checkpoint writes nothing: " << Text;
		}
	}
	FOstrelStanceCheckpoint Checkpoint;
	EXPECT_FALSE(FOstrelStanceCheckpoint::FromJson(nullptr, Checkpoint));
}

// JSON text has no form for infinity or NaN, so the value is set on the object directly. NaN needs
// its own check because every ordered comparison with it is false: a test for "below 300 or above
// 1000000" alone would let it through.
TEST(StanceCheckpointTest, NonFiniteRoomSizeIsRefused)
{
	for (const double RoomSize : {std::numeric_limits<double>::infinity(), std::numeric_limits<double>::quiet_NaN()})
	{
		const TSharedPtr<FJsonObject> Object = MakeK0().ToJson();
		Object->SetNumberField(TEXT("room_size"), RoomSize);
		FOstrelStanceCheckpoint Checkpoint;
		EXPECT_FALSE(FOstrelStanceCheckpoint::FromJson(Object, Checkpoint));
	}
	FOstrelStanceCheckpoint Infinite = MakeK0();
	Infinite.X = std::numeric_limits<double>::infinity();
	EXPECT_FALSE(Infinite.IsValid());
}

TEST(StanceCheckpointTest, RestoreRescalesAboutTheOriginOnlyWhenTheRoomSizeChanged)
{
	FOstrelStanceCheckpoint Checkpoint = MakeK0();
	Checkpoint.X = 1200.0;
	Checkpoint.Y = -400.0;
	Checkpoint.RoomSize = 400.0;
	FVector Location;
	// The arguments are the current room size, the legacy size used when none is recorded, the
	// origin and the output. The scale is 800 / 400 = 2, so X goes from 1200 to 2400 and Y from
	// -400 to -800.
	ASSERT_TRUE(Checkpoint.PlanRestoreLocation(800.0, 0.0, FVector(0.0, 0.0, 0.0), Location));
	EXPECT_EQ(Location.X, 2400.0);
	EXPECT_EQ(Location.Y, -800.0);
	EXPECT_EQ(Location.Z, 10000.25) << "height never changes";

	Checkpoint.RoomSize = 0.0;
	ASSERT_TRUE(Checkpoint.PlanRestoreLocation(800.0, 0.0, FVector(0.0, 0.0, 0.0), Location));
	EXPECT_EQ(Location.X, 1200.0) << "no recorded and no legacy size: nothing to rescale";
	ASSERT_TRUE(Checkpoint.PlanRestoreLocation(800.0, 400.0, FVector(0.0, 0.0, 0.0), Location));
	EXPECT_EQ(Location.X, 2400.0) << "the legacy size stands in for an unrecorded one";
}

TEST(StanceCheckpointTest, RestoreKeepsTheGridCellAndNeverMigratesTwice)
{
	const FVector Origin(123.0, -456.0, 5000.0);
	// -1000, 0 and 1000 lie on cell edges and -0.01 just below one, where a small rounding error
	// could change the floor. For 293250 the scaled offset is 293250 * 0.45 = 131962.5, and
	// 131962.5 / 450 = 293.25, still cell 293.
	for (const double Offset : {-210500.0, -1000.0, -0.01, 0.0, 1000.0, 293250.0})
	{
		FOstrelStanceCheckpoint Saved = MakeK0();
		Saved.X = 123.0 + Offset;
		// Y takes the opposite offset, so each value is tried on both sides of the origin.
		Saved.Y = -456.0 - Offset;
		// Z differs from the origin's 5000 on purpose: scaling height as well would give 5000 + 90
		// * 0.45 = 5040.5.
		Saved.Z = 5090.0;
		Saved.RoomSize = 1000.0;
		FVector Planned;
		ASSERT_TRUE(Saved.PlanRestoreLocation(450.0, 0.0, Origin, Planned)) << Offset;
		EXPECT_EQ(std::floor((Planned.X - 123.0) / 450.0), std::floor(Offset / 1000.0)) << Offset;
		EXPECT_EQ(std::floor((Planned.Y + 456.0) / 450.0), std::floor(-Offset / 1000.0)) << Offset;
		EXPECT_EQ(Planned.Z, 5090.0);

		FOstrelStanceCheckpoint Migrated = Saved;
		Migrated.X = Planned.X;
		Migrated.Y = Planned.Y;
		Migrated.RoomSize = 450.0;
		FVector Again;
		// The recorded 450 equals the current size and must win over the legacy 1000. If the
		// legacy size were applied, an offset of 450 would shrink again to 202.5.
		ASSERT_TRUE(Migrated.PlanRestoreLocation(450.0, 1000.0, Origin, Again));
		EXPECT_NEAR(Again.X, Planned.X, 1e-4) << "a checkpoint written at the new size is not compressed twice";
		EXPECT_NEAR(Again.Y, Planned.Y, 1e-4);

		// The same position with its size removed: the legacy 1000 now fills in and has to lead to
		// the same place.
		FOstrelStanceCheckpoint Legacy = Saved;
		Legacy.RoomSize = 0.0;
		ASSERT_TRUE(Legacy.PlanRestoreLocation(450.0, 1000.0, Origin, Again));
		EXPECT_NEAR(Again.X, Planned.X, 1e-4) << "the legacy policy agrees with a recorded previous size";
		EXPECT_NEAR(Again.Y, Planned.Y, 1e-4);
	}
}

TEST(StanceCheckpointTest, RestoreRefusesSizesOriginsAndResultsOutOfRange)
{
	const FOstrelStanceCheckpoint Valid = MakeK0();
	const FVector Origin(0.0, 0.0, 0.0);
	// Known values that each refused call below must leave alone. No call succeeds before X is
	// checked, so that one check covers them all.
	FVector Location(1.0, 2.0, 3.0);
	EXPECT_FALSE(Valid.PlanRestoreLocation(299.0, 0.0, Origin, Location));
	EXPECT_FALSE(Valid.PlanRestoreLocation(1000001.0, 0.0, Origin, Location));
	EXPECT_FALSE(Valid.PlanRestoreLocation(std::numeric_limits<double>::infinity(), 0.0, Origin, Location));
	// A legacy size of 0 means none, but any other value has to be in range, and 200 is below the
	// minimum of 300.
	EXPECT_FALSE(Valid.PlanRestoreLocation(400.0, 200.0, Origin, Location));
	EXPECT_FALSE(Valid.PlanRestoreLocation(400.0, 0.0, FVector(std::numeric_limits<double>::quiet_NaN(), 0.0, 0.0), Location));

	FOstrelStanceCheckpoint Invalid = MakeK0();
	// Yaw plays no part in the scaling, yet a checkpoint with any field out of range is refused as
	// a whole.
	Invalid.Yaw = 180.5;
	EXPECT_FALSE(Invalid.PlanRestoreLocation(400.0, 0.0, Origin, Location));

	// Valid where it was saved, beyond the limit once rescaled.
	FOstrelStanceCheckpoint Far = MakeK0();
	// The limit applies to the result too: 600 / 300 = 2 turns 60000000 into 120000000, above the
	// bound of 100000000.
	Far.X = 60000000.0;
	Far.RoomSize = 300.0;
	EXPECT_FALSE(Far.PlanRestoreLocation(600.0, 0.0, Origin, Location));
	EXPECT_EQ(Location.X, 1.0) << "a refused plan moves nothing";
	Far.X = 50000000.0;
	ASSERT_TRUE(Far.PlanRestoreLocation(600.0, 0.0, Origin, Location));
	EXPECT_EQ(Location.X, 100000000.0) << "exactly 1e8 is still in range";
}
} // namespace
