/*
 * Gives each sound class its audio id on construction.
 */
#include "Engine/Assets/SoundClass.h"

#include "Engine/Assets/SoundAudioId.h"

USoundClass::USoundClass() : AudioId(NextSoundAudioId()) {}
