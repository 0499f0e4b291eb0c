/*
 * Defines the LogNet category that the header declares as extern.
 */
#include "Net/NetLog.h"

DEFINE_LOG_CATEGORY(LogNet);
