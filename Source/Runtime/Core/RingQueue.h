#pragma once

#include "Core/CoreTypes.h"

#include <cstddef>
#include <new>
#include <utility>

// A first-in first-out queue in one ring of storage that doubles when full and keeps its room as items leave, so a
// queue that fills and drains all the time (a channel's bunches waiting for their acknowledgement) allocates only
// while it grows. It has the calls of std::deque that such queues use. Adding an item may move the others.
template <typename T>
class TRingQueue
{
public:
	TRingQueue() = default;
	TRingQueue(const TRingQueue&) = delete;
	TRingQueue& operator=(const TRingQueue&) = delete;
	~TRingQueue()
	{
		clear();
		Release(Items);
	}

	bool empty() const { return Count == 0; }
	size_t size() const { return Count; }
	T& front() { return Items[Head]; }
	const T& front() const { return Items[Head]; }
	T& back() { return Items[(Head + Count - 1) & Mask]; }
	// The item Index places behind the front one.
	T& operator[](size_t Index) { return Items[(Head + Index) & Mask]; }
	const T& operator[](size_t Index) const { return Items[(Head + Index) & Mask]; }

	template <typename... ArgTypes>
	T& emplace_back(ArgTypes&&... Args)
	{
		if (Count == Capacity())
		{
			Grow();
		}
		T* Item = ::new (static_cast<void*>(Items + ((Head + Count) & Mask))) T(std::forward<ArgTypes>(Args)...);
		++Count;
		return *Item;
	}
	void push_back(T&& Item) { emplace_back(std::move(Item)); }
	void pop_front()
	{
		Items[Head].~T();
		Head = (Head + 1) & Mask;
		--Count;
	}
	void clear()
	{
		while (!empty())
		{
			pop_front();
		}
	}

private:
	static constexpr size_t FirstCapacity = 4;

	size_t Capacity() const { return Items ? Mask + 1 : 0; }

	static T* Allocate(size_t Num) { return static_cast<T*>(::operator new(Num * sizeof(T), std::align_val_t(alignof(T)))); }
	static void Release(T* Storage)
	{
		if (Storage)
		{
			::operator delete(Storage, std::align_val_t(alignof(T)));
		}
	}

	// Twice the room, the items moved to its start in their order.
	void Grow()
	{
		const size_t NewCapacity = Items ? Capacity() * 2 : FirstCapacity;
		T* NewItems = Allocate(NewCapacity);
		for (size_t Index = 0; Index < Count; ++Index)
		{
			T& Item = (*this)[Index];
			::new (static_cast<void*>(NewItems + Index)) T(std::move(Item));
			Item.~T();
		}
		Release(Items);
		Items = NewItems;
		Mask = NewCapacity - 1;
		Head = 0;
	}

	T* Items = nullptr;
	// Capacity - 1; the capacity is a power of two.
	size_t Mask = 0;
	size_t Head = 0;
	size_t Count = 0;
};
