/*
 * Implements array, set and map properties on top of type-erased container operations (Ops) and
 * inner properties that know how to handle one element, key or value. Text has the form of a
 * bracketed list, which ImportList walks while a callback reads the items. Arrays are edited in
 * place, but set elements and map pairs are first built in an FPropertyValueBuffer and then added.
 * During garbage collection, entries whose key is a garbage object are removed before the
 * remaining references are reported.
 */
#include "CoreUObject/ContainerProperties.h"

#include "CoreUObject/GarbageCollection.h"
#include "CoreUObject/Object.h"
#include "CoreUObject/PropertyText.h"

#include <new>

// Holds one initialised value of the property: ElementSize bytes, so a single element even when
// ArrayDim is larger. Size and alignment are raised to at least 1 to keep the allocation valid.
FPropertyValueBuffer::FPropertyValueBuffer(const FProperty* InProperty) : Property(InProperty)
{
	const size_t Alignment = static_cast<size_t>(Property->Alignment < 1 ? 1 : Property->Alignment);
	Memory = ::operator new(static_cast<size_t>(Property->ElementSize > 0 ? Property->ElementSize : 1), std::align_val_t(Alignment));
	Property->InitializeValue(Memory);
}

FPropertyValueBuffer::~FPropertyValueBuffer()
{
	// The value is destroyed while its memory still exists. The alignment is worked out as in the
	// constructor, because aligned delete must be given the same alignment as the matching new.
	Property->DestroyValue(Memory);
	const size_t Alignment = static_cast<size_t>(Property->Alignment < 1 ? 1 : Property->Alignment);
	::operator delete(Memory, std::align_val_t(Alignment));
}

FContainerPropertyBase::FContainerPropertyBase(const FPropertyParams& Params, int32 InSize, int32 InAlignment, const FScriptContainerOps* InOps)
	: FProperty(Params, InSize, InAlignment), Ops(InOps)
{
}

namespace
{
// Walks "(item, item, ...)" calling ReadItem at each item; null on malformed text.
template <typename FReadItem>
const TCHAR* ImportList(const TCHAR* Buffer, FReadItem&& ReadItem)
{
	Buffer = PropertyText::SkipWhitespace(Buffer);
	if (*Buffer != TCHAR('('))
	{
		return nullptr;
	}
	++Buffer;
	for (;;)
	{
		Buffer = PropertyText::SkipWhitespace(Buffer);
		if (*Buffer == TCHAR(')'))
		{
			return Buffer + 1;
		}
		// ReadItem must return the position just after the item, or null to stop the whole import.
		Buffer = ReadItem(Buffer);
		if (!Buffer)
		{
			return nullptr;
		}
		Buffer = PropertyText::SkipWhitespace(Buffer);
		// A comma leads back to the check for a closing bracket, so "(1,2)" and "(1,2,)" both give
		// two items and "()" gives none. "(1 2)" and the unclosed "(1,2" fail here.
		if (*Buffer == TCHAR(','))
		{
			++Buffer;
		}
		else if (*Buffer != TCHAR(')'))
		{
			return nullptr;
		}
	}
}

bool IsGarbageObject(const FProperty* Property, void* Value)
{
	// Only direct object references can be garbage keys; other key types never are.
	struct FProbe : FReferenceCollector
	{
		bool bGarbage = false;
		void HandleObjectReference(UObject*& Object, const UObject*) override { bGarbage |= Object && !IsValid(Object); }
	} Probe;
	// VisitReferences hands the key's object references to the probe, which only looks at them. A
	// null reference does not count as garbage.
	Property->VisitReferences(Value, Probe, nullptr);
	return Probe.bGarbage;
}
} // namespace

FArrayProperty::FArrayProperty(const FPropertyParams& Params, int32 InSize, int32 InAlignment, const FScriptContainerOps* InOps, FProperty* InInner)
	: FContainerPropertyBase(Params, InSize, InAlignment, InOps), Inner(InInner)
{
	// The array property owns Inner: it becomes its owner here and deletes it in the destructor.
	Inner->SetOwner(this);
}

FArrayProperty::~FArrayProperty()
{
	delete Inner;
}

