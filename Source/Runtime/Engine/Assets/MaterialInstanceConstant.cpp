#include "Engine/Assets/MaterialInstanceConstant.h"
