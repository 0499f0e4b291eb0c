// Names, outers, flags, casts and construction of objects.

#include "ObjectModelTestTypes.h"
#include "ReflectionTestTypes.h"

#include "CoreUObject/UObjectHash.h"

#include <gtest/gtest.h>

// Two parts made without a name share one outer, so the class name plus a counter has to tell them
// apart, and each must be findable under the name it was given.
TEST(ObjectLifecycleTest, GeneratedNamesFollowClassAndCounterAndAreUniquePerOuter)
{
	UPackage* Package = CreatePackage(TEXT("/Game/Tests/Naming"));
	UTestPart* First = NewObject<UTestPart>(Package);
	UTestPart* Second = NewObject<UTestPart>(Package);
	EXPECT_TRUE(First->GetName().StartsWith(TEXT("TestPart_")));
	EXPECT_NE(First->GetFName(), Second->GetFName());
	EXPECT_EQ(FindObject<UTestPart>(Package, *First->GetName()), First);

	// Choosing a unique name creates no object, so the lookup below must find nothing under it.
	const FName Unique = MakeUniqueObjectName(Package, UTestPart::StaticClass(), FName(TEXT("Wall")));
	EXPECT_TRUE(Unique.ToString().StartsWith(TEXT("Wall_")));
	EXPECT_EQ(FindObject<UObject>(Package, *Unique.ToString()), nullptr);
}

TEST(ObjectLifecycleTest, ALiveObjectKeepsItsNameAndADestroyedOneGivesItUpToItsSuccessor)
{
	UPackage* Package = CreatePackage(TEXT("/Game/Tests/Taken"));
	UTestPart* Original = NewObject<UTestPart>(Package, FName(TEXT("Floor")));
	EXPECT_EQ(Original->GetName(), TEXT("Floor"));

	FLogCapture Capture;
	// Asking for a name that a live object holds does not fail. The new object is built under
	// another name with a warning, and lookups of Floor keep reaching the original.
	UTestPart* Clash = NewObject<UTestPart>(Package, FName(TEXT("Floor")));
	ASSERT_NE(Clash, nullptr);
	EXPECT_NE(Clash, Original);
	EXPECT_NE(Clash->GetName(), TEXT("Floor"));
	EXPECT_EQ(FindObject<UTestPart>(Package, TEXT("Floor")), Original);
	EXPECT_TRUE(Capture.Contains(TEXT("already holds the name Floor")));

	// Destroyed and not yet collected: the rebuilt object takes the name at once, without a warning, and the
	// destroyed one waits for the collection under another name.
	Capture.Clear();
	Original->MarkAsGarbage();
	UTestPart* Rebuilt = NewObject<UTestPart>(Package, FName(TEXT("Floor")));
	EXPECT_EQ(Rebuilt->GetName(), TEXT("Floor"));
	EXPECT_EQ(FindObject<UTestPart>(Package, TEXT("Floor")), Rebuilt);
	EXPECT_NE(Original->GetName(), TEXT("Floor"));
	// The destroyed object is renamed while Clash is still alive, so its stand-by name must not
	// collide with the one Clash was given.
	EXPECT_NE(Original->GetName(), Clash->GetName());
	// A garbage object stays registered until the collection, so it can still be found by its new
	// name.
	EXPECT_EQ(FindObject<UTestPart>(Package, *Original->GetName()), Original);
	EXPECT_FALSE(Capture.Contains(TEXT("already holds the name")));

	// With Rebuilt marked too, the collection removes both marked holders of the name. Original
	// and Rebuilt must not be read after it.
	Rebuilt->MarkAsGarbage();
	CollectGarbage(RF_NoFlags);
	UTestPart* AfterCollection = NewObject<UTestPart>(Package, FName(TEXT("Floor")));
	EXPECT_EQ(AfterCollection->GetName(), TEXT("Floor"));
	EXPECT_FALSE(Capture.Contains(TEXT("already holds the name")));
}

