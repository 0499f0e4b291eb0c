/*
 * Checks the value types that decide what a query can hit: channel responses, named profiles,
 * query shapes, ignore lists and object type filters. No scene is built; the tests set values and
 * read them back. Much of the checking is at the edges, where a value outside the valid range, a
 * repeated entry or a null key must be refused, clamped or skipped instead of stored.
 */
#include "PhysicsCore/CollisionProfiles.h"
#include "PhysicsCore/CollisionQueryParams.h"
#include "PhysicsCore/CollisionShape.h"

#include <gtest/gtest.h>

namespace
{
// SetResponse returns whether the stored value changed, so the same call gives true and then
// false. ECC_MAX is refused when written and reads as ECR_Ignore.
TEST(CollisionResponseContainer, StartsBlockingAndReportsChanges)
{
	FCollisionResponseContainer Responses;
	EXPECT_EQ(Responses.GetResponse(ECC_GameTraceChannel18), ECR_Block);
	EXPECT_TRUE(Responses.SetResponse(ECC_Pawn, ECR_Overlap));
	EXPECT_FALSE(Responses.SetResponse(ECC_Pawn, ECR_Overlap));
	EXPECT_FALSE(Responses.SetResponse(ECC_MAX, ECR_Ignore)) << "not a channel";
	EXPECT_EQ(Responses.GetResponse(ECC_MAX), ECR_Ignore);
	EXPECT_EQ(Responses.GetChannelMask(ECR_Overlap), ECC_TO_BITFIELD(ECC_Pawn));
	// Pawn is the one channel set to overlap, so it alone turns to ignore. The others keep
	// blocking, which the minimum below relies on.
	EXPECT_TRUE(Responses.ReplaceChannels(ECR_Overlap, ECR_Ignore));
	EXPECT_EQ(Responses.GetResponse(ECC_Pawn), ECR_Ignore);

	FCollisionResponseContainer Other(ECR_Overlap);
	Other.SetResponse(ECC_Camera, ECR_Block);
	// The minimum takes the weaker response per channel: ignore against overlap gives ignore,
	// block against block gives block, and block against overlap gives overlap.
	const FCollisionResponseContainer Min = FCollisionResponseContainer::CreateMinContainer(Responses, Other);
	EXPECT_EQ(Min.GetResponse(ECC_Pawn), ECR_Ignore);
	EXPECT_EQ(Min.GetResponse(ECC_Camera), ECR_Block);
	EXPECT_EQ(Min.GetResponse(ECC_WorldStatic), ECR_Overlap);
}

// Each response's mask names exactly the channels set to it, in every byte position, first and last channel too.
TEST(CollisionResponseContainer, ChannelMasksNameExactlyTheirChannels)
{
	FCollisionResponseContainer Responses(ECR_Ignore);
	uint32 Expected[ECR_MAX] = {};
	// With three responses, Channel * 7 moves the response on by one per channel, and Channel / 5
	// adds an extra step at each multiple of five. Channels 0 to 5 get responses 0, 1, 2, 0, 1, 0.
	for (int32 Channel = 0; Channel < NumCollisionChannels; ++Channel)
	{
		// A pattern that puts every response next to every other somewhere.
		const ECollisionResponse Response = static_cast<ECollisionResponse>((Channel * 7 + Channel / 5) % ECR_MAX);
		Responses.SetResponse(static_cast<ECollisionChannel>(Channel), Response);
		// The unsigned 1u keeps the shift into the top bit, for channel 31, well defined.
		Expected[Response] |= 1u << Channel;
	}
	for (int32 Response = 0; Response < ECR_MAX; ++Response)
	{
		EXPECT_EQ(Responses.GetChannelMask(static_cast<ECollisionResponse>(Response)), Expected[Response]) << "response " << Response;
	}
	EXPECT_EQ(FCollisionResponseContainer(ECR_Block).GetChannelMask(ECR_Block), 0xFFFFFFFFu);
	EXPECT_EQ(FCollisionResponseContainer(ECR_Block).GetChannelMask(ECR_Overlap), 0u);
}

TEST(CollisionProfiles, StockProfilesCarryTheEngineSettings)
{
	struct FCase
	{
		const TCHAR* Name;
		ECollisionEnabled::Type Enabled;
		ECollisionChannel ObjectType;
		ECollisionResponse Visibility;
		ECollisionResponse Pawn;
		ECollisionResponse WorldStatic;
	};
	using namespace ECollisionEnabled;
	const FCase Cases[] = {
		{TEXT("NoCollision"), NoCollision, ECC_WorldStatic, ECR_Ignore, ECR_Ignore, ECR_Ignore},
		{TEXT("BlockAll"), QueryAndPhysics, ECC_WorldStatic, ECR_Block, ECR_Block, ECR_Block},
		{TEXT("OverlapAll"), QueryOnly, ECC_WorldStatic, ECR_Overlap, ECR_Overlap, ECR_Overlap},
		{TEXT("BlockAllDynamic"), QueryAndPhysics, ECC_WorldDynamic, ECR_Block, ECR_Block, ECR_Block},
		{TEXT("OverlapAllDynamic"), QueryOnly, ECC_WorldDynamic, ECR_Overlap, ECR_Overlap, ECR_Overlap},
		{TEXT("IgnoreOnlyPawn"), QueryOnly, ECC_WorldDynamic, ECR_Block, ECR_Ignore, ECR_Block},
		{TEXT("OverlapOnlyPawn"), QueryOnly, ECC_WorldDynamic, ECR_Block, ECR_Overlap, ECR_Block},
		{TEXT("Pawn"), QueryAndPhysics, ECC_Pawn, ECR_Ignore, ECR_Block, ECR_Block},
		{TEXT("Spectator"), QueryOnly, ECC_Pawn, ECR_Ignore, ECR_Ignore, ECR_Block},
		{TEXT("CharacterMesh"), QueryOnly, ECC_Pawn, ECR_Ignore, ECR_Ignore, ECR_Block},
		{TEXT("PhysicsActor"), QueryAndPhysics, ECC_PhysicsBody, ECR_Block, ECR_Block, ECR_Block},
		{TEXT("Destructible"), QueryAndPhysics, ECC_Destructible, ECR_Block, ECR_Block, ECR_Block},
		{TEXT("InvisibleWall"), QueryAndPhysics, ECC_WorldStatic, ECR_Ignore, ECR_Block, ECR_Block},
		{TEXT("InvisibleWallDynamic"), QueryAndPhysics, ECC_WorldDynamic, ECR_Ignore, ECR_Block, ECR_Block},
		{TEXT("Trigger"), QueryOnly, ECC_WorldDynamic, ECR_Ignore, ECR_Overlap, ECR_Overlap},
		{TEXT("Ragdoll"), QueryAndPhysics, ECC_PhysicsBody, ECR_Ignore, ECR_Ignore, ECR_Block},
		{TEXT("Vehicle"), QueryAndPhysics, ECC_Vehicle, ECR_Block, ECR_Block, ECR_Block},
		{TEXT("UI"), QueryOnly, ECC_WorldDynamic, ECR_Block, ECR_Overlap, ECR_Overlap},
	};
	for (const FCase& Case : Cases)
	{
		const FCollisionProfile* Profile = FCollisionProfiles::Find(FName(Case.Name));
		// The assert ends the test on a missing profile, before the null pointer would be read
		// below.
		ASSERT_NE(Profile, nullptr);
		EXPECT_EQ(Profile->CollisionEnabled, Case.Enabled);
		EXPECT_EQ(Profile->ObjectType, Case.ObjectType);
		EXPECT_EQ(Profile->ResponseToChannels.GetResponse(ECC_Visibility), Case.Visibility);
		EXPECT_EQ(Profile->ResponseToChannels.GetResponse(ECC_Pawn), Case.Pawn);
		EXPECT_EQ(Profile->ResponseToChannels.GetResponse(ECC_WorldStatic), Case.WorldStatic);
	}
	// The table needs a row for each stock profile, 18 at present. Adding a profile without a row
	// fails here.
	EXPECT_EQ(FCollisionProfiles::GetAll().Num(), static_cast<int32>(std::size(Cases)));
	// Comparing pointers shows that both spellings reach the same stored entry, so the lookup
	// ignores case.
	EXPECT_EQ(FCollisionProfiles::Find(FName(TEXT("blockall"))), FCollisionProfiles::Find(FName(TEXT("BlockAll"))));
	// The custom name, an unknown name and NAME_None give null and not some default profile, so
	// callers have to check the result.
	EXPECT_EQ(FCollisionProfiles::Find(FCollisionProfiles::CustomName()), nullptr);
	EXPECT_EQ(FCollisionProfiles::Find(FName(TEXT("NoSuchProfile"))), nullptr);
	EXPECT_EQ(FCollisionProfiles::Find(NAME_None), nullptr);
}

TEST(CollisionShape, SizesAndLineDetection)
{
	const FCollisionShape Capsule = FCollisionShape::MakeCapsule(34, 96);
	// A capsule's half height includes its cap, which leaves 96 - 34 = 62 for the straight part.
	// With radius 50 and half height 20 the difference is -30, which is raised to 0.
	EXPECT_FLOAT_EQ(Capsule.GetCapsuleAxisHalfLength(), 62.0f);
	EXPECT_EQ(Capsule.GetExtent(), FVector(34, 34, 96));
	EXPECT_FLOAT_EQ(FCollisionShape::MakeCapsule(50, 20).GetCapsuleAxisHalfLength(), 0.0f) << "half height below the radius";
	EXPECT_EQ(FCollisionShape::MakeBox(FVector(1, -2, 3)).GetBox(), FVector(1, 0, 3)) << "negative sizes become zero";
	EXPECT_TRUE(FCollisionShape::MakeSphere(0).IsNearlyZero());
	EXPECT_TRUE(FCollisionShape::MakeSphere(-5).IsNearlyZero());
	EXPECT_FALSE(FCollisionShape::MakeSphere(1).IsNearlyZero());
	EXPECT_TRUE(FCollisionShape::LineShape.IsLine());
	EXPECT_TRUE(FCollisionShape::LineShape.IsNearlyZero());
}

TEST(CollisionQueryParams, IgnoreListsAndObjectTypes)
{
	int Actor = 0;
	int Component = 0;
	// The constructor already ignores Actor, so adding it again and adding null leave the list at
	// one entry.
	FCollisionQueryParams Params(FName(TEXT("Test")), false, &Actor);
	Params.AddIgnoredActor(&Actor);
	Params.AddIgnoredActor(nullptr);
	EXPECT_EQ(Params.GetIgnoredActors().Num(), 1);
	Params.AddIgnoredComponent(&Component);
	// Either key is enough for a match. A null key matches nothing, even though null was passed to
	// AddIgnoredActor, so bodies without an owner are not ignored by accident.
	EXPECT_TRUE(Params.IsIgnored(&Actor, nullptr));
	EXPECT_TRUE(Params.IsIgnored(nullptr, &Component));
	EXPECT_FALSE(Params.IsIgnored(nullptr, nullptr));
	Params.ClearIgnoredActors();
	EXPECT_FALSE(Params.IsIgnored(&Actor, nullptr));

	// A filter with no object types is invalid, and it becomes invalid again when its last type is
	// removed.
	FCollisionObjectQueryParams Objects;
	EXPECT_FALSE(Objects.IsValid());
	Objects.AddObjectTypesToQuery(ECC_Visibility);
	EXPECT_FALSE(Objects.IsValid()) << "Visibility is a trace channel, never an object type";
	Objects.AddObjectTypesToQuery(ECC_Pawn);
	EXPECT_TRUE(Objects.IsQueried(ECC_Pawn));
	Objects.RemoveObjectTypesToQuery(ECC_Pawn);
	EXPECT_FALSE(Objects.IsValid());
	const FCollisionObjectQueryParams Dynamic(FCollisionObjectQueryParams::AllDynamicObjects);
	EXPECT_TRUE(Dynamic.IsQueried(ECC_Pawn));
	EXPECT_TRUE(Dynamic.IsQueried(ECC_PhysicsBody));
	EXPECT_FALSE(Dynamic.IsQueried(ECC_WorldStatic));
	EXPECT_TRUE(FCollisionObjectQueryParams(FCollisionObjectQueryParams::AllObjects).IsQueried(ECC_WorldStatic));
}
} // namespace
