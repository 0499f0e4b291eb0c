/*
 * Plays both ends of character movement prediction inside one process and checks what each end
 * keeps, sends and accepts. Moves are built by hand, filled into a move container, written to
 * packed bits and handed to the character, whose movement component performs them, answers with an
 * acknowledgement or a correction, and records that answer for the checks. Client-side tests
 * instead let the component save and replay its own moves, after switching the character's role.
 * Client and server records hang off the same component, so the order of steps matters: timestamps
 * must rise from move to move, and the world must tick for server time to pass. A second fixture
 * adds a rotated platform for locations given relative to a movement base.
 */
#include "Runtime/Engine/Movement/CharacterPredictionTestTypes.h"
#include "Runtime/Engine/EngineTestFixture.h"

#include "Core/ConsoleManager.h"
#include "Core/Serialization/BitReader.h"
#include "Core/Serialization/BitWriter.h"
#include "CoreUObject/ScriptStruct.h"
#include "Engine/Components/BoxComponent.h"
#include "Engine/Movement/NetworkPredictionData_Server_Character.h"
#include "Engine/Replication/PackageMap.h"
#include "Engine/Components/SkeletalMeshComponent.h"

#include <limits>

namespace
{
// Seconds per world tick and per client frame. At an acceleration of 2048 one such frame adds at
// most 20.48 to the velocity.
constexpr float FrameTime = 0.01f;
// The mode byte that made moves claim to end in. It matches the mode set in SetUp, which leaves
// the location as the thing the correction tests vary.
const uint8 FlyingMode = FSavedMove_Character::PackMovementMode(MOVE_Flying, 0);

// A flying character on the authority of a world without networking, fed moves by hand as a client would send them.
class FCharacterPredictionTest : public FEngineWorldTest
{
protected:
	void SetUp() override
	{
		// The base set-up has to come first because it provides the world that StartPlay and Spawn
		// work on. A fatal assertion in SetUp makes the test framework skip the test body, so
		// tests use Character without checking it.
		FEngineWorldTest::SetUp();
		StartPlay();
		Character = Spawn<APredictionTestCharacter>(FVector(0.0, 0.0, 500.0));
		ASSERT_NE(Character, nullptr);
		Movement = Character->GetTestMovement();
		Movement->SetMovementMode(MOVE_Flying);
	}

	// EndLocation is where the client claims to have ended. Left out, it is the world origin, 500
	// units below the spawn point, so such a move claims a wrong end. DeltaTime is not set,
	// because the server works out the duration from successive timestamps.
	static FSavedMovePtr MakeMove(float TimeStamp, const FVector& Accel, const FVector& EndLocation = FVector::ZeroVector, int32 Token = 0)
	{
		auto Move = std::make_shared<FSavedMove_PredictionTest>();
		Move->TimeStamp = TimeStamp;
		Move->Acceleration = Accel;
		Move->SavedLocation = EndLocation;
		Move->EndPackedMovementMode = FlyingMode;
		Move->MoveToken = Token;
		return FSavedMovePtr(Move);
	}

	// Runs the moves through the same container and bit writer as a real send. A null Pending or
	// Old reaches the container as a null pointer, meaning there is no such move. The checks are
	// EXPECT and not ASSERT because ASSERT returns without a value, which a function with a result
	// cannot do. No package map is passed, so these moves cannot name a movement base.
	FCharacterServerMovePackedBits Pack(const FSavedMovePtr& New, const FSavedMovePtr& Pending = nullptr, const FSavedMovePtr& Old = nullptr)
	{
		FPredictionTestMoveDataContainer Container;
		Container.ClientFillNetworkMoveData(New.Get(), Pending.Get(), Old.Get());
		FBitWriter Writer(0, true);
		EXPECT_TRUE(Container.Serialize(*Movement, Writer, nullptr));
		FCharacterServerMovePackedBits Bits;
		EXPECT_TRUE(Bits.SetFrom(Writer));
		return Bits;
	}

	// One server frame in which the client's move with this timestamp arrives.
	void ReceiveMove(float TimeStamp, const FVector& Accel, const FVector& EndLocation = FVector::ZeroVector)
	{
		Character->ServerMovePacked(Pack(MakeMove(TimeStamp, Accel, EndLocation)));
		// Ticking after the move lets 0.01 s of server time pass however much time the move
		// claims. The clock test depends on that difference.
		World->Tick(LEVELTICK_All, FrameTime);
	}

	// Each call asks the component anew, so no reference is held across
	// ResetPredictionData_Server.
	FNetworkPredictionData_Server_Character& ServerData() const { return *Movement->GetPredictionData_Server_Character(); }
	FNetworkPredictionData_Client_Character& ClientData() const { return *Movement->GetPredictionData_Client_Character(); }

	APredictionTestCharacter* Character = nullptr;
	UPredictionTestMovement* Movement = nullptr;
};
} // namespace

// ---- Saved moves ----

TEST_F(FCharacterPredictionTest, CompressedFlagsCarryEachWishInItsOwnBitAndComeBackUnchanged)
{
	// Literal values pin the bits that both machines must agree on. If packing and unpacking were
	// renumbered together, the round trip below would still pass, but these lines would not.
	EXPECT_EQ(FSavedMove_Character::FLAG_JumpPressed, 0x01);
	EXPECT_EQ(FSavedMove_Character::FLAG_WantsToCrouch, 0x02);
	EXPECT_EQ(FSavedMove_Character::FLAG_Custom_0, 0x10);
	EXPECT_EQ(FSavedMove_Character::FLAG_Custom_1, 0x20);
	EXPECT_EQ(FSavedMove_Character::FLAG_Custom_2, 0x40);
	EXPECT_EQ(FSavedMove_Character::FLAG_Custom_3, 0x80);
	// Runs through all eight combinations of jump, crouch and sprint. Bits = 5, for example, is
	// jump with sprint and must give 0x01 | 0x10 = 0x11.
	for (int32 Bits = 0; Bits < 8; ++Bits)
	{
		FSavedMove_PredictionTest Move;
		Move.bPressedJump = (Bits & 1) != 0;
		Move.bWantsToCrouch = (Bits & 2) != 0;
		Move.bWantsToSprint = (Bits & 4) != 0;
		const uint8 Expected = (Move.bPressedJump ? 0x01 : 0) | (Move.bWantsToCrouch ? 0x02 : 0) | (Move.bWantsToSprint ? 0x10 : 0);
		ASSERT_EQ(Move.GetCompressedFlags(), Expected) << Bits;

		// The same character and component serve all rounds, so unpacking has to clear flags as
		// well as set them. Going from Bits = 3 to 4 must drop jump and crouch while raising
		// sprint.
		Movement->UpdateFromCompressedFlags(Move.GetCompressedFlags());
		EXPECT_EQ(Character->bPressedJump, Move.bPressedJump) << Bits;
		EXPECT_EQ(Movement->bWantsToCrouch, Move.bWantsToCrouch) << Bits;
		EXPECT_EQ(Movement->bWantsToSprint, Move.bWantsToSprint) << Bits;
		Move.Clear();
		EXPECT_EQ(Move.GetCompressedFlags(), 0) << "a pooled move forgets its flags";
	}
}

