#include "Engine/GameFramework/DamageType.h"