// Order matters for arrays: elements are compared index by index once the counts agree.
bool FArrayProperty::Identical(const void* A, const void* B, uint32 PortFlags) const
{
	const int32 Count = Ops->Num(A);
	if (Count != Ops->Num(B))
	{
		return false;
	}
	for (int32 Index = 0; Index < Count; ++Index)
	{
		if (!Inner->Identical(Ops->GetElement(const_cast<void*>(A), Index), Ops->GetElement(const_cast<void*>(B), Index), PortFlags))
		{
			return false;
		}
	}
	return true;
}

void FArrayProperty::ExportTextItem_Direct(FString& ValueStr, const void* PropertyValue, const void* DefaultValue, UObject* Parent,
	int32 PortFlags, UObject* ExportRootScope) const
{
	ValueStr += TCHAR('(');
	const int32 Count = Ops->Num(PropertyValue);
	for (int32 Index = 0; Index < Count; ++Index)
	{
		if (Index > 0)
		{
			ValueStr += TCHAR(',');
		}
		// PPF_Delimited marks an element as part of a list, where a comma or bracket follows its
		// text. Import passes the same flag, so both sides agree on the form.
		Inner->ExportTextItem_Direct(ValueStr, Ops->GetElement(const_cast<void*>(PropertyValue), Index), nullptr, Parent,
			PortFlags | PPF_Delimited, ExportRootScope);
	}
	ValueStr += TCHAR(')');
}

const TCHAR* FArrayProperty::ImportText_Direct(const TCHAR* Buffer, void* PropertyValue, UObject* OwnerObject, int32 PortFlags,
	FOutputDevice* ErrorText) const
{
	Ops->Empty(PropertyValue);
	return ImportList(Buffer, [&](const TCHAR* Item) -> const TCHAR* {
		const int32 Index = Ops->Num(PropertyValue);
		// The slot is created first so that the inner property can import straight into the
		// array's own memory.
		Ops->Resize(PropertyValue, Index + 1);
		return Inner->ImportText_Direct(Item, Ops->GetElement(PropertyValue, Index), OwnerObject, PortFlags | PPF_Delimited, ErrorText);
	});
}

// Takes the text of a single element with no brackets round it. On failure the new slot is removed
// again: an array of 2 grows to 3 and goes back to 2, its earlier elements kept.
bool FArrayProperty::ImportElement(const TCHAR* Text, void* ArrayValue, UObject* OwnerObject, int32 PortFlags) const
{
	const int32 Index = Ops->Num(ArrayValue);
	Ops->Resize(ArrayValue, Index + 1);
	if (!Inner->ImportText_Direct(Text, Ops->GetElement(ArrayValue, Index), OwnerObject, PortFlags))
	{
		Ops->Resize(ArrayValue, Index);
		return false;
	}
	return true;
}

void FArrayProperty::VisitReferences(void* Value, FReferenceCollector& Collector, const UObject* Referencer) const
{
	const int32 Count = Ops->Num(Value);
	for (int32 Index = 0; Index < Count; ++Index)
	{
		// Elements are visited in place, so a reference the collector changes is changed in the
		// array itself.
		Inner->VisitReferences(Ops->GetElement(Value, Index), Collector, Referencer);
	}
}

FSetProperty::FSetProperty(const FPropertyParams& Params, int32 InSize, int32 InAlignment, const FScriptContainerOps* InOps, FProperty* InElement)
	: FContainerPropertyBase(Params, InSize, InAlignment, InOps), ElementProp(InElement)
{
	ElementProp->SetOwner(this);
}

FSetProperty::~FSetProperty()
{
	delete ElementProp;
}

bool FSetProperty::Identical(const void* A, const void* B, uint32 PortFlags) const
{
	TArray<void*> KeysA, KeysB, Unused;
	Ops->GetEntries(const_cast<void*>(A), KeysA, Unused);
	Ops->GetEntries(const_cast<void*>(B), KeysB, Unused);
	if (KeysA.Num() != KeysB.Num())
	{
		return false;
	}
	for (void* Key : KeysA)
	{
		// Entry order is ignored: equal counts, plus a match in B for each key of A, are enough
		// because a set holds no key twice. Every key may be compared with all of the other set's,
		// so the cost grows with the product of the sizes.
		if (!KeysB.ContainsByPredicate([&](void* Other) { return ElementProp->Identical(Key, Other, PortFlags); }))
		{
			return false;
		}
	}
	return true;
}