TEST_F(FCharacterPredictionTest, OnlyMovesOfTheSameInputCombineWithinTheTimeLimit)
{
	// Two untouched copies can merge: same input, the new move starts in the mode the pending one
	// ended in, and 0.01 + 0.01 s is well below the 0.125 s limit. Each case then spoils a single
	// condition.
	const auto Base = [] {
		auto Move = std::make_shared<FSavedMove_PredictionTest>();
		Move->DeltaTime = 0.01f;
		Move->Acceleration = FVector(2048.0, 0.0, 0.0);
		Move->StartPackedMovementMode = Move->EndPackedMovementMode = FlyingMode;
		return Move;
	};
	struct FCase
	{
		const char* Name;
		std::function<void(FSavedMove_PredictionTest&)> Change;
		bool bCombines;
	};
	// The acceleration case differs by 0.1, the smallest step that survives wire rounding. The
	// time case gives 0.01 + 0.12 = 0.13 s, just over the limit of 0.125 s. The mode case makes
	// the new move start in a mode other than the one the pending move ended in.
	const FCase Cases[] = {
		{"same input", [](FSavedMove_PredictionTest&) {}, true},
		{"other acceleration", [](FSavedMove_PredictionTest& M) { M.Acceleration.Y = 0.1; }, false},
		{"jump", [](FSavedMove_PredictionTest& M) { M.bPressedJump = true; }, false},
		{"crouch wish", [](FSavedMove_PredictionTest& M) { M.bWantsToCrouch = true; }, false},
		{"custom flag of the subclass", [](FSavedMove_PredictionTest& M) { M.bWantsToSprint = true; }, false},
		{"subclass field", [](FSavedMove_PredictionTest& M) { M.MoveToken = 3; }, false},
		{"too long together", [](FSavedMove_PredictionTest& M) { M.DeltaTime = 0.12f; }, false},
		{"never combined", [](FSavedMove_PredictionTest& M) { M.bForceNoCombine = true; }, false},
		{"other movement mode", [](FSavedMove_PredictionTest& M) { M.StartPackedMovementMode = MOVE_Walking; }, false},
	};
	for (const FCase& Case : Cases)
	{
		// Both moves are built afresh for each case, so that one case's change cannot leak into
		// the next.
		const FSavedMovePtr Pending(Base());
		auto NewMove = Base();
		Case.Change(*NewMove);
		EXPECT_EQ(Pending->CanCombineWith(FSavedMovePtr(NewMove), Character, 0.125f), Case.bCombines) << Case.Name;
	}
}

TEST_F(FCharacterPredictionTest, AcknowledgingAMoveReleasesItAndEveryOlderMoveToThePool)
{
	FNetworkPredictionData_Client_Character& Data = ClientData();
	// Plain addresses, kept to recognise the objects later. The prediction data holds the owning
	// pointers.
	TArray<FSavedMove_Character*> Made;
	for (int32 Index = 1; Index <= 5; ++Index)
	{
		FSavedMovePtr Move = Data.CreateSavedMove();
		Move->TimeStamp = 0.1f * Index;
		// Set so that a reused move which was not cleared would give itself away below.
		Move->bPressedJump = true;
		Data.SavedMoves.Add(Move);
		Made.Add(Move.Get());
	}
	EXPECT_NE(dynamic_cast<FSavedMove_PredictionTest*>(Made[0]), nullptr) << "the subclass allocates its own moves";
	EXPECT_EQ(Data.GetSavedMoveIndex(0.3f), 2);
	// A time between two saved moves finds nothing; it is not matched to a neighbour.
	EXPECT_EQ(Data.GetSavedMoveIndex(0.35f), INDEX_NONE);

	// Index 2 is the move stamped 0.3. The two older ones go to the pool, the acknowledged one is
	// set aside as LastAckedMove and is not free yet, and 0.4 and 0.5 stay saved.
	Data.AckMove(2, *Movement);
	ASSERT_EQ(Data.SavedMoves.Num(), 2);
	EXPECT_EQ(Data.SavedMoves[0]->TimeStamp, 0.4f);
	ASSERT_TRUE(Data.LastAckedMove.IsValid());
	EXPECT_EQ(Data.LastAckedMove.Get(), Made[2]);
	ASSERT_EQ(Data.FreeMoves.Num(), 2);
	FSavedMovePtr Reused = Data.CreateSavedMove();
	// Either pooled object will do, since the order of reuse is not fixed here. What counts is
	// that it comes back with its timestamp and jump flag cleared.
	EXPECT_TRUE(Reused.Get() == Made[0] || Reused.Get() == Made[1]);
	EXPECT_EQ(Reused->TimeStamp, 0.0f);
	EXPECT_FALSE(Reused->bPressedJump);

	// Acknowledging a later move releases the previous acknowledged one too.
	Data.AckMove(1, *Movement);
	// Indices count within the shortened list, so index 1 was the move stamped 0.5, which is
	// Made[4].
	EXPECT_TRUE(Data.SavedMoves.IsEmpty());
	EXPECT_EQ(Data.LastAckedMove.Get(), Made[4]);
}

TEST_F(FCharacterPredictionTest, TooManyUnacknowledgedMovesDropTheOldest)
{
	FNetworkPredictionData_Client_Character& Data = ClientData();
	Data.MaxSavedMoveCount = 4;
	// Making room happens when a move is created with the list full. The fifth creation drops move
	// 1 and the sixth drops move 2, which leaves 3, 4, 5 and 6.
	for (int32 Index = 1; Index <= 6; ++Index)
	{
		FSavedMovePtr Move = Data.CreateSavedMove();
		Move->TimeStamp = static_cast<float>(Index);
		Data.SavedMoves.Add(Move);
	}
	ASSERT_EQ(Data.SavedMoves.Num(), 4);
	EXPECT_EQ(Data.SavedMoves[0]->TimeStamp, 3.0f);

	// The move made when the list is full is neither a saved move nor the one it drops (which an old move sent
	// alongside it may be).
	const FSavedMove_Character* Dropped = Data.SavedMoves[0].Get();
	const FSavedMovePtr Made = Data.CreateSavedMove();
	EXPECT_NE(Made.Get(), Dropped);
	// By now the creation above has dropped the oldest entry, so this loop covers the remaining
	// moves and Dropped needed its own check.
	for (const FSavedMovePtr& Saved : Data.SavedMoves)
	{
		EXPECT_NE(Made.Get(), Saved.Get());
	}
}

TEST_F(FCharacterPredictionTest, MoveClockGivesTheServersTimeAndRestartsBeforeLosingPrecision)
{
	FNetworkPredictionData_Client_Character& Data = ClientData();
	EXPECT_FLOAT_EQ(Data.UpdateTimeStampAndDeltaTime(0.01f, *Character, *Movement), 0.01f);
	// This saved move is what the next delta is measured from.
	FSavedMovePtr Move = Data.CreateSavedMove();
	Move->TimeStamp = Data.CurrentTimeStamp;
	Data.SavedMoves.Add(Move);
	// The delta is the difference of the float timestamps, exactly what the server computes.
	const float Delta = Data.UpdateTimeStampAndDeltaTime(0.0137f, *Character, *Movement);
	// Exact equality is intended. Subtracting two rounded timestamps can differ from 0.0137 in the
	// last bits, and a client simulating with the unrounded value would drift from the server.
	EXPECT_EQ(Delta, Data.CurrentTimeStamp - Move->TimeStamp);
	// A long frame is cut to the longest move the server accepts.
	Move->TimeStamp = Data.CurrentTimeStamp;
	EXPECT_EQ(Data.UpdateTimeStampAndDeltaTime(0.5f, *Character, *Movement), 0.125f);

	Data.CurrentTimeStamp = 240.5f;
	Move->TimeStamp = 240.5f;
	EXPECT_FLOAT_EQ(Data.UpdateTimeStampAndDeltaTime(0.01f, *Character, *Movement), 0.01f);
	// The clock goes back by 240 and does not start at zero: 240.5 + 0.01 - 240 = 0.51. The delta
	// stays at 0.01, so the restart costs no movement time.
	EXPECT_NEAR(Data.CurrentTimeStamp, 0.51f, 1.0e-4);
	// The old move's stamp of 240.5 is now larger than those of newer moves, so stamps alone no
	// longer tell their order. The flag marks it as older.
	EXPECT_TRUE(Move->bOldTimeStampBeforeReset);
}

