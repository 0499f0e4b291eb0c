// Weak references over the object table's slot serial numbers, and weak delegate bindings.

#include "ObjectModelTestTypes.h"

#include "Core/Delegate.h"

#include <gtest/gtest.h>

TEST(WeakObjectPtrTest, StaysInvalidAfterItsSlotIsReused)
{
	// Start from a table without garbage, so the destroyed object's slot is the one handed out next.
	CollectGarbage(RF_NoFlags);
	UTestPart* Destroyed = NewObject<UTestPart>();
	const int32 Slot = Destroyed->GetUniqueID();
	TWeakObjectPtr<UTestPart> Weak(Destroyed);
	Destroyed->MarkAsGarbage();
	CollectGarbage(RF_NoFlags);

	UTestPart* Reuser = NewObject<UTestPart>();
	EXPECT_EQ(Reuser->GetUniqueID(), Slot);
	EXPECT_FALSE(Weak.IsValid());
	EXPECT_EQ(Weak.Get(), nullptr);
	EXPECT_EQ(Weak.Get(true), nullptr);
	EXPECT_NE(Weak, TWeakObjectPtr<UTestPart>(Reuser));
	EXPECT_TRUE(TWeakObjectPtr<UTestPart>(Reuser).IsValid());
}

TEST(WeakObjectPtrTest, KeysMapsAndSetsBySlotAndSerial)
{
	UTestPart* A = NewObject<UTestPart>();
	UTestPart* B = NewObject<UTestPart>();
	TMap<TWeakObjectPtr<UTestPart>, int32> Scores;
	Scores.Add(A, 1);
	Scores.Add(B, 2);
	TSet<TWeakObjectPtr<UTestPart>> Seen;
	Seen.Add(A);
	Seen.Add(A);
	EXPECT_EQ(Seen.Num(), 1);
	EXPECT_EQ(Scores.FindRef(TWeakObjectPtr<UTestPart>(B)), 2);

	const TWeakObjectPtr<UTestPart> WeakA(A);
	A->MarkAsGarbage();
	CollectGarbage(RF_NoFlags);
	// A stale key still finds its own entry and nothing else.
	EXPECT_EQ(Scores.FindRef(WeakA), 1);
	EXPECT_FALSE(WeakA.IsValid());
	EXPECT_TRUE(Seen.Contains(WeakA));
}

TEST(WeakObjectPtrTest, CoreDelegateBindingsToObjectsStopWhenTheObjectGoes)
{
	TMulticastDelegate<void(int32)> Event;
	UTestPart* Listener = NewObject<UTestPart>();
	int32 Calls = 0;
	Event.AddWeakLambda(Listener, [&Calls](int32 Value) { Calls += Value; });
	Event.Broadcast(2);
	EXPECT_EQ(Calls, 2);
	Listener->MarkAsGarbage();
	Event.Broadcast(5);
	EXPECT_EQ(Calls, 2);
	CollectGarbage(RF_NoFlags);
	Event.Broadcast(7);
	EXPECT_EQ(Calls, 2);
}
