/*
 * Remembers the thread that initialises this constant and compares callers with it.
 */
#include "Core/Threading.h"

#include <thread>

namespace
{
const std::thread::id GGameThreadId = std::this_thread::get_id();
}

bool IsInGameThread()
{
	return std::this_thread::get_id() == GGameThreadId;
}
