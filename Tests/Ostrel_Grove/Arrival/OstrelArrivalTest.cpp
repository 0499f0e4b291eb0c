// The arrival records: which identities and commits are valid, which match, and what the wire does to a commit.

#include "Core/Serialization/BitReader.h"
#include "Core/Serialization/BitWriter.h"
#include "CoreUObject/FieldIterator.h"
#include "CoreUObject/Function.h"
#include "CoreUObject/StructProperty.h"
#include "Engine/Replication/PackageMap.h"
#include "Engine/Replication/RepLayout.h"
#include "Ostrel_Grove/Arrival/OstrelArrival.h"
#include "Ostrel_Grove/Player/OstrelPlayer.h"

#include <gtest/gtest.h>

#include <functional>
#include <limits>
#include <vector>

namespace
{
// Builds one valid commit that the tables below alter one field at a time, so a changed verdict
// can be traced to that field. The tables pin the limits of validity and the tolerances of
// equivalence. The last test sends commits through the parameter block of the real remote call and
// applies both rules to what arrives, which ties them together: validity has to accept the
// unsigned yaw that the wire returns, and equivalence has to absorb its rounding.
FOstrelArrivalCommit MakeCommit(double Yaw = 90.0)
{
	FOstrelArrivalCommit Commit;
	Commit.Identity.Instance = FGuid(0x12345678u, 0x90ABCDEFu, 0x31415926u, 0x26535897u);
	Commit.Identity.Seed = 777;
	Commit.Identity.Generation = 2;
	Commit.Identity.Level = TEXT("Level0");
	Commit.Identity.Layer = 0;
	Commit.Identity.Revision = 3;
	Commit.Identity.Life = 12;
	Commit.Center = FVector(1234.25, -9876.5, 98.0);
	Commit.Facing = FRotator(0.0, Yaw, 0.0);
	// A negative and a positive cell, so a sign lost on the wire would break the equivalence
	// checks.
	Commit.GridX = -17;
	Commit.GridY = 23;
	Commit.Stance = 0;
	return Commit;
}

struct FCommitCase
{
	const char* Name;
	std::function<void(FOstrelArrivalCommit&)> Change;
	// The verdict the case expects. In the Equivalence table it means that the changed commit
	// still matches the reference, not that it is valid.
	bool bValid;
};

// The commit as it leaves the server in the commit message and arrives at the owner: the message's own parameter
// block through the engine's wire form of remote-call parameters.
FOstrelArrivalCommit SendThroughTheCommitMessage(const FOstrelArrivalCommit& Sent)
{
	// Found by name at run time, as is the parameter below, so renaming either one makes this
	// helper fail instead of failing to compile.
	UFunction* Function = AOstrelPlayer::StaticClass()->FindFunctionByName(FName(TEXT("ClientCommitLevelArrival")));
	EXPECT_NE(Function, nullptr);
	const FStructProperty* Parameter = Function ? FindFProperty<FStructProperty>(Function, TEXT("Commit")) : nullptr;
	EXPECT_NE(Parameter, nullptr);
	if (!Parameter)
	{
		return FOstrelArrivalCommit();
	}
	std::vector<uint8> Out(static_cast<size_t>(Function->ParmsSize));
	std::vector<uint8> In(static_cast<size_t>(Function->ParmsSize));
	// The buffers are raw bytes, and a commit holds a string. Both blocks must be constructed
	// before the assignment below and before reading into them, and destroyed once at the end.
	Function->InitializeParms(Out.data());
	Function->InitializeParms(In.data());
	*Parameter->ContainerPtrToValuePtr<FOstrelArrivalCommit>(Out.data()) = Sent;
	UPackageMap Map;
	FBitWriter Writer(0, true);
	RepSerialization::WriteParms(Writer, Function, Out.data(), Map);
	// The length is given in bits, because the last byte may be only partly used.
	FBitReader Reader(Writer.GetData(), Writer.GetNumBits());
	EXPECT_TRUE(RepSerialization::ReadParms(Reader, Function, In.data(), Map));
	EXPECT_FALSE(Reader.IsError());
	// Copied out before the blocks are destroyed, since the received level name lives in one of
	// them.
	const FOstrelArrivalCommit Received = *Parameter->ContainerPtrToValuePtr<FOstrelArrivalCommit>(In.data());
	Function->DestroyParms(Out.data());
	Function->DestroyParms(In.data());
	return Received;
}
} // namespace

