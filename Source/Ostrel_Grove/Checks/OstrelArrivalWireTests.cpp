// The arrival commit on the network: its facing through the engine's short rotator form, every other leaf through
// its own property wire form, and the commit's validity and equivalence rules on what comes back.

#include "Ostrel_Grove/Checks/OstrelCheckFrame.h"

#include "Core/Math/Rotator.h"
#include "Core/Serialization/BitReader.h"
#include "Core/Serialization/BitWriter.h"
#include "CoreUObject/FieldIterator.h"
#include "CoreUObject/StructProperty.h"
#include "Engine/Replication/PackageMap.h"
#include "Engine/Replication/RepLayout.h"
#include "Ostrel_Grove/Arrival/OstrelArrival.h"

#include <cmath>
#include <functional>
#include <limits>

namespace OstrelArrivalWireCheck
{
// Builds a fixed arrival commit, sends it through reflected property serialization in memory, and
// checks what comes back with the commit's own IsValid and IsEquivalent. RunTest first sends the
// Facing property alone to measure its quantization, then sends whole commits through
// CopyLeafProperties, which flattens both structs with CollectLeaves and relies on the two lists
// having the same order. Tilted, malformed and non-finite commits follow, and last come pairs that
// must not count as equivalent. Each case starts from the same fixture and changes little, so a
// failed check points at the changed field.
FOstrelArrivalCommit MakeFixtureCommit(double Yaw, uint8 Stance)
{
	FOstrelArrivalCommit Commit;
	Commit.Identity.Instance = FGuid(0x12345678u, 0x90ABCDEFu, 0x31415926u, 0x26535897u);
	Commit.Identity.Seed = -123456789;
	Commit.Identity.Generation = 2;
	Commit.Identity.Level = TEXT("level_37");
	Commit.Identity.Layer = 7;
	Commit.Identity.Revision = 536870911u;
	Commit.Identity.Life = 20015998341138LL;
	Commit.Center = FVector(1234.25, -9876.5, 98.0);
	Commit.Facing = FRotator(0.0, Yaw, 0.0);
	Commit.GridX = -17;
	Commit.GridY = 23;
	Commit.Stance = Stance;
	return Commit;
}

namespace
{
// The leaves in declaration order: structs without their own wire form are walked into.
void CollectLeaves(const UStruct* Struct, void* Container, TArray<TPair<const FProperty*, void*>>& OutLeaves)
{
	// The walk order is the wire order. Nothing in the stream names a leaf, so writer and reader
	// agree only because both walk the same struct type this way.
	for (const FProperty* Property : Struct->GetPropertiesBaseFirst())
	{
		void* Value = Property->ContainerPtrToValuePtr<void>(Container);
		const FStructProperty* StructProperty = CastField<FStructProperty>(Property);
		const UScriptStruct::ICppStructOps* Ops = StructProperty && StructProperty->Struct ? StructProperty->Struct->GetCppStructOps() : nullptr;
		// A struct with its own net serializer stays whole, so its custom form is what gets
		// tested. A struct without reflected properties also stays a leaf; walking into it would
		// add nothing and silently drop it from the wire.
		if (StructProperty && StructProperty->Struct && !(Ops && Ops->HasNetSerializer()) && !StructProperty->Struct->GetPropertiesBaseFirst().IsEmpty())
		{
			CollectLeaves(StructProperty->Struct, Value, OutLeaves);
			continue;
		}
		OutLeaves.Add(TPair<const FProperty*, void*>(Property, Value));
	}
}
} // namespace

// Returns true only if every leaf was written and read and the reader stopped exactly at the last
// written bit. It does not compare values; callers do that. On a failed read, Destination may
// already hold some of the new leaves.
bool CopyLeafProperties(const FOstrelArrivalCommit& Source, FOstrelArrivalCommit& Destination)
{
	UScriptStruct* Struct = FOstrelArrivalCommit::StaticStruct();
	// CollectLeaves hands out mutable pointers, so it gets a local copy instead of the const
	// Source. Out points into this copy, which has to stay alive until the write loop is done.
	FOstrelArrivalCommit Sent = Source;
	TArray<TPair<const FProperty*, void*>> Out;
	TArray<TPair<const FProperty*, void*>> In;
	CollectLeaves(Struct, &Sent, Out);
	CollectLeaves(Struct, &Destination, In);
	UPackageMap Map;
	// The buffer is fixed at 8192 bits and may not grow, so a commit that outgrows it puts the
	// writer in error and ends the copy with false.
	FBitWriter Writer(8192, false);
	for (const TPair<const FProperty*, void*>& Leaf : Out)
	{
		RepSerialization::WriteValue(Writer, Leaf.Key, Leaf.Value, Map);
		if (Writer.IsError())
		{
			return false;
		}
	}
	FBitReader Reader(Writer.GetData(), Writer.GetNumBits());
	for (const TPair<const FProperty*, void*>& Leaf : In)
	{
		if (!RepSerialization::ReadValue(Reader, Leaf.Key, Leaf.Value, Map))
		{
			return false;
		}
	}
	// Equal positions catch a leaf whose read takes fewer bits than its write produced, even when
	// no single read reported an error.
	return !Reader.IsError() && Reader.GetPosBits() == Writer.GetNumBits();
}
} // namespace OstrelArrivalWireCheck

