/*
 * Defines the log category that the audio code writes to.
 */
#include "Audio/AudioLog.h"

DEFINE_LOG_CATEGORY(LogAudio);
