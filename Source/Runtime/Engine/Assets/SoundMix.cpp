/*
 * Gives each mix an audio id from the shared counter.
 */
#include "Engine/Assets/SoundMix.h"

#include "Engine/Assets/SoundAudioId.h"

USoundMix::USoundMix() : AudioId(NextSoundAudioId()) {}
