/*
 * Exercises single and multicast delegates: what each kind of binding calls, when a binding stops
 * counting as bound, and what may happen to a delegate while it runs. Small target classes return
 * or record values that tell which object and method was reached. The single-delegate tests come
 * first, then the multicast ones, which add handles, removal during a broadcast and events only
 * their owner can fire. Weak bindings are tested by ending the target's life and checking that
 * calls are skipped.
 */
#include "Core/Delegate.h"
#include "Core/String.h"

#include <gtest/gtest.h>

#include <vector>

// A stand-in for an engine object whose lifetime a registry tracks, to exercise the object-binding extension point.
struct FTrackedObject
{
	// Clearing this flag plays the part of destruction while the memory stays valid, so Resolve
	// can still read it.
	bool bAlive = true;
	int32 Calls = 0;
	void Hit(int32 Amount) { Calls += Amount; }
};

// The specialization has to be declared before any use that would instantiate the template for
// FTrackedObject, hence its place ahead of the tests.
template <>
struct TDelegateObjectLifetime<FTrackedObject>
{
	using FWeakRef = FTrackedObject*;
	static FWeakRef MakeWeak(FTrackedObject* Object) { return Object; }
	// Gives null for a null reference as well as for a dead object. Delegates bound through it
	// then report themselves unbound and skip the call.
	static FTrackedObject* Resolve(const FWeakRef& Reference) { return Reference && Reference->bAlive ? Reference : nullptr; }
};