IMPLEMENT_SIMPLE_AUTOMATION_TEST(FOstrelArrivalWireTest, "Ostrel.Foundation.ArrivalWire", OstrelChecks::EditorCheckFlags)

namespace
{
double AngleDifference(double A, double B)
{
	// Normalizing the difference makes wrapped angles compare equal: 270 against -90 gives 360,
	// which becomes 0.
	return FRotator::NormalizeAxis(A - B);
}

bool FacingsMatch(const FRotator& A, const FRotator& B)
{
	return std::fabs(AngleDifference(A.Pitch, B.Pitch)) <= 0.01 && std::fabs(AngleDifference(A.Yaw, B.Yaw)) <= 0.01
		   && std::fabs(AngleDifference(A.Roll, B.Roll)) <= 0.01;
}

bool IdentitiesEqual(const FOstrelArrivalIdentity& A, const FOstrelArrivalIdentity& B)
{
	// Compares field by field, with level names going through the arrival code's own matching
	// rule. A field added to the identity must be added here too, or its loss on the wire goes
	// unnoticed.
	return A.Instance == B.Instance && A.Seed == B.Seed && A.Generation == B.Generation && OstrelArrival::LevelIdsMatch(A.Level, B.Level)
		   && A.Layer == B.Layer && A.Revision == B.Revision && A.Life == B.Life;
}
} // namespace

