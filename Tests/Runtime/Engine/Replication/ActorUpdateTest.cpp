#include "Core/Serialization/BitReader.h"
#include "Core/Serialization/BitWriter.h"
#include "Engine/Replication/ActorChannel.h"

#include <gtest/gtest.h>

namespace
{
FRepShadowValue Bits(std::initializer_list<uint8> Bytes, int64 NumBits)
{
	FRepShadowValue Value;
	Value.bValid = true;
	Value.Bytes = TArray<uint8>(Bytes);
	Value.NumBits = NumBits;
	return Value;
}

// An update with every part filled: a first update of an actor with movement, changed slots, a new component, a
// changed one and a removed one.
FActorUpdate FullUpdate()
{
	FActorUpdate Update;
	Update.bInitial = true;
	Update.NetGUID = 300;
	Update.ClassPath = TEXT("/Script/EngineTests.ReplTestActor");
	Update.SpawnLocation = FVector(120.5, -40.25, 9000.0);
	Update.SpawnRotation = FRotator(0.0, 90.0, 0.0);
	Update.Role = ROLE_AutonomousProxy;
	Update.bHasMovement = true;
	Update.Movement.Location = FVector(121.0, -40.0, 9000.0);
	Update.Movement.Velocity = FVector(300.0, 0.0, -12.0);
	Update.Movement.Rotation = FRotator(0.0, 90.0, 0.0);
	Update.Properties.Handles = {0, 3};
	Update.Properties.Values.Add(Bits({0x5}, 3));
	Update.Properties.Values.Add(Bits({0xFF, 0x01, 0x7F}, 23));
	FRepSubobjectUpdate Made;
	Made.Name = FName(TEXT("Extra"));
	Made.bFirst = true;
	Made.ClassPath = TEXT("/Script/EngineTests.ReplTestComponent");
	Made.Properties.Handles = {1};
	Made.Properties.Values.Add(Bits({0x2A, 0x00}, 16));
	FRepSubobjectUpdate Changed;
	Changed.Name = FName(TEXT("Chat"));
	Update.Subobjects.Add(Made);
	Update.Subobjects.Add(Changed);
	Update.RemovedSubobjects.Add(FName(TEXT("Gone")));
	return Update;
}

TArray<uint8> Write(FActorUpdate Update, int64& OutNumBits)
{
	FBitWriter Writer(0, true);
	Update.Serialize(Writer);
	OutNumBits = Writer.GetNumBits();
	return TArray<uint8>(Writer.GetData(), static_cast<int32>(Writer.GetNumBytes()));
}

void ExpectSameBlock(const FRepPropertyBlock& Read, const FRepPropertyBlock& Sent)
{
	ASSERT_EQ(Read.Handles, Sent.Handles);
	ASSERT_EQ(Read.Values.Num(), Sent.Values.Num());
	for (int32 Index = 0; Index < Sent.Values.Num(); ++Index)
	{
		EXPECT_TRUE(SameShadow(Read.Values[Index], Sent.Values[Index])) << "slot " << Index;
	}
}
} // namespace

// The one wire form of an update: what the sender writes, the receiver reads back part for part and to the last bit.
TEST(FActorUpdateTest, EveryPartReadsBackAsWritten)
{
	const FActorUpdate Sent = FullUpdate();
	int64 NumBits = 0;
	const TArray<uint8> Data = Write(Sent, NumBits);
	FBitReader Reader(Data.GetData(), NumBits);
	FActorUpdate Read;
	ASSERT_TRUE(Read.Serialize(Reader));
	EXPECT_EQ(Reader.GetBitsLeft(), 0);
	EXPECT_TRUE(Read.bInitial);
	EXPECT_EQ(Read.NetGUID, Sent.NetGUID);
	EXPECT_EQ(Read.ClassPath, Sent.ClassPath);
	EXPECT_EQ(Read.SpawnLocation, Sent.SpawnLocation);
	EXPECT_EQ(Read.SpawnRotation, Sent.SpawnRotation);
	EXPECT_EQ(Read.Role, ROLE_AutonomousProxy);
	ASSERT_TRUE(Read.bHasMovement);
	EXPECT_FALSE(Read.Movement.bStep);
	EXPECT_EQ(Read.Movement.Location, Sent.Movement.Location);
	EXPECT_EQ(Read.Movement.Velocity, Sent.Movement.Velocity);
	EXPECT_NEAR(Read.Movement.Rotation.Yaw, 90.0, 0.01);
	ExpectSameBlock(Read.Properties, Sent.Properties);
	ASSERT_EQ(Read.Subobjects.Num(), 2);
	for (int32 Index = 0; Index < 2; ++Index)
	{
		EXPECT_EQ(Read.Subobjects[Index].Name, Sent.Subobjects[Index].Name);
		EXPECT_EQ(Read.Subobjects[Index].bFirst, Sent.Subobjects[Index].bFirst);
		EXPECT_EQ(Read.Subobjects[Index].ClassPath, Sent.Subobjects[Index].ClassPath);
		ExpectSameBlock(Read.Subobjects[Index].Properties, Sent.Subobjects[Index].Properties);
	}
	EXPECT_EQ(Read.RemovedSubobjects, Sent.RemovedSubobjects);
}

