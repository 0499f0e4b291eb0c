#include "Engine/Components/FirstPersonPrimitiveType.h"