// ---- Wire form ----

TEST_F(FCharacterPredictionTest, PackedMovesRoundTripWithTheSubclassFieldAndWireRounding)
{
	// Values chosen to show the rounding. Acceleration is kept to tenths, so 123.456 becomes 123.5
	// and 0.05 becomes 0.1. Locations are kept to hundredths, so 1.234 becomes 1.23 and -5000.005
	// becomes -5000.01, with halves going away from zero.
	FSavedMovePtr New = MakeMove(12.5f, FVector(123.456, -7.04, 0.05), FVector(1.234, -5000.005, 98.15), 42);
	static_cast<FSavedMove_PredictionTest*>(New.Get())->bWantsToSprint = true;
	New->bPressedJump = true;
	New->SavedControlRotation = FRotator(10.0, 270.0, 0.0);
	// The three moves carry tokens 42, 41 and 40, so swapping new, pending and old on the way
	// would show.
	FSavedMovePtr Pending = MakeMove(12.49f, FVector(1.0, 2.0, 3.0), FVector::ZeroVector, 41);
	FSavedMovePtr Old = MakeMove(12.3f, FVector(-2048.0, 0.0, 0.0), FVector(7.0, 8.0, 9.0), 40);
	const FCharacterServerMovePackedBits Bits = Pack(New, Pending, Old);

	FPredictionTestMoveDataContainer Received;
	FBitReader Reader;
	ASSERT_TRUE(Bits.MakeReader(Reader));
	ASSERT_TRUE(Received.Serialize(*Movement, Reader, nullptr));
	ASSERT_TRUE(Received.HasPendingMove());
	ASSERT_TRUE(Received.HasOldMove());
	const FPredictionTestMoveData& NewData = static_cast<const FPredictionTestMoveData&>(*Received.GetNewMoveData());
	// Timestamps must return bit for bit, because an acknowledgement finds its saved move by the
	// stamp.
	EXPECT_EQ(NewData.TimeStamp, 12.5f);
	EXPECT_EQ(NewData.Acceleration, FVector(123.5, -7.0, 0.1));
	// The client can round its input with this function before simulating, which works only while
	// it agrees with what the wire delivers.
	EXPECT_EQ(NewData.Acceleration, FSavedMove_Character::RoundAcceleration(FVector(123.456, -7.04, 0.05)));
	EXPECT_NEAR(NewData.Location.X, 1.23, 1.0e-9);
	EXPECT_NEAR(NewData.Location.Y, -5000.01, 1.0e-9);
	EXPECT_NEAR(NewData.Location.Z, 98.15, 1.0e-9);
	// Jump is 0x01 and the subclass's sprint wish is 0x10.
	EXPECT_EQ(NewData.CompressedMoveFlags, 0x11);
	EXPECT_NEAR(NewData.ControlRotation.Yaw, 270.0, 0.01);
	EXPECT_EQ(NewData.MovementMode, FlyingMode);
	EXPECT_EQ(NewData.MoveToken, 42);
	EXPECT_EQ(static_cast<const FPredictionTestMoveData&>(*Received.GetPendingMoveData()).MoveToken, 41);
	EXPECT_EQ(Received.GetPendingMoveData()->TimeStamp, 12.49f);
	EXPECT_EQ(static_cast<const FPredictionTestMoveData&>(*Received.GetOldMoveData()).MoveToken, 40);
	EXPECT_EQ(Received.GetOldMoveData()->Acceleration, FVector(-2048.0, 0.0, 0.0));
}

TEST_F(FCharacterPredictionTest, TruncatedOrInconsistentPackedBitsAreRefused)
{
	const FCharacterServerMovePackedBits Bits = Pack(MakeMove(1.0f, FVector(100.0, 0.0, 0.0)), MakeMove(0.99f, FVector(5.0, 0.0, 0.0)));
	// Tries each length from empty to one bit short. Creating the reader succeeds each time,
	// because a shorter count still fits the data, so the refusal has to come from reading the
	// moves.
	for (int32 NumBits = 0; NumBits < Bits.NumBits; ++NumBits)
	{
		FCharacterServerMovePackedBits Cut = Bits;
		Cut.NumBits = NumBits;
		FPredictionTestMoveDataContainer Received;
		FBitReader Reader;
		ASSERT_TRUE(Cut.MakeReader(Reader));
		EXPECT_FALSE(Received.Serialize(*Movement, Reader, nullptr)) << NumBits;
	}
	FCharacterServerMovePackedBits Lying = Bits;
	// One bit more than the bytes can hold: 40 bytes carry 320 bits, and this would claim 321. The
	// reader is refused before anything is read, and so is a negative count.
	Lying.NumBits = Lying.DataBits.Num() * 8 + 1;
	FBitReader Reader;
	EXPECT_FALSE(Lying.MakeReader(Reader));
	Lying.NumBits = -1;
	EXPECT_FALSE(Lying.MakeReader(Reader));

	// Neither a cut stream nor one that lies about its size moves the pawn.
	const FVector Before = Character->GetActorLocation();
	FCharacterServerMovePackedBits Cut = Bits;
	Cut.NumBits = Bits.NumBits / 2;
	Character->ServerMovePacked(Cut);
	Character->ServerMovePacked(Lying);
	EXPECT_EQ(Character->GetActorLocation(), Before);
	// The clock stands still as well, so a refused packet does not use up its timestamp.
	EXPECT_EQ(ServerData().CurrentClientTimeStamp, 0.0f);

	FBitWriter Huge(0, true);
	// The loop includes the upper bound and therefore writes MaxBytes + 1 bytes, one more than a
	// packet may hold.
	for (int32 Index = 0; Index <= FCharacterNetworkSerializationPackedBits::MaxBytes; ++Index)
	{
		uint8 Byte = 0xAB;
		Huge << Byte;
	}
	FCharacterServerMovePackedBits TooLarge;
	EXPECT_FALSE(TooLarge.SetFrom(Huge));
	// A refused stream leaves the bits empty and not partly filled.
	EXPECT_EQ(TooLarge.NumBits, 0);
}

