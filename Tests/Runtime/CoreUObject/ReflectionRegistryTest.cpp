// The tables HeaderTool wrote for ReflectionTestTypes.h, read back through the registry.

#include "ReflectionTestTypes.h"

#include "CoreUObject/CoreUObject.h"

#include <gtest/gtest.h>

namespace
{
// Puts each test's object in the transient package under a generated name, so tests do not compete
// for one.
UReflectionTestObject* MakeTestObject()
{
	return NewObject<UReflectionTestObject>(GetTransientPackage());
}
} // namespace

// Checks one class from several sides: its reflected name without the U prefix, its C++ name with
// it, its script package, its parent and its config section, which equals its path name.
TEST(ReflectionRegistryTest, ClassIsRegisteredInItsPackageWithParentAndConfigSection)
{
	UClass* Class = UReflectionTestObject::StaticClass();
	ASSERT_NE(Class, nullptr);
	EXPECT_EQ(Class->GetName(), TEXT("ReflectionTestObject"));
	EXPECT_EQ(Class->GetCppName(), TEXT("UReflectionTestObject"));
	EXPECT_EQ(Class->GetPathName(), TEXT("/Script/CoreUObjectTests.ReflectionTestObject"));
	EXPECT_EQ(Class->GetSuperClass(), UObject::StaticClass());
	EXPECT_TRUE(Class->IsChildOf(UObject::StaticClass()));
	// The relation holds in one direction only; a check that merely found the two classes related
	// would pass the line above and fail here.
	EXPECT_FALSE(UObject::StaticClass()->IsChildOf(Class));
	EXPECT_TRUE(Class->HasAnyClassFlags(CLASS_Config));
	EXPECT_EQ(Class->ClassConfigName, FName(TEXT("Game")));
	EXPECT_EQ(Class->GetConfigSection(), TEXT("/Script/CoreUObjectTests.ReflectionTestObject"));
	EXPECT_EQ(FindObject<UClass>(nullptr, TEXT("/Script/CoreUObjectTests.ReflectionTestObject")), Class);
	// Lookup by name takes the C++ spelling and the reflected one alike.
	EXPECT_EQ(FindClassByName(TEXT("UReflectionTestObject")), Class);
	EXPECT_EQ(FindClassByName(TEXT("ReflectionTestObject")), Class);
	// A class is itself an object, and its class is UClass.
	EXPECT_EQ(Class->GetClass(), UClass::StaticClass());
}