namespace
{
DECLARE_DELEGATE_RetVal_TwoParams(int32, FCombineDelegate, int32, int32);
DECLARE_DELEGATE_OneParam(FNamedDelegate, const FString&);
DECLARE_MULTICAST_DELEGATE_OneParam(FCountChanged, int32);
DECLARE_MULTICAST_DELEGATE_TwoParams(FPairChanged, int32, const FString&);

int32 AddStatic(int32 A, int32 B)
{
	return A + B;
}

// Offset is the last parameter because payload values are passed after the call's own arguments:
// Execute(2, 3) with payload 40 gives 2 + 3 + 40 = 45.
int32 AddWithOffset(int32 A, int32 B, int32 Offset)
{
	return A + B + Offset;
}

// The base class lets MakeSelfBinding turn a plain `this` into a weak binding, which works only
// while a shared pointer owns the object.
class FCalculator : public TSharedFromThis<FCalculator>
{
public:
	// Giving each instance a different base makes the result show which object ran: Multiply(2, 3)
	// is 106 with base 100 and 1006 with base 1000.
	explicit FCalculator(int32 InBase = 0) : Base(InBase) {}
	int32 Multiply(int32 A, int32 B) { return A * B + Base; }
	int32 Subtract(int32 A, int32 B) const { return A - B + Base; }
	int32 Scaled(int32 A, int32 B, int32 Scale) { return (A + B) * Scale; }
	FCombineDelegate MakeSelfBinding() { return FCombineDelegate::CreateSP(this, &FCalculator::Multiply); }

private:
	int32 Base;
};

class FListener
{
public:
	void OnCount(int32 Value) { Seen.push_back(Value); }
	// Being const, it covers the const-method form of AddRaw, and so its counter has to be
	// mutable.
	void OnCountConst(int32 Value) const { ++ConstCalls; }
	std::vector<int32> Seen;
	mutable int32 ConstCalls = 0;
};

struct FBindingCase
{
	const char* Name;
	FCombineDelegate Delegate;
	int32 Expected;
};

TEST(Delegate, EachBindingKindCallsItsTargetWithPayloadAfterArguments)
{
	FCalculator Raw(100);
	const FCalculator ConstRaw(10);
	const TSharedRef<FCalculator> Shared = MakeShared<FCalculator>(1000);
	const TSharedPtr<FCalculator> SharedPtr = MakeShared<FCalculator>(2000);
	int32 Captured = 7;

	// Expected values are for Execute(2, 3). For instance "raw payload" is (2 + 3) * 4 = 20, as
	// Scaled ignores the base, and "shared ptr const method" is 2 - 3 + 2000 = 1999. The raw cases
	// hold plain pointers, so Raw and ConstRaw must outlive the array.
	const FBindingCase Cases[] = {
		{"lambda", FCombineDelegate::CreateLambda([Captured](int32 A, int32 B) { return A * B + Captured; }), 2 * 3 + 7},
		{"lambda payload", FCombineDelegate::CreateLambda([](int32 A, int32 B, int32 P) { return A - B + P; }, 50), 2 - 3 + 50},
		{"static", FCombineDelegate::CreateStatic(&AddStatic), 5},
		{"static payload", FCombineDelegate::CreateStatic(&AddWithOffset, 40), 45},
		{"raw", FCombineDelegate::CreateRaw(&Raw, &FCalculator::Multiply), 106},
		{"raw const", FCombineDelegate::CreateRaw(&ConstRaw, &FCalculator::Subtract), 9},
		{"raw payload", FCombineDelegate::CreateRaw(&Raw, &FCalculator::Scaled, 4), 20},
		{"shared ref", FCombineDelegate::CreateSP(Shared, &FCalculator::Multiply), 1006},
		{"shared ptr const method", FCombineDelegate::CreateSP(SharedPtr, &FCalculator::Subtract), 1999},
		{"shared from this", Shared->MakeSelfBinding(), 1006},
		{"shared lambda", FCombineDelegate::CreateSPLambda(Shared, [](int32 A, int32 B) { return A + B + 1; }), 6},
	};
	for (const FBindingCase& Case : Cases)
	{
		ASSERT_TRUE(Case.Delegate.IsBound()) << Case.Name;
		EXPECT_EQ(Case.Delegate.Execute(2, 3), Case.Expected) << Case.Name;
	}
	// Indexes refer to the table above: 4 is the "raw" case and 0 the plain lambda, which has no
	// object. Inserting a case before them shifts these numbers.
	EXPECT_TRUE(Cases[4].Delegate.IsBoundToObject(&Raw));
	EXPECT_FALSE(Cases[0].Delegate.IsBoundToObject(&Raw));
}

TEST(Delegate, BindReplacesAndUnbindClears)
{
	FCombineDelegate Delegate;
	EXPECT_FALSE(Delegate.IsBound());
	Delegate.BindStatic(&AddStatic);
	EXPECT_EQ(Delegate.Execute(1, 1), 2);
	// 1 * 10 + 1 = 11 can't be mistaken for the 2 that AddStatic gives, so the old binding is seen
	// to be replaced.
	Delegate.BindLambda([](int32 A, int32 B) { return A * 10 + B; });
	EXPECT_EQ(Delegate.Execute(1, 1), 11);
	Delegate.Unbind();
	EXPECT_FALSE(Delegate.IsBound());

	FNamedDelegate Named;
	FString Received;
	EXPECT_FALSE(Named.ExecuteIfBound(TEXT("ignored")));
	Named.BindLambda([&Received](const FString& Text) { Received = Text; });
	EXPECT_TRUE(Named.ExecuteIfBound(TEXT("hello")));
	EXPECT_TRUE(Received.Equals(TEXT("hello")));
}

TEST(Delegate, BindingsToObjectsThatAreGoneAreNotBound)
{
	FCombineDelegate ToShared;
	{
		const TSharedRef<FCalculator> Shared = MakeShared<FCalculator>();
		// Shared is the only owner and dies with this block. The delegate must not keep the
		// calculator alive, or the check after the block would still find it bound.
		ToShared.BindSP(Shared, &FCalculator::Multiply);
		EXPECT_TRUE(ToShared.IsBound());
	}
	EXPECT_FALSE(ToShared.IsBound());

	// `this` of an object no shared pointer owns cannot be held weakly, so nothing is bound.
	FCalculator Unowned;
	EXPECT_FALSE(Unowned.MakeSelfBinding().IsBound());

	FTrackedObject Object;
	TDelegate<void(int32)> ToObject;
	ToObject.BindUObject(&Object, &FTrackedObject::Hit);
	int32 LambdaCalls = 0;
	TDelegate<void(int32)> WeakLambda;
	// The object only decides whether the lambda may run; the lambda itself never touches it.
	WeakLambda.BindWeakLambda(&Object, [&LambdaCalls](int32) { ++LambdaCalls; });
	EXPECT_TRUE(ToObject.ExecuteIfBound(3));
	EXPECT_TRUE(WeakLambda.ExecuteIfBound(3));
	Object.bAlive = false;
	EXPECT_FALSE(ToObject.IsBound());
	EXPECT_FALSE(ToObject.ExecuteIfBound(3));
	EXPECT_FALSE(WeakLambda.ExecuteIfBound(3));
	// One Hit(3) got through, so Calls is 3; a second call after the object died would make it 6.
	EXPECT_EQ(Object.Calls, 3);
	EXPECT_EQ(LambdaCalls, 1);
}

TEST(Delegate, TargetMayUnbindItsOwnDelegateWhileRunning)
{
	TDelegate<int32()> Delegate;
	auto State = std::make_shared<int32>(41);
	Delegate.BindLambda([&Delegate, State]() {
		Delegate.Unbind();
		// The capture must survive the unbinding until the call returns.
		return *State + 1;
	});
	// Leaves the lambda's capture as the sole owner of the 41. If Unbind destroyed the lambda at
	// once, the read inside it would touch freed memory.
	State.reset();
	EXPECT_EQ(Delegate.Execute(), 42);
	EXPECT_FALSE(Delegate.IsBound());
}

TEST(Delegate, MutableLambdaKeepsStateBetweenCallsAndCopiesShareTheBinding)
{
	TDelegate<int32()> Counter = TDelegate<int32()>::CreateLambda([Count = 0]() mutable { return ++Count; });
	EXPECT_EQ(Counter.Execute(), 1);
	EXPECT_EQ(Counter.Execute(), 2);
	// The copy refers to the same lambda object, so it continues the count at 3. A deep copy made
	// here would return 3 as well, since Count is already 2.
	const TDelegate<int32()> Copy = Counter;
	EXPECT_EQ(Copy.Execute(), 3);
}

TEST(DelegateDeathTest, ExecutingAnUnboundDelegateIsFatal)
{
	const FCombineDelegate Unbound;
	// The statement runs in a child process, and the text is matched against what that process
	// writes to its error stream.
	EXPECT_DEATH(Unbound.Execute(1, 2), "Assertion failed");
}

TEST(DelegateMulticast, HandlesIdentifyBindingsForRemoval)
{
	FCountChanged Event;
	std::vector<FString> Calls;
	const FDelegateHandle First = Event.AddLambda([&](int32 V) { Calls.push_back(FString::Printf(TEXT("first %d"), V)); });
	const FDelegateHandle Second = Event.AddLambda([&](int32 V) { Calls.push_back(FString::Printf(TEXT("second %d"), V)); });
	EXPECT_TRUE(First.IsValid());
	EXPECT_TRUE(Second.IsValid());
	EXPECT_NE(First, Second);
	EXPECT_FALSE(FDelegateHandle().IsValid());

	// Adding an unbound delegate yields an invalid handle, and the call count checked further down
	// shows that it adds no call.
	EXPECT_FALSE(Event.Add(FCountChanged::FDelegate()).IsValid());
	EXPECT_TRUE(Event.IsBound());
	Event.Broadcast(1);
	EXPECT_TRUE(Event.Remove(First));
	// A handle works once: removing it again returns false, as does removing a default handle.
	EXPECT_FALSE(Event.Remove(First));
	EXPECT_FALSE(Event.Remove(FDelegateHandle()));
	Event.Broadcast(2);

	// Two calls from the first broadcast plus one from the second, after First was removed.
	ASSERT_EQ(Calls.size(), 3u);
	EXPECT_TRUE(Calls[0].Equals(TEXT("first 1")));
	EXPECT_TRUE(Calls[1].Equals(TEXT("second 1")));
	EXPECT_TRUE(Calls[2].Equals(TEXT("second 2")));

	FDelegateHandle Copy = Second;
	Copy.Reset();
	EXPECT_FALSE(Copy.IsValid());
	Event.Clear();
	EXPECT_FALSE(Event.IsBound());
}

TEST(DelegateMulticast, RemoveAllDropsEveryBindingOfOneObject)
{
	FCountChanged Event;
	FListener Target;
	FListener Other;
	Event.AddRaw(&Target, &FListener::OnCount);
	// A second binding on the same object, through a const method, so RemoveAll has to count 2 and
	// not stop at the first match.
	Event.AddRaw(&Target, &FListener::OnCountConst);
	Event.AddRaw(&Other, &FListener::OnCount);
	Event.AddLambda([](int32) {});
	EXPECT_TRUE(Event.IsBoundToObject(&Target));
	EXPECT_EQ(Event.RemoveAll(&Target), 2);
	EXPECT_EQ(Event.RemoveAll(&Target), 0);
	EXPECT_FALSE(Event.IsBoundToObject(&Target));
	Event.Broadcast(5);
	EXPECT_TRUE(Target.Seen.empty());
	EXPECT_EQ(Target.ConstCalls, 0);
	EXPECT_EQ(Other.Seen, std::vector<int32>{5});
}

TEST(DelegateMulticast, BroadcastSkipsSharedObjectsThatAreGone)
{
	FPairChanged Event;
	int32 Calls = 0;
	{
		const TSharedRef<FCalculator> Shared = MakeShared<FCalculator>();
		Event.AddSPLambda(Shared, [&Calls](int32, const FString&) { ++Calls; });
		Event.Broadcast(1, TEXT("alive"));
	}
	// The expired binding may still be in the list, but it no longer counts as bound.
	EXPECT_FALSE(Event.IsBound());
	Event.Broadcast(2, TEXT("gone"));
	EXPECT_EQ(Calls, 1);
}

// Listeners that change the list while a broadcast runs: the broadcast calls the list as it was when it started,
// minus what was removed before its turn.
TEST(DelegateMulticast, BroadcastIsSafeWhenListenersChangeTheList)
{
	FCountChanged Event;
	std::vector<FString> Calls;
	FDelegateHandle SelfRemoving;
	FDelegateHandle Victim;
	// The lambdas capture the handle variables by reference, because a handle gets its value only
	// after AddLambda returns. Both are set before the first broadcast.
	SelfRemoving = Event.AddLambda([&](int32) {
		Calls.push_back(TEXT("self-removing"));
		Event.Remove(SelfRemoving);
	});
	Event.AddLambda([&](int32) {
		Calls.push_back(TEXT("remover"));
		Event.Remove(Victim);
		// Runs on each broadcast, so the list keeps growing. The listener added during one
		// broadcast is first called in the next, which is why the second round sees exactly one
		// "added".
		Event.AddLambda([&](int32) { Calls.push_back(TEXT("added")); });
	});
	Victim = Event.AddLambda([&](int32) { Calls.push_back(TEXT("victim")); });

	Event.Broadcast(1);
	ASSERT_EQ(Calls.size(), 2u);
	EXPECT_TRUE(Calls[0].Equals(TEXT("self-removing")));
	EXPECT_TRUE(Calls[1].Equals(TEXT("remover")));

	Calls.clear();
	Event.Broadcast(2);
	ASSERT_EQ(Calls.size(), 2u);
	EXPECT_TRUE(Calls[0].Equals(TEXT("remover")));
	EXPECT_TRUE(Calls[1].Equals(TEXT("added")));
}

TEST(DelegateMulticast, ListenerMayDestroyTheBroadcaster)
{
	auto Owner = std::make_unique<FCountChanged>();
	int32 LaterCalls = 0;
	// Destroys the event from inside its own Broadcast, so after this listener returns Broadcast
	// must not touch its members or the remaining entries.
	Owner->AddLambda([&Owner](int32) { Owner.reset(); });
	Owner->AddLambda([&LaterCalls](int32) { ++LaterCalls; });
	Owner->Broadcast(1);
	EXPECT_EQ(Owner, nullptr);
	// The rest of the list went with its owner.
	EXPECT_EQ(LaterCalls, 0);
}

TEST(DelegateMulticast, CopiesAreIndependent)
{
	FCountChanged Original;
	int32 Calls = 0;
	const FDelegateHandle Handle = Original.AddLambda([&Calls](int32) { ++Calls; });
	FCountChanged Copy = Original;
	// The copy keeps the same handles, so the handle from Original finds the binding here. Only
	// Original still has the listener afterwards, hence one call in total.
	EXPECT_TRUE(Copy.Remove(Handle));
	Original.Broadcast(1);
	Copy.Broadcast(1);
	EXPECT_EQ(Calls, 1);
}

class FEventOwner
{
public:
	DECLARE_EVENT_OneParam(FEventOwner, FOnFired, int32);
	FOnFired& OnFired() { return FiredEvent; }
	void Fire(int32 Value) { FiredEvent.Broadcast(Value); }

private:
	FOnFired FiredEvent;
};

// This has to be a template: an inaccessible Broadcast then makes the requires-expression false,
// whereas outside a template it would be a compile error.
template <typename EventType>
constexpr bool CanBroadcastFromOutside = requires(EventType& Event) { Event.Broadcast(1); };

TEST(DelegateMulticast, OnlyTheOwnerBroadcastsAnEvent)
{
	static_assert(!CanBroadcastFromOutside<FEventOwner::FOnFired>);
	static_assert(CanBroadcastFromOutside<FCountChanged>);
	FEventOwner Owner;
	int32 Received = 0;
	// Outsiders can still subscribe through the reference from OnFired; only Fire, a member of the
	// owner, broadcasts.
	Owner.OnFired().AddLambda([&Received](int32 Value) { Received = Value; });
	Owner.Fire(9);
	EXPECT_EQ(Received, 9);
}
} // namespace