// The remote calls carry the packed structs through their own wire form: the bit count, then the bits.
TEST_F(FCharacterPredictionTest, PackedBitsTravelAsCountAndBitsWithinTheSizeLimit)
{
	const UScriptStruct::ICppStructOps* MoveOps = FCharacterServerMovePackedBits::StaticStruct()->GetCppStructOps();
	const UScriptStruct::ICppStructOps* ResponseOps = FCharacterMoveResponsePackedBits::StaticStruct()->GetCppStructOps();
	ASSERT_TRUE(MoveOps && ResponseOps);
	EXPECT_TRUE(MoveOps->HasNetSerializer());
	EXPECT_TRUE(ResponseOps->HasNetSerializer());

	FCharacterServerMovePackedBits Sent = Pack(MakeMove(2.0f, FVector(250.0, -3.3, 0.0), FVector(40.0, 50.0, 60.0), 7));
	FBitWriter Writer(0, true);
	bool bSuccess = false;
	ASSERT_TRUE(Sent.NetSerialize(Writer, nullptr, bSuccess));
	EXPECT_TRUE(bSuccess);
	// The count takes a varying number of bits depending on its size, so a second writer measures
	// it. The sum then shows that the payload follows directly, with no padding to a whole byte.
	FBitWriter CountOnly(0, true);
	uint32 Count = static_cast<uint32>(Sent.NumBits);
	CountOnly.SerializeIntPacked(Count);
	EXPECT_EQ(Writer.GetNumBits(), CountOnly.GetNumBits() + Sent.NumBits);

	FCharacterServerMovePackedBits Received;
	FBitReader Reader(Writer.GetData(), Writer.GetNumBits());
	ASSERT_TRUE(Received.NetSerialize(Reader, nullptr, bSuccess));
	EXPECT_TRUE(bSuccess);
	// The reader must stop exactly at the end, or whatever followed in the same stream would be
	// read from the wrong bit.
	EXPECT_EQ(Reader.GetBitsLeft(), 0);
	EXPECT_EQ(Received.NumBits, Sent.NumBits);
	FPredictionTestMoveDataContainer Moves;
	FBitReader MoveReader;
	ASSERT_TRUE(Received.MakeReader(MoveReader));
	ASSERT_TRUE(Moves.Serialize(*Movement, MoveReader, nullptr));
	EXPECT_EQ(static_cast<const FPredictionTestMoveData&>(*Moves.GetNewMoveData()).MoveToken, 7);
	EXPECT_EQ(Moves.GetNewMoveData()->Acceleration, FVector(250.0, -3.3, 0.0));

	// Covers cuts inside the count as well as inside the payload. Both must report failure and
	// leave the receiver empty.
	for (int64 Length = 0; Length < Writer.GetNumBits(); ++Length)
	{
		FCharacterServerMovePackedBits Cut;
		FBitReader CutReader(Writer.GetData(), Length);
		EXPECT_FALSE(Cut.NetSerialize(CutReader, nullptr, bSuccess)) << Length;
		EXPECT_FALSE(bSuccess);
		EXPECT_EQ(Cut.NumBits, 0);
	}
}

TEST_F(FCharacterPredictionTest, PackedBitsWireFormRefusesOversizedCountsAndSendsInconsistentStreamsEmpty)
{
	const uint32 Limit = static_cast<uint32>(FCharacterNetworkSerializationPackedBits::MaxBytes) * 8;
	// The largest count allowed and the first one beyond it.
	for (const uint32 Count : {Limit, Limit + 1})
	{
		FBitWriter Writer(0, true);
		uint32 Claimed = Count;
		Writer.SerializeIntPacked(Claimed);
		// Writes MaxBytes + 1 bytes in both rounds, enough for the larger count too. The second
		// round is therefore refused for its size and not for missing data.
		for (uint32 Byte = 0; Byte < Limit / 8 + 1; ++Byte)
		{
			uint8 Value = 0x5A;
			Writer << Value;
		}
		FCharacterMoveResponsePackedBits Received;
		FBitReader Reader(Writer.GetData(), Writer.GetNumBits());
		bool bSuccess = false;
		EXPECT_EQ(Received.NetSerialize(Reader, nullptr, bSuccess), Count == Limit) << Count;
		EXPECT_EQ(bSuccess, Count == Limit);
		EXPECT_EQ(Received.NumBits, Count == Limit ? static_cast<int32>(Limit) : 0);
		// An oversized count also puts the reader into its error state, since the payload was not
		// consumed and nothing after it can be located.
		EXPECT_EQ(Reader.IsError(), Count != Limit);
	}

	FCharacterServerMovePackedBits Lying = Pack(MakeMove(1.0f, FVector(1.0, 0.0, 0.0)));
	Lying.NumBits = Lying.DataBits.Num() * 8 + 1;
	FBitWriter Writer(0, true);
	// Starts as true so that the false below must have been written by the call.
	bool bSuccess = true;
	// Returning true while bSuccess is false means the call wrote a well-formed record with a
	// count of zero. The receiver reads it without an error, gets no bits, and the move container
	// then refuses the empty stream.
	EXPECT_TRUE(Lying.NetSerialize(Writer, nullptr, bSuccess));
	EXPECT_FALSE(bSuccess);
	FCharacterServerMovePackedBits Received;
	FBitReader Reader(Writer.GetData(), Writer.GetNumBits());
	EXPECT_TRUE(Received.NetSerialize(Reader, nullptr, bSuccess));
	EXPECT_EQ(Received.NumBits, 0);
	FPredictionTestMoveDataContainer Moves;
	FBitReader MoveReader;
	ASSERT_TRUE(Received.MakeReader(MoveReader));
	EXPECT_FALSE(Moves.Serialize(*Movement, MoveReader, nullptr));
}

TEST_F(FCharacterPredictionTest, MoveResponsesRoundTripAcknowledgementsAndCorrections)
{
	FCharacterMoveResponseData Correction;
	Correction.TimeStamp = 3.25f;
	Correction.DeltaTime = 0.02f;
	// On the wire 10.006 becomes 10.01. In the velocity below, 300.04 becomes 300.0 and -12.25
	// becomes -12.3.
	Correction.NewLoc = FVector(10.006, -20.0, 5.5);
	Correction.NewVel = FVector(300.04, 0.0, -12.25);
	Correction.MovementMode = FSavedMove_Character::PackMovementMode(MOVE_Custom, 3);
	FCharacterMoveResponseData Ack;
	Ack.TimeStamp = 4.0f;
	Ack.bAckGoodMove = true;
	for (const FCharacterMoveResponseData& Sent : {Correction, Ack})
	{
		FPredictionTestMoveResponseContainer Out;
		// Has to be set before the response is filled, because the container takes the token from
		// the component at that moment.
		Movement->LastReceivedMoveToken = 9;
		Out.ServerFillResponseData(*Movement, Sent);
		FBitWriter Writer(0, true);
		ASSERT_TRUE(Out.Serialize(*Movement, Writer, nullptr));
		FCharacterMoveResponsePackedBits Bits;
		ASSERT_TRUE(Bits.SetFrom(Writer));
		FPredictionTestMoveResponseContainer In;
		FBitReader Reader;
		ASSERT_TRUE(Bits.MakeReader(Reader));
		ASSERT_TRUE(In.Serialize(*Movement, Reader, nullptr));
		EXPECT_EQ(In.ClientAdjustment.bAckGoodMove, Sent.bAckGoodMove);
		EXPECT_EQ(In.ClientAdjustment.TimeStamp, Sent.TimeStamp);
		EXPECT_EQ(In.AcceptedMoveToken, 9);
		// Position, velocity and mode are compared for the correction alone; the acknowledgement
		// leaves them at their defaults.
		if (!Sent.bAckGoodMove)
		{
			EXPECT_NEAR(In.ClientAdjustment.NewLoc.X, 10.01, 1.0e-9);
			EXPECT_EQ(In.ClientAdjustment.NewVel, FVector(300.0, 0.0, -12.3));
			uint8 Mode = 0;
			uint8 Custom = 0;
			// The mode and the custom sub-mode share one byte, so both halves are checked after
			// unpacking.
			FSavedMove_Character::UnpackMovementMode(In.ClientAdjustment.MovementMode, Mode, Custom);
			EXPECT_EQ(Mode, MOVE_Custom);
			EXPECT_EQ(Custom, 3);
		}
	}
}

// ---- Server checks ----