TEST(ReflectionRegistryTest, PropertiesCarryNameTypeOffsetAndFlags)
{
	UClass* Class = UReflectionTestObject::StaticClass();
	FProperty* Limit = FindFProperty<FProperty>(Class, TEXT("Limit"));
	ASSERT_NE(Limit, nullptr);
	// CastField gives null when the property is of another kind, so a non-null result confirms the
	// recorded type.
	EXPECT_NE(CastField<FIntProperty>(Limit), nullptr);
	EXPECT_TRUE(Limit->HasAnyPropertyFlags(CPF_Config));
	EXPECT_EQ(Limit->GetCPPType(), TEXT("int32"));

	FProperty* Health = FindFProperty<FProperty>(Class, TEXT("Health"));
	ASSERT_NE(CastField<FFloatProperty>(Health), nullptr);
	// All four flags must be present together; asking for any of them would let a lost one slip
	// by.
	EXPECT_TRUE(Health->HasAllPropertyFlags(CPF_Net | CPF_RepNotify | CPF_BlueprintVisible | CPF_BlueprintReadOnly));
	EXPECT_EQ(Health->RepNotifyFunc, FName(TEXT("OnRep_Health")));
	EXPECT_EQ(Health->GetMetaData(TEXT("Category")), TEXT("Stats|Health"));

	UReflectionTestObject* Object = MakeTestObject();
	// Written through the member and read back through the property, so the recorded offset must
	// match the compiler's real layout.
	Object->Health = 42.5f;
	EXPECT_EQ(*Health->ContainerPtrToValuePtr<float>(Object), 42.5f);

	// The scoped enum gets an enum property stored in one byte, while the old-style one below
	// becomes a byte property that points to its enum.
	FEnumProperty* Mood = FindFProperty<FEnumProperty>(Class, TEXT("Mood"));
	ASSERT_NE(Mood, nullptr);
	EXPECT_EQ(Mood->GetEnum(), StaticEnum<ETestMood>());
	EXPECT_EQ(Mood->ElementSize, 1);

	FByteProperty* Legacy = FindFProperty<FByteProperty>(Class, TEXT("LegacyKind"));
	ASSERT_NE(Legacy, nullptr);
	EXPECT_EQ(Legacy->Enum, StaticEnum<ETestLegacyKind>());

	// Each lookup also filters by property class, so null would mean either a missing property or
	// one recorded as the wrong kind.
	EXPECT_NE(FindFProperty<FArrayProperty>(Class, TEXT("ObjectList")), nullptr);
	EXPECT_NE(FindFProperty<FMapProperty>(Class, TEXT("ObjectMap")), nullptr);
	EXPECT_NE(FindFProperty<FSetProperty>(Class, TEXT("ObjectSet")), nullptr);
	EXPECT_NE(FindFProperty<FWeakObjectProperty>(Class, TEXT("WeakRef")), nullptr);
	EXPECT_NE(FindFProperty<FSoftObjectProperty>(Class, TEXT("SoftRef")), nullptr);
	EXPECT_NE(FindFProperty<FClassProperty>(Class, TEXT("SomeClass")), nullptr);
	EXPECT_NE(FindFProperty<FObjectProperty>(Class, TEXT("RawRef")), nullptr);
	EXPECT_NE(FindFProperty<FMulticastDelegateProperty>(Class, TEXT("OnSignal")), nullptr);
	FStructProperty* Location = FindFProperty<FStructProperty>(Class, TEXT("Location"));
	ASSERT_NE(Location, nullptr);
	EXPECT_EQ(Location->Struct, StaticStruct<FVector>());
	// An unknown name must give null, or the checks above would prove little.
	EXPECT_EQ(FindFProperty<FProperty>(Class, TEXT("NoSuchProperty")), nullptr);
}

TEST(ReflectionRegistryTest, MetadataReachesTheTypeAndTheFieldItNames)
{
	UClass* Class = UReflectionTestObject::StaticClass();
	EXPECT_EQ(Class->GetMetaData(TEXT("ShortTooltip")), TEXT("Reflection test"));
	// The negative checks in this test catch metadata that slid to a neighbour: ClampMin belongs
	// to the property and not its class, and Keywords to the function alone.
	EXPECT_FALSE(Class->HasMetaData(TEXT("ClampMin")));
	FProperty* Limit = FindFProperty<FProperty>(Class, TEXT("Limit"));
	ASSERT_NE(Limit, nullptr);
	EXPECT_EQ(Limit->GetMetaData(TEXT("ClampMin")), TEXT("0"));
	EXPECT_FALSE(Limit->HasMetaData(TEXT("Keywords")));
	UFunction* AddNumbers = Class->FindFunctionByName(FName(TEXT("AddNumbers")));
	ASSERT_NE(AddNumbers, nullptr);
	EXPECT_EQ(AddNumbers->GetMetaData(TEXT("Category")), TEXT("Math"));
	EXPECT_EQ(AddNumbers->GetMetaData(TEXT("Keywords")), TEXT("sum"));
	EXPECT_FALSE(Class->HasMetaData(TEXT("Keywords")));
	EXPECT_EQ(FTestInner::StaticStruct()->GetMetaData(TEXT("DisplayName")), TEXT("Test Inner"));
	// The derived struct must not report the display name of its parent.
	EXPECT_FALSE(FTestDerivedInner::StaticStruct()->HasMetaData(TEXT("DisplayName")));
}

