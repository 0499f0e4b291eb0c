/*
 * Wraps std::vector behind int32 sizes and indices, with INDEX_NONE as the index of a failed
 * search. Access and removal by index go through check, while bulk work is handed to the vector or
 * to standard algorithms. Pointers, references and iterators follow the vector's rules: growth may
 * reallocate and invalidate them all, and removal invalidates those from the removed position on.
 * Searching by value needs operator== on the element type and the plain Sort needs operator<; the
 * predicate versions need neither.
 */
#pragma once

#include "Core/CoreTypes.h"

#include <algorithm>
#include <initializer_list>
#include <utility>
#include <vector>

// Contiguous array with the engine's interface. Removal keeps order unless the name says Swap.
template <typename T>
class TArray
{
public:
	using ElementType = T;
	using Iterator = typename std::vector<T>::iterator;
	using ConstIterator = typename std::vector<T>::const_iterator;

	TArray() = default;
	TArray(std::initializer_list<T> Init) : Data(Init) {}
	TArray(const T* Ptr, int32 Count) : Data(Ptr, Ptr + Count) {}
	// Taken by value and moved in, so a caller that passes a temporary or std::move hands over its
	// storage without a copy.
	explicit TArray(std::vector<T> Source) : Data(std::move(Source)) {}

	int32 Num() const { return static_cast<int32>(Data.size()); }
	bool IsEmpty() const { return Data.empty(); }
	bool IsValidIndex(int32 Index) const { return Index >= 0 && Index < Num(); }
	int32 Max() const { return static_cast<int32>(Data.capacity()); }

	T* GetData() { return Data.data(); }
	const T* GetData() const { return Data.data(); }

	T& operator[](int32 Index)
	{
		check(IsValidIndex(Index));
		return Data[static_cast<size_t>(Index)];
	}
	const T& operator[](int32 Index) const
	{
		check(IsValidIndex(Index));
		return Data[static_cast<size_t>(Index)];
	}

	// Counts back from the end: with 5 elements, IndexFromEnd 1 reads index 3. On an empty array
	// the index becomes -1, which fails the check in operator[].
	T& Last(int32 IndexFromEnd = 0) { return (*this)[Num() - 1 - IndexFromEnd]; }
	const T& Last(int32 IndexFromEnd = 0) const { return (*this)[Num() - 1 - IndexFromEnd]; }
	T& Top() { return Last(); }

	int32 Add(const T& Item)
	{
		Data.push_back(Item);
		return Num() - 1;
	}
	int32 Add(T&& Item)
	{
		Data.push_back(std::move(Item));
		return Num() - 1;
	}
	template <typename... ArgTypes>
	int32 Emplace(ArgTypes&&... Args)
	{
		Data.emplace_back(std::forward<ArgTypes>(Args)...);
		return Num() - 1;
	}
	// The reference holds until the array next grows, so fill the element in before adding
	// another.
	T& AddDefaulted_GetRef()
	{
		Data.emplace_back();
		return Data.back();
	}
	// Returns the index of the first new element: adding 2 to an array of 3 returns 3 and leaves
	// 5.
	int32 AddDefaulted(int32 Count = 1)
	{
		const int32 First = Num();
		Data.resize(Data.size() + static_cast<size_t>(Count));
		return First;
	}
	// resize value-initialises what it adds, so plain data starts at zero here and in
	// AddUninitialized alike.
	int32 AddZeroed(int32 Count = 1) { return AddDefaulted(Count); }
	int32 AddUninitialized(int32 Count = 1) { return AddDefaulted(Count); }
	// Searches linearly before adding, so filling a large array this way takes quadratic time.
	int32 AddUnique(const T& Item)
	{
		const int32 Existing = Find(Item);
		return Existing != INDEX_NONE ? Existing : Add(Item);
	}
	void Push(const T& Item) { Add(Item); }
	T Pop()
	{
		check(!Data.empty());
		// Moved out first, because pop_back destroys the element.
		T Result = std::move(Data.back());
		Data.pop_back();
		return Result;
	}

	void Append(const TArray& Other) { Data.insert(Data.end(), Other.Data.begin(), Other.Data.end()); }
	void Append(const T* Ptr, int32 Count) { Data.insert(Data.end(), Ptr, Ptr + Count); }
	TArray& operator+=(const TArray& Other)
	{
		Append(Other);
		return *this;
	}

	void Insert(const T& Item, int32 Index)
	{
		// Index may equal Num(), which appends.
		check(Index >= 0 && Index <= Num());
		Data.insert(Data.begin() + Index, Item);
	}

