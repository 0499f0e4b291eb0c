/*
 * Supplies the bodies of the test classes: constructors that build default subobjects, a load
 * flag, and destruction steps that write to a shared log.
 */
#include "ObjectModelTestTypes.h"

TArray<FString>& UTestTracked::Log()
{
	// One list for the whole process, so entries stay from test to test until someone clears them.
	static TArray<FString> Entries;
	return Entries;
}

void UTestTracked::BeginDestroy()
{
	Log().Add(TEXT("Begin:") + GetName());
	Super::BeginDestroy();
}

void UTestTracked::FinishDestroy()
{
	Log().Add(TEXT("Finish:") + GetName());
	Super::FinishDestroy();
}

UTestOwner::UTestOwner(const FObjectInitializer& ObjectInitializer) : Super(ObjectInitializer)
{
	Main = CreateDefaultSubobject<UTestPart>(TEXT("Main"));
	Optional = CreateOptionalDefaultSubobject<UTestPart>(TEXT("Optional"));
}

// The overrides must be in the initializer before the base constructor creates its subobjects.
UTestOwnerDerived::UTestOwnerDerived(const FObjectInitializer& ObjectInitializer)
	: Super(ObjectInitializer.SetDefaultSubobjectClass<UTestBigPart>(TEXT("Main")).DoNotCreateDefaultSubobject(TEXT("Optional")))
{
}

void UTestTheme::PostLoad()
{
	Super::PostLoad();
	bPostLoadCalled = true;
}

UTestPawnBase::UTestPawnBase()
{
	Body = CreateDefaultSubobject<UTestPart>(TEXT("Body"));
}
