#pragma once

#include "Core/CoreTypes.h"

// A new process-wide id for a sound object the audio thread must tell apart (classes, mixes); never 0.
uint32 NextSoundAudioId();
