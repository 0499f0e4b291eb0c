/*
 * Wraps THashIndex as a set by using each element as its own key. Adding, looking up and removing
 * all go to Storage, which is the set's only state. Iteration is const, since changing an element
 * in place would change the key it is stored under.
 */
#pragma once

#include "Core/Array.h"
#include "Core/HashIndex.h"

// Returns a reference to the element itself, so the key is not a second copy.
template <typename ElementType>
struct TSetKeyOf
{
	const ElementType& operator()(const ElementType& Element) const { return Element; }
};

// Set of unique elements that iterates in insertion order.
template <typename ElementType>
class TSet
{
public:
	TSet() = default;
	TSet(std::initializer_list<ElementType> Init)
	{
		for (const ElementType& Element : Init)
		{
			Add(Element);
		}
	}

	int32 Num() const { return Storage.Num(); }
	bool IsEmpty() const { return Storage.Num() == 0; }

	// Adds the element; bIsAlreadyInSet tells whether an equal one was there (it is kept in its place).
	void Add(const ElementType& Element, bool* bIsAlreadyInSet = nullptr)
	{
		// The element is copied before the lookup, even when an equal one is already there.
		const bool bAdded = Storage.FindOrPut(ElementType(Element)).second;
		if (bIsAlreadyInSet)
		{
			*bIsAlreadyInSet = !bAdded;
		}
	}
	void Append(const TArray<ElementType>& Elements)
	{
		for (const ElementType& Element : Elements)
		{
			Add(Element);
		}
	}
	bool Contains(const ElementType& Element) const { return Storage.Find(Element) != nullptr; }
	// Null when no equal element is stored.
	const ElementType* Find(const ElementType& Element) const { return Storage.Find(Element); }
	int32 Remove(const ElementType& Element) { return Storage.Remove(Element) ? 1 : 0; }
	void Empty() { Storage.Empty(); }
	void Reset() { Storage.Empty(); }
	void Reserve(int32 Count) { Storage.Reserve(Count); }

	// Copies the elements in iteration order, so the array is independent of the set.
	TArray<ElementType> Array() const
	{
		TArray<ElementType> Result;
		for (const ElementType& Element : Storage)
		{
			Result.Add(Element);
		}
		return Result;
	}

	auto begin() const { return Storage.begin(); }
	auto end() const { return Storage.end(); }

private:
	THashIndex<ElementType, ElementType, TSetKeyOf<ElementType>> Storage;
};