TEST(ReflectionRegistryTest, BitfieldBoolsAreReadAndWrittenThroughAccessors)
{
	UReflectionTestObject* Object = MakeTestObject();
	// The two flags start with opposite values and both are then flipped. Setting A and afterwards
	// clearing B would lose A again if a write touched more than its own bit.
	Object->bFlagA = 0;
	Object->bFlagB = 1;
	FBoolProperty* FlagA = FindFProperty<FBoolProperty>(UReflectionTestObject::StaticClass(), TEXT("bFlagA"));
	FBoolProperty* FlagB = FindFProperty<FBoolProperty>(UReflectionTestObject::StaticClass(), TEXT("bFlagB"));
	ASSERT_NE(FlagA, nullptr);
	ASSERT_NE(FlagB, nullptr);
	// A bitfield has no address of its own, so values have to go through the accessors and not
	// through a pointer to a bool.
	EXPECT_FALSE(FlagA->IsNativeBool());
	EXPECT_FALSE(FlagA->GetPropertyValue_InContainer(Object));
	EXPECT_TRUE(FlagB->GetPropertyValue_InContainer(Object));
	FlagA->SetPropertyValue_InContainer(Object, true);
	FlagB->SetPropertyValue_InContainer(Object, false);
	EXPECT_EQ(Object->bFlagA, 1);
	EXPECT_EQ(Object->bFlagB, 0);
	FString Text;
	FlagA->ExportTextItem_InContainer(Text, Object, nullptr, Object, PPF_None);
	EXPECT_EQ(Text, TEXT("True"));
}

// Iteration gives the struct's own properties first and the parent's after them, so Extra comes
// before Count, Label and Target.
TEST(ReflectionRegistryTest, PropertyIterationIncludesSuperAfterOwn)
{
	TArray<FString> Names;
	for (TFieldIterator<FProperty> It(FTestDerivedInner::StaticStruct()); It; ++It)
	{
		Names.Add(It->GetName());
	}
	EXPECT_EQ(Names, (TArray<FString>{TEXT("Extra"), TEXT("Count"), TEXT("Label"), TEXT("Target")}));
	EXPECT_EQ(FTestDerivedInner::StaticStruct()->GetSuperStruct(), FTestInner::StaticStruct());

	int32 OwnOnly = 0;
	// Without the parent's three properties only Extra is left.
	for (TFieldIterator<FProperty> It(FTestDerivedInner::StaticStruct(), EFieldIteratorFlags::ExcludeSuper); It; ++It)
	{
		++OwnOnly;
	}
	EXPECT_EQ(OwnOnly, 1);
}

TEST(ReflectionRegistryTest, EnumsHaveNamesValuesDisplayNamesAndMax)
{
	UEnum* Enum = StaticEnum<ETestMood>();
	ASSERT_NE(Enum, nullptr);
	EXPECT_EQ(Enum->GetName(), TEXT("ETestMood"));
	// Three declared values plus the MAX entry that is added at the end.
	EXPECT_EQ(Enum->NumEnums(), 4);
	EXPECT_EQ(Enum->GetNameByIndex(0), FName(TEXT("ETestMood::Calm")));
	EXPECT_EQ(Enum->GetNameStringByValue(1), TEXT("Curious"));
	// A value is found by its short name and by its scoped one; an unknown name gives INDEX_NONE,
	// which no entry here uses.
	EXPECT_EQ(Enum->GetValueByNameString(TEXT("Alarmed")), 2);
	EXPECT_EQ(Enum->GetValueByNameString(TEXT("ETestMood::Alarmed")), 2);
	EXPECT_EQ(Enum->GetValueByNameString(TEXT("Missing")), INDEX_NONE);
	EXPECT_EQ(Enum->GetDisplayNameTextByValue(0).ToString(), TEXT("Calm and Collected"));
	EXPECT_EQ(Enum->GetDisplayNameTextByValue(1).ToString(), TEXT("Curious"));
	// The added entry sits one above the highest value: Alarmed is 2, so MAX is 3.
	EXPECT_EQ(Enum->GetNameByIndex(3), FName(TEXT("ETestMood::ETestMood_MAX")));
	EXPECT_EQ(Enum->GetValueByIndex(3), 3);
	EXPECT_EQ(UEnum::GetValueAsString(ETestMood::Curious), TEXT("ETestMood::Curious"));

	UEnum* Legacy = StaticEnum<ETestLegacyKind>();
	// Entries of an old-style enum live in the surrounding scope, so their names carry no enum
	// prefix.
	EXPECT_EQ(Legacy->GetNameByIndex(1), FName(TEXT("TLK_Second")));
	EXPECT_EQ(Legacy->GetCppForm(), EEnumCppForm::Regular);
}

