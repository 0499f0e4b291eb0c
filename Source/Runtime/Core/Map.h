/*
 * Maps keys to values by storing whole pairs in a THashIndex, which picks out the key of each pair
 * through TPairKeyOf. Every lookup goes through Storage.Find and every insertion through
 * Storage.Put, so the map adds no state of its own. The accessors differ mainly in how they treat
 * a missing key: null, a default value, an insertion or a failed check. References and pointers
 * handed out point into the storage and last only while the entry stays where it is.
 */
#pragma once

#include "Core/Array.h"
#include "Core/HashIndex.h"

template <typename KeyType, typename ValueType>
struct TPair
{
	KeyType Key;
	ValueType Value;

	bool operator==(const TPair& Other) const { return Key == Other.Key && Value == Other.Value; }
};

// Tells THashIndex which part of the element to hash and compare, so the value plays no part in
// lookups.
template <typename KeyType, typename ValueType>
struct TPairKeyOf
{
	const KeyType& operator()(const TPair<KeyType, ValueType>& Pair) const { return Pair.Key; }
};

// Key-value map that iterates in insertion order; keys compare with operator== and hash with GetTypeHash.
template <typename KeyType, typename ValueType>
class TMap
{
public:
	using ElementType = TPair<KeyType, ValueType>;

	TMap() = default;
	TMap(std::initializer_list<ElementType> Init)
	{
		for (const ElementType& Pair : Init)
		{
			Add(Pair.Key, Pair.Value);
		}
	}

	int32 Num() const { return Storage.Num(); }
	bool IsEmpty() const { return Storage.Num() == 0; }
	// Pointers to values stay good while this does not change (and their keys are not removed).
	uint64 GetRelocations() const { return Storage.GetRelocations(); }

	ValueType& Add(const KeyType& Key, const ValueType& Value) { return Storage.Put(ElementType{Key, Value}).Value; }
	ValueType& Add(const KeyType& Key, ValueType&& Value) { return Storage.Put(ElementType{Key, std::move(Value)}).Value; }
	// Stores a value-initialised value, so numbers and pointers start at zero.
	ValueType& Add(const KeyType& Key) { return Storage.Put(ElementType{Key, ValueType()}).Value; }
	ValueType& Emplace(const KeyType& Key, ValueType&& Value) { return Add(Key, std::move(Value)); }

	ValueType& FindOrAdd(const KeyType& Key)
	{
		// Looks before adding, so a value already present is returned untouched.
		if (ValueType* Existing = Find(Key))
		{
			return *Existing;
		}
		return Add(Key);
	}
	// Default is used only when the key is missing; it never replaces an existing value.
	ValueType& FindOrAdd(const KeyType& Key, const ValueType& Default)
	{
		if (ValueType* Existing = Find(Key))
		{
			return *Existing;
		}
		return Add(Key, Default);
	}

	ValueType* Find(const KeyType& Key)
	{
		ElementType* Pair = Storage.Find(Key);
		return Pair ? &Pair->Value : nullptr;
	}
	const ValueType* Find(const KeyType& Key) const
	{
		const ElementType* Pair = Storage.Find(Key);
		return Pair ? &Pair->Value : nullptr;
	}
	// Returns by value, so changing the result does not change the map. A missing key and a stored
	// default value look the same here; use Find to tell them apart.
	ValueType FindRef(const KeyType& Key) const
	{
		const ValueType* Value = Find(Key);
		return Value ? *Value : ValueType();
	}
	ValueType& FindChecked(const KeyType& Key)
	{
		ValueType* Value = Find(Key);
		check(Value != nullptr);
		return *Value;
	}
	const ValueType& FindChecked(const KeyType& Key) const
	{
		const ValueType* Value = Find(Key);
		check(Value != nullptr);
		return *Value;
	}
	// Unlike std::map, this never inserts: the key must already be present.
	ValueType& operator[](const KeyType& Key) { return FindChecked(Key); }
	const ValueType& operator[](const KeyType& Key) const { return FindChecked(Key); }
	bool Contains(const KeyType& Key) const { return Storage.Find(Key) != nullptr; }

	// Returns how many entries went (0 or 1).
	int32 Remove(const KeyType& Key) { return Storage.Remove(Key) ? 1 : 0; }
	bool RemoveAndCopyValue(const KeyType& Key, ValueType& OutValue)
	{
		ValueType* Value = Find(Key);
		if (!Value)
		{
			return false;
		}
		// The value has to be moved out before Remove, since Value points into the entry being
		// removed. On a miss OutValue is left as it was.
		OutValue = std::move(*Value);
		Remove(Key);
		return true;
	}
	void Empty() { Storage.Empty(); }
	void Reset() { Storage.Empty(); }
	void Reserve(int32 Count) { Storage.Reserve(Count); }

	int32 GetKeys(TArray<KeyType>& OutKeys) const
	{
		OutKeys.Reset();
		for (const ElementType& Pair : Storage)
		{
			OutKeys.Add(Pair.Key);
		}
		return OutKeys.Num();
	}
	// Walks the storage in the same order as GenerateValueArray, so with no change in between,
	// index N of both arrays belongs to one pair.
	void GenerateKeyArray(TArray<KeyType>& OutKeys) const { GetKeys(OutKeys); }
	void GenerateValueArray(TArray<ValueType>& OutValues) const
	{
		OutValues.Reset();
		for (const ElementType& Pair : Storage)
		{
			OutValues.Add(Pair.Value);
		}
	}
	// Scans every pair, so the cost grows with the map; when several keys hold the value, the
	// first one met wins.
	const KeyType* FindKey(const ValueType& Value) const
	{
		for (const ElementType& Pair : Storage)
		{
			if (Pair.Value == Value)
			{
				return &Pair.Key;
			}
		}
		return nullptr;
	}

	bool operator==(const TMap& Other) const
	{
		// With equal counts and unique keys, finding each pair of this map in Other is enough.
		// Order does not matter: {A:1, B:2} equals {B:2, A:1}.
		if (Num() != Other.Num())
		{
			return false;
		}
		for (const ElementType& Pair : Storage)
		{
			const ValueType* OtherValue = Other.Find(Pair.Key);
			if (!OtherValue || !(*OtherValue == Pair.Value))
			{
				return false;
			}
		}
		return true;
	}

	auto begin() { return Storage.begin(); }
	auto end() { return Storage.end(); }
	auto begin() const { return Storage.begin(); }
	auto end() const { return Storage.end(); }

private:
	THashIndex<KeyType, ElementType, TPairKeyOf<KeyType, ValueType>> Storage;
};
