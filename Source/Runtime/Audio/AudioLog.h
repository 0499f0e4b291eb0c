/*
 * Declares the audio log category for files that log to it.
 */
#pragma once

#include "Core/Logging.h"

DECLARE_LOG_CATEGORY_EXTERN(LogAudio, Log, All);
