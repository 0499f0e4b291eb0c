/*
 * Hands out ids from one atomic counter, starting at 1.
 */
#include "Engine/Assets/SoundAudioId.h"

#include <atomic>

uint32 NextSoundAudioId()
{
	static std::atomic<uint32> LastId{0};
	return ++LastId;
}