TEST(ReflectionRegistryTest, ServerFunctionWithValidationRunsLocallyAndRejectsInvalidCalls)
{
	UFunction* Function = UReflectionTestObject::StaticClass()->FindFunctionByName(FName(TEXT("ServerSetHealth")));
	ASSERT_NE(Function, nullptr);
	// All of these must be set at once, while the check below makes sure the function is not also
	// marked for clients or multicast.
	EXPECT_TRUE(Function->HasAllFunctionFlags(FUNC_Net | FUNC_NetServer | FUNC_NetReliable | FUNC_NetValidate | FUNC_Event));
	EXPECT_FALSE(Function->HasAnyFunctionFlags(FUNC_NetClient | FUNC_NetMulticast));
	EXPECT_EQ(Function->NumParms, 1);
	EXPECT_EQ(Function->GetOuterUClass(), UReflectionTestObject::StaticClass());

	UReflectionTestObject* Object = MakeTestObject();
	// The call runs its body in place here, so the new value can be read straight after it.
	Object->ServerSetHealth(25.0f);
	EXPECT_EQ(Object->LastServerHealth, 25.0f);

	FLogCapture Capture;
	// Validation runs first and rejects the negative value. The body is then skipped, which is why
	// the health stays at 25 from the call before.
	Object->ServerSetHealth(-5.0f);
	EXPECT_EQ(Object->LastServerHealth, 25.0f);
	EXPECT_TRUE(Capture.Contains(TEXT("ServerSetHealth_Validate failed")));
}

TEST(ReflectionRegistryTest, NativeEventsStaticFunctionsAndParameterLayout)
{
	UReflectionTestObject* Object = MakeTestObject();
	FString Note;
	// The result comes back in two ways, as the return value (42 for 21) and through the Note
	// reference.
	EXPECT_EQ(Object->ComputeScore(21, Note), 42);
	EXPECT_EQ(Note, TEXT("computed"));

	UFunction* Compute = Object->FindFunction(FName(TEXT("ComputeScore")));
	ASSERT_NE(Compute, nullptr);
	EXPECT_TRUE(Compute->HasAllFunctionFlags(FUNC_BlueprintEvent | FUNC_Const | FUNC_HasOutParms));
	FProperty* Return = Compute->GetReturnProperty();
	ASSERT_NE(Return, nullptr);
	EXPECT_EQ(Return->GetName(), TEXT("ReturnValue"));
	FProperty* OutNote = FindFProperty<FProperty>(Compute, TEXT("OutNote"));
	ASSERT_NE(OutNote, nullptr);
	// A reference parameter that hands a value back is marked as a parameter, as output and as a
	// reference.
	EXPECT_TRUE(OutNote->HasAllPropertyFlags(CPF_Parm | CPF_OutParm | CPF_ReferenceParm));

	UFunction* Add = Object->FindFunction(FName(TEXT("AddNumbers")));
	ASSERT_NE(Add, nullptr);
	EXPECT_TRUE(Add->HasAnyFunctionFlags(FUNC_Static));
	// A reflected call takes its arguments in one raw block laid out by the function. The order
	// matters: size and zero the block, initialise the parameters in it, write the inputs, call,
	// read the result, and only then destroy the parameters.
	TArray<uint8> Parms;
	Parms.SetNumZeroed(Add->ParmsSize);
	Add->InitializeParms(Parms.GetData());
	*FindFProperty<FIntProperty>(Add, TEXT("A"))->ContainerPtrToValuePtr<int32>(Parms.GetData()) = 4;
	*FindFProperty<FIntProperty>(Add, TEXT("B"))->ContainerPtrToValuePtr<int32>(Parms.GetData()) = 5;
	// Even a static function is called through an object here; its inputs and result travel in the
	// block.
	Object->ProcessEvent(Add, Parms.GetData());
	// The return value has its own place in the same block: 4 and 5 give 9.
	EXPECT_EQ(*Add->GetReturnProperty()->ContainerPtrToValuePtr<int32>(Parms.GetData()), 9);
	Add->DestroyParms(Parms.GetData());

	// An event without a native body does nothing (no script here).
	Object->BP_OnPinged();
	// The missing native flag is what tells this event apart from one with a C++ body.
	EXPECT_FALSE(Object->FindFunction(FName(TEXT("BP_OnPinged")))->HasAnyFunctionFlags(FUNC_Native));
}