// An outer's list and a name's list each drop an object moved away, whatever its place in them: the first, the one
// that took the first's place, one in the middle, the last.
TEST(ObjectLifecycleTest, OuterAndNameListsHoldExactlyTheirObjectsThroughMovesInAnyOrder)
{
	UPackage* Package = CreatePackage(TEXT("/Game/Tests/Lists"));
	UPackage* Elsewhere = CreatePackage(TEXT("/Game/Tests/ListsElsewhere"));
	TArray<UTestPart*> Parts;
	for (int32 Index = 0; Index < 6; ++Index)
	{
		Parts.Add(NewObject<UTestPart>(Package));
	}
	// Passing false leaves out nested objects. The result is sorted because the order within an
	// outer's list is not part of what is checked.
	const auto Below = [](UObject* Outer)
	{
		TArray<UObject*> Found;
		GetObjectsWithOuter(Outer, Found, false);
		Found.Sort();
		return Found;
	};
	const auto Sorted = [](TArray<UObject*> Objects)
	{
		Objects.Sort();
		return Objects;
	};
	// If a list closes a gap with its last entry, taking out 0 puts 5 first, taking out 5 puts 4
	// first, 2 then goes from the middle, and 4 goes from the front. Parts 1 and 3 must survive
	// all of it.
	for (const int32 Moved : {0, 5, 2, 4})
	{
		ASSERT_TRUE(Parts[Moved]->Rename(nullptr, Elsewhere));
	}
	EXPECT_EQ(Below(Package), Sorted({Parts[1], Parts[3]}));
	EXPECT_EQ(Below(Elsewhere), Sorted({Parts[0], Parts[5], Parts[2], Parts[4]}));
	// Going back to an outer it had left must add the part there once more, next to the two that
	// stayed.
	ASSERT_TRUE(Parts[5]->Rename(nullptr, Package));
	EXPECT_EQ(Below(Package), Sorted({Parts[1], Parts[3], Parts[5]}));

	// One name under several outers, renamed away in the same kind of order.
	TArray<UObject*> Named;
	// Each part gets a package of its own, since a name has to be unique only within one outer.
	// Five objects can then share one entry in the name lookup.
	for (int32 Index = 0; Index < 5; ++Index)
	{
		Named.Add(NewObject<UTestPart>(CreatePackage(*FString::Printf(TEXT("/Game/Tests/Named%d"), Index)), FName(TEXT("SharedPart"))));
	}
	// No new outer is passed, so each part stays in its package and leaves only the list of its
	// old name. Parts 1 and 3 remain.
	for (const int32 Renamed : {0, 4, 2})
	{
		ASSERT_TRUE(Named[Renamed]->Rename(*FString::Printf(TEXT("OwnPart%d"), Renamed)));
	}
	TArray<UObject*> Found;
	FindObjectsWithName(FName(TEXT("SharedPart")), Found);
	EXPECT_EQ(Sorted(Found), Sorted({Named[1], Named[3]}));
}

// A dot separates the package from its first object, a colon follows that object, and dots
// separate everything deeper: package /Game/Maps/Map, object Map, then PersistentLevel.Actor_0.
TEST(ObjectLifecycleTest, PathNamesUseColonBelowTheFirstObjectOfAPackage)
{
	UPackage* Package = CreatePackage(TEXT("/Game/Maps/Map"));
	UTestPart* Map = NewObject<UTestPart>(Package, FName(TEXT("Map")));
	UTestPart* Level = NewObject<UTestPart>(Map, FName(TEXT("PersistentLevel")));
	UTestPart* Actor = NewObject<UTestPart>(Level, FName(TEXT("Actor_0")));
	EXPECT_EQ(Actor->GetPathName(), TEXT("/Game/Maps/Map.Map:PersistentLevel.Actor_0"));
	EXPECT_EQ(Actor->GetFullName(), TEXT("TestPart /Game/Maps/Map.Map:PersistentLevel.Actor_0"));
	// With a stop outer the path starts just below it, so neither the package nor the colon
	// appears.
	EXPECT_EQ(Actor->GetPathName(Map), TEXT("PersistentLevel.Actor_0"));
	EXPECT_EQ(Actor->GetOutermost(), Package);
	EXPECT_EQ(Actor->GetTypedOuter<UPackage>(), Package);
	EXPECT_TRUE(Actor->IsIn(Map));
	EXPECT_EQ(StaticFindObject(UTestPart::StaticClass(), nullptr, TEXT("/Game/Maps/Map.Map:PersistentLevel.Actor_0")), Actor);
	// The path is right but the object is a plain UTestPart, so asking for the derived class must
	// give null and not a wrongly typed object.
	EXPECT_EQ(StaticFindObject(UTestBigPart::StaticClass(), nullptr, TEXT("/Game/Maps/Map.Map:PersistentLevel.Actor_0")), nullptr);
	EXPECT_EQ(FindFirstObject<UTestPart>(TEXT("PersistentLevel")), Level);

	EXPECT_TRUE(Actor->Rename(TEXT("Actor_Renamed")));
	EXPECT_EQ(FindObject<UTestPart>(Level, TEXT("Actor_Renamed")), Actor);
	UTestPart* Other = NewObject<UTestPart>(Level, FName(TEXT("Other")));
	// REN_Test only asks whether the rename would work. Actor already holds that name in Level, so
	// the answer is false.
	EXPECT_FALSE(Other->Rename(TEXT("Actor_Renamed"), nullptr, REN_Test));
}

TEST(ObjectLifecycleTest, CastsIsAAndValidity)
{
	// Held through a base pointer on purpose, so the casts below must go by the object's real
	// class. Without an outer, the object lands in the transient package.
	UTestPart* Big = NewObject<UTestBigPart>();
	EXPECT_EQ(Big->GetOuter(), GetTransientPackage());
	EXPECT_TRUE(Big->IsA<UTestPart>());
	EXPECT_EQ(Cast<UTestBigPart>(Big), Big);
	EXPECT_EQ(Cast<UTestOwner>(Big), nullptr);
	EXPECT_EQ(Cast<UTestPart>(static_cast<UObject*>(nullptr)), nullptr);
	EXPECT_EQ(CastChecked<UTestBigPart>(Big), Big);
	// The derived constructor replaced the inherited default of 1.
	EXPECT_EQ(Big->Size, 10);
	EXPECT_TRUE(IsValid(Big));
	Big->MarkAsGarbage();
	EXPECT_FALSE(IsValid(Big));
	// Marking as garbage ends validity at once, but the memory stays an intact object until a
	// collection, which is what the low-level check reports.
	EXPECT_TRUE(Big->IsValidLowLevel());
	EXPECT_FALSE(IsValid(nullptr));
}

