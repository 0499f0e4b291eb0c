#include "Engine/FirstPersonPrimitiveType.h"
