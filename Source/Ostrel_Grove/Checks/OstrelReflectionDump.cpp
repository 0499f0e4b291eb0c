/*
 * Walks an object's class with a field iterator and exports each property element as text, so two
 * dumps can be compared as strings.
 */
#include "Ostrel_Grove/Checks/OstrelReflectionDump.h"

#include "CoreUObject/Class.h"
#include "CoreUObject/FieldIterator.h"
#include "CoreUObject/Object.h"
#include "CoreUObject/Property.h"

namespace OstrelReflectionDump
{
void AppendPropertyText(const UObject& Object, FString& OutText)
{
	UObject* Parent = const_cast<UObject*>(&Object);
	for (TFieldIterator<FProperty> It(Object.GetClass()); It; ++It)
	{
		const FString Name = It->GetName();
		// ArrayDim is 1 for an ordinary property, giving one Name[0] line; a fixed array of three
		// gives Name[0] to Name[2].
		for (int32 Index = 0; Index < It->ArrayDim; ++Index)
		{
			FString Value;
			It->ExportTextItem_Direct(Value, It->ContainerPtrToValuePtr<void>(&Object, Index), nullptr, Parent, 0);
			OutText += FString::Printf(TEXT("%s[%d]=%s\n"), Name.IsEmpty() ? TEXT("None") : *Name, Index, *Value);
		}
	}
}
} // namespace OstrelReflectionDump
