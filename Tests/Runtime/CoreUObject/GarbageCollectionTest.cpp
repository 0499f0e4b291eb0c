// Reachability: the root set, reflected references (also inside structs and containers), FGCObject referencers,
// weak references and objects marked as garbage.

#include "ObjectModelTestTypes.h"
#include "ReflectionTestTypes.h"

#include <gtest/gtest.h>

namespace
{
// Keeps an object alive from outside the reflected object graph: the collector calls
// AddReferencedObjects, which reports Held. Held is passed by reference, so the collector can also
// set it to null once the object is marked as garbage.
class FTestReferencer : public FGCObject
{
public:
	void AddReferencedObjects(FReferenceCollector& Collector) override { Collector.AddReferencedObject(Held); }
	FString GetReferencerName() const override { return TEXT("FTestReferencer"); }

	UObject* Held = nullptr;
};

// A holder in the root set; each test collects with everything else unreferenced.
UReflectionTestObject* MakeRootedHolder()
{
	UReflectionTestObject* Holder = NewObject<UReflectionTestObject>();
	// The caller must call RemoveFromRoot in the end, or the holder and what it references survive
	// into later tests.
	Holder->AddToRoot();
	return Holder;
}
} // namespace

TEST(GarbageCollectionTest, UnreferencedObjectsAreFreedAndTheirWeakReferencesStopResolving)
{
	// The log is shared by all objects of this type, so entries from earlier tests must go before
	// the exact comparison below.
	UTestTracked::Log().Reset();
	UTestTracked* Loose = NewObject<UTestTracked>(GetTransientPackage(), FName(TEXT("Loose")));
	TWeakObjectPtr<UTestTracked> Weak(Loose);
	const int32 LiveBefore = GUObjectArray.GetObjectArrayNumMinusAvailable();
	// The local pointer does not count as a reference, so Loose must not be used after this call.
	CollectGarbage(RF_NoFlags);
	EXPECT_FALSE(Weak.IsValid());
	// Stale means that the pointer once had an object which is now gone, unlike one that was never
	// set.
	EXPECT_TRUE(Weak.IsStale());
	EXPECT_EQ(UTestTracked::Log(), (TArray<FString>{TEXT("Begin:Loose"), TEXT("Finish:Loose")}));
	EXPECT_LT(GUObjectArray.GetObjectArrayNumMinusAvailable(), LiveBefore);
	EXPECT_EQ(FindObject<UTestTracked>(GetTransientPackage(), TEXT("Loose")), nullptr);
}

TEST(GarbageCollectionTest, RootSetAndReflectedReferencesKeepObjectsAlive)
{
	UReflectionTestObject* Holder = MakeRootedHolder();
	// The object is stored in the holder and watched by the weak pointer in one step; the weak
	// pointer itself keeps nothing alive.
	TWeakObjectPtr<UObject> ViaStruct(Holder->Inner.Target = NewObject<UTestPart>());
	UTestPart* InArray = NewObject<UTestPart>();
	Holder->ObjectList.Add(InArray);
	TWeakObjectPtr<UObject> ViaArray(InArray);
	UTestPart* MapValue = NewObject<UTestPart>();
	Holder->ObjectMap.Add(FName(TEXT("Key")), MapValue);
	UTestPart* SetElement = NewObject<UTestPart>();
	Holder->ObjectSet.Add(SetElement);
	FTestInner Element;
	Element.Target = NewObject<UTestPart>();
	TWeakObjectPtr<UObject> ViaStructArray(Element.Target);
	// The holder's list stores a copy of Element, and it is this copy that the collector reaches;
	// the local one is not seen.
	Holder->InnerList.Add(Element);
	TWeakObjectPtr<UObject> ViaRaw(Holder->RawRef = NewObject<UTestPart>());
	UTestPart* WeaklyHeld = NewObject<UTestPart>();
	// A weak reference in the holder does not hold its object, so this part is freed and the field
	// stops resolving.
	Holder->WeakRef = WeaklyHeld;
	TWeakObjectPtr<UObject> WeakOnly(WeaklyHeld);

	CollectGarbage(RF_NoFlags);

	EXPECT_TRUE(ViaStruct.IsValid());
	EXPECT_TRUE(ViaArray.IsValid());
	EXPECT_TRUE(TWeakObjectPtr<UTestPart>(MapValue).IsValid());
	EXPECT_TRUE(TWeakObjectPtr<UTestPart>(SetElement).IsValid());
	EXPECT_TRUE(ViaStructArray.IsValid());
	EXPECT_TRUE(ViaRaw.IsValid());
	EXPECT_FALSE(WeakOnly.IsValid());
	EXPECT_FALSE(Holder->WeakRef.IsValid());

	TWeakObjectPtr<UReflectionTestObject> WeakHolder(Holder);
	// Once the holder is out of the root set nothing leads to its parts, so one collection frees
	// them along with it.
	Holder->RemoveFromRoot();
	CollectGarbage(RF_NoFlags);
	EXPECT_FALSE(WeakHolder.IsValid());
	EXPECT_FALSE(ViaStruct.IsValid());
	EXPECT_FALSE(ViaArray.IsValid());
}

