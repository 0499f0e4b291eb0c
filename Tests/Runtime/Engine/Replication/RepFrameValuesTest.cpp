#include "Runtime/Engine/Replication/ReplicatedComponentTestTypes.h"
#include "Runtime/Engine/Replication/ReplicationTestTypes.h"

#include "CoreUObject/GarbageCollection.h"
#include "CoreUObject/Package.h"
#include "CoreUObject/UObjectGlobals.h"
#include "Engine/Replication/ActorChannel.h"
#include "Engine/Replication/PackageMap.h"
#include "Engine/Replication/RepLayout.h"

#include <gtest/gtest.h>

namespace
{
int32 FindSlot(const UObject* Object, const TCHAR* PropertyName)
{
	const TArray<FRepLayoutCmd>& Cmds = FRepLayout::Get(Object).GetCmds();
	return Cmds.IndexOfByPredicate([PropertyName](const FRepLayoutCmd& Cmd) { return Cmd.Property->GetFName() == FName(PropertyName); });
}

// The slot's bits and stamp in the current pass.
FRepShadowValue ReadSlot(FRepFrameValues& Values, UObject* Object, int32 Slot, UPackageMap& Map)
{
	const TArray<FRepLayoutCmd>& Cmds = FRepLayout::Get(Object).GetCmds();
	FRepFrameValues::FEntry& Entry = Values.FindEntry(Object);
	return Values.GetSlot(Entry, Object, Cmds[Slot], Slot, Map);
}
} // namespace

// An actor compared only now and then (a low update frequency) keeps the stamp of a value that did not change, so
// channels that sent it need not read its bytes again; a change gets a new stamp.
TEST(FRepFrameValuesTest, UnchangedValueKeepsItsStampAcrossPassesItWasNotComparedIn)
{
	UPackageMap Map;
	FRepFrameValues Values;
	AReplTestActor* Actor = NewObject<AReplTestActor>(GetTransientPackage());
	const int32 Slot = FindSlot(Actor, TEXT("Health"));
	ASSERT_GE(Slot, 0);

	Values.BeginPass();
	const FRepShadowValue First = ReadSlot(Values, Actor, Slot, Map);
	ASSERT_NE(First.Version, 0u);
	for (int32 Skipped = 0; Skipped < 5; ++Skipped)
	{
		Values.BeginPass();
	}
	EXPECT_EQ(ReadSlot(Values, Actor, Slot, Map).Version, First.Version);

	Actor->Health = 7;
	Values.BeginPass();
	const FRepShadowValue Changed = ReadSlot(Values, Actor, Slot, Map);
	EXPECT_NE(Changed.Version, First.Version);
	EXPECT_FALSE(SameShadow(Changed, First));
}

// Objects collected between passes, their addresses taken by objects of another class: each new object's values are
// its own, sized by its own class's layout, whatever the old one held at that address.
TEST(FRepFrameValuesTest, ObjectAtAnAddressOfACollectedOneGetsItsOwnValues)
{
	UPackageMap Map;
	FRepFrameValues Values;
	for (int32 Round = 0; Round < 8; ++Round)
	{
		AReplTestActor* Actor = NewObject<AReplTestActor>(GetTransientPackage());
		Actor->Health = 1000 + Round;
		Values.BeginPass();
		const int32 ActorSlot = FindSlot(Actor, TEXT("Health"));
		const FRepShadowValue Old = ReadSlot(Values, Actor, ActorSlot, Map);
		Actor->MarkAsGarbage();
		CollectGarbage();

		UReplTestComponent* Component = NewObject<UReplTestComponent>(GetTransientPackage());
		Component->OwnerOnlyCount = 1000 + Round;
		Values.BeginPass();
		const int32 NumSlots = FRepLayout::Get(Component).GetCmds().Num();
		EXPECT_EQ(Values.FindEntry(Component).Slots.Num(), NumSlots);
		const int32 ComponentSlot = FindSlot(Component, TEXT("OwnerOnlyCount"));
		const FRepShadowValue New = ReadSlot(Values, Component, ComponentSlot, Map);
		EXPECT_NE(New.Version, Old.Version) << "round " << Round;
		FRepFrameValues Fresh;
		Fresh.BeginPass();
		EXPECT_TRUE(SameShadow(New, ReadSlot(Fresh, Component, ComponentSlot, Map))) << "round " << Round;
		Component->MarkAsGarbage();
		CollectGarbage();
	}
}