bool FOstrelArrivalWireTest::RunTest(const FString& Parameters)
{
	using namespace OstrelArrivalWireCheck;

	// The facing is a struct with the engine's own wire form.
	const FStructProperty* FacingProperty = FindFProperty<FStructProperty>(FOstrelArrivalCommit::StaticStruct(), TEXT("Facing"));
	// The property is looked up by its name as text, so renaming the member stops the test here,
	// before the pointer is used.
	if (!TestNotNull(TEXT("Actual arrival Facing is a reflected FStructProperty"), FacingProperty))
	{
		return false;
	}
	const UScriptStruct::ICppStructOps* FacingOps = FacingProperty->Struct ? FacingProperty->Struct->GetCppStructOps() : nullptr;
	// Without a native serializer, CollectLeaves would walk into the rotator and send its angles
	// separately, and the short form would not be exercised at all.
	if (!TestTrue(TEXT("Facing invokes native struct NetSerialize, rather than a mock archive codec"), FacingOps && FacingOps->HasNetSerializer()))
	{
		return false;
	}

	// Each server yaw through the short form and back.
	UPackageMap Map;
	for (const double Yaw : {-90.0, -179.9, -0.001, 0.0, 90.0, 179.9})
	{
		const FOstrelArrivalCommit Fixture = MakeFixtureCommit(Yaw, 0);
		TestTrue(TEXT("Canonical server arrival is valid before native Facing serialization"), Fixture.IsValid());
		// Only the facing is reset, so the later equivalence checks depend on the decoded angles
		// alone.
		FOstrelArrivalCommit Decoded = Fixture;
		Decoded.Facing = FRotator::ZeroRotator;
		FBitWriter Writer(128, false);
		RepSerialization::WriteValue(Writer, FacingProperty, &Fixture.Facing, Map);
		TestTrue(TEXT("Actual Facing property serializes into FBitWriter"), Writer.GetNumBits() > 0);
		if (!TestFalse(TEXT("Native Facing writer has no archive error"), Writer.IsError()))
		{
			return false;
		}
		FBitReader Reader(Writer.GetData(), Writer.GetNumBits());
		TestTrue(TEXT("Actual Facing property deserializes from FBitReader"), RepSerialization::ReadValue(Reader, FacingProperty, &Decoded.Facing, Map));
		TestTrue(TEXT("Native Facing consumes the exact bit payload"), !Reader.IsError() && Reader.GetPosBits() == Writer.GetNumBits());

		const double WireYaw = Decoded.Facing.Yaw;
		TestTrue(TEXT("Stock short rotator codec returns unsigned yaw"), WireYaw >= 0.0 && WireYaw < 360.0);
		// A short axis has 65536 steps, so one step is 360 / 65536 = 0.0054931640625 degrees and
		// rounding is off by at most 0.00274658203125. The bound adds 0.0000001 for floating-point
		// error. For example, -179.9 is sent as step 32786 and returns as about 180.0989, some
		// 0.0011 away.
		TestTrue(TEXT("Native yaw preserves direction within half a short-axis quantization unit"),
			std::fabs(AngleDifference(WireYaw, Yaw)) <= 0.00274668203125);
		TestTrue(TEXT("Fixed validator accepts the actual native wire representation"), Decoded.IsValid());
		const bool bMatches = Decoded.IsEquivalent(Fixture) && Fixture.IsEquivalent(Decoded);
		TestTrue(TEXT("Arrival comparison accepts angular wrap and native quantization both ways"), bMatches);
		// The threshold leaves out -0.001, which is less than half a step from zero and comes back
		// as 0 instead of an angle above 180. -90 comes back as 270.
		if (Yaw < -1.0)
		{
			TestTrue(TEXT("Regression positive control: a negative server yaw becomes greater than180 on the actual wire"), WireYaw > 180.0);
			TestFalse(TEXT("Old canonical-only yaw predicate rejected this equivalent wire direction"), WireYaw >= -180.0 && WireYaw <= 180.0);
		}
		AddInfo(FString::Printf(TEXT("Facing wire yaw %.9f -> %.9f (%lld bits), valid=%d, matches=%d"), Yaw, WireYaw,
			static_cast<long long>(Writer.GetNumBits()), Decoded.IsValid() ? 1 : 0, bMatches ? 1 : 0));

		for (const uint8 Stance : {uint8(0), uint8(1), uint8(2)})
		{
			const FOstrelArrivalCommit Sent = MakeFixtureCommit(Yaw, Stance);
			FOstrelArrivalCommit Copy;
			if (!TestTrue(TEXT("Actual native/scalar arrival leaf properties roundtrip through packed bits"), CopyLeafProperties(Sent, Copy)))
			{
				return false;
			}
			TestTrue(TEXT("Every immutable identity field survives the leaf-property wire path"), IdentitiesEqual(Copy.Identity, Sent.Identity));
			TestEqual(TEXT("Wire roundtrip preserves the applied collision stance byte"), Copy.Stance, Sent.Stance);
			TestTrue(TEXT("Wire roundtrip preserves grid and supported center"),
				Copy.GridX == Sent.GridX && Copy.GridY == Sent.GridY && Copy.Center.Equals(Sent.Center, 0.01));
			TestTrue(TEXT("Complete arrival remains valid and matches across the native yaw wrap"),
				Copy.IsValid() && Copy.IsEquivalent(Sent) && FacingsMatch(Copy.Facing, Sent.Facing));
		}
	}

	// A tilted facing is invalid before and after the wire.
	for (const FRotator& Facing : {FRotator(2.0, 90.0, 0.0), FRotator(-2.0, 90.0, 0.0), FRotator(0.0, 90.0, 3.0), FRotator(0.0, 90.0, -3.0)})
	{
		// The yaw of 90 is valid by itself, so only the tilt can cause the rejection. A pitch of
		// -2 returns near 358, so the validator must recognise tilt in its wrapped form too.
		FOstrelArrivalCommit Tilted = MakeFixtureCommit(90.0, 0);
		Tilted.Facing = Facing;
		TestFalse(TEXT("Nonflat pitch/roll is invalid before serialization"), Tilted.IsValid());
		FOstrelArrivalCommit Copy;
		if (!TestTrue(TEXT("Finite nonflat angles still exercise the actual stock wire serializer"), CopyLeafProperties(Tilted, Copy)))
		{
			return false;
		}
		TestFalse(TEXT("Wire-normalized nonzero pitch/roll remains rejected"), Copy.IsValid());
	}

	// Malformed finite fields travel as they are and stay invalid.
	const std::function<void(FOstrelArrivalCommit&)> Malformations[] = {
		[](FOstrelArrivalCommit& C) { C.Identity.Generation = 3; },
		[](FOstrelArrivalCommit& C) { C.Stance = 255; },
		[](FOstrelArrivalCommit& C) { C.Center.X = 100000001.0; },
	};
	for (const auto& Malform : Malformations)
	{
		// Yaw -90 returns as 270, so these commits also take the wrapped-yaw path while carrying
		// one bad field.
		FOstrelArrivalCommit Malformed = MakeFixtureCommit(-90.0, 0);
		Malform(Malformed);
		TestFalse(TEXT("Unsupported generation, invalid stance or oversized center is rejected before wire"), Malformed.IsValid());
		FOstrelArrivalCommit Copy;
		if (!TestTrue(TEXT("Malformed finite fields preserve their values through the actual leaf-property wire path"),
				CopyLeafProperties(Malformed, Copy)))
		{
			return false;
		}
		TestFalse(TEXT("Yaw-wrap acceptance does not admit unsupported generation, invalid stance or oversized center"), Copy.IsValid());
	}

	// -180.1 points the same way as 179.9, and 360 the same way as 0, yet both must fail: validity
	// depends on the stored number, not just on the direction.
	for (const double Yaw : {-180.1, 360.0, 720.0})
	{
		TestFalse(TEXT("Validator still rejects yaw outside canonical/server and stock wire ranges"), MakeFixtureCommit(Yaw, 0).IsValid());
	}

	// These commits are checked in memory only and never written, since a non-finite angle has no
	// meaningful short step.
	for (const double Value : {std::numeric_limits<double>::quiet_NaN(), std::numeric_limits<double>::infinity()})
	{
		for (int32 Axis = 0; Axis < 3; ++Axis)
		{
			FOstrelArrivalCommit BadFacing = MakeFixtureCommit(0.0, 0);
			// The pointer table lets one loop index put the bad value into each angle in turn,
			// leaving the other two at zero.
			double* Angles[] = {&BadFacing.Facing.Pitch, &BadFacing.Facing.Yaw, &BadFacing.Facing.Roll};
			*Angles[Axis] = Value;
			TestFalse(TEXT("Nonfinite Facing components remain invalid without invoking the quantizer"), BadFacing.IsValid());
			FOstrelArrivalCommit BadCenter = MakeFixtureCommit(0.0, 0);
			double* Components[] = {&BadCenter.Center.X, &BadCenter.Center.Y, &BadCenter.Center.Z};
			*Components[Axis] = Value;
			TestFalse(TEXT("Nonfinite center components remain invalid"), BadCenter.IsValid());
		}
	}

	const FOstrelArrivalCommit Reference = MakeFixtureCommit(-90.0, 2);
	FOstrelArrivalCommit Turned = Reference;
	// 0.1 degrees is far above the rounding error of about 0.0027, so equivalence has to absorb
	// the one and still notice the other.
	Turned.Facing.Yaw += 0.1;
	TestFalse(TEXT("Angular tolerance still detects a changed arrival direction"), Turned.IsEquivalent(Reference));
	FOstrelArrivalCommit NextRevision = Reference;
	NextRevision.Identity.Revision += 1;
	TestFalse(TEXT("Yaw equivalence cannot match a different arrival epoch"), NextRevision.IsEquivalent(Reference));
	FOstrelArrivalCommit Standing = Reference;
	// Stances 0 and 2 both passed validation above, so this mismatch must come from the comparison
	// and not from an invalid commit.
	Standing.Stance = 0;
	TestFalse(TEXT("Yaw equivalence cannot match a different applied stance"), Standing.IsEquivalent(Reference));
	return true;
}