TEST(OstrelArrivalRecordsTest, IdentityValidity)
{
	const FCommitCase Cases[] = {
		{"the fixture", [](FOstrelArrivalCommit&) {}, true},
		{"any seed", [](FOstrelArrivalCommit& C) { C.Identity.Seed = -5; }, true},
		{"a level of 128 characters", [](FOstrelArrivalCommit& C) { C.Identity.Level = FString::ChrN(128, 'L'); }, true},
		{"a level of 129 characters", [](FOstrelArrivalCommit& C) { C.Identity.Level = FString::ChrN(129, 'L'); }, false},
		{"no level", [](FOstrelArrivalCommit& C) { C.Identity.Level.Empty(); }, false},
		{"zero instance", [](FOstrelArrivalCommit& C) { C.Identity.Instance = FGuid(); }, false},
		{"generation 1", [](FOstrelArrivalCommit& C) { C.Identity.Generation = 1; }, false},
		{"generation 3", [](FOstrelArrivalCommit& C) { C.Identity.Generation = 3; }, false},
		{"revision 0", [](FOstrelArrivalCommit& C) { C.Identity.Revision = 0; }, false},
		{"layer -1", [](FOstrelArrivalCommit& C) { C.Identity.Layer = -1; }, false},
		{"life -1", [](FOstrelArrivalCommit& C) { C.Identity.Life = -1; }, false},
		{"life 0 (not a dedicated server)", [](FOstrelArrivalCommit& C) { C.Identity.Life = 0; }, true},
	};
	for (const FCommitCase& Case : Cases)
	{
		FOstrelArrivalCommit Commit = MakeCommit();
		Case.Change(Commit);
		// The rest of the fixture is valid, so the commit must give the same verdict as its
		// identity: a bad identity alone spoils the commit.
		EXPECT_EQ(Commit.Identity.IsValid(), Case.bValid) << Case.Name;
		EXPECT_EQ(Commit.IsValid(), Case.bValid) << Case.Name;
	}
	EXPECT_FALSE(FOstrelArrivalIdentity().IsValid()) << "the default identity means none";
	EXPECT_FALSE(FOstrelArrivalCommit().IsValid());
}

TEST(OstrelArrivalRecordsTest, CommitValidity)
{
	const double NaN = std::numeric_limits<double>::quiet_NaN();
	const double Infinity = std::numeric_limits<double>::infinity();
	// The yaw may lie from -180 up to but not including 360, which takes in both the signed and
	// the unsigned way of writing an angle. The NaN rows matter because comparisons with NaN are
	// false, so a rule that merely looks for values outside a range would let them through.
	const FCommitCase Cases[] = {
		{"yaw 359.99", [](FOstrelArrivalCommit& C) { C.Facing.Yaw = 359.99; }, true},
		{"yaw -180", [](FOstrelArrivalCommit& C) { C.Facing.Yaw = -180.0; }, true},
		{"yaw 360", [](FOstrelArrivalCommit& C) { C.Facing.Yaw = 360.0; }, false},
		{"yaw -180.01", [](FOstrelArrivalCommit& C) { C.Facing.Yaw = -180.01; }, false},
		{"yaw NaN", [NaN](FOstrelArrivalCommit& C) { C.Facing.Yaw = NaN; }, false},
		{"pitch 1e-8", [](FOstrelArrivalCommit& C) { C.Facing.Pitch = 1e-8; }, true},
		{"pitch 1e-7", [](FOstrelArrivalCommit& C) { C.Facing.Pitch = 1e-7; }, false},
		{"roll -2", [](FOstrelArrivalCommit& C) { C.Facing.Roll = -2.0; }, false},
		{"roll NaN", [NaN](FOstrelArrivalCommit& C) { C.Facing.Roll = NaN; }, false},
		{"centre 1e8", [](FOstrelArrivalCommit& C) { C.Center.Y = -1e8; }, true},
		{"centre 1.5e8", [](FOstrelArrivalCommit& C) { C.Center.X = 1.5e8; }, false},
		{"centre infinite", [Infinity](FOstrelArrivalCommit& C) { C.Center.Z = Infinity; }, false},
		{"centre NaN", [NaN](FOstrelArrivalCommit& C) { C.Center.Y = NaN; }, false},
		{"prone", [](FOstrelArrivalCommit& C) { C.Stance = 2; }, true},
		{"stance 3", [](FOstrelArrivalCommit& C) { C.Stance = 3; }, false},
		{"stance 255", [](FOstrelArrivalCommit& C) { C.Stance = 255; }, false},
	};
	for (const FCommitCase& Case : Cases)
	{
		FOstrelArrivalCommit Commit = MakeCommit();
		Case.Change(Commit);
		EXPECT_EQ(Commit.IsValid(), Case.bValid) << Case.Name;
	}
}