void FSetProperty::ExportTextItem_Direct(FString& ValueStr, const void* PropertyValue, const void* DefaultValue, UObject* Parent,
	int32 PortFlags, UObject* ExportRootScope) const
{
	TArray<void*> Keys, Unused;
	Ops->GetEntries(const_cast<void*>(PropertyValue), Keys, Unused);
	ValueStr += TCHAR('(');
	for (int32 Index = 0; Index < Keys.Num(); ++Index)
	{
		if (Index > 0)
		{
			ValueStr += TCHAR(',');
		}
		ElementProp->ExportTextItem_Direct(ValueStr, Keys[Index], nullptr, Parent, PortFlags | PPF_Delimited, ExportRootScope);
	}
	ValueStr += TCHAR(')');
}

const TCHAR* FSetProperty::ImportText_Direct(const TCHAR* Buffer, void* PropertyValue, UObject* OwnerObject, int32 PortFlags,
	FOutputDevice* ErrorText) const
{
	// The old contents go before parsing starts, so malformed text leaves the set with just the
	// elements read before the error. LoadPropertyFromSection imports into a copy for this reason.
	Ops->Empty(PropertyValue);
	return ImportList(Buffer, [&](const TCHAR* Item) -> const TCHAR* {
		// The element is completed outside the set because its place depends on its hash; it is
		// added only once its text has been read.
		FPropertyValueBuffer Element(ElementProp);
		const TCHAR* End = ElementProp->ImportText_Direct(Item, Element.Get(), OwnerObject, PortFlags | PPF_Delimited, ErrorText);
		if (End)
		{
			Ops->Add(PropertyValue, Element.Get(), nullptr);
		}
		return End;
	});
}

void FSetProperty::VisitReferences(void* Value, FReferenceCollector& Collector, const UObject* Referencer) const
{
	TArray<void*> Keys, Unused;
	// Removing an entry can make the gathered pointers stale, so the entries are fetched again
	// after each removal. Two garbage keys take three passes: two that remove one and a last one
	// that finds none.
	for (bool bRemoved = true; bRemoved;)
	{
		bRemoved = false;
		Keys.Reset();
		Ops->GetEntries(Value, Keys, Unused);
		for (void* Key : Keys)
		{
			if (IsGarbageObject(ElementProp, Key))
			{
				Ops->Remove(Value, Key);
				bRemoved = true;
				break;
			}
		}
	}
	Keys.Reset();
	Ops->GetEntries(Value, Keys, Unused);
	for (void* Key : Keys)
	{
		// Keys are reported without being changed: a live key stays where its hash put it.
		FPropertyValueBuffer Copy(ElementProp);
		ElementProp->CopySingleValue(Copy.Get(), Key);
		ElementProp->VisitReferences(Copy.Get(), Collector, Referencer);
	}
}

FMapProperty::FMapProperty(const FPropertyParams& Params, int32 InSize, int32 InAlignment, const FScriptContainerOps* InOps, FProperty* InKey,
	FProperty* InValue)
	: FContainerPropertyBase(Params, InSize, InAlignment, InOps), KeyProp(InKey), ValueProp(InValue)
{
	// Both inner properties belong to the map property, which deletes them in its destructor.
	KeyProp->SetOwner(this);
	ValueProp->SetOwner(this);
}

FMapProperty::~FMapProperty()
{
	delete KeyProp;
	delete ValueProp;
}

bool FMapProperty::Identical(const void* A, const void* B, uint32 PortFlags) const
{
	TArray<void*> KeysA, ValuesA, KeysB, ValuesB;
	Ops->GetEntries(const_cast<void*>(A), KeysA, ValuesA);
	Ops->GetEntries(const_cast<void*>(B), KeysB, ValuesB);
	if (KeysA.Num() != KeysB.Num())
	{
		return false;
	}
	for (int32 Index = 0; Index < KeysA.Num(); ++Index)
	{
		// Keys and values come as parallel arrays, so the index of the matching key in B also
		// picks the value to compare. The two maps may list their entries in different orders.
		const int32 Match = KeysB.IndexOfByPredicate([&](void* Other) { return KeyProp->Identical(KeysA[Index], Other, PortFlags); });
		if (Match == INDEX_NONE || !ValueProp->Identical(ValuesA[Index], ValuesB[Match], PortFlags))
		{
			return false;
		}
	}
	return true;
}

