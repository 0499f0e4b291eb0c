#include "Engine/AI/EnvQueryContext.h"