TEST_F(FCharacterPredictionTest, ServerPerformsEachMoveOnceAndRefusesStaleOrNonFiniteTimes)
{
	const FVector Accel(2048.0, 0.0, 0.0);
	ReceiveMove(0.05f, Accel);
	const FVector AfterFirst = Character->GetActorLocation();
	EXPECT_GT(AfterFirst.X, 0.0);
	EXPECT_EQ(ServerData().CurrentClientTimeStamp, 0.05f);

	// The same stamp, an older one, two non-finite ones and a negative one. NaN compares false
	// with everything, so a plain check for "not newer" would let it through. The world still
	// ticks in each round, which shows that the tick alone does not move the character either.
	for (float Stale : {0.05f, 0.04f, std::numeric_limits<float>::quiet_NaN(), std::numeric_limits<float>::infinity(), -1.0f})
	{
		ReceiveMove(Stale, Accel);
		EXPECT_EQ(Character->GetActorLocation(), AfterFirst) << Stale;
		EXPECT_EQ(ServerData().CurrentClientTimeStamp, 0.05f) << Stale;
	}

	// A packet that repeats the move already performed as its old move performs only the new one.
	const FVector Velocity = Movement->Velocity;
	Character->ServerMovePacked(Pack(MakeMove(0.06f, Accel), nullptr, MakeMove(0.05f, Accel)));
	// One step of 0.01 s: the velocity grows by 20.48 first and then carries the character. From
	// at most 102.4 after the first move that is about 1.23 units. Performing the 0.05 s move
	// again would add several units, far beyond the tolerance of 0.5.
	EXPECT_NEAR(Character->GetActorLocation().X - AfterFirst.X, (Velocity.X + 2048.0 * 0.01) * 0.01, 0.5);
	EXPECT_EQ(ServerData().CurrentClientTimeStamp, 0.06f);
}

TEST_F(FCharacterPredictionTest, ServerDetectsTheClientClockRestart)
{
	const FVector Accel(2048.0, 0.0, 0.0);
	// Close to the client's restart at 240. A fall from 239.95 to 0.01 counts as a restart, while
	// the fall from 0.05 to 0.04 in the test above counts as stale.
	ReceiveMove(239.95f, Accel);
	const FVector Before = Character->GetActorLocation();
	ReceiveMove(0.01f, Accel);
	EXPECT_EQ(ServerData().CurrentClientTimeStamp, 0.01f);
	EXPECT_GT(Character->GetActorLocation().X, Before.X);
	// Measured from the stamp 0.01 just accepted: 0.02 gives 0.01 s, the older 0.005 gives
	// nothing, and 5.0 is cut to the longest move of 0.125 s.
	EXPECT_NEAR(ServerData().GetServerMoveDeltaTime(0.02f, false), 0.01f, 1.0e-6);
	EXPECT_EQ(ServerData().GetServerMoveDeltaTime(0.005f, false), 0.0f);
	EXPECT_EQ(ServerData().GetServerMoveDeltaTime(5.0f, false), 0.125f);
}

TEST_F(FCharacterPredictionTest, ClientWhoseClockRunsAheadGetsNoMoreTimeThanTheMargin)
{
	const FVector Accel(2048.0, 0.0, 0.0);
	// Flies 100 frames from rest and returns the distance covered. Each frame ticks 0.01 s of
	// server time whatever is claimed, so a run lasts one second. Position, velocity and server
	// data are reset first, so the runs differ in the claimed time alone.
	const auto Distance = [this, &Accel](float ClaimedPerFrame)
	{
		Character->SetActorLocation(FVector(0.0, 0.0, 500.0));
		Movement->StopMovementImmediately();
		Movement->ResetPredictionData_Server();
		for (int32 Frame = 1; Frame <= 100; ++Frame)
		{
			ReceiveMove(1000.0f + ClaimedPerFrame * Frame, Accel);
		}
		return Character->GetActorLocation().X;
	};
	const double Honest = Distance(FrameTime);
	// Read before the second run, which resets the server data and this count with it.
	EXPECT_EQ(ServerData().NumTimeDiscrepancyViolations, 0);
	const double Cheating = Distance(2.0f * FrameTime);
	EXPECT_GT(ServerData().NumTimeDiscrepancyViolations, 0);
	// A second of real time (and the margin) at most, not the two seconds claimed.
	EXPECT_LT(Cheating, Honest + Movement->MaxFlySpeed * (Movement->MovementTimeDiscrepancyMaxTimeMargin + 0.05));
	// Keeps the upper bound above from passing merely because nothing moved.
	EXPECT_GT(Honest, 450.0);

	// Falling behind (a stall) cannot be banked beyond the margin for a burst later.
	FNetworkPredictionData_Server_Character Timing(*Movement);
	Timing.ProcessTimeDiscrepancy(0.01f, 10.0, 0.25f);
	Timing.ProcessTimeDiscrepancy(0.01f, 15.0, 0.25f);
	// Five seconds pass on the server while 0.01 s is claimed, which would leave the balance at
	// -4.99; it is held at -0.25. The next claim of 0.4 s raises it to 0.15, still within the
	// margin, and is granted in full.
	EXPECT_FLOAT_EQ(Timing.TimeDiscrepancy, -0.25f);
	EXPECT_FLOAT_EQ(Timing.ProcessTimeDiscrepancy(0.4f, 15.0, 0.25f), 0.4f);
	// Of the next 0.4 s only what stays within the margin (0.25 - 0.15) is granted.
	EXPECT_NEAR(Timing.ProcessTimeDiscrepancy(0.4f, 15.0, 0.25f), 0.1f, 1.0e-5);
	// Cutting a claim also forces an answer, because the client has simulated more time than the
	// server granted.
	EXPECT_TRUE(Timing.bForceClientUpdate);
}

TEST_F(FCharacterPredictionTest, ServerCorrectsAWrongClientPositionAndContinuesFromTheValuesItSent)
{
	// The claimed end is the origin, while the character flies 500 units above it.
	ReceiveMove(0.02f, FVector(2048.0, 0.0, 0.0), FVector(0.0, 0.0, 0.0));
	const FCharacterMoveResponseData& Sent = Movement->LastSentAdjustment;
	ASSERT_FALSE(Sent.bAckGoodMove);
	EXPECT_EQ(Sent.TimeStamp, 0.02f);
	EXPECT_EQ(Sent.MovementMode, FlyingMode);
	const FVector Location = Character->GetActorLocation();
	// Rounding to hundredths moves a coordinate by at most 0.005, hence the tolerance.
	EXPECT_NEAR(Location.X, Sent.NewLoc.X, 0.006);
	EXPECT_EQ(Location.X * 100.0, std::round(Location.X * 100.0)) << "the server's own state is what the client receives";

	// A client that ends where the server does is acknowledged.
	Movement->StopMovementImmediately();
	ReceiveMove(0.03f, FVector::ZeroVector, Character->GetActorLocation());
	EXPECT_TRUE(Movement->LastSentAdjustment.bAckGoodMove);
	EXPECT_EQ(Movement->LastSentAdjustment.TimeStamp, 0.03f);
}

TEST_F(FCharacterPredictionTest, UnpackedServerMovePerformsTheMoveAndTheSwitchFollowsTheConsoleVariable)
{
	// A plain character without the test subclass, so this path cannot lean on the extra fields of
	// the test types.
	ACharacter* Plain = Spawn<ACharacter>(FVector(0.0, 1000.0, 500.0));
	Plain->GetCharacterMovement()->SetMovementMode(MOVE_Flying);
	Plain->ServerMove(0.05f, FVector(0.0, 2048.0, 0.0), FVector::ZeroVector, 0, FRotator::ZeroRotator, nullptr, NAME_None, FlyingMode);
	EXPECT_GT(Plain->GetActorLocation().Y, 1000.0);
	EXPECT_EQ(Plain->GetCharacterMovement()->GetPredictionData_Server_Character()->CurrentClientTimeStamp, 0.05f);

	IConsoleVariable* Packed = IConsoleManager::Get().RegisterConsoleVariable(TEXT("p.NetUsePackedMovementRPCs"), 1, TEXT("Packed moves."));
	ASSERT_NE(Packed, nullptr);
	EXPECT_TRUE(Movement->ShouldUsePackedMovementRPCs());
	Packed->Set(0);
	EXPECT_FALSE(Movement->ShouldUsePackedMovementRPCs());
	// The variable is shared by the whole process, so it is put back for the tests that run after
	// this one.
	Packed->Set(1);
}