void FMapProperty::ExportTextItem_Direct(FString& ValueStr, const void* PropertyValue, const void* DefaultValue, UObject* Parent,
	int32 PortFlags, UObject* ExportRootScope) const
{
	TArray<void*> Keys, Values;
	Ops->GetEntries(const_cast<void*>(PropertyValue), Keys, Values);
	ValueStr += TCHAR('(');
	for (int32 Index = 0; Index < Keys.Num(); ++Index)
	{
		// Each pair has its own brackets inside the outer ones: a map of 1 to 10 and 2 to 20
		// becomes "((1,10),(2,20))", and an empty map "()".
		ValueStr += Index > 0 ? TEXT(",(") : TEXT("(");
		KeyProp->ExportTextItem_Direct(ValueStr, Keys[Index], nullptr, Parent, PortFlags | PPF_Delimited, ExportRootScope);
		ValueStr += TCHAR(',');
		ValueProp->ExportTextItem_Direct(ValueStr, Values[Index], nullptr, Parent, PortFlags | PPF_Delimited, ExportRootScope);
		ValueStr += TCHAR(')');
	}
	ValueStr += TCHAR(')');
}

const TCHAR* FMapProperty::ImportText_Direct(const TCHAR* Buffer, void* PropertyValue, UObject* OwnerObject, int32 PortFlags,
	FOutputDevice* ErrorText) const
{
	Ops->Empty(PropertyValue);
	return ImportList(Buffer, [&](const TCHAR* Item) -> const TCHAR* {
		if (*Item != TCHAR('('))
		{
			return nullptr;
		}
		FPropertyValueBuffer Key(KeyProp);
		FPropertyValueBuffer Value(ValueProp);
		const TCHAR* Cursor = KeyProp->ImportText_Direct(PropertyText::SkipWhitespace(Item + 1), Key.Get(), OwnerObject, PortFlags | PPF_Delimited, ErrorText);
		Cursor = Cursor ? PropertyText::SkipWhitespace(Cursor) : nullptr;
		if (!Cursor || *Cursor != TCHAR(','))
		{
			return nullptr;
		}
		Cursor = ValueProp->ImportText_Direct(PropertyText::SkipWhitespace(Cursor + 1), Value.Get(), OwnerObject, PortFlags | PPF_Delimited, ErrorText);
		Cursor = Cursor ? PropertyText::SkipWhitespace(Cursor) : nullptr;
		if (!Cursor || *Cursor != TCHAR(')'))
		{
			return nullptr;
		}
		// The pair is added only after its closing bracket is seen, so a half-read pair never
		// enters the map.
		Ops->Add(PropertyValue, Key.Get(), Value.Get());
		return Cursor + 1;
	});
}

void FMapProperty::VisitReferences(void* Value, FReferenceCollector& Collector, const UObject* Referencer) const
{
	TArray<void*> Keys, Values;
	// Keys that hold no object references cannot be garbage, so such maps skip the removal passes.
	if (KeyProp->ContainsObjectReference())
	{
		for (bool bRemoved = true; bRemoved;)
		{
			bRemoved = false;
			Keys.Reset();
			Values.Reset();
			Ops->GetEntries(Value, Keys, Values);
			for (void* Key : Keys)
			{
				if (IsGarbageObject(KeyProp, Key))
				{
					// This drops the value along with its key, before values are visited below, so
					// the map no longer reports what that value referred to.
					Ops->Remove(Value, Key);
					bRemoved = true;
					break;
				}
			}
		}
	}
	Keys.Reset();
	Values.Reset();
	Ops->GetEntries(Value, Keys, Values);
	for (int32 Index = 0; Index < Keys.Num(); ++Index)
	{
		if (KeyProp->ContainsObjectReference())
		{
			FPropertyValueBuffer Copy(KeyProp);
			KeyProp->CopySingleValue(Copy.Get(), Keys[Index]);
			KeyProp->VisitReferences(Copy.Get(), Collector, Referencer);
		}
		// Unlike a key, a value has no part in hashing, so it is visited in place and the
		// collector may change it.
		ValueProp->VisitReferences(Values[Index], Collector, Referencer);
	}
}