// A later update of a moving actor: its step of movement and nothing else, in a few bytes.
TEST(FActorUpdateTest, MovementStepAloneIsSmall)
{
	FActorUpdate Sent;
	Sent.bHasMovement = true;
	Sent.Movement.bStep = true;
	Sent.Movement.Location = FVector(-7.0, 12.0, 0.0);
	int64 NumBits = 0;
	const TArray<uint8> Data = Write(Sent, NumBits);
	EXPECT_LT(NumBits, 64);
	FBitReader Reader(Data.GetData(), NumBits);
	FActorUpdate Read;
	ASSERT_TRUE(Read.Serialize(Reader));
	EXPECT_TRUE(Read.Movement.bStep);
	EXPECT_EQ(Read.Movement.Location, Sent.Movement.Location);
	EXPECT_TRUE(Read.Subobjects.IsEmpty());
}

// Every cut of a real update fails to read, whatever part the cut falls in; none claims success with a part lost.
TEST(FActorUpdateTest, EveryTruncationIsMalformed)
{
	int64 NumBits = 0;
	const TArray<uint8> Data = Write(FullUpdate(), NumBits);
	for (int64 Cut = 0; Cut < NumBits; ++Cut)
	{
		FBitReader Reader(Data.GetData(), Cut);
		FActorUpdate Read;
		EXPECT_FALSE(Read.Serialize(Reader)) << "cut at bit " << Cut;
	}
}

// Lengths read from the wire are not trusted: a value claiming more bits than the packet holds, or a class path
// longer than any the game has, makes the update malformed (and allocates nothing for the claim).
TEST(FActorUpdateTest, ForgedLengthsAreMalformed)
{
	FActorUpdate LongPath = FullUpdate();
	LongPath.ClassPath = FString::ChrN(2000, TEXT('a'));
	int64 NumBits = 0;
	const TArray<uint8> PathData = Write(LongPath, NumBits);
	FBitReader PathReader(PathData.GetData(), NumBits);
	FActorUpdate Read;
	EXPECT_FALSE(Read.Serialize(PathReader));

	// Not initial, a simulated proxy without movement, then one changed slot whose value claims 2^32 - 1 bits.
	FBitWriter Forged(0, true);
	Forged.WriteBit(0);
	uint32 Role = ROLE_SimulatedProxy;
	Forged.SerializeInt(Role, ROLE_MAX);
	Forged.WriteBit(0);
	Forged.WriteBit(1);
	uint32 Count = 1;
	uint32 Handle = 0;
	uint32 ClaimedBits = 0xFFFFFFFFu;
	Forged.SerializeIntPacked(Count);
	Forged.SerializeIntPacked(Handle);
	Forged.SerializeIntPacked(ClaimedBits);
	FBitReader ForgedReader(Forged.GetData(), Forged.GetNumBits());
	FActorUpdate ForgedRead;
	EXPECT_FALSE(ForgedRead.Serialize(ForgedReader));
	EXPECT_TRUE(ForgedRead.Properties.Values.IsEmpty() || ForgedRead.Properties.Values[0].Bytes.IsEmpty());
}