// ---- Client replay ----

TEST_F(FCharacterPredictionTest, CorrectionReplaysTheUnacknowledgedMovesFromTheCorrectedState)
{
	// From here on the same character plays the client that owns the pawn.
	Character->SetRole(ROLE_AutonomousProxy);
	// With no send interval nothing is held back for merging, so ten frames give ten saved moves.
	Movement->ClientNetSendMoveDeltaTime = 0.0f;
	const FVector Accel(0.0, 2048.0, 0.0);
	for (int32 Frame = 0; Frame < 10; ++Frame)
	{
		Movement->ReplicateMoveToServer(FrameTime, Accel);
	}
	FNetworkPredictionData_Client_Character& Data = ClientData();
	ASSERT_EQ(Data.SavedMoves.Num(), 10);
	// Holds its own reference, since the acknowledgement below takes the move out of the saved
	// list.
	const FSavedMovePtr First = Data.SavedMoves[0];
	const FVector Predicted = Character->GetActorLocation();
	// Sideways to the direction of flight. Replaying the same input from the shifted start must
	// then end at the predicted place plus this offset.
	const FVector Shift(50.0, 0.0, 0.0);

	Movement->ClientAdjustPosition(First->TimeStamp, First->SavedLocation + Shift, First->SavedVelocity, nullptr, NAME_None, false, false, FlyingMode);
	EXPECT_EQ(Data.SavedMoves.Num(), 9);
	EXPECT_TRUE(Data.bUpdatePosition);
	// Set after the moves were saved. Replaying them applies their own flags, without sprint, so
	// the present wish has to be kept and restored.
	Movement->bWantsToSprint = true;
	// Called directly instead of waiting for a tick. It replays the nine moves still saved after
	// the corrected one was acknowledged.
	EXPECT_TRUE(Movement->ClientUpdatePositionAfterServerUpdate());
	EXPECT_FALSE(Movement->bClientUpdating);
	EXPECT_EQ(Movement->NumReplayedMoves, 9);
	EXPECT_LT(FVector::Dist(Character->GetActorLocation(), Predicted + Shift), 0.01);
	EXPECT_TRUE(Movement->bWantsToSprint) << "the current wish survives the replay of older moves";
	EXPECT_EQ(Movement->Acceleration, Accel);

	// An answer older than what is already acknowledged changes nothing.
	const FVector Now = Character->GetActorLocation();
	// The stamp lies before the first move and matches nothing saved. The zero location would be
	// plain to see if the answer were applied.
	Movement->ClientAdjustPosition(First->TimeStamp - 1.0f, FVector::ZeroVector, FVector::ZeroVector, nullptr, NAME_None, false, false, FlyingMode);
	EXPECT_EQ(Character->GetActorLocation(), Now);
	EXPECT_FALSE(Data.bUpdatePosition);
}

TEST_F(FCharacterPredictionTest, MovesWaitingToBeSentMergeIntoOneMoveOverTheSameTime)
{
	// Same height and same input, 500 units to the side, so the two flights can be compared
	// without touching.
	APredictionTestCharacter* Reference = Spawn<APredictionTestCharacter>(Character->GetActorLocation() + FVector(0.0, 500.0, 0.0));
	Reference->GetCharacterMovement()->SetMovementMode(MOVE_Flying);
	Character->SetRole(ROLE_AutonomousProxy);
	// Far longer than the four frames of 0.04 s together, so the move stays pending.
	Movement->ClientNetSendMoveDeltaTime = 1.0f;
	const FVector Start = Character->GetActorLocation();
	const FVector Accel(2048.0, 0.0, 0.0);
	for (int32 Frame = 0; Frame < 4; ++Frame)
	{
		Movement->ReplicateMoveToServer(FrameTime, Accel);
	}
	// Nothing was sent within the send interval: the four frames became one held-back move.
	FNetworkPredictionData_Client_Character& Data = ClientData();
	ASSERT_EQ(Data.SavedMoves.Num(), 1);
	// The pending move is the very object in the saved list and not a copy, so merging new frames
	// into it updates both.
	ASSERT_TRUE(Data.PendingMove == Data.SavedMoves[0]);
	EXPECT_NEAR(Data.PendingMove->DeltaTime, 4.0f * FrameTime, 1.0e-6);
	// Merging goes back to where the first frame began and simulates the longer move from there.
	EXPECT_EQ(Data.PendingMove->StartLocation, Start);

	// Which the client simulated as the server will: one move over the whole time.
	Reference->GetCharacterMovement()->MoveAutonomous(Data.PendingMove->TimeStamp, Data.PendingMove->DeltaTime, 0, Accel);
	// Compares distances travelled, with a tolerance that needs the same steps. Leaving friction
	// aside, four steps of 0.01 s from rest cover 0.2048 x (1 + 2 + 3 + 4) = 2.05 units, while one
	// step of 0.04 s covers 81.92 x 0.04 = 3.28.
	EXPECT_LT(FVector::Dist(Character->GetActorLocation() - Start, Reference->GetActorLocation() - (Start + FVector(0.0, 500.0, 0.0))), 1.0e-9);
	EXPECT_GT(Character->GetActorLocation().X, Start.X);
}

// ---- Smoothing ----

TEST_F(FCharacterPredictionTest, ProxyMeshClosesACorrectionNoFasterThanTheCharacterMoves)
{
	USkeletalMeshComponent* Mesh = Character->GetMesh();
	ASSERT_NE(Mesh, nullptr);
	const FVector MeshRelative = Mesh->GetRelativeLocation();
	const FVector Old = Character->GetActorLocation();
	const FVector New = Old + FVector(80.0, 0.0, 0.0);
	const FVector MeshBefore = Mesh->GetComponentLocation();
	// The capsule goes to the corrected place first. The smoothing call then gives the mesh an
	// opposite offset of 80 units, so that it does not jump on screen.
	Character->SetActorLocation(New);
	Movement->SmoothCorrection(Old, FQuat::Identity, New, FQuat::Identity);
	EXPECT_LT(FVector::Dist(Mesh->GetComponentLocation(), MeshBefore), 1.0e-6) << "the mesh stays where it was seen";
	EXPECT_FALSE(Movement->bNetworkSmoothingComplete);

	const double MaxStep = Movement->GetMaxSpeed() * FrameTime + 1.0e-6;
	FVector Last = Mesh->GetComponentLocation();
	// Stops once smoothing reports completion. The limit of 100 frames gives the mesh one second
	// to close the 80 units.
	for (int32 Frame = 0; Frame < 100 && !Movement->bNetworkSmoothingComplete; ++Frame)
	{
		Movement->SmoothClientPosition(FrameTime);
		EXPECT_LE(FVector::Dist(Mesh->GetComponentLocation(), Last), MaxStep + 0.01);
		Last = Mesh->GetComponentLocation();
	}
	EXPECT_TRUE(Movement->bNetworkSmoothingComplete);
	// Finished means that the mesh is back at its own offset from the capsule, with nothing left
	// over.
	EXPECT_LT(FVector::Dist(Mesh->GetRelativeLocation(), MeshRelative), 1.0e-6);

	// A jump too long to smooth is a teleport: the mesh goes with the capsule.
	const FVector Far = New + FVector(500.0, 0.0, 0.0);
	Character->SetActorLocation(Far);
	Movement->SmoothCorrection(New, FQuat::Identity, Far, FQuat::Identity);
	EXPECT_TRUE(Movement->bNetworkSmoothingComplete);
	EXPECT_LT(FVector::Dist(Mesh->GetRelativeLocation(), MeshRelative), 1.0e-6);
}

// ---- Movement bases ----