TEST(ReflectionRegistryTest, ReplicationSlotsFollowTheHierarchy)
{
	UClass* Class = UReflectionTestObject::StaticClass();
	// Slots are numbered in order, Health 0 and Mood 1, and each property must carry the same
	// number as its place in this list.
	ASSERT_EQ(Class->ClassReps.Num(), 2);
	EXPECT_EQ(Class->ClassReps[0].Property->GetName(), TEXT("Health"));
	EXPECT_EQ(Class->ClassReps[1].Property->GetName(), TEXT("Mood"));
	EXPECT_EQ(FindFProperty<FProperty>(Class, TEXT("Mood"))->RepIndex, 1);

	TArray<FLifetimeProperty> Lifetime;
	// Asked of the class default object, since the list describes the class and needs no instance.
	// Its indices must agree with the slots above, so the owner-only condition at index 1 belongs
	// to Mood.
	GetDefault<UReflectionTestObject>()->GetLifetimeReplicatedProps(Lifetime);
	ASSERT_EQ(Lifetime.Num(), 2);
	EXPECT_EQ(Lifetime[0].RepIndex, 0);
	EXPECT_EQ(Lifetime[0].Condition, COND_None);
	EXPECT_EQ(Lifetime[1].RepIndex, 1);
	EXPECT_EQ(Lifetime[1].Condition, COND_OwnerOnly);
}

TEST(ReflectionRegistryTest, DynamicMulticastDelegatesBindByFunctionName)
{
	UReflectionTestObject* Sender = MakeTestObject();
	UReflectionTestObject* Receiver = MakeTestObject();
	Sender->OnSignal.AddDynamic(Receiver, &UReflectionTestObject::HandleSignal);
	EXPECT_TRUE(Sender->OnSignal.IsAlreadyBound(Receiver, &UReflectionTestObject::HandleSignal));
	// The same object and function are already bound, so a unique add changes nothing. A second
	// entry would make the handler run twice per broadcast.
	Sender->OnSignal.AddUniqueDynamic(Receiver, &UReflectionTestObject::HandleSignal);
	EXPECT_EQ(Sender->OnSignal.Num(), 1);
	Sender->OnSignal.Broadcast(TEXT("ping"), 3);
	// The handler joins both arguments into one string, so this shows that each arrived, and in
	// the right order.
	EXPECT_EQ(Receiver->Signals, (TArray<FString>{TEXT("ping:3")}));

	Sender->OnSignal.RemoveDynamic(Receiver, &UReflectionTestObject::HandleSignal);
	EXPECT_FALSE(Sender->OnSignal.IsBound());
	Sender->OnSignal.Broadcast(TEXT("again"), 4);
	// Still the one entry from the first broadcast, since the removed binding was not called.
	EXPECT_EQ(Receiver->Signals.Num(), 1);

	// A binding to an object marked as garbage does nothing.
	Sender->OnSignal.AddDynamic(Receiver, &UReflectionTestObject::HandleSignal);
	// The binding is not removed, so the broadcast itself has to skip the dead receiver.
	Receiver->MarkAsGarbage();
	Sender->OnSignal.Broadcast(TEXT("late"), 5);
	EXPECT_EQ(Receiver->Signals.Num(), 1);

	// The delegate's signature is a function object of its own in the script package. Its two
	// parameters are the text and number passed to Broadcast above.
	UFunction* Signature = Cast<UFunction>(StaticFindObject(UFunction::StaticClass(), nullptr, TEXT("/Script/CoreUObjectTests.OnTestSignal__DelegateSignature")));
	ASSERT_NE(Signature, nullptr);
	EXPECT_TRUE(Signature->HasAllFunctionFlags(FUNC_Delegate | FUNC_MulticastDelegate));
	EXPECT_EQ(Signature->NumParms, 2);
	// The property must point to the same signature object that the path lookup found, not to a
	// second one like it.
	EXPECT_EQ(FindFProperty<FMulticastDelegateProperty>(UReflectionTestObject::StaticClass(), TEXT("OnSignal"))->SignatureFunction, Signature);
}
