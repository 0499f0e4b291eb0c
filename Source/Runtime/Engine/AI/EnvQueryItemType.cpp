#include "Engine/AI/EnvQueryItemType.h"