namespace
{
// The flying character beside a replicated platform turned a quarter about the vertical, so that relative and world
// locations differ in every way a wrong conversion would show.
class FCharacterPredictionBaseTest : public FCharacterPredictionTest
{
protected:
	void SetUp() override
	{
		// Runs first because it creates the world and the character that this fixture builds on.
		FCharacterPredictionTest::SetUp();
		Platform = Spawn<APredictionTestPlatform>(FVector(200.0, -100.0, 300.0), FRotator(0.0, 90.0, 0.0));
		ASSERT_NE(Platform, nullptr);
		Deck = Platform->GetDeck();
	}

	// A component made at run time: its name exists only on this machine.
	UBoxComponent* AddRunTimeBox(AActor* Owner) const
	{
		UBoxComponent* Box = NewObject<UBoxComponent>(Owner);
		// The attachment is set up before registration, so the component is already in its place
		// when the world learns of it.
		Box->SetupAttachment(Owner->GetRootComponent());
		Box->RegisterComponent();
		return Box;
	}

	// A saved move that ended at World on Base.
	FSavedMovePtr MoveEndingOn(UPrimitiveComponent* Base, const FVector& World, float TimeStamp = 0.5f) const
	{
		FSavedMovePtr Move = MakeMove(TimeStamp, FVector::ZeroVector, World);
		// The move holds both the world location and the one relative to the base. Filling the
		// network data can then pick either, depending on whether the base can be sent.
		Move->EndBase = Base;
		Move->EndBoneName = Base ? FName(TEXT("Hinge")) : NAME_None;
		Move->SavedRelativeLocation = UCharacterMovementComponent::WorldToBaseRelative(Base, World);
		return Move;
	}

	// What the server answers to a move that ended at the client's location (relative to Base when given).
	FCharacterMoveResponseData AnswerTo(float TimeStamp, UPrimitiveComponent* Base, const FVector& ClientLocation)
	{
		// Fills the component's own container, overwrites the base fields and hands it straight to
		// the server check, so neither wire rounding nor a package map is involved. Each call
		// within a test needs a later TimeStamp than the one before, or the move counts as stale.
		// The relative location is taken from where Base is at the moment of the call.
		FCharacterNetworkMoveDataContainer& Container = Movement->GetNetworkMoveDataContainer();
		const FSavedMovePtr Move = MakeMove(TimeStamp, FVector::ZeroVector, ClientLocation);
		Container.ClientFillNetworkMoveData(Move.Get(), nullptr, nullptr);
		FCharacterNetworkMoveData& Data = *Container.GetNewMoveData();
		Data.bRelativeToBase = Base != nullptr;
		Data.MovementBase = Base;
		Data.Location = Base ? UCharacterMovementComponent::WorldToBaseRelative(Base, ClientLocation) : ClientLocation;
		Movement->ServerMove_HandleMoveData(Container);
		return Movement->LastSentAdjustment;
	}

	APredictionTestPlatform* Platform = nullptr;
	UBoxComponent* Deck = nullptr;
	// Writes and resolves object references. Both ends of a test use this one map, so a reference
	// to Deck comes back as the same object.
	UPackageMap PackageMap;
};
} // namespace

TEST_F(FCharacterPredictionBaseTest, OnlyMovingBasesTheOtherMachineCanNameTravelWithTheMove)
{
	AActor* Local = Spawn<AActor>();
	Local->SetRootComponent(AddRunTimeBox(Local));
	UBoxComponent* RunTimeOnPlatform = AddRunTimeBox(Platform);
	UBoxComponent* ReplicatedRunTime = AddRunTimeBox(Platform);
	ReplicatedRunTime->SetIsReplicated(true);
	UBoxComponent* StaticDeck = AddRunTimeBox(Platform);
	// This box can be named by the other machine but never moves. The two answers differ here, so
	// being nameable is not enough to be sent as a base.
	StaticDeck->SetIsReplicated(true);
	StaticDeck->SetMobility(EComponentMobility::Static);
	struct FCase
	{
		const char* Name;
		UPrimitiveComponent* Base;
		bool bNameable;
		bool bSent;
	};
	const FCase Cases[] = {
		{"built-in component of a replicated actor", Deck, true, true},
		{"run-time component of a replicated actor", RunTimeOnPlatform, false, false},
		{"replicated run-time component", ReplicatedRunTime, true, true},
		{"component of an actor that does not replicate", Cast<UPrimitiveComponent>(Local->GetRootComponent()), false, false},
		{"base that never moves", StaticDeck, true, false},
		{"no base", nullptr, false, false},
	};
	// Relative to the platform at (200, -100, 300) this is (30, 40, 116) in world axes.
	const FVector World(230.0, -60.0, 416.0);
	for (const FCase& Case : Cases)
	{
		EXPECT_EQ(UCharacterMovementComponent::CanSendMovementBase(Case.Base), Case.bNameable) << Case.Name;
		FCharacterNetworkMoveData Data;
		const FSavedMovePtr Move = MoveEndingOn(Case.Base, World);
		Data.ClientFillNetworkMoveData(*Move, ENetworkMoveType::NewMove);
		EXPECT_EQ(Data.bRelativeToBase, Case.bSent) << Case.Name;
		EXPECT_EQ(Data.MovementBase, Case.bSent ? Case.Base : nullptr) << Case.Name;
		EXPECT_EQ(Data.MovementBaseBoneName, Case.bSent ? FName(TEXT("Hinge")) : NAME_None) << Case.Name;
		// The location must be in the space that bRelativeToBase announces, or the receiver would
		// read a relative offset as a place in the world.
		const FVector Expected = Case.bSent ? Move->SavedRelativeLocation : World;
		EXPECT_LT(FVector::Dist(Data.Location, Expected), 1.0e-9) << Case.Name;
	}
	// Turned a quarter: (30, 40) off the deck's centre in the world is (40, -30) on it.
	EXPECT_LT(FVector::Dist(UCharacterMovementComponent::WorldToBaseRelative(Deck, World), FVector(40.0, -30.0, 116.0)), 1.0e-9);
	EXPECT_LT(FVector::Dist(UCharacterMovementComponent::BaseRelativeToWorld(Deck, FVector(40.0, -30.0, 116.0)), World), 1.0e-9);
}

TEST_F(FCharacterPredictionBaseTest, BaseReferenceTravelsThroughThePackageMapAndFallsBackToTheWorldWithoutOne)
{
	const FVector World(230.0, -60.0, 416.0);
	FCharacterNetworkMoveData Out;
	Out.ClientFillNetworkMoveData(*MoveEndingOn(Deck, World), ENetworkMoveType::NewMove);
	FBitWriter Writer(0, true);
	ASSERT_TRUE(Out.Serialize(*Movement, Writer, &PackageMap, ENetworkMoveType::NewMove));
	FBitReader Reader(Writer.GetData(), Writer.GetNumBits());
	FCharacterNetworkMoveData In;
	ASSERT_TRUE(In.Serialize(*Movement, Reader, &PackageMap, ENetworkMoveType::NewMove));
	EXPECT_TRUE(In.bRelativeToBase);
	EXPECT_EQ(In.MovementBase, Deck);
	EXPECT_EQ(In.MovementBaseBoneName, FName(TEXT("Hinge")));
	// The relative location is also rounded to hundredths, so each coordinate may be off by up to
	// 0.005.
	EXPECT_LT(FVector::Dist(In.Location, FVector(40.0, -30.0, 116.0)), 0.006);

	// The record names a base: a reader without a package map cannot use it, nor can a cut-off one.
	FBitReader NoMap(Writer.GetData(), Writer.GetNumBits());
	FCharacterNetworkMoveData Refused;
	EXPECT_FALSE(Refused.Serialize(*Movement, NoMap, nullptr, ENetworkMoveType::NewMove));
	FBitReader Cut(Writer.GetData(), Writer.GetNumBits() - 12);
	EXPECT_FALSE(Refused.Serialize(*Movement, Cut, &PackageMap, ENetworkMoveType::NewMove));

	// A writer without a package map sends the world location instead of a reference it cannot write.
	FCharacterNetworkMoveData Plain;
	Plain.ClientFillNetworkMoveData(*MoveEndingOn(Deck, World), ENetworkMoveType::NewMove);
	FBitWriter PlainWriter(0, true);
	ASSERT_TRUE(Plain.Serialize(*Movement, PlainWriter, nullptr, ENetworkMoveType::NewMove));
	FBitReader PlainReader(PlainWriter.GetData(), PlainWriter.GetNumBits());
	FCharacterNetworkMoveData PlainIn;
	// Reading without a map succeeds here because this record names no base.
	ASSERT_TRUE(PlainIn.Serialize(*Movement, PlainReader, nullptr, ENetworkMoveType::NewMove));
	EXPECT_FALSE(PlainIn.bRelativeToBase);
	EXPECT_EQ(PlainIn.MovementBase, nullptr);
	EXPECT_LT(FVector::Dist(PlainIn.Location, World), 0.006);
}

