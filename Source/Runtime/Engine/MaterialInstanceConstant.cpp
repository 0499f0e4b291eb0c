#include "Engine/MaterialInstanceConstant.h"
