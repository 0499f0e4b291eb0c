#pragma once

#include <cstddef>

// Records the largest single heap allocation made while a scope is active (this test binary replaces the global
// allocation functions), so decoders can be shown never to allocate more than their input allows.
class FScopedAllocationTracker
{
public:
	FScopedAllocationTracker();
	~FScopedAllocationTracker();
	std::size_t GetLargest() const;
};
