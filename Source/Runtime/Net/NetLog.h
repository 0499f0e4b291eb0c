#pragma once

#include "Core/Logging.h"

// The networking category: connection life, refusals and dropped packets.
DECLARE_LOG_CATEGORY_EXTERN(LogNet, Log, All);