TEST(GarbageCollectionTest, ReferencesToGarbageAreClearedAndTheObjectFreed)
{
	UReflectionTestObject* Holder = MakeRootedHolder();
	UTestPart* Doomed = NewObject<UTestPart>();
	Holder->Inner.Target = Doomed;
	Holder->RawRef = Doomed;
	Holder->ObjectList.Add(Doomed);
	// An entry that is null from the start, which the collector has to pass over without dropping
	// it.
	Holder->ObjectList.Add(nullptr);
	Holder->ObjectMap.Add(FName(TEXT("Doomed")), Doomed);
	Holder->ObjectSet.Add(Doomed);
	TWeakObjectPtr<UTestPart> Weak(Doomed);
	Doomed->MarkAsGarbage();
	// Weak pointers stop resolving as soon as the object is marked, before any collection. Passing
	// true accepts marked objects, so that form holds until the memory is freed.
	EXPECT_FALSE(Weak.IsValid());
	EXPECT_TRUE(Weak.IsValid(true));

	CollectGarbage(RF_NoFlags);

	// The garbage mark outweighs strong references from a rooted holder: the fields are set to
	// null instead of keeping the object.
	EXPECT_EQ(Holder->Inner.Target, nullptr);
	EXPECT_EQ(Holder->RawRef, nullptr);
	// The array keeps its length and gets null in the slot, so indices stay put, while the set
	// drops the element.
	ASSERT_EQ(Holder->ObjectList.Num(), 2);
	EXPECT_EQ(Holder->ObjectList[0], nullptr);
	EXPECT_EQ(Holder->ObjectMap.FindRef(FName(TEXT("Doomed"))), nullptr);
	EXPECT_TRUE(Holder->ObjectSet.IsEmpty());
	EXPECT_FALSE(Weak.IsValid(true));
	Holder->RemoveFromRoot();
}

TEST(GarbageCollectionTest, ReferencersAndKeepFlagsKeepObjectsAlive)
{
	FTestReferencer Referencer;
	Referencer.Held = NewObject<UTestPart>();
	TWeakObjectPtr<UObject> Held(Referencer.Held);
	UTestPart* Standalone = NewObject<UTestPart>(GetTransientPackage(), NAME_None, RF_Standalone);
	TWeakObjectPtr<UObject> WeakStandalone(Standalone);

	// Objects with one of the keep flags count as roots in this collection, so the standalone part
	// lives with no reference to it.
	CollectGarbage(GARBAGE_COLLECTION_KEEPFLAGS);
	EXPECT_TRUE(Held.IsValid());
	EXPECT_TRUE(WeakStandalone.IsValid());

	// Without keep flags the standalone part goes; the referencer still holds its own.
	CollectGarbage(RF_NoFlags);
	EXPECT_TRUE(Held.IsValid());
	EXPECT_FALSE(WeakStandalone.IsValid());

	Referencer.Held->MarkAsGarbage();
	CollectGarbage(RF_NoFlags);
	// The referencer does not shield an object marked as garbage; its pointer is cleared so that
	// it does not dangle.
	EXPECT_EQ(Referencer.Held, nullptr);
	EXPECT_FALSE(Held.IsValid());
}

TEST(GarbageCollectionTest, DefaultSubobjectsLiveAsLongAsTheirOwnerReferencesThem)
{
	UTestOwner* Owner = NewObject<UTestOwner>();
	// Just the owner is rooted, so Main survives the first collection through the owner's
	// reference, and both go in the second.
	Owner->AddToRoot();
	TWeakObjectPtr<UTestPart> Main(Owner->Main);
	CollectGarbage(RF_NoFlags);
	EXPECT_TRUE(Main.IsValid());
	Owner->RemoveFromRoot();
	CollectGarbage(RF_NoFlags);
	EXPECT_FALSE(Main.IsValid());
}