TEST_F(FCharacterPredictionBaseTest, ServerPlacesTheClientsSpotOnTheBaseWhereTheBaseIsNow)
{
	Movement->StopMovementImmediately();
	const FVector Here = Character->GetActorLocation();
	EXPECT_TRUE(AnswerTo(0.1f, Deck, Here).bAckGoodMove);

	// The client stood at the same world spot while its copy of the platform was 100 behind: on the platform as it
	// is here, that spot is 100 away from the character.
	const FVector OnPlatformBefore = UCharacterMovementComponent::WorldToBaseRelative(Deck, Here);
	// The relative spot above has to be taken before this line. Taken afterwards, it would lead
	// back to where the character stands and be acknowledged.
	Platform->SetActorLocation(Platform->GetActorLocation() + FVector(100.0, 0.0, 0.0));
	// Filled by hand, since AnswerTo would convert with the platform's present position and hide
	// the difference.
	FCharacterNetworkMoveDataContainer& Container = Movement->GetNetworkMoveDataContainer();
	const FSavedMovePtr Move = MakeMove(0.2f, FVector::ZeroVector);
	Container.ClientFillNetworkMoveData(Move.Get(), nullptr, nullptr);
	Container.GetNewMoveData()->bRelativeToBase = true;
	Container.GetNewMoveData()->MovementBase = Deck;
	Container.GetNewMoveData()->Location = OnPlatformBefore;
	Movement->ServerMove_HandleMoveData(Container);
	EXPECT_FALSE(Movement->LastSentAdjustment.bAckGoodMove);

	// The same spot given relative to where the platform is now matches.
	Character->SetActorLocation(Here);
	Movement->StopMovementImmediately();
	EXPECT_TRUE(AnswerTo(0.3f, Deck, Here).bAckGoodMove);

	// A base the client named that this machine could not resolve leaves nothing to check against: corrected.
	FCharacterNetworkMoveData& Unresolved = *Container.GetNewMoveData();
	Container.ClientFillNetworkMoveData(MakeMove(0.4f, FVector::ZeroVector, Here).Get(), nullptr, nullptr);
	// The flag without a base says that the location is relative to something unknown. The zero
	// vector must then be read neither as the character's place nor as the world origin.
	Unresolved.bRelativeToBase = true;
	Unresolved.MovementBase = nullptr;
	Unresolved.Location = FVector::ZeroVector;
	Movement->ServerMove_HandleMoveData(Container);
	EXPECT_FALSE(Movement->LastSentAdjustment.bAckGoodMove);
}

TEST_F(FCharacterPredictionBaseTest, CorrectionCarriesTheServersBaseAndLandsOnTheClientsCopyOfIt)
{
	// The server has the character standing on the deck and a client that ended elsewhere.
	Character->SetBase(Deck, FName(TEXT("Hinge")));
	// The claim is a world location 50 units too high, which forces a correction while the server
	// itself has a base.
	const FCharacterMoveResponseData Sent = AnswerTo(0.1f, nullptr, Character->GetActorLocation() + FVector(0.0, 0.0, 50.0));
	ASSERT_FALSE(Sent.bAckGoodMove);
	const FCharacterMoveResponseData& Filled = Movement->GetMoveResponseDataContainer().ClientAdjustment;
	EXPECT_TRUE(Filled.bHasBase);
	EXPECT_TRUE(Filled.bBaseRelativePosition);
	EXPECT_EQ(Filled.NewBase, Deck);
	EXPECT_EQ(Filled.NewBaseBoneName, FName(TEXT("Hinge")));
	// The server places its own character from the relative location it sends, so both ends go on
	// from the same value.
	EXPECT_LT(FVector::Dist(UCharacterMovementComponent::BaseRelativeToWorld(Deck, Filled.NewBaseRelativeLoc), Character->GetActorLocation()), 1.0e-6)
		<< "the server continues from the place on the base it sent";

	FBitWriter Writer(0, true);
	ASSERT_TRUE(Movement->GetMoveResponseDataContainer().Serialize(*Movement, Writer, &PackageMap));
	FPredictionTestMoveResponseContainer In;
	FBitReader Reader(Writer.GetData(), Writer.GetNumBits());
	ASSERT_TRUE(In.Serialize(*Movement, Reader, &PackageMap));
	EXPECT_EQ(In.ClientAdjustment.NewBase, Deck);
	EXPECT_EQ(In.ClientAdjustment.NewBaseBoneName, FName(TEXT("Hinge")));
	EXPECT_TRUE(In.ClientAdjustment.bBaseRelativePosition);
	// Equal without a tolerance, because the value was already rounded when the response was
	// filled.
	EXPECT_EQ(FVector(In.ClientAdjustment.NewBaseRelativeLoc), FVector(Filled.NewBaseRelativeLoc));
	FBitReader NoMap(Writer.GetData(), Writer.GetNumBits());
	FPredictionTestMoveResponseContainer Refused;
	EXPECT_FALSE(Refused.Serialize(*Movement, NoMap, nullptr));

	// The client's copy of the platform is elsewhere: the correction lands on it, not at the server's world spot.
	Character->SetRole(ROLE_AutonomousProxy);
	// Cleared so that the base found at the end can only come from the response.
	Character->SetBase(nullptr);
	Movement->ClientNetSendMoveDeltaTime = 0.0f;
	// Leaves a saved move for the response to refer to.
	Movement->ReplicateMoveToServer(FrameTime, FVector::ZeroVector);
	const float TimeStamp = ClientData().SavedMoves.Last()->TimeStamp;
	Platform->SetActorLocation(Platform->GetActorLocation() + FVector(0.0, 75.0, 0.0));
	// Addresses the response to the client's own saved move. With a stamp that matches none, the
	// correction would not be applied.
	In.ClientAdjustment.TimeStamp = TimeStamp;
	Movement->ClientHandleMoveResponse(In);
	EXPECT_EQ(Character->GetMovementBase(), Deck);
	EXPECT_EQ(Character->GetBasedMovement().BoneName, FName(TEXT("Hinge")));
	EXPECT_LT(FVector::Dist(Character->GetActorLocation(), UCharacterMovementComponent::BaseRelativeToWorld(Deck, Filled.NewBaseRelativeLoc)), 1.0e-6);
	// The platform moved 75 units after the server answered, so the right place is about that far
	// from the world location in the response. Using that world location would give a distance
	// near zero.
	EXPECT_GT(FVector::Dist(Character->GetActorLocation(), FVector(Filled.NewLoc)), 70.0);
}
