/*
 * Replaces the global new and delete operators with malloc and free, noting the largest size
 * requested while a tracking scope is open. The two counters are shared by the whole process, so
 * allocations from every thread count.
 */
#include "AllocationTracker.h"

#include <atomic>
#include <cstdlib>
#include <new>

namespace
{
std::atomic<int> GTrackingDepth{0};
std::atomic<std::size_t> GLargest{0};

void* Allocate(std::size_t Size)
{
	if (GTrackingDepth.load(std::memory_order_relaxed) > 0)
	{
		std::size_t Previous = GLargest.load(std::memory_order_relaxed);
		// A failed exchange reloads Previous, so the loop ends once a value at least as large is
		// stored.
		while (Size > Previous && !GLargest.compare_exchange_weak(Previous, Size))
		{
		}
	}
	// malloc(0) may return null, which would be mistaken for exhausted memory.
	if (void* Memory = std::malloc(Size == 0 ? 1 : Size))
	{
		return Memory;
	}
	throw std::bad_alloc();
}
} // namespace

void* operator new(std::size_t Size)
{
	return Allocate(Size);
}

void* operator new[](std::size_t Size)
{
	return Allocate(Size);
}

void operator delete(void* Memory) noexcept
{
	std::free(Memory);
}

void operator delete[](void* Memory) noexcept
{
	std::free(Memory);
}

void operator delete(void* Memory, std::size_t) noexcept
{
	std::free(Memory);
}

void operator delete[](void* Memory, std::size_t) noexcept
{
	std::free(Memory);
}

FScopedAllocationTracker::FScopedAllocationTracker()
{
	GLargest = 0;
	++GTrackingDepth;
}

FScopedAllocationTracker::~FScopedAllocationTracker()
{
	--GTrackingDepth;
}

std::size_t FScopedAllocationTracker::GetLargest() const
{
	return GLargest.load();
}
