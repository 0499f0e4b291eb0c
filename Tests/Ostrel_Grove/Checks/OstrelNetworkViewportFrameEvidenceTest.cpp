/*
 * Checks that the text summaries of a world's geometry, materials, lights and rooms hash alike
 * while nothing changes, and that a change reaches only the hash it belongs to. A small set of
 * generator parts is built in the transient package, and each part goes through its describing
 * function and then through HashSummary. The tests compare such hashes across component orders and
 * around single changes, and read the texts themselves where sorting matters. The last one pins
 * the hash to zlib's CRC-32 over a fixed byte layout.
 */
#include "Ostrel_Grove/Checks/OstrelNetworkViewportFrameEvidence.h"

#include "CoreUObject/Package.h"
#include "CoreUObject/UObjectGlobals.h"
#include "Engine/Assets/MaterialInstanceDynamic.h"
#include "Engine/Components/PointLightComponent.h"
#include "Engine/Components/StaticMeshComponent.h"
#include "Ostrel_Grove/Generation/OstrelLevelGenerator.h"

#include <gtest/gtest.h>
#include <zlib.h>

namespace Evidence = OstrelNetworkViewportFrameEvidence;

namespace
{
// Two room meshes and a room light, as a generator holds them, the first mesh with a dynamic material.
struct FGeneratorParts
{
	UStaticMeshComponent* Floor = NewObject<UStaticMeshComponent>(GetTransientPackage(), FName(TEXT("floor_0")));
	UStaticMeshComponent* Ceiling = NewObject<UStaticMeshComponent>(GetTransientPackage(), FName(TEXT("Ceiling_0")));
	UPointLightComponent* Light = NewObject<UPointLightComponent>(GetTransientPackage(), FName(TEXT("RoomLight_0")));
	UMaterialInstanceDynamic* Material = NewObject<UMaterialInstanceDynamic>(GetTransientPackage(), FName(TEXT("FloorMID")));
	TMap<int64, FRoomData> Rooms;

	FGeneratorParts()
	{
		// Only the floor gets a material, so the material summary also meets a mesh without one.
		Floor->SetMaterial(0, Material);
		Material->SetScalarParameterValue(TEXT("Wetness"), 0.25f);
		Ceiling->SetWorldLocation(FVector(0.0, 0.0, 450.0));
		// The rooms are added with 5 before -3, against key order, so a summary that followed
		// insertion order would be noticed.
		Rooms.Add(5, FRoomData());
		Rooms.Add(-3, FRoomData());
	}

	struct FHashes
	{
		uint32 Geometry, Material, Light, Room;
		bool operator==(const FHashes&) const = default;
	};
	// Only the order of the meshes changes with bReversed; the objects are the same, so both
	// orders must give equal hashes.
	FHashes Hash(bool bReversed = false) const
	{
		const TArray<const UStaticMeshComponent*> Meshes =
			bReversed ? TArray<const UStaticMeshComponent*>{Floor, Ceiling} : TArray<const UStaticMeshComponent*>{Ceiling, Floor};
		return {Evidence::HashSummary(Evidence::DescribeGeometry(Meshes)), Evidence::HashSummary(Evidence::DescribeMaterials(Meshes)),
			Evidence::HashSummary(Evidence::DescribeLights({Light})), Evidence::HashSummary(Evidence::DescribeRooms(Rooms))};
	}
};
} // namespace

TEST(OstrelNetworkViewportFrameEvidenceTest, AnUnchangedWorldHashesAlikeWhateverTheComponentOrder)
{
	FGeneratorParts Parts;
	EXPECT_TRUE(Parts.Hash() == Parts.Hash());
	EXPECT_TRUE(Parts.Hash() == Parts.Hash(true));
	// Names sort ignoring case: "Ceiling_0" before "floor_0".
	const FString Geometry = Evidence::DescribeGeometry({Parts.Floor, Parts.Ceiling});
	// The separator after the name makes the search match the name as a complete field. Find gives
	// -1 for a missing name, which would pass the less-than check below, so presence is asserted
	// first.
	const int32 CeilingAt = Geometry.Find(Parts.Ceiling->GetName() + TEXT("|"));
	ASSERT_GE(CeilingAt, 0) << Geometry.ToUtf8();
	EXPECT_LT(CeilingAt, Geometry.Find(Parts.Floor->GetName() + TEXT("|"))) << Geometry.ToUtf8();
	// Rooms in key order.
	const FString Rooms = Evidence::DescribeRooms(Parts.Rooms);
	// Position 0 means the text opens with room -3, though that room was added last.
	EXPECT_EQ(Rooms.Find(TEXT("-3|")), 0) << Rooms.ToUtf8();
}

TEST(OstrelNetworkViewportFrameEvidenceTest, EachChangeShowsInItsOwnHashOnly)
{
	const struct
	{
		const char* Name;
		void (*Change)(FGeneratorParts&);
		// Which of the four hashes the change must alter; those marked false must stay equal.
		bool bGeometry, bMaterial, bLight, bRoom;
	} Cases[] = {
		{"a material scalar", [](FGeneratorParts& Parts) { Parts.Material->SetScalarParameterValue(TEXT("Wetness"), 0.5f); }, false, true, false, false},
		{"a mesh moved", [](FGeneratorParts& Parts) { Parts.Ceiling->SetWorldLocation(FVector(0.0, 0.0, 451.0)); }, true, false, false, false},
		{"a mesh hidden", [](FGeneratorParts& Parts) { Parts.Floor->SetHiddenInGame(true); }, true, false, false, false},
		{"a light dimmed", [](FGeneratorParts& Parts) { Parts.Light->SetIntensity(Parts.Light->Intensity * 0.5f); }, false, false, true, false},
		{"a room faded", [](FGeneratorParts& Parts) { Parts.Rooms.FindChecked(5).LightDistanceFade = 0.5f; }, false, false, false, true},
		{"a room flickered", [](FGeneratorParts& Parts) { ++Parts.Rooms.FindChecked(-3).FlickerEventCount; }, false, false, false, true},
	};
	for (const auto& Case : Cases)
	{
		// Fresh parts for each case keep one change from carrying over into the next.
		FGeneratorParts Parts;
		const FGeneratorParts::FHashes Before = Parts.Hash();
		Case.Change(Parts);
		const FGeneratorParts::FHashes After = Parts.Hash();
		// Comparing "differs" with the expected flag checks both directions: a change that goes
		// unseen fails, and so does one that leaks into another hash.
		EXPECT_EQ(Before.Geometry != After.Geometry, Case.bGeometry) << Case.Name;
		EXPECT_EQ(Before.Material != After.Material, Case.bMaterial) << Case.Name;
		EXPECT_EQ(Before.Light != After.Light, Case.bLight) << Case.Name;
		EXPECT_EQ(Before.Room != After.Room, Case.bRoom) << Case.Name;
	}
}

TEST(OstrelNetworkViewportFrameEvidenceTest, HashesEachTextUnitAsFourLittleEndianBytes)
{
	// The two characters become eight bytes, each with its low byte first and three zeros after
	// it. Hashing the text as UTF-8 would cover two bytes and as UTF-16 four, giving other values,
	// so the result does not depend on the platform's character width.
	const unsigned char Bytes[] = {'A', 0, 0, 0, 'b', 0, 0, 0};
	EXPECT_EQ(Evidence::HashSummary(TEXT("Ab")), crc32(0, Bytes, sizeof(Bytes)));
}