TEST(OstrelArrivalRecordsTest, Equivalence)
{
	// The yaw is compared as a direction: -270 and 90 differ by a full turn and so match, although
	// -270 would not be valid in a commit. Equivalence therefore does not imply validity. The yaw
	// tolerance lies between 0.005 and 0.02 degrees.
	const FCommitCase Cases[] = {
		{"itself", [](FOstrelArrivalCommit&) {}, true},
		{"yaw 90 as -270", [](FOstrelArrivalCommit& C) { C.Facing.Yaw = -270.0; }, true},
		{"yaw 90.005", [](FOstrelArrivalCommit& C) { C.Facing.Yaw = 90.005; }, true},
		{"yaw 90.02", [](FOstrelArrivalCommit& C) { C.Facing.Yaw = 90.02; }, false},
		{"centre 0.01 off", [](FOstrelArrivalCommit& C) { C.Center.X += 0.01; }, true},
		{"centre 0.011 off", [](FOstrelArrivalCommit& C) { C.Center.Z += 0.011; }, false},
		{"level in other case", [](FOstrelArrivalCommit& C) { C.Identity.Level = TEXT("level0"); }, true},
		{"level with a trailing space", [](FOstrelArrivalCommit& C) { C.Identity.Level = TEXT("Level0 "); }, false},
		{"next revision", [](FOstrelArrivalCommit& C) { C.Identity.Revision += 1; }, false},
		{"another life", [](FOstrelArrivalCommit& C) { C.Identity.Life += 1; }, false},
		{"another seed", [](FOstrelArrivalCommit& C) { C.Identity.Seed += 1; }, false},
		{"another instance word", [](FOstrelArrivalCommit& C) { C.Identity.Instance.D ^= 1u; }, false},
		{"another cell", [](FOstrelArrivalCommit& C) { C.GridY += 1; }, false},
		{"another stance", [](FOstrelArrivalCommit& C) { C.Stance = 1; }, false},
	};
	const FOstrelArrivalCommit Reference = MakeCommit();
	for (const FCommitCase& Case : Cases)
	{
		FOstrelArrivalCommit Commit = MakeCommit();
		Case.Change(Commit);
		EXPECT_EQ(Commit.IsEquivalent(Reference), Case.bValid) << Case.Name;
		// Swapping the sides must not change the answer, or the server and the owner could
		// disagree about the same pair.
		EXPECT_EQ(Reference.IsEquivalent(Commit), Case.bValid) << Case.Name << " (the other way)";
	}
	FOstrelArrivalCommit WithNaN = MakeCommit();
	WithNaN.Center.X = std::numeric_limits<double>::quiet_NaN();
	EXPECT_FALSE(WithNaN.IsEquivalent(WithNaN)) << "a NaN centre matches nothing, not even itself";
	// Two empty identities match although neither is valid, so a match alone does not prove that
	// there is an arrival.
	EXPECT_TRUE(FOstrelArrivalIdentity().Matches(FOstrelArrivalIdentity())) << "empty levels are equal";
}

TEST(OstrelArrivalRecordsTest, TheCommitMessageReturnsAnUnsignedYawThatStillMatches)
{
	for (const double Yaw : {-90.0, -179.9, -0.001, 0.0, 90.0, 179.9})
	{
		for (const uint8 Stance : {0, 1, 2})
		{
			FOstrelArrivalCommit Sent = MakeCommit(Yaw);
			Sent.Stance = Stance;
			ASSERT_TRUE(Sent.IsValid()) << Yaw;
			const FOstrelArrivalCommit Received = SendThroughTheCommitMessage(Sent);
			EXPECT_GE(Received.Facing.Yaw, 0.0) << Yaw;
			// -0.001 lies within half a wire step of zero, so it must come back as 0 and not as
			// 360, which validity would refuse.
			EXPECT_LT(Received.Facing.Yaw, 360.0) << Yaw;
			// A yaw has 65536 steps of about 0.0055 degrees, so rounding to the nearest costs at
			// most about 0.0027, within what equivalence tolerates. Normalising the difference
			// first turns the 360 between -90 and 270 into 0.
			EXPECT_LE(FMath::Abs(FRotator::NormalizeAxis(Received.Facing.Yaw - Yaw)), 360.0 / 65536.0 / 2.0 + 1e-7) << Yaw;
			EXPECT_TRUE(Received.IsValid()) << Yaw;
			EXPECT_TRUE(Received.IsEquivalent(Sent)) << Yaw;
			EXPECT_TRUE(Sent.IsEquivalent(Received)) << Yaw;
			EXPECT_EQ(Received.Identity.Instance, Sent.Identity.Instance);
			EXPECT_EQ(Received.Identity.Life, Sent.Identity.Life);
			EXPECT_EQ(Received.Stance, Stance);
			EXPECT_EQ(Received.Center, Sent.Center) << "the centre travels whole";
		}
	}
	// -90 leaves as -90 and arrives as 270: the yaw a validity rule limited to (-180, 180] would refuse.
	const FOstrelArrivalCommit Received = SendThroughTheCommitMessage(MakeCommit(-90.0));
	EXPECT_NEAR(Received.Facing.Yaw, 270.0, 360.0 / 65536.0);
	EXPECT_TRUE(Received.IsEquivalent(MakeCommit(270.0)));

	// What is malformed stays malformed after the trip.
	for (const auto& Change : std::vector<std::function<void(FOstrelArrivalCommit&)>>{
			 [](FOstrelArrivalCommit& C) { C.Identity.Generation = 3; }, [](FOstrelArrivalCommit& C) { C.Stance = 255; },
			 [](FOstrelArrivalCommit& C) { C.Center.X = 100000001.0; }, [](FOstrelArrivalCommit& C) { C.Facing.Pitch = 2.0; }})
	{
		FOstrelArrivalCommit Malformed = MakeCommit(-90.0);
		Change(Malformed);
		// Checked before sending, so the verdict after the trip shows that the wire neither clamps
		// nor repairs a bad value.
		ASSERT_FALSE(Malformed.IsValid());
		EXPECT_FALSE(SendThroughTheCommitMessage(Malformed).IsValid());
	}
}