	// Removes every element equal to Item, keeping the order of the rest; returns how many went.
	int32 Remove(const T& Item)
	{
		const auto OldSize = Data.size();
		// std::remove shifts the kept elements forward and returns their new end; erase then cuts
		// off the tail. Removing 2 from {1, 2, 3, 2} leaves {1, 3} and returns 2.
		Data.erase(std::remove(Data.begin(), Data.end(), Item), Data.end());
		return static_cast<int32>(OldSize - Data.size());
	}
	int32 RemoveSingle(const T& Item)
	{
		const int32 Index = Find(Item);
		if (Index == INDEX_NONE)
		{
			return 0;
		}
		RemoveAt(Index);
		return 1;
	}
	int32 RemoveSwap(const T& Item)
	{
		int32 Removed = 0;
		// Walking backwards means the element swapped into the gap has already been compared and
		// kept. Removing 7 from {7, 1, 7, 2} gives {7, 1, 2} at index 2, then {2, 1} at index 0. A
		// forward walk would have to test the same index again after each removal.
		for (int32 Index = Num() - 1; Index >= 0; --Index)
		{
			if (Data[static_cast<size_t>(Index)] == Item)
			{
				RemoveAtSwap(Index);
				++Removed;
			}
		}
		return Removed;
	}
	template <typename Predicate>
	int32 RemoveAll(Predicate Pred)
	{
		const auto OldSize = Data.size();
		Data.erase(std::remove_if(Data.begin(), Data.end(), Pred), Data.end());
		return static_cast<int32>(OldSize - Data.size());
	}
	void RemoveAt(int32 Index, int32 Count = 1)
	{
		check(Index >= 0 && Count >= 0 && Index + Count <= Num());
		Data.erase(Data.begin() + Index, Data.begin() + Index + Count);
	}
	void RemoveAtSwap(int32 Index)
	{
		check(IsValidIndex(Index));
		// The last element is just popped, which avoids move-assigning it to itself.
		if (Index != Num() - 1)
		{
			Data[static_cast<size_t>(Index)] = std::move(Data.back());
		}
		Data.pop_back();
	}

	void Empty(int32 Slack = 0)
	{
		// clear keeps the capacity, so with Slack the buffer can stay larger than asked for;
		// without Slack, shrink_to_fit asks for the memory to be released.
		Data.clear();
		if (Slack > 0)
		{
			Data.reserve(static_cast<size_t>(Slack));
		}
		else
		{
			Data.shrink_to_fit();
		}
	}
	// Keeps the capacity, which suits an array that is refilled repeatedly; Empty is the one that
	// gives memory back.
	void Reset() { Data.clear(); }
	void Reserve(int32 Count) { Data.reserve(static_cast<size_t>(Count)); }
	// Unlike SetNumZeroed, keeps the existing elements up to Count and value-initialises just the
	// added ones.
	void SetNum(int32 Count) { Data.resize(static_cast<size_t>(Count)); }
	// Every element ends up value-initialised (zero for plain data), the kept ones too: buffers reused for bit
	// copies rely on starting from zeros.
	void SetNumZeroed(int32 Count) { Data.assign(static_cast<size_t>(Count), T()); }
	void Init(const T& Value, int32 Count) { Data.assign(static_cast<size_t>(Count), Value); }

	int32 Find(const T& Item) const
	{
		const auto It = std::find(Data.begin(), Data.end(), Item);
		return It == Data.end() ? INDEX_NONE : static_cast<int32>(It - Data.begin());
	}
	bool Find(const T& Item, int32& OutIndex) const
	{
		// Written on failure too, so OutIndex does not keep its earlier value.
		OutIndex = Find(Item);
		return OutIndex != INDEX_NONE;
	}
	int32 FindLast(const T& Item) const
	{
		for (int32 Index = Num() - 1; Index >= 0; --Index)
		{
			if (Data[static_cast<size_t>(Index)] == Item)
			{
				return Index;
			}
		}
		return INDEX_NONE;
	}
	template <typename Predicate>
	int32 IndexOfByPredicate(Predicate Pred) const
	{
		const auto It = std::find_if(Data.begin(), Data.end(), Pred);
		return It == Data.end() ? INDEX_NONE : static_cast<int32>(It - Data.begin());
	}
	template <typename Predicate>
	T* FindByPredicate(Predicate Pred)
	{
		const auto It = std::find_if(Data.begin(), Data.end(), Pred);
		return It == Data.end() ? nullptr : &*It;
	}
	template <typename Predicate>
	const T* FindByPredicate(Predicate Pred) const
	{
		const auto It = std::find_if(Data.begin(), Data.end(), Pred);
		return It == Data.end() ? nullptr : &*It;
	}
	bool Contains(const T& Item) const { return Find(Item) != INDEX_NONE; }
	template <typename Predicate>
	bool ContainsByPredicate(Predicate Pred) const
	{
		return std::any_of(Data.begin(), Data.end(), Pred);
	}
	template <typename Predicate>
	TArray FilterByPredicate(Predicate Pred) const
	{
		TArray Result;
		for (const T& Item : Data)
		{
			if (Pred(Item))
			{
				Result.Add(Item);
			}
		}
		return Result;
	}

	// Sorting is stable so equal keys keep their order on every machine.
	void Sort() { std::stable_sort(Data.begin(), Data.end()); }
	// Pred must be a strict weak ordering, so it has to return false for two equal elements; a
	// "less or equal" comparison breaks std::stable_sort.
	template <typename Predicate>
	void Sort(Predicate Pred)
	{
		std::stable_sort(Data.begin(), Data.end(), Pred);
	}
	template <typename Predicate>
	void StableSort(Predicate Pred)
	{
		std::stable_sort(Data.begin(), Data.end(), Pred);
	}
	void Swap(int32 A, int32 B)
	{
		check(IsValidIndex(A) && IsValidIndex(B));
		std::swap(Data[static_cast<size_t>(A)], Data[static_cast<size_t>(B)]);
	}

	bool operator==(const TArray& Other) const { return Data == Other.Data; }
	bool operator!=(const TArray& Other) const { return !(*this == Other); }

	Iterator begin() { return Data.begin(); }
	Iterator end() { return Data.end(); }
	ConstIterator begin() const { return Data.begin(); }
	ConstIterator end() const { return Data.end(); }

	const std::vector<T>& GetStdVector() const { return Data; }

private:
	std::vector<T> Data;
};
