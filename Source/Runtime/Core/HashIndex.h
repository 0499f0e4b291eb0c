#pragma once

#include "Core/CoreTypes.h"
#include "Core/TypeHash.h"

#include <absl/container/flat_hash_map.h>

#include <optional>
#include <utility>
#include <vector>

// Insertion-ordered storage shared by TMap and TSet: entries live in a vector (removed ones become holes that are
// compacted later), and a hash index maps each key to its slot. Iteration therefore follows insertion order, which
// keeps replicated and saved output identical from run to run. The index is a flat open-addressing table: the tables
// sized by the live objects stay a few cache lines per lookup however many objects there are.
template <typename KeyType, typename EntryType, typename KeyOf>
class THashIndex
{
public:
	int32 Num() const { return static_cast<int32>(Index.size()); }
	// Counts the times entries may have moved in memory: a pointer to an entry stays good while this does not change
	// and the entry is not removed.
	uint64 GetRelocations() const { return Relocations; }

	EntryType* Find(const KeyType& Key)
	{
		const auto It = Index.find(Key);
		return It == Index.end() ? nullptr : &*Slots[static_cast<size_t>(It->second)];
	}
	const EntryType* Find(const KeyType& Key) const
	{
		const auto It = Index.find(Key);
		return It == Index.end() ? nullptr : &*Slots[static_cast<size_t>(It->second)];
	}

	// Adds the entry, or replaces the one with an equal key in place (keeping its position).
	EntryType& Put(EntryType&& Entry)
	{
		const auto [It, bAdded] = Index.try_emplace(KeyOf()(Entry), static_cast<int32>(Slots.size()));
		if (bAdded)
		{
			return Append(std::move(Entry));
		}
		std::optional<EntryType>& Slot = Slots[static_cast<size_t>(It->second)];
		Slot.reset();
		Slot.emplace(std::move(Entry));
		return *Slot;
	}

	// Adds the entry unless one with an equal key is there, with one search of the index either way; returns the entry
	// found or added, and whether it was added (the entry given is left untouched when it was not).
	std::pair<EntryType*, bool> FindOrPut(EntryType&& Entry)
	{
		const auto [It, bAdded] = Index.try_emplace(KeyOf()(Entry), static_cast<int32>(Slots.size()));
		if (bAdded)
		{
			return {&Append(std::move(Entry)), true};
		}
		return {&*Slots[static_cast<size_t>(It->second)], false};
	}

	bool Remove(const KeyType& Key)
	{
		const auto It = Index.find(Key);
		if (It == Index.end())
		{
			return false;
		}
		Slots[static_cast<size_t>(It->second)].reset();
		Index.erase(It);
		++Holes;
		if (Holes > 16 && Holes * 2 > Slots.size())
		{
			Compact();
		}
		return true;
	}

	void Empty()
	{
		++Relocations;
		Slots.clear();
		Index.clear();
		Holes = 0;
	}

	void Reserve(int32 Count)
	{
		Relocations += static_cast<size_t>(Count) > Slots.capacity() ? 1 : 0;
		Slots.reserve(static_cast<size_t>(Count));
		Index.reserve(static_cast<size_t>(Count));
	}

	template <typename SlotVector, typename ValueType>
	class TIterator
	{
	public:
		TIterator(SlotVector* InSlots, size_t InPosition) : Slots(InSlots), Position(InPosition) { SkipHoles(); }
		ValueType& operator*() const { return *(*Slots)[Position]; }
		ValueType* operator->() const { return &*(*Slots)[Position]; }
		TIterator& operator++()
		{
			++Position;
			SkipHoles();
			return *this;
		}
		bool operator==(const TIterator& Other) const { return Position == Other.Position; }
		bool operator!=(const TIterator& Other) const { return Position != Other.Position; }

	private:
		void SkipHoles()
		{
			while (Position < Slots->size() && !(*Slots)[Position].has_value())
			{
				++Position;
			}
		}
		SlotVector* Slots;
		size_t Position;
	};

	using FSlots = std::vector<std::optional<EntryType>>;
	using Iterator = TIterator<FSlots, EntryType>;
	using ConstIterator = TIterator<const FSlots, const EntryType>;

	Iterator begin() { return Iterator(&Slots, 0); }
	Iterator end() { return Iterator(&Slots, Slots.size()); }
	ConstIterator begin() const { return ConstIterator(&Slots, 0); }
	ConstIterator end() const { return ConstIterator(&Slots, Slots.size()); }

private:
	// Stores an entry whose key the index has just been given.
	EntryType& Append(EntryType&& Entry)
	{
		Relocations += Slots.size() == Slots.capacity() ? 1 : 0;
		Slots.emplace_back(std::move(Entry));
		return *Slots.back();
	}

	void Compact()
	{
		FSlots Kept;
		Kept.reserve(Index.size());
		Index.clear();
		for (std::optional<EntryType>& Slot : Slots)
		{
			if (Slot.has_value())
			{
				Kept.emplace_back(std::move(*Slot));
				Index.emplace(KeyOf()(*Kept.back()), static_cast<int32>(Kept.size() - 1));
			}
		}
		Slots = std::move(Kept);
		Holes = 0;
		++Relocations;
	}

	FSlots Slots;
	absl::flat_hash_map<KeyType, int32, FMixedTypeHasher> Index;
	size_t Holes = 0;
	uint64 Relocations = 0;
};