TEST(ObjectLifecycleTest, InterfacesAreFoundThroughTheirReflectedClass)
{
	UTestGreeterObject* Greeter = NewObject<UTestGreeterObject>();
	EXPECT_TRUE(Greeter->Implements<UTestGreeter>());
	// ITestGreeter is not a UObject, so the cast has to find the interface part inside the object.
	// Calling Greet shows that the returned pointer really leads to it.
	ITestGreeter* AsInterface = Cast<ITestGreeter>(Greeter);
	ASSERT_NE(AsInterface, nullptr);
	EXPECT_EQ(AsInterface->Greet(), TEXT("hi"));
	EXPECT_EQ(Cast<ITestGreeter>(NewObject<UTestPart>()), nullptr);
	EXPECT_TRUE(UTestGreeterObject::StaticClass()->ImplementsInterface(UTestGreeter::StaticClass()));
	TScriptInterface<ITestGreeter> Script(Greeter);
	EXPECT_EQ(Script->Greet(), TEXT("hi"));
}

TEST(ObjectLifecycleTest, RefusedConstructionsReturnNullWithAnError)
{
	FLogCapture Capture;
	EXPECT_EQ(NewObject<UTestAbstractThing>(), nullptr);
	EXPECT_TRUE(Capture.Contains(TEXT("abstract class TestAbstractThing")));
	// The requested class must derive from the template type. UTestPart is no UTestOwner, so
	// returning an object here would hand out a wrongly typed pointer.
	EXPECT_EQ(NewObject<UTestOwner>(GetTransientPackage(), UTestPart::StaticClass()), nullptr);
	// Being abstract bars instances only; the class still has a default object of its own class.
	EXPECT_EQ(UTestAbstractThing::StaticClass()->GetDefaultObject()->GetClass(), UTestAbstractThing::StaticClass());
}

TEST(ObjectLifecycleTest, DefaultSubobjectsHonourClassOverridesAndOptionalExclusions)
{
	UTestOwner* Owner = NewObject<UTestOwner>();
	ASSERT_NE(Owner->Main, nullptr);
	ASSERT_NE(Owner->Optional, nullptr);
	EXPECT_EQ(Owner->Main->GetOuter(), Owner);
	EXPECT_EQ(Owner->Main->GetName(), TEXT("Main"));
	EXPECT_TRUE(Owner->Main->HasAnyFlags(RF_DefaultSubObject));
	EXPECT_EQ(Owner->GetDefaultSubobjectByName(FName(TEXT("Main"))), Owner->Main);

	// The derived constructor edits the initializer before the base constructor runs, so the
	// base's own calls build Main as UTestBigPart and leave Optional null.
	UTestOwnerDerived* Derived = NewObject<UTestOwnerDerived>();
	ASSERT_NE(Derived->Main, nullptr);
	EXPECT_EQ(Derived->Main->GetClass(), UTestBigPart::StaticClass());
	EXPECT_EQ(Derived->Optional, nullptr);

	// The class default object owns a separate Main, marked as an archetype. An instance sharing
	// it would change the defaults when edited.
	UTestOwner* DefaultOwner = GetMutableDefault<UTestOwner>();
	ASSERT_NE(DefaultOwner->Main, nullptr);
	EXPECT_TRUE(DefaultOwner->Main->HasAnyFlags(RF_ArchetypeObject));
	EXPECT_NE(Owner->Main, DefaultOwner->Main);

	FLogCapture Capture;
	// Default subobjects belong to construction, so a later call yields null and an error.
	EXPECT_EQ(Owner->CreateDefaultSubobject<UTestPart>(TEXT("Late")), nullptr);
	EXPECT_TRUE(Capture.Contains(TEXT("can only be called in the constructor")));
}

TEST(ObjectLifecycleTest, DuplicateCopiesPropertiesAndOwnSubobjects)
{
	UTestOwner* Source = NewObject<UTestOwner>();
	// 77 differs from the class default of 1, so a copy that merely built a fresh Main would be
	// noticed.
	Source->Main->Size = 77;
	UTestOwner* Copy = DuplicateObject(Source, GetTransientPackage());
	ASSERT_NE(Copy, nullptr);
	ASSERT_NE(Copy->Main, nullptr);
	// The reference must point to the copy's own Main; a plain pointer copy would leave both
	// owners sharing one part.
	EXPECT_NE(Copy->Main, Source->Main);
	EXPECT_EQ(Copy->Main->GetOuter(), Copy);
	EXPECT_EQ(Copy->Main->Size, 77);
}
